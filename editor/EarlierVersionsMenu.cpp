// The editor window's menu of earlier versions opens by mouse and keyboard here.
#include "editor/EarlierVersionsMenu.h"

#include "widgets/AccessibleNames.h"
#include "widgets/MessageLayer.h"
#include "widgets/StatusPanel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <utility>

namespace {

const QString kOpenEarlier = QStringLiteral("以前の版を開く…");

} // namespace

EarlierVersionsMenu::EarlierVersionsMenu(QWidget *window, StatusPanel *panel,
                                         std::function<bool()> available, std::function<void()> open)
    : QObject(window),
      window_(window),
      panel_(panel),
      available_(std::move(available)),
      open_(std::move(open))
{
    menu_ = new QMenu(panel_);
    menu_->setObjectName(QStringLiteral("StatusBarMenu"));
    menu_->setAccessibleName(SpokenName(kOpenEarlier));
    entry_ = menu_->addAction(kOpenEarlier);
    entry_->setShortcut(Shortcut());
    entry_->setShortcutContext(Qt::WindowShortcut);
    connect(entry_, &QAction::triggered, this, [this] { Guarded([this] { entryTriggered(); }); });
    // The window's shortcut is an action of its own, never greyed: with
    // nothing to open it still runs, and open tells the user so.
    auto *shortcut = new QAction(this);
    shortcut->setShortcut(Shortcut());
    shortcut->setShortcutContext(Qt::WindowShortcut);
    window->addAction(shortcut);
    connect(shortcut, &QAction::triggered, this, [this] { Guarded([this] { open_(); }); });
    panel_->SetMenu(menu_);
    window->installEventFilter(this);
    connect(panel_, &StatusPanel::MenuRequested, this,
            [this] { Guarded([this] { ShowByKeyboard(); }); });
    Update();
}

QKeySequence EarlierVersionsMenu::Shortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_H);
}

QMenu *EarlierVersionsMenu::Menu()
{
    Update();
    return menu_;
}

void EarlierVersionsMenu::Update()
{
    entry_->setEnabled(available_());
}

void EarlierVersionsMenu::Show(const QPoint &where, bool byKeyboard)
{
    QMenu *menu = Menu();
    // Opened by a key, the menu starts on its entry, so that Enter takes it.
    if (byKeyboard && entry_->isEnabled())
        QTimer::singleShot(0, menu, [this, menu] {
            if (menu->isVisible() && menu->activeAction() == nullptr)
                menu->setActiveAction(entry_);
        });
    chosen_ = false;
    showing_ = true;
    QAction *picked = menu->exec(where);
    showing_ = false;
    if (picked == entry_ || std::exchange(chosen_, false))
        open_();
}

void EarlierVersionsMenu::ShowByKeyboard()
{
    Show(panel_->MenuPosition(), true);
}

void EarlierVersionsMenu::entryTriggered()
{
    // Closes the menu first when the entry came from it (a screen reader's press included).
    if (showing_) {
        chosen_ = true;
        menu_->close();
        return;
    }
    open_();
}

bool EarlierVersionsMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        if (auto *box = qobject_cast<QLineEdit *>(window_->focusWidget())) {
            const QPoint at = box->rect().center();
            QContextMenuEvent request(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
            QCoreApplication::sendEvent(box, &request);
        } else {
            Guarded([this] { ShowByKeyboard(); });
        }
        return true;
    }
    // Shows the menu for the menu key where nothing took it (the boxes do). A
    // right click outside the status bar shows nothing, as before.
    if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        Guarded([this] { ShowByKeyboard(); });
        return true;
    }
    return false;
}
