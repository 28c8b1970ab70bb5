// The single-instance guard, in this process and in others.
#include "platform/InstanceGuard.h"

#include "ForkedChild.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another process tries the lock the way a second instance (or any other
// program) does: its own open file description, exclusive and non-blocking.
bool OtherProcessCanLock(const QByteArray &path)
{
    // flock ties a lock to the open file description, so a descriptor inherited across the fork
    // would share the parent's lock and prove nothing; opening the path anew in the child makes
    // the two compete. The lambda's 0 or 1 becomes the exit code, and a lock won here goes when
    // the child ends. O_CREAT means the probe also works, and leaves a file behind, when none
    // stood at the path.
    return RunForked([&] {
               const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
               return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
           }).exitCode
           == 0;
}

// A child that takes the lock and holds it until told to end.
struct LockHoldingProcess {
    explicit LockHoldingProcess(const QByteArray &path)
        : child([path] {
              const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
              // The report goes out only after the lock attempt, and the descriptor stays open
              // through AwaitGo(), so "1" means the lock is held from then until the child is let
              // go.
              Report(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? QStringLiteral("1")
                                                                    : QStringLiteral("0"));
              AwaitGo();
              return 0;
          })
    {
        // Reading the report here makes construction wait for the child's attempt, so a test that
        // has this object can count on the lock being held. Without the lock the tests that follow
        // would mean nothing, hence the abort.
        if (child.Line() != u"1")
            qFatal("the child could not take the lock");
    }
    // Callers try the lock right after this, so they rely on the child having let go of it by the
    // time the call returns.
    void End() { child.Finish(); }

    BackgroundChild child;
};

// A second instance of the program in a process of its own: whether it starts.
bool OtherInstanceStarts()
{
    // True means the start is allowed, not that a lock was taken: TryAcquire() also succeeds when
    // no place for the lock is usable. The guard lives inside the lambda, so whatever it took is
    // given up before the parent goes on.
    return RunForked([] {
               InstanceGuard guard;
               return guard.TryAcquire() ? 0 : 1;
           }).exitCode
           == 0;
}

// The name comes from the password database for the effective user, since the tests expect Qt's
// fallback runtime folder to be called "runtime-" plus that name.
QString UserName()
{
    const struct passwd *entry = ::getpwuid(::geteuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// What stands at a path, without following a link: kind, owner and mode.
QString Describe(const QString &path)
{
    struct stat info;
    // lstat rather than stat, so a planted link is described as a link and not as its target. A
    // failure of any sort reads as "nothing".
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    const char *kind = S_ISREG(info.st_mode)   ? "file"
                       : S_ISDIR(info.st_mode) ? "folder"
                       : S_ISLNK(info.st_mode) ? "link"
                                               : "other";
    // The mask keeps the permission bits with setuid, setgid and sticky, printed as four octal
    // digits: a private file of user 1000 gives "file 1000 0600", a shared sticky folder "folder
    // 1000 1777".
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kind))
        .arg(info.st_uid)
        .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

// Builds the text Describe() would give for something owned by the effective user, so a single
// string comparison checks kind, owner and mode together. The format must stay the same in both.
QString Own(const char *kind, int mode)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kind))
        .arg(::geteuid())
        .arg(mode, 4, 8, QLatin1Char('0'));
}

bool MakeFolder(const QString &path, mode_t mode)
{
    // mkpath is subject to the umask and accepts a folder that already exists, so the exact mode
    // is set afterwards with chmod. Missing parents are made too, but keep their default mode.
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool MakeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool MakeFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    // chmod after writing gives the exact mode whatever the umask, so 0666 really becomes 0666.
    return WriteWholeFile(path, bytes) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// What stands at Qt's runtime folder, at the cache folder and at the lock's
// name in the cache folder before the start.
enum class Stand {
    Nothing,
    Folder0700,
    Folder0755,
    LinkToOwnFolder,
    LinkToFile,
    File,
    // Planted exactly as Folder0700 is; this one is used for the lock's name, where a file
    // belongs.
    EmptyFolder,
    File0644
};

// A message handler is a plain function without a context argument, so the count has to be a
// global; the test sets it to zero before installing the handler.
int warnings = 0;
void CountWarnings(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++warnings;
}

} // namespace
// Lets Stand be used as a test data column. The macro has to stand at global scope, hence its
// place after the namespace closes.
Q_DECLARE_METATYPE(Stand)

