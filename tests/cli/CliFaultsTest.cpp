// A write of korvane-cli that fails: under a file size limit (in a forked
// child) no copy and no save can be written. The tool exits 3 with the
// components' texts, and the save, its .BAK and its history stay exactly as
// they were, with no file left over.
#include "CliTestSupport.h"
#include "FaultSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// depth objects inside each other, each with one key of width characters
// (the innermost empty): under a MiB, but deep and wide.
QByteArray Nested(int depth, int width)
{
    QByteArray json;
    for (int level = 0; level < depth; ++level)
        json += "{\"" + QByteArray(width - 3, 'k')
                + QByteArray::number(level % 100).rightJustified(3, '0') + "\": ";
    json += "{}";
    json += QByteArray(depth, '}');
    return json;
}

// The test user korvane-test-a, whom tools/test.sh makes, and a folder of
// the test's that this user may enter.
struct OtherUsersFolder {
    // Returns why a case cannot run here, or "" when it can.
    QString Problem() const
    {
        if (!user)
            return QStringLiteral("the test user korvane-test-a is missing (tools/test.sh makes it)");
        return dir.isValid() && OpenToOthers(dir.path()) ? QString()
                                                         : QStringLiteral("no folder others may enter");
    }

    std::optional<TestUser> user = LookUpUser("korvane-test-a");
    QTemporaryDir dir;
};

} // namespace

using namespace CliFixture;

class TestCliFaults : public QObject {
    Q_OBJECT
private slots:
    void init() { shared_ = std::make_unique<OtherUsersFolder>(); }

    void aFailedWriteLeavesEverythingWhole_data()
    {
        QTest::addColumn<bool>("writtenBefore"); // a successful set first: a .BAK and one version
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("stderrHas");

        const QString declined =
            QStringLiteral("Neither the .BAK nor the copy in the history could be made");
        // The reason is the failed write's own, carried from the call that
        // failed past every clean-up after it.
        const QString writeFailed = QStringLiteral("save1.fts could not be written: File too large");
        QTest::newRow("set: no copy can be made, so nothing is written")
            << false << QStringList{"set", "%save", "character", "5", "level=42"} << QByteArray()
            << QStringList{declined};
        QTest::newRow("set --no-backup: the save itself fails")
            << false << QStringList{"set", "%save", "character", "5", "level=42", "--no-backup"}
            << QByteArray() << QStringList{writeFailed};
        QTest::newRow("import --no-backup")
            << false << QStringList{"import", "%save", "-", "--no-backup"}
            << QByteArray(R"({"characters": [{"slot": 5, "level": 42}]})") << QStringList{writeFailed};
        QTest::newRow("restore over an earlier write")
            << true << QStringList{"restore", "%save", "--no-backup"} << QByteArray()
            << QStringList{writeFailed};
    }

    void aFailedWriteLeavesEverythingWhole()
    {
        QFETCH(bool, writtenBefore);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, stderrHas);

        SaveFolder folder;
        if (writtenBefore)
            QCOMPARE(RunCommand({"set", "%save", "mecha", "0", "type=2"}, folder.Path()).code, 0);
        const QByteArray save = folder.Bytes();
        const QByteArray backUp = ReadWholeFile(folder.BackUp());
        const QList<SaveVersion> versions = folder.Versions();
        const QStringList entries = folder.Entries();

        const ChildOutcome outcome = RunForked([&] {
            LimitFileSize(qint64{1000}); // far below the save's 28 KiB
            const Run run = RunCommand(arguments, folder.Path(), input);
            Report(QString::number(run.code));
            Report(QString::fromUtf8(run.err));
            return 0;
        });
        QVERIFY2(outcome.Failure().isEmpty(), qPrintable(outcome.Failure()));
        QVERIFY(!outcome.report.isEmpty());
        QCOMPARE(outcome.report.first(), QStringLiteral("3"));
        const QString messages = outcome.report.mid(1).join(u'\n');
        for (const QString &text : std::as_const(stderrHas))
            QVERIFY2(messages.contains(text), qPrintable(messages));

