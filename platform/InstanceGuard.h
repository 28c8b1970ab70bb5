#pragma once
// The single-instance guard "AppMutex": one process at a time holds it.
// Testing and taking it are one step, so two programs started at the same
// moment cannot both run, and the system drops it however the process ends.
// Linux: an exclusive, non-blocking flock(2) on a file AppMutex in a folder
// no other user can write: $XDG_RUNTIME_DIR, else Qt's runtime folder when it
// is the user's own and always $XDG_CACHE_HOME/korvane, so that another user
// who made the runtime folder first, or removes it later, changes nothing
// about which instances exclude each other.
// Windows: the named mutex CreateMutexW(nullptr, FALSE, L"AppMutex"),
// refused on ERROR_ALREADY_EXISTS.
#include <QString>
#include <QStringList>

#include <memory>

class InstanceGuard {
public:
    InstanceGuard();
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when this process now holds the guard; false when another process
    // holds it (any process holding a lock on the file at a lock's place,
    // whoever made it). When no lock file can be made at all, the program
    // runs without a guard (true), as a mutex that cannot be created did,
    // and Problem() tells the user so.
    bool TryAcquire();
    // After a TryAcquire that found no usable place: one message naming the
    // folder and what to put right; "" otherwise.
    QString Problem() const { return problem_; }
    bool Held() const { return !heldPaths_.isEmpty(); }
    // The lock files this guard holds (on Windows the mutex's name).
    QStringList HeldPaths() const { return heldPaths_; }

    // Every lock file the guard may take, in the order it takes them.
    static QStringList LockFilePaths();
    static QString LockFilePath() { return LockFilePaths().value(0); }

private:
    // Each system's handles of what is held (lock files' descriptors on
    // Linux, the mutex on Windows), defined in InstanceGuardPosix.cpp and
    // InstanceGuardWindows.cpp; closing them lets the guard go.
    struct System;

    void release();

    std::unique_ptr<System> system_;
    QStringList heldPaths_;
    QString problem_;
};
