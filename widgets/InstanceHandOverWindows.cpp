// Where the hand-over's pipe lies on Windows: a name of this user's and this
// session's own, as the instance mutex is the session's; Qt gives the pipe
// an access list of the user alone. A pipe another program made first under
// the name is never listened beside, and a second start sends only to a
// listener of the same user in the same session.
#include "widgets/InstanceHandOver.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <windows.h>

#include <sddl.h>

namespace {

// The TOKEN_USER of process, or empty.
QByteArray TokenUserOf(HANDLE process)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), '\0');
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        buffer.clear();
    ::CloseHandle(token);
    return buffer;
}

PSID SidOf(const QByteArray &user)
{
    return reinterpret_cast<const TOKEN_USER *>(user.constData())->User.Sid;
}

// The user's security identifier as text, or empty.
QString UserSid()
{
    const QByteArray user = TokenUserOf(::GetCurrentProcess());
    QString sid;
    wchar_t *text = nullptr;
    if (!user.isEmpty() && ::ConvertSidToStringSidW(SidOf(user), &text)) {
        sid = QString::fromWCharArray(text);
        ::LocalFree(text);
    }
    return sid;
}

// Whether nobody else has made a pipe under name before us: a listener
// beside someone else's would share its name. Made as the first instance of
// the name, which fails while any pipe of that name exists, and let go at
// once for Qt's listener to take the name. Wine does not refuse the flag over
// an existing pipe: a pipe that is there, free or busy, is asked for first.
bool MayListenAt(const QString &name)
{
    const std::wstring pipe = (QStringLiteral("\\\\.\\pipe\\") + name).toStdWString();
    if (::WaitNamedPipeW(pipe.c_str(), 1) || ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    const HANDLE first =
        ::CreateNamedPipeW(pipe.c_str(),
                           PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                           PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    if (first == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(first);
    return true;
}

// Whether the pipe's server runs as this user in this session: a file goes
// to no one else.
bool ServedByThisUser(QLocalSocket &socket)
{
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    ULONG serverId = 0;
    DWORD serverSession = 0;
    DWORD ownSession = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &serverId)
        || !::ProcessIdToSessionId(serverId, &serverSession)
        || !::ProcessIdToSessionId(::GetCurrentProcessId(), &ownSession) || serverSession != ownSession)
        return false;
    const HANDLE server = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId);
    if (server == nullptr)
        return false;
    const QByteArray serverUser = TokenUserOf(server);
    ::CloseHandle(server);
    const QByteArray ownUser = TokenUserOf(::GetCurrentProcess());
    return !serverUser.isEmpty() && !ownUser.isEmpty() && ::EqualSid(SidOf(serverUser), SidOf(ownUser));
}

} // namespace

QStringList InstanceHandOver::ServerNames()
{
    const QString sid = UserSid();
    DWORD session = 0;
    if (sid.isEmpty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return {};
    return {QStringLiteral("korvane.open-%1-%2").arg(sid).arg(session)};
}

// Qt's local server on the pipe, one conversation a connection.
class InstanceHandOver::Listener : public QObject {
public:
    explicit Listener(InstanceHandOver *owner) : QObject(owner), owner_(owner), server_(this)
    {
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&server_, &QLocalServer::newConnection, this, &Listener::takeConnection);
    }

    QLocalServer &Server() { return server_; }

private:
    void takeConnection()
    {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            auto *conversation = new Conversation;
            connect(socket, &QObject::destroyed, [conversation] { delete conversation; });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket, conversation] { hear(socket, *conversation); });
            QTimer::singleShot(kQuietMs, socket, [socket] { socket->abort(); });
            hear(socket, *conversation);
        }
    }

    void hear(QLocalSocket *socket, Conversation &conversation)
    {
        const QByteArray bytes = conversation.answered.isEmpty() ? socket->readAll() : socket->read(1);
        switch (InstanceHandOver::hear(conversation, bytes)) {
        case Step::Wait: return;
        case Step::Drop: socket->abort(); return;
        case Step::Answer:
            socket->write(&kTaken, 1);
            socket->flush();
            return;
        case Step::Close: socket->disconnectFromServer(); return;
        case Step::HandOver: {
            const QString path = conversation.answered;
            conversation.answered.clear();
            socket->disconnectFromServer();
            emit owner_->FileHandedOver(path);
            return;
        }
        }
    }

    InstanceHandOver *owner_;
    QLocalServer server_;
};

bool InstanceHandOver::Listen()
{
    if (Listening())
        return true;
    for (const QString &name : ServerNames()) {
        auto *listener = new Listener(this);
        // Only the holder of the guard listens: a pipe left at the name by
        // an instance that was killed is nobody's.
        QLocalServer::removeServer(name);
        if (MayListenAt(name) && listener->Server().listen(name)) {
            listener_ = listener;
            return true;
        }
        delete listener;
    }
    return false;
}

bool InstanceHandOver::Listening() const
{
    return listener_ != nullptr && listener_->Server().isListening();
}

QString InstanceHandOver::ServerName() const
{
    return listener_ != nullptr ? listener_->Server().fullServerName() : QString();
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
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
                continue;
            // A listener of another user's never gets the file: the start
            // then ends as one that found no answer.
            if (!ServedByThisUser(socket))
                return false;
            socket.write(request);
            while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
                socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
            while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState
                   && !deadline.hasExpired())
                socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            // An instance that listens but does not answer in time is the
            // one that runs: no other name is tried.
            if (socket.bytesAvailable() < 1 || socket.read(1) != QByteArray(1, kTaken))
                return false;
            socket.write(&kHeard, 1);
            socket.waitForBytesWritten(1000);
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}
