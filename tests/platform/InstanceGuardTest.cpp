#include "platform/InstanceGuard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process tries the lock the way a second instance (or any other
// program) does: its own open file description, exclusive and non-blocking.
// Only async-signal-safe calls run in the child.
bool otherProcessCanLock(const QByteArray &path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child that takes the lock and holds it until told to end.
struct LockHoldingProcess {
    pid_t pid = -1;
    int release[2] = {-1, -1};

    explicit LockHoldingProcess(const QByteArray &path)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            qFatal("pipe");
        pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            char byte;
            (void)!::read(release[0], &byte, 1);
            _exit(0);
        }
        char ok = '0';
        (void)!::read(ready[0], &ok, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        if (ok != '1')
            qFatal("the child could not take the lock");
    }
    ~LockHoldingProcess() { end(); }
    void end()
    {
        if (pid <= 0)
            return;
        (void)!::write(release[1], "x", 1);
        ::waitpid(pid, nullptr, 0);
        ::close(release[0]);
        ::close(release[1]);
        pid = -1;
    }
};

} // namespace

class TestInstanceGuard : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        QFile::remove(InstanceGuard::LockFilePath());
    }

    void lockFileLivesInTheRuntimeFolder()
    {
        QCOMPARE(InstanceGuard::LockFilePath(), runtime_.path() + "/AppMutex");
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(InstanceGuard::LockFilePath(), QStringLiteral("/tmp/AppMutex-%1").arg(::getuid()));
    }

    void firstInstanceHoldsTheGuardUntilItEnds()
    {
        const QByteArray path = QFile::encodeName(InstanceGuard::LockFilePath());
        {
            InstanceGuard guard;
            QVERIFY(guard.TryAcquire());
            QVERIFY(guard.Held());
            QVERIFY(!otherProcessCanLock(path));
        }
        // Once the running instance has ended, a new start runs normally.
        QVERIFY(otherProcessCanLock(path));
    }

    void lockHeldByAnotherProgramRefusesTheStart()
    {
        LockHoldingProcess other(QFile::encodeName(InstanceGuard::LockFilePath()));
        InstanceGuard guard;
        QVERIFY(!guard.TryAcquire());
        QVERIFY(!guard.Held());
        other.end();
        QVERIFY(guard.TryAcquire());
    }

    void lockFileThatCannotBeMadeLeavesTheProgramRunning()
    {
        qputenv("XDG_RUNTIME_DIR", (runtime_.path() + "/missing/folder").toUtf8());
        InstanceGuard guard;
        QVERIFY(guard.TryAcquire());
        QVERIFY(!guard.Held());
    }

private:
    QTemporaryDir runtime_;
};

QTEST_GUILESS_MAIN(TestInstanceGuard)
#include "InstanceGuardTest.moc"
