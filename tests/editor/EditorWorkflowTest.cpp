// The road of one edit and every handler of the two editor windows, driven
// through their buttons, boxes and tabs with the dialogs scripted.
#include "EditorDriver.h"
#include "ModalPoller.h"
#include "PlacementStore.h"

#include "SkipOnWindows.h"
#include "about/AboutBox.h"
#include "editor/HelpGuide.h"
#include "platform/AppTitle.h"
#include "save/SaveImage.h"
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {

// The tests compare these texts letter for letter. This one belongs to the three character fields
// and to mobility, while the 0 to 999 text below belongs to durability alone.
const QString kRange99 = QStringLiteral("値が無効です。有効値は（0～99）です。");
const QString kRange999 = QStringLiteral("値が無効です。有効値は（0～999）です。");
const QString kWritten = QStringLiteral("データを書き換えました。");

QList<ShownMessage> Shown()
{
    return MessageHook::Shown();
}

// Leaves out range boxes and error reports, so an empty result doesn't mean that nothing was
// shown. Tests that must rule out each kind of message look at Shown() instead.
QStringList PlainTexts()
{
    QStringList texts;
    for (const ShownMessage &m : MessageHook::Shown()) {
        if (m.kind == ShownMessage::Plain)
            texts.append(m.text);
    }
    return texts;
}

} // namespace

