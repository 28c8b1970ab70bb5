// The hand-over of a file from a second start: the running instance's side
// and the second start's, over the socket beside the instance lock.
#include "widgets/InstanceHandOver.h"

#include "platform/InstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Send, as a second start calls it, in a thread of its own: the instance
// answering it runs on this one.
class Sender {
public:
    Sender(const QString &path, int timeoutMs)
        : thread_(QThread::create([this, path, timeoutMs] {
              taken_ = InstanceHandOver::Send(path, timeoutMs);
          }))
    {
        thread_->start();
    }
    ~Sender() { thread_->wait(); }
    bool Finished() const { return thread_->isFinished(); }
    bool Taken() const { return taken_; }

private:
    std::unique_ptr<QThread> thread_;
    bool taken_ = false;
};

// What a request's bytes become once they reach a listening instance.
QByteArray WithLength(const QByteArray &magic, quint32 length, const QByteArray &path)
{
    QByteArray bytes = magic;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((length >> shift) & 0xFF));
    return bytes + path;
}

// A first start that listens, and the files it hands over.
struct FirstStart {
    // Connects socket as a second start does; false when it does not connect.
    bool Connect(QLocalSocket &socket)
    {
        socket.connectToServer(handOver.ServerName());
        return socket.waitForConnected(5000);
    }

    InstanceHandOver handOver;
    QSignalSpy handed{&handOver, &InstanceHandOver::FileHandedOver};
};

// A listener at the instance's name that takes connections and says
// nothing, as a program other than the instance could.
struct SilentServer {
    QLocalServer server;
    QList<QLocalSocket *> held;

    bool Listen()
    {
        const QString name = InstanceHandOver::ServerNames().value(0);
        QLocalServer::removeServer(name);
        QObject::connect(&server, &QLocalServer::newConnection,
                         [this] { held.append(server.nextPendingConnection()); });
        return !name.isEmpty() && server.listen(name);
    }
};

} // namespace

