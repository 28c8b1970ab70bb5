// The status bar's one panel.
#include "widgets/StatusPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QMenu>
#include <QSizeGrip>
#include <QStatusBar>

#include <algorithm>

namespace {

constexpr int kBarHeight = 19;

// The panel as a screen reader sees it: a label of the shown text, the whole
// path as its description, and its menu as its child while it is shown
// (Qt lists no popup as anybody's child, so a reader could not find it).
class AccessibleStatusPanel : public QAccessibleWidget {
public:
    explicit AccessibleStatusPanel(StatusPanel *panel)
        : QAccessibleWidget(panel, QAccessible::StaticText)
    {}

    StatusPanel *Panel() const { return static_cast<StatusPanel *>(widget()); }
    QMenu *ShownMenu() const
    {
        QMenu *menu = Panel()->Menu();
        return menu != nullptr && menu->isVisible() ? menu : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        // Before a file is loaded the panel is empty: it says so.
        if (t == QAccessible::Name && Panel()->accessibleName().isEmpty())
            return Panel()->text().isEmpty() ? QStringLiteral("ファイルは読み込まれていません")
                                             : Panel()->text();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return ShownMenu() != nullptr ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && ShownMenu() != nullptr ? QAccessible::queryAccessibleInterface(ShownMenu())
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child != nullptr && ShownMenu() != nullptr && child->object() == ShownMenu() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        return Panel()->Menu() != nullptr ? QStringList{showMenuAction()} : QStringList();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() && Panel()->Menu() != nullptr)
            QMetaObject::invokeMethod(Panel(), &StatusPanel::MenuRequested, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("StatusPanel"))
        return new AccessibleStatusPanel(static_cast<StatusPanel *>(object));
    return nullptr;
}

} // namespace

StatusPanel::StatusPanel(QStatusBar *bar, int width) : QLabel(bar), bar_(bar)
{
    static const bool factoryInstalled = (QAccessible::installFactory(AccessibleFactory), true);
    (void)factoryInstalled;
    setObjectName(QStringLiteral("StatusPanel0"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setGeometry(0, 2, width, kBarHeight - 2);
    setIndent(2);
    // A file name is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    // A screen reader stops on the bar and its grip too: both get a name.
    if (bar->accessibleName().isEmpty())
        bar->setAccessibleName(QStringLiteral("ステータス バー"));
    if (auto *grip = bar->findChild<QSizeGrip *>()) {
        grip->raise();
        grip->setAccessibleName(QStringLiteral("サイズ変更グリップ"));
    }
}

void StatusPanel::PlaceBar()
{
    const QWidget *window = bar_->parentWidget();
    if (window != nullptr)
        bar_->setGeometry(0, window->height() - kBarHeight, window->width(), kBarHeight);
    elide();
}

void StatusPanel::SetFullText(const QString &text)
{
    fullText_ = text;
    setToolTip(text);
    setAccessibleDescription(text);
    elide();
}

int StatusPanel::VisibleTextWidth() const
{
    // The bar cuts the panel at its right end, and the size grip covers
    // the bar's corner.
    int right = std::min(x() + width(), bar_->width());
    // (Its place is laid out later than the bar's size changes.)
    if (const auto *grip = bar_->findChild<QSizeGrip *>(); grip != nullptr && grip->isVisibleTo(bar_))
        right = std::min(right, bar_->width() - std::max(grip->width(), grip->sizeHint().width()));
    const int margins = 2 * frameWidth() + 2 * indent();
    return std::max(0, right - x() - margins);
}

void StatusPanel::elide()
{
    const QString shown = fontMetrics().elidedText(fullText_, Qt::ElideMiddle, VisibleTextWidth());
    if (shown != text())
        setText(shown);
}

void StatusPanel::SetMenu(QMenu *menu)
{
    menu_ = menu;
    if (menu == nullptr)
        return;
    // A screen reader hears the menu come and go as the panel's child.
    menu->installEventFilter(this);
}

QPoint StatusPanel::MenuPosition() const
{
    return mapToGlobal(QPoint(indent(), 0));
}

bool StatusPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == menu_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
    return QLabel::eventFilter(watched, event);
}