class TestInstanceGuard : public QObject {
    Q_OBJECT
private slots:
    // XDG_RUNTIME_DIR is not saved here because init() sets it afresh before each test and data
    // row.
    void initTestCase()
    {
        for (const char *name : {"TMPDIR", "HOME", "XDG_CACHE_HOME"})
            saved_.insert(name, qgetenv(name));
        // qgetenv gives an empty array both for an unset variable and for an empty one, so whether
        // it was set is kept apart. The order must match the name list in cleanup(), which walks
        // these flags by index.
        savedIsSet_ = {qEnvironmentVariableIsSet("TMPDIR"), qEnvironmentVariableIsSet("HOME"),
                       qEnvironmentVariableIsSet("XDG_CACHE_HOME")};
    }

    void init()
    {
        QVERIFY(runtime_.isValid());
        // Must come before the removal below, because the lock's path is derived from this
        // variable. Removing the file keeps one row's leftover, with its mode, from reaching the
        // next; a missing file is no error here.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        QFile::remove(InstanceGuard::LockFilePath());
    }

    void cleanup()
    {
        // Runs after a failed row as well, so the early return of a QVERIFY cannot leak a changed
        // environment into later tests. A variable that was unset is unset again instead of
        // becoming empty.
        int i = 0;
        for (const char *name : {"TMPDIR", "HOME", "XDG_CACHE_HOME"}) {
            if (savedIsSet_[i++])
                qputenv(name, saved_[name]);
            else
                qunsetenv(name);
        }
    }

