// The old keyboard: Enter and the keypad's Enter press the focused push
// button of every window and nothing else; in the selection window the
// arrow keys select the radio item they move to.
#include "ModalPoller.h"
#include "app/SelectionWindow.h"
#include "ui_SelectionWindow.h"
#include "widgets/CreatedForm.h"

#include "EditorDriver.h"
#include "about/AboutBox.h"
#include "ui_AboutBox.h"

#include "editor/HelpGuide.h"
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Picks the form a row opens. Selection and About finish early in enterPressesTheFocusedButton;
// Characters and Mecha share the rest of it and differ in the flag given to EditorDriver, the box
// used and the file offset.
enum class Window { Selection, Characters, Mecha, About };

// The keys that count as Enter, as QTest sends them.
void AddEnterKeys(const char *what, Window window, const QString &control, const QString &effect)
{
    // Qt has two codes for Enter: the main key sends Key_Return, the keypad's sends Key_Enter
    // together with KeypadModifier. The enums are cast to int because the columns are declared as
    // int.
    QTest::newRow(qPrintable(QStringLiteral("%1, Return").arg(QLatin1String(what))))
        << window << control << int(Qt::Key_Return) << int(Qt::NoModifier) << effect;
    QTest::newRow(qPrintable(QStringLiteral("%1, keypad Enter").arg(QLatin1String(what))))
        << window << control << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << effect;
}

