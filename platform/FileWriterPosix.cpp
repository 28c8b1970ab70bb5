// The one writer: a temporary file, fsync, rename, fsync of the folder.
#include "platform/FileWriter.h"

#include "platform/FolderHandle.h"
#include "platform/MemoryHints.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

// The file systems (statfs's f_type) that write an overwritten block to a
// new place: there an overwrite needs free room that no call reserves.
bool CopiesOnWrite(decltype(statfs::f_type) type)
{
    constexpr decltype(statfs::f_type) kCopyOnWrite[] = {
        0x9123683E, // btrfs
        0xCA451A4E, // bcachefs
        0x2FC12FC1, // ZFS
        0x3434,     // NILFS
    };
    return std::find(std::begin(kCopyOnWrite), std::end(kCopyOnWrite), type) != std::end(kCopyOnWrite);
}
constexpr decltype(statfs::f_type) kXfs = 0x58465342;

int FallocateRetrying(int fd, int mode, off_t length)
{
    int result = -1;
    do
        result = ::fallocate(fd, mode, 0, length);
    while (result != 0 && errno == EINTR);
    return result;
}

// Writes bytes over the regular file fd from its start, after reserving
// room for all of them, cuts it to their length and flushes it; error
// receives the reason of the call that failed.
FileWriter::Failure OverwriteOpened(int fd, const QByteArray &bytes, SystemError &error)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = SystemError::Last();
        return FileWriter::Failure::Create;
    }
    if (!S_ISREG(info.st_mode)) {
        error = SystemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return FileWriter::Failure::Create;
    }
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) != 0) {
        error = SystemError::Last();
        return FileWriter::Failure::Create;
    }
    if (CopiesOnWrite(fileSystem.f_type))
        return FileWriter::Failure::CannotPromiseRoom;
    // Blocks shared with another file (a reflinked copy on XFS) are made
    // this file's own first: an overwrite of a shared block needs a new one.
    if (fileSystem.f_type == kXfs && info.st_size > 0
        && FallocateRetrying(fd, FALLOC_FL_UNSHARE_RANGE | FALLOC_FL_KEEP_SIZE, off_t(info.st_size)) != 0
        && errno != EOPNOTSUPP) {
        error = SystemError::Last();
        return FileWriter::Failure::NoRoom;
    }
    // Every block of the new length reserved first, the size unchanged; a
    // file system that cannot reserve may still take a write that does not
    // grow the file into blocks it has.
    if (!bytes.isEmpty()) {
        const int reserved = FallocateRetrying(fd, FALLOC_FL_KEEP_SIZE, off_t(bytes.size()));
        const SystemError refused = reserved != 0 ? SystemError::Last() : SystemError();
        const bool cannotReserve =
            reserved != 0 && (refused.Code() == EOPNOTSUPP || refused.Code() == ENOSYS);
        if (reserved != 0
            && (!cannotReserve || bytes.size() > info.st_size
                || qint64(info.st_blocks) * 512 < info.st_size)) {
            error = refused;
            return FileWriter::Failure::NoRoom;
        }
    }
    const bool written = WriteAll(fd, bytes.constData(), bytes.size())
                         && ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
    if (!written)
        error = SystemError::Last();
    return written ? FileWriter::Failure::None : FileWriter::Failure::Write;
}

// Closes fd after a write in place: a failing close is a failed write too.
FileWriter::Failure Closed(int fd, FileWriter::Failure failure, SystemError &error)
{
    if (::close(fd) == 0 || failure != FileWriter::Failure::None)
        return failure;
    error = SystemError::Last();
    return FileWriter::Failure::Write;
}

// The kernel's cached copy of a large file about to be replaced goes before
// the new content is written: the new file's pages then reuse memory freed a
// moment ago, not memory the machine has not touched for a while. Only clean
// pages go; the file itself is untouched and stays whole.
void DropCachedCopyOf(int folderFd, const QByteArray &name, qint64 size)
{
    if (size < kLargeFileImage)
        return;
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    DropCachedCopy(fd, size);
    ::close(fd);
}

