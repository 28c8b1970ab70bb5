#pragma once
// Reading a regular file piece by piece, never through a link: a copy or a
// comparison of a large save never holds the whole file in memory.
// Linux: open(O_NOFOLLOW | O_NONBLOCK), posix_fadvise(SEQUENTIAL), read; the
// file stays held until the reader ends, also across a rename over it.
// Windows: CreateFileW(FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN),
// ReadFile; the file is let go once read to its end or for a replacement.
#include "platform/FileIdentity.h"

#include <QString>

#include <functional>

class FolderHandle;

class FileReader {
public:
    // Opens the regular file at path (not through a link, and without
    // waiting on a pipe put at the name); IsOpen tells whether that worked.
    explicit FileReader(const QString &path);
    // The same, of the file at name in an open folder.
    FileReader(const FolderHandle &folder, const QString &name);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // Still true once read to its end, or let go for a replacement, where
    // Windows has let the file go.
    bool IsOpen() const { return fd_ >= 0 || atEnd_ || letGo_; }
    // The file as it was opened.
    const FileIdentity &Identity() const { return identity_; }

    // Fills data with up to size bytes, fewer only at the end of the file:
    // 0 at the end, -1 on a failure.
    qint64 Read(char *data, qint64 size);
    // Once a Read gave 0: all of the file was read, and it neither grew nor
    // shrank meanwhile.
    bool ReadWhole() const { return atEnd_ && done_ == identity_.size; }

    // The largest piece a file is read in, for every reader of files in
    // pieces: large enough to keep the disk busy, small enough to hold twice.
    static constexpr qint64 kPiece = qint64(1) << 20;
    // The piece of a file of a few pieces, whose buffer's fresh pages cost
    // more than the calls that fewer, larger pieces would save.
    static constexpr qint64 kSmallPiece = qint64(256) << 10;
    // The piece ReadPieces reads a file of size bytes in: the whole of a
    // small file and one byte more, a quarter of a file of a few pieces,
    // else kPiece.
    static qint64 PieceFor(qint64 size);
    // Reads the rest of the file piece by piece into one buffer, handing
    // each to take until it returns false. True when the file was read
    // whole (ReadWhole) and take never refused a piece.
    bool ReadPieces(const std::function<bool(const char *data, qint64 size)> &take);

    // Every reader still holding file lets it go; what it has not read yet
    // fails to read. For the writer about to replace file: Windows refuses
    // a rename over a file open anywhere. Nothing on Linux, where a rename
    // over an open file is allowed and the reader keeps holding it.
    static void LetGoOf(const FileIdentity &file);

private:
    int fd_ = -1;
    FileIdentity identity_;
    qint64 done_ = 0;
    bool atEnd_ = false;
    bool letGo_ = false; // let go for a replacement (Windows only does)
};
