#pragma once
// Hints to the kernel about a large file held wholly in memory. Both only
// speed things up: nothing changes when they are not taken.
// Linux: madvise(MADV_HUGEPAGE) and posix_fadvise(POSIX_FADV_DONTNEED).
// Windows: nothing (large pages need a privilege the program has not).
#include <QtGlobal>

// From this size on, the hints below are given.
inline constexpr qint64 kLargeFileImage = qint64(8) << 20;

// A large image is filled by one read, page by page. Huge pages make that
// one fault for every 2 MiB instead of one for every 4 KiB, which costs a
// large load more than the copying itself; only whole huge pages inside the
// buffer are asked for, so it holds no memory beyond its size.
void AdviseHugePages(char *data, qint64 size);

// Once the image holds a large file, the kernel's cached copy of it is the
// same bytes held a second time. Dropping it returns that memory at once,
// and the next save's new file reuses it rather than memory the machine has
// not touched for a while. Only clean cached pages go; the file is untouched.
void DropCachedCopy(int handle, qint64 length);
