// The form base: outer rectangle, placement modes, Esc.
#include "platform/FormBase.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// Counts how often the two hooks of FormBase run and can make either throw. The counters rise
// before the throw, so a failed call is counted too.
class ProbeForm : public FormBase {
public:
    explicit ProbeForm(bool failOnClose = false, bool failOnCreate = false)
        : failOnClose_(failOnClose), failOnCreate_(failOnCreate)
    {
        SetDesignedOuterSize(QSize(162, 201));
        // Create() runs FormCreate(), as the counter shows. It is called here and not in the base
        // constructor because a virtual call reaches this override only once ProbeForm itself is
        // under construction; both flags are already set by then.
        Create();
    }
    int created = 0;
    int closed = 0;

protected:
    void FormCreate() override
    {
        ++created;
        if (failOnCreate_)
            throw Exception("create failed");
    }
    void FormClose() override
    {
        ++closed;
        if (failOnClose_)
            throw ERegistryException("'Top' の設定に失敗しました");
    }

private:
    bool failOnClose_;
    bool failOnCreate_;
};

} // namespace

// Drives a small form through creation, placement, showing and closing, and checks its outer
// rectangle, its counters and the messages it reports. Expected positions are worked out from the
// primary screen, so the tests do not rely on one resolution. Where a hook throws,
// ScopedMessageHook stands in first, and MessageHook::Shown() then gives the collected messages.
class TestTForm : public QObject {
    Q_OBJECT
private slots:
    void screenCentreUsesWholePixelsAndNeverGoesNegative_data()
    {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("expected");
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QTest::newRow("selection window")
            << QSize(162, 201) << QPoint((screen.width() - 162) / 2, (screen.height() - 201) / 2);
        // On a screen 1920 wide, 1920 - 161 is 1759, and half of it is cut to 879, the same as for
        // a width of 162.
        QTest::newRow("odd remainder rounds down")
            << QSize(161, 200) << QPoint((screen.width() - 161) / 2, (screen.height() - 200) / 2);
        // Here the difference is -100 and half of it -50, which must become 0 so that the top left
        // corner stays visible.
        QTest::newRow("wider and taller than the screen") << screen + QSize(100, 100) << QPoint(0, 0);
    }
    void screenCentreUsesWholePixelsAndNeverGoesNegative()
    {
        QFETCH(QSize, outer);
        QFETCH(QPoint, expected);
        QCOMPARE(FormBase::ScreenCentre(outer), expected);
    }

    void firstShowCentresAScreenCentredForm()
    {
        ProbeForm form;
        // A position other than the centre, so the check fails if show() does not move the form.
        form.move(5, 5);
        form.show();
        QCOMPARE(form.pos(), FormBase::ScreenCentre(form.frameGeometry().size()));
        QCOMPARE(form.frameGeometry().size(), QSize(162, 201));
    }

    void designedFormKeepsItsPosition()
    {
        ProbeForm form;
        form.SetLeft(-40);
        form.SetTop(3000);
        form.SetPosition(TPosition::poDesigned);
        form.show();
        QCOMPARE(form.Left(), -40);
        QCOMPARE(form.Top(), 3000);
    }

    void eachSetterChangesOneCoordinate()
    {
        ProbeForm form;
        form.SetLeft(10);
        form.SetTop(20);
        form.SetWidth(300);
        QCOMPARE(form.Left(), 10);
        QCOMPARE(form.Top(), 20);
        QCOMPARE(form.Width(), 300);
        // The height was never set here; 201 comes from the designed size in the constructor and
        // must survive the change of width.
        QCOMPARE(form.Height(), 201);
        form.SetHeight(222);
        QCOMPARE(form.PlacementRect(), QRect(10, 20, 300, 222));
    }

    // Positions are held between -32767 and 32767, and widths between 0 and the width of the
    // virtual desktop. -3000 lies within the first range and is kept, although the form is then
    // out of sight.
    void placementsFromOutsideAreBounded_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("width");
        const int screenWidth = QGuiApplication::primaryScreen()->virtualSize().width();
        QTest::newRow("off the screen, kept") << -3000 << -3000 << 300 << 300;
        QTest::newRow("largest") << INT_MAX << 32767 << INT_MAX << screenWidth;
        QTest::newRow("smallest") << INT_MIN << -32767 << INT_MIN << 0;
    }
    void placementsFromOutsideAreBounded()
    {
        QFETCH(int, position);
        QFETCH(int, top);
        QFETCH(int, size);
        QFETCH(int, width);
        ProbeForm form;
        form.SetTop(position);
        form.SetWidth(size);
        QCOMPARE(form.Top(), top);
        QCOMPARE(form.Width(), width);
    }

    void failureInFormCreateIsReportedAndTheFormStillExists()
    {
        // Must exist before the form, because the message appears while the constructor is still
        // running.
        ScopedMessageHook hook;
        ProbeForm form(false, true);
        QCOMPARE(form.created, 1);
        // The full stop is added when the exception is reported; the thrown text has none.
        // value(0) gives a default entry if nothing was shown, so the check fails without a crash.
        QCOMPARE(MessageHook::Shown().value(0).text, QStringLiteral("create failed."));
    }

    void closeRunsFormCloseOnce()
    {
        ProbeForm form;
        form.show();
        QVERIFY(form.close());
        QCOMPARE(form.closed, 1);
        QVERIFY(!form.isVisible());
    }

    void failedFormCloseIsReportedOnceAndTheFormStillCloses()
    {
        ScopedMessageHook hook;
        ProbeForm form(true);
        form.show();
        // The exception must be caught inside the form: close() still returns true, and nothing
        // may be thrown on through Qt's event handling.
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(MessageHook::Shown().size(), 1);
        QCOMPARE(MessageHook::Shown().value(0).text, QStringLiteral("'Top' の設定に失敗しました."));
    }

    void escapeClosesNothing()
    {
        ProbeForm form;
        form.show();
        // Waits until the window is on screen, so the key press goes to a form that is really
        // showing. A QDialog would close on Esc by default; this form must stay.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QCOMPARE(form.closed, 0);
    }
};

// Forms and QScreen need a GUI application, so this uses QTEST_MAIN and not the variant without a
// GUI.
QTEST_MAIN(TestTForm)
#include "FormBaseTest.moc"
