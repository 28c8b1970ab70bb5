// A file opened for reading without sharing: flock(2) while it is open.
#include "platform/ExclusiveFile.h"

#include "platform/FileLockHolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the lock; where another program holds one, opens all the same only
// when none of its holders runs as this user: any reader may take a flock
// lock, and another user who may merely read the file must not lock its
// owner out. The file is then read without the lock.
bool LockOrPassOver(int fd, const struct stat &st)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK)
        return false;
    if (FileLockHolders::Of(st.st_dev, st.st_ino) == FileLockHolders::Holders::OtherUsers)
        return true;
    // The refusal's reason is the lock's, not that of reading /proc.
    errno = EWOULDBLOCK;
    return false;
}

} // namespace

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
    if (!LockOrPassOver(fd, st)) {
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
    // A description that holds no lock (one passed over) unlocks nothing.
    ::flock(file_.handle(), LOCK_UN);
    file_.close();
}
