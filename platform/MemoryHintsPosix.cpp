// Hints to the kernel about large file images: madvise and posix_fadvise.
#include "platform/MemoryHints.h"

#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>

// Passes the kernel hints about large buffers and files, from kLargeFileImage up and only where
// the system headers define the advice. The results are ignored, as a refused hint costs only
// speed.
void AdviseHugePages(char *data, qint64 size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (size < kLargeFileImage)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up and end rounds down to 2 MiB: a buffer from 3 to 13 MiB gives 4 to 12.
    const std::uintptr_t begin = (at + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (at + std::uintptr_t(size)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

void DropCachedCopy(int handle, qint64 length)
{
#ifdef POSIX_FADV_DONTNEED
    // Offset 0 with length 0 means the whole file; length only decides whether to ask.
    if (length >= kLargeFileImage)
        ::posix_fadvise(handle, 0, 0, POSIX_FADV_DONTNEED);
#else
    Q_UNUSED(handle);
    Q_UNUSED(length);
#endif
}
