// A file opened for reading without sharing: flock(2) while it is open.
#include "platform/ExclusiveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool ExclusiveFile::OpenForReading()
{
    Close();
    refusal_ = Refusal::None;
    error_ = SystemError();
    const QByteArray name = QFile::encodeName(file_.fileName());
    if (name.isEmpty())
        return refuse(Refusal::Open, SystemError(ENOENT));
    // Non-blocking, so that a FIFO under the name cannot hang the open; only
    // a regular file is accepted.
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(Refusal::Open, SystemError::Last());
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const SystemError error = SystemError::Last();
        ::close(fd);
        return refuse(Refusal::Open, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(Refusal::NotRegular, S_ISDIR(st.st_mode) ? SystemError(EISDIR) : SystemError());
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const SystemError error = SystemError::Last();
        ::close(fd);
        return refuse(Refusal::Held, error);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file_.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(Refusal::Open, SystemError());
    }
    return true;
}

void ExclusiveFile::Close()
{
    if (!file_.isOpen())
        return;
    // Open only with the lock taken.
    ::flock(file_.handle(), LOCK_UN);
    file_.close();
}
