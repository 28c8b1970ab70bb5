// The instance lock against another local user, without XDG_RUNTIME_DIR:
// what that user plants first in the shared temporary folder, at the old
// /tmp/AppMutex-<uid> place or at Qt's /tmp/runtime-<user>, neither blocks
// the start nor switches the guard off. Each case runs in a forked child
// with a private /tmp of its own (a tmpfs in a mount namespace); the program
// runs as nobody, the other user is korvane-test-b.
#include "FaultSupport.h"

#include "platform/InstanceGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

const char kOtherUser[] = "korvane-test-b";
const QString kTmp = QStringLiteral("/tmp");
const QString kHome = QStringLiteral("/tmp/home-nobody");              // the program's user's home
const QString kPrecious = QStringLiteral("/tmp/home-nobody/precious"); // a file of that user
const QString kPrivate = QStringLiteral("/tmp/home-nobody/private");   // a 0700 folder of that user
const QString kOldPlace = QStringLiteral("/tmp/AppMutex-%1").arg(kNobody);
const QString kQtFolder = QStringLiteral("/tmp/runtime-nobody");
const QString kQtLock = kQtFolder + QStringLiteral("/AppMutex");
const QString kCacheLock = kHome + QStringLiteral("/.cache/korvane/AppMutex");

enum class Place {
    None,       // nothing planted
    OldPlace,   // at /tmp/AppMutex-<uid>
    InQtFolder, // in /tmp/runtime-<user>, made by the other user (0777)
    QtFolder,   // at /tmp/runtime-<user> itself
};

enum class Form {
    None,
    LockedFile,  // a file the other user holds locked
    Link,        // to a file (or for the folder, a 0700 folder) of the program's user
    Folder,      // of the other user's
    PrivateFile, // a 0600 file of the other user's
};

struct OtherUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

bool Become(const OtherUser &user)
{
    return ::setgroups(1, &user.gid) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0
           && ::getuid() == user.uid;
}

// What stands at a path, without following a link, and for a file what it
// holds, for a link where it points.
QString Describe(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("nothing");
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(S_ISREG(info.st_mode)   ? "file"
                            : S_ISDIR(info.st_mode) ? "folder"
                            : S_ISLNK(info.st_mode) ? "link"
                                                    : "other")
                       .arg(info.st_uid)
                       .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (S_ISREG(info.st_mode))
        text += u' ' + QString::fromLatin1(ReadWholeFile(path).toHex());
    if (S_ISLNK(info.st_mode))
        text += u' ' + QFile::symLinkTarget(path);
    return text;
}

// In the orchestrating child: a process that does its part, reports one
// line and stays until ended, keeping whatever it holds (a lock, a guard).
std::unique_ptr<BackgroundChild> Hold(const std::function<QString()> &body)
{
    return std::make_unique<BackgroundChild>([body] {
        Report(body());
        AwaitGo();
        return 0;
    });
}

// One start of the program as its user: whether it runs, and where it holds
// the guard.
QString Start(InstanceGuard &guard)
{
    if (!DropToNobody())
        return QStringLiteral("cannot become nobody");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("TMPDIR");
    ::setenv("HOME", QFile::encodeName(kHome).constData(), 1);
    const bool runs = guard.TryAcquire();
    return QStringLiteral("%1 [%2]").arg(runs ? "runs" : "refused", guard.HeldPaths().join(u' '));
}

QString StartOnce()
{
    InstanceGuard guard;
    return Start(guard);
}

// One line through a child that ends at once.
QString InChild(const std::function<QString()> &body)
{
    const ChildOutcome outcome = RunForked([&] {
        Report(body());
        return 0;
    });
    return outcome.report.value(0, outcome.Failure());
}

// What the other user plants; a planted lock stays held by the holder.
QString Plant(Place place, Form form, const OtherUser &other,
              std::unique_ptr<BackgroundChild> &lockHolder)
{
    const QString target = place == Place::QtFolder   ? kQtFolder
                           : place == Place::OldPlace ? kOldPlace
                                                      : kQtLock;
    const auto plant = [=]() -> QString {
        if (!Become(other))
            return QStringLiteral("cannot become %1").arg(kOtherUser);
        ::umask(0);
        if (place == Place::InQtFolder && ::mkdir(QFile::encodeName(kQtFolder).constData(), 0777) != 0)
            return QStringLiteral("mkdir failed");
        const QByteArray path = QFile::encodeName(target);
        switch (form) {
        case Form::None: return QStringLiteral("planted");
        case Form::LockedFile: {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
            return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? QStringLiteral("planted")
                                                                  : QStringLiteral("lock failed");
        }
        case Form::Link: {
            const QString to = place == Place::QtFolder ? kPrivate : kPrecious;
            return ::symlink(QFile::encodeName(to).constData(), path.constData()) == 0
                       ? QStringLiteral("planted")
                       : QStringLiteral("link failed");
        }
        case Form::Folder:
            return ::mkdir(path.constData(), place == Place::QtFolder ? 0700 : 0777) == 0
                       ? QStringLiteral("planted")
                       : QStringLiteral("mkdir failed");
        case Form::PrivateFile: {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            return fd >= 0 && ::write(fd, "theirs", 6) == 6 ? QStringLiteral("planted")
                                                            : QStringLiteral("file failed");
        }
        }
        return QStringLiteral("unknown form");
    };
    if (form == Form::LockedFile) {
        lockHolder = Hold(plant);
        return lockHolder->Line();
    }
    return InChild(plant);
}

} // namespace
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Form)

