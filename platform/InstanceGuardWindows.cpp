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

// The mutex's handle: the mutex is held while it is open.
struct InstanceGuard::System {
    HANDLE mutex = nullptr;

    ~System()
    {
        if (mutex != nullptr)
            ::CloseHandle(mutex);
    }
};

InstanceGuard::InstanceGuard() = default;

InstanceGuard::~InstanceGuard()
{
    release();
}

void InstanceGuard::release()
{
    system_.reset();
    heldPaths_.clear();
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
    system_ = std::make_unique<System>();
    system_->mutex = mutex;
    heldPaths_.append(QString::fromWCharArray(kMutexName));
    return true;
}
