// The guarded write under faults: killed at random moments, cut short by
// the file size limit or a full file system, in a folder that takes new
// files and in one that refuses them (written in place there); links planted
// by another local user in a shared folder; a save its user may not write.
// Afterwards the save is wholly old or wholly new, or, written in place, its
// old content is whole in the history; nothing of another file is read or
// written. Permissions are tried as real unprivileged users: nobody, and
// korvane-test-a and korvane-test-b, which the test command creates.
#include "FaultSupport.h"
#include "ScriptedAnswers.h"

#include "platform/SystemError.h"
#include "save/BackUpCopier.h"
#include "save/SaveGuard.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString kWriteFailed = QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
const QString kCreateFailed = QStringLiteral("ﾌｧｲﾙ %1 を作成できません");
const QString kNoRoom =
    QStringLiteral("ファイル %1 を書き換える空きがディスクにありません。ファイルは元のままです。");
const QString kWrittenBack = QStringLiteral(
    "ファイル %1 の書き換えが途中で失敗したため、元の内容を書き戻しました。元の内容は %2 にも残してあります。");
const QString kFolderAndHistory =
    QStringLiteral("フォルダ %1 には新しいファイルを作れず、以前の版も %2 に残せなかった（%3）ため、"
                   "ファイル %4 は書き換えませんでした。ファイルは元のままです。");
const char kUserA[] = "korvane-test-a";
const char kUserB[] = "korvane-test-b";

