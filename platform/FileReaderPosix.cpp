// A regular file read piece by piece through open(O_NOFOLLOW).
#include "platform/FileReader.h"

#include "platform/FolderHandle.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The opened fd when it is a regular file, with its identity; else -1, and
// the descriptor closed.
int RegularFile(int fd, FileIdentity &identity)
{
    if (fd < 0)
        return -1;
    identity = IdentityOfHandle(fd);
    if (identity.kind != FileIdentity::Kind::Regular) {
        ::close(fd);
        identity = FileIdentity();
        return -1;
    }
    // Read from start to end: a larger read-ahead where the file is not
    // cached (a large save's cache was dropped after its load).
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

} // namespace

FileReader::FileReader(const QString &path)
{
    if (path.isEmpty())
        return;
    fd_ = RegularFile(::open(QFile::encodeName(path).constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC),
                      identity_);
}

FileReader::FileReader(const FolderHandle &folder, const QString &name)
{
    if (!folder.IsOpen() || name.isEmpty() || name.contains(u'/'))
        return;
    fd_ = RegularFile(::openat(folder.Handle(), QFile::encodeName(name).constData(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC),
                      identity_);
}

FileReader::~FileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 FileReader::Read(char *data, qint64 size)
{
    if (fd_ < 0)
        return -1;
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd_, data + got, size_t(std::min<qint64>(size - got, qint64(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0) {
            atEnd_ = got == 0;
            break;
        }
        got += n;
    }
    done_ += got;
    return got;
}

void FileReader::LetGoOf(const FileIdentity &)
{
    // Linux renames over an open file: the reader keeps its file, so that
    // what was checked stays held until the rename.
}