class TestInstanceLockFaults : public QObject {
    Q_OBJECT
private slots:
    void plantedByAnotherUser_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Form>("form");
        QTest::addColumn<bool>("removedAfterStart"); // the other user takes Qt's folder away again
        QTest::addColumn<QString>("held");           // where the first start holds the guard

        const QString both = kQtLock + u' ' + kCacheLock;
        QTest::newRow("nothing planted") << Place::None << Form::None << false << both;
        const QList<QPair<Form, const char *>> forms{{Form::LockedFile, "a file holding a lock"},
                                                     {Form::Link, "a link"},
                                                     {Form::Folder, "a folder"},
                                                     {Form::PrivateFile, "a 0600 file"}};
        const QList<QPair<Place, const char *>> places{{Place::OldPlace, "at /tmp/AppMutex-<uid>"},
                                                       {Place::InQtFolder,
                                                        "in their /tmp/runtime-<user>"},
                                                       {Place::QtFolder, "at /tmp/runtime-<user>"}};
        for (const auto &[place, where] : places) {
            for (const auto &[form, what] : forms) {
                QTest::addRow("%s %s", what, where)
                    << place << form << false << (place == Place::OldPlace ? both : kCacheLock);
            }
        }
        QTest::newRow("their /tmp/runtime-<user>, gone after the first start")
            << Place::InQtFolder << Form::None << true << kCacheLock;
    }

    void plantedByAnotherUser()
    {
        QFETCH(Place, place);
        QFETCH(Form, form);
        QFETCH(bool, removedAfterStart);
        QFETCH(QString, held);

        const struct passwd *entry = ::getpwnam(kOtherUser);
        if (entry == nullptr)
            FAULT_SKIP(
                "the user korvane-test-b is missing: useradd -M -r -s /usr/sbin/nologin korvane-test-b");
        if (::geteuid() != 0)
            FAULT_SKIP("only root can run the program and the other user as two real users");
        const OtherUser other{entry->pw_uid, entry->pw_gid};

        const ChildOutcome child = RunForked([&] {
            // A /tmp of this child's own: the machine's is never touched.
            if (!MountSmallFileSystem(kTmp, 8 * 1024 * 1024) || ::chmod("/tmp", 01777) != 0) {
                Report(QStringLiteral("skip"));
                return 0;
            }
            const QByteArray home = QFile::encodeName(kHome);
            if (::mkdir(home.constData(), 0700) != 0 || !WriteWholeFile(kPrecious, "precious")
                || ::mkdir(QFile::encodeName(kPrivate).constData(), 0700) != 0)
                return 2;
            for (const QString &path : {kHome, kPrecious, kPrivate}) {
                if (::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
                    return 3;
            }
            ::chmod(QFile::encodeName(kPrecious).constData(), 0600);

            std::unique_ptr<BackgroundChild> lockHolder;
            Report(QStringLiteral("plant ") + Plant(place, form, other, lockHolder));
            // What the other user planted stays exactly as it was.
            const QStringList planted = place == Place::OldPlace     ? QStringList{kOldPlace}
                                        : place == Place::QtFolder   ? QStringList{kQtFolder, kQtLock}
                                        : place == Place::InQtFolder ? QStringList{kQtFolder, kQtLock}
                                                                     : QStringList{};
            QStringList before;
            for (const QString &path : planted)
                before << Describe(path);
            const QString preciousBefore = Describe(kPrecious);

            // The first start keeps its guard while it waits to be ended.
            InstanceGuard guard;
            const auto first = Hold([&] { return Start(guard); });
            Report(QStringLiteral("first ") + first->Line());
            if (removedAfterStart) {
                Report(QStringLiteral("removed ") + InChild([&] {
                           return Become(other) && QDir(kQtFolder).removeRecursively()
                                      ? QStringLiteral("yes")
                                      : QStringLiteral("no");
                       }));
            }
            Report(QStringLiteral("second ") + InChild(StartOnce));
            if (!removedAfterStart) {
                for (qsizetype i = 0; i < planted.size(); ++i) {
                    if (Describe(planted[i]) != before[i])
                        Report(QStringLiteral("changed %1: %2 -> %3")
                                   .arg(planted[i], before[i], Describe(planted[i])));
                }
            }
            if (Describe(kPrecious) != preciousBefore || !QDir(kPrivate).isEmpty())
                Report(QStringLiteral("changed the user's own files"));
            Report(QStringLiteral("cache ") + Describe(QFileInfo(kCacheLock).path()));
            Report(QStringLiteral("lock ") + Describe(kCacheLock));
            first->Finish();
            // Once the first has ended, the next start runs and is guarded.
            Report(QStringLiteral("third ") + InChild(StartOnce));
            lockHolder.reset();
            return 0;
        });
        if (child.report.contains(QStringLiteral("skip")))
            FAULT_SKIP("this machine does not let a test mount a file system of its own");
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));

        QStringList expected{QStringLiteral("plant planted"),
                             QStringLiteral("first runs [%1]").arg(held)};
        if (removedAfterStart)
            expected << QStringLiteral("removed yes");
        expected << QStringLiteral("second refused []")
                 << QStringLiteral("cache folder %1 0700").arg(kNobody)
                 << QStringLiteral("lock file %1 0600 ").arg(kNobody)
                 << QStringLiteral("third runs [%1]")
                        .arg(removedAfterStart ? kQtLock + u' ' + kCacheLock : held);
        QCOMPARE(child.report, expected);
    }
};