// Each test takes a window from window() or loaded(), acts through the driver, then checks the
// recorded messages and the bytes on disk. The disk checks mostly go through Differences, which
// names the changed positions, so a stray write to another slot fails the test as surely as a
// missing one. The fixtures are members rather than locals of the tests, so that cleanup() decides
// the order in which they go.
class TestEditorWorkflow : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first init(), so what is installed here serves all the tests and is
    // not part of what cleanup() undoes.
    void initTestCase()
    {
        RegisterFontSubstitutions();
        InstallEditorHelp();
    }
    // Every test has the dialogs scripted; the window and the save it makes
    // go before the hooks do.
    void init() { hooks_ = std::make_unique<ScopedEditorHooks>(); }
    // QtTest calls this after each data row as well, and also when a QCOMPARE has failed and
    // returned early from the test. A failed row therefore leaves no window, file or queued answer
    // to the next one.
    void cleanup()
    {
        // The window goes before the save, because the file it has loaded lies in the folder that
        // the save owns.
        editor_.reset();
        save_.reset();
        hooks_.reset();
    }

    // Follows a value from the box into the image on a tab change, and from the image to the disk
    // on a write. The write happens while slot 5 is shown, so the 77 can only come from what
    // Pick(5) stored for slot 0.
    void roadOfOneEditChangesLevelOfSlot0Only()
    {
        auto [save, editor] = loaded(false);
        QCOMPARE(editor.Form().StatusPanelText(), save.path);
        // The window is never shown in this test, so isVisible() would be false whatever the load
        // did. isVisibleTo() tells whether the tabs would appear once the window is shown.
        QVERIFY(editor.tabs->isVisibleTo(&editor.Form()));
        QVERIFY(editor.buttons[1]->isEnabled());
        QVERIFY(editor.buttons[2]->isEnabled());
        QCOMPARE(editor.tabs->CurrentIndex(), 0);
        // The three fields of a character are single bytes side by side: slot 0 has them at 31, 32
        // and 33. Slots are 30 bytes apart, so the Level of slot 5 is at 31 + 5 * 30 = 181.
        for (int field = 0; field < 3; ++field)
            QCOMPARE(editor.boxes[field]->text(), QString::number(quint8(save.original[31 + field])));

        editor.boxes[0]->setText(QStringLiteral("77"));
        editor.Leave(0);
        editor.Pick(5);
        QCOMPARE(editor.Form().ShownTab(), 5);
        QCOMPARE(editor.boxes[0]->text(), QString::number(quint8(save.original[181])));

        editor.Write();
        QCOMPARE(PlainTexts(), QStringList{kWritten});
        const QByteArray written = save.OnDisk();
        QCOMPARE(written.size(), save.original.size());
        QCOMPARE(Differences(save.original, written), QList<int>{31});
        QCOMPARE(int(quint8(written[31])), 77);
        // The backup holds the file as it stood before the write, not the new content.
        QCOMPARE(ReadWholeFile(save.BackUp()), save.original);
    }

    // No tab is changed and no box is left after the typing, so Write() itself has to store the
    // shown slot before it saves.
    void levelOfSlot5ChangesByte181Only()
    {
        auto [save, editor] = loaded(false);
        editor.Pick(5);
        editor.boxes[0]->setText(QStringLiteral("12"));
        editor.Write();
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{181});
        QCOMPARE(int(quint8(save.OnDisk()[181])), 12);
    }

    // Durability takes two bytes with the low one first: 500 is 0x01F4, so 0xF4 lands at base + 20
    // and 0x01 at base + 21. The type is the byte at the base itself and mobility the one at base
    // + 22.
    void mechaFieldsLandAtTheirPositions()
    {
        auto [save, editor] = loaded(true);
        editor.Pick(31);
        editor.type->setCurrentIndex(7);
        editor.boxes[1]->setText(QStringLiteral("500"));
        editor.boxes[2]->setText(QStringLiteral("42"));
        // Leaving slot 31 stores it. The write that follows then has slot 0 on screen and must
        // still carry the edits of slot 31.
        editor.Pick(0);
        editor.Write();
        const int base = MechaBase(31);
        // All four positions are expected to differ, so the bytes ValidImage() puts there must not
        // happen to equal the new ones. Keep this in mind when changing the values here or in the
        // image.
        QCOMPARE(Differences(save.original, save.OnDisk()),
                 (QList<int>{base, base + 20, base + 21, base + 22}));
        const QByteArray written = save.OnDisk();
        QCOMPARE(int(quint8(written[base])), 7);
        QCOMPARE(int(quint8(written[base + 20])), 0xF4);
        QCOMPARE(int(quint8(written[base + 21])), 0x01);
        QCOMPARE(int(quint8(written[base + 22])), 42);
    }

    // A refused value is replaced by "0" in the box, while an accepted one keeps its text exactly
    // as typed, blanks and "$" included: " 42 " stays " 42 " and "$1F", which is 31, stays "$1F".
    // Both edges of the ranges have rows, such as 99 against 100 and 999 against 1000.
    void rangeCheckOnLeavingABox_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: none shown
        QTest::addColumn<QString>("after");
        QTest::newRow("Level 150") << false << 0 << "150" << kRange99 << "0";
        QTest::newRow("Level 99") << false << 0 << "99" << QString() << "99";
        QTest::newRow("Level 0") << false << 0 << "0" << QString() << "0";
        QTest::newRow("Level 42 with blanks") << false << 0 << " 42 " << QString() << " 42 ";
        QTest::newRow("Level 200 left unchanged") << false << 0 << "200" << kRange99 << "0";
        QTest::newRow("Exp -1") << false << 1 << "-1" << kRange99 << "0";
        QTest::newRow("command power 100") << false << 2 << "100" << kRange99 << "0";
        QTest::newRow("command power $1F") << false << 2 << "$1F" << QString() << "$1F";
        QTest::newRow("durability 1000") << true << 1 << "1000" << kRange999 << "0";
        QTest::newRow("durability 999") << true << 1 << "999" << QString() << "999";
        QTest::newRow("durability -1") << true << 1 << "-1" << kRange999 << "0";
        QTest::newRow("mobility 100") << true << 2 << "100" << kRange99 << "0";
        QTest::newRow("mobility 99") << true << 2 << "99" << QString() << "99";
    }
    void rangeCheckOnLeavingABox()
    {
        QFETCH(bool, mecha);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, after);
        auto [save, editor] = loaded(mecha);
        editor.boxes[field]->setText(text);
        editor.Leave(field);

        if (message.isEmpty()) {
            QVERIFY(Shown().isEmpty());
        } else {
            QCOMPARE(Shown().size(), 1);
            QCOMPARE(Shown()[0].kind, ShownMessage::Box);
            QCOMPARE(Shown()[0].text, message);
            QCOMPARE(Shown()[0].caption, QStringLiteral("入力確認"));
            QCOMPARE(Shown()[0].flags, 0x40u);
        }
        QCOMPARE(editor.boxes[field]->text(), after);
        // The check never touches the save image.
        editor.Clear();
        // Clear() has just filled the boxes from the image again. Had leaving the box stored
        // anything, the value would have come back into the box and this write would carry it to
        // the disk.
        editor.Write();
        QCOMPARE(save.OnDisk(), save.original);
    }

    // Text that can't be read as an integer is handled apart from the range check: it gives an
    // error report instead of a box, and the text stays for the user to correct instead of turning
    // into "0". The report quotes the text without its outer blanks, so "  1.5 " is named as
    // '1.5'. An empty box counts as no integer, not as zero.
    void textThatIsNoIntegerGoesToTheErrorReport_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("report");
        QTest::newRow("abc") << false << "abc"
                             << "'abc' は整数ではありません.";
        QTest::newRow("empty") << false << ""
                               << "'' は整数ではありません.";
        QTest::newRow("trimmed in the text") << true << "  1.5 "
                                             << "'1.5' は整数ではありません.";
    }
    void textThatIsNoIntegerGoesToTheErrorReport()
    {
        QFETCH(bool, mecha);
        QFETCH(QString, text);
        QFETCH(QString, report);
        auto [save, editor] = loaded(mecha);
        editor.boxes[1]->setText(text);
        editor.Leave(1);
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].kind, ShownMessage::ErrorReport);
        QCOMPARE(Shown()[0].text, report);
        QCOMPARE(Shown()[0].caption, ApplicationTitle());
        QCOMPARE(Shown()[0].flags, 0x10u);
        QCOMPARE(editor.boxes[1]->text(), text);
    }

    // The boxes are never left through Leave() here, so the 0 to 99 check doesn't run and only the
    // store's own limit, the width of the byte, applies. That is why 255 goes through, though
    // leaving the box with it would be refused.
    void boxTextsAreStoredAsTheirIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("$1F") << "$1F" << 31;
        QTest::newRow("0x20") << "0x20" << 32;
        QTest::newRow("blanks and a tab") << "\t 7 " << 7;
        QTest::newRow("plus sign") << "+5" << 5;
        QTest::newRow("255 fits the byte") << "255" << 255;
    }
    void boxTextsAreStoredAsTheirIntegers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        auto [save, editor] = loaded(false);
        editor.boxes[1]->setText(text);
        // The tab change stores slot 0, whose second field is at 31 + 1 = 32.
        editor.Pick(1);
        QVERIFY(Shown().isEmpty());
        editor.Write();
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{32});
        QCOMPARE(int(quint8(save.OnDisk()[32])), value);
    }

    void unchangedRoundTripOfEverySlotGivesTheSameFile_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::newRow("characters") << false;
        QTest::newRow("mecha") << true;
    }
    // Each Pick() stores the slot on screen before it shows the next, so the loop stores slots 0
    // to 30 and the return to tab 0 stores slot 31. Every slot thus goes from bytes to box text
    // and back. An unchanged image is still written and backed up, with the usual message.
    void unchangedRoundTripOfEverySlotGivesTheSameFile()
    {
        QFETCH(bool, mecha);
        auto [save, editor] = loaded(mecha);
        for (int tab = 1; tab < 32; ++tab) {
            editor.Pick(tab);
            QCOMPARE(editor.Form().ShownTab(), tab);
        }
        editor.Pick(0);
        editor.Write();
        QCOMPARE(PlainTexts(), QStringList{kWritten});
        QCOMPARE(save.OnDisk(), save.original);
        QCOMPARE(ReadWholeFile(save.BackUp()), save.original);
    }

    // The entry range binds what the user types and leaves, not what the file already holds. A
    // Level of 200 or a durability of 10000 must survive being shown and stored, or merely looking
    // at a slot would alter the save. 10000 is 0x2710, hence the bytes 0x10 and 0x27.
    void valuesAboveTheEntryRangeGoBackUntouched()
    {
        QByteArray image = ValidImage();
        PutByte(image, CharacterBase(0), 200);
        PutWord(image, MechaBase(3) + 20, 10000); // bytes 10 27
        auto [save, characters] = loaded(false, image);
        QCOMPARE(characters.boxes[0]->text(), QStringLiteral("200"));
        // Going away and back stores slot 0 and reads it again, and the write stores it once more,
        // so the 200 passes through the box text twice.
        characters.Pick(1);
        characters.Pick(0);
        characters.Write();
        QCOMPARE(save.OnDisk(), image);

        // A local driver, because window(true) would replace the member and destroy the window
        // that characters refers to.
        EditorDriver mecha(true);
        mecha.Load(save.path);
        mecha.Pick(3);
        QCOMPARE(mecha.boxes[1]->text(), QStringLiteral("10000"));
        mecha.Pick(4);
        mecha.Pick(3);
        mecha.Write();
        QCOMPARE(save.OnDisk(), image);
        QCOMPARE(int(quint8(save.OnDisk()[MechaBase(3) + 20])), 0x10);
        QCOMPARE(int(quint8(save.OnDisk()[MechaBase(3) + 21])), 0x27);
    }

    // The list has an entry for each of the bytes 0 to 28. From 29 on nothing is selected, which
    // shows as index -1 and an empty text, and the load still succeeds.
    void typeByteSelectsItsEntry_data()
    {
        QTest::addColumn<int>("typeByte");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shownText");
        QTest::newRow("0") << 0 << 0 << "×";
        QTest::newRow("28") << 28 << 28 << "28";
        QTest::newRow("29") << 29 << -1 << "";
        QTest::newRow("255") << 255 << -1 << "";
    }
    void typeByteSelectsItsEntry()
    {
        QFETCH(int, typeByte);
        QFETCH(int, index);
        QFETCH(QString, shownText);
        QByteArray image = ValidImage();
        PutByte(image, MechaBase(6), typeByte);
        PutWord(image, MechaBase(6) + 20, 512);
        PutByte(image, MechaBase(6) + 22, 33);
        auto [save, editor] = loaded(true, image);
        editor.Pick(6);
        QCOMPARE(editor.type->currentIndex(), index);
        QCOMPARE(editor.type->currentText(), shownText);
        QCOMPARE(editor.boxes[1]->text(), QStringLiteral("512"));
        QCOMPARE(editor.boxes[2]->text(), QStringLiteral("33"));
        // Stored and written with nothing picked: the byte goes back as read.
        editor.Pick(7);
        editor.Pick(6);
        // The index -1 must not be stored as a type. Cut to a byte it would be 255, which the row
        // for 255 could not notice but the row for 29 does.
        editor.Write();
        QCOMPARE(save.OnDisk(), image);
    }

    // Clear() goes back to the image in memory, not to the file on disk. The 60 was stored by a
    // tab change and so comes back, while the 70 was only in the box and is lost.
    void clearShowsTheImageAgain()
    {
        auto [save, editor] = loaded(false);
        const QString level = editor.boxes[0]->text();
        editor.boxes[0]->setText(QStringLiteral("50"));
        editor.Clear();
        QCOMPARE(editor.boxes[0]->text(), level);

        // A value an earlier tab change stored stays stored.
        editor.boxes[0]->setText(QStringLiteral("60"));
        // Leaving slot 0 puts the 60 into the image, and coming back shows it from there.
        editor.Pick(1);
        editor.Pick(0);
        editor.boxes[0]->setText(QStringLiteral("70"));
        editor.Clear();
        QCOMPARE(editor.boxes[0]->text(), QStringLiteral("60"));
    }

    // There is one backup file and each write replaces it. After the second write it holds the
    // result of the first, with Level 10, and the content from before both writes is no longer in
    // it.
    void twoWritesInARowLeaveTheFirstResultInTheBackUp()
    {
        auto [save, editor] = loaded(false);
        editor.boxes[0]->setText(QStringLiteral("10"));
        editor.Write();
        const QByteArray first = save.OnDisk();
        editor.boxes[0]->setText(QStringLiteral("20"));
        editor.Write();
        QCOMPARE(PlainTexts(), (QStringList{kWritten, kWritten}));
        QCOMPARE(ReadWholeFile(save.BackUp()), first);
        QCOMPARE(int(quint8(first[31])), 10);
        QCOMPARE(int(quint8(save.OnDisk()[31])), 20);
    }

    // A cancelled dialog changes nothing and tells nothing.
    void cancelledDialogOnTheFirstLoadKeepsTheNoFileState()
    {
        EditorDriver &editor = window(false);
        // An empty path stands for a dialog that the user cancelled.
        editor.ShowAndLoad(QString());
        QCOMPARE(editor.Form().StatusPanelText(), QString());
        QCOMPARE(Shown().size(), 0);
        // The window is on screen here, so isVisible() does tell whether the tabs are hidden.
        QVERIFY(!editor.tabs->isVisible());
        QVERIFY(!editor.buttons[1]->isEnabled());
        QVERIFY(!editor.buttons[2]->isEnabled());
        QCOMPARE(OpenDialog::Hook::FiltersShown(),
                 QStringList{QStringLiteral("セーブデータ（Save*.fts）|save*.fts")});
    }

    void cancelledDialogAfterALoadKeepsTheFileAndItsEdits_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::newRow("characters") << false;
        QTest::newRow("mecha") << true;
    }
    // The question about unwritten edits comes before the dialog. Answering Yes there must not yet
    // drop anything, because the user can still cancel: path, tab, box text and the mark for
    // unwritten edits all have to outlast it.
    void cancelledDialogAfterALoadKeepsTheFileAndItsEdits()
    {
        QFETCH(bool, mecha);
        auto [save, editor] = loaded(mecha);
        editor.Form().show();
        const int field = mecha ? 2 : 0; // Level; mobility
        // A tab other than the first, so that a fall back to slot 0 would be noticed.
        editor.Pick(3);
        editor.boxes[field]->setText(QStringLiteral("42"));
        MessageHook::QueueAnswer(MessageAnswer::Yes); // the edits may go, then the dialog is cancelled
        editor.Load(QString());
        QCOMPARE(PlainTexts(), QStringList());
        QCOMPARE(editor.Form().StatusPanelText(), save.path);
        QVERIFY(editor.tabs->isVisible());
        QCOMPARE(editor.tabs->CurrentIndex(), 3);
        QCOMPARE(editor.boxes[field]->text(), QStringLiteral("42"));
        QVERIFY(editor.Form().HasUnwrittenEdits());
        // The loaded file is still the one a write goes to.
        MessageHook::Clear();
        editor.Write();
        QCOMPARE(PlainTexts(), QStringList{kWritten});
        // Mobility lies 22 bytes into its slot, while Level is the first byte of its own.
        const int at = mecha ? MechaBase(3) + 22 : CharacterBase(3);
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{at});
        QCOMPARE(int(quint8(save.OnDisk()[at])), 42);
        // A second cancel in a row: the same.
        editor.Load(QString());
        // No answer is queued for this second cancel, since the write above has already brought
        // the edits to the disk.
        editor.Write();
        QCOMPARE(PlainTexts(), (QStringList{kWritten, kWritten}));
    }

    // After a load that failed, the earlier file must not be written under the new name, nor the
    // old one be overwritten. The write button stays enabled, so the refusal has to come from the
    // write itself, as a plain message.
    void failedLoadAfterASuccessNeverWrites()
    {
        auto [save, editor] = loaded(false);
        const QString missing = save.dir.filePath(QStringLiteral("save2.fts"));
        editor.boxes[0]->setText(QStringLiteral("77"));
        MessageHook::QueueAnswer(MessageAnswer::Yes); // the typed 77 may go
        editor.Load(missing);
        MessageHook::Clear();

        QVERIFY(editor.buttons[2]->isEnabled());
        editor.Write();
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].kind, ShownMessage::Plain);
        QVERIFY(Shown()[0].text.contains(QStringLiteral("書き込み")));
        QCOMPARE(save.OnDisk(), save.original);
        // Hidden files are listed too, so this also rules out a backup, an empty save2.fts or a
        // leftover working file in the folder.
        QCOMPARE(QDir(save.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("save1.fts")});

        // A load that succeeds makes writing possible again.
        editor.Load(save.path);
        editor.boxes[0]->setText(QStringLiteral("78"));
        editor.Write();
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{31});
    }

    // When a store fails, the tab control has already been asked to move, so it must be set back.
    // Otherwise tab 7 would be marked while the boxes still belong to slot 0, and the corrected 11
    // and 12 would land at 241 and 242 instead of 31 and 32.
    void failedTabStoreGoesBackToTheShownTab()
    {
        auto [save, editor] = loaded(false);
        editor.boxes[0]->setText(QStringLiteral("11"));
        editor.boxes[1]->setText(QStringLiteral("abc"));
        editor.Pick(7);
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].kind, ShownMessage::ErrorReport);
        QCOMPARE(Shown()[0].text, QStringLiteral("'abc' は整数ではありません."));
        QCOMPARE(editor.tabs->CurrentIndex(), 0);
        QCOMPARE(editor.Form().ShownTab(), 0);
        QCOMPARE(editor.boxes[1]->text(), QStringLiteral("abc"));

        editor.boxes[1]->setText(QStringLiteral("12"));
        editor.Write();
        // Slot 0 got the boxes; slot 7 was never written to.
        QCOMPARE(Differences(save.original, save.OnDisk()), (QList<int>{31, 32}));
    }

    // The store refuses what the field's bytes can't hold: beyond 255 for a byte, beyond 65535 for
    // durability, and anything negative. The message still names the entry range, not the width.
    // Without this stop 256 would be cut to 0 and 300 to 44.
    void integerOutsideTheFieldWidthStopsTheStore_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("Level 256") << false << 0 << "256" << kRange99;
        QTest::newRow("Exp -1") << false << 1 << "-1" << kRange99;
        QTest::newRow("command power $100") << false << 2 << "$100" << kRange99;
        QTest::newRow("durability 65536") << true << 1 << "65536" << kRange999;
        QTest::newRow("durability -5") << true << 1 << "-5" << kRange999;
        QTest::newRow("mobility 300") << true << 2 << "300" << kRange99;
    }
    void integerOutsideTheFieldWidthStopsTheStore()
    {
        QFETCH(bool, mecha);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto [save, editor] = loaded(mecha);
        // Slot 2 rather than the first, so that staying on the tab can be told from a jump back to
        // tab 0.
        editor.Pick(2);
        editor.boxes[field]->setText(text);

        editor.Pick(9);
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].kind, ShownMessage::Box);
        QCOMPARE(Shown()[0].text, message);
        QCOMPARE(Shown()[0].caption, QStringLiteral("入力確認"));
        QCOMPARE(editor.tabs->CurrentIndex(), 2);
        QCOMPARE(editor.Form().ShownTab(), 2);
        // Unlike the check on leaving a box, a refused store leaves the typed text as it is.
        QCOMPARE(editor.boxes[field]->text(), text);

        MessageHook::Clear();
        // The write has to store the shown slot first, so it meets the same refusal and stops
        // before it touches the file.
        editor.Write();
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, message);
        QVERIFY(!PlainTexts().contains(kWritten));
        QCOMPARE(save.OnDisk(), save.original);
    }

    // Each window asks only for the length its own fields need. The last character slot begins at
    // 31 + 31 * 30 = 961 and its third field is at 963, so 964 bytes are enough and 963 are one
    // too few.
    void shortFileLoadsWithANotice_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("notice");
        QTest::newRow("mecha, 1000 bytes") << true << 1000 << true;
        QTest::newRow("mecha, one byte short") << true << 28161 << true;
        QTest::newRow("mecha, just long enough") << true << 28162 << false;
        // The shown slot 0 lies inside: its write keeps the length, a later slot's does not.
        QTest::newRow("mecha, slot 0 inside, later slots past the end") << true << 27100 << true;
        QTest::newRow("characters, one byte short") << false << 963 << true;
        QTest::newRow("characters, just long enough") << false << 964 << false;
        // The character fields all lie before the mecha table: a write of
        // them never makes this file longer, so nothing is said.
        QTest::newRow("characters, short of the mecha table") << false << 28161 << false;
    }
    // A short file is not refused: the tabs open in either case, and the notice only warns that a
    // write may make the file longer. Both numbers in the text are checked, the actual size and
    // the one this window needs.
    void shortFileLoadsWithANotice()
    {
        QFETCH(bool, mecha);
        QFETCH(int, size);
        QFETCH(bool, notice);
        auto [save, editor] = loaded(mecha, ValidImage(size));
        QVERIFY(editor.tabs->isVisibleTo(&editor.Form()));
        if (notice) {
            QCOMPARE(PlainTexts().size(), 1);
            QVERIFY(PlainTexts()[0].contains(QString::number(size)));
            QVERIFY(PlainTexts()[0].contains(QStringLiteral("短い")));
            // A write can make the file longer; that of the shown slot need not.
            QCOMPARE(PlainTexts()[0],
                     QStringLiteral("このファイルは %1 バイトしかなく、この画面の項目をすべて収める"
                                    "セーブデータ（%2 バイト以上）より短いファイルです。"
                                    "書き込むと、ファイルが長くなることがあります。")
                         .arg(size)
                         .arg(mecha ? 28162 : 964));
        } else {
            QVERIFY(Shown().isEmpty());
        }
    }

    // The name differs from its neighbour's by a final blank only. If that blank were lost while
    // the backup's name is formed, the write would overwrite the neighbour's backup, so no backup
    // is made and the message says so.
    void nameEndingInABlankNeverBacksUpAnotherFile()
    {
        SKIP_ON_WINDOWS(
            "Windows itself takes a name's last blank away: \"save1.fts \" is save1.fts there");
        SaveFixture neighbour(ValidImage());
        // A text no save could contain, so that any write over this backup shows in the comparison
        // at the end.
        const QByteArray neighbourBackUp("the neighbour's own backup");
        WriteWholeFile(neighbour.BackUp(), neighbourBackUp);
        const QString blankEnded = neighbour.path + QLatin1Char(' ');
        QByteArray other = ValidImage();
        // Sets the two saves apart, so that loading or writing the neighbour by mistake would not
        // go unnoticed.
        PutByte(other, CharacterBase(0), 7);
        WriteWholeFile(blankEnded, other);

        EditorDriver &editor = window(false);
        editor.Load(blankEnded);
        editor.boxes[0]->setText(QStringLiteral("9"));
        editor.Write();
        // No .BAK for such a name, and the report says so: the history has it.
        QCOMPARE(PlainTexts().last(),
                 QStringLiteral(
                     "データを書き換えました。（.BAK は更新できませんでした。以前の版は残しました）"));
        QCOMPARE(Differences(other, ReadWholeFile(blankEnded)), QList<int>{CharacterBase(0)});
        QCOMPARE(ReadWholeFile(neighbour.BackUp()), neighbourBackUp);
        QCOMPARE(neighbour.OnDisk(), neighbour.original);
    }

    // Byte 29 selects no entry, so a wheel step that reached the list could pick one and the next
    // write would replace the byte. Scrolling over the list without having focused it must leave
    // the type alone.
    void wheelOverTheTypeListWithoutFocusChangesNoType()
    {
        QByteArray image = ValidImage();
        PutByte(image, MechaBase(0), 29);
        auto [save, editor] = loaded(true, image);
        QCOMPARE(editor.type->currentIndex(), -1);
        QVERIFY(!editor.type->hasFocus());
        // An angle of -120 is one notch of an ordinary mouse wheel, turned towards the user.
        QWheelEvent wheel(QPointF(5, 5), editor.type->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.type, &wheel);
        QCOMPARE(editor.type->currentIndex(), -1);
        editor.Write();
        QCOMPARE(save.OnDisk(), image);
    }

    // A folder in the file's place makes the write fail without relying on permissions, which a
    // privileged user would not be held by. Once the folder is gone, the same edit must go through
    // without being typed again.
    void saveFailureShowsTheImageErrorAndKeepsTheEdits()
    {
        auto [save, editor] = loaded(false);
        editor.boxes[0]->setText(QStringLiteral("66"));
        QVERIFY(QFile::remove(save.path));
        QVERIFY(QDir().mkdir(save.path)); // the file's place is now a folder
        MessageHook::Clear();
        MessageHook::QueueAnswer(MessageAnswer::Yes); // over what stands there now
        editor.Write();
        QCOMPARE(PlainTexts().size(), 1);
        // The user is shown the image's own error text, unaltered and as the one plain message.
        QCOMPARE(PlainTexts()[0], editor.Form().Image().ErrMsg());
        QVERIFY(!PlainTexts().contains(kWritten));

        QVERIFY(QDir().rmdir(save.path));
        MessageHook::Clear();
        MessageHook::QueueAnswer(MessageAnswer::Yes); // the file is gone since the load
        editor.Write();
        QCOMPARE(PlainTexts(), QStringList{kWritten});
        // Nothing was left on disk to read from, so the whole file, and not just the changed byte,
        // has come from memory.
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{31});
    }

    // A new file keeps the chosen tab but must refill its boxes. The 88 exists only in slot 4 of
    // the second save, so it shows that both the slot and the image are the right ones.
    void laterLoadShowsTheSelectedTab()
    {
        SaveFixture first(ValidImage());
        QByteArray other = ValidImage();
        PutByte(other, CharacterBase(4), 88);
        SaveFixture second(other, QStringLiteral("save2.fts"));
        EditorDriver &editor = window(false);
        editor.Load(first.path);
        editor.Pick(4);
        editor.Load(second.path);
        QCOMPARE(editor.tabs->CurrentIndex(), 4);
        QCOMPARE(editor.Form().ShownTab(), 4);
        QCOMPARE(editor.boxes[0]->text(), QStringLiteral("88"));
    }

    void helpAsksContext1OfTheFileBesideTheProgram()
    {
        EditorDriver &editor = window(true);
        editor.buttons[3]->click();
        const QList<HelpRequest> requests = HelpLayer::Hook::Requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].context, 1);
        // The program's path with ".HLP" for its extension; the Linux test
        // binary has none.
        QString program = QCoreApplication::applicationFilePath();
        // Only a lower-case ".exe" is taken off here, before ".HLP" is added.
        if (program.endsWith(QLatin1String(".exe")))
            program.chop(4);
        QCOMPARE(requests[0].helpFile, program + QStringLiteral(".HLP"));
        QVERIFY(HelpLayer::GuideText().contains(QStringLiteral("ファイル読み込み")));
    }

    // Only the extension of the last path part is replaced, and a name without one just gets
    // ".HLP" added. The dot in the folder "k.v1" must not be taken for the start of an extension,
    // which would give "/opt/k.HLP".
    void helpFileNameKeepsDriveDirectoryAndName_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("help");
        QTest::newRow("windows") << "C:\\TOOLS\\EDIT.EXE"
                                 << "C:\\TOOLS\\EDIT.HLP";
        QTest::newRow("build tree") << "/work/build/korvane"
                                    << "/work/build/korvane.HLP";
        QTest::newRow("dots in the folder") << "/opt/k.v1/korvane.bin"
                                            << "/opt/k.v1/korvane.HLP";
    }
    void helpFileNameKeepsDriveDirectoryAndName()
    {
        QFETCH(QString, program);
        QFETCH(QString, help);
        QCOMPARE(HelpFileFor(program), help);
    }

    void aboutOpensTheAboutBoxOwnedByTheEditor()
    {
        EditorDriver &editor = window(false);
        editor.Form().show();
        QWidget *seenOwner = nullptr;
        // The about box is modal, so the click below doesn't return until it is closed. The poller
        // must be running before the click, or the test would hang there.
        ModalPoller closer([&](QWidget *modal) {
            auto *about = qobject_cast<AboutBox *>(modal);
            if (about == nullptr)
                return;
            seenOwner = about->parentWidget();
            about->close();
        });
        closer.Start();
        editor.buttons[4]->click();
        closer.Stop();
        // If no about box came up, seenOwner is still null and this fails as well.
        QCOMPARE(seenOwner, static_cast<QWidget *>(&editor.Form()));
        // The closed box must not stay behind as a child of the editor, or one more would gather
        // with each click.
        QVERIFY(editor.Form().findChildren<AboutBox *>().isEmpty());
    }

    void backClosesAndStoresThePlacement_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("characters") << false << QByteArray("\\KORVAN_E\\UNIT2]");
        QTest::newRow("mecha") << true << QByteArray("\\KORVAN_E\\UNIT3]");
    }
    // Each window keeps its placement under a key of its own, so closing one doesn't move the
    // other. Nothing was edited, so the window closes without a question.
    void backClosesAndStoresThePlacement()
    {
        QFETCH(bool, mecha);
        QFETCH(QByteArray, key);
        EditorDriver &editor = window(mecha);
        editor.Form().show();
        editor.buttons[5]->click();
        QVERIFY(!editor.Form().isVisible());
        QVERIFY(Shown().isEmpty());
        QVERIFY(StoredPlacements().toUtf8().contains(key));
    }

    void leavingABoxForAnotherControlRunsTheCheck()
    {
        auto [save, editor] = loaded(false);
        // Keyboard focus is only given to a widget in an active window. Without this the
        // setFocus() calls would bring no focus events and the check would never run.
        QVERIFY(editor.ShowActive());
        editor.boxes[0]->setFocus();
        QVERIFY(editor.boxes[0]->hasFocus());
        editor.boxes[0]->setText(QStringLiteral("150"));

        // The window losing activation is no exit.
        QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // Switching to another program also takes the focus from the box. If that counted as
        // leaving it, the user would get a range message merely for changing windows.
        QApplication::sendEvent(editor.boxes[0], &deactivated);
        QVERIFY(Shown().isEmpty());

        // A real change of focus inside the window, so box 0 gets its focus-out with another
        // reason than the one above.
        editor.boxes[1]->setFocus();
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, kRange99);
        QCOMPARE(editor.boxes[0]->text(), QStringLiteral("0"));
    }

    // One click does two things: it takes the focus from the box, which runs the check, and it
    // asks for another tab. The check has to come first, and when it shows a message the tab
    // change is given up.
    void clickingATabLeavesTheBoxBeforeTheSlotIsStored()
    {
        auto [save, editor] = loaded(false);
        QVERIFY(editor.ShowActive());
        editor.boxes[0]->setFocus();
        editor.boxes[0]->setText(QStringLiteral("150"));

        // The tabs are child widgets of the control, and QTest sends the click to the very widget
        // it is given, so the child under the tab's centre is looked up first.
        QWidget *tab = editor.tabs->childAt(editor.tabs->TabRect(5).center());
        QVERIFY(tab != nullptr);
        QTest::mouseClick(tab, Qt::LeftButton);
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, kRange99);
        // The click that left the box with a message is dropped: the user
        // sees the "0" before the slot is stored.
        QCOMPARE(editor.tabs->CurrentIndex(), 0);
        QCOMPARE(editor.boxes[0]->text(), QStringLiteral("0"));
        QTest::mouseClick(tab, Qt::LeftButton);
        // Still the one message from before: the box now holds "0", which the check accepts, so
        // the second click changes the tab.
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(editor.tabs->CurrentIndex(), 5);
        QCOMPARE(editor.Form().ShownTab(), 5);
        editor.Write();
        // The "0" the check left was what slot 0 stored.
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{31});
        QCOMPARE(int(quint8(save.OnDisk()[31])), 0);
    }

    // The same rule for a button: a click whose press brings up a range message must not also
    // write, or the "0" put in the box would reach the disk before the user had seen it.
    void clickThatLeavesABoxWithAMessageIsDropped()
    {
        auto [save, editor] = loaded(false);
        QVERIFY(editor.ShowActive());
        editor.boxes[0]->setFocus();
        editor.boxes[0]->setText(QStringLiteral("150"));

        QTest::mouseClick(editor.buttons[2], Qt::LeftButton);
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, kRange99);
        // The button must not stay pressed in when its click is dropped.
        QVERIFY(!editor.buttons[2]->isDown());
        QVERIFY(!QFile::exists(save.BackUp()));
        QCOMPARE(save.OnDisk(), save.original);

        QTest::mouseClick(editor.buttons[2], Qt::LeftButton);
        QCOMPARE(PlainTexts(), QStringList{kWritten});
        QCOMPARE(int(quint8(save.OnDisk()[31])), 0);

        // A box left with an accepted value lets the click through.
        MessageHook::Clear();
        editor.boxes[0]->setFocus();
        editor.boxes[0]->setText(QStringLiteral("5"));
        QTest::mouseClick(editor.buttons[2], Qt::LeftButton);
        QCOMPARE(PlainTexts(), QStringList{kWritten});
        QCOMPARE(int(quint8(save.OnDisk()[31])), 5);
    }

    // A message brought up by the Tab key has no click to drop. The mark for dropping one must not
    // outlive the key press, or the user's next, unrelated click would be lost.
    void boxLeftByKeyDropsNoLaterClick()
    {
        QByteArray image = ValidImage();
        PutByte(image, MechaBase(0) + 22, 40); // a mobility the next exit accepts
        auto [save, editor] = loaded(true, image);
        QVERIFY(editor.ShowActive());
        editor.boxes[1]->setFocus();
        editor.boxes[1]->setText(QStringLiteral("1000"));
        QTest::keyClick(editor.boxes[1], Qt::Key_Tab);
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0].text, kRange999);
        QVERIFY(editor.boxes[2]->hasFocus());
        // Lets events still waiting in the queue be handled, so that the click below is a separate
        // step from the key press.
        QCoreApplication::processEvents();

        // This click leaves the mobility box, which holds the 40 set above. A value out of range
        // there would bring up its own message and drop the click for the wrong reason.
        QTest::mouseClick(editor.buttons[2], Qt::LeftButton);
        QCOMPARE(PlainTexts(), QStringList{kWritten});
        QCOMPARE(int(quint8(save.OnDisk()[MechaBase(0) + 20])), 0);
    }

