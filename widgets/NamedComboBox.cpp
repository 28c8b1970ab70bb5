// The drop-down list named by its label for a screen reader.
#include "widgets/NamedComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QItemSelectionModel>

namespace {

// The list's name is its own, the value the picked item's text (also its
// read-only text, which screen readers read for a closed list), and the
// items' view its one child, as Qt's own list has it.
class AccessibleNamedComboBox : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleNamedComboBox(QComboBox *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QComboBox *List() const { return static_cast<QComboBox *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return List()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The value as a text that cannot be edited or selected.
    QString text(int startOffset, int endOffset) const override
    {
        return List()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(List()->currentText().size()); }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child != nullptr && child->object() == List()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = List()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    // Its own two, and the widget's (the focus a screen reader moves to it).
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (List()->view()->isVisible())
            List()->hidePopup();
        else
            List()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("NamedComboBox"))
        return new AccessibleNamedComboBox(static_cast<NamedComboBox *>(object));
    return nullptr;
}

} // namespace

NamedComboBox::NamedComboBox(QWidget *parent) : QComboBox(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(AccessibleFactory), true);
    (void)factoryInstalled;
    // The items' view marks the shown value as its selected item whether or
    // not it is open, and no item while the list shows none.
    connect(this, &QComboBox::currentIndexChanged, this, &NamedComboBox::markCurrentItem);
}

void NamedComboBox::showPopup()
{
    view()->setAccessibleName(accessibleName());
    QComboBox::showPopup();
}

void NamedComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // Later: a pick in the list comes only after the list has closed.
    QMetaObject::invokeMethod(this, &NamedComboBox::markCurrentItem, Qt::QueuedConnection);
}

void NamedComboBox::markCurrentItem()
{
    QItemSelectionModel *selection = view()->selectionModel();
    if (selection == nullptr)
        return;
    const QModelIndex current = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    if (current.isValid())
        selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else
        selection->clear();
}

void NamedComboBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (isEditable()) {
        QComboBox::contextMenuEvent(event);
        return;
    }
    event->ignore();
}
