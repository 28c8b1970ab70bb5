// The holders of flock(2) locks, from /proc/locks and the owners of /proc/PID.
#include "platform/FileLockHolders.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QList>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace FileLockHolders {

namespace {

struct Lock {
    qint64 pid = 0;
    quint64 device = 0;
    quint64 inode = 0;
};

// The flock locks granted now: "1: FLOCK  ADVISORY  WRITE 1234 08:02:131 0 EOF",
// the device as major and minor in hex. A waiter ("1: -> FLOCK …") holds
// nothing yet.
QList<Lock> FlockLocks(const QByteArray &table)
{
    QList<Lock> locks;
    for (const QByteArray &line : table.split('\n')) {
        const QByteArrayList fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        const QByteArrayList place = fields.at(5).split(':');
        if (place.size() != 3)
            continue;
        bool pidOk = false, majorOk = false, minorOk = false, inodeOk = false;
        Lock lock;
        lock.pid = fields.at(4).toLongLong(&pidOk);
        const uint major = place.at(0).toUInt(&majorOk, 16);
        const uint minor = place.at(1).toUInt(&minorOk, 16);
        lock.inode = place.at(2).toULongLong(&inodeOk);
        if (!pidOk || !majorOk || !minorOk || !inodeOk)
            continue;
        lock.device = makedev(major, minor);
        locks.append(lock);
    }
    return locks;
}

// Whether pid runs as this user: /proc/PID belongs to its effective user. A
// holder that has ended, or is not visible here (0), is nobody's.
bool OfThisUser(qint64 pid)
{
    if (pid <= 0)
        return false;
    struct stat st;
    const QByteArray path = "/proc/" + QByteArray::number(pid);
    return ::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid();
}

} // namespace

Holders Of(quint64 device, quint64 inode)
{
    QFile file(QStringLiteral("/proc/locks"));
    if (!file.open(QIODevice::ReadOnly))
        return Holders::Unknown;
    const QList<Lock> locks = FlockLocks(file.readAll());
    // The kernel names the file system's device, which is not always the one
    // stat gives (btrfs subvolumes): the inode alone decides where no lock
    // names the device too.
    bool deviceNamed = false;
    for (const Lock &lock : locks)
        deviceNamed = deviceNamed || (lock.inode == inode && lock.device == device);
    for (const Lock &lock : locks) {
        if (lock.inode == inode && (!deviceNamed || lock.device == device) && OfThisUser(lock.pid))
            return Holders::ThisUser;
    }
    return Holders::OtherUsers;
}

} // namespace FileLockHolders