// A failed QCOMPARE leaves only this function: the key is not sent and the caller still runs its
// own checks, with the test already marked as failed.
void Press(QWidget *control, int key, int modifiers)
{
    control->setFocus(Qt::TabFocusReason);
    // The window's own focusWidget() is asked, which also answers while the window is not active.
    // A disabled control takes no focus and fails here, before a key is sent to it.
    QCOMPARE(control->window()->focusWidget(), control);
    QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

QStringList TextsShown()
{
    QStringList texts;
    for (const ShownMessage &m : MessageHook::Shown())
        texts.append(m.text);
    return texts;
}

// Presses "次へ" by the keyboard and runs `drive` once the editor it opened is up.
bool OpenedByKey(SelectionWindow &selection, int key, int modifiers,
                 const std::function<void(EditorFrame *)> &drive)
{
    // The key click returns only after the modal editor has closed, so drive has to run from the
    // poller during that click. If no visible editor turned up, this stays false.
    bool driven = false;
    ModalPoller poll([&](QWidget *modal) {
        auto *editor = qobject_cast<EditorFrame *>(modal);
        if (editor != nullptr && editor->isVisible()) {
            // Stopped before drive runs, as drive and close() may process events and the poller
            // could otherwise enter this block a second time.
            poll.Stop();
            driven = true;
            drive(editor);
            editor->close();
        }
    });
    poll.Start();
    // The key goes to whatever really has the focus; the button stands in only when the
    // application has no focus widget.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                           : selection.Definition()->nextButton,
                    Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    return driven;
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which QTest runs once
// per row. Every run makes its own forms, so no row depends on an earlier one.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        InstallEditorHelp();
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The effect is both the expectation and a switch: it decides what is prepared before the
        // key and which checks follow. For the editors, a word no branch knows is treated like
        // "nothing".
        QTest::addColumn<QString>("effect");
        AddEnterKeys("selection, 次へ with no choice", Window::Selection, "nextButton", "warning");
        AddEnterKeys("selection, 終了", Window::Selection, "quitButton", "quit question");
        AddEnterKeys("selection, on a radio item", Window::Selection, "characterChoice", "nothing");
        for (const Window kind : {Window::Characters, Window::Mecha}) {
            const char *name = kind == Window::Mecha ? "MechaEditor" : "CharacterEditor";
            const auto what = [name](const char *button) {
                // AddEnterKeys takes a plain pointer, and the joined name would be gone once the
                // lambda returns. The static list keeps its bytes alive. A finished row is called,
                // for example, "MechaEditor, クリアー, Return".
                static QList<QByteArray> keep;
                keep.append(QByteArray(name) + ", " + button);
                return keep.last().constData();
            };
            AddEnterKeys(what("ファイル読み込み"), kind, "loadButton", "loaded");
            AddEnterKeys(what("クリアー"), kind, "clearButton", "cleared");
            AddEnterKeys(what("ファイル書き込み"), kind, "writeButton", "written");
            AddEnterKeys(what("Ｈｅｌｐ"), kind, "helpButton", "help");
            AddEnterKeys(what("戻る"), kind, "backButton", "closed");
            AddEnterKeys(what("on a box"), kind, kind == Window::Mecha ? "durabilityBox" : "levelBox",
                         "nothing");
        }
        AddEnterKeys("about box, OK", Window::About, "okButton", "closed");
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(Window, window);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        // Made first and therefore destroyed last, so the hooks are still in place while the forms
        // below are torn down.
        ScopedEditorHooks hooks;

        if (window == Window::Selection) {
            CreatedForm<SelectionWindow> form;
            form.show();
            // The question comes up inside the key click, so its answer must be queued beforehand.
            if (effect == QLatin1String("quit question"))
                MessageHook::QueueAnswer(MessageAnswer::Yes);
            Press(form.findChild<QWidget *>(control), key, modifiers);
            if (effect == QLatin1String("warning"))
                QCOMPARE(TextsShown(), QStringList{QStringLiteral("どれかを選択してください！")});
            else if (effect == QLatin1String("quit question"))
                QCOMPARE(TextsShown(), QStringList{QStringLiteral("作業を終了しますか？")});
            else
                QCOMPARE(TextsShown(), QStringList());
            // The question was answered Yes: only 終了 closes the window.
            QCOMPARE(form.isVisible(), effect != QLatin1String("quit question"));
            return;
        }

        if (window == Window::About) {
            CreatedForm<AboutBox> box;
            box.ScrollTimer()->stop();
            box.show();
            // The row's control name is not looked up on this path; the button comes straight from
            // the form.
            Press(box.Definition()->okButton, key, modifiers);
            QVERIFY(!box.isVisible());
            QCOMPARE(TextsShown(), QStringList());
            return;
        }

        SaveFixture save(ValidImage());
        EditorDriver editor(window == Window::Mecha);
        EditorFrame &form = editor.Form();
        form.show();
        // The "loaded" rows start without a file, so that the key alone can be the cause of the
        // load. The others need one open first, and Clear() drops the messages of that load from
        // the later comparisons.
        if (effect != QLatin1String("loaded")) {
            editor.Load(save.path);
            MessageHook::Clear();
        }
        QLineEdit *box = editor.boxes[window == Window::Mecha ? 1 : 0];
        // This edit tells the effects apart: clearing must undo it, writing must change the file,
        // closing must ask about it, and Enter in a box must leave it alone.
        box->setText(QStringLiteral("7"));
        OpenDialog::Hook::QueueName(save.path);
        // 戻る over the typed 7: its edit may go.
        if (effect == QLatin1String("closed"))
            MessageHook::QueueAnswer(MessageAnswer::Yes);
        Press(form.findChild<QWidget *>(control), key, modifiers);

        if (effect == QLatin1String("loaded")) {
            QCOMPARE(form.StatusPanelText(), save.path);
            QVERIFY(editor.tabs->isVisibleTo(&form));
        } else if (effect == QLatin1String("cleared")) {
            // The expected number is worked out from the file's original bytes. The mecha value
            // has two bytes, low one first: 0x2C and 0x01 give 44 + 256 = 300. The quint8 casts
            // keep bytes above 127 from turning negative.
            const QByteArray &file = save.original;
            const int shown = window == Window::Mecha ? quint8(file[MechaBase(0) + 20])
                                                            | quint8(file[MechaBase(0) + 21]) << 8
                                                      : quint8(file[CharacterBase(0)]);
            QCOMPARE(box->text(), QString::number(shown));
        } else if (effect == QLatin1String("written")) {
            QCOMPARE(TextsShown(), QStringList{QStringLiteral("データを書き換えました。")});
            QVERIFY(save.OnDisk() != save.original);
        } else if (effect == QLatin1String("help")) {
            // The size is compared first, since a failure there returns before the next line
            // indexes the list.
            QCOMPARE(HelpLayer::Hook::Requests().size(), 1);
            QCOMPARE(HelpLayer::Hook::Requests()[0].context, 1);
        } else if (effect == QLatin1String("closed")) {
            QVERIFY(!form.isVisible());
        } else {
            // Enter in a box presses no button: nothing loaded again, nothing written.
            QCOMPARE(box->text(), QStringLiteral("7"));
            QCOMPARE(save.OnDisk(), save.original);
            QVERIFY(HelpLayer::Hook::Requests().isEmpty());
            QVERIFY(form.isVisible());
        }
        // "written" has compared its message above, and "closed" has a question that is not
        // compared; all other effects must stay silent.
        if (effect != QLatin1String("written") && effect != QLatin1String("closed"))
            QCOMPARE(TextsShown(), QStringList());
    }

    void enterNeverPressesAnUnfocusedOrDisabledButton()
    {
        ScopedEditorHooks hooks;
        EditorDriver editor(false);
        EditorFrame &form = editor.Form();
        form.show();
        // Before a load: クリアー is disabled and holds no focus; Enter on the
        // tab-less window presses nothing.
        QVERIFY(!editor.buttons[1]->isEnabled());
        editor.buttons[1]->setFocus();
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QVERIFY(MessageHook::Shown().isEmpty());
        // Shift+Enter and Ctrl+Enter are not Enter.
        editor.buttons[5]->setFocus();
        // The focus was put on this button, so here the modifier is what is tested. KeypadModifier
        // is the one the other test expects to count as Enter.
        QTest::keyClick(editor.buttons[5], Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(editor.buttons[5], Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(form.isVisible());
        // In a QDialog a push button has autoDefault on unless it is switched off, and the dialog
        // presses its default button on Enter wherever the focus is. With both properties off,
        // Enter cannot reach an unfocused button that way.
        for (QPushButton *button : editor.buttons) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
    }

    void arrowsSelectTheItemTheyMoveTo_data()
    {
        // checked, focused and expected are item indexes: 0 is 人物, 1 is 機体, and -1 in checked
        // means no choice.
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing chosen, Down from 人物") << -1 << 0 << int(Qt::Key_Down) << 0 << 1;
        QTest::newRow("nothing chosen, Right from 人物") << -1 << 0 << int(Qt::Key_Right) << 0 << 1;
        // With two items every arrow ends on the other one: Up from 0 would be -1 and goes round
        // to 1, the same item Down reaches.
        QTest::newRow("nothing chosen, Up from 人物 goes round") << -1 << 0 << int(Qt::Key_Up) << 0 << 1;
        QTest::newRow("nothing chosen, Left from 機体") << -1 << 1 << int(Qt::Key_Left) << 0 << 0;
        QTest::newRow("機体 chosen, Up") << 1 << 1 << int(Qt::Key_Up) << 0 << 0;
        QTest::newRow("機体 chosen, Down goes round") << 1 << 1 << int(Qt::Key_Down) << 0 << 0;
        QTest::newRow("人物 chosen, Down") << 0 << 0 << int(Qt::Key_Down) << 0 << 1;
        // The keypad's arrow has the same key code and differs only in its modifier, so a handler
        // that insists on no modifiers would fail this row.
        QTest::newRow("人物 chosen, keypad Down")
            << 0 << 0 << int(Qt::Key_Down) << int(Qt::KeypadModifier) << 1;
    }
    void arrowsSelectTheItemTheyMoveTo()
    {
        QFETCH(int, checked);
        QFETCH(int, focused);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        ScopedMessageHook hook;
        CreatedForm<SelectionWindow> form;
        form.show();
        // Chosen before the focus is set, so the row's focused item has the last word even where
        // the two differ.
        form.SetItemIndex(checked);
        QRadioButton *items[] = {form.Definition()->characterChoice, form.Definition()->mechaChoice};
        items[focused]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(items[focused], Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form.ItemIndex(), expected);
        // Choice and focus must land on the same item, or the next arrow would start from an item
        // that is not the chosen one.
        QCOMPARE(form.focusWidget(), static_cast<QWidget *>(items[expected]));
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    void arrowsOnTheButtonsChooseNothing()
    {
        ScopedMessageHook hook;
        CreatedForm<SelectionWindow> form;
        form.show();
        form.Definition()->nextButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.Definition()->nextButton, Qt::Key_Down);
        // The first arrow may have moved the focus, so the second goes to wherever it is now. No
        // item was set beforehand, so -1 means the choice is still untouched.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Up);
        QCOMPARE(form.ItemIndex(), -1);
    }

    void arrowThenTabThenKeyOpensThatEditor_data()
    {
        // This is the last arrow pressed, not the only one: the test always sends Down first, and
        // Key_Up adds an Up that returns to 人物. Hence Down expects the mecha editor and Up the
        // character editor.
        QTest::addColumn<int>("arrow");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("mecha");
        QTest::newRow("Down, Tab, Space") << int(Qt::Key_Down) << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("Down, Tab, Return") << int(Qt::Key_Down) << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("Down Up, Tab, keypad Enter")
            << int(Qt::Key_Up) << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
    }
    void arrowThenTabThenKeyOpensThatEditor()
    {
        QFETCH(int, arrow);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, mecha);
        ScopedEditorHooks hooks;
        CreatedForm<SelectionWindow> form;
        form.show();
        // QApplication::focusWidget() is null while no window of the program is active, and the
        // Tab loop sends its keys to that widget.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Ui::SelectionWindow *ui = form.Definition();
        ui->characterChoice->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ui->characterChoice, Qt::Key_Down);
        if (arrow == Qt::Key_Up)
            QTest::keyClick(ui->mechaChoice, Qt::Key_Up);
        // Tab until 次へ, as a user would.
        for (int i = 0; i < 3 && QApplication::focusWidget() != ui->nextButton; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The loop gives up after three Tabs, so arriving at the button has to be checked. The
        // cast gives QCOMPARE the same type on both sides.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui->nextButton));
        // Carried out of the callback because a QVERIFY inside it would return from the callback
        // only. An editor of the other kind still counts as opened but leaves this false.
        bool rightKind = false;
        QVERIFY(OpenedByKey(form, key, modifiers, [&](EditorFrame *editor) {
            rightKind = mecha ? qobject_cast<MechaEditor *>(editor) != nullptr
                              : qobject_cast<CharacterEditor *>(editor) != nullptr;
        }));
        QVERIFY(rightKind);
        QCOMPARE(form.ItemIndex(), mecha ? 1 : 0);
        QVERIFY(MessageHook::Shown().isEmpty());
    }
};

QTEST_MAIN(TestKeyboard)
#include "KeyboardTest.moc"