// The reason the open of a folder fails: the writer's own attempt to reach it.
SystemError WhyFolderFails(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return SystemError::Last();
    ::close(fd);
    return SystemError(ENOENT); // it was not there when the handle was opened
}

} // namespace

// The file being made: its folder held open, the file's descriptor and, once
// it has one, its name in that folder.
struct FileWriter::System {
    int folderFd = -1;
    int fd = -1;
    // Empty while the file has no name yet (an unnamed O_TMPFILE).
    QByteArray temporaryName;
    bool anonymous = false;
    qint64 written = 0;
    qint64 startedTo = 0; // what the disk was asked to start writing

    ~System()
    {
        if (fd >= 0)
            ::close(fd);
        if (!temporaryName.isEmpty() && folderFd >= 0)
            ::unlinkat(folderFd, temporaryName.constData(), 0);
        if (folderFd >= 0)
            ::close(folderFd);
    }
};

FileWriter::FileWriter(QString destination)
    : destination_(std::move(destination)), name_(nameIn(destination_))
{}

FileWriter::FileWriter(const FolderHandle &folder, const QString &name)
    : destination_(folder.PathOf(name)), folder_(&folder), name_(QFile::encodeName(name))
{}

FileWriter::~FileWriter() = default;

void FileWriter::discard()
{
    system_.reset();
}

