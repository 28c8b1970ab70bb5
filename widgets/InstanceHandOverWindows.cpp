// Where the hand-over's pipe lies on Windows: a name of this user's and this
// session's own, as the instance mutex is the session's; Qt gives the pipe
// an access list of the user alone.
#include "widgets/InstanceHandOver.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <windows.h>

#include <sddl.h>

namespace {

// The user's security identifier as text, or empty.
QString userSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), '\0');
    QString sid;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto *user = reinterpret_cast<const TOKEN_USER *>(buffer.constData());
        wchar_t *text = nullptr;
        if (::ConvertSidToStringSidW(user->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            ::LocalFree(text);
        }
    }
    ::CloseHandle(token);
    return sid;
}

} // namespace

QStringList InstanceHandOver::ServerNames()
{
    const QString sid = userSid();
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
        switch (Hear(conversation, bytes)) {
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
        if (listener->Server().listen(name)) {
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
