// The form base: outer rectangle, placement modes, Esc.
#include "widgets/FormBase.h"
#include "platform/RegistryError.h"
#include "widgets/CreatedForm.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <type_traits>

namespace {

// Counts the calls of a form's creation and closing handlers, lets them throw on request, and
// checks FormBase through this small window. The tests make it as ProbeForm, whose CreatedForm
// wrapper supplies the creation key and passes on the two flags, failure on close first, failure
// on create second. Tests of the static functions work on bare rectangles and sizes; the others
// set a placement or show the form and read its state back. Expected places are computed from the
// primary screen, so the suite does not depend on one resolution.
class ProbeWindow : public FormBase {
public:
    explicit ProbeWindow(Creation creation, bool failOnClose = false, bool failOnCreate = false)
        : FormBase(creation), failOnClose_(failOnClose), failOnCreate_(failOnCreate)
    {
        // The tests expect this size, 162 x 201, wherever a form falls back to its designed one.
        SetDesignedOuterSize(QSize(162, 201));
        // Stays the last statement: FormCreate copies the flag, so a call before the constructor's
        // end would be seen as false.
        constructed_ = true;
    }
    int created = 0;
    int closed = 0;
    bool createdAfterConstruction = false;

protected:
    void FormCreate() override
    {
        // Counted before the throw, so that a failing call is counted as well.
        ++created;
        createdAfterConstruction = constructed_;
        if (failOnCreate_)
            throw Exception("create failed");
    }
    void FormClose() override
    {
        ++closed;
        // The text has no full stop at its end; the message compared below shows one added in the
        // report.
        if (failOnClose_)
            throw RegistryError("'Top' の設定に失敗しました");
    }

private:
    bool failOnClose_;
    bool failOnCreate_;
    bool constructed_ = false;
};

using ProbeForm = CreatedForm<ProbeWindow>;

} // namespace

class TestFormBase : public QObject {
    Q_OBJECT
private slots:
    // A form cannot be made without its creation key, which only CreatedForm
    // gives; made through it, the creation handler runs once, after the most
    // derived constructor.
    void formsAreMadeOnlyThroughCreatedForm()
    {
        QVERIFY(!std::is_default_constructible_v<FormBase::Creation>);
        QVERIFY(!std::is_default_constructible_v<ProbeWindow>);
        // The extra parentheses keep the commas between the template arguments from splitting the
        // macro's argument.
        QVERIFY(!(std::is_constructible_v<ProbeWindow, bool, bool>));
        QVERIFY((std::is_constructible_v<ProbeForm, bool, bool>));
        ProbeForm form;
        QCOMPARE(form.created, 1);
        QVERIFY(form.createdAfterConstruction);
    }

    void screenCentreUsesWholePixelsAndNeverGoesNegative_data()
    {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("expected");
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // On a 1920 x 1080 screen this is (879, 439): 1758 / 2 and 879 / 2, the half pixel
        // dropped.
        QTest::newRow("selection window")
            << QSize(162, 201) << QPoint((screen.width() - 162) / 2, (screen.height() - 201) / 2);
        QTest::newRow("odd remainder rounds down")
            << QSize(161, 200) << QPoint((screen.width() - 161) / 2, (screen.height() - 200) / 2);
        // The plain formula would give -50 in both directions; the result is held at 0, so the top
        // left corner stays visible.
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
        // A place other than the centre, so that a show that left the form alone would fail the
        // comparison.
        form.move(5, 5);
        form.show();
        QCOMPARE(form.PlacementRect(), QRect(FormBase::ScreenCentre(QSize(162, 201)), QSize(162, 201)));
    }

