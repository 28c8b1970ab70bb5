// The tab control's marks: a per-tab state drawn on the mark colour, told
// to screen readers, and cleared with the tabs.
#include "widgets/TabControl.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

namespace {

// Finds the tab as a child widget under the centre of its rectangle and grabs that widget alone,
// so a neighbour's pixels never count. No widget there gives a null image, in which PixelsOf
// counts 0.
QImage TabPicture(TabControl &tabs, int index)
{
    QWidget *tab = tabs.childAt(tabs.TabRect(index).center());
    return tab != nullptr ? tab->grab().toImage() : QImage();
}

// How many pixels of the picture have the colour.
int PixelsOf(const QImage &picture, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixelColor(x, y) == colour;
    }
    return count;
}

} // namespace

class TestTabControl : public QObject {
    Q_OBJECT
private slots:
    void markedTabIsDrawnOnTheMarkColour_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("selected tab") << 0;
        QTest::newRow("another tab") << 2;
    }
    void markedTabIsDrawnOnTheMarkColour()
    {
        QFETCH(int, index);
        TabControl tabs;
        tabs.resize(145, 433);
        tabs.SetTabs({"主人公", "１", "２", "３"});
        tabs.SetMarkColor(QColor(255, 236, 140));
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        const QImage before = TabPicture(tabs, index);
        // The unmarked tab must hold no pixel of this colour, or the counts below would not prove
        // that the mark drew them.
        QCOMPARE(PixelsOf(before, tabs.MarkColor()), 0);

        tabs.SetTabMarked(index, true);
        QVERIFY(tabs.TabMarked(index));
        QVERIFY(!tabs.TabMarked(1));
        const QImage marked = TabPicture(tabs, index);
        // Most of the tab is on the colour; its outline and caption stay.
        QVERIFY(PixelsOf(marked, tabs.MarkColor()) > marked.width() * marked.height() / 2);
        QVERIFY(PixelsOf(marked, tabs.MarkColor()) < marked.width() * marked.height());
        // Tab 1 is never marked in either row, so it shows that a mark stays on its own tab.
        QCOMPARE(PixelsOf(TabPicture(tabs, 1), tabs.MarkColor()), 0);

        tabs.SetTabMarked(index, false);
        // Taking the mark away must bring back the very same picture, pixel for pixel, not just
        // remove the colour.
        QCOMPARE(TabPicture(tabs, index), before);
    }

    // Follows a mark from SetTabMarked to the accessible description, then checks that setting the
    // tabs anew drops it.
    void marksAreToldAndClearedWithTheTabs()
    {
        TabControl tabs;
        tabs.resize(145, 433);
        tabs.SetTabs({"a", "b", "c"});
        tabs.SetMarkDescription(QStringLiteral("変更あり"));
        tabs.SetTabMarked(1, true);
        // With three tabs the valid indices are 0 to 2. Setting 7 or -1 must do nothing, and
        // asking about them must answer false.
        tabs.SetTabMarked(7, true); // no such tab
        tabs.SetTabMarked(-1, true);
        QVERIFY(!tabs.TabMarked(7));
        QVERIFY(!tabs.TabMarked(-1));

        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(&tabs);
        QVERIFY(control != nullptr);
        QStringList descriptions;
        // The control may have accessible children that are not tabs, so they are picked by role.
        // The list keeps the order of the tabs, and an unmarked tab must give an empty
        // description.
        for (int i = 0; i < control->childCount(); ++i) {
            QAccessibleInterface *tab = control->child(i);
            if (tab->role() == QAccessible::PageTab)
                descriptions.append(tab->text(QAccessible::Description));
        }
        QCOMPARE(descriptions, (QStringList{QString(), QStringLiteral("変更あり"), QString()}));

        // The captions are the same as before, so this shows that a mark does not carry over to a
        // new tab with an equal caption.
        tabs.SetTabs({"a", "b", "c"});
        QVERIFY(!tabs.TabMarked(1));
    }
};

QTEST_MAIN(TestTabControl)
#include "TabControlTest.moc"
