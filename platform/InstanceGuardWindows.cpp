// The single-instance guard on Windows: the named mutex "AppMutex" itself.
#include "platform/InstanceGuard.h"

#include <windows.h>

namespace {

constexpr wchar_t kMutexName[] = L"AppMutex";

} // namespace

QStringList InstanceGuard::LockFilePaths()
{
    // A named mutex, no file: its name stands where a lock file's path would.
    return {QString::fromWCharArray(kMutexName)};
}

void InstanceGuard::release()
{
    // Kernel handles fit in 32 bits (HandleToLong), so the lock's int holds one.
    for (const Lock &lock : locks_)
        ::CloseHandle(::LongToHandle(lock.fd));
    locks_.clear();
}

bool InstanceGuard::TryAcquire()
{
    if (Held())
        return true;
    // Created and tested in one call; the system closes the handle however
    // the process ends.
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    if (mutex == nullptr)
        return true; // as the old program ran on when the mutex could not be made
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    locks_.append({int(::HandleToLong(mutex)), QString::fromWCharArray(kMutexName)});
    return true;
}
