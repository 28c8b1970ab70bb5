// A folder held open through open(O_DIRECTORY); lookups through fstatat.
#include "platform/FolderHandle.h"

#include "platform/PathForm.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderHandle::FolderHandle(const QString &path) : path_(path)
{
    // An empty path leaves the handle closed, with fd_ at -1 and identity_ at its default.
    if (path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(path);
    fd_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the user may write but not list is still one to work in.
    if (fd_ < 0 && errno == EACCES)
        fd_ = ::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    identity_ = IdentityOfHandle(fd_);
    open_ = fd_ >= 0;
}

FolderHandle::FolderHandle(const FolderHandle &parent, const QString &name, Found *found)
    : path_(parent.Path() + u'/' + name)
{
    *found = Found::Failed;
    // "." and ".." are refused because they would name the parent itself or the folder above it,
    // and a slash would lead out of parent.
    if (!parent.IsOpen() || name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return;
    const QByteArray entry = QFile::encodeName(name);
    // EEXIST goes on: whatever already stands there is judged by the open and fstat below.
    if (::mkdirat(parent.fd_, entry.constData(), 0700) != 0 && errno != EEXIST)
        return;
    fd_ = ::openat(parent.fd_, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0) {
        // A link or file of someone else's stands where the folder belongs.
        if (::fstatat(parent.fd_, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && info.st_uid != ::getuid())
            *found = Found::OthersCanChange;
        return;
    }
    // 022 is the write bits of group and others: 0755 counts as own and is tightened to 0700
    // below, while 0775 does not.
    const bool own = ::fstat(fd_, &info) == 0 && info.st_uid == ::getuid() && (info.st_mode & 022) == 0;
    if (!own || ((info.st_mode & 077) != 0 && ::fchmod(fd_, 0700) != 0)) {
        ::close(fd_);
        // Back to -1, or the destructor would close the same number a second time, by then perhaps
        // another file's.
        fd_ = -1;
        // info starts zeroed, so a mode of 0 means fstat failed; that, like a failed fchmod, stays
        // Failed.
        if (!own && info.st_mode != 0)
            *found = Found::OthersCanChange;
        return;
    }
    identity_ = IdentityOfHandle(fd_);
    open_ = true;
    *found = Found::Own;
}

FolderHandle::~FolderHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileIdentity FolderHandle::IdentityOf(const QString &name) const
{
    // A name starting with a slash would make the lookup ignore fd_ altogether.
    if (!open_ || name.isEmpty() || name.contains(u'/'))
        return {};
    return IdentityAtIn(fd_, name);
}

QString FolderHandle::PathOf(const QString &name) const
{
    return path_ + u'/' + name;
}

QString FolderHandle::FolderOf(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString absolute = FullPathForm(path);
    const qsizetype slash = absolute.lastIndexOf(u'/');
    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/", not an empty string.
    return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

QString FolderHandle::NameOf(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path; "a/" gives an empty
    // name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}
