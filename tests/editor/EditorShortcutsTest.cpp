// Ctrl+O and Ctrl+S in both editors: each presses its button exactly as a
// click does. The focus moves to the button first, so the box being left runs
// its range check (and a check that had to speak stops the press); a disabled
// button does nothing; the tooltips name the keys and no visible text changes.
#include "EditorDriver.h"

#include "widgets/MessageLayer.h"
#include "widgets/OpenDialog.h"

#include <QTest>

namespace {

const QString kWritten = QStringLiteral("データを書き換えました。");

} // namespace

class TestEditorShortcuts : public QObject {
    Q_OBJECT
private slots:
    void shortcutPressesItsButton_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::addColumn<QString>("key");     // "O" or "S"
        QTest::addColumn<bool>("loaded");     // before the key
        QTest::addColumn<QString>("typed");   // into the first box, which keeps the focus; "" none
        QTest::addColumn<QString>("outcome"); // "loaded", "written", "range", "nothing"
        for (const bool mecha : {false, true}) {
            const char *editor = mecha ? "mecha" : "characters";
            QTest::addRow("%s: Ctrl+O loads", editor) << mecha << "O" << false << ""
                                                      << "loaded";
            QTest::addRow("%s: Ctrl+O from a box", editor) << mecha << "O" << true << "7"
                                                           << "loaded";
            QTest::addRow("%s: Ctrl+S writes the typed value", editor) << mecha << "S" << true << "7"
                                                                       << "written";
            QTest::addRow("%s: Ctrl+S after a value out of range", editor)
                << mecha << "S" << true << "100000"
                << "range";
            QTest::addRow("%s: Ctrl+O after a value out of range", editor)
                << mecha << "O" << true << "100000"
                << "range";
            QTest::addRow("%s: Ctrl+S before a load", editor) << mecha << "S" << false << ""
                                                              << "nothing";
        }
    }
    void shortcutPressesItsButton()
    {
        QFETCH(bool, mecha);
        QFETCH(QString, key);
        QFETCH(bool, loaded);
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        ScopedEditorHooks hooks;
        SaveFixture save(ValidImage());
        EditorDriver editor(mecha);
        QVERIFY(editor.ShowActive(loaded ? save.path : QString()));
        const int field = mecha ? 2 : 0; // mobility (0～999), Level (0～99)
        QLineEdit *box = editor.boxes[field];
        QWidget *start = editor.buttons[3]; // Help
        if (!typed.isEmpty()) {
            box->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(box->hasFocus());
            box->setText(typed);
            start = box;
        } else {
            start->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(start->hasFocus());
        }
        MessageHook::Clear();
        const QStringList filtersBefore = OpenDialog::Hook::FiltersShown();
        OpenDialog::Hook::QueueName(save.path);
        // A load over the typed value asks first, as after a click.
        const bool asks = outcome == u"loaded" && !typed.isEmpty();
        if (asks)
            MessageHook::QueueAnswer(MessageAnswer::Yes);

        QTest::keyClick(start, key == u"O" ? Qt::Key_O : Qt::Key_S, Qt::ControlModifier);

        QPushButton *button = key == u"O" ? editor.buttons[0] : editor.buttons[2];
        const bool dialogShown = OpenDialog::Hook::FiltersShown().size() > filtersBefore.size();
        const SaveLayout::SlotTable &table =
            mecha ? SaveLayout::MechaTable() : SaveLayout::CharacterTable();
        const SaveLayout::Field &checked = table.fields[field];
        if (outcome == u"loaded") {
            QVERIFY(dialogShown);
            QVERIFY(button->hasFocus());
            QCOMPARE(ShownTexts(), asks ? QStringList{QStringLiteral(
                                       "書き込んでいない変更があります。破棄してよろしいですか？")}
                                        : QStringList{});
            QVERIFY(editor.tabs->isVisible());
            QCOMPARE(editor.Form().StatusPanelText(), save.path);
        } else if (outcome == u"written") {
            QVERIFY(!dialogShown);
            QVERIFY(button->hasFocus());
            QCOMPARE(ShownTexts(), QStringList{kWritten});
            QByteArray expected = save.original;
            PutByte(expected, (mecha ? MechaBase(0) : CharacterBase(0)) + checked.position, 7);
            QCOMPARE(save.OnDisk(), expected);
        } else if (outcome == u"range") {
            // As a click after the same value: the range message, the box
            // back at 0, and the button's action dropped.
            QCOMPARE(ShownTexts(), QStringList{checked.rangeMessage});
            QCOMPARE(MessageHook::Shown().at(0).flags, unsigned(MessageFlag::IconInformation));
            QCOMPARE(box->text(), QStringLiteral("0"));
            QVERIFY(!dialogShown);
            QCOMPARE(save.OnDisk(), save.original);
        } else {
            QVERIFY(!button->isEnabled());
            QVERIFY(start->hasFocus());
            QVERIFY(!dialogShown);
            QVERIFY(MessageHook::Shown().isEmpty());
        }
    }

    void tooltipsNameTheKeysAndTextsStay_data()
    {
        QTest::addColumn<bool>("mecha");
        QTest::newRow("characters") << false;
        QTest::newRow("mecha") << true;
    }
    void tooltipsNameTheKeysAndTextsStay()
    {
        QFETCH(bool, mecha);
        EditorDriver editor(mecha);
        QCOMPARE(editor.buttons[0]->text(), QStringLiteral("ファイル読み込み"));
        QCOMPARE(editor.buttons[2]->text(), QStringLiteral("ファイル書き込み"));
        QCOMPARE(editor.buttons[0]->toolTip(), QStringLiteral("ファイル読み込み（Ctrl+O）"));
        QCOMPARE(editor.buttons[2]->toolTip(), QStringLiteral("ファイル書き込み（Ctrl+S）"));
        QCOMPARE(EditorFrame::LoadShortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(EditorFrame::WriteShortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    }
};

QTEST_MAIN(TestEditorShortcuts)
#include "EditorShortcutsTest.moc"
