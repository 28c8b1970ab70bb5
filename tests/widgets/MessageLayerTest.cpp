// The message layer: captions, flags, answers and the error report.
#include "widgets/MessageLayer.h"
#include "ModalPoller.h"
#include "platform/ConversionError.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// Checks the message layer in two ways. With a MessageHook in place, calls return at once, take
// queued answers and are recorded for the test to compare; without one, a real QMessageBox opens
// and a ModalPoller inspects it and presses a key. A real box blocks its caller, so the poller has
// to be started before the box is shown. The hook's queue and record are reached through static
// calls, so each test that uses them installs its hook first. The last tests run handlers through
// Guarded and read the error reports it makes.
class TestMessageLayer : public QObject {
    Q_OBJECT
private slots:
    void boxIsRecordedWithTextCaptionAndFlags()
    {
        ScopedMessageHook hook;
        // The answer has to be queued before the question, because the hooked call returns without
        // waiting. The first call uses it up.
        MessageHook::QueueAnswer(MessageAnswer::No);
        QCOMPARE(ShowMessageBox("作業を終了しますか？", "書き換え",
                                MessageFlag::YesNo | MessageFlag::IconQuestion),
                 int(MessageAnswer::No));
        // Nothing is queued any more, but a box with only an OK button needs no answer and gives
        // Ok.
        QCOMPARE(ShowMessageBox("どれかを選択してください！", "KORVANE ～since 2047～",
                                MessageFlag::IconWarning),
                 int(MessageAnswer::Ok));
        const auto shown = MessageHook::Shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, ShownMessage::Box);
        QCOMPARE(shown[0].caption, QStringLiteral("書き換え"));
        // 0x24 is the Yes/No bit 0x04 together with the question icon 0x20. The warning below has
        // 0x30 and no button bits, which means OK alone.
        QCOMPARE(shown[0].flags, 0x24u);
        QCOMPARE(shown[1].flags, 0x30u);
    }

    // A question no answer was queued for is the test's fault: never a
    // silent Yes, but No, and the question named to the test.
    void unansweredQuestionIsNoAndGoesToTheTest_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<bool>("question");
        // In these flags the last digit 4 asks Yes/No and 0x100 makes the second button the
        // default. Both question rows expect No, so the default button has no say in an unanswered
        // question.
        QTest::newRow("Yes/No, No the default") << 0x124u << true;
        QTest::newRow("Yes/No, Yes the default") << 0x24u << true;
        QTest::newRow("OK, warning") << 0x30u << false;
        QTest::newRow("OK, information") << 0x40u << false;
    }
    void unansweredQuestionIsNoAndGoesToTheTest()
    {
        QFETCH(unsigned, flags);
        QFETCH(bool, question);
        QList<ShownMessage> unexpected;
        MessageHook::Install([&](const ShownMessage &m) { unexpected.append(m); });
        QCOMPARE(ShowMessageBox("上書きしますか？", "c", flags),
                 question ? int(MessageAnswer::No) : int(MessageAnswer::Ok));
        // Neither of these asks anything, so they must not reach the callback; the count below
        // would show it.
        ShowMessage("p");
        ShowException("e");
        // A queued answer is no surprise.
        MessageHook::QueueAnswer(MessageAnswer::Yes);
        // The queued answer is returned whatever the flags are: the rows with only an OK button
        // get Yes here too.
        QCOMPARE(ShowMessageBox("破棄しますか？", "c", flags), int(MessageAnswer::Yes));
        // The callback refers to the local list, so the hook is removed before the checks below,
        // which can leave the test early.
        MessageHook::Remove();
        // Of the four calls above only the first can be reported, and only in the Yes/No rows.
        QCOMPARE(unexpected.size(), question ? 1 : 0);
        if (question) {
            QCOMPARE(unexpected[0].text, QStringLiteral("上書きしますか？"));
            QCOMPARE(unexpected[0].caption, QStringLiteral("c"));
            QCOMPARE(unexpected[0].flags, flags);
        }
    }

    // The tests' own hook turns such a question into a failure of the test.
    void unansweredQuestionFailsTheTest()
    {
        ScopedMessageHook hook;
        // The comparison below finds No and passes, so the failure awaited here has to come from
        // the hook while ShowMessageBox runs. Continue lets the test go on to the count.
        QEXPECT_FAIL("", "a question no test expected fails the test", Continue);
        QCOMPARE(ShowMessageBox("上書きしますか？", "c", MessageFlag::YesNo | MessageFlag::IconWarning),
                 int(MessageAnswer::No));
        QCOMPARE(MessageHook::Shown().size(), 1);
    }

    void realBoxHasTheDefaultButtonTheFlagsName_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<int>("answer");
        QTest::newRow("first, Enter")
            << 0x24u << int(Qt::Key_Return) << "はい(&Y)" << int(MessageAnswer::Yes);
        QTest::newRow("second, Enter")
            << 0x124u << int(Qt::Key_Return) << "いいえ(&N)" << int(MessageAnswer::No);
        QTest::newRow("second, warning")
            << 0x134u << int(Qt::Key_Return) << "いいえ(&N)" << int(MessageAnswer::No);
        // The one row where default button and answer differ: Esc means No although Enter would
        // have meant Yes.
        QTest::newRow("first, Esc") << 0x24u << int(Qt::Key_Escape) << "はい(&Y)"
                                    << int(MessageAnswer::No);
    }
    void realBoxHasTheDefaultButtonTheFlagsName()
    {
        QFETCH(unsigned, flags);
        QFETCH(int, key);
        QFETCH(QString, defaultButton);
        QFETCH(int, answer);
        // The starting values match no row, so a box the poller did not see fails the comparisons
        // below.
        QString seenDefault;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        // Runs while ShowMessageBox is still waiting in its box. Button and icon are read before
        // the key press, because the press closes the box.
        ModalPoller closer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (box == nullptr)
                return;
            seenDefault = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
            seenIcon = box->icon();
            QTest::keyClick(box, Qt::Key(key));
        });
        closer.Start();
        const int result = ShowMessageBox(QStringLiteral("q"), QStringLiteral("c"), flags);
        closer.Stop();
        QCOMPARE(seenDefault, defaultButton);
        // The mask keeps the icon digit alone: 0x134 gives 0x30, a warning, and 0x124 gives 0x20,
        // a question.
        QCOMPARE(seenIcon, (flags & 0xF0) == MessageFlag::IconWarning ? QMessageBox::Warning
                                                                      : QMessageBox::Question);
        QCOMPARE(result, answer);
    }

    // The icon is a picture a screen reader stops on: named by what it
    // shows, on both systems' bridges alike.
    void realBoxNamesItsIcon_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("name");
        QTest::newRow("information") << unsigned(MessageFlag::IconInformation) << "情報";
        QTest::newRow("warning") << unsigned(MessageFlag::IconWarning) << "警告";
        QTest::newRow("question") << unsigned(MessageFlag::YesNo | MessageFlag::IconQuestion)
                                  << "問い合わせ";
        QTest::newRow("error") << unsigned(MessageFlag::IconError) << "エラー";
    }
    void realBoxNamesItsIcon()
    {
        QFETCH(unsigned, flags);
        QFETCH(QString, name);
        QStringList pictures;
        ModalPoller closer([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (box == nullptr)
                return;
            // Stopped at the first box, so the names are collected once; a second pass would add
            // them again and break the comparison with a list of one.
            closer.Stop();
            QAccessibleInterface *window = QAccessible::queryAccessibleInterface(box);
            // A box without an accessible interface skips the loop, and the empty list then fails
            // the comparison instead of crashing the test.
            for (int i = 0; window != nullptr && i < window->childCount(); ++i) {
                QAccessibleInterface *child = window->child(i);
                // Texts and buttons are children as well. Only visible graphics count, and exactly
                // one must be left.
                if (child->role() == QAccessible::Graphic && !child->state().invisible)
                    pictures.append(child->text(QAccessible::Name));
            }
            // Esc closes both the OK boxes and the Yes/No one, so one key serves all rows; the
            // answer is not looked at.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        closer.Start();
        ShowMessageBox(QStringLiteral("t"), QStringLiteral("c"), flags);
        QCOMPARE(pictures, QStringList{name});
    }

    void plainMessageIsCaptionedWithTheApplicationTitle()
    {
        ScopedMessageHook hook;
        ShowMessage("すでに起動しています");
        // value(0) gives an empty message when nothing was recorded, so the test fails in a
        // comparison and not on a bad index.
        const ShownMessage shown = MessageHook::Shown().value(0);
        QCOMPARE(shown.kind, ShownMessage::Plain);
        QCOMPARE(shown.text, QStringLiteral("すでに起動しています"));
        QCOMPARE(shown.caption, QStringLiteral("Messagelayertest"));
        QCOMPARE(shown.flags, 0u);
    }

    void errorReportAddsAFullStopEvenAfterOne_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "'abc' は整数ではありません"
                               << "'abc' は整数ではありません.";
        // The stop is added without a look at how the text ends: "done." becomes "done.." and an
        // empty message becomes a single stop. Code that tidies this up would break these rows.
        QTest::newRow("already ends with a stop") << "done."
                                                  << "done..";
        QTest::newRow("empty") << ""
                               << ".";
    }
    void errorReportAddsAFullStopEvenAfterOne()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ScopedMessageHook hook;
        ShowException(message);
        const ShownMessage report = MessageHook::Shown().value(0);
        QCOMPARE(report.kind, ShownMessage::ErrorReport);
        QCOMPARE(report.text, shown);
        QCOMPARE(report.caption, QStringLiteral("Messagelayertest"));
        QCOMPARE(report.flags, unsigned(MessageFlag::IconError));
    }

    void guardStopsTheHandlerAndReportsTheFailure()
    {
        ScopedMessageHook hook;
        int reached = 0;
        // The exception must end the handler but not leave Guarded. The value 1 shows that the
        // handler started and that nothing after the throw ran.
        Guarded([&] {
            reached = 1;
            throw ConversionError("'x' は整数ではありません");
            reached = 2;
        });
        QCOMPARE(reached, 1);
        QCOMPARE(MessageHook::Shown().value(0).text, QStringLiteral("'x' は整数ではありません."));

        // A standard exception is reported the same way as a ConversionError. It is the second
        // report under this hook, hence index 1.
        Guarded([] { throw std::runtime_error("low level"); });
        QCOMPARE(MessageHook::Shown().value(1).text, QStringLiteral("low level."));
    }

    void guardShowsNothingWhenTheHandlerSucceeds()
    {
        ScopedMessageHook hook;
        bool ran = false;
        Guarded([&] { ran = true; });
        // Shows that the handler really ran; otherwise an empty record would prove nothing.
        QVERIFY(ran);
        QVERIFY(MessageHook::Shown().isEmpty());
    }
};

// The real boxes need a QApplication, so the main without a GUI would not do here.
QTEST_MAIN(TestMessageLayer)
#include "MessageLayerTest.moc"