    void lockFileLivesInTheRuntimeFolder()
    {
        QCOMPARE(InstanceGuard::LockFilePath(), runtime_.path() + "/AppMutex");
        QCOMPARE(InstanceGuard::LockFilePaths(), QStringList{runtime_.path() + "/AppMutex"});

        // Without it, never in the shared temporary folder itself: in Qt's
        // runtime folder there and in the cache folder.
        QTemporaryDir home;
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(home.filePath("tmp")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
        QVERIFY(QDir().mkpath(home.filePath("tmp")));
        // The order matters: Qt's runtime folder comes first and the cache folder second, and the
        // guard's held paths are compared against this same order.
        QCOMPARE(InstanceGuard::LockFilePaths(),
                 QStringList({home.filePath("tmp/runtime-") + UserName() + "/AppMutex",
                              home.filePath("cache/korvane/AppMutex")}));
        qunsetenv("XDG_CACHE_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // With XDG_CACHE_HOME unset the cache folder falls back to .cache under HOME. value(1)
        // yields an empty string if the list is too short, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(InstanceGuard::LockFilePaths().value(1), home.filePath(".cache/korvane/AppMutex"));
        // Nothing is made by asking.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"tmp"});
        QVERIFY(QDir(home.filePath("tmp")).isEmpty());
    }

    void withoutSessionFolderTheGuardIsTakenInPrivateFolders()
    {
        QTemporaryDir home;
        const QString tmp = home.filePath("tmp");
        // World-writable with the sticky bit, as a shared temporary folder usually is. The guard
        // may not lock in it directly, only in a private folder below it.
        QVERIFY(MakeFolder(tmp, 01777));
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        // Neither "cache" nor "nested" exists yet, so the guard has to make the whole chain; the
        // loop further down expects 0700 on "nested" too, not just on the last folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache/nested")));
        const QString qtFolder = tmp + "/runtime-" + UserName();
        const QString cacheFolder = home.filePath("cache/nested/korvane");
        {
            warnings = 0;
            const QtMessageHandler previous = qInstallMessageHandler(CountWarnings);
            InstanceGuard guard;
            // The result is kept and checked only after the old handler is back, since a failing
            // QVERIFY returns at once and would leave the counting handler installed.
            const bool acquired = guard.TryAcquire();
            qInstallMessageHandler(previous);
            QVERIFY(acquired);
            QCOMPARE(warnings, 0);
            // Without a session folder the guard holds every candidate path at the same time, not
            // merely the first that works.
            QCOMPARE(guard.HeldPaths(), InstanceGuard::LockFilePaths());
            QCOMPARE(guard.HeldPaths(),
                     QStringList({qtFolder + "/AppMutex", cacheFolder + "/AppMutex"}));
            for (const QString &folder : {qtFolder, cacheFolder, home.filePath("cache/nested")})
                QCOMPARE(Describe(folder), Own("folder", 0700));
            for (const QString &lock : guard.HeldPaths())
                QCOMPARE(Describe(lock), Own("file", 0600));
            QVERIFY(!OtherInstanceStarts());
        }
        // The guard went out of scope with the block above, so both locks are free and a start in
        // another process succeeds.
        QVERIFY(OtherInstanceStarts());
    }

    void placesThatAreNotTheUsersOwn_data()
    {
        QTest::addColumn<Stand>("qtFolder");
        QTest::addColumn<Stand>("cacheFolder");
        QTest::addColumn<Stand>("cacheLock");
        // The first three columns say what is planted before the start. A place missing from this
        // one must be skipped by the guard, while the start itself is still allowed.
        QTest::addColumn<QStringList>("held"); // which of "qt" and "cache" the guard holds

        const QStringList both{"qt", "cache"};
        QTest::newRow("Qt's folder already ours")
            << Stand::Folder0700 << Stand::Nothing << Stand::Nothing << both;
        // Compare with the cache folder's row of the same kind: a 0755 folder in Qt's place is
        // passed over and left alone, whereas in the cache place it is brought to 0700 and used.
        QTest::newRow("Qt's folder open to others")
            << Stand::Folder0755 << Stand::Nothing << Stand::Nothing << QStringList{"cache"};
        QTest::newRow("Qt's folder a link to a folder of ours")
            << Stand::LinkToOwnFolder << Stand::Nothing << Stand::Nothing << QStringList{"cache"};
        QTest::newRow("Qt's folder a file")
            << Stand::File << Stand::Nothing << Stand::Nothing << QStringList{"cache"};
        QTest::newRow("cache folder open to others, put right")
            << Stand::Nothing << Stand::Folder0755 << Stand::Nothing << both;
        QTest::newRow("cache folder a link to a folder of ours")
            << Stand::Nothing << Stand::LinkToOwnFolder << Stand::Nothing << QStringList{"qt"};
        // The link has to give way to a real file. Were it followed, the lock would land on
        // "precious", whose bytes and mode are checked at the end.
        QTest::newRow("lock name a link to a file")
            << Stand::Nothing << Stand::Nothing << Stand::LinkToFile << both;
        QTest::newRow("lock name a folder")
            << Stand::Nothing << Stand::Nothing << Stand::EmptyFolder << both;
        QTest::newRow("lock file others may read")
            << Stand::Nothing << Stand::Nothing << Stand::File0644 << both;
        // With both places taken by plain files nothing can be held. The start still succeeds, and
        // Problem() has to name the cache folder.
        QTest::newRow("neither folder usable")
            << Stand::File << Stand::File << Stand::Nothing << QStringList{};
    }

    void placesThatAreNotTheUsersOwn()
    {
        QFETCH(Stand, qtFolder);
        QFETCH(Stand, cacheFolder);
        QFETCH(Stand, cacheLock);
        QFETCH(QStringList, held);

        QTemporaryDir home;
        const QString tmp = home.filePath("tmp");
        const QString qt = tmp + "/runtime-" + UserName();
        const QString cache = home.filePath("cache/korvane");
        const QString mine = home.filePath("mine");         // a private folder of the user's elsewhere
        const QString precious = home.filePath("precious"); // a file of the user's elsewhere
        QVERIFY(MakeFolder(tmp, 01777));
        QVERIFY(MakeFolder(mine, 0700));
        QVERIFY(MakeFile(precious, "precious", 0600));
        // MakeLink and MakeFile do not create parents, so the folder above "korvane" must exist
        // before anything is planted there.
        QVERIFY(QDir().mkpath(home.filePath("cache")));
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));

        const auto plant = [&](Stand stand, const QString &path) {
            switch (stand) {
            case Stand::Nothing: return true;
            case Stand::Folder0700: return MakeFolder(path, 0700);
            case Stand::Folder0755: return MakeFolder(path, 0755);
            case Stand::LinkToOwnFolder: return MakeLink(mine, path);
            case Stand::LinkToFile: return MakeLink(precious, path);
            case Stand::File: return MakeFile(path, "a file", 0600);
            case Stand::EmptyFolder: return MakeFolder(path, 0700);
            case Stand::File0644: return MakeFile(path, "", 0644);
            }
            // Reached only for a value outside the enumerators; the QVERIFY around each call then
            // fails the row.
            return false;
        };
        QVERIFY(plant(qtFolder, qt));
        QVERIFY(plant(cacheFolder, cache));
        // A thing at the lock's name needs its folder first. That folder is made 0700, so the row
        // tests the name alone and not the folder's mode.
        if (cacheLock != Stand::Nothing) {
            QVERIFY(MakeFolder(cache, 0700));
            QVERIFY(plant(cacheLock, cache + "/AppMutex"));
        }
        // Taken before the guard runs, so that a Qt folder the guard passed over can be shown to
        // have kept its kind, owner and mode.
        const QString qtBefore = Describe(qt);

        QStringList expected;
        if (held.contains("qt"))
            expected << qt + "/AppMutex";
        if (held.contains("cache"))
            expected << cache + "/AppMutex";
        {
            InstanceGuard guard;
            // Holds in every row, even where no place is usable: only a lock held by someone else
            // refuses a start.
            QVERIFY(guard.TryAcquire());
            QCOMPARE(guard.HeldPaths(), expected);
            QCOMPARE(guard.Held(), !expected.isEmpty());
            // Problem() is filled only when nothing is held. One usable place is enough to keep it
            // empty, as in the rows that hold just "cache" or just "qt".
            QCOMPARE(guard.Problem().isEmpty(), !expected.isEmpty());
            if (expected.isEmpty())
                QVERIFY(guard.Problem().contains(cache));
            for (const QString &lock : expected) {
                QCOMPARE(Describe(lock), Own("file", 0600));
                QCOMPARE(Describe(QFileInfo(lock).path()), Own("folder", 0700));
            }
            // Two instances still exclude each other wherever the lock is.
            QCOMPARE(OtherInstanceStarts(), expected.isEmpty());
        }
        QVERIFY(OtherInstanceStarts());

        // Qt's folder is never put right by the guard, nothing is written
        // through a link, and the user's files elsewhere are untouched.
        if (!held.contains("qt"))
            QCOMPARE(Describe(qt), qtBefore);
        QCOMPARE(ReadWholeFile(precious), QByteArray("precious"));
        QCOMPARE(Describe(precious), Own("file", 0600));
        // "mine" is the target of the planted folder links, so a lock file made through such a
        // link would show up here.
        QVERIFY(QDir(mine).isEmpty());
        // Links have mode 0777 on Linux, so this shows the link itself is still in place and was
        // not replaced by a folder.
        if (cacheFolder == Stand::LinkToOwnFolder)
            QCOMPARE(Describe(cache), Own("link", 0777));
    }

