#pragma once
// Reading a regular file piece by piece, never through a link: a copy or a
// comparison of a large save never holds the whole file in memory.
#include "platform/FileIdentity.h"

#include <QString>

class FileReader {
public:
    // Opens the regular file at path (not through a link, and without
    // waiting on a pipe put at the name); IsOpen tells whether that worked.
    explicit FileReader(const QString &path);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The file as it was opened.
    const FileIdentity &Identity() const { return identity_; }

    // Fills data with up to size bytes, fewer only at the end of the file:
    // 0 at the end, -1 on a failure.
    qint64 Read(char *data, qint64 size);
    // Once a Read gave 0: all of the file was read, and it neither grew nor
    // shrank meanwhile.
    bool ReadWhole() const { return atEnd_ && done_ == identity_.size; }

private:
    int fd_ = -1;
    FileIdentity identity_;
    qint64 done_ = 0;
    bool atEnd_ = false;
};
