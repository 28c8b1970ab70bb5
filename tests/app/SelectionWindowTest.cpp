// The selection window: its definition, its three answers, and start-up.
#include "app/SelectionWindow.h"
#include "PlacementStore.h"
#include "app/Startup.h"
#include "ui_SelectionWindow.h"
#include "widgets/CreatedForm.h"

#include "TestSupport.h"
#include "platform/InstanceGuard.h"
#include "widgets/FontSubstitutions.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// The selection window the program made, as a top-level window.
SelectionWindow *ShownSelectionWindow()
{
    // Searches by class, visible or not, and gives null when there is none. Callers that need the
    // window on the screen check isVisible() themselves.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *selection = qobject_cast<SelectionWindow *>(window))
            return selection;
    }
    return nullptr;
}

} // namespace

// Most tests make the window directly and press its buttons, with the message hook recording the
// boxes and giving the queued answers. The last two go through RunKorvane, where the program makes
// and destroys the window itself.
class TestSelectionWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        // Each test starts from an empty hive: no stored placement.
        ForgetPlacements();
    }

    void windowIsAsDefined()
    {
        CreatedForm<SelectionWindow> form;
        QCOMPARE(form.windowTitle(), QStringLiteral("KORVANE"));
        QCOMPARE(form.PlacementRect().size(), QSize(162, 201));
        QCOMPARE(form.Position(), WindowPosition::ScreenCentre);
        // family() gives the name that was asked for and not the font drawn in its place, so this
        // holds on systems without the font as well.
        QCOMPARE(form.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(form.font().pixelSize(), 12);
        QVERIFY(form.windowFlags() & Qt::WindowMinMaxButtonsHint);

        Ui::SelectionWindow *ui = form.Definition();
        QCOMPARE(ui->choiceGroup->geometry(), QRect(16, 8, 121, 73));
        QCOMPARE(ui->choiceGroup->title(), QStringLiteral("選択画面"));
        QCOMPARE(ui->characterChoice->text(), QStringLiteral("人物"));
        QCOMPARE(ui->mechaChoice->text(), QStringLiteral("機体"));
        QCOMPARE(ui->nextButton->geometry(), QRect(24, 96, 105, 25));
        QCOMPARE(ui->nextButton->text(), QStringLiteral("次へ"));
        QCOMPARE(ui->quitButton->geometry(), QRect(24, 136, 105, 25));
        QCOMPARE(ui->quitButton->text(), QStringLiteral("終了"));
        for (QWidget *control : QList<QWidget *>{ui->choiceGroup, ui->nextButton, ui->quitButton}) {
            QCOMPARE(control->font().pixelSize(), 15);
            QVERIFY(control->font().bold());
        }
        // In a dialog, Enter presses a default or auto-default button even when the focus is
        // elsewhere. Neither button may be one.
        for (QPushButton *button : {ui->nextButton, ui->quitButton}) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        // -1 is "no choice"; 0 stands for the characters and 1 for the mecha.
        QCOMPARE(form.ItemIndex(), -1);
    }

    void tabOrderRunsGroupThenNextThenQuit()
    {
        CreatedForm<SelectionWindow> form;
        Ui::SelectionWindow *ui = form.Definition();
        // The chain is followed from mechaChoice, the last choice in the group, to show that focus
        // leaves the group for the next button.
        QCOMPARE(ui->mechaChoice->nextInFocusChain(), static_cast<QWidget *>(ui->nextButton));
        QCOMPARE(ui->nextButton->nextInFocusChain(), static_cast<QWidget *>(ui->quitButton));
    }

    void nextWithoutAChoiceWarnsAndOpensNothing()
    {
        ScopedMessageHook hook;
        CreatedForm<SelectionWindow> form;
        form.show();
        form.Definition()->nextButton->click();
        const auto shown = MessageHook::Shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("どれかを選択してください！"));
        QCOMPARE(shown[0].caption, QStringLiteral("KORVANE ～since 2047～"));
        QCOMPARE(shown[0].flags, 0x30u);
        QCOMPARE(QApplication::topLevelWidgets().count(&form), 1);
        QVERIFY(form.isVisible());
    }

    void quitAnsweredNoChangesNothing()
    {
        ScopedMessageHook hook;
        CreatedForm<SelectionWindow> form;
        form.show();
        // A choice is made first, so that a window that reset itself after the question would be
        // noticed: the index must still be 1 and not -1.
        form.SetItemIndex(1);
        // Queued before the click, because the question is asked and answered while the click is
        // running.
        MessageHook::QueueAnswer(MessageAnswer::No);
        form.Definition()->quitButton->click();
        // value(0) gives a default-made message when nothing was shown, so the test then fails at
        // the comparison instead of reading past the end of the list.
        const ShownMessage question = MessageHook::Shown().value(0);
        QCOMPARE(question.text, QStringLiteral("作業を終了しますか？"));
        QCOMPARE(question.caption, QStringLiteral("書き換え"));
        QCOMPARE(question.flags, 0x24u);
        QVERIFY(form.isVisible());
        QCOMPARE(form.ItemIndex(), 1);
    }

    void quitAnsweredYesClosesTheWindow()
    {
        ScopedMessageHook hook;
        CreatedForm<SelectionWindow> form;
        form.show();
        MessageHook::QueueAnswer(MessageAnswer::Yes);
        form.Definition()->quitButton->click();
        QVERIFY(!form.isVisible());
    }

    void closeBoxClosesWithoutAsking()
    {
        ScopedMessageHook hook;
        CreatedForm<SelectionWindow> form;
        form.show();
        // close() returns true when the window accepted it. The question belongs to the quit
        // button, so this road must leave the message list empty.
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QVERIFY(MessageHook::Shown().isEmpty());
    }

    // With false, RunKorvane must come back by itself after the message. Nothing here would close
    // a window, so one that opened and ran would hold the test.
    void secondInstanceIsRefusedWithThePlainMessage()
    {
        ScopedMessageHook hook;
        QCOMPARE(RunKorvane(false), 0);
        const auto shown = MessageHook::Shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, ShownMessage::Plain);
        QCOMPARE(shown[0].text, QStringLiteral("すでに起動しています"));
        QVERIFY(ShownSelectionWindow() == nullptr);
        QVERIFY(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().cbegin(),
                                QApplication::topLevelWidgets().cend(),
                                [](QWidget *w) { return w->isVisible(); }));
    }

    // RunKorvane(true) runs the event loop until the window has closed, so whatever looks at the
    // window and closes it has to be a timer started beforehand.
    void firstInstanceRunsUntilTheSelectionWindowCloses()
    {
        ScopedMessageHook hook;
        bool sawWindow = false;
        // A QPointer turns null when its object is destroyed, which lets the test ask about the
        // window after the program has let go of it.
        QPointer<SelectionWindow> seen;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            SelectionWindow *selection = ShownSelectionWindow();
            if (selection != nullptr && selection->isVisible()) {
                sawWindow = true;
                // Remembered before the close, while the pointer is surely good.
                seen = selection;
                QCOMPARE(selection->ItemIndex(), -1);
                selection->close();
            }
        });
        closer.start();
        QCOMPARE(RunKorvane(true), 0);
        // Shown, and destroyed once it closed.
        QVERIFY(sawWindow);
        QVERIFY(seen.isNull());
        // Looks for a window of the class in any state, so one that was hidden but kept alive
        // would be found here.
        QVERIFY(ShownSelectionWindow() == nullptr);
        // Closing stored the placement under the selection window's key.
        QVERIFY(StoredPlacements()
                    .contains(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZEM\\KORVAN_E\\UNIT1]")));
    }
};

QTEST_MAIN(TestSelectionWindow)
#include "SelectionWindowTest.moc"
