// The one writer: a temporary file, fsync, rename, fsync of the folder.
#include "platform/FileWriter.h"

#include "platform/FolderHandle.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A write past the file size limit must fail like any other write, not end
// the program: set for the whole process before every write, so that
// nothing that reset it meanwhile can bring the signal back.
void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Short, so that a destination name of 255 bytes still leaves room; hidden,
// so that a file manager does not show it while it exists.
QByteArray TemporaryName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = ".korvane-";
    for (int i = 0; i < 8; ++i)
        name.append(letters[QRandomGenerator::global()->bounded(36)]);
    return name;
}

bool WriteAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool SameAs(const FileIdentity &now, const FileIdentity &expected)
{
    return now.SameFileAs(expected);
}

// Writes bytes over the regular file fd from its start, after reserving
// room for all of them, cuts it to their length and flushes it.
FileWriter::Failure OverwriteOpened(int fd, const QByteArray &bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return FileWriter::Failure::Create;
    // Every block of the new length reserved first, the size unchanged; a
    // file system that cannot reserve may still take a write that does not
    // grow the file into blocks it has.
    if (!bytes.isEmpty()) {
        int reserved = -1;
        do
            reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size()));
        while (reserved != 0 && errno == EINTR);
        const bool cannotReserve = reserved != 0 && (errno == EOPNOTSUPP || errno == ENOSYS);
        if (reserved != 0
            && (!cannotReserve || bytes.size() > info.st_size
                || qint64(info.st_blocks) * 512 < info.st_size))
            return FileWriter::Failure::NoRoom;
    }
    const bool written = WriteAll(fd, bytes.constData(), bytes.size())
                         && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
    return written ? FileWriter::Failure::None : FileWriter::Failure::Write;
}

} // namespace

void FileWriter::releaseFolder()
{
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = -1;
}

void FileWriter::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporaryPath_.isEmpty() && folderFd_ >= 0)
        ::unlinkat(folderFd_, temporaryPath_.constData(), 0);
    temporaryPath_.clear();
}

