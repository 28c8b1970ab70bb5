// The old framework's tab control with tabs in several rows.
#include "widgets/TabControl.h"

#include "widgets/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace {

constexpr int kTextPadding = 6; // each side of a caption

// One tab: painted as a tab of the style, selected on a mouse press as the
// old control did, never a focus stop of its own.
class TabButton : public QWidget {
public:
    TabButton(TabControl *control, int index) : QWidget(control), control_(control), index_(index)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

    TabControl *Control() const { return control_; }
    int Index() const { return index_; }
    QStyleOptionTab::TabPosition rowPosition = QStyleOptionTab::OnlyOneTab;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            control_->SelectTab(index_, Qt::MouseFocusReason);
        event->accept();
    }

    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.text = control_->TabText(index_);
        option.position = rowPosition;
        option.state &= ~QStyle::State_HasFocus;
        const bool selected = control_->CurrentIndex() == index_;
        if (selected)
            option.state |= QStyle::State_Selected;
        else if (control_->CurrentIndex() == index_ - 1)
            option.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        else if (control_->CurrentIndex() == index_ + 1)
            option.selectedPosition = QStyleOptionTab::NextIsSelected;
        // The shape from the style, the caption centred by hand: the style's
        // own label padding is far wider than the old control's.
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        if (control_->TabMarked(index_)) {
            // Inside the style's outline, so the tab keeps its shape.
            const QRect fill = selected ? rect().adjusted(2, 2, -2, 0) : rect().adjusted(2, 4, -2, -2);
            painter.fillRect(fill, control_->MarkColor());
        }
        QRect textRect = rect();
        if (!selected)
            textRect.adjust(0, 2, 0, 0);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, option.text);
        if (selected && control_->hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(3, 3, -3, -2);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    TabControl *control_;
    int index_;
};

// Screen readers and outside test drivers see the tabs as page tabs with
// their captions, and can select them.
class AccessibleTab : public QAccessibleWidget {
public:
    explicit AccessibleTab(TabButton *tab) : QAccessibleWidget(tab, QAccessible::PageTab), tab_(tab) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return SpokenName(tab_->Control()->TabText(tab_->Index()));
        // A mark is more than a colour: a screen reader tells it too.
        if (t == QAccessible::Description)
            return tab_->Control()->TabMarked(tab_->Index()) ? tab_->Control()->MarkDescription()
                                                             : QString();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = tab_->Control()->CurrentIndex() == tab_->Index();
        s.focusable = true;
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            tab_->Control()->SelectTab(tab_->Index(), Qt::OtherFocusReason);
    }

private:
    TabButton *tab_;
};

QAccessibleInterface *AccessibleFactory(const QString &, QObject *object)
{
    if (auto *tab = dynamic_cast<TabButton *>(object))
        return new AccessibleTab(tab);
    if (auto *control = qobject_cast<TabControl *>(object))
        return new QAccessibleWidget(control, QAccessible::PageTabList);
    return nullptr;
}

} // namespace