// lchown changes a link itself and not the file it leads to. Changing the owner needs root, so
// these calls stand before the process drops to another user.
bool Chown(const QString &path, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

// Unlike Chown, chmod follows a link to its target, so the modes are set before any link is
// planted.
bool Chmod(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

struct stat StatOf(const QString &path)
{
    // The struct starts zeroed, so if lstat fails st_mode is 0 and neither S_ISREG nor S_ISLNK
    // holds. lstat describes a link itself, which is how plantedLinks tells a link from the plain
    // file that replaced it.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Overwrites a change on disk and writes without a .BAK unless told otherwise.
struct Answers : ScriptedAnswers {
    Answers()
    {
        overwrite = true;
        withoutBackUp = true;
    }
};

// Which of the images the file holds wholly: 0 or 1, or -1 for neither.
int WhichImage(const QString &path, const QByteArray (&images)[2])
{
    // Whole contents are compared, so a file that is cut short or mixes bytes of both images gives
    // -1. The two images must differ, or a match with the second would be reported as 0.
    const QByteArray bytes = ReadWholeFile(path);
    return bytes == images[0] ? 0 : bytes == images[1] ? 1 : -1;
}

// The versions of save's history as the test reads another user's files:
// straight from the folder, in the program's order.
QList<SaveVersion> VersionsOnDisk(const QString &save)
{
    // The folder follows the data folder of the calling process, so each caller sets that first,
    // through XDG_DATA_HOME or UseDataFolder.
    const QString folder = SaveHistory(save).Folder();
    QList<FolderEntry> files;
    // Hidden files are handed over as well; which names count as versions is left to ListVersions.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        files.append({info.fileName(), IdentityAt(info.filePath())});
    return SaveHistory::ListVersions(folder, files);
}

QByteArray NewestInHistory(const QString &save)
{
    // The list runs from oldest to newest, so the last entry is the newest. With no version the
    // result is empty, which differs from any save used here and so fails the comparison instead
    // of reading past the list.
    const QList<SaveVersion> versions = VersionsOnDisk(save);
    return versions.isEmpty() ? QByteArray() : ReadWholeFile(versions.last().path);
}

// SizeLimit caps the size of any file the child writes; the other two mount a small file system
// over the game folder or over the data folder that holds the history, then fill it.
enum class Fault { SizeLimit, FullGameFolder, FullHistory };

} // namespace
// Lets Fault be a column type for addColumn and QFETCH. The macro specialises a Qt template, so it
// must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

class TestSaveGuardFaults : public QObject {
    Q_OBJECT
private slots:
    void killedWriteLeavesOldOrNewOrTheOldInTheHistory_data()
    {
        QTest::addColumn<bool>("refusesNewFiles");
        QTest::newRow("a folder that takes new files") << false;
        QTest::newRow("a folder that refuses new files, as nobody") << true;
    }
    void killedWriteLeavesOldOrNewOrTheOldInTheHistory()
    {
        QFETCH(bool, refusesNewFiles);
        constexpr qint64 kSize = 8 * 1024 * 1024;
        QTemporaryDir root;
        QVERIFY(Chmod(root.path(), 0755));
        // On a private tmpfs where the machine allows it, sparing the disk.
        const ScopedMount memory(root.filePath(QStringLiteral("memory")), 400 * 1024 * 1024);
        const QString game = memory.Folder() + QStringLiteral("/game");
        const QString data = memory.Folder() + QStringLiteral("/data");
        const QString save = game + QStringLiteral("/save1.fts");
        const QString backUp = game + QStringLiteral("/save1.BAK");
        const QString source = memory.Folder() + QStringLiteral("/source.fts");
        QVERIFY(QDir().mkpath(game));
        QVERIFY(QDir().mkpath(data));
        const QByteArray images[2] = {Pattern(kSize, 41), Pattern(kSize, 42)};
        SaveImage loaded[2];
        QVERIFY(LoadImages(loaded, images, source, save));
        QVERIFY(WriteWholeFile(save, images[1]));
        if (!refusesNewFiles)
            QVERIFY(WriteWholeFile(backUp, images[0]));
        if (refusesNewFiles) {
            // The folder stays root's; the save and the history are nobody's.
            QVERIFY(Chown(save, kNobody, kNobody));
            QVERIFY(Chown(data, kNobody, kNobody));
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const auto setUp = [&] { return !refusesNewFiles || DropToNobody(); };

        KillRoundsOfWrites kills(setUp, [&](int image) {
            BackUpCopier copier;
            SaveGuard guard;
            Answers yes;
            return guard.Write(loaded[image], copier, yes.Make()) == SaveGuard::Outcome::Written;
        });
        QVERIFY2(kills.MeasureWrite(30000), "the writer did not write four times");
        QCOMPARE(WhichImage(save, images), 1);

        int mixed = 0;
        const QString failure = kills.Run(
            KillRounds(150), 30000, 20470202, 1,
            [&](int first, int writes, QString &why) {
                int now = WhichImage(save, images);
                if (now < 0) {
                    // Only a write in place may leave mixed bytes, and then
                    // the content it replaced is the newest in the history.
                    const int old = (first + writes + 1) % 2;
                    if (!refusesNewFiles) {
                        why = QStringLiteral("save1.fts holds neither image whole");
                        return -1;
                    }
                    if (NewestInHistory(save) != images[old]) {
                        why = QStringLiteral("a mixed save, and its old content is not the newest "
                                             "version in the history");
                        return -1;
                    }
                    ++mixed;
                    // Put back by hand, as README says: the version over the save.
                    if (!WriteWholeFile(save, NewestInHistory(save))) {
                        why = QStringLiteral("the save could not be put back");
                        return -1;
                    }
                    now = old;
                }
                if (!refusesNewFiles && WhichImage(backUp, images) < 0) {
                    why = QStringLiteral("save1.BAK holds neither image whole");
                    return -1;
                }
                return now;
            },
            game, {QStringLiteral("save1.fts"), QStringLiteral("save1.BAK")});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Every version the history holds is one image whole, no more than 20.
        const QList<SaveVersion> versions = VersionsOnDisk(save);
        QVERIFY2(!versions.isEmpty() && versions.size() <= 20,
                 qPrintable(QStringLiteral("%1 versions in %2")
                                .arg(versions.size())
                                .arg(SaveHistory(save).Folder())));
        for (const SaveVersion &version : versions)
            QVERIFY2(WhichImage(version.path, images) >= 0,
                     qPrintable(version.name + QStringLiteral(" is not whole")));
        if (refusesNewFiles)
            QVERIFY(!QFileInfo::exists(backUp));
        qInfo(
            "%d kills, %d inside the first write, the save changed %d times, %d times written in place "
            "half-way, %d temporary files left; one write took about %lld us on %s",
            kills.Rounds(), kills.KilledInFirstWrite(), kills.Changes(), mixed, kills.Leftovers(),
            kills.WriteMicros(), memory.Where());
        QVERIFY(kills.KilledInFirstWrite() > 0);
        QVERIFY(kills.Changes() > 0);
    }

    // One write under a fault, as nobody. Where the folder takes new files
    // and neither copy could be made, or only the .BAK (a full history
    // disk), the question is answered no.
    void faultLeavesOldOrTheOldInTheHistory_data()
    {
        QTest::addColumn<bool>("refusesNewFiles");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<qint64>("amount"); // the size limit, or the bytes left free
        QTest::addColumn<bool>("historyKept");
        QTest::addColumn<bool>("backedUp");
        QTest::addColumn<int>("backUpAsked");
        QTest::addColumn<int>("outcome");
        constexpr qint64 kOld = 700 * 1024 + 5;
        const int failed = int(SaveGuard::Outcome::Failed);
        QTest::newRow("refuses new files, limit below the old file")
            << true << Fault::SizeLimit << kOld / 2 << false << false << 0 << failed;
        QTest::newRow("refuses new files, limit between the old file and the image")
            << true << Fault::SizeLimit << kOld + 4096 << true << false << 0 << failed;
        QTest::newRow("refuses new files, its file system full")
            << true << Fault::FullGameFolder << qint64(64 * 1024) << true << false << 0 << failed;
        QTest::newRow("refuses new files, the history full")
            << true << Fault::FullHistory << qint64(64 * 1024) << false << false << 0 << failed;
        QTest::newRow("takes new files, limit below the old file")
            << false << Fault::SizeLimit << kOld / 2 << false << false << 1
            << int(SaveGuard::Outcome::Declined);
        QTest::newRow("takes new files, its file system full")
            << false << Fault::FullGameFolder << qint64(64 * 1024) << true << false << 0 << failed;
        QTest::newRow("takes new files, the history full")
            << false << Fault::FullHistory << qint64(64 * 1024) << false << true << 0
            << int(SaveGuard::Outcome::Declined);
    }
    void faultLeavesOldOrTheOldInTheHistory()
    {
        QFETCH(bool, refusesNewFiles);
        QFETCH(Fault, fault);
        QFETCH(qint64, amount);
        QFETCH(bool, historyKept);
        QFETCH(bool, backedUp);
        QFETCH(int, backUpAsked);
        QFETCH(int, outcome);
        QTemporaryDir root;
        QVERIFY(Chmod(root.path(), 0755));
        const QString game = root.filePath(QStringLiteral("game"));
        const QString data = root.filePath(QStringLiteral("data"));
        const QString save = game + QStringLiteral("/save1.fts");
        const QString backUp = game + QStringLiteral("/save1.BAK");
        const QString source = root.filePath(QStringLiteral("new.fts"));
        const QByteArray oldSave = Pattern(700 * 1024 + 5, 51);
        const QByteArray oldBackUp = Pattern(300 * 1024 + 3, 52);
        const QByteArray image = Pattern(1024 * 1024 + 37, 53);
        QVERIFY(QDir().mkpath(game));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(WriteWholeFile(source, image));

        const ChildOutcome child = RunForked([&] {
            QStringList problems;
            const QString full = fault == Fault::FullGameFolder ? game
                                 : fault == Fault::FullHistory  ? data
                                                                : QString();
            if (!full.isEmpty() && !MountSmallFileSystem(full, 4 * 1024 * 1024)) {
                Report(QStringLiteral("skip"));
                return 0;
            }
            if (!WriteWholeFile(save, oldSave) || !WriteWholeFile(backUp, oldBackUp))
                return 90;
            for (const QString &path : {save, backUp, data})
                Chown(path, kNobody, kNobody);
            if (!refusesNewFiles)
                Chown(game, kNobody, kNobody);
            if (!full.isEmpty()) {
                QDir().mkpath(full + QStringLiteral("/fill"));
                if (!FillUpTo(full + QStringLiteral("/fill/filler"), amount))
                    return 91;
            }
            SaveImage saveImage;
            BackUpCopier copier;
            saveImage.SetFileName(source);
            if (!saveImage.Load())
                return 92;
            if (!DropToNobody())
                return 93;
            UseDataFolder(data);
            if (fault == Fault::SizeLimit)
                LimitFileSize(amount);
            saveImage.SetFileName(save);
            SaveGuard guard;
            Answers answers;
            answers.withoutBackUp = false;
            const SaveGuard::Outcome got = guard.Write(saveImage, copier, answers.Make());
            LiftFileSizeLimit();
            if (int(got) != outcome)
                problems << QStringLiteral("outcome %1").arg(int(got));
            // A full disk under a write in place is found before a byte is
            // touched, and told as such.
            const bool noRoom = refusesNewFiles && fault == Fault::FullGameFolder;
            // A write in place cut short midway puts the old content back
            // from its version, and says where that version is.
            const bool cutShort = refusesNewFiles && fault == Fault::SizeLimit && historyKept;
            // A folder refusing new files over a history that failed too:
            // both faults are named, the history's with its reason.
            const bool neither = refusesNewFiles && !historyKept;
            const QString reason = fault == Fault::FullHistory
                                       ? QStringLiteral("ディスクに空きがありません")
                                       : SystemError(EFBIG).Text();
            const QList<SaveVersion> versions = VersionsOnDisk(save);
            const QString text =
                noRoom ? kNoRoom.arg(save)
                : cutShort
                    ? kWrittenBack.arg(save, versions.isEmpty() ? QString() : versions.last().path)
                : neither ? kFolderAndHistory.arg(game, SaveHistory(save).Folder(), reason, save)
                          : kWriteFailed;
            if (got == SaveGuard::Outcome::Failed && saveImage.ErrMsg() != text)
                problems << QStringLiteral("ErrMsg '%1'").arg(saveImage.ErrMsg());
            if (noRoom && ReadWholeFile(save) != oldSave)
                problems << QStringLiteral("a full disk under a write in place touched the save");
            if (answers.versionAsked != (backedUp && !historyKept ? 1 : 0))
                problems << QStringLiteral("asked %1 times about the version").arg(answers.versionAsked);
            if (answers.backUpAsked != backUpAsked || !answers.changedAsked.isEmpty())
                problems << QStringLiteral("asked %1 and %2 times")
                                .arg(answers.backUpAsked)
                                .arg(answers.changedAsked.size());
            if (guard.KeptInHistory() != historyKept)
                problems << QStringLiteral("history copy %1").arg(guard.KeptInHistory());
            if (guard.BackedUp() != backedUp)
                problems << QStringLiteral(".BAK %1").arg(guard.BackedUp());
            const QByteArray now = ReadWholeFile(save);
            if (got == SaveGuard::Outcome::Written) {
                if (now != image)
                    problems << QStringLiteral("the save is not the image");
            } else if (now != oldSave) {
                problems << QStringLiteral("the save is not its old content");
            }
            if (historyKept && NewestInHistory(save) != oldSave)
                problems << QStringLiteral("the history does not hold the old save");
            if (!historyKept && !VersionsOnDisk(save).isEmpty())
                problems << QStringLiteral("the history holds a version");
            problems << FolderProblems(game,
                                       {{QStringLiteral("save1.fts"), now},
                                        {QStringLiteral("save1.BAK"), backedUp ? oldSave : oldBackUp}},
                                       {QStringLiteral("fill")});
            for (const QString &problem : problems)
                Report(QStringLiteral("problem: ") + problem);
            return int(problems.size());
        });
        if (child.report.contains(QStringLiteral("skip")))
            FAULT_SKIP("this machine does not let a test mount a small file system");
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
    }

    // Links another local user planted in a shared folder (1777): a link at
    // the .BAK name leads to a file of the save's user; the save itself,
    // the other user's and shared, swapped for such a link after the load.
    void plantedLinks_data()
    {
        QTest::addColumn<bool>("folderOfTheUser");
        QTest::addColumn<bool>("swapTheSave");
        QTest::addColumn<bool>("overwrite");
        QTest::newRow(".BAK a link, the shared folder root's") << false << false << true;
        QTest::newRow(".BAK a link, the shared folder the user's") << true << false << true;
        QTest::newRow("the save swapped for a link after the load, yes") << false << true << true;
        QTest::newRow("the save swapped for a link after the load, no") << false << true << false;
    }
    void plantedLinks()
    {
        QFETCH(bool, folderOfTheUser);
        QFETCH(bool, swapTheSave);
        QFETCH(bool, overwrite);
        const std::optional<TestUser> a = LookUpUser(kUserA);
        const std::optional<TestUser> b = LookUpUser(kUserB);
        if (!a || !b)
            FAULT_SKIP("the users korvane-test-a and korvane-test-b are missing: "
                       "useradd -M -r -s /usr/sbin/nologin korvane-test-a (and korvane-test-b)");
        QTemporaryDir root;
        QVERIFY(Chmod(root.path(), 0755));
        const QString shared = root.filePath(QStringLiteral("shared"));
        const QString home = root.filePath(QStringLiteral("home-a"));
        const QString data = home + QStringLiteral("/data");
        const QString victim = home + QStringLiteral("/private.key");
        const QString save = shared + QStringLiteral("/save1.fts");
        const QString backUp = shared + QStringLiteral("/save1.BAK");
        const QByteArray secret("korvane-test-a's private key");
        const QByteArray oldSave = Pattern(20000, 61);
        for (const QString &folder : {shared, home, data})
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteWholeFile(victim, secret));
        QVERIFY(WriteWholeFile(save, oldSave));
        for (const QString &path : {home, data, victim})
            QVERIFY(Chown(path, a->uid, a->gid));
        QVERIFY(Chmod(home, 0700));
        QVERIFY(Chmod(victim, 0600));
        QVERIFY(Chown(shared, folderOfTheUser ? a->uid : 0, folderOfTheUser ? a->gid : 0));
        QVERIFY(Chmod(shared, 01777));
        // A's own save, or B's, shared with A.
        QVERIFY(Chown(save, swapTheSave ? b->uid : a->uid, swapTheSave ? b->gid : a->gid));
        QVERIFY(Chmod(save, swapTheSave ? 0666 : 0640));

        const auto plant = [&](const QString &at) {
            return RunForked([&] {
                if (!DropTo(*b))
                    return 1;
                if (at == save && !QFile::remove(save))
                    return 2;
                return QFile::link(victim, at) ? 0 : 3;
            });
        };
        if (!swapTheSave) {
            const ChildOutcome planted = plant(backUp);
            QVERIFY2(planted.Failure().isEmpty(), qPrintable(planted.Failure()));
        }

        SaveImage saveImage;
        BackUpCopier copier;
        SaveGuard guard;
        Answers answers;
        answers.overwrite = overwrite;
        SaveGuard::Outcome got = SaveGuard::Outcome::Declined;
        // What the write did, as the child's exit code.
        enum Bits { AskedOnce = 4, WriteText = 8, BackedUpBit = 16, OtherQuestion = 32 };
        const auto result = [&] {
            return int(got) | (answers.changedAsked.size() == 1 ? AskedOnce : 0)
                   | (saveImage.ErrMsg() == kWriteFailed ? WriteText : 0)
                   | (guard.BackedUp() ? BackedUpBit : 0)
                   | (answers.changedAsked.size() > 1 || answers.backUpAsked > 0 ? OtherQuestion : 0);
        };
        // In two steps: the test plants its file once the save is loaded,
        // then lets the write run.
        BackgroundChild user([&] {
            if (!DropTo(*a))
                return 20;
            UseDataFolder(data);
            saveImage.SetFileName(save);
            if (!saveImage.Load())
                return 20;
            guard.Remember(saveImage);
            saveImage.WriteByte(0x77, 5);
            Report(QStringLiteral("loaded"));
            AwaitGo();
            got = guard.Write(saveImage, copier, answers.Make());
            return result();
        });
        QCOMPARE(user.Line(), QStringLiteral("loaded"));
        if (swapTheSave) {
            const ChildOutcome planted = plant(save);
            QVERIFY2(planted.Failure().isEmpty(), qPrintable(planted.Failure()));
        }
        const int code = user.Finish();
        QVERIFY(code >= 0 && code < 64);
        const int outcome = code & 3;
        const int asked = (code & AskedOnce) != 0 ? 1 : 0;
        QVERIFY((code & OtherQuestion) == 0);

        // Never read, never written.
        UseDataFolder(data);
        QCOMPARE(ReadWholeFile(victim), secret);
        QCOMPARE(StatOf(victim).st_mode & 07777, mode_t(0600));
        const QStringList names =
            QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : names)
            QVERIFY2(QFileInfo(shared + u'/' + name).isSymLink()
                         || !ReadWholeFile(shared + u'/' + name).contains(secret),
                     qPrintable(name + QStringLiteral(" holds the secret")));
        for (const SaveVersion &version : VersionsOnDisk(save))
            QVERIFY(!ReadWholeFile(version.path).contains(secret));

        if (!swapTheSave) {
            QCOMPARE(asked, 0);
            QCOMPARE(outcome, int(SaveGuard::Outcome::Written));
            QByteArray written = oldSave;
            written[5] = char(0x77);
            QCOMPARE(ReadWholeFile(save), written);
            QCOMPARE(NewestInHistory(save), oldSave);
            const struct stat info = StatOf(backUp);
            if (folderOfTheUser) {
                // Replaced by the backup itself: a plain file of A's, with
                // the save's bits.
                QVERIFY(S_ISREG(info.st_mode));
                QCOMPARE(info.st_mode & 07777, mode_t(0640));
                QCOMPARE(info.st_uid, a->uid);
                QCOMPARE(ReadWholeFile(backUp), oldSave);
                QVERIFY(code & BackedUpBit);
            } else {
                // The sticky folder keeps B's link from A: no .BAK, and the
                // history holds the old save.
                QVERIFY(S_ISLNK(info.st_mode));
                QCOMPARE(info.st_uid, b->uid);
                QVERIFY(!(code & BackedUpBit));
            }
            return;
        }
        QCOMPARE(asked, 1);
        QVERIFY(!QFileInfo::exists(backUp));
        QVERIFY(QFileInfo(save).isSymLink());
        if (!overwrite) {
            QCOMPARE(outcome, int(SaveGuard::Outcome::Declined));
        } else {
            // Yes replaces the link itself; in a sticky folder B's link may
            // not be replaced by A, and the write fails with the write text.
            QCOMPARE(outcome, int(SaveGuard::Outcome::Failed));
            QVERIFY(code & WriteText);
        }
        QVERIFY(VersionsOnDisk(save).isEmpty());
    }

    // A save its user may not write is refused with the create text, even
    // where the folder would let it be replaced.
    void aSaveTheUserMayNotWriteIsRefused_data()
    {
        QTest::addColumn<bool>("ownSave");
        QTest::newRow("the user's own save, read-only") << true;
        QTest::newRow("root's save in the user's folder") << false;
    }
    void aSaveTheUserMayNotWriteIsRefused()
    {
        QFETCH(bool, ownSave);
        QTemporaryDir root;
        QVERIFY(Chmod(root.path(), 0755));
        const QString game = root.filePath(QStringLiteral("game"));
        const QString data = root.filePath(QStringLiteral("data"));
        const QString save = game + QStringLiteral("/save1.fts");
        const QByteArray old = Pattern(10000, 71);
        QVERIFY(QDir().mkpath(game));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(WriteWholeFile(save, old));
        QVERIFY(Chown(game, kNobody, kNobody));
        QVERIFY(Chown(data, kNobody, kNobody));
        if (ownSave)
            QVERIFY(Chown(save, kNobody, kNobody));
        QVERIFY(Chmod(save, ownSave ? 0444 : 0644));
        const ChildOutcome child = RunForked([&] {
            if (!DropToNobody())
                return 90;
            UseDataFolder(data);
            SaveImage saveImage;
            BackUpCopier copier;
            SaveGuard guard;
            saveImage.SetFileName(save);
            if (!saveImage.Load())
                return 91;
            guard.Remember(saveImage);
            saveImage.WriteByte(1, 1);
            Answers answers;
            int problems = 0;
            if (guard.Write(saveImage, copier, answers.Make()) != SaveGuard::Outcome::Failed)
                ++problems;
            if (saveImage.ErrMsg() != kCreateFailed.arg(save)) {
                Report(saveImage.ErrMsg());
                ++problems;
            }
            if (answers.changedAsked.size() + answers.backUpAsked != 0)
                ++problems;
            return problems;
        });
        QVERIFY2(child.Failure().isEmpty(), qPrintable(child.Failure()));
        QCOMPARE(ReadWholeFile(save), old);
        const struct stat info = StatOf(save);
        QCOMPARE(info.st_uid, ownSave ? kNobody : uid_t(0));
        QCOMPARE(info.st_mode & 07777, mode_t(ownSave ? 0444 : 0644));
    }
};

QTEST_APPLESS_MAIN(TestSaveGuardFaults)
#include "SaveGuardFaultsTest.moc"
