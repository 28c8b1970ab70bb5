// ファイル書き込み and what stands between the window and the file: the
// question before another program's change is overwritten, the question when
// no backup could be made, the history copy, and a save through a link.
#include "EditorDriver.h"
#include "HistoryContents.h"
#include "SaveFixture.h"

#include "SkipOnWindows.h"
#include "save/SaveHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kWritten = QStringLiteral("データを書き換えました。");
const QString kCaption = QStringLiteral("KORVANE ～since 2047～");
// %1 takes the save's path, filled in with arg() where the text is compared.
const QString kChanged =
    QStringLiteral("ファイル %1 は読み込んだ後に変更されています。上書きしますか？");
const QString kNoBackUp = QStringLiteral("バックアップを作成できませんでした。それでも書き込みますか？");
const QString kNoVersion = QStringLiteral("以前の版を残せませんでした。それでも書き込みますか？");
const QString kWrittenWithoutBackUp =
    QStringLiteral("データを書き換えました。（.BAK は更新できませんでした。以前の版は残しました）");
constexpr unsigned kFlags =
    0x134; // MessageFlag::YesNo | MessageFlag::IconWarning | MessageFlag::DefaultButton2

// Asks the hook afresh on every call, so a call made after another write also sees the messages
// that write added.
QList<ShownMessage> Shown()
{
    return MessageHook::Shown();
}

enum class Game { Wrote, Replaced, Deleted };
} // namespace
// At global scope because the macro specialises a Qt template, which can't be done inside the
// unnamed namespace. The data column of type Game and its QFETCH depend on it.
Q_DECLARE_METATYPE(Game)

