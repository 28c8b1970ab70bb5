#pragma once
// The single-instance guard "AppMutex".
#include <QList>
#include <QString>
#include <QStringList>

// The single-instance guard "AppMutex": an exclusive, non-blocking flock(2) on
// a file AppMutex in a folder no other user can write. Testing and taking the
// lock are one step, so two programs started at the same moment cannot both
// run. The kernel drops the lock however the process ends.
//
// With XDG_RUNTIME_DIR set, the file is AppMutex there. Without it, the lock
// is taken in Qt's runtime folder (runtime-<user> in the temporary folder)
// when that folder is the user's own, and always in $XDG_CACHE_HOME/korvane:
// another user who made the runtime folder first, or removes it later, then
// changes nothing about which instances exclude each other.
class InstanceGuard {
public:
    InstanceGuard() = default;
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
    bool Held() const { return !locks_.isEmpty(); }
    // The lock files this guard holds.
    QStringList HeldPaths() const;

    // Every lock file the guard may take, in the order it takes them.
    static QStringList LockFilePaths();
    static QString LockFilePath() { return LockFilePaths().value(0); }

private:
    void release();

    struct Lock {
        int fd;
        QString path;
    };
    QList<Lock> locks_;
    QString problem_;
};
