#pragma once
#include <QString>

// The single-instance guard "AppMutex": an exclusive, non-blocking flock(2) on
// the file AppMutex in $XDG_RUNTIME_DIR (or /tmp/AppMutex-<uid>). Testing and
// taking the lock are one step, so two programs started at the same moment
// cannot both run. The kernel drops the lock however the process ends.
class InstanceGuard {
public:
    InstanceGuard() = default;
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when this process now holds the guard; false when another process
    // holds it. A lock file that cannot be made at all leaves the program
    // running without a guard (true), as a mutex that cannot be created did.
    bool TryAcquire();
    bool Held() const { return fd_ >= 0; }

    static QString LockFilePath();

private:
    int fd_ = -1;
};
