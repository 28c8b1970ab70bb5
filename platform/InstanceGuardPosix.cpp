// The single-instance guard "AppMutex" on flock(2).
#include "platform/InstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr char kLockName[] = "AppMutex";

enum class Kind {
    Session,   // $XDG_RUNTIME_DIR, trusted as the session made it
    QtRuntime, // made as Qt makes it, used only when it is the user's own
    Cache,     // made and, where it is ours, put right
};

struct Place {
    Kind kind;
    QString folder;
};

enum class Outcome { Taken, HeldElsewhere, Unusable };

QString UserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd *found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < (size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    return found != nullptr ? QFile::decodeName(found->pw_name) : QString();
}

// The folder QStandardPaths::RuntimeLocation falls back to without
// XDG_RUNTIME_DIR, named the same way but without asking Qt, which warns on
// every call and again whenever another user made the folder.
QString QtRuntimeFolder()
{
    const QString temp = QDir::tempPath();
    const QString user = UserName();
    // Without a user name every unnamed user would share one folder.
    if (temp.isEmpty() || !QDir::isAbsolutePath(temp) || user.isEmpty())
        return {};
    return QDir::cleanPath(temp + QStringLiteral("/runtime-") + user);
}

QString CacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        return {};
    return QDir::cleanPath(cache + QStringLiteral("/korvane"));
}

std::vector<Place> Places()
{
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty())
        return {{Kind::Session, session}};
    std::vector<Place> found;
    if (const QString qt = QtRuntimeFolder(); !qt.isEmpty())
        found.push_back({Kind::QtRuntime, qt});
    if (const QString cache = CacheFolder(); !cache.isEmpty())
        found.push_back({Kind::Cache, cache});
    return found;
}

bool IsPrivateFolder(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

// Makes every missing folder of path, each 0700.
void MakeFolders(const QByteArray &path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    ::mkdir(path.constData(), 0700);
}

// The place's folder as a descriptor, checked, or -1. Everything below goes
// through this descriptor, so the folder cannot be swapped under the checks.
// canRepair: no other user can write into it, so what stands at the lock's
// name that is not this user's lock file may be taken away.
int OpenFolder(const Place &place, bool &canRepair)
{
    const QByteArray path = QFile::encodeName(place.folder);
    canRepair = false;
    struct stat info;
    if (place.kind == Kind::Session) {
        // The session's folder as set, but only one no other user can write:
        // in a shared folder another user could take the lock file away.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid()
            && (info.st_mode & 022) == 0) {
            canRepair = true;
            return fd;
        }
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    if (place.kind == Kind::QtRuntime)
        ::mkdir(path.constData(), 0700); // as Qt makes it; an existing one is checked below
    else
        MakeFolders(path);
    // O_NOFOLLOW: a link at the folder's own name is never trusted.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    if (!IsPrivateFolder(info)) {
        // Qt's folder with another mode is one Qt itself would not use.
        if (place.kind == Kind::QtRuntime || ::fchmod(fd, 0700) != 0) {
            ::close(fd);
            return -1;
        }
        // What others put in it while it was open is no lock file of ours
        // (see IsOwnLockFile) and is replaced below.
    }
    canRepair = true;
    return fd;
}

// This user's lock file, and one no other user can have open: a regular file
// owned by the user with no access for anyone else.
bool IsOwnLockFile(const struct stat &info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Whether some process holds a lock on what stands at the lock's name,
// whoever made it and whatever its mode: that process is a running instance.
bool HeldByAnyone(int folder)
{
    const int fd =
        ::openat(folder, kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info;
    int rc = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
    }
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

Outcome LockIn(int folder, bool canRepair, int &lockFd)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NOFOLLOW: a link at the lock's name is never followed; O_NONBLOCK
        // and O_NOCTTY: a pipe or a device there must not stop the start.
        const int fd = ::openat(folder, kLockName,
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
        struct stat info;
        if (fd >= 0 && ::fstat(fd, &info) == 0 && IsOwnLockFile(info)) {
            int rc;
            do {
                rc = ::flock(fd, LOCK_EX | LOCK_NB);
            } while (rc != 0 && errno == EINTR);
            if (rc == 0) {
                lockFd = fd;
                return Outcome::Taken;
            }
            const bool heldElsewhere = errno == EWOULDBLOCK;
            ::close(fd);
            return heldElsewhere ? Outcome::HeldElsewhere : Outcome::Unusable;
        }
        if (fd >= 0)
            ::close(fd);
        // A lock file that a live process holds is never taken away.
        if (HeldByAnyone(folder))
            return Outcome::HeldElsewhere;
        if (!canRepair)
            return Outcome::Unusable;
        // Something else stands at the name: a link, a folder, a file of
        // another user or one others could have open. In a folder of our own
        // it is taken away and the lock file made anew.
        if (::unlinkat(folder, kLockName, 0) != 0 && ::unlinkat(folder, kLockName, AT_REMOVEDIR) != 0
            && errno != ENOENT)
            return Outcome::Unusable;
    }
    return Outcome::Unusable;
}

Outcome LockAt(const Place &place, int &lockFd)
{
    bool canRepair = false;
    const int folder = OpenFolder(place, canRepair);
    if (folder < 0)
        return Outcome::Unusable;
    const Outcome outcome = LockIn(folder, canRepair, lockFd);
    ::close(folder);
    return outcome;
}

QString LockPath(const Place &place)
{
    return place.folder + u'/' + QLatin1String(kLockName);
}

} // namespace

QStringList InstanceGuard::LockFilePaths()
{
    QStringList paths;
    for (const Place &place : Places())
        paths.append(LockPath(place));
    return paths;
}

// The lock files' descriptors: the kernel keeps each lock while its
// descriptor is open.
struct InstanceGuard::System {
    std::vector<int> fds;

    ~System()
    {
        for (const int fd : fds)
            ::close(fd);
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
    // Every place there is, in one order for every instance: an instance is
    // refused when any of them is held, whichever places it could use.
    problem_.clear();
    system_ = std::make_unique<System>();
    const std::vector<Place> all = Places();
    for (const Place &place : all) {
        int fd = -1;
        switch (LockAt(place, fd)) {
        case Outcome::Taken:
            system_->fds.push_back(fd);
            heldPaths_.append(LockPath(place));
            break;
        case Outcome::HeldElsewhere: release(); return false;
        case Outcome::Unusable: break;
        }
    }
    if (heldPaths_.isEmpty()) {
        // The folder to put right: the session's when it is set, else the
        // one the program makes itself.
        const QString folder = all.empty() ? QStringLiteral("$XDG_RUNTIME_DIR") : all.back().folder;
        problem_ =
            QStringLiteral("二重起動を防ぐロックを置けるフォルダがありません。%1 を自分だけが書き込める"
                           "フォルダ（自分の持ち物、アクセス権 0700）にしてください。このまま起動します"
                           "が、ほかに起動しているものがあっても気づけません。")
                .arg(folder);
    }
    return true;
}
