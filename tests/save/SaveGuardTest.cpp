// The guarded write: the change check, its questions, the .BAK, the history copy and the save.
#include "save/SaveGuard.h"
#include "ScriptedAnswers.h"

#include "platform/FileIdentity.h"
#include "save/BackUpCopier.h"
#include "save/ChangedBytes.h"
#include "save/SaveHistory.h"
#include "save/SaveImage.h"

#include "BytePattern.h"
#include "FixtureFiles.h"
#include "HistoryContents.h"
#include "SkipOnWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class OtherProgram {
    // Four bytes change and the size does not, so a comparison of sizes would miss it.
    WroteInPlace,
    Grew,
    // The bytes are the same but the file is another one. This still counts as a change, unlike
    // the same bytes written again into the loaded file.
    ReplacedSame,
    ReplacedOther,
    Deleted,
    // The link leads to a file outside the game folder, which must be neither read into a copy nor
    // written through.
    LinkAppeared,
    FolderAppeared
};

} // namespace
// Stands outside the unnamed namespace because the macro specialises a Qt template at global
// scope, and before the class because addColumn and QFETCH there need the type registered.
Q_DECLARE_METATYPE(OtherProgram)

class TestSaveGuard : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // files left by another.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Sends the history into the temporary folder instead of the user's own. The folder "data"
        // is named here but not created, which lets some tests put a plain file in its place and
        // so make the history impossible.
        qputenv("XDG_DATA_HOME", QFile::encodeName(pathOf(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(pathOf(QStringLiteral("game"))));
        save_ = pathOf(QStringLiteral("game/save1.fts"));
        backUp_ = pathOf(QStringLiteral("game/save1.BAK"));
        // Also the expected content of the first .BAK and of the first history version in most
        // tests, so it is not changed after this.
        original_ = Pattern(4096, 1);
        QVERIFY(WriteWholeFile(save_, original_));
    }

    void unchangedFileIsWrittenWithoutAQuestion_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::addColumn<bool>("sameBytesAgain");
        QTest::newRow("untouched") << false << false;
        QTest::newRow("touched") << true << false;
        QTest::newRow("the same bytes written again in place") << false << true;
    }
    void unchangedFileIsWrittenWithoutAQuestion()
    {
        QFETCH(bool, touch);
        QFETCH(bool, sameBytesAgain);
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        if (touch) {
            QFile file(save_);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // An hour ahead, so the modification time surely differs from the remembered one while
            // the bytes do not. A changed time alone must not lead to a question.
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600),
                                     QFileDevice::FileModificationTime));
        }
        if (sameBytesAgain)
            QVERIFY(WriteWholeFile(save_, original_));
        QCOMPARE(guard.Check(), SaveGuard::DiskState::Unchanged);

        // The value comes first and the offset second: byte 10 becomes 0xAB. The image then has
        // something to write that the .BAK can be told apart from.
        image.WriteByte(0xAB, 10);
        ScriptedAnswers script;
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Written);
        QCOMPARE(script.changedAsked, QStringList());
        QCOMPARE(script.backUpAsked, 0);
        QVERIFY(guard.BackedUp());
        QVERIFY(guard.KeptInHistory());
        QCOMPARE(ReadWholeFile(save_), image.Bytes());
        // The copies hold what was on disk before the write, not what was written.
        QCOMPARE(ReadWholeFile(backUp_), original_);
        QCOMPARE(HistoryOf(save_), QList<QByteArray>{original_});
        // The history lists its versions oldest first, so the one just kept is the last.
        QCOMPARE(guard.KeptVersion(), SaveHistory(save_).Versions().constLast().name);
        // Remembered now: the written content, no longer the loaded one. A
        // touch makes the next check read the file again and find it.
        {
            QFile file(save_);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(7200),
                                     QFileDevice::FileModificationTime));
        }
        QCOMPARE(guard.Check(), SaveGuard::DiskState::Unchanged);

        // The written file is remembered: the next write asks nothing either,
        // and the history now also holds the first write's result.
        const QByteArray first = image.Bytes();
        image.WriteByte(0xCD, 11);
        QCOMPARE(guard.Check(), SaveGuard::DiskState::Unchanged);
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Written);
        // The script is the one used for the first write and its list only grows, so an empty list
        // here covers both writes.
        QCOMPARE(script.changedAsked, QStringList());
        QCOMPARE(ReadWholeFile(backUp_), first);
        QCOMPARE(HistoryOf(save_), (QList<QByteArray>{original_, first}));
        // Hidden names are listed too, so a temporary file left behind by either write would show
        // up as a third entry.
        QCOMPARE(QDir(pathOf(QStringLiteral("game")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("save1.BAK"), QStringLiteral("save1.fts")}));
    }

    void changedOnDiskAsksFirst_data()
    {
        QTest::addColumn<OtherProgram>("other");
        QTest::addColumn<bool>("overwrite");
        // Carried as int and compared as int below, since only OtherProgram is registered as a
        // metatype here.
        QTest::addColumn<int>("state");
        const struct {
            const char *name;
            OtherProgram other;
            SaveGuard::DiskState state;
        } rows[] = {
            {"the game wrote in place", OtherProgram::WroteInPlace, SaveGuard::DiskState::Changed},
            {"the game made it longer", OtherProgram::Grew, SaveGuard::DiskState::Changed},
            {"replaced by a copy of itself", OtherProgram::ReplacedSame, SaveGuard::DiskState::Changed},
            {"replaced by another file", OtherProgram::ReplacedOther, SaveGuard::DiskState::Changed},
            {"deleted", OtherProgram::Deleted, SaveGuard::DiskState::Gone},
            {"swapped for a link", OtherProgram::LinkAppeared, SaveGuard::DiskState::Changed},
            {"swapped for a folder", OtherProgram::FolderAppeared, SaveGuard::DiskState::Changed},
        };
        // Seven changes with two answers each give fourteen rows, named for instance "deleted,
        // no".
        for (const auto &row : rows) {
            for (bool overwrite : {true, false})
                QTest::addRow("%s, %s", row.name, overwrite ? "yes" : "no")
                    << row.other << overwrite << int(row.state);
        }
    }
    void changedOnDiskAsksFirst()
    {
        QFETCH(OtherProgram, other);
        QFETCH(bool, overwrite);
        QFETCH(int, state);
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        // Changed before the other program acts, so the image holds an edit the user could lose
        // while the disk holds one the other program could lose.
        image.WriteByte(0x5A, 100);

        // Lies outside the game folder and is compared after the write in every row, though only
        // the link row could lead a write to it.
        const QString secret = pathOf(QStringLiteral("secret.key"));
        const QByteArray secretBytes("a private key");
        QVERIFY(WriteWholeFile(secret, secretBytes));
        // As long as the loaded save, so for a replacement by another file the size gives no hint.
        // The cases below set it to whatever the name should hold afterwards.
        QByteArray others = Pattern(4096, 2);
        switch (other) {
        case OtherProgram::WroteInPlace: {
            // The block ends the file's life, which closes it and brings the four bytes to disk
            // before the guard looks.
            QFile file(save_);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(5));
            QVERIFY(file.write("game") == 4);
            others = original_;
            // The same edit in memory: bytes 5 to 8 become "game" and the length stays 4096.
            others.replace(5, 4, "game");
            break;
        }
        case OtherProgram::Grew:
            // 4096 bytes and four more make 4100, with the loaded content unchanged at the front.
            others = original_ + "more";
            QVERIFY(WriteWholeFile(save_, others));
            break;
        case OtherProgram::ReplacedSame:
        case OtherProgram::ReplacedOther: {
            if (other == OtherProgram::ReplacedSame)
                others = original_;
            // Written while the save still exists, so the two are surely different files. Were the
            // save removed first, the file system might give its file number to the new one, and
            // the replacement could look like the old file.
            const QString fresh = pathOf(QStringLiteral("game/fresh"));
            QVERIFY(WriteWholeFile(fresh, others));
            // QFile::rename does not replace an existing file, so the name has to be freed first.
            QVERIFY(QFile::remove(save_));
            QVERIFY(QFile::rename(fresh, save_));
            break;
        }
        case OtherProgram::Deleted: QVERIFY(QFile::remove(save_)); break;
        case OtherProgram::LinkAppeared:
            SKIP_ON_WINDOWS("a link there is a shortcut file on Windows, no link the system follows");
            QVERIFY(QFile::remove(save_));
            QVERIFY(QFile::link(secret, save_));
            break;
        case OtherProgram::FolderAppeared:
            QVERIFY(QFile::remove(save_));
            QVERIFY(QDir().mkdir(save_));
            break;
        }
        // Asked before Write, and must not settle anything by itself: Write below still has to ask
        // its question.
        QCOMPARE(int(guard.Check()), state);

        ScriptedAnswers script;
        script.overwrite = overwrite;
        const SaveGuard::Outcome outcome = guard.Write(image, copier, script.Make());
        // The whole list is compared, so this means one question, about this path, and no second
        // one after the answer.
        QCOMPARE(script.changedAsked, QStringList{save_});
        // Where the save is gone, or a link or folder stands there, no copy is made, and that must
        // not bring up a second question about a missing backup.
        QCOMPARE(script.backUpAsked, 0);
        QCOMPARE(ReadWholeFile(secret), secretBytes);
        // True where an ordinary file still stands at the name, so there is content of another
        // program's to keep or to leave alone.
        const bool plainFile = other != OtherProgram::Deleted && other != OtherProgram::LinkAppeared
                               && other != OtherProgram::FolderAppeared;
        if (!overwrite) {
            // Nothing written, nothing backed up.
            QCOMPARE(outcome, SaveGuard::Outcome::Declined);
            QVERIFY(!QFileInfo::exists(backUp_));
            QCOMPARE(HistoryOf(save_), QList<QByteArray>());
            if (plainFile)
                QCOMPARE(ReadWholeFile(save_), others);
            if (other == OtherProgram::LinkAppeared)
                QVERIFY(QFileInfo(save_).isSymLink());
            // The question comes again at the next write.
            QCOMPARE(int(guard.Check()), state);
            return;
        }
        // A yes cannot turn a folder into a file: the save fails with a message naming the path,
        // and the folder stays.
        if (other == OtherProgram::FolderAppeared) {
            QCOMPARE(outcome, SaveGuard::Outcome::Failed);
            QCOMPARE(image.ErrMsg(), QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(save_));
            QVERIFY(QFileInfo(save_).isDir());
            return;
        }
        QCOMPARE(outcome, SaveGuard::Outcome::Written);
        QCOMPARE(ReadWholeFile(save_), image.Bytes());
        // The link itself was replaced by a plain file; together with the unchanged secret this
        // shows the write did not go through it.
        QVERIFY(!QFileInfo(save_).isSymLink());
        if (plainFile) {
            // The other program's version is kept, in the .BAK and the history.
            QCOMPARE(ReadWholeFile(backUp_), others);
            QCOMPARE(HistoryOf(save_), QList<QByteArray>{others});
        } else {
            // A link's target is never read: no .BAK, no history of it.
            QVERIFY(!QFileInfo::exists(backUp_));
            QCOMPARE(HistoryOf(save_), QList<QByteArray>());
        }
        // After a successful write the guard remembers the new file, also where it had to replace
        // something else, so the same change is not asked about twice.
        QCOMPARE(guard.Check(), SaveGuard::DiskState::Unchanged);
    }

    // A link that was already there when the save was loaded is the user's choice, so writes go to
    // its target and keep the link. Only a link that changes later counts as a change on disk.
    void aLinkPickedAtLoadStays()
    {
        SKIP_ON_WINDOWS(
            "links and permission bits are Linux's; on Windows QFile::link makes a shortcut file");
        QVERIFY(QDir().mkpath(pathOf(QStringLiteral("real"))));
        const QString target = pathOf(QStringLiteral("real/data.fts"));
        QVERIFY(QFile::rename(save_, target));
        // A mode unlike the usual default, so that a target created anew without taking over the
        // old mode would be noticed.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(target, save_));
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        QCOMPARE(guard.WritePath(image), QFileInfo(target).canonicalFilePath());
        // The second round shows that the guard's own write through the link is remembered and not
        // taken for a change. The byte written is 1 and then 2, so the rounds differ.
        for (int round = 0; round < 2; ++round) {
            const QByteArray before = image.Bytes();
            image.WriteByte(quint8(round + 1), 20);
            ScriptedAnswers script;
            QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Written);
            QCOMPARE(script.changedAsked, QStringList());
            QVERIFY(QFileInfo(save_).isSymLink());
            QCOMPARE(QFileInfo(save_).symLinkTarget(), target);
            QCOMPARE(ReadWholeFile(target), image.Bytes());
            // Qt reports the current user's rights in the digit 0x0700 besides the owner's in
            // 0x7000, and the mask drops that digit. Read and write for the owner and read for the
            // group are 0x4000, 0x2000 and 0x0040, so 0x6040 is expected.
            QCOMPARE(QFile::permissions(target) & 0x7077,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
            // The .BAK stands beside the name the user picked.
            QCOMPARE(ReadWholeFile(backUp_), before);
            QVERIFY(!QFileInfo(backUp_).isSymLink());
        }
        // The loaded content and the first round's result; the second round's result is the save
        // itself and not yet a version.
        QCOMPARE(HistoryOf(save_).size(), 2);

        // The link turned to another file since: asked, and yes replaces the
        // link itself; the file it leads to now is not touched.
        const QString elsewhere = pathOf(QStringLiteral("real/other.fts"));
        QVERIFY(WriteWholeFile(elsewhere, "other"));
        QVERIFY(QFile::remove(save_));
        QVERIFY(QFile::link(elsewhere, save_));
        QCOMPARE(guard.Check(), SaveGuard::DiskState::Changed);
        // The remembered target no longer applies once the link leads elsewhere, so the path to
        // write is the picked name and not the new target.
        QCOMPARE(guard.WritePath(image), save_);
        ScriptedAnswers yes;
        yes.overwrite = true;
        QCOMPARE(guard.Write(image, copier, yes.Make()), SaveGuard::Outcome::Written);
        QCOMPARE(yes.changedAsked, QStringList{save_});
        QVERIFY(!QFileInfo(save_).isSymLink());
        QCOMPARE(ReadWholeFile(save_), image.Bytes());
        QCOMPARE(ReadWholeFile(elsewhere), QByteArray("other"));
    }

    void aLinkAtTheBackUpNameIsReplaced()
    {
        SKIP_ON_WINDOWS(
            "links and permission bits are Linux's; on Windows QFile::link makes a shortcut file");
        const QString victim = pathOf(QStringLiteral("victim.txt"));
        const QByteArray victimBytes("the victim's own file");
        QVERIFY(WriteWholeFile(victim, victimBytes));
        // Set up before the write, so a copy that simply opened the .BAK name for writing would
        // follow the link and overwrite the victim.
        QVERIFY(QFile::link(victim, backUp_));
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(save_, mode));
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        image.WriteByte(1, 1);
        ScriptedAnswers script;
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Written);
        QCOMPARE(ReadWholeFile(victim), victimBytes);
        QVERIFY(!QFileInfo(backUp_).isSymLink());
        QCOMPARE(ReadWholeFile(backUp_), original_);
        // The .BAK takes the save's mode, so a copy is not readable by more users than the save
        // is. The mask leaves out the digit for the current user.
        QCOMPARE(QFile::permissions(backUp_) & 0x7077, mode);
        QCOMPARE(QFile::permissions(save_) & 0x7077, mode);
    }

    void noBackUpAndNoHistoryAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void noBackUpAndNoHistoryAsks()
    {
        QFETCH(bool, answer);
        // The .BAK name is a folder, and the data folder's place a file.
        QVERIFY(QDir().mkdir(backUp_));
        QVERIFY(WriteWholeFile(pathOf(QStringLiteral("data")), "no folder"));
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        image.WriteByte(7, 7);
        ScriptedAnswers script;
        script.withoutBackUp = answer;
        const SaveGuard::Outcome outcome = guard.Write(image, copier, script.Make());
        // One question covers both failed copies, and it is asked before the save is touched, as
        // the "no" row shows.
        QCOMPARE(script.backUpAsked, 1);
        QVERIFY(!guard.BackedUp());
        QVERIFY(!guard.KeptInHistory());
        QCOMPARE(guard.KeptVersion(), QString());
        QCOMPARE(outcome, answer ? SaveGuard::Outcome::Written : SaveGuard::Outcome::Declined);
        QCOMPARE(ReadWholeFile(save_), answer ? image.Bytes() : original_);
        QVERIFY(QFileInfo(backUp_).isDir());
        QCOMPARE(copier.ErrMsg(), QStringLiteral("バックアップ処理でエラーが発生しました。"));
    }

    // The .BAK alone is not enough: once it is replaced by the next write,
    // the state it held would be kept nowhere, so the user is asked.
    void aVersionNotKeptAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void aVersionNotKeptAsks()
    {
        QFETCH(bool, answer);
        // Only the history is blocked here; the .BAK name is free, so exactly one of the two
        // copies succeeds.
        QVERIFY(WriteWholeFile(pathOf(QStringLiteral("data")), "no folder"));
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        image.WriteByte(7, 7);
        ScriptedAnswers script;
        script.withoutVersion = answer;
        const SaveGuard::Outcome outcome = guard.Write(image, copier, script.Make());
        QCOMPARE(script.versionAsked, 1);
        QCOMPARE(script.backUpAsked, 0);
        // Holds for both answers: the .BAK is made before the question, so it is there even when
        // the user then declines.
        QVERIFY(guard.BackedUp());
        QVERIFY(!guard.KeptInHistory());
        QCOMPARE(outcome, answer ? SaveGuard::Outcome::Written : SaveGuard::Outcome::Declined);
        QCOMPARE(ReadWholeFile(save_), answer ? image.Bytes() : original_);
        QCOMPARE(ReadWholeFile(backUp_), original_);
    }

    // The history copy alone is enough; a name that trimmed would name
    // another file gets no .BAK at all, and its history is still kept.
    void oneCopyIsEnough_data()
    {
        QTest::addColumn<bool>("historyRefused");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("backUp");
        QTest::newRow("no .BAK for a name ending in a blank")
            << false << QStringLiteral("save1.fts ") << false;
    }
    void oneCopyIsEnough()
    {
        QFETCH(bool, historyRefused);
        QFETCH(QString, name);
        QFETCH(bool, backUp);
        if (name.endsWith(u' '))
            SKIP_ON_WINDOWS(
                "Windows itself takes a name's last blank away: \"save1.fts \" is save1.fts there");
        if (historyRefused)
            QVERIFY(WriteWholeFile(pathOf(QStringLiteral("data")), "no folder"));
        const QString path = pathOf(QStringLiteral("game/") + name);
        QVERIFY(WriteWholeFile(path, original_));
        // Content of its own at save1.BAK, where the trimmed name would lead. Reading it back
        // unchanged proves that the write did not take that file for its own .BAK.
        const QByteArray neighbour("save1.BAK of the trimmed name");
        if (!backUp)
            QVERIFY(WriteWholeFile(backUp_, neighbour));
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        // Done by hand because the load helper always takes the default save, not the path under
        // test.
        image.SetFileName(path);
        QVERIFY(image.Load());
        guard.Remember(image);
        image.WriteByte(9, 9);
        ScriptedAnswers script;
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Written);
        QCOMPARE(script.backUpAsked, 0);
        QCOMPARE(guard.BackedUp(), backUp);
        QCOMPARE(guard.KeptInHistory(), !historyRefused);
        QCOMPARE(ReadWholeFile(backUp_), backUp ? original_ : neighbour);
        QCOMPARE(ReadWholeFile(path), image.Bytes());
    }

    // A name of 255 bytes loads and writes, with its .BAK and its history.
    void aSaveNamedWith255Bytes()
    {
        // 251 letters of one byte each and the four bytes of ".fts" make 255, the usual limit for
        // a file name on Linux. Any longer name derived from it, such as one with a suffix added,
        // could not be created.
        const QString stem = pathOf(QStringLiteral("game/") + QString(251, u'n'));
        const QString path = stem + QStringLiteral(".fts");
        QCOMPARE(QFile::encodeName(QFileInfo(path).fileName()).size(), 255);
        QVERIFY(WriteWholeFile(path, original_));
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        image.SetFileName(path);
        QVERIFY(image.Load());
        guard.Remember(image);
        image.WriteByte(2, 2);
        ScriptedAnswers script;
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Written);
        QCOMPARE(ReadWholeFile(path), image.Bytes());
        // The .BAK ending takes the place of ".fts" rather than following it, so this name is 255
        // bytes long as well.
        QCOMPARE(ReadWholeFile(stem + QStringLiteral(".BAK")), original_);
        QCOMPARE(HistoryOf(path), QList<QByteArray>{original_});
        QCOMPARE(script.backUpAsked, 0);
    }

    void prepareRunsAfterTheCopiesAndMayStop()
    {
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        ScriptedAnswers script;
        bool copiesBefore = false;
        // Looks at the disk from inside the write, the only moment that shows the copies exist
        // before the save. It also edits the image, which must not reach the disk once it returns
        // false.
        const auto stop = [&] {
            copiesBefore = QFileInfo::exists(backUp_) && HistoryOf(save_).size() == 1;
            image.WriteByte(3, 3);
            return false;
        };
        QCOMPARE(guard.Write(image, copier, script.Make(), stop), SaveGuard::Outcome::Declined);
        QVERIFY(copiesBefore);
        QCOMPARE(ReadWholeFile(save_), original_);
        // The stopped write left the save as it was loaded, so this one finds no change and writes
        // the byte set by the prepare step before.
        QCOMPARE(guard.Write(image, copier, script.Make(), [] { return true; }),
                 SaveGuard::Outcome::Written);
        QCOMPARE(ReadWholeFile(save_), image.Bytes());
        // A failure thrown by prepare passes on, and nothing is written.
        image.WriteByte(4, 4);
        // The return type is spelled out because a body that only throws would be deduced as
        // returning nothing, which is no answer to whether to go on.
        QVERIFY_THROWS_EXCEPTION(int,
                                 guard.Write(image, copier, script.Make(), []() -> bool { throw 1; }));
        QVERIFY(ReadWholeFile(save_) != image.Bytes());
    }

    // Without Remember there is nothing to compare with, so even a file that did change counts as
    // unchanged. The copies are still made, and they hold what is on disk, not what the image once
    // loaded.
    void aGuardThatRemembersNothingAsksNothing()
    {
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        image.SetFileName(save_);
        QVERIFY(image.Load());
        QVERIFY(WriteWholeFile(save_, Pattern(4096, 3)));
        QCOMPARE(guard.Check(), SaveGuard::DiskState::Unchanged);
        ScriptedAnswers script;
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Written);
        QCOMPARE(script.changedAsked, QStringList());
        QCOMPARE(ReadWholeFile(backUp_), Pattern(4096, 3));
        // Another name than the remembered one: not that file's memory.
        load(image, guard);
        // The guard remembers save1.fts while the image is now called save2.fts. That file does
        // not exist, yet its absence is not reported as a change, because the memory belongs to
        // the other name.
        image.SetFileName(pathOf(QStringLiteral("game/save2.fts")));
        QCOMPARE(guard.WritePath(image), image.FileName());
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Written);
        QCOMPARE(script.changedAsked, QStringList());
        // The first write put the unedited image back over the changed file, so the load after it
        // read the original bytes, and these land under the new name.
        QCOMPARE(ReadWholeFile(image.FileName()), original_);
    }

    // What the name holds is looked at again just before the rename: a file
    // or a link put there after the copies (here by prepare, the last step
    // before the save) is a change on disk, asked about, and never what the
    // write goes into. Yes copies that file as it is, then writes.
    void aSwapBeforeTheRenameIsAChange_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("answer");
        QTest::newRow("another file, no") << false << false;
        QTest::newRow("another file, yes") << false << true;
        QTest::newRow("a link, no") << true << false;
        QTest::newRow("a link, yes") << true << true;
    }
    void aSwapBeforeTheRenameIsAChange()
    {
        QFETCH(bool, link);
        QFETCH(bool, answer);
        // The save stays open for its copies, and Windows keeps a name whose
        // file is open: nothing can be put there until the write is over.
        SKIP_ON_WINDOWS("Windows keeps the name of an open file until it is closed");
        const QString victim = pathOf(QStringLiteral("victim"));
        const QByteArray secret("another file of the user's");
        QVERIFY(WriteWholeFile(victim, secret));
        const QByteArray other = Pattern(4096, 5);
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        image.WriteByte(7, 7);
        ScriptedAnswers script;
        script.overwrite = answer;
        int prepared = 0;
        // The prepare step serves as the moment of the swap: the change check and the first copies
        // are done, the rename is still to come. Its result is true when the swap worked, which
        // lets the write go on.
        const SaveGuard::Outcome outcome = guard.Write(image, copier, script.Make(), [&] {
            ++prepared;
            // No QVERIFY here, since that macro returns without a value and this function has to
            // give a bool. A swap that failed shows in the checks below.
            QFile::remove(save_);
            if (link)
                return QFile::link(victim, save_);
            return WriteWholeFile(save_, other);
        });
        // Once even when the answer is yes: after the question the write goes on without preparing
        // the image a second time.
        QCOMPARE(prepared, 1);
        QCOMPARE(script.changedAsked, QStringList{save_});
        QCOMPARE(ReadWholeFile(victim), secret);
        QCOMPARE(outcome, answer ? SaveGuard::Outcome::Written : SaveGuard::Outcome::Declined);
        if (!answer) {
            // A no leaves whatever was put at the name, link or file, exactly as it stands.
            QCOMPARE(QFileInfo(save_).isSymLink(), link);
            if (!link)
                QCOMPARE(ReadWholeFile(save_), other);
            return;
        }
        QVERIFY(!QFileInfo(save_).isSymLink());
        QCOMPARE(ReadWholeFile(save_), image.Bytes());
        // The file found at the name is the one backed up; a link is not read.
        if (!link) {
            // The copy made before the swap held the loaded content; the yes makes a second copy,
            // which replaces it in the .BAK.
            QCOMPARE(ReadWholeFile(backUp_), other);
            // Only the last version is compared, because the loaded content was already kept
            // before the swap and stands ahead of it.
            QCOMPARE(HistoryOf(save_).last(), other);
        }
    }

    // A folder on the way swapped for a link to another folder after the
    // load: not the file that was loaded, whatever stands there.
    void aFolderSwappedForALinkIsAChange()
    {
        SKIP_ON_WINDOWS("a link there is a shortcut file on Windows, no link the system follows");
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        image.WriteByte(7, 7);
        QVERIFY(QDir().mkpath(pathOf(QStringLiteral("elsewhere"))));
        // The same name and the same bytes as the loaded save, so neither the path nor the content
        // gives the swap away; only which file it is does.
        QVERIFY(WriteWholeFile(pathOf(QStringLiteral("elsewhere/save1.fts")), original_));
        QVERIFY(QDir().rename(pathOf(QStringLiteral("game")), pathOf(QStringLiteral("moved"))));
        QVERIFY(QFile::link(pathOf(QStringLiteral("elsewhere")), pathOf(QStringLiteral("game"))));
        ScriptedAnswers script;
        // The script is left at its default answer, which declines, so both the file behind the
        // link and the moved original must stay as they were.
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Declined);
        QCOMPARE(script.changedAsked, QStringList{save_});
        QCOMPARE(ReadWholeFile(pathOf(QStringLiteral("elsewhere/save1.fts"))), original_);
        QCOMPARE(ReadWholeFile(pathOf(QStringLiteral("moved/save1.fts"))), original_);
    }

    void aFailedSaveKeepsTheMemory()
    {
        SaveImage image;
        BackUpCopier copier;
        SaveGuard guard;
        load(image, guard);
        image.WriteByte(1, 1);
        // A folder at the name is something a yes cannot replace, which makes the save fail after
        // the question was answered.
        QVERIFY(QFile::remove(save_));
        QVERIFY(QDir().mkdir(save_));
        ScriptedAnswers script;
        script.overwrite = true;
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Failed);
        QCOMPARE(image.ErrMsg(), QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(save_));
        // Still the loaded file's memory: the folder there is a change, and
        // the next write asks again before it goes over it.
        QCOMPARE(guard.Check(), SaveGuard::DiskState::Changed);
        script.overwrite = false;
        // The script adds to this list with every question, so it is emptied to count those of the
        // second write alone.
        script.changedAsked.clear();
        QCOMPARE(guard.Write(image, copier, script.Make()), SaveGuard::Outcome::Declined);
        QCOMPARE(script.changedAsked, QStringList{save_});
    }

    // Each write leaves records that chain: every version names the next,
    // the newest names the save with the file the write left, as the system
    // tells it afterwards (on both systems), and the changes each holds are
    // exactly those between its content and the next.
    void theRecordsChainEachVersionToWhatCameAfter()
    {
        QList<QByteArray> contents{original_};
        // Image, copier and guard are new in every round, as in separate sessions, so the chain
        // can only come from what the history holds on disk.
        for (int i = 0; i < 3; ++i) {
            SaveImage image;
            BackUpCopier copier;
            SaveGuard guard;
            load(image, guard);
            QByteArray bytes = image.Bytes();
            // Flips two bits of byte 100, 101 or 102. An exclusive or with a value other than zero
            // always changes the byte, so no round writes content equal to the one before.
            bytes[100 + i] = char(bytes.at(100 + i) ^ 0x21);
            image.SetBytes(bytes);
            // No answers are supplied, since nothing else touches the save and no question may
            // come up.
            QCOMPARE(guard.Write(image, copier, SaveGuard::Answers()), SaveGuard::Outcome::Written);
            contents << bytes;
        }
        const SaveHistory history(save_);
        QList<SaveHistory::Record> records;
        const QList<SaveVersion> versions = history.VersionsAndRecords(records);
        // Three writes keep the three contents before them. The fourth entry of contents is the
        // save itself, so the list is one longer than the versions.
        QCOMPARE(versions.size(), 3);
        QCOMPARE(records.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const SaveHistory::Record &record = records.at(i);
            QCOMPARE(record.name, versions.at(i).name);
            QVERIFY(record.HoldsFor(versions.at(i).identity));
            // For i of 0 and 1 this is the following version's name; for 2 there is none, and the
            // record points to the save instead.
            QCOMPARE(record.nextName, i + 1 < 3 ? versions.at(i + 1).name : SaveHistory::kToSave);
            // For the last record this compares contents 2 and 3, that is the newest version with
            // what the save holds now.
            QCOMPARE(history.ChangesOf(record),
                     ChangedBytes::Between(contents.at(i), contents.at(i + 1)));
        }
        QVERIFY(IdentityAt(history.SavePath()).LooksUnchangedFrom(records.last().became));
    }

private:
    // The name has to be set before Load, and Remember comes right after it so that the guard
    // knows the file as it was read. A QVERIFY that fails here ends this helper only, not the test
    // that called it.
    void load(SaveImage &image, SaveGuard &guard)
    {
        image.SetFileName(save_);
        QVERIFY(image.Load());
        guard.Remember(image);
    }
    QString pathOf(const QString &name) const { return dir_->filePath(name); }
    // Deletes the folder and all in it when init replaces it or the test object goes away.
    std::unique_ptr<QTemporaryDir> dir_;
    QString save_;
    QString backUp_;
    QByteArray original_;
};

// The tests need an application object but no window system, so they also run where there is no
// display.
QTEST_GUILESS_MAIN(TestSaveGuard)
#include "SaveGuardTest.moc"