// The lock as korvane-test-a holds it with flock(1) under umask 022 (a file
// of mode 0644), then as the program starts again: refused while that live
// process holds it, the file never taken away; after a real kill of it, the
// start runs. And with no private place at all, the start says so, naming
// the folder, and runs.
class TestInstanceLockOfTheUser : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const std::optional<TestUser> a = LookUpUser("korvane-test-a");
        if (!a)
            FAULT_SKIP(
                "the user korvane-test-a is missing: useradd -M -r -s /usr/sbin/nologin korvane-test-a");
        if (::access("/usr/bin/flock", X_OK) != 0)
            FAULT_SKIP("flock(1) is missing (util-linux)");
        user_ = *a;
        QVERIFY(root_.isValid());
        QVERIFY(::chmod(QFile::encodeName(root_.path()).constData(), 0755) == 0);
    }

    void aLockHeldByFlockRefusesTheStart()
    {
        const QString runtime = root_.filePath(QStringLiteral("run-a"));
        const QString lock = runtime + QStringLiteral("/AppMutex");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(::chown(QFile::encodeName(runtime).constData(), user_.uid, user_.gid) == 0);
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        const QByteArray lockName = QFile::encodeName(lock);
        BackgroundChild holder([&] {
            ::setpgid(0, 0);
            if (!DropTo(user_))
                return 90;
            ::umask(022);
            ::execl("/usr/bin/flock", "flock", lockName.constData(), "sleep", "120", nullptr);
            return 91;
        });
        QVERIFY(holder.Started());
        ::setpgid(holder.Pid(), holder.Pid());
        // Until flock(1) holds it.
        bool held = false;
        for (int i = 0; i < 500 && !held; ++i) {
            const int fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
                ::close(fd);
            }
            if (!held)
                ::usleep(10000);
        }
        QVERIFY2(held, "flock(1) did not take the lock");
        struct stat before {};
        QCOMPARE(::stat(lockName.constData(), &before), 0);
        QCOMPARE(before.st_mode & 07777, mode_t(0644));
        const auto start = [&] {
            return InChild([&] {
                if (!DropTo(user_))
                    return QStringLiteral("cannot become the user");
                ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
                InstanceGuard guard;
                return QStringLiteral("%1 %2")
                    .arg(guard.TryAcquire() ? "runs" : "refused")
                    .arg(guard.Problem());
            });
        };
        QCOMPARE(start(), QStringLiteral("refused "));
        struct stat after {};
        QCOMPARE(::stat(lockName.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode & 07777, mode_t(0644));
        // A real kill of the holder and all it started: the lock is free.
        QCOMPARE(::kill(-holder.Pid(), SIGKILL), 0);
        holder.Finish();
        // flock(1) is reaped; the sleep it started may hold the lock a moment
        // longer, until the kernel has ended it too.
        bool freed = false;
        for (int i = 0; i < 500 && !freed; ++i) {
            const int fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                freed = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
                ::close(fd);
            }
            if (!freed)
                ::usleep(10000);
        }
        QVERIFY2(freed, "the killed holder's lock was never released");
        QCOMPARE(start(), QStringLiteral("runs "));
    }

    void noPrivatePlaceIsTold()
    {
        const QString shared = root_.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString line = InChild([&] {
            if (!DropTo(user_))
                return QStringLiteral("cannot become the user");
            ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(shared).constData(), 1);
            InstanceGuard guard;
            return QStringLiteral("%1 held %2: %3")
                .arg(guard.TryAcquire() ? "runs" : "refused")
                .arg(guard.HeldPaths().size())
                .arg(guard.Problem());
        });
        QVERIFY2(line.startsWith(QStringLiteral("runs held 0: ")) && line.contains(shared),
                 qPrintable(line));
        QVERIFY(!QFileInfo::exists(shared + QStringLiteral("/AppMutex")));
    }

private:
    TestUser user_;
    QTemporaryDir root_;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestInstanceLockFaults planted;
    TestInstanceLockOfTheUser own;
    return QTest::qExec(&planted, argc, argv) | QTest::qExec(&own, argc, argv);
}
#include "InstanceLockFaultsTest.moc"