    void firstInstanceHoldsTheGuardUntilItEnds()
    {
        const QByteArray path = QFile::encodeName(InstanceGuard::LockFilePath());
        {
            InstanceGuard guard;
            QVERIFY(guard.TryAcquire());
            QVERIFY(guard.Held());
            // Asked from another process with a bare flock, which shows the guard uses an ordinary
            // flock on this path that other programs can see.
            QVERIFY(!OtherProcessCanLock(path));
        }
        // Once the running instance has ended, a new start runs normally.
        QVERIFY(OtherProcessCanLock(path));
    }

    void lockHeldByAnotherProgramRefusesTheStart()
    {
        LockHoldingProcess other(QFile::encodeName(InstanceGuard::LockFilePath()));
        InstanceGuard guard;
        QVERIFY(!guard.TryAcquire());
        QVERIFY(!guard.Held());
        other.End();
        // The same guard object that was refused before succeeds now, so a refusal must leave it
        // able to try again.
        QVERIFY(guard.TryAcquire());
    }

    // A lock file of the user's own that is not 0600 (flock(1) under umask
    // 022 makes one), held by a live process: the start is refused and the
    // file stays the one that process holds.
    void aHeldLockFileOfAnyModeRefusesTheStart_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0666") << 0666;
        QTest::newRow("0600") << 0600;
    }
    void aHeldLockFileOfAnyModeRefusesTheStart()
    {
        QFETCH(int, mode);
        const QString path = InstanceGuard::LockFilePath();
        QVERIFY(MakeFile(path, "", mode_t(mode)));
        const QString before = Describe(path);
        struct stat made;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &made), 0);
        // Comes after the mode and inode were recorded. The child opens the existing file, so the
        // 0600 in its open call has no effect on the mode under test.
        LockHoldingProcess other(QFile::encodeName(path));
        {
            InstanceGuard guard;
            QVERIFY(!guard.TryAcquire());
            QVERIFY(!guard.Held());
        }
        struct stat now;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
        // The lock belongs to the inode, not to the name. Had the guard replaced the file, it
        // could lock the new one while the other process still held the old, and both would run.
        QCOMPARE(now.st_ino, made.st_ino);
        QCOMPARE(Describe(path), before);
        QVERIFY(!OtherInstanceStarts());
        other.End();
        InstanceGuard guard;
        QVERIFY(guard.TryAcquire());
        // Once nobody holds it, the guard brings the lock file to 0600, so the 0644 and 0666 rows
        // change only at this point.
        QCOMPARE(Describe(path), Own("file", 0600));
    }

    // No place for the lock: the program runs, and the start says so in one
    // message naming the folder to put right.
    void lockFileThatCannotBeMadeLeavesTheProgramRunning_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mode"); // of the folder, when it is made
        QTest::newRow("missing") << QStringLiteral("/missing/folder") << 0;
        QTest::newRow("shared with others") << QStringLiteral("/shared") << 01777;
        QTest::newRow("writable by the group") << QStringLiteral("/group") << 0770;
    }
    void lockFileThatCannotBeMadeLeavesTheProgramRunning()
    {
        QFETCH(QString, folder);
        QFETCH(int, mode);
        const QString session = runtime_.path() + folder;
        // Mode 0 marks the row whose folder is deliberately not made.
        if (mode != 0)
            QVERIFY(MakeFolder(session, mode_t(mode)));
        // Overrides the value from init(), which puts the usual one back before the next row.
        qputenv("XDG_RUNTIME_DIR", session.toUtf8());
        InstanceGuard guard;
        // Allowed to start but holding nothing: callers have to ask Held() to learn whether the
        // program is really guarded.
        QVERIFY(guard.TryAcquire());
        QVERIFY(!guard.Held());
        QVERIFY2(guard.Problem().contains(session), qPrintable(guard.Problem()));
        QVERIFY(!QFileInfo::exists(session + "/AppMutex"));
    }

private:
    // One folder serves the whole run; init() removes only the lock file from it, so folders made
    // by one row stay for the rows after.
    QTemporaryDir runtime_;
    QMap<QByteArray, QByteArray> saved_;
    QList<bool> savedIsSet_;
};

QTEST_GUILESS_MAIN(TestInstanceGuard)
#include "InstanceGuardTest.moc"
