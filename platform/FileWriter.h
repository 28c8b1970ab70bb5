#pragma once
// The one way the program replaces a file (a save, a backup, the hive). The
// new content goes to a temporary file in the destination's folder, is
// flushed to disk and only then renamed over the destination: whatever
// happens, the destination holds either its old content whole or the new
// content whole. A link at the destination is replaced itself, never written
// through. Every failure carries the system's reason from the call that
// failed.
// Linux: an unnamed O_TMPFILE (else a short hidden name) made and renamed
// relative to the open folder, fsync, renameat, fsync of the folder.
// Windows: a short hidden file beside the destination, FlushFileBuffers,
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
#include "platform/FileIdentity.h"
#include "platform/SystemError.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class FolderHandle;

class FileWriter {
public:
    enum class Failure {
        None,
        // The temporary file could not be made: the folder is missing or
        // full, or the destination is a folder.
        Create,
        // The folder refuses new files to this user (its permissions), while
        // a file already in it may still be writable.
        FolderRefused,
        // The content could not be written, flushed or put in place.
        Write,
        // In place only: the room for the new length could not be reserved
        // (a full disk, or a file system that cannot reserve room for a
        // file that grows). Nothing was written.
        NoRoom,
        // The name no longer held the file it was to replace (see
        // ReplaceOnlyIf): nothing was written there.
        Changed,
        // In place only: the file system writes every overwritten block
        // anew (copy on write: btrfs, bcachefs, ZFS), so no room can be
        // promised before the first byte, whatever the disk has free.
        // Nothing was written.
        CannotPromiseRoom,
    };

    explicit FileWriter(QString destination);
    // The file at name in the open folder: the temporary file is made and
    // renamed in that folder, whatever its path leads to meanwhile.
    FileWriter(const FolderHandle &folder, const QString &name);
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // The permission bits, owner and group the new file takes, from this
    // file; by default from the file being replaced, and for a new file
    // 0666 less the umask. Only what the writer may set is kept.
    void TakeModeFrom(const QString &path) { modeFrom_ = path; }
    // The same from a file as it was opened (Linux), so that no path looked
    // up again can name another file's; Windows takes them from the path.
    void TakeModeFrom(const FileIdentity &file) { modeFromFile_ = file; }
    // Exactly these permission bits instead, with the writer's own owner and
    // group (for files that are the program's own, such as the history).
    void SetMode(unsigned bits) { fixedMode_ = int(bits & 0777); }

    // For a file that tells by its own check whether it is whole and whose
    // loss costs only time (the history's records): the commit puts it in
    // place without waiting for the disk, for neither the file nor its
    // folder, so a crash soon after may leave the old file or a torn one.
    // Linux: no fsync. Windows: flushed all the same.
    void SkipFlush() { flush_ = false; }

    // The commit replaces only the file expected (kind, device and inode),
    // looked at just before the rename; nothing (Kind::Missing) when the
    // name is to be new. Else it fails with Changed and nothing changes.
    void ReplaceOnlyIf(const FileIdentity &expected) { expected_ = expected; }

    bool Open();
    bool Write(const char *data, qint64 size);
    bool Write(const QByteArray &bytes) { return Write(bytes.constData(), bytes.size()); }
    // Flushes, renames into place and flushes the folder. Without a commit,
    // the destructor removes the temporary file and nothing changes.
    bool Commit();

    // The new file as written so far (its inode stays through the commit).
    FileIdentity Identity() const;
    // An extended attribute of the new file, in place with it at the commit;
    // false where the file system keeps none.
    bool SetExtendedAttribute(const char *name, const QByteArray &value);

    Failure LastFailure() const { return failure_; }
    // The system's reason for the last failure, from the call that failed;
    // none for a failure the system did not report (Changed, say).
    SystemError LastSystemError() const { return error_; }

    // The whole of bytes as the new content of destination, in one step.
    // error, when given, receives the system's reason for a failure.
    static Failure Replace(const QString &destination, const QByteArray &bytes,
                           SystemError *error = nullptr);

    // For a folder that refuses new files: writes bytes over the existing
    // regular file at destination (never through a link), cuts it to their
    // length and flushes it. The room for the whole new length is promised
    // before the first byte is overwritten (blocks shared with another file
    // made its own first), so a full disk fails with nothing touched
    // (NoRoom); where no room can be promised it writes nothing
    // (CannotPromiseRoom). Not atomic otherwise: a kill midway leaves mixed
    // bytes, so callers keep the old content safe first.
    static Failure OverwriteInPlace(const QString &destination, const QByteArray &bytes,
                                    SystemError *error = nullptr);
    // The same at name in folder, only while it is the file expected.
    static Failure OverwriteInPlace(const FolderHandle &folder, const QString &name,
                                    const std::optional<FileIdentity> &expected, const QByteArray &bytes,
                                    SystemError *error = nullptr);

private:
    // Each system's state of the file being made (handles, its temporary
    // name), defined in FileWriterPosix.cpp and FileWriterWindows.cpp. It
    // exists from Open on; dropping it closes and removes what it holds.
    struct System;

    static QByteArray nameIn(const QString &destination);
    // Returns a fresh name for the file being made: short, so that a long
    // destination name still leaves room, and hidden, so that a file manager
    // does not show it while it exists. Each system's leftover clean-up
    // knows its prefix.
    static QByteArray temporaryName();
    bool fail(Failure failure, SystemError error);
    void discard();

    QString destination_;
    const FolderHandle *folder_ = nullptr;
    QByteArray name_; // the destination's name in its folder
    std::optional<FileIdentity> expected_;
    QString modeFrom_;
    std::optional<FileIdentity> modeFromFile_;
    int fixedMode_ = -1;
    bool flush_ = true;
    std::unique_ptr<System> system_;
    Failure failure_ = Failure::None;
    SystemError error_;
};
