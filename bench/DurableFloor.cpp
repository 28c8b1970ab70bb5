// The floor under korvane-cli set: a bare Qt Core program doing exactly the
// durable steps of a guarded write and nothing else. It reads the save whole,
// then writes the .BAK, the history copy and the new save (one byte changed),
// each to a new file in its destination's folder, flushed, renamed into place
// and its folder flushed. It uses what the program's own load and writer use
// to be fast (huge pages for the buffer, the disk started on every 8 MiB as
// it is written), so that only the work differs. Usage: durable_floor SAVE
// BAK COPY NEWSAVE.
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Huge pages for the whole 2 MiB pages inside the buffer, as the load asks.
void AdviseHugePages(char *data, qint64 size)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (at + std::uintptr_t(size)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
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

// One durable replacement of destination by bytes.
bool Replace(const QByteArray &destination, const QByteArray &bytes)
{
    const QByteArray temporary = destination + ".floor-new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The disk starts on each 8 MiB as soon as it is written.
    constexpr qint64 kStretch = qint64(8) << 20;
    bool written = true;
    for (qint64 at = 0; written && at < bytes.size(); at += kStretch) {
        const qint64 piece = std::min(kStretch, bytes.size() - at);
        written = WriteAll(fd, bytes.constData() + at, piece);
        ::sync_file_range(fd, at, piece, SYNC_FILE_RANGE_WRITE);
    }
    written = written && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), destination.constData()) != 0)
        return false;
    const qsizetype slash = destination.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? destination.left(slash) : QByteArray(".");
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    const bool flushed = ::fsync(folderFd) == 0;
    return ::close(folderFd) == 0 && flushed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return 1;
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    AdviseHugePages(bytes.data(), bytes.size());
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        got += n;
    }
    ::close(fd);
    if (!Replace(argv[2], bytes) || !Replace(argv[3], bytes))
        return 1;
    if (!bytes.isEmpty())
        bytes[0] = char(bytes[0] ^ 1);
    return Replace(argv[4], bytes) ? 0 : 1;
}