private:
    // The save of a test, in a folder of its own, and the window it was
    // loaded into.
    struct Loaded {
        // These refer to the objects held by save_ and editor_, so the names a test binds stay
        // good until cleanup(), or until the test calls window() or loaded() again.
        SaveFixture &save;
        EditorDriver &editor;
    };

    // A window of the kind (characters or mecha), not shown, nothing loaded.
    EditorDriver &window(bool mecha)
    {
        // Replaces the window of an earlier call and destroys it, so a reference kept from that
        // call must not be used any more.
        editor_ = std::make_unique<EditorDriver>(mecha);
        return *editor_;
    }
    // The same, with a save holding image loaded as ファイル読み込み loads it.
    Loaded loaded(bool mecha, const QByteArray &image = ValidImage())
    {
        // The file must be on disk before the window loads it, so the save is made first.
        save_ = std::make_unique<SaveFixture>(image);
        window(mecha).Load(save_->path);
        return {*save_, *editor_};
    }

    // Members are destroyed in reverse order, so even without cleanup() the window would go first,
    // then the save, then the hooks.
    std::unique_ptr<ScopedEditorHooks> hooks_;
    std::unique_ptr<SaveFixture> save_;
    std::unique_ptr<EditorDriver> editor_;
};

// Makes a main() with a QApplication, which the widgets need. The class with Q_OBJECT stands in
// this source file and not in a header, so its moc output has to be included below it.
QTEST_MAIN(TestEditorWorkflow)
#include "EditorWorkflowTest.moc"
