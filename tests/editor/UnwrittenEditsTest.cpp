// Edits not yet written: what counts as one, the question before they go
// (back, the close box, another load), and the colours that show them.
#include "EditorDriver.h"
#include "PlacementStore.h"

#include "save/SaveImage.h"
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <cmath>

namespace {

// Compared whole, so any change to the editor's wording of the question has to be made here too.
// DiscardQuestions() would otherwise find none.
const QString kDiscard = QStringLiteral("書き込んでいない変更があります。破棄してよろしいですか？");
const QString kCaption = QStringLiteral("KORVANE ～since 2047～");
const QString kWritten = QStringLiteral("データを書き換えました。");

enum class Way { Back, CloseBox, Load };
enum class Answer { NoEdits, Yes, No };

// Picks the question out by its exact text, so a test can count it even where other messages may
// have been shown, as around a failed load.
QList<ShownMessage> DiscardQuestions()
{
    QList<ShownMessage> questions;
    for (const ShownMessage &m : MessageHook::Shown()) {
        if (m.text == kDiscard)
            questions.append(m);
    }
    return questions;
}

// The text is only searched for a "Top" entry, which tells whether a closing window stored its
// placement.
QString HiveText()
{
    return StoredPlacements();
}

void RemoveHive()
{
    ForgetPlacements();
}

// The window system's close box.
void PressCloseBox(QWidget &form)
{
    // There is a window handle only once the form has a native window, so it must have been shown
    // first. A failing QVERIFY returns from this helper alone; the calling test goes on to its own
    // checks.
    QVERIFY(form.windowHandle() != nullptr);
    // Closes the QWindow and not the widget, so the form gets the request as it would from the
    // window system. Events are then processed so that the close, and any question, is over before
    // the caller looks.
    form.windowHandle()->close();
    QCoreApplication::processEvents();
}

// What the user may do in the window before the question, by number.
enum Step {
    // Unscoped, since the rows carry a step as an int column and the test casts it back.
    TabsOnly,             // visit other tabs and come back
    TabsOverUnlistedType, // a mecha slot whose type the list has no entry for
    PickType,             // another entry in the type list
    PickTypeAndStore,     // the same, stored by a tab change
    NoInteger,            // letters in a box
    EmptyBox,             // nothing in a box
    SameValueOtherText,   // the loaded value with blanks and a sign
    TypedBack,            // another value, then the loaded one again
    StoredThenTypedBack,  // another value stored by a tab change, then the loaded one typed
    StoredElsewhere,      // another value stored into a slot no longer shown
    TooLargeForTheField,  // a store would refuse it
    ClearedBeforeAStore,  // another value, then "クリアー"
};

// Leaves the window in the state that the step names. `loaded` must be the text of the same box
// before anything was typed, as the typed-back steps restore it.
void Run(EditorDriver &editor, Step step, const QString &loaded)
{
    // The mecha window has its type list in place 0 and no box there, so its first box is 1.
    // whatCountsAsAnEdit() reads `loaded` by the same rule; the two must stay in step.
    const int box = editor.type != nullptr ? 1 : 0;
    switch (step) {
    case TabsOnly:
    case TabsOverUnlistedType:
        // Goes through the slots to which the unlisted-type row gives its odd types and ends on
        // the first again. Leaving a tab stores its slot, so this shows that a store of untouched
        // values changes nothing.
        for (int tab : {3, 7, 31, 0})
            editor.Pick(tab);
        break;
    case PickType:
    case PickTypeAndStore:
        // Gives a real change whatever was loaded: entry 5 goes to 6, any other entry goes to 5.
        editor.type->setCurrentIndex(editor.type->currentIndex() == 5 ? 6 : 5);
        if (step == PickTypeAndStore) {
            // The first change stores the new type; the second moves on once more, so the edit
            // lies in a slot that is not shown.
            editor.Pick(1);
            editor.Pick(2);
        }
        break;
    case NoInteger: editor.boxes[box]->setText(QStringLiteral("abc")); break;
    case EmptyBox: editor.boxes[box]->setText(QString()); break;
    case SameValueOtherText:
        // A loaded "12" becomes " +12 ". The row expects no edit, so values have to be compared,
        // not texts.
        editor.boxes[box]->setText(QStringLiteral(" +") + loaded + QStringLiteral(" "));
        break;
    case TypedBack:
        // No tab change comes between the two texts, so the other value is not stored.
        editor.boxes[box]->setText(QStringLiteral("1"));
        editor.boxes[box]->setText(loaded);
        break;
    case StoredThenTypedBack:
        // A loaded "1" is replaced by "2", anything else by "1", so the stored value is sure to
        // differ.
        editor.boxes[box]->setText(loaded == QStringLiteral("1") ? QStringLiteral("2")
                                                                 : QStringLiteral("1"));
        // Leaving the tab stores the other value, and coming back shows it. With the loaded text
        // typed again, the slot still holds the other value while the box does not. No edit is
        // expected, so the box must be measured against the loaded content, not against what was
        // last stored.
        editor.Pick(1);
        editor.Pick(0);
        editor.boxes[box]->setText(loaded);
        break;
    case StoredElsewhere:
        editor.boxes[box]->setText(loaded == QStringLiteral("1") ? QStringLiteral("2")
                                                                 : QStringLiteral("1"));
        // The changed slot is left behind, so looking at the shown boxes alone would miss the
        // edit.
        editor.Pick(9);
        break;
    // The mecha box used here is a two-byte field, which ends at 65535.
    case TooLargeForTheField: editor.boxes[box]->setText(QStringLiteral("70000")); break;
    case ClearedBeforeAStore:
        // No tab change comes before the clear, so the value was only in the box and goes with it.
        editor.boxes[box]->setText(QStringLiteral("1"));
        editor.Clear();
        break;
    }
}

} // namespace