class TestInstanceHandOver : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { InstanceHandOver::ServerUserHook::Remove(); }

    void socketLiesBesideTheLock()
    {
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QVERIFY(handOver.Listening());
        const QString folder = QFileInfo(InstanceGuard::LockFilePath()).path();
        QCOMPARE(handOver.ServerName(), folder + QStringLiteral("/korvane.open"));
        QCOMPARE(InstanceHandOver::ServerNames().value(0), handOver.ServerName());
        // Only the user may connect.
        const QFileInfo socket(handOver.ServerName());
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions()
                     & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
    }

    void aSocketLeftByAKilledInstanceIsReplaced()
    {
        const QString name = InstanceHandOver::ServerNames().value(0);
        QVERIFY(!name.isEmpty());
        QFile::remove(name);
        // As a killed instance leaves it: a bound socket nobody listens on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const struct sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(name));

        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QCOMPARE(handOver.ServerName(), name);
        Sender sender(QStringLiteral("/saves/save2.fts"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(sender.Finished(), 10000);
        QVERIFY(sender.Taken());
    }

    void runningInstanceTakesTheFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("/saves/save2.fts");
        QTest::newRow("Japanese and blanks") << QStringLiteral("/home/ユーザー/セーブ データ/save2.fts");
        QTest::newRow("a line break in a name") << QStringLiteral("/saves/a\nb.fts");
    }
    void runningInstanceTakesTheFile()
    {
        QFETCH(QString, path);
        InstanceHandOver handOver;
        QVERIFY(handOver.Listen());
        QSignalSpy handed(&handOver, &InstanceHandOver::FileHandedOver);
        Sender sender(path, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(sender.Finished(), 10000);
        QVERIFY(sender.Taken());
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.at(0).at(0).toString(), path);
    }

    void noRunningInstanceTakesNothing()
    {
        Sender sender(QStringLiteral("/saves/save2.fts"), 300);
        QTRY_VERIFY_WITH_TIMEOUT(sender.Finished(), 10000);
        QVERIFY(!sender.Taken());
    }

    // An instance that does not answer within the time is still the one
    // that runs: the second start then says so itself.
    void silentInstanceTakesNothing()
    {
        SilentServer silent;
        QVERIFY(silent.Listen());
        Sender sender(QStringLiteral("/saves/save2.fts"), 500);
        QTRY_VERIFY_WITH_TIMEOUT(sender.Finished(), 10000);
        QVERIFY(!sender.Taken());
        QCOMPARE(silent.held.size(), 1);
    }

    // A socket served by another user gets nothing from a second start. No
    // other user can be made here, so the check is given one through its seam.
    void aListenerOfAnotherUserGetsNothing()
    {
        SilentServer other;
        QVERIFY(other.Listen());
        InstanceHandOver::ServerUserHook::Install(QString::number(::geteuid() + 1));
        bool taken = true;
        {
            Sender sender(QStringLiteral("/saves/save6.fts"), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(sender.Finished(), 10000);
            taken = sender.Taken();
        }
        InstanceHandOver::ServerUserHook::Remove();
        QVERIFY(!taken);
        QTRY_COMPARE(other.held.size(), 1);
        QTest::qWait(100);
        QCOMPARE(other.held[0]->readAll(), QByteArray());
    }

    void anythingButARequestIsDropped_data()
    {
        const QByteArray magic = "KORVANE-OPEN/1\n";
        const QByteArray path = "/saves/save2.fts";
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("another magic") << WithLength("KORVANE-OPEN/2\n", path.size(), path);
        QTest::newRow("a relative path") << WithLength(magic, 9, "save2.fts");
        QTest::newRow("no path") << WithLength(magic, 0, QByteArray());
        QTest::newRow("a length past any path") << WithLength(magic, 1u << 20, path);
        QTest::newRow("bytes after the path") << WithLength(magic, path.size(), path + "x");
        QTest::newRow("no UTF-8") << WithLength(magic, 5, "/\xff\xfe\xfd\xfc");
        QTest::newRow("a NUL in the path") << WithLength(magic, 4, QByteArray("/a\0b", 4));
    }
    void anythingButARequestIsDropped()
    {
        QFETCH(QByteArray, bytes);
        FirstStart first;
        QVERIFY(first.handOver.Listen());
        QLocalSocket socket;
        QVERIFY(first.Connect(socket));
        QSignalSpy closed(&socket, &QLocalSocket::disconnected);
        socket.write(bytes);
        socket.flush();
        QTRY_VERIFY_WITH_TIMEOUT(closed.size() == 1, 10000);
        QCOMPARE(socket.readAll(), QByteArray());
        QCOMPARE(first.handed.size(), 0);
        // A good request after it is still taken.
        Sender sender(QStringLiteral("/saves/save3.fts"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(sender.Finished(), 10000);
        QVERIFY(sender.Taken());
        QCOMPARE(first.handed.size(), 1);
    }

    void requestInPiecesIsTaken()
    {
        FirstStart first;
        QVERIFY(first.handOver.Listen());
        QLocalSocket socket;
        QVERIFY(first.Connect(socket));
        const QByteArray request = InstanceHandOver::Request(QStringLiteral("/saves/save4.fts"));
        for (char byte : request) {
            socket.write(&byte, 1);
            socket.flush();
            QTest::qWait(1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(socket.bytesAvailable() > 0, 10000);
        QCOMPARE(socket.read(1), QByteArray("K"));
        // Not acted on before the second start says it heard the answer.
        QTest::qWait(20);
        QCOMPARE(first.handed.size(), 0);
        socket.write("C");
        socket.flush();
        QTRY_COMPARE_WITH_TIMEOUT(first.handed.size(), 1, 10000);
        QCOMPARE(first.handed.at(0).at(0).toString(), QStringLiteral("/saves/save4.fts"));
    }

    // A second start that gave up waiting has told the user itself: its
    // file, answered too late, is never opened.
    void aStartThatGaveUpIsNotActedOn()
    {
        FirstStart first;
        QVERIFY(first.handOver.Listen());
        {
            QLocalSocket socket;
            QVERIFY(first.Connect(socket));
            socket.write(InstanceHandOver::Request(QStringLiteral("/saves/late.fts")));
            QVERIFY(socket.waitForBytesWritten(5000));
            socket.disconnectFromServer();
        }
        QTest::qWait(100);
        QCOMPARE(first.handed.size(), 0);
    }

    // A folder other users can write is no place for the socket: someone
    // else could listen there for the paths of this user's saves.
    void folderOthersCanWriteIsNotUsed()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        const QStringList shared = InstanceHandOver::ServerNames();
        InstanceHandOver handOver;
        const bool listened = handOver.Listen();
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0700) == 0);
        const QStringList own = InstanceHandOver::ServerNames();
        qputenv("XDG_RUNTIME_DIR", saved);
        QCOMPARE(shared, QStringList());
        QVERIFY(!listened);
        QCOMPARE(own, QStringList{dir.path() + QStringLiteral("/korvane.open")});
    }
};

QTEST_GUILESS_MAIN(TestInstanceHandOver)
#include "InstanceHandOverTest.moc"
