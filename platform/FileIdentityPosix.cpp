// What stands at a path, never through a link: lstat, fstat, access, xattrs.
#include "platform/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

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
    identity.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return identity;
}

} // namespace

FileIdentity IdentityAt(const QString &path)
{
    struct stat info {};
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

std::optional<QByteArray> ExtendedAttributeAt(const QString &path, const char *name)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    // Small values only: what the program keeps there fits in a few dozen bytes.
    char value[256];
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
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        try {
            QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
            qint64 got = 0;
            bool failed = false;
            while (got < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    failed = n < 0;
                    break;
                }
                got += n;
            }
            // A file that grew or shrank while it was read is not read whole.
            char more = 0;
            if (!failed && got == bytes.size() && ::read(fd, &more, 1) == 0) {
                result = std::move(bytes);
                if (identity != nullptr)
                    *identity = IdentityOf(info);
            }
        } catch (const std::bad_alloc &) {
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
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    const QByteArray name = QFile::encodeName(absolute);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (ok && (info.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}
