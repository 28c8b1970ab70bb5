// The hand-over of a file between two starts, on Qt's local sockets.
#include "widgets/InstanceHandOver.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace {

// A request: the magic, then the path as a length and its UTF-8 bytes.
constexpr char kMagic[] = "KORVANE-OPEN/1\n";
constexpr qsizetype kMagicSize = sizeof(kMagic) - 1;
// Far above any path; a request longer than this is no request of ours.
constexpr quint32 kLongestPath = 64 * 1024;
// The instance's answer, and the second start's word that it heard it: only
// then is the file acted on, so that a start that gave up waiting (and told
// the user itself) never has its file opened later.
constexpr char kTaken = 'K';
constexpr char kHeard = 'C';
// A connection that says nothing is dropped after this long.
constexpr int kQuietMs = 5000;

enum class Parsed { Incomplete, Done, Bad };

Parsed parse(const QByteArray &bytes, QString &path)
{
    if (bytes.size() < kMagicSize)
        return QByteArray(kMagic, bytes.size()) == bytes ? Parsed::Incomplete : Parsed::Bad;
    if (!bytes.startsWith(kMagic))
        return Parsed::Bad;
    if (bytes.size() < kMagicSize + 4)
        return Parsed::Incomplete;
    QDataStream stream(bytes.mid(kMagicSize, 4));
    quint32 length = 0;
    stream >> length;
    if (length == 0 || length > kLongestPath)
        return Parsed::Bad;
    if (bytes.size() < kMagicSize + 4 + qsizetype(length))
        return Parsed::Incomplete;
    if (bytes.size() > kMagicSize + 4 + qsizetype(length))
        return Parsed::Bad;
    const QByteArray utf8 = bytes.mid(kMagicSize + 4);
    path = QString::fromUtf8(utf8);
    // Only an absolute path that survives the round trip, with no NUL in it.
    if (path.toUtf8() != utf8 || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
        return Parsed::Bad;
    return Parsed::Done;
}

} // namespace

InstanceHandOver::InstanceHandOver(QObject *parent) : QObject(parent) {}

InstanceHandOver::~InstanceHandOver() = default;

QByteArray InstanceHandOver::Request(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    QByteArray bytes(kMagic, kMagicSize);
    QDataStream stream(&bytes, QIODevice::Append);
    stream << quint32(utf8.size());
    bytes.append(utf8);
    return bytes;
}

bool InstanceHandOver::Listen()
{
    if (Listening())
        return true;
    for (const QString &name : ServerNames()) {
        auto *server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        // Only the holder of the guard listens: a socket left at the name
        // by an instance that was killed is nobody's.
        QLocalServer::removeServer(name);
        if (mayListenAt(name) && server->listen(name)) {
            server_ = server;
            connect(server_, &QLocalServer::newConnection, this, &InstanceHandOver::takeConnection);
            return true;
        }
        delete server;
    }
    return false;
}

bool InstanceHandOver::Listening() const
{
    return server_ != nullptr && server_->isListening();
}

QString InstanceHandOver::ServerName() const
{
    return server_ != nullptr ? server_->fullServerName() : QString();
}

void InstanceHandOver::takeConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(kQuietMs, socket, [socket] { socket->abort(); });
        readRequest(socket);
    }
}

void InstanceHandOver::readRequest(QLocalSocket *socket)
{
    const QString answered = socket->property("answered").toString();
    if (!answered.isEmpty()) {
        const QByteArray heard = socket->read(1);
        if (heard.isEmpty())
            return;
        socket->setProperty("answered", QString());
        socket->disconnectFromServer();
        if (heard == QByteArray(1, kHeard))
            emit FileHandedOver(answered);
        return;
    }
    QByteArray bytes = socket->property("request").toByteArray();
    bytes += socket->readAll();
    QString path;
    switch (parse(bytes, path)) {
    case Parsed::Incomplete: socket->setProperty("request", bytes); return;
    case Parsed::Bad: socket->abort(); return;
    case Parsed::Done: break;
    }
    socket->setProperty("request", QByteArray());
    socket->setProperty("answered", path);
    socket->write(&kTaken, 1);
    socket->flush();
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
            if (!servedByThisUser(socket))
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