bool FileWriter::Open()
{
    IgnoreFileSizeSignal();
    discard();
    failure_ = Failure::None;
    error_ = SystemError();
    if (destination_.isEmpty() || name_.isEmpty() || name_.contains('/'))
        return fail(Failure::Create, SystemError(ENOENT));
    system_ = std::make_unique<System>();
    System &s = *system_;
    // Everything below happens in this one folder.
    const QString folderPath =
        folder_ != nullptr ? folder_->Path() : FolderHandle::FolderOf(destination_);
    if (folder_ != nullptr) {
        if (!folder_->IsOpen())
            return fail(Failure::Create, WhyFolderFails(folderPath));
        s.folderFd = ::fcntl(folder_->Handle(), F_DUPFD_CLOEXEC, 0);
    } else {
        const QByteArray path = QFile::encodeName(folderPath);
        s.folderFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (s.folderFd < 0 && errno == EACCES)
            s.folderFd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (s.folderFd < 0)
        return fail(Failure::Create, SystemError::Last());

    struct stat existing {};
    const bool exists = ::fstatat(s.folderFd, name_.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(Failure::Create, SystemError(EISDIR));
    if (exists && S_ISREG(existing.st_mode))
        DropCachedCopyOf(s.folderFd, name_, existing.st_size);

    // Bits, owner and group: from the named file, else from a regular file
    // being replaced, else those of a new file.
    struct stat reference {};
    bool haveReference = false;
    if (fixedMode_ >= 0)
        haveReference = false;
    else if (modeFromFile_) {
        reference.st_mode = mode_t(modeFromFile_->mode);
        reference.st_uid = uid_t(modeFromFile_->owner);
        reference.st_gid = gid_t(modeFromFile_->group);
        haveReference = true;
    } else if (!modeFrom_.isEmpty())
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
    s.anonymous = ::access("/proc/self/fd", X_OK) == 0;
    s.fd = s.anonymous ? ::openat(s.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (s.fd < 0) {
        s.anonymous = false;
        for (int attempt = 0; attempt < 100 && s.fd < 0; ++attempt) {
            const QByteArray name = temporaryName();
            s.fd = ::openat(s.folderFd, name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (s.fd >= 0)
                s.temporaryName = name;
            else if (errno != EEXIST)
                break;
        }
    }
    if (s.fd < 0) {
        const SystemError error = SystemError::Last();
        const bool refused = error.Code() == EACCES || error.Code() == EPERM;
        return fail(refused ? Failure::FolderRefused : Failure::Create, error);
    }

    if (haveReference && ::fchown(s.fd, reference.st_uid, reference.st_gid) != 0)
        (void)!::fchown(s.fd, uid_t(-1), reference.st_gid);
    if (::fchmod(s.fd, mode) != 0)
        return fail(Failure::Create, SystemError::Last());
    return true;
}

bool FileWriter::Write(const char *data, qint64 size)
{
    if (!system_ || system_->fd < 0)
        return false;
    System &s = *system_;
    // The disk starts on each stretch as soon as it is written, so that the
    // flush at the commit waits only for the last one, not for all of it.
    constexpr qint64 kStretch = qint64(8) << 20;
    while (size > 0) {
        const qint64 piece = std::min(size, kStretch - (s.written - s.startedTo));
        if (!WriteAll(s.fd, data, piece))
            return fail(Failure::Write, SystemError::Last());
        data += piece;
        size -= piece;
        s.written += piece;
        if (s.written - s.startedTo >= kStretch) {
            ::sync_file_range(s.fd, s.startedTo, s.written - s.startedTo, SYNC_FILE_RANGE_WRITE);
            s.startedTo = s.written;
        }
    }
    return true;
}

FileIdentity FileWriter::Identity() const
{
    return IdentityOfHandle(system_ ? system_->fd : -1);
}

bool FileWriter::SetExtendedAttribute(const char *name, const QByteArray &value)
{
    return system_ && system_->fd >= 0
           && ::fsetxattr(system_->fd, name, value.constData(), size_t(value.size()), 0) == 0;
}

bool FileWriter::Commit()
{
    if (!system_ || system_->fd < 0)
        return false;
    System &s = *system_;
    if (flush_ && ::fsync(s.fd) != 0)
        return fail(Failure::Write, SystemError::Last());
    if (s.anonymous) {
        const QByteArray handle = "/proc/self/fd/" + QByteArray::number(s.fd);
        SystemError error;
        for (int attempt = 0; attempt < 100 && s.temporaryName.isEmpty(); ++attempt) {
            const QByteArray name = temporaryName();
            if (::linkat(AT_FDCWD, handle.constData(), s.folderFd, name.constData(), AT_SYMLINK_FOLLOW)
                == 0)
                s.temporaryName = name;
            else if ((error = SystemError::Last()).Code() != EEXIST)
                break;
        }
        if (s.temporaryName.isEmpty())
            return fail(Failure::Write, error);
    }
    const int fd = s.fd;
    s.fd = -1;
    if (::close(fd) != 0)
        return fail(Failure::Write, SystemError::Last());
    // The last look at the name before it is replaced: another file there
    // now is a change on disk, never something to write over unasked.
    if (expected_ && !SameAs(IdentityAtIn(s.folderFd, QFile::decodeName(name_)), *expected_))
        return fail(Failure::Changed, SystemError());
    if (::renameat(s.folderFd, s.temporaryName.constData(), s.folderFd, name_.constData()) != 0)
        return fail(Failure::Write, SystemError::Last());
    s.temporaryName.clear();
    if (flush_)
        ::fsync(s.folderFd);
    return true;
}

FileWriter::Failure FileWriter::OverwriteInPlace(const QString &destination, const QByteArray &bytes,
                                                 SystemError *error)
{
    IgnoreFileSizeSignal();
    SystemError reason;
    Failure failure = Failure::Create;
    const int fd = ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        reason = SystemError::Last();
    else
        failure = Closed(fd, OverwriteOpened(fd, bytes, reason), reason);
    if (error != nullptr)
        *error = reason;
    return failure;
}

FileWriter::Failure FileWriter::OverwriteInPlace(const FolderHandle &folder, const QString &name,
                                                 const std::optional<FileIdentity> &expected,
                                                 const QByteArray &bytes, SystemError *error)
{
    IgnoreFileSizeSignal();
    SystemError reason;
    Failure failure = Failure::Create;
    if (!folder.IsOpen())
        reason = WhyFolderFails(folder.Path());
    else if (name.isEmpty() || name.contains(u'/'))
        reason = SystemError(ENOENT);
    else if (const int fd = ::openat(folder.Handle(), QFile::encodeName(name).constData(),
                                     O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
             fd < 0)
        reason = SystemError::Last();
    else if (expected && !SameAs(IdentityOfHandle(fd), *expected)) {
        // Written only into the very file that was checked and kept.
        ::close(fd);
        failure = Failure::Changed;
    } else
        failure = Closed(fd, OverwriteOpened(fd, bytes, reason), reason);
    if (error != nullptr)
        *error = reason;
    return failure;
}
