// What stands at a path, never through a link: lstat, fstat, access, xattrs.
#include "platform/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Every identity that comes from a successful stat is built here. When the stat fails, the callers
// return a default FileIdentity instead, whose kind is Missing.
FileIdentity IdentityOf(const struct stat &info)
{
    FileIdentity identity;
    if (S_ISREG(info.st_mode))
        identity.kind = FileIdentity::Kind::Regular;
    else if (S_ISLNK(info.st_mode))
        identity.kind = FileIdentity::Kind::Link;
    else if (S_ISDIR(info.st_mode))
        identity.kind = FileIdentity::Kind::Folder;
    else
        identity.kind = FileIdentity::Kind::Other;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.size = qint64(info.st_size);
    // Seconds are widened to 64 bits before the multiplication, so 5 s and 20 ns give 5000000020.
    identity.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    identity.owner = quint32(info.st_uid);
    identity.group = quint32(info.st_gid);
    // Keeps setuid, setgid and sticky beside the permission bits and drops the type bits: 0100644
    // becomes 0644.
    identity.mode = quint32(info.st_mode & 07777);
    return identity;
}

} // namespace

bool OwnAndPrivate(const FileIdentity &identity)
{
    // The mask 077 covers group and others: 0600 passes, while 0640 leaves 040 and fails.
    return identity.kind == FileIdentity::Kind::Regular && identity.owner == quint32(::getuid())
           && (identity.mode & 077) == 0;
}

FileIdentity IdentityAt(const QString &path)
{
    struct stat info {};
    // Any failure counts as Missing, a folder that may not be searched as much as a name that is
    // not there.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return IdentityOf(info);
}

FileIdentity IdentityOfHandle(int handle)
{
    struct stat info {};
    if (handle < 0 || ::fstat(handle, &info) != 0)
        return {};
    return IdentityOf(info);
}

FileIdentity IdentityAtIn(int folderHandle, const QString &name)
{
    struct stat info {};
    // A negative handle is refused before the call because AT_FDCWD is negative too and would look
    // the name up in the current folder.
    if (folderHandle < 0 || name.isEmpty()
        || ::fstatat(folderHandle, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return IdentityOf(info);
}

std::optional<QByteArray> ExtendedAttributeAt(const QString &path, const char *name)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    // Small values only: what the program keeps there fits in a few dozen bytes.
    char value[256];
    // A value longer than the buffer makes the call fail with ERANGE, so it comes back as nothing,
    // never cut short. An empty value gives an empty array, which differs from nothing.
    const ssize_t size = ::lgetxattr(file.constData(), name, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return QByteArray(value, qsizetype(size));
}

std::optional<QByteArray> ReadRegularFile(const QString &path, FileIdentity *identity)
{
    if (path.isEmpty())
        return std::nullopt;
    // Non-blocking, so that a pipe put at the name cannot stop the program.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat info {};
    // The kind and size come from the open descriptor, so they belong to the file being read even
    // if another is put at the path meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        try {
            QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
            qint64 got = 0;
            bool failed = false;
            while (got < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
                if (n < 0 && errno == EINTR)
                    continue;
                // Zero is an end of file before the expected size; got then stays short and the
                // test after the loop refuses the result.
                if (n <= 0) {
                    failed = n < 0;
                    break;
                }
                got += n;
            }
            // A file that grew or shrank while it was read is not read whole.
            char more = 0;
            // With 100 bytes at fstat and 120 now, the loop stops at 100 and this read returns 1,
            // so nothing is returned. An empty file skips the loop and passes here.
            if (!failed && got == bytes.size() && ::read(fd, &more, 1) == 0) {
                result = std::move(bytes);
                if (identity != nullptr)
                    *identity = IdentityOf(info);
            }
        } catch (const std::bad_alloc &) {
            // Caught inside the function so that the descriptor is still closed; a file too big
            // for memory reads as nothing.
            result.reset();
        }
    }
    ::close(fd);
    return result;
}

