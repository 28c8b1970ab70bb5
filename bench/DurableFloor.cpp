// The floor under korvane-cli set: a bare Qt Core program doing exactly the
// durable steps of a guarded write and nothing else. It reads the save whole,
// then writes the .BAK, the history copy and the new save (one byte changed),
// each to a new file in its destination's folder, flushed, renamed into place
// and its folder flushed. It uses what the program's own load and writer use
// to be fast (huge pages for the buffer, the cached copy of a large file
// dropped before it is replaced, the disk started on every 8 MiB as it is
// written), so that only the work differs. Usage: durable_floor SAVE
// BAK COPY NEWSAVE.
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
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

// One durable replacement of destination by bytes.
bool Replace(const QByteArray &destination, const QByteArray &bytes)
{
    const QByteArray temporary = destination + ".floor-new";
    // The old file's pages go first, for the new file's pages to reuse.
    const int old = ::open(destination.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (old >= 0) {
        ::posix_fadvise(old, 0, 0, POSIX_FADV_DONTNEED);
        ::close(old);
    }
    QFile file(QString::fromLocal8Bit(temporary));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    // The disk starts on each 8 MiB as soon as it is written.
    constexpr qint64 kStretch = qint64(8) << 20;
    bool written = true;
    for (qint64 at = 0; written && at < bytes.size(); at += kStretch) {
        const qint64 piece = std::min(kStretch, bytes.size() - at);
        written = file.write(bytes.constData() + at, piece) == piece;
        ::sync_file_range(file.handle(), at, piece, SYNC_FILE_RANGE_WRITE);
    }
    written = written && ::fsync(file.handle()) == 0;
    file.close();
    if (!written || ::rename(temporary.constData(), destination.constData()) != 0)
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
    QFile save(QString::fromLocal8Bit(argv[1]));
    if (!save.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 1;
    QByteArray bytes(qsizetype(save.size()), Qt::Uninitialized);
    AdviseHugePages(bytes.data(), bytes.size());
    if (save.read(bytes.data(), bytes.size()) != bytes.size())
        return 1;
    save.close();
    if (!Replace(argv[2], bytes) || !Replace(argv[3], bytes))
        return 1;
    if (!bytes.isEmpty())
        bytes[0] = char(bytes[0] ^ 1);
    return Replace(argv[4], bytes) ? 0 : 1;
}