    // A restored place is kept while the 40 x 20 px strip at the window's
    // top edge lies on the screen's usable area; otherwise the window opens
    // centred there, a size below 1 px or beyond the area the designed one.
    void designedFormOpensWhereItCanBeReached_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QSize>("centredSize");
        // The usable area, without panels or task bars, unlike the full geometry that
        // ScreenCentre's test uses.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize designed(162, 201);
        // One past the last column; QRect::right() would give the last column itself and shift the
        // edge cases by a pixel.
        const int right = area.left() + area.width();
        const int bottom = area.top() + area.height();
        QTest::newRow("on the screen") << QRect(10, 20, 300, 222) << true << QSize();
        // With the area starting at 0 the window lies at -260 and is 300 wide, so columns 0 to 39
        // remain: exactly 40.
        QTest::newRow("40 px of the top edge left on the left")
            << QRect(area.left() + 40 - 300, 100, 300, 222) << true << QSize();
        QTest::newRow("39 px left on the left")
            << QRect(area.left() + 39 - 300, 100, 300, 222) << false << QSize(300, 222);
        QTest::newRow("40 px left on the right") << QRect(right - 40, 100, 300, 222) << true << QSize();
        QTest::newRow("39 px left on the right")
            << QRect(right - 39, 100, 300, 222) << false << QSize(300, 222);
        // Exactly the strip's 20 rows fit between the window's top and the end of the area; the
        // next row leaves 19.
        QTest::newRow("the strip just above the bottom")
            << QRect(100, bottom - 20, 300, 222) << true << QSize();
        QTest::newRow("a pixel lower") << QRect(100, bottom - 19, 300, 222) << false << QSize(300, 222);
        // One hidden row is enough: the strip must lie on the area with its full height, or the
        // window is centred.
        QTest::newRow("the top edge above the screen")
            << QRect(100, area.top() - 1, 300, 222) << false << QSize(300, 222);
        QTest::newRow("another resolution's place")
            << QRect(-40, 3000, 300, 222) << false << QSize(300, 222);
        // Width and height are judged apart: 300 is kept while the height of 0 becomes the
        // designed 201.
        QTest::newRow("extreme, with no height")
            << QRect(32767, -32767, 300, 0) << false << QSize(300, designed.height());
        // Wider is bounded by the screens together already (see below).
        QTest::newRow("off, as wide as the screen")
            << QRect(32767, 0, area.width(), 222) << false << QSize(area.width(), 222);
        QTest::newRow("off, with no size at all") << QRect(-32767, -32767, 0, 0) << false << designed;
    }
    void designedFormOpensWhereItCanBeReached()
    {
        QFETCH(QRect, stored);
        QFETCH(bool, kept);
        QFETCH(QSize, centredSize);
        ProbeForm form;
        form.SetTop(stored.top());
        form.SetLeft(stored.left());
        form.SetWidth(stored.width());
        form.SetHeight(stored.height());
        // The stored values go in before the mode is set, and the form is shown last, since the
        // place is compared after the show.
        form.SetPosition(WindowPosition::Designed);
        QCOMPARE(FormBase::Reachable(stored), kept);
        form.show();
        if (kept) {
            // In the kept rows centredSize is empty and is not read.
            QCOMPARE(form.PlacementRect(), stored);
        } else {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            const QPoint centre = area.topLeft()
                                  + QPoint((area.width() - centredSize.width()) / 2,
                                           (area.height() - centredSize.height()) / 2);
            QCOMPARE(form.PlacementRect(), QRect(centre, centredSize));
        }
    }

    void unreachableSizeBeyondTheAreaBecomesTheDesignedOne()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize designed(162, 201);
        // The far left position makes the rectangle unreachable. The static function is called
        // directly because a form's setters bound the width to the screens, so such a size may not
        // get through them.
        const QRect placed =
            FormBase::ReachablePlacement(QRect(-32767, 0, area.width() + 1, area.height() + 1),
                                         designed);
        QCOMPARE(placed.size(), designed);
        QCOMPARE(placed.topLeft(),
                 area.topLeft() + QPoint((area.width() - 162) / 2, (area.height() - 201) / 2));
        // Reachable, nothing is changed, however large.
        const QRect large(0, 0, area.width() + 500, area.height() + 500);
        QCOMPARE(FormBase::ReachablePlacement(large, designed), large);
    }

    // A dimension in which the client cannot hold the controls becomes the
    // designed one; the client is the outer size less the frame.
    void holdingSizeKeepsWhatHoldsTheControls_data()
    {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("controls");
        QTest::addColumn<QSize>("expected");
        const QSize frame(16, 39);
        const QSize controls(137, 161);
        // The least outer size is frame plus controls: 16 + 137 = 153 wide and 39 + 161 = 200
        // high.
        QTest::newRow("just holds") << QSize(153, 200) << frame << controls << QSize(153, 200);
        // 152 - 16 leaves 136 for controls that need 137, so the width becomes 162; the height of
        // 200 still holds them and stays.
        QTest::newRow("a pixel too narrow") << QSize(152, 200) << frame << controls << QSize(162, 200);
        QTest::newRow("a pixel too low") << QSize(153, 199) << frame << controls << QSize(153, 201);
        QTest::newRow("nothing") << QSize(0, 0) << frame << controls << QSize(162, 201);
        QTest::newRow("negative") << QSize(-5, -10) << frame << controls << QSize(162, 201);
        // Only the width fails, at 5 - 16 = -11; the height leaves 162 of the 161 needed and is
        // kept as it is.
        QTest::newRow("5 x 201") << QSize(5, 201) << frame << controls << QSize(162, 201);
        QTest::newRow("larger than designed") << QSize(900, 700) << frame << controls << QSize(900, 700);
        // With no controls at all, the client still needs a pixel.
        QTest::newRow("no controls, no client")
            << QSize(16, 39) << frame << QSize(0, 0) << QSize(162, 201);
        // 17 - 16 and 40 - 39 leave one pixel each way, the least client that is accepted.
        QTest::newRow("no controls, one pixel")
            << QSize(17, 40) << frame << QSize(0, 0) << QSize(17, 40);
    }
    void holdingSizeKeepsWhatHoldsTheControls()
    {
        QFETCH(QSize, outer);
        QFETCH(QSize, frame);
        QFETCH(QSize, controls);
        QFETCH(QSize, expected);
        QCOMPARE(FormBase::HoldingSize(outer, frame, controls, QSize(162, 201)), expected);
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
        // Not set so far, so it is still the designed height; the other setters must not have
        // touched it.
        QCOMPARE(form.Height(), 201);
        form.SetHeight(222);
        QCOMPARE(form.PlacementRect(), QRect(10, 20, 300, 222));
    }

    void placementsFromOutsideAreBounded_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("width");
        // The size of the whole virtual desktop, which spans the screens joined to the primary
        // one.
        const int screenWidth = QGuiApplication::primaryScreen()->virtualSize().width();
        // The setters limit the numbers alone: -3000 is within range and stays, although no window
        // would be seen there.
        QTest::newRow("off the screen, kept") << -3000 << -3000 << 300 << 300;
        QTest::newRow("largest") << INT_MAX << 32767 << INT_MAX << screenWidth;
        // The lower limit mirrors the upper one at -32767; a negative width becomes 0, not the
        // designed width.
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
        // Installed before the form is made, because FormCreate already runs while the next line
        // constructs it.
        ScopedMessageHook hook;
        ProbeForm form(false, true);
        QCOMPARE(form.created, 1);
        // value(0) gives an empty message when none was shown, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(MessageHook::Shown().value(0).text, QStringLiteral("create failed."));
    }

    void closeRunsFormCloseOnce()
    {
        ProbeForm form;
        form.show();
        // close() returns true when the window accepted the closing.
        QVERIFY(form.close());
        QCOMPARE(form.closed, 1);
        QVERIFY(!form.isVisible());
    }

    void failedFormCloseIsReportedOnceAndTheFormStillCloses()
    {
        ScopedMessageHook hook;
        // The first flag alone is set: creation succeeds and just the closing handler throws.
        ProbeForm form(true);
        form.show();
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        // Exactly one message: neither the hiding nor anything else in the closing may report the
        // failure again.
        QCOMPARE(MessageHook::Shown().size(), 1);
        QCOMPARE(MessageHook::Shown().value(0).text, QStringLiteral("'Top' の設定に失敗しました."));
    }

    void escapeClosesNothing()
    {
        ProbeForm form;
        form.show();
        // The key is sent once the window is on the screen, so that the check does not pass merely
        // because nothing was shown yet.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QCOMPARE(form.closed, 0);
    }
};

QTEST_MAIN(TestFormBase)
#include "FormBaseTest.moc"
