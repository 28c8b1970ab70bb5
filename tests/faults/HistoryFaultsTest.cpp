// The history of earlier versions under the faults a careless or hostile
// local user brings, each run as the real unprivileged users korvane-test-a
// (the program's user) and korvane-test-b (the other one), on real small
// file systems: a restore whose write fails, a full history disk, one save
// reached through a link, a history place another user can change, another
// user's .BAK in a shared sticky folder. Each ends with nothing lost and the
// user told; the files are read back byte for byte.
#include "FaultSupport.h"
#include "GuardedChange.h"

#include "platform/FileIdentity.h"
#include "save/BackUpCopier.h"
#include "save/SaveGuard.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"
#include "save/VersionKeeper.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const char kUserA[] = "korvane-test-a";
const char kUserB[] = "korvane-test-b";

bool Chown(const QString &path, const TestUser &user)
{
    return ::lchown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
}

bool Chmod(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Nothing changed on disk is overwritten and no write goes on without a
// .BAK: only the version question may be answered Yes.

// Keeps bytes as the newest version, as a guarded write does.
bool KeepVersion(const QString &save, const QByteArray &bytes)
{
    const std::unique_ptr<VersionKeeper> keeper = SaveHistory(save).StartKeeping(bytes.size());
    return keeper && keeper->Add(bytes.constData(), bytes.size()) && keeper->Finish();
}

// The contents of save's history as the test (root) reads another user's
// files: straight from the folder, in the program's order.
QList<QByteArray> HistoryOnDisk(const QString &save)
{
    const QString folder = SaveHistory(save).Folder();
    QList<FolderEntry> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        files.append({info.fileName(), IdentityAt(info.filePath())});
    QList<QByteArray> contents;
    for (const SaveVersion &version : SaveHistory::ListVersions(folder, files))
        contents << ReadWholeFile(version.path);
    return contents;
}

struct Users {
    TestUser a;
    TestUser b;
};

std::optional<Users> TestUsers()
{
    const std::optional<TestUser> a = LookUpUser(kUserA);
    const std::optional<TestUser> b = LookUpUser(kUserB);
    if (!a || !b)
        return std::nullopt;
    return Users{*a, *b};
}

} // namespace

