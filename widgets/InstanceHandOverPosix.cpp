// Where the hand-over's socket lies on Linux: beside the single-instance
// lock, in a folder of the user's own that no one else can write, so that no
// one else can put a socket there; the socket itself is the user's alone.
#include "widgets/InstanceHandOver.h"

#include "platform/InstanceGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSocketName[] = "korvane.open";

bool isPrivateFolder(const QString &folder)
{
    struct stat info;
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

} // namespace

QStringList InstanceHandOver::ServerNames()
{
    QStringList names;
    for (const QString &lock : InstanceGuard::LockFilePaths()) {
        const QString folder = QFileInfo(lock).path();
        if (isPrivateFolder(folder))
            names.append(folder + u'/' + QLatin1String(kSocketName));
    }
    return names;
}

bool InstanceHandOver::mayListenAt(const QString &)
{
    // The socket's folder is the user's alone: a socket left there is one of
    // the user's own killed instances, which Listen removes.
    return true;
}

bool InstanceHandOver::servedByThisUser(QLocalSocket &socket)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
           && peer.uid == ::geteuid();
}
