// The drop-down list as a screen reader gets it through Qt's accessibility
// layer, which both systems' bridges read: its label's name, its value as the
// value and the text, and the shown item as the one selected item of its
// items' view, open or closed, after every kind of change.
#include "widgets/NamedComboBox.h"
#include "widgets/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace {

const QStringList kItems{QStringLiteral("×"), QStringLiteral("1"), QStringLiteral("2"),
                         QStringLiteral("3")};

// The names of the view's items that are marked selected.
QStringList SelectedItems(QAccessibleInterface *list)
{
    QAccessibleInterface *view = list->child(0);
    if (view == nullptr || view->tableInterface() == nullptr)
        return {QStringLiteral("(no view)")};
    QStringList names;
    for (QAccessibleInterface *cell : view->tableInterface()->selectedCells())
        names.append(cell->text(QAccessible::Name));
    return names;
}

QString TextOf(QAccessibleInterface *list)
{
    QAccessibleTextInterface *text = list->textInterface();
    return text != nullptr ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

} // namespace

class TestNamedComboBox : public QObject {
    Q_OBJECT
private slots:
    void valueIsHeardAfterEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("shown"); // the index the list shows after it; -1 none
        QTest::newRow("as filled") << "none" << 0;
        QTest::newRow("set by the window") << "set 2" << 2;
        QTest::newRow("no item (type out of range)") << "set -1" << -1;
        QTest::newRow("Down on the closed list") << "key down" << 1;
        QTest::newRow("picked in the open list") << "open, down, enter" << 1;
        QTest::newRow("highlighted, then Escape") << "open, down, escape" << 0;
        QTest::newRow("a value again after none") << "set -1, set 3" << 3;
    }
    void valueIsHeardAfterEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(int, shown);
        QWidget window;
        window.resize(200, 100);
        auto *label = new QLabel(QStringLiteral("機体種類"), &window);
        auto *list = new NamedComboBox(&window);
        list->setGeometry(10, 30, 120, 24);
        list->addItems(kItems);
        NameByLabel(label, list);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus();

        for (const QString &step : change.split(QStringLiteral(", "))) {
            if (step.startsWith(QStringLiteral("set ")))
                list->setCurrentIndex(step.mid(4).toInt());
            else if (step == QStringLiteral("key down"))
                QTest::keyClick(list, Qt::Key_Down);
            else if (step == QStringLiteral("open")) {
                list->showPopup();
                QTRY_VERIFY(list->view()->isVisible());
                QCOMPARE(list->view()->accessibleName(), QStringLiteral("機体種類"));
            } else if (step == QStringLiteral("down"))
                QTest::keyClick(list->view(), Qt::Key_Down);
            else if (step == QStringLiteral("enter"))
                QTest::keyClick(list->view(), Qt::Key_Return);
            else if (step == QStringLiteral("escape"))
                QTest::keyClick(list->view(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!list->view()->isVisible());
        QCOMPARE(list->currentIndex(), shown);

        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(list);
        QVERIFY(heard != nullptr);
        QCOMPARE(heard->role(), QAccessible::ComboBox);
        QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("機体種類"));
        const QString value = shown >= 0 ? kItems.at(shown) : QString();
        // Windows: what UI Automation's and MSAA's value is made of.
        QCOMPARE(heard->text(QAccessible::Value), value);
        // Linux: the text, and the one selected item of its list.
        QCOMPARE(TextOf(heard), value);
        QTRY_COMPARE(SelectedItems(heard), shown >= 0 ? QStringList{value} : QStringList{});
        QVERIFY(heard->state().collapsed);
    }

    // A screen reader moves the focus to it through its actions.
    void aScreenReaderMovesTheFocusToIt()
    {
        QWidget window;
        auto *other = new NamedComboBox(&window);
        auto *list = new NamedComboBox(&window);
        list->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QAccessibleActionInterface *actions =
            QAccessible::queryAccessibleInterface(list)->actionInterface();
        QVERIFY(actions != nullptr);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
        actions->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(!list->view()->isVisible());
    }

    // The text can be read but never changed or selected.
    void textIsReadOnly()
    {
        NamedComboBox list;
        list.addItems(kItems);
        list.setCurrentIndex(3);
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(&list);
        QAccessibleTextInterface *text = heard->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), 1);
        QCOMPARE(text->text(0, 1), QStringLiteral("3"));
        QCOMPARE(text->selectionCount(), 0);
        QVERIFY(heard->editableTextInterface() == nullptr);
        QVERIFY(!heard->state().editable);
    }
};

QTEST_MAIN(TestNamedComboBox)
#include "NamedComboBoxTest.moc"