class TestHistoryFaults : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        users_ = TestUsers();
        if (!users_)
            FAULT_SKIP("the users korvane-test-a and korvane-test-b are missing: "
                       "useradd -M -r -s /usr/sbin/nologin korvane-test-a (and korvane-test-b)");
        root_ = std::make_unique<QTemporaryDir>();
        QVERIFY(root_->isValid());
        QVERIFY(Chmod(root_->path(), 0755));
    }

    // A restore of the second-oldest of 20 kept versions whose write then
    // fails: the version it puts back is still kept, and so is the file it
    // would have replaced.
    void aFailedRestoreKeepsTheVersionItRestores_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else a save of mode 0444
        QTest::newRow("the save's file system full") << true;
        QTest::newRow("a save of mode 0444") << false;
    }
    void aFailedRestoreKeepsTheVersionItRestores()
    {
        QFETCH(bool, fullDisk);
        const QString game = pathOf("game");
        const QString data = pathOf("data");
        const QString save = game + QStringLiteral("/save1.fts");
        const QByteArray current = Pattern(28672, 900);
        QVERIFY(QDir().mkpath(game));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(Chown(data, users_->a));
        QVERIFY(Chmod(data, 0700));
        QList<QByteArray> kept;
        for (int i = 0; i < 20; ++i)
            kept << Pattern(28672, quint32(i));
        QByteArray restored;
        const ChildOutcome child = RunForked([&] {
            if (fullDisk && !MountSmallFileSystem(game, 256 * 1024)) {
                Report(QStringLiteral("skip"));
                return 0;
            }
            if (!WriteWholeFile(save, current) || !Chown(game, users_->a) || !Chown(save, users_->a)
                || !Chmod(save, fullDisk ? 0600 : 0444))
                return 90;
            if (fullDisk && !FillUpTo(game + QStringLiteral("/filler"), 8 * 1024))
                return 91;
            if (!DropTo(users_->a))
                return 92;
            UseDataFolder(data);
            for (const QByteArray &bytes : kept) {
                if (!KeepVersion(save, bytes))
                    return 93;
            }
            // As korvane-cli restore does it: the save loaded, the version
            // read, then the guarded write naming that version.
            const SaveHistory history(save);
            const QString name = history.Versions().at(1).name;
            GuardedChange change;
            if (!change.Load(save))
                return 94;
            change.image.SetBytes(history.Read(name).value_or(QByteArray()));
            change.guard.SetRestoredVersion(name);
            const SaveGuard::Outcome outcome = change.Write();
            Report(QStringLiteral("outcome %1 kept %2")
                       .arg(int(outcome))
                       .arg(change.guard.KeptInHistory()));
            Report(QStringLiteral("text ") + change.image.ErrMsg());
            if (fullDisk)
                UnmountFileSystem(game);
            return 0;
        });
        if (child.report.contains(QStringLiteral("skip")))
            FAULT_SKIP("this machine does not let a test mount a small file system");
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        UseDataFolder(data);
        QCOMPARE(child.report.value(0),
                 QStringLiteral("outcome %1 kept 1").arg(int(SaveGuard::Outcome::Failed)));
        // The user is told the write failed, with the game's own texts.
        QVERIFY2(child.report.value(1) == QStringLiteral("text ｽﾄﾘｰﾑへの書き込みｴﾗｰ")
                     || child.report.value(1)
                            == QStringLiteral("text ﾌｧｲﾙ %1 を作成できません").arg(save),
                 qPrintable(child.report.value(1)));
        restored = kept.at(1);
        const QList<QByteArray> history = HistoryOnDisk(save);
        QVERIFY2(history.contains(restored), "the version being restored is gone");
        QCOMPARE(history.first(), kept.first());
        QCOMPARE(history.last(), current);
        QVERIFY(history.contains(kept.last()));
        QVERIFY(history.size() <= 21);
        if (!fullDisk)
            QCOMPARE(ReadWholeFile(save), current);
    }

    // A full history disk (16 KiB, or 100 KiB that holds three versions):
    // every write that can keep no version asks first; answered no, nothing
    // is written, so every state the save ever had is the save or a version.
    void aFullHistoryDiskIsAsked_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("16 KiB") << qint64(16 * 1024);
        QTest::newRow("100 KiB") << qint64(100 * 1024);
    }
    void aFullHistoryDiskIsAsked()
    {
        QFETCH(qint64, bytes);
        const QString game = pathOf("game");
        const QString data = pathOf("data");
        const QString save = game + QStringLiteral("/save1.fts");
        QVERIFY(QDir().mkpath(game));
        QVERIFY(QDir().mkpath(data));
        QList<QByteArray> states;
        for (int i = 0; i <= 6; ++i)
            states << Pattern(28672, quint32(100 + i));
        QVERIFY(WriteWholeFile(save, states.first()));
        QVERIFY(Chown(game, users_->a));
        QVERIFY(Chown(save, users_->a));
        const ChildOutcome child = RunForked([&] {
            if (!MountSmallFileSystem(data, bytes) || !Chown(data, users_->a) || !Chmod(data, 0700)) {
                Report(QStringLiteral("skip"));
                return 0;
            }
            if (!DropTo(users_->a))
                return 90;
            UseDataFolder(data);
            QByteArray onDisk = states.first();
            QList<int> everOnDisk{0};
            for (int i = 1; i < states.size(); ++i) {
                GuardedChange change;
                if (!change.Load(save))
                    return 91;
                change.image.SetBytes(states.at(i));
                const SaveGuard::Outcome outcome = change.Write();
                // Asked exactly when no version could be kept, and then no
                // byte written.
                if (change.answers.versionAsked != (change.guard.KeptInHistory() ? 0 : 1))
                    Report(QStringLiteral("write %1: asked %2 times")
                               .arg(i)
                               .arg(change.answers.versionAsked));
                const bool written = outcome == SaveGuard::Outcome::Written;
                if (written != change.guard.KeptInHistory())
                    Report(QStringLiteral("write %1: outcome %2").arg(i).arg(int(outcome)));
                if (written) {
                    onDisk = states.at(i);
                    everOnDisk << i;
                }
                if (ReadWholeFile(save) != onDisk)
                    Report(QStringLiteral("write %1: the save is not what was last written").arg(i));
                Report(QStringLiteral("kept %1").arg(change.guard.KeptInHistory()));
            }
            // Every state the save had is still somewhere.
            QList<QByteArray> somewhere = HistoryOnDisk(save);
            somewhere << ReadWholeFile(save);
            for (const int i : everOnDisk) {
                if (!somewhere.contains(states.at(i)))
                    Report(QStringLiteral("state %1 lost").arg(i));
            }
            return 0;
        });
        if (child.report.contains(QStringLiteral("skip")))
            FAULT_SKIP("this machine does not let a test mount a small file system");
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        QStringList problems;
        int keptCount = 0;
        for (const QString &line : child.report) {
            if (line == QStringLiteral("kept 1"))
                ++keptCount;
            else if (line != QStringLiteral("kept 0"))
                problems << line;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // 16 KiB holds no version of 28 KiB; 100 KiB holds three.
        QCOMPARE(keptCount, bytes < 28672 ? 0 : 3);
    }

    // A save in a folder that takes no new files, its history on a full
    // disk: no .BAK, no version, so nothing is written, and the text names
    // both faults, not only the folder's "Permission denied".
    void aReadOnlyFolderWithAFullHistoryDiskNamesBoth()
    {
        const QString game = pathOf("game");
        const QString data = pathOf("data");
        const QString save = game + QStringLiteral("/save1.fts");
        QVERIFY(QDir().mkpath(game));
        QVERIFY(QDir().mkpath(data));
        const QByteArray before = Pattern(28672, 31);
        QVERIFY(WriteWholeFile(save, before));
        QVERIFY(Chown(game, users_->a));
        QVERIFY(Chown(save, users_->a));
        QVERIFY(Chmod(save, 0600));
        QVERIFY(Chmod(game, 0555));
        const ChildOutcome child = RunForked([&] {
            // 16 KiB holds no version of 28 KiB.
            if (!MountSmallFileSystem(data, 16 * 1024) || !Chown(data, users_->a)
                || !Chmod(data, 0700)) {
                Report(QStringLiteral("skip"));
                return 0;
            }
            if (!DropTo(users_->a))
                return 90;
            UseDataFolder(data);
            GuardedChange change;
            if (!change.Load(save))
                return 91;
            change.image.SetBytes(Pattern(28672, 32));
            change.answers.withoutVersion = true;
            const SaveGuard::Outcome outcome = change.Write();
            Report(QString::number(int(outcome)));
            Report(QString::number(change.guard.HistorySystemError().Code()));
            Report(QString::number(int(change.image.LastInPlaceFailure())));
            Report(change.image.ErrMsg());
            Report(SaveHistory(save).Folder());
            return ReadWholeFile(save) == before ? 0 : 92;
        });
        if (child.report.contains(QStringLiteral("skip")))
            FAULT_SKIP("this machine does not let a test mount a small file system");
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        QCOMPARE(child.report.size(), 5);
        QCOMPARE(child.report.at(0), QString::number(int(SaveGuard::Outcome::Failed)));
        QCOMPARE(child.report.at(1), QString::number(ENOSPC));
        QCOMPARE(child.report.at(2), QString::number(int(SaveImage::InPlaceFailure::HistoryNotKept)));
        QCOMPARE(
            child.report.at(3),
            QStringLiteral("フォルダ %1 には新しいファイルを作れず、以前の版も %2 に残せなかった"
                           "（ディスクに空きがありません）ため、ファイル %3 は書き換えませんでした。"
                           "ファイルは元のままです。")
                .arg(game, child.report.at(4), save));
        QVERIFY(child.report.at(4).startsWith(data + u'/'));
        QVERIFY(HistoryOnDisk(save).isEmpty());
    }

    // "a/lnk/../save1.fts", lnk a link to x/y: that is x/save1.fts, and its
    // states are filed under it, never under a/save1.fts.
    void aSaveThroughALinkKeepsItsOwnHistory()
    {
        const QString data = pathOf("data");
        for (const char *folder : {"a", "x/y", "data"})
            QVERIFY(QDir().mkpath(pathOf(folder)));
        QVERIFY(QFile::link(pathOf("x/y"), pathOf("a/lnk")));
        const QByteArray mine = Pattern(28672, 1);
        const QByteArray other = Pattern(28672, 2);
        QVERIFY(WriteWholeFile(pathOf("a/save1.fts"), other));
        QVERIFY(WriteWholeFile(pathOf("x/save1.fts"), mine));
        for (const char *path : {"a", "x", "x/y", "a/save1.fts", "x/save1.fts", "data"})
            QVERIFY(Chown(pathOf(path), users_->a));
        QVERIFY(Chmod(data, 0700));
        const QString through = pathOf("a/lnk/../save1.fts");
        const ChildOutcome child = RunForked([&] {
            if (!DropTo(users_->a))
                return 90;
            UseDataFolder(data);
            GuardedChange change;
            if (!change.Load(through) || change.image.Bytes() != mine)
                return 91;
            change.image.WriteByte(0x55, 9);
            if (change.Write() != SaveGuard::Outcome::Written)
                return 92;
            // What a restore of a/save1.fts would find.
            if (!SaveHistory(pathOf("a/save1.fts")).Versions().isEmpty())
                return 93;
            if (SaveHistory(through).Versions().size() != 1)
                return 94;
            return 0;
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        UseDataFolder(data);
        QCOMPARE(HistoryOnDisk(pathOf("x/save1.fts")), QList<QByteArray>{mine});
        QVERIFY(HistoryOnDisk(pathOf("a/save1.fts")).isEmpty());
        QCOMPARE(ReadWholeFile(pathOf("a/save1.fts")), other);
    }

    // XDG_DATA_HOME where another user can change what is under it: that
    // user's planted version is never listed or read, the user's own copy
    // is not made there, the folder is named, and the write is asked about.
    void aHistoryPlaceOthersCanChangeIsNotUsed_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::newRow("the data folder 0777") << QStringLiteral("data 0777");
        QTest::newRow("a folder above it 0777") << QStringLiteral("above 0777");
        QTest::newRow("the other user's korvane folder in a shared sticky data folder")
            << QStringLiteral("korvane of b");
    }
    void aHistoryPlaceOthersCanChangeIsNotUsed()
    {
        QFETCH(QString, setUp);
        const QString above = pathOf("shared");
        const QString data = above + QStringLiteral("/data");
        const QString game = pathOf("game");
        const QString save = game + QStringLiteral("/save1.fts");
        const QByteArray mine = Pattern(28672, 7);
        const QByteArray planted = Pattern(28672, 8);
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(game));
        QVERIFY(WriteWholeFile(save, mine));
        for (const QString &path : {game, save})
            QVERIFY(Chown(path, users_->a));
        QString unsafe;
        if (setUp == QStringLiteral("data 0777")) {
            QVERIFY(Chown(data, users_->a));
            QVERIFY(Chmod(data, 0777));
            unsafe = data;
        } else if (setUp == QStringLiteral("above 0777")) {
            QVERIFY(Chown(data, users_->a));
            QVERIFY(Chmod(data, 0700));
            QVERIFY(Chmod(above, 0777));
            unsafe = above;
        } else {
            QVERIFY(Chmod(data, 01777));
            unsafe = data + QStringLiteral("/korvane");
        }
        QVERIFY(Chmod(above, setUp == QStringLiteral("above 0777") ? 0777 : 0755));
        // The other user plants a version of "the user's" save first.
        const ChildOutcome plant = RunForked([&] {
            if (!DropTo(users_->b))
                return 90;
            UseDataFolder(data);
            const QString folder = SaveHistory(save).Folder();
            if (setUp == QStringLiteral("above 0777") && !QDir().mkpath(data + QStringLiteral("/x")))
                return 0; // that user cannot write into the data folder itself here
            if (!QDir().mkpath(folder))
                return 91;
            if (!WriteWholeFile(folder + QStringLiteral("/save-path"),
                                QFile::encodeName(ResolvedPath(save)) + '\n')
                || !WriteWholeFile(folder + QStringLiteral("/20990101T000000.000Z.fts"), planted))
                return 92;
            ::chmod(QFile::encodeName(folder + QStringLiteral("/20990101T000000.000Z.fts")).constData(),
                    0600);
            return 0;
        });
        QVERIFY2(plant.Failure().isEmpty(), qPrintable(plant.Failure()));
        const ChildOutcome child = RunForked([&] {
            if (!DropTo(users_->a))
                return 90;
            UseDataFolder(data);
            const SaveHistory history(save);
            if (!history.Versions().isEmpty())
                return 91;
            if (history.Read(QStringLiteral("20990101T000000.000Z.fts")))
                return 92;
            Report(QStringLiteral("listing ") + history.Problem());
            GuardedChange change;
            if (!change.Load(save))
                return 93;
            change.image.WriteByte(0x66, 3);
            const SaveGuard::Outcome outcome = change.Write();
            Report(QStringLiteral("outcome %1 asked %2 bak %3 kept %4")
                       .arg(int(outcome))
                       .arg(change.answers.versionAsked)
                       .arg(change.guard.BackedUp())
                       .arg(change.guard.KeptInHistory()));
            Report(QStringLiteral("write ") + change.guard.HistoryProblem());
            return 0;
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        QCOMPARE(child.report.size(), 3);
        QVERIFY2(child.report.at(0).contains(unsafe), qPrintable(child.report.at(0)));
        QCOMPARE(child.report.at(1), QStringLiteral("outcome %1 asked 1 bak 1 kept 0")
                                         .arg(int(SaveGuard::Outcome::Declined)));
        QVERIFY2(child.report.at(2).contains(unsafe), qPrintable(child.report.at(2)));
        // Nothing written; the .BAK is the user's own save, never the plant.
        QCOMPARE(ReadWholeFile(save), mine);
        QCOMPARE(ReadWholeFile(game + QStringLiteral("/save1.BAK")), mine);
        // No file of the user's was put in the unsafe place.
        QDirIterator it(above, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info {};
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY2(info.st_uid != users_->a.uid || path == data,
                     qPrintable(path + QStringLiteral(" is the user's")));
        }
    }

    // Another user's save1.BAK in a shared sticky folder cannot be replaced:
    // the write goes on over the kept version and says that the .BAK was not
    // made; the other user's file stays exactly hers.
    void anotherUsersBackUpInAStickyFolder()
    {
        const QString shared = pathOf("shared");
        const QString data = pathOf("data");
        const QString save = shared + QStringLiteral("/save1.fts");
        const QString backUp = shared + QStringLiteral("/save1.BAK");
        const QByteArray mine = Pattern(28672, 11);
        const QByteArray hers = Pattern(28672, 12);
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(Chmod(shared, 01777));
        QVERIFY(WriteWholeFile(save, mine));
        QVERIFY(WriteWholeFile(backUp, hers));
        QVERIFY(Chown(save, users_->a));
        QVERIFY(Chmod(save, 0600));
        QVERIFY(Chown(backUp, users_->b));
        QVERIFY(Chmod(backUp, 0644));
        QVERIFY(Chown(data, users_->a));
        QVERIFY(Chmod(data, 0700));
        QByteArray written;
        const ChildOutcome child = RunForked([&] {
            if (!DropTo(users_->a))
                return 90;
            UseDataFolder(data);
            GuardedChange change;
            if (!change.Load(save))
                return 91;
            change.image.WriteByte(0x77, 5);
            const SaveGuard::Outcome outcome = change.Write();
            Report(QStringLiteral("outcome %1 bak %2 kept %3 asked %4")
                       .arg(int(outcome))
                       .arg(change.guard.BackedUp())
                       .arg(change.guard.KeptInHistory())
                       .arg(change.answers.backUpAsked + change.answers.versionAsked
                            + change.answers.changedAsked.size()));
            return 0;
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        UseDataFolder(data);
        QCOMPARE(child.report, QStringList{QStringLiteral("outcome %1 bak 0 kept 1 asked 0")
                                               .arg(int(SaveGuard::Outcome::Written))});
        written = mine;
        written[5] = char(0x77);
        QCOMPARE(ReadWholeFile(save), written);
        QCOMPARE(ReadWholeFile(backUp), hers);
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(backUp).constData(), &info), 0);
        QCOMPARE(info.st_uid, users_->b.uid);
        QCOMPARE(HistoryOnDisk(save), QList<QByteArray>{mine});
    }

private:
    QString pathOf(const QString &name) const { return root_->filePath(name); }
    QString pathOf(const char *name) const { return pathOf(QString::fromUtf8(name)); }
    std::optional<Users> users_;
    std::unique_ptr<QTemporaryDir> root_;
};

QTEST_GUILESS_MAIN(TestHistoryFaults)
#include "HistoryFaultsTest.moc"