bool UserMayWrite(const QString &path)
{
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool UserMayCreateIn(const QString &folder)
{
    // A new name in a folder needs both write and search permission on it.
    return !folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool MakePrivateFolder(const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (absolute.isEmpty())
        return false;
    // Every missing folder on the way, from the top down.
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += u'/' + part;
        const QByteArray name = QFile::encodeName(path);
        // EEXIST also covers a plain file or a link. One in the middle that leads to no folder
        // fails the next mkdir; the last part is judged by the open below.
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    const QByteArray name = QFile::encodeName(absolute);
    // The check and the mode change both go through this descriptor, so they act on one folder.
    // O_NOFOLLOW guards the last part only; links above it are followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    // The special bits are compared too, so 02700, as inherited from a setgid parent, is also set
    // back to 0700.
    if (ok && (info.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

QString FolderOthersCanChange(const QString &folder)
{
    // The deepest folder that exists stands for the missing ones below it.
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The root ends the climb, since its parent is itself. If only /home/a exists, /home/a/x/y is
    // judged by /home/a.
    while (!QFileInfo(existing).isDir() && existing != QStringLiteral("/"))
        existing = QFileInfo(existing).absolutePath();
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return existing;
    const uid_t user = ::getuid();
    QString path;
    const QStringList parts = resolved.split(u'/', Qt::SkipEmptyParts);
    // Index -1 stands for the root, so /home/a is checked as /, /home, /home/a, and the topmost
    // failing folder is returned.
    for (int i = -1; i < int(parts.size()); ++i) {
        path = i < 0 ? QStringLiteral("/") : (i == 0 ? QString() : path) + u'/' + parts[i];
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return path;
        const bool ownerOk = info.st_uid == user || info.st_uid == 0;
        const bool othersWrite = (info.st_mode & 022) != 0;
        // In a sticky folder others can add names but not rename or delete those of someone else,
        // so a root-owned 01777 passes, while 0775 without the sticky bit does not.
        const bool rootSticky = info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0;
        if (!ownerOk || (othersWrite && !rootSticky))
            return path;
    }
    return QString();
}

bool IsOwnFolder(const QString &folder)
{
    struct stat info {};
    // Others may read here, unlike in OwnAndPrivate: 0755 passes, 0775 fails.
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &info) == 0
           && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 022) == 0;
}

QList<FolderEntry> OwnPrivateFilesIn(const QString &folder)
{
    QList<FolderEntry> entries;
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return entries;
    // On success the listing owns fd, which stays usable for fstatat until closedir closes it;
    // only a failure leaves it to be closed by hand.
    DIR *listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return entries;
    }
    const uid_t user = ::getuid();
    while (const dirent *entry = ::readdir(listing)) {
        // What the listing already tells to be no regular file is not looked at again.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != user || (info.st_mode & 077) != 0)
            continue;
        entries.append({QFile::decodeName(entry->d_name), IdentityOf(info)});
    }
    ::closedir(listing);
    return entries;
}

QString ResolvedPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // Not cleaned first: "a/link/.." is where the link leads, then up.
    const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    const auto real = [](const QString &name) {
        // Given a null buffer, realpath allocates the result with malloc, hence the free.
        char *resolved = ::realpath(QFile::encodeName(name).constData(), nullptr);
        if (resolved == nullptr)
            return QString();
        const QString result = QFile::decodeName(resolved);
        ::free(resolved);
        return result;
    };
    const QString whole = real(absolute);
    if (!whole.isEmpty())
        return whole;
    // Reached also for a link whose target is missing: the result then names the link itself in
    // its resolved folder.
    const qsizetype slash = absolute.lastIndexOf(u'/');
    const QString name = absolute.mid(slash + 1);
    // These are no names of a new file, and joining them to the folder would leave the path
    // unresolved.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QString();
    const QString folder = real(slash == 0 ? QStringLiteral("/") : absolute.left(slash));
    if (folder.isEmpty())
        return QString();
    // The root already ends in a slash, so it is dropped to give /new and not //new.
    return (folder == QStringLiteral("/") ? QString() : folder) + u'/' + name;
}