class TestEditorWriteQuestions : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row, so each row starts with an empty history, which the
    // exact lists compared below need. It also undoes the XDG_DATA_HOME that two of the tests
    // point at a place of their own.
    void init()
    {
        data_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_->path()));
    }

    void writeKeepsTheFileInTheHistoryWithoutAQuestion()
    {
        // Made before the fixture and the editor, so destroyed after them: the hooks stay in place
        // until the window is gone.
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(false);
        editor.Load(save.path);
        editor.boxes[0]->setText(QStringLiteral("12"));
        editor.Write();
        const QByteArray first = save.OnDisk();
        editor.boxes[0]->setText(QStringLiteral("13"));
        editor.Write();
        QCOMPARE(Shown().size(), 2);
        for (const ShownMessage &message : Shown())
            QCOMPARE(message.text, kWritten);
        // Oldest first, each write adds the version it replaced: the first write the loaded file,
        // the second the file with 12 in it. The .BAK holds one version, so just the latter is
        // left there.
        QCOMPARE(HistoryOf(save.path), (QList<QByteArray>{save.original, first}));
        QCOMPARE(ReadWholeFile(save.BackUp()), first);
    }

    void changedOnDiskAsks_data()
    {
        QTest::addColumn<Game>("game");
        QTest::addColumn<bool>("yes");
        for (bool yes : {true, false}) {
            const char *answer = yes ? "はい" : "いいえ";
            QTest::addRow("the game wrote, %s", answer) << Game::Wrote << yes;
            QTest::addRow("the file replaced, %s", answer) << Game::Replaced << yes;
            QTest::addRow("the file deleted, %s", answer) << Game::Deleted << yes;
        }
    }
    // Loads, edits, changes the file outside the editor, then writes. The edit comes before the
    // change so that the No branch can show the box still holding 42.
    void changedOnDiskAsks()
    {
        QFETCH(Game, game);
        QFETCH(bool, yes);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(false);
        editor.Load(save.path);
        editor.boxes[0]->setText(QStringLiteral("42"));

        QByteArray games = save.original;
        // The filler at 5000 is (5000 * 7 + 3) & 0xFF = 0xBB, so 0x11 is a real change of content
        // while the length stays the same.
        PutByte(games, 5000, 0x11);
        if (game == Game::Wrote) {
            QVERIFY(WriteWholeFile(save.path, games));
        } else if (game == Game::Replaced) {
            const QString fresh = save.dir.filePath(QStringLiteral("fresh"));
            QVERIFY(WriteWholeFile(fresh, games));
            // The old file has to go first: QFile::rename refuses a target that exists.
            QVERIFY(QFile::remove(save.path));
            QVERIFY(QFile::rename(fresh, save.path));
        } else {
            QVERIFY(QFile::remove(save.path));
        }
        // Queued ahead of the write, since the question comes up and is answered inside Write().
        MessageHook::QueueAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
        editor.Write();

        // A failed QVERIFY leaves the test, so the indexing below is not reached with an empty
        // list.
        QVERIFY(Shown().size() >= 1);
        QCOMPARE(Shown()[0].kind, ShownMessage::Box);
        QCOMPARE(Shown()[0].text, kChanged.arg(save.path));
        QCOMPARE(Shown()[0].caption, kCaption);
        QCOMPARE(Shown()[0].flags, kFlags);
        if (!yes) {
            // Nothing written or backed up; the window keeps its values.
            QCOMPARE(Shown().size(), 1);
            // A deleted file must not come back after a No, so reading it gives nothing; in the
            // other two cases the other program's bytes stand untouched.
            QCOMPARE(ReadWholeFile(save.path), game == Game::Deleted ? QByteArray() : games);
            QVERIFY(!QFileInfo::exists(save.BackUp()));
            QCOMPARE(HistoryOf(save.path), QList<QByteArray>());
            QCOMPARE(editor.boxes[0]->text(), QStringLiteral("42"));
            return;
        }
        // No backup question, not even for a file that is gone.
        QCOMPARE(Shown().size(), 2);
        QCOMPARE(Shown()[1].kind, ShownMessage::Plain);
        QCOMPARE(Shown()[1].text, kWritten);
        // A Yes writes the image from the load plus the edit, not a merge: byte 31,
        // CharacterBase(0), becomes 42, and the 0x11 at 5000 is overwritten with the loaded 0xBB.
        QByteArray expected = save.original;
        PutByte(expected, CharacterBase(0), 42);
        QCOMPARE(save.OnDisk(), expected);
        if (game != Game::Deleted) {
            // The game's version is kept, in the .BAK and the history.
            QCOMPARE(ReadWholeFile(save.BackUp()), games);
            QCOMPARE(HistoryOf(save.path), QList<QByteArray>{games});
        } else {
            // With no file on disk at the write there was nothing to copy.
            QVERIFY(!QFileInfo::exists(save.BackUp()));
        }

        // Written, the file is this window's again: no question next time.
        MessageHook::Clear();
        editor.Write();
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, kWritten);
    }

    // Moves the modification time a day ahead and leaves the bytes alone: the question must hang
    // on the content, not on the time.
    void aTouchAsksNothing()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(true);
        editor.Load(save.path);
        QFile file(save.path);
        // setFileTime needs an open file, and ReadWrite opens it without truncating.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(1),
                                 QFileDevice::FileModificationTime));
        file.close();
        editor.Write();
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, kWritten);
        // An unedited round trip gives the same bytes here because ValidImage keeps every mecha
        // type byte within the type list.
        QCOMPARE(save.OnDisk(), save.original);
    }

    void noBackUpAndNoHistoryAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("はい") << true;
        QTest::newRow("いいえ") << false;
    }
    void noBackUpAndNoHistoryAsks()
    {
        QFETCH(bool, yes);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        // The .BAK's place is a folder and the history's a file.
        QVERIFY(QDir().mkdir(save.BackUp()));
        const QString data = data_->filePath(QStringLiteral("taken"));
        // No folder can be made beneath a plain file, so a history under this XDG_DATA_HOME has
        // nowhere to go. This must be set after init(), which points the variable at a usable
        // folder.
        QVERIFY(WriteWholeFile(data, "a file"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        EditorDriver editor(false);
        editor.Load(save.path);
        editor.boxes[1]->setText(QStringLiteral("9"));
        MessageHook::QueueAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
        editor.Write();
        QVERIFY(Shown().size() >= 1);
        QCOMPARE(Shown()[0].text, kNoBackUp);
        QCOMPARE(Shown()[0].caption, kCaption);
        QCOMPARE(Shown()[0].flags, kFlags);
        if (yes) {
            // Both copies failed, yet one question covers them, and after a Yes the plain message
            // follows rather than the one about the .BAK.
            QCOMPARE(Shown().size(), 2);
            QCOMPARE(Shown()[1].text, kWritten);
            // The second box is the byte after the first: 31 + 1 = 32. The filler there is 227, so
            // writing 9 shows up as exactly one difference.
            QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{CharacterBase(0) + 1});
        } else {
            QCOMPARE(Shown().size(), 1);
            QCOMPARE(save.OnDisk(), save.original);
        }
        // Whatever the answer, the folder in the .BAK's place is neither removed nor replaced.
        QVERIFY(QFileInfo(save.BackUp()).isDir());
    }

    // The .BAK made but no earlier version kept (the history's place a file,
    // or a folder others can write, named first): asked, いいえ the default.
    void noVersionAsks_data()
    {
        QTest::addColumn<bool>("unsafe");
        QTest::addColumn<bool>("yes");
        for (bool unsafe : {false, true}) {
            QTest::addRow("%s, はい", unsafe ? "a place others can write" : "no place")
                << unsafe << true;
            QTest::addRow("%s, いいえ", unsafe ? "a place others can write" : "no place")
                << unsafe << false;
        }
    }
    void noVersionAsks()
    {
        QFETCH(bool, unsafe);
        QFETCH(bool, yes);
        if (unsafe)
            SKIP_ON_WINDOWS("the profile's folders are the user's by their access lists on Windows");
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        const QString data = data_->filePath(QStringLiteral("taken"));
        if (unsafe) {
            QVERIFY(QDir().mkdir(data));
            // 0x7777 sets read, write and execute for owner, user, group and others, which makes
            // the folder one that others can write.
            QVERIFY(QFile::setPermissions(data, QFileDevice::Permissions(0x7777)));
        } else {
            QVERIFY(WriteWholeFile(data, "a file"));
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        EditorDriver editor(false);
        editor.Load(save.path);
        editor.boxes[1]->setText(QStringLiteral("9"));
        // Answers are used in the order queued: the message naming the folder comes first and
        // takes Ok, then the question takes はい or いいえ.
        if (unsafe)
            MessageHook::QueueAnswer(MessageAnswer::Ok);
        MessageHook::QueueAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
        editor.Write();
        // Index of the question among the messages: 0 when the place is a file, 1 when the message
        // about the folder precedes it.
        int at = 0;
        if (unsafe) {
            QVERIFY(Shown().size() >= 1);
            // The canonical path, as the message names the folder with links resolved and the
            // temporary folder may itself be reached through one.
            QVERIFY2(Shown()[0].text.contains(QFileInfo(data).canonicalFilePath()),
                     qPrintable(Shown()[0].text));
            at = 1;
        }
        QVERIFY(Shown().size() >= at + 1);
        QCOMPARE(Shown()[at].text, kNoVersion);
        QCOMPARE(Shown()[at].caption, kCaption);
        QCOMPARE(Shown()[at].flags, kFlags);
        // Checked for both answers: the .BAK is already made when the question is asked, so a No
        // leaves it there beside the unchanged save.
        QCOMPARE(ReadWholeFile(save.BackUp()), save.original);
        if (yes) {
            QCOMPARE(Shown().size(), at + 2);
            QCOMPARE(Shown()[at + 1].text, kWritten);
            QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{CharacterBase(0) + 1});
        } else {
            QCOMPARE(Shown().size(), at + 1);
            QCOMPARE(save.OnDisk(), save.original);
        }
    }

    // The version kept but the .BAK not replaced: written, and told so.
    void aBackUpNotReplacedIsTold()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        QVERIFY(QDir().mkdir(save.BackUp()));
        EditorDriver editor(false);
        editor.Load(save.path);
        editor.boxes[1]->setText(QStringLiteral("9"));
        // No answer is queued, because a version in the history is enough to go on without asking;
        // the failed .BAK just changes the closing message.
        editor.Write();
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, kWrittenWithoutBackUp);
        QCOMPARE(HistoryOf(save.path), QList<QByteArray>{save.original});
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{CharacterBase(0) + 1});
    }

    // A save picked through a link: the link stays, the file it led to at
    // the load is written, and the .BAK stands beside the link.
    void aLinkPickedAtTheLoadStays()
    {
        SKIP_ON_WINDOWS("links are Linux's; on Windows QFile::link makes a shortcut file");
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        const QString link = save.dir.filePath(QStringLiteral("save2.fts"));
        QVERIFY(QFile::link(save.path, link));
        EditorDriver editor(false);
        editor.Load(link);
        editor.boxes[0]->setText(QStringLiteral("5"));
        editor.Write();
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, kWritten);
        // A save that renamed a new file over the picked path would turn the link into a regular
        // file and leave save1.fts as it was.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{CharacterBase(0)});
        QCOMPARE(ReadWholeFile(save.dir.filePath(QStringLiteral("save2.BAK"))), save.original);
        // The backup takes its name from the picked path, so save2.BAK exists and save1.BAK must
        // not.
        QVERIFY(!QFileInfo::exists(save.BackUp()));
    }

private:
    // Kept as a member so that the folder XDG_DATA_HOME names lasts through the whole test; init()
    // replaces it for the next one.
    std::unique_ptr<QTemporaryDir> data_;
};

QTEST_MAIN(TestEditorWriteQuestions)
#include "EditorWriteQuestionsTest.moc"
