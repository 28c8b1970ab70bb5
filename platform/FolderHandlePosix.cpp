// A folder held open through open(O_DIRECTORY); lookups through fstatat.
#include "platform/FolderHandle.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderHandle::FolderHandle(const QString &path) : path_(path)
{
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

FolderHandle::~FolderHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileIdentity FolderHandle::IdentityOf(const QString &name) const
{
    if (!open_ || name.isEmpty() || name.contains(u'/'))
        return {};
    return IdentityAtIn(fd_, name);
}
