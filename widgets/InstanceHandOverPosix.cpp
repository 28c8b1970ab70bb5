// Where the hand-over's socket lies on Linux: beside the single-instance
// lock, in a folder of the user's own that no one else can write, so that no
// one else can put a socket there; the socket itself is the user's alone.
// It is a plain Unix socket watched by the event loop: Qt's local socket
// would bring Qt Network and its libraries into every start.
#include "widgets/InstanceHandOver.h"

#include "platform/InstanceGuard.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kSocketName[] = "korvane.open";

bool IsPrivateFolder(const QString &folder)
{
    struct stat info;
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

// The socket address of a path; nothing for a path too long for one.
std::optional<sockaddr_un> AddressOf(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

int RemainingMs(const QDeadlineTimer &deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, 1 << 30));
}

// Waits until the socket is ready for events or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd watched = {fd, events, 0};
        const int ready = ::poll(&watched, 1, RemainingMs(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Sends all bytes before the deadline; a peer that went away is a failure, not a signal.
bool SendAll(int fd, const char *bytes, qsizetype size, const QDeadlineTimer &deadline)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size_t(size), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= sent;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// A connected socket made for one name, closed when it goes.
class Connected {
public:
    explicit Connected(const QString &name)
    {
        const std::optional<sockaddr_un> address = AddressOf(name);
        if (!address)
            return;
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ >= 0
            && ::connect(fd_, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Connected()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Connected(const Connected &) = delete;
    Connected &operator=(const Connected &) = delete;

    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// One connection to the running instance: its socket, its conversation and
// the event loop's watch on it; it closes the socket when it goes.
class Peer : public QObject {
public:
    Peer(int fd, QObject *parent) : QObject(parent), fd_(fd), readable_(fd, QSocketNotifier::Read, this)
    {}
    ~Peer() override { ::close(fd_); }

    int Fd() const { return fd_; }
    QSocketNotifier &Readable() { return readable_; }

private:
    int fd_;
    QSocketNotifier readable_;
};

// Whether the listening end of the connected socket fd runs as this user
// (or as the one a test installed).
bool ServedByThisUser(int fd)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    const QString hooked = InstanceHandOver::ServerUserHook::User();
    const uid_t user = hooked.isEmpty() ? ::geteuid() : uid_t(hooked.toUInt());
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == user;
}

} // namespace

class InstanceHandOver::Listener : public QObject {
public:
    Listener(InstanceHandOver *owner, int fd, const QString &name)
        : QObject(owner), owner_(owner), fd_(fd), name_(name), incoming_(fd, QSocketNotifier::Read, this)
    {
        connect(&incoming_, &QSocketNotifier::activated, this, &Listener::takeConnections);
    }
    ~Listener() override
    {
        ::close(fd_);
        ::unlink(QFile::encodeName(name_).constData());
    }

    const QString &Name() const { return name_; }

private:
    void takeConnections()
    {
        for (;;) {
            const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            auto *peer = new Peer(fd, this);
            auto *conversation = new Conversation;
            connect(peer, &QObject::destroyed, [conversation] { delete conversation; });
            connect(&peer->Readable(), &QSocketNotifier::activated, peer,
                    [this, peer, conversation] { hear(peer, *conversation); });
            QTimer::singleShot(kQuietMs, peer, [peer] { peer->deleteLater(); });
            hear(peer, *conversation);
        }
    }

    void hear(Peer *peer, Conversation &conversation)
    {
        char buffer[4096];
        const ssize_t got = ::recv(peer->Fd(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0) {
            // The second start went away, or the connection failed.
            peer->Readable().setEnabled(false);
            peer->deleteLater();
            return;
        }
        switch (InstanceHandOver::hear(conversation, QByteArray(buffer, qsizetype(got)))) {
        case Step::Wait: return;
        case Step::Answer:
            if (::send(peer->Fd(), &kTaken, 1, MSG_NOSIGNAL) == 1)
                return;
            [[fallthrough]];
        case Step::Drop:
        case Step::Close:
            peer->Readable().setEnabled(false);
            peer->deleteLater();
            return;
        case Step::HandOver: {
            const QString path = conversation.answered;
            conversation.answered.clear();
            peer->Readable().setEnabled(false);
            peer->deleteLater();
            emit owner_->FileHandedOver(path);
            return;
        }
        }
    }

    InstanceHandOver *owner_;
    int fd_;
    QString name_;
    QSocketNotifier incoming_;
};

QStringList InstanceHandOver::ServerNames()
{
    QStringList names;
    for (const QString &lock : InstanceGuard::LockFilePaths()) {
        const QString folder = QFileInfo(lock).path();
        if (IsPrivateFolder(folder))
            names.append(folder + u'/' + QLatin1String(kSocketName));
    }
    return names;
}

bool InstanceHandOver::Listen()
{
    if (Listening())
        return true;
    for (const QString &name : ServerNames()) {
        const std::optional<sockaddr_un> address = AddressOf(name);
        if (!address)
            continue;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        // Only the holder of the guard listens: a socket left at the name
        // by an instance that was killed is nobody's.
        ::unlink(address->sun_path);
        // The folder is the user's own already; the socket is made the user's alone too.
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) == 0
            && ::chmod(address->sun_path, 0600) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            listener_ = new Listener(this, fd, name);
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool InstanceHandOver::Listening() const
{
    return listener_ != nullptr;
}

QString InstanceHandOver::ServerName() const
{
    return listener_ != nullptr ? listener_->Name() : QString();
}

bool InstanceHandOver::Send(const QString &path, int timeoutMs)
{
    const QByteArray request = Request(path);
    const QStringList names = ServerNames();
    if (names.isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // The running instance may still be starting: until the deadline, every
    // name is tried again.
    while (!deadline.hasExpired()) {
        for (const QString &name : names) {
            const Connected socket(name);
            if (socket.Fd() < 0)
                continue;
            // A listener of another user's never gets the file: the start
            // then ends as one that found no answer.
            if (!ServedByThisUser(socket.Fd()))
                return false;
            char answer = 0;
            ssize_t got = -1;
            if (SendAll(socket.Fd(), request.constData(), request.size(), deadline)) {
                while (WaitFor(socket.Fd(), POLLIN, deadline)) {
                    got = ::recv(socket.Fd(), &answer, 1, 0);
                    if (got >= 0 || (errno != EAGAIN && errno != EINTR))
                        break;
                }
            }
            // An instance that listens but does not answer in time is the
            // one that runs: no other name is tried.
            if (got != 1 || answer != kTaken)
                return false;
            // The answer came: the file is taken even if the word back is lost.
            SendAll(socket.Fd(), &kHeard, 1, QDeadlineTimer(1000));
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}