bool FileWriter::Open()
{
    IgnoreFileSizeSignal();
    discard();
    releaseFolder();
    failure_ = Failure::None;
    written_ = 0;
    startedTo_ = 0;
    if (destination_.isEmpty() || name_.isEmpty() || name_.contains('/'))
        return fail(Failure::Create);
    // Everything below happens in this one folder.
    folderFd_ = folder_ != nullptr
                    ? (folder_->IsOpen() ? ::fcntl(folder_->Handle(), F_DUPFD_CLOEXEC, 0) : -1)
                    : ::open(QFile::encodeName(FolderHandle::FolderOf(destination_)).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0 && folder_ == nullptr && errno == EACCES)
        folderFd_ = ::open(QFile::encodeName(FolderHandle::FolderOf(destination_)).constData(),
                           O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return fail(Failure::Create);

    struct stat existing {};
    const bool exists = ::fstatat(folderFd_, name_.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(Failure::Create);

    // Bits, owner and group: from the named file, else from a regular file
    // being replaced, else those of a new file.
    struct stat reference {};
    bool haveReference = false;
    if (fixedMode_ >= 0)
        haveReference = false;
    else if (!modeFrom_.isEmpty())
        haveReference = ::stat(QFile::encodeName(modeFrom_).constData(), &reference) == 0;
    else if (exists && S_ISREG(existing.st_mode)) {
        reference = existing;
        haveReference = true;
    }
    const mode_t mode = fixedMode_ >= 0 ? mode_t(fixedMode_)
                        : haveReference ? (reference.st_mode & 0777)
                                        : (0666 & ~CurrentUmask());

    // An unnamed file leaves nothing behind if the program is killed before
    // the rename; where the file system cannot make one, a named one.
    anonymous_ = ::access("/proc/self/fd", X_OK) == 0;
    fd_ = anonymous_ ? ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (fd_ < 0) {
        anonymous_ = false;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            const QByteArray name = TemporaryName();
            fd_ = ::openat(folderFd_, name.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ >= 0)
                temporaryPath_ = name;
            else if (errno != EEXIST)
                break;
        }
    }
    if (fd_ < 0)
        return fail(errno == EACCES || errno == EPERM ? Failure::FolderRefused : Failure::Create);

    if (haveReference && ::fchown(fd_, reference.st_uid, reference.st_gid) != 0)
        (void)!::fchown(fd_, uid_t(-1), reference.st_gid);
    if (::fchmod(fd_, mode) != 0)
        return fail(Failure::Create);
    return true;
}

bool FileWriter::Write(const char *data, qint64 size)
{
    if (fd_ < 0)
        return false;
    // The disk starts on each stretch as soon as it is written, so that the
    // flush at the commit waits only for the last one, not for all of it.
    constexpr qint64 kStretch = qint64(8) << 20;
    while (size > 0) {
        const qint64 piece = std::min(size, kStretch - (written_ - startedTo_));
        if (!WriteAll(fd_, data, piece))
            return fail(Failure::Write);
        data += piece;
        size -= piece;
        written_ += piece;
        if (written_ - startedTo_ >= kStretch) {
            ::sync_file_range(fd_, startedTo_, written_ - startedTo_, SYNC_FILE_RANGE_WRITE);
            startedTo_ = written_;
        }
    }
    return true;
}

FileIdentity FileWriter::Identity() const
{
    return IdentityOfHandle(fd_);
}

bool FileWriter::SetExtendedAttribute(const char *name, const QByteArray &value)
{
    return fd_ >= 0 && ::fsetxattr(fd_, name, value.constData(), size_t(value.size()), 0) == 0;
}

bool FileWriter::Commit()
{
    if (fd_ < 0)
        return false;
    if (::fsync(fd_) != 0)
        return fail(Failure::Write);
    if (anonymous_) {
        const QByteArray handle = "/proc/self/fd/" + QByteArray::number(fd_);
        for (int attempt = 0; attempt < 100 && temporaryPath_.isEmpty(); ++attempt) {
            const QByteArray name = TemporaryName();
            if (::linkat(AT_FDCWD, handle.constData(), folderFd_, name.constData(), AT_SYMLINK_FOLLOW)
                == 0)
                temporaryPath_ = name;
            else if (errno != EEXIST)
                break;
        }
        if (temporaryPath_.isEmpty())
            return fail(Failure::Write);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(Failure::Write);
    // The last look at the name before it is replaced: another file there
    // now is a change on disk, never something to write over unasked.
    if (expected_ && !SameAs(IdentityAtIn(folderFd_, QFile::decodeName(name_)), *expected_))
        return fail(Failure::Changed);
    if (::renameat(folderFd_, temporaryPath_.constData(), folderFd_, name_.constData()) != 0)
        return fail(Failure::Write);
    temporaryPath_.clear();
    ::fsync(folderFd_);
    return true;
}

FileWriter::Failure FileWriter::OverwriteInPlace(const QString &destination, const QByteArray &bytes)
{
    IgnoreFileSizeSignal();
    const int fd = ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Failure::Create;
    const Failure failure = OverwriteOpened(fd, bytes);
    return ::close(fd) == 0 || failure != Failure::None ? failure : Failure::Write;
}

FileWriter::Failure FileWriter::OverwriteInPlace(const FolderHandle &folder, const QString &name,
                                                 const std::optional<FileIdentity> &expected,
                                                 const QByteArray &bytes)
{
    IgnoreFileSizeSignal();
    if (!folder.IsOpen() || name.isEmpty() || name.contains(u'/'))
        return Failure::Create;
    const int fd = ::openat(folder.Handle(), QFile::encodeName(name).constData(),
                            O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Failure::Create;
    // Written only into the very file that was checked and kept.
    if (expected && !SameAs(IdentityOfHandle(fd), *expected)) {
        ::close(fd);
        return Failure::Changed;
    }
    const Failure failure = OverwriteOpened(fd, bytes);
    return ::close(fd) == 0 || failure != Failure::None ? failure : Failure::Write;
}
