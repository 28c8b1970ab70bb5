// Stored sizes in which a window's controls do not fit: each of the four
// windows opens at its designed size in that dimension instead, on the
// screen and visible, on either system.
#include "PlacementStore.h"
#include "TestSupport.h"
#include "about/AboutBox.h"
#include "app/SelectionWindow.h"
#include "editor/CharacterEditor.h"
#include "editor/MechaEditor.h"
#include "platform/ProgramIdentity.h"
#include "platform/Registry.h"
#include "widgets/CreatedForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Everything a row needs to know about one window. The designed size is a function of the live
// form because the about box's outer size can be worked out only from a box that exists.
struct Kind {
    QString key;
    std::function<std::unique_ptr<FormBase>()> make;
    // The designed outer size; a dialog frame's comes from its client's.
    std::function<QSize(const FormBase &)> designed;
};

// A name other than the three tested here yields the about box, so another window needs its own
// branch above the last return.
Kind KindNamed(const QString &name)
{
    const auto fixed = [](QSize size) { return [size](const FormBase &) { return size; }; };
    if (name == u"selection")
        return {ProgramIdentity::PlacementKey(u"UNIT1"),
                [] { return std::make_unique<CreatedForm<SelectionWindow>>(); }, fixed(QSize(162, 201))};
    if (name == u"character")
        return {ProgramIdentity::PlacementKey(u"UNIT2"),
                [] { return std::make_unique<CreatedForm<CharacterEditor>>(); }, fixed(QSize(340, 502))};
    if (name == u"mecha")
        return {ProgramIdentity::PlacementKey(u"UNIT3"),
                [] { return std::make_unique<CreatedForm<MechaEditor>>(); }, fixed(QSize(329, 500))};
    return {ProgramIdentity::PlacementKey(u"Aboutman"),
            [] { return std::make_unique<CreatedForm<AboutBox>>(); },
            [](const FormBase &box) {
                // Outer size less client size is what the frame adds, whatever size the box has
                // now. A frame adding 6 x 28 would give 350 x 330.
                return QSize(344, 302) + box.PlacementRect().size() - box.size();
            }};
}

void Store(const QString &key, const QRect &placement)
{
    Registry registry;
    registry.SetRootKey(RootKey::HKEY_LOCAL_MACHINE);
    QVERIFY(registry.OpenKey(key, true));
    registry.WriteIntegers({{QStringLiteral("Top"), placement.top()},
                            {QStringLiteral("Left"), placement.left()},
                            {QStringLiteral("Width"), placement.width()},
                            {QStringLiteral("Height"), placement.height()}});
    registry.CloseKey();
}

} // namespace

class TestPlacementMend : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each data row, so a size stored for one row can't
    // decide how the next row's window opens.
    void init() { ForgetPlacements(); }
    void cleanup() { ForgetPlacements(); }

    // The two flags are separate because each dimension is judged alone: one may be kept while the
    // other is replaced.
    void storedSizesTheControlsDoNotFitInBecomeTheDesignedOnes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<bool>("widthKept");
        QTest::addColumn<bool>("heightKept");
        for (const char *kind : {"selection", "character", "mecha", "about"}) {
            QTest::addRow("%s, 0 x 0", kind)
                << QString::fromLatin1(kind) << QSize(0, 0) << false << false;
            QTest::addRow("%s, 10 x 10", kind)
                << QString::fromLatin1(kind) << QSize(10, 10) << false << false;
            // 201 is the selection window's full designed height, so it fits there and is too low
            // for the others: the mecha editor must open at 329 x 500.
            QTest::addRow("%s, 5 x 201", kind) << QString::fromLatin1(kind) << QSize(5, 201) << false
                                               << (QByteArray(kind) == "selection");
            QTest::addRow("%s, 600 x 10", kind)
                << QString::fromLatin1(kind) << QSize(600, 10) << true << false;
            // Larger than each design in both dimensions, so this row fails if a size that fits is
            // replaced too.
            QTest::addRow("%s, 600 x 560", kind)
                << QString::fromLatin1(kind) << QSize(600, 560) << true << true;
        }
    }
    void storedSizesTheControlsDoNotFitInBecomeTheDesignedOnes()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, stored);
        QFETCH(bool, widthKept);
        QFETCH(bool, heightKept);
        ScopedMessageHook hook;
        const Kind window = KindNamed(kind);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint at = area.topLeft() + QPoint(30, 40);
        // Has to come before window.make(), as the form is to open from what is stored here.
        Store(window.key, QRect(at, stored));

        const std::unique_ptr<FormBase> form = window.make();
        QCOMPARE(form->Position(), WindowPosition::Designed);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Taken once the window is exposed, since the about box's answer depends on the frame it
        // really has.
        const QSize designed = window.designed(*form);
        const QSize expected(widthKept ? stored.width() : designed.width(),
                             heightKept ? stored.height() : designed.height());
        // The corner must stay where it was stored even when the size is replaced: the character
        // editor stored as 600 x 10 opens at the same point as 600 x 502.
        QCOMPARE(form->PlacementRect(), QRect(at, expected));
        // Every control is inside the client area.
        QVERIFY(form->width() >= form->ControlsExtent().width());
        QVERIFY(form->height() >= form->ControlsExtent().height());
        QVERIFY(form->isVisible());
        QVERIFY(FormBase::Reachable(form->PlacementRect()));
        QVERIFY(form->close());
        // Checked after the close, so a message from opening or from closing fails the row.
        QVERIFY(MessageHook::Shown().isEmpty());
    }
};

QTEST_MAIN(TestPlacementMend)
#include "PlacementMendTest.moc"