        QCOMPARE(folder.Bytes(), save);
        QCOMPARE(ReadWholeFile(folder.BackUp()), backUp);
        QCOMPARE(folder.Entries(), entries);
        const QList<SaveVersion> after = folder.Versions();
        QCOMPARE(after.size(), versions.size());
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(after[i].name, versions[i].name);
        QStringList kept =
            QDir(SaveHistory(folder.Path()).Folder()).entryList(QDir::Files | QDir::Hidden);
        kept.removeAll(QStringLiteral("save-path"));
        kept.removeAll(QStringLiteral("records"));
        QCOMPARE(kept.size(), versions.size());
    }

    // A document under the size limit that nests deep with long keys is
    // refused within a memory limit far below what a check holding each
    // level's place would need (about 1 GB for the first row).
    void anImportChecksWithinBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("990 levels of 1000-character keys")
            << Nested(990, 1000)
            << QStringLiteral("the document nests deeper than 64 levels of objects and arrays.");
        QTest::newRow("64 levels of 16000-character keys: the keys are checked")
            << Nested(63, 16000) << QStringLiteral(": unknown key; the document has");
    }

    void anImportChecksWithinBoundedMemory()
    {
        if (kAddressSanitizer)
            QSKIP("the address sanitizer does not run under an address-space limit");
        QFETCH(QByteArray, json);
        QFETCH(QString, stderrHas);
        QVERIFY(json.size() < 1024 * 1024);
        SaveFolder folder;
        const QByteArray save = folder.Bytes();
        const ChildOutcome outcome = RunForked([&] {
            LimitAddressSpace(rlim_t(64) << 20);
            const Run run = RunCommand({"import", "%save", "-"}, folder.Path(), json);
            Report(QString::number(run.code));
            Report(QString::fromUtf8(run.err.left(300)));
            Report(QString::fromUtf8(run.err.right(300)));
            return 0;
        });
        QVERIFY2(outcome.Failure().isEmpty(), qPrintable(outcome.Failure()));
        QCOMPARE(outcome.report.value(0), QStringLiteral("2"));
        const QString messages = outcome.report.mid(1).join(u'\n');
        QVERIFY2(messages.contains(stderrHas), qPrintable(messages));
        QVERIFY2(messages.contains(QStringLiteral("Nothing was written.")), qPrintable(messages));
        QCOMPARE(folder.Bytes(), save);
    }

    // A flock lock on a save: one that another user who may merely read the
    // save holds does not lock its owner out; one that a program of the
    // owner's own holds refuses the save, and the message says why.
    void aReaderCannotLockTheOwnerOut_data()
    {
        QTest::addColumn<bool>("otherUser"); // the lock's holder runs as korvane-test-a
        QTest::addColumn<int>("lock");       // LOCK_SH or LOCK_EX
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stderrHas"); // empty: nothing on standard error
        const QStringList show{"show", "%save"};
        const QStringList set{"set", "%save", "character", "5", "level=42", "--no-backup"};
        const QString inUse = QStringLiteral("korvane-cli: %save cannot be read: it is in use by "
                                             "another program");
        QTest::newRow("another user's shared lock: show") << true << LOCK_SH << show << 0 << QString();
        const QString written = QStringLiteral("korvane-cli: %save written: character 5: level.");
        QTest::newRow("another user's shared lock: set") << true << LOCK_SH << set << 0 << written;
        QTest::newRow("another user's exclusive lock: set") << true << LOCK_EX << set << 0 << written;
        QTest::newRow("the owner's own shared lock: show") << false << LOCK_SH << show << 3 << inUse;
        QTest::newRow("the owner's own exclusive lock: set") << false << LOCK_EX << set << 3 << inUse;
    }

    void aReaderCannotLockTheOwnerOut()
    {
        QFETCH(bool, otherUser);
        QFETCH(int, lock);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, stderrHas);
        QVERIFY2(shared_->Problem().isEmpty(), qPrintable(shared_->Problem()));
        const QString save = shared_->dir.filePath(QStringLiteral("save1.fts"));
        QVERIFY(WriteWholeFile(save, Save()));
        QVERIFY(QFile::setPermissions(save, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                | QFile::ReadOther));
        stderrHas.replace(QStringLiteral("%save"), save);

        // The holder: opens the save for reading, locks it, says so, waits.
        BackgroundChild holder([&] {
            if (otherUser && !DropTo(*shared_->user))
                return 1;
            const int fd = ::open(QFile::encodeName(save).constData(), O_RDONLY);
            if (fd < 0 || ::flock(fd, lock) != 0)
                return 2;
            Report(QStringLiteral("held"));
            AwaitGo();
            return 0;
        });
        const bool held = holder.Line() == u"held";
        const QByteArray before = ReadWholeFile(save);
        const Run run = held ? RunCommand(arguments, save) : Run{};
        holder.Kill();
        QVERIFY2(held, "the holder could not lock the save");

        QCOMPARE(run.code, code);
        if (stderrHas.isEmpty())
            QCOMPARE(run.err, QByteArray());
        else
            QVERIFY2(QString::fromUtf8(run.err).contains(stderrHas), run.err.constData());
        const bool writes = arguments.first() == u"set" && code == 0;
        QCOMPARE(ReadWholeFile(save) != before, writes);
    }

    // Outside a Japanese locale the file layer's texts carry the system's
    // reason: another user's save that this user may not read, or may read
    // but not write, and a full file system.
    void theSystemsReason_data()
    {
        // Picks the branch in the child: "full" mounts a small file system, the other two set the
        // save's permissions and change the user.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("a save only its owner may read")
            << "unreadable" << QStringList{"show", "%save"}
            << QStringLiteral("korvane-cli: %save cannot be read: Permission denied");
        QTest::newRow("a save only its owner may write")
            << "unwritable" << QStringList{"set", "%save", "character", "5", "level=42", "--no-backup"}
            << QStringLiteral("korvane-cli: %save could not be written: Permission denied");
        // The save in this row is cut to 28000 bytes, and --force lets the command go on with a
        // file too short for the field it writes.
        QTest::newRow("a full file system")
            << "full"
            << QStringList{"set", "%save", "mecha", "31", "mobility=1", "--no-backup", "--force"}
            << QStringLiteral("korvane-cli: %save could not be written: No space left on device");
    }

    void theSystemsReason()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, arguments);
        QFETCH(QString, stderrHas);
        QVERIFY2(shared_->Problem().isEmpty(), qPrintable(shared_->Problem()));
        const QString folder = shared_->dir.filePath(QStringLiteral("saves"));
        QVERIFY(QDir().mkpath(folder));
        const QString save = folder + QStringLiteral("/save1.fts");
        for (QString &argument : arguments)
            argument.replace(QStringLiteral("%save"), save);
        stderrHas.replace(QStringLiteral("%save"), save);

        const ChildOutcome outcome = RunForked([&] {
            if (fault == u"full") {
                if (!MountSmallFileSystem(folder, 64 * 1024))
                    return 77;
                // A save a little shorter than a whole one, so that the write
                // grows it into room that is not there.
                if (!WriteWholeFile(save, Save(28000)) || !FillUpTo(folder + "/filler", 0))
                    return 2;
            } else {
                if (!WriteWholeFile(save, Save()))
                    return 2;
                QFile::setPermissions(save, fault == u"unreadable" ? QFile::ReadOwner | QFile::WriteOwner
                                                                   : QFile::ReadOwner | QFile::WriteOwner
                                                                         | QFile::ReadOther);
                OpenToOthers(folder);
                UseDataFolder(shared_->dir.filePath(QStringLiteral("data-of-a")));
                QDir().mkpath(shared_->dir.filePath(QStringLiteral("data-of-a")));
                if (::chown(QFile::encodeName(shared_->dir.filePath(QStringLiteral("data-of-a")))
                                .constData(),
                            shared_->user->uid, shared_->user->gid)
                        != 0
                    || !DropTo(*shared_->user))
                    return 3;
            }
            const QByteArray before = ReadWholeFile(save);
            const Run run = RunCommand(arguments);
            Report(QString::number(run.code));
            Report(QString::fromUtf8(run.err));
            LiftFileSizeLimit();
            return fault == u"unreadable" || ReadWholeFile(save) == before ? 0 : 4;
        });
        if (outcome.exitCode == 77)
            QFAIL("the machine refused the small file system");
        QVERIFY2(outcome.Failure().isEmpty(), qPrintable(outcome.Failure()));
        QCOMPARE(outcome.report.value(0), QStringLiteral("3"));
        QVERIFY2(outcome.report.mid(1).join(u'\n').contains(stderrHas),
                 qPrintable(outcome.report.mid(1).join(u'\n')));
    }

    // A save in a folder that takes no new files, its history on a full
    // disk: the tool names both faults in either language, and the save
    // stays as it was.
    void aReadOnlyFolderWithAFullHistoryDisk_data()
    {
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("English")
            << false
            << QStringLiteral("%save was not written: its folder %folder takes no new "
                              "files, and no earlier version could be kept in %data/");
        QTest::newRow("Japanese")
            << true
            << QStringLiteral("フォルダ %folder には新しいファイルを作れず、以前の版も "
                              "%data/");
    }

    void aReadOnlyFolderWithAFullHistoryDisk()
    {
        QFETCH(bool, japanese);
        QFETCH(QString, stderrHas);
        QVERIFY2(shared_->Problem().isEmpty(), qPrintable(shared_->Problem()));
        const QString folder = shared_->dir.filePath(QStringLiteral("saves"));
        const QString data = shared_->dir.filePath(QStringLiteral("data-of-a"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(data));
        const QString save = folder + QStringLiteral("/save1.fts");
        QVERIFY(WriteWholeFile(save, Save()));
        const QByteArray before = ReadWholeFile(save);
        const auto own = [&](const QString &path) {
            return ::chown(QFile::encodeName(path).constData(), shared_->user->uid, shared_->user->gid)
                   == 0;
        };
        QVERIFY(own(folder) && own(save));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther));
        stderrHas.replace(QStringLiteral("%save"), save)
            .replace(QStringLiteral("%folder"), folder)
            .replace(QStringLiteral("%data"), data);

        const ChildOutcome outcome = RunForked([&] {
            // 16 KiB holds no version of a whole save.
            if (!MountSmallFileSystem(data, 16 * 1024))
                return 77;
            if (!own(data) || !DropTo(*shared_->user))
                return 3;
            UseDataFolder(data);
            Commands::Streams settings;
            settings.japanese = japanese;
            const Run run =
                RunCommandWith(settings, {"set", "%save", "character", "5", "level=42"}, save);
            Report(QString::number(run.code));
            Report(QString::fromUtf8(run.err));
            return ReadWholeFile(save) == before ? 0 : 4;
        });
        if (outcome.exitCode == 77)
            QFAIL("the machine refused the small file system");
        QVERIFY2(outcome.Failure().isEmpty(), qPrintable(outcome.Failure()));
        QCOMPARE(outcome.report.value(0), QStringLiteral("3"));
        const QString messages = outcome.report.mid(1).join(u'\n');
        QVERIFY2(messages.contains(stderrHas), qPrintable(messages));
        // The history's own reason stands in it, not the folder's alone.
        QVERIFY2(messages.contains(japanese ? QStringLiteral("ディスクに空きがありません")
                                            : QStringLiteral("No space left on device")),
                 qPrintable(messages));
    }

private:
    std::unique_ptr<OtherUsersFolder> shared_;
};

QTEST_GUILESS_MAIN(TestCliFaults)
#include "CliFaultsTest.moc"