TabControl::TabControl(QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(AccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
}

void TabControl::SetTabs(const QStringList &captions)
{
    qDeleteAll(tabs_);
    tabs_.clear();
    captions_ = captions;
    for (int index = 0; index < captions_.size(); ++index) {
        auto *tab = new TabButton(this, index);
        tab->show();
        tabs_.append(tab);
    }
    marked_ = QList<bool>(captions_.size(), false);
    current_ = captions_.isEmpty() ? -1 : 0;
    layoutTabs();
}

void TabControl::SetTabMarked(int index, bool marked)
{
    if (index < 0 || index >= marked_.size() || marked_[index] == marked)
        return;
    marked_[index] = marked;
    tabs_[index]->update();
    QAccessibleEvent changed(tabs_[index], QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void TabControl::SetMarkColor(const QColor &color)
{
    if (color == markColor_)
        return;
    markColor_ = color;
    for (int index = 0; index < tabs_.size(); ++index) {
        if (marked_[index])
            tabs_[index]->update();
    }
}

void TabControl::SetCurrentIndex(int index)
{
    if (index < 0 || index >= Count() || index == current_)
        return;
    const int previous = current_;
    current_ = index;
    // The selected tab's row moves next to the page; a tab that moves is
    // repainted by its move. Of the others only the old and the new tab and
    // their neighbours, which draw against a selected tab, look different.
    layoutTabs();
    for (const int changed : {previous, index}) {
        for (int i = changed - 1; i <= changed + 1; ++i) {
            if (QWidget *tab = tabs_.value(i))
                tab->update();
        }
    }
}

void TabControl::SelectTab(int index, Qt::FocusReason reason)
{
    if (index < 0 || index >= Count())
        return;
    // Taking the focus first lets a box on the page run its exit check
    // before the change handler stores it.
    if (!hasFocus())
        setFocus(reason);
    if (index == current_)
        return;
    SetCurrentIndex(index);
    emit CurrentChanged(index);
}

QRect TabControl::TabRect(int index) const
{
    if (index < 0 || index >= tabs_.size())
        return {};
    return tabs_[index]->geometry();
}

QRect TabControl::PageRect() const
{
    return QRect(0, tabAreaHeight_, width(), std::max(0, height() - tabAreaHeight_));
}

// Fills rows left to right within the width, then stretches every row of
// a control with more than one row to the full width, and turns the rows
// round so that the selected tab's row stands next to the page, as the old
// control did.
void TabControl::layoutTabs()
{
    const QFontMetrics metrics(font());
    const int tabHeight = metrics.height() + 8;
    const int available = std::max(1, width());

    QList<QList<int>> rows;
    QList<int> widths;
    int used = 0;
    for (int index = 0; index < captions_.size(); ++index) {
        const int w = metrics.horizontalAdvance(captions_[index]) + 2 * kTextPadding;
        widths.append(w);
        if (rows.isEmpty() || (used + w > available && !rows.last().isEmpty())) {
            rows.append(QList<int>());
            used = 0;
        }
        rows.last().append(index);
        used += w;
    }

    rows_ = int(rows.size());
    int selectedRow = rows_ - 1;
    for (int r = 0; r < rows_; ++r) {
        if (rows[r].contains(current_))
            selectedRow = r;
    }
    for (int r = 0; r < rows.size(); ++r) {
        const int line = (r + rows_ - 1 - selectedRow) % rows_;
        const QList<int> &row = rows[r];
        int natural = 0;
        for (int index : row)
            natural += widths[index];
        const int extra = rows.size() > 1 ? std::max(0, available - natural) : 0;
        int x = 0;
        for (int i = 0; i < row.size(); ++i) {
            const int index = row[i];
            // The spare width goes to the tabs in equal shares, the rest to the last.
            int w = widths[index] + extra / int(row.size());
            if (i == row.size() - 1 && rows.size() > 1)
                w = available - x;
            auto *tab = static_cast<TabButton *>(tabs_[index]);
            tab->setGeometry(x, line * tabHeight, w, tabHeight);
            tab->rowPosition = row.size() == 1       ? QStyleOptionTab::OnlyOneTab
                               : i == 0              ? QStyleOptionTab::Beginning
                               : i == row.size() - 1 ? QStyleOptionTab::End
                                                     : QStyleOptionTab::Middle;
            x += w;
        }
    }
    const int oldHeight = tabAreaHeight_;
    tabAreaHeight_ = rows_ * tabHeight;
    // The page's frame only moves when the rows change height.
    if (oldHeight != tabAreaHeight_)
        update();
}

void TabControl::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.shape = QTabBar::RoundedNorth;
    frame.rect = PageRect();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

void TabControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
}

void TabControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        layoutTabs();
}

void TabControl::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: SelectTab(current_ - 1, Qt::OtherFocusReason); return;
        case Qt::Key_Right:
        case Qt::Key_Down: SelectTab(current_ + 1, Qt::OtherFocusReason); return;
        case Qt::Key_Home: SelectTab(0, Qt::OtherFocusReason); return;
        case Qt::Key_End: SelectTab(Count() - 1, Qt::OtherFocusReason); return;
        default: break;
        }
    }
    QWidget::keyPressEvent(event);
}

void TabControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (QWidget *tab = tabs_.value(current_))
        tab->update();
}

void TabControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (QWidget *tab = tabs_.value(current_))
        tab->update();
}
