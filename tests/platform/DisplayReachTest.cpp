// Whether a window could be opened: DISPLAY and WAYLAND_DISPLAY are
// reachable only when something answers at the place they name.
#include "platform/DisplayReach.h"

#include <QFile>
#include <QLocalServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An X server number for which this machine has neither a socket nor a
// listener on its TCP port.
int UnusedServer()
{
    for (int number = 97; number < 200; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        // The probe closes its port when it goes out of scope, so the number returned has no
        // listener left on it. A failed listen means the port is taken, and the next number is
        // tried.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(6000 + number)))
            return number;
    }
    // All 103 numbers from 97 to 199 were in use; the caller checks for this before it uses the
    // number.
    return -1;
}

// A null string removes the variable, while an empty one sets it to nothing. The first two rows of
// the table differ only in this.
void SetOrUnset(const char *name, const QString &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

} // namespace

// Each row sets the two variables from a template, with real listeners on a TCP port and a local
// socket, and compares the answer of DisplayReachable.
class TestDisplayReach : public QObject {
    Q_OBJECT
private slots:
    void answersOnlyWhereSomethingListens_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("reachable");
        // %x: a server number nothing answers for; %tcp: a port something
        // listens on; %socket: a listening local socket; %gone: a socket's
        // name nothing listens at.
        QTest::newRow("neither set") << QString() << QString() << false;
        QTest::newRow("both empty") << QString("") << QString("") << false;
        QTest::newRow("an X server nobody runs") << QString(":%x") << QString() << false;
        QTest::newRow("an X server nobody runs, a screen") << QString(":%x.0") << QString() << false;
        QTest::newRow("unix:, nobody there") << QString("unix:%x") << QString() << false;
        QTest::newRow("no server number") << QString("localhost") << QString() << false;
        QTest::newRow("a number that is none") << QString(":x1") << QString() << false;
        // The part after the colon is a server number, not a port: if x listens on port 40123,
        // %tcp becomes 34123.
        QTest::newRow("a host that listens") << QString("localhost:%tcp") << QString() << true;
        QTest::newRow("a host that does not") << QString("localhost:%x") << QString() << false;
        QTest::newRow("a socket path that listens") << QString("%socket:0") << QString() << true;
        QTest::newRow("a compositor in the runtime folder") << QString() << QString("%name") << true;
        QTest::newRow("a compositor's path") << QString() << QString("%socket") << true;
        QTest::newRow("a compositor gone") << QString() << QString("%gone") << false;
        // One display that answers is enough, even when the other variable names a dead one.
        QTest::newRow("an X server gone, a compositor there")
            << QString(":%x") << QString("%name") << true;
        QTest::newRow("both gone") << QString(":%x") << QString("%gone") << false;
    }
    void answersOnlyWhereSomethingListens()
    {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(bool, reachable);
        const int unused = UnusedServer();
        QVERIFY(unused >= 0);
        QTcpServer x;
        // No port is given, so the system picks a free one. Nothing here accepts connections: the
        // system completes them for a listening socket by itself.
        QVERIFY(x.listen(QHostAddress::LocalHost));
        QTemporaryDir runtime;
        QLocalServer compositor;
        compositor.setSocketOptions(QLocalServer::UserAccessOption);
        const QString socket = runtime.filePath(QStringLiteral("wayland-7"));
        QVERIFY(compositor.listen(socket));
        const auto fill = [&](QString value) {
            // Null goes through untouched, so that SetOrUnset still sees it and unsets the
            // variable.
            if (value.isNull())
                return value;
            value.replace(QStringLiteral("%x"), QString::number(unused));
            value.replace(QStringLiteral("%tcp"), QString::number(x.serverPort() - 6000));
            value.replace(QStringLiteral("%socket"), socket);
            value.replace(QStringLiteral("%name"), QStringLiteral("wayland-7"));
            value.replace(QStringLiteral("%gone"), runtime.filePath(QStringLiteral("wayland-9")));
            return value;
        };
        // At port 6000 or below, %tcp would be zero or negative.
        QVERIFY2(x.serverPort() > 6000, "the port given is below the X servers' range");
        const QByteArray oldDisplay = qgetenv("DISPLAY");
        const QByteArray oldWayland = qgetenv("WAYLAND_DISPLAY");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        SetOrUnset("DISPLAY", fill(display));
        SetOrUnset("WAYLAND_DISPLAY", fill(wayland));
        // The bare name wayland-7 is looked up in this folder, so it leads to the compositor above
        // and not to one of the user's session.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        const bool answered = DisplayReachable();
        qputenv("DISPLAY", oldDisplay);
        qputenv("WAYLAND_DISPLAY", oldWayland);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        // Compared only after the variables are written back, since a failing QCOMPARE leaves the
        // function at once.
        QCOMPARE(answered, reachable);
    }
};

// No GUI application is created, so the test itself needs no display to run.
QTEST_GUILESS_MAIN(TestDisplayReach)
#include "DisplayReachTest.moc"