// Drives the characters and mecha windows through EditorDriver on a save of its own, with message
// answers queued ahead. The hooks are declared before the save and the editor in each test, so
// they are destroyed last and still stand while the form goes away. HasUnwrittenEdits(), the
// question and the colours are checked as views of one state: a difference from the content last
// loaded or written.
class TestUnwrittenEdits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    // Crosses two windows, three ways and three answers into 18 rows, named like "mecha, close
    // box, no".
    void questionOnEachWay_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<Way>("way");
        QTest::addColumn<Answer>("answer");
        const struct {
            const char *name;
            Way way;
        } ways[] = {{"back", Way::Back}, {"close box", Way::CloseBox}, {"load", Way::Load}};
        const struct {
            const char *name;
            Answer answer;
        } answers[] = {{"no edits", Answer::NoEdits}, {"yes", Answer::Yes}, {"no", Answer::No}};
        for (const bool mecha : {false, true}) {
            for (const auto &way : ways) {
                for (const auto &answer : answers)
                    QTest::addRow("%s, %s, %s", mecha ? "mecha" : "characters", way.name, answer.name)
                        << mecha << way.way << answer.answer;
            }
        }
    }
    void questionOnEachWay()
    {
        QFETCH(bool, mecha);
        QFETCH(Way, way);
        QFETCH(Answer, answer);
        ScopedEditorHooks hooks;
        // A placement left by an earlier row would pass for one stored by this close.
        RemoveHive();
        SaveFixture save(ValidImage());
        // The second save differs in the first slot of both kinds, at the byte behind the box
        // under test. A "33" in that box therefore proves that the second file was loaded, in
        // either window.
        QByteArray other = ValidImage();
        PutByte(other, CharacterBase(0) + 1, 33);
        PutByte(other, MechaBase(0) + 22, 33);
        SaveFixture second(other, QStringLiteral("save2.fts"));
        EditorDriver editor(mecha);
        EditorFrame &form = editor.Form();
        form.show();
        // The close box needs the native window, so the test waits until it is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        editor.Load(save.path);
        const int box = mecha ? 2 : 1; // Exp, mobility
        if (answer != Answer::NoEdits)
            editor.boxes[box]->setText(QStringLiteral("5"));
        // Read back in every case: with no edits it is the loaded text, which must also survive
        // the closing.
        const QString typed = editor.boxes[box]->text();
        QCOMPARE(form.HasUnwrittenEdits(), answer != Answer::NoEdits);
        // Drops whatever the steps so far have shown, so the count below is of this way's messages
        // alone.
        MessageHook::Clear();
        // Queued before the way is taken, because the question is asked and answered inside that
        // call.
        if (answer != Answer::NoEdits)
            MessageHook::QueueAnswer(answer == Answer::Yes ? MessageAnswer::Yes : MessageAnswer::No);

        switch (way) {
        case Way::Back: editor.buttons[5]->click(); break;
        case Way::CloseBox: PressCloseBox(form); break;
        case Way::Load: editor.Load(second.path); break;
        }

        if (answer == Answer::NoEdits) {
            QVERIFY(MessageHook::Shown().isEmpty());
        } else {
            QCOMPARE(MessageHook::Shown().size(), 1);
            const ShownMessage question = MessageHook::Shown()[0];
            QCOMPARE(question.kind, ShownMessage::Box);
            QCOMPARE(question.text, kDiscard);
            QCOMPARE(question.caption, kCaption);
            QCOMPARE(question.flags, 0x124u);
        }
        // Without edits the way goes on just as after a Yes; only a No holds it back.
        const bool goesOn = answer != Answer::No;
        if (way == Way::Load) {
            QVERIFY(form.isVisible());
            // Declined, no dialog opened.
            QCOMPARE(OpenDialog::Hook::FiltersShown().size(), goesOn ? 2 : 1);
            QCOMPARE(form.StatusPanelText(), goesOn ? second.path : save.path);
            // A declined load must leave the typed "5" in the box, not the old or the new file's
            // value.
            QCOMPARE(editor.boxes[box]->text(), goesOn ? QStringLiteral("33") : typed);
            QCOMPARE(form.HasUnwrittenEdits(), !goesOn);
        } else {
            QCOMPARE(form.isVisible(), !goesOn);
            // Closing stores the placement; a window that stays stores
            // nothing (the load kept only the save's folder there).
            QCOMPARE(HiveText().contains(QStringLiteral("\"Top\"=dword:")), goesOn);
            QCOMPARE(editor.boxes[box]->text(), typed);
        }
        // No way out and no load writes the save, whatever the answer.
        QCOMPARE(save.OnDisk(), save.original);
    }

    // After a No the edit must be more than visible: a later write has to carry it to the file.
    void declinedQuestionKeepsTheEditsForAWrite()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(false);
        editor.ShowAndLoad(save.path);
        editor.boxes[2]->setText(QStringLiteral("44"));
        MessageHook::QueueAnswer(MessageAnswer::No);
        editor.buttons[5]->click();
        QVERIFY(editor.Form().isVisible());
        MessageHook::Clear();
        editor.Write();
        // value(0) gives an empty message when none was shown, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(MessageHook::Shown().value(0).text, kWritten);
        // One differing byte is the whole change; a stray store elsewhere in the image would add
        // to the list.
        QCOMPARE(Differences(save.original, save.OnDisk()), QList<int>{CharacterBase(0) + 2});
        QCOMPARE(int(quint8(save.OnDisk()[CharacterBase(0) + 2])), 44);
    }

    void escapeClosesNothingAndAsksNothing()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(false);
        editor.ShowAndLoad(save.path);
        editor.boxes[0]->setText(QStringLiteral("5"));
        MessageHook::Clear();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Delivered at once and straight to the form, so the result can be checked on the next
        // line.
        QApplication::sendEvent(&editor.Form(), &escape);
        QVERIFY(editor.Form().isVisible());
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    // Text that is no integer, or too large to store, still counts as an edit: the user typed it
    // and would lose it. Text that comes to the loaded value does not.
    void whatCountsAsAnEdit_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("edits");
        QTest::newRow("characters, tabs only") << false << int(TabsOnly) << false;
        QTest::newRow("mecha, tabs only") << true << int(TabsOnly) << false;
        QTest::newRow("mecha, tabs over an unlisted type") << true << int(TabsOverUnlistedType) << false;
        QTest::newRow("mecha, another type") << true << int(PickType) << true;
        QTest::newRow("mecha, another type stored") << true << int(PickTypeAndStore) << true;
        QTest::newRow("characters, no integer") << false << int(NoInteger) << true;
        QTest::newRow("mecha, no integer") << true << int(NoInteger) << true;
        QTest::newRow("characters, empty box") << false << int(EmptyBox) << true;
        QTest::newRow("characters, same value, other text") << false << int(SameValueOtherText) << false;
        QTest::newRow("characters, typed back") << false << int(TypedBack) << false;
        QTest::newRow("characters, stored, then typed back")
            << false << int(StoredThenTypedBack) << false;
        QTest::newRow("characters, stored in another slot") << false << int(StoredElsewhere) << true;
        QTest::newRow("mecha, stored in another slot") << true << int(StoredElsewhere) << true;
        QTest::newRow("mecha, too large for the field") << true << int(TooLargeForTheField) << true;
        QTest::newRow("characters, cleared before a store")
            << false << int(ClearedBeforeAStore) << false;
    }
    void whatCountsAsAnEdit()
    {
        QFETCH(bool, mecha);
        QFETCH(int, step);
        QFETCH(bool, edits);
        ScopedEditorHooks hooks;
        QByteArray image = ValidImage();
        // The slots visited by Run() get types 29, 32, 36 and 60. Slot 0 is among them, so the
        // window already opens on an unlisted type.
        if (step == TabsOverUnlistedType) {
            for (int slot : {0, 3, 7, 31})
                PutByte(image, MechaBase(slot), 29 + slot);
        }
        SaveFixture save(image);
        EditorDriver editor(mecha);
        editor.ShowAndLoad(save.path);
        const QString loaded = editor.boxes[mecha ? 1 : 0]->text();
        Run(editor, Step(step), loaded);
        QCOMPARE(editor.Form().HasUnwrittenEdits(), edits);

        MessageHook::Clear();
        // Queued for the rows without edits as well, where it stays unused. Where the question
        // comes, the No keeps the window open, so visibility must equal `edits`.
        MessageHook::QueueAnswer(MessageAnswer::No);
        editor.buttons[5]->click();
        QCOMPARE(DiscardQuestions().size(), edits ? 1 : 0);
        QCOMPARE(editor.Form().isVisible(), edits);
    }

    void noQuestionAfterASuccessfulWrite_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::newRow("characters") << false;
        QTest::newRow("mecha") << true;
    }
    void noQuestionAfterASuccessfulWrite()
    {
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(mecha);
        editor.ShowAndLoad(save.path);
        // One edit is stored by the tab change and the other is still only in its box, so the
        // write has to settle both kinds.
        editor.boxes[1]->setText(QStringLiteral("7"));
        editor.Pick(4);
        editor.boxes[2]->setText(QStringLiteral("8"));
        QVERIFY(editor.Form().HasUnwrittenEdits());
        editor.Write();
        QCOMPARE(MessageHook::Shown().last().text, kWritten);
        QVERIFY(!editor.Form().HasUnwrittenEdits());
        // An edit after the write is one again, and typed back it is none.
        editor.boxes[2]->setText(QStringLiteral("9"));
        QVERIFY(editor.Form().HasUnwrittenEdits());
        // "8" is what was written, not what was loaded: a successful write moves the content that
        // edits are measured against.
        editor.boxes[2]->setText(QStringLiteral("8"));
        QVERIFY(!editor.Form().HasUnwrittenEdits());

        MessageHook::Clear();
        editor.buttons[5]->click();
        QVERIFY(MessageHook::Shown().isEmpty());
        QVERIFY(!editor.Form().isVisible());
    }

    void failedLoadLeavesNothingToAskAbout()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(false);
        editor.ShowAndLoad(save.path);
        editor.boxes[0]->setText(QStringLiteral("5"));
        MessageHook::QueueAnswer(MessageAnswer::Yes);
        editor.Load(save.dir.filePath(QStringLiteral("missing.fts")));
        // Counts the question only, so a message about the missing file does not disturb the
        // check.
        QCOMPARE(DiscardQuestions().size(), 1);
        // Nothing of the window can be written any more, so nothing is lost.
        QVERIFY(!editor.Form().HasUnwrittenEdits());
        QVERIFY(!editor.tabs->TabMarked(0));
        MessageHook::Clear();
        editor.buttons[5]->click();
        QVERIFY(DiscardQuestions().isEmpty());
        QVERIFY(!editor.Form().isVisible());
    }

    // `field` is the place in the window; place 0 of the mecha window is the type list.
    void changedBoxAndItsTabAreMarked_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("clearInsteadOfWrite");
        QTest::newRow("Level, write") << false << 0 << false;
        QTest::newRow("command power, clear") << false << 2 << true;
        QTest::newRow("type, write") << true << 0 << false;
        QTest::newRow("type, clear") << true << 0 << true;
        QTest::newRow("durability, write") << true << 1 << false;
        QTest::newRow("mobility, clear") << true << 2 << true;
    }
    void changedBoxAndItsTabAreMarked()
    {
        QFETCH(bool, mecha);
        QFETCH(int, field);
        QFETCH(bool, clearInsteadOfWrite);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(mecha);
        editor.ShowAndLoad(save.path);
        // A tab other than the first, so a mark that always landed on the first tab would fail.
        editor.Pick(6);
        // Box and list are different widget types, so the cast gives both branches a common one.
        const auto control = [&](int i) -> QWidget * {
            return editor.boxes[i] != nullptr ? static_cast<QWidget *>(editor.boxes[i]) : editor.type;
        };
        // A box shows the mark in its base, the type list in its button.
        const auto fill = [&](int i) {
            return control(i)->palette().color(editor.boxes[i] != nullptr ? QPalette::Base
                                                                          : QPalette::Button);
        };
        const auto coloured = [&](int i) { return fill(i) == EditorFrame::ChangedColor(); };
        // Taken before the edit, to prove later that the very same colour comes back. It must
        // differ from the mark, or the checks below would tell nothing.
        const QColor plain = fill(field);
        QVERIFY(plain != EditorFrame::ChangedColor());
        QCOMPARE(editor.tabs->MarkColor(), EditorFrame::ChangedColor());
        QVERIFY(editor.MarkedTabs().isEmpty());

        if (editor.boxes[field] != nullptr)
            editor.boxes[field]->setText(QStringLiteral("3"));
        else
            editor.type->setCurrentIndex(editor.type->currentIndex() == 3 ? 4 : 3);
        // The neighbours are checked too: exactly one control may be coloured.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(coloured(i), i == field);
        QCOMPARE(editor.MarkedTabs(), QList<int>{6});
        // The mark is also given in words, for those who cannot see the colour; it has to vanish
        // with it.
        QVERIFY(!control(field)->accessibleDescription().isEmpty());

        if (clearInsteadOfWrite)
            editor.Clear();
        else
            editor.Write();
        for (int i = 0; i < 3; ++i)
            QVERIFY(!coloured(i));
        QCOMPARE(fill(field), plain);
        QVERIFY(editor.MarkedTabs().isEmpty());
        QVERIFY(control(field)->accessibleDescription().isEmpty());
        // Both ways remove the marks, but only the write may change the file.
        QCOMPARE(save.OnDisk() == save.original, clearInsteadOfWrite);
    }

    void storedChangeKeepsItsTabMarkedUntilTheWrite()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(true);
        editor.ShowAndLoad(save.path);
        editor.Pick(2);
        // 321 does not fit in one byte, so both bytes of the field are put to the test.
        editor.boxes[1]->setText(QStringLiteral("321"));
        editor.Pick(8);
        editor.boxes[2]->setText(QStringLiteral("9"));
        QVERIFY(editor.tabs->TabMarked(2));
        QVERIFY(editor.tabs->TabMarked(8));
        QVERIFY(editor.boxes[2]->palette().color(QPalette::Base) == EditorFrame::ChangedColor());

        // Clear drops what was typed in the shown slot; the stored slot stays marked.
        editor.Clear();
        QVERIFY(editor.tabs->TabMarked(2));
        QVERIFY(!editor.tabs->TabMarked(8));
        editor.Pick(2);
        // The box was filled anew by the tab change, so its colour must come from the stored
        // difference and not from typing.
        QVERIFY(editor.boxes[1]->palette().color(QPalette::Base) == EditorFrame::ChangedColor());
        QCOMPARE(editor.boxes[1]->text(), QStringLiteral("321"));

        editor.Write();
        QVERIFY(!editor.tabs->TabMarked(2));
        QVERIFY(editor.boxes[1]->palette().color(QPalette::Base) != EditorFrame::ChangedColor());
        // Low byte first: 65 | 1 << 8 is 321. The casts keep a byte above 127 from turning
        // negative.
        QCOMPARE(int(quint8(save.OnDisk()[MechaBase(2) + 20]))
                     | int(quint8(save.OnDisk()[MechaBase(2) + 21])) << 8,
                 321);
    }

    void changedColourReadsWell()
    {
        // The box's text keeps its own colour: dark on the pale fill.
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(false);
        editor.ShowAndLoad(save.path);
        editor.boxes[0]->setText(QStringLiteral("5"));
        const QColor text = editor.boxes[0]->palette().color(QPalette::Text);
        const QColor fill = EditorFrame::ChangedColor();
        // Relative luminance, from 0 for black to 1 for white; each channel is made linear before
        // it is weighted.
        const auto luminance = [](const QColor &c) {
            const auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
        };
        // Black on white would give 1.05 / 0.05 = 21. The fill stands on top as the lighter
        // colour, so light text on it would come out below 1 and fail as well.
        const double contrast = (luminance(fill) + 0.05) / (luminance(text) + 0.05);
        QVERIFY2(contrast >= 7.0, qPrintable(QString::number(contrast)));
        // And the fill is what the box shows.
        const QImage shot = editor.boxes[0]->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() - 6, shot.height() / 2), fill);
    }

    void shortFileGrownByStoresHoldsNoEdit()
    {
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage(900));
        EditorDriver editor(false);
        editor.ShowAndLoad(save.path);
        // Leaving slot 31 stores it beyond the 900 bytes that were loaded, which makes the image
        // longer. That growth alone must not count as an edit.
        for (int tab : {31, 0})
            editor.Pick(tab);
        QVERIFY(editor.Form().Image().GetSize() > 900);
        QVERIFY(!editor.Form().HasUnwrittenEdits());
        editor.Pick(31);
        // A real change in the grown part still has to be noticed, although the loaded file had no
        // such bytes to compare with.
        editor.boxes[0]->setText(QStringLiteral("4"));
        QVERIFY(editor.Form().HasUnwrittenEdits());
        QVERIFY(editor.tabs->TabMarked(31));
    }
};

// The forms are widgets, so the main function must set up a full QApplication.
QTEST_MAIN(TestUnwrittenEdits)
#include "UnwrittenEditsTest.moc"
