#pragma once
// The editor window's one menu, 「以前の版を開く…」: on the status bar's panel
// (a right click on the bar, Shift+F10 or the menu key outside the boxes, a
// screen reader's ShowMenu on the panel) and by its shortcut anywhere in the
// window. The entry runs once the menu has closed, never from inside it.
#include <QKeySequence>
#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class StatusPanel;

class EarlierVersionsMenu : public QObject {
    Q_OBJECT
public:
    // available: whether there is anything to open now; open: opens it, or
    // tells the user there is nothing (the shortcut runs it either way).
    EarlierVersionsMenu(QWidget *window, StatusPanel *panel, std::function<bool()> available,
                        std::function<void()> open);

    // The entry's shortcut, shown in the menu and named in the help guide.
    static QKeySequence Shortcut();

    // The menu, its entry enabled as it applies now.
    QMenu *Menu();
    // Enables the entry as it applies now.
    void Update();
    // The menu at where, in global coordinates; byKeyboard: on its entry.
    void Show(const QPoint &where, bool byKeyboard);
    // The menu at the panel, as a key asked for it.
    void ShowByKeyboard();

protected:
    // Shift+F10 and the menu key on the window: a box keeps its own edit
    // menu, anything else gets this one.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entryTriggered();

    QWidget *window_;
    StatusPanel *panel_;
    std::function<bool()> available_;
    std::function<void()> open_;
    QMenu *menu_ = nullptr;
    QAction *entry_ = nullptr;
    // While the menu is shown, and whether its entry was chosen there.
    bool showing_ = false;
    bool chosen_ = false;
};
