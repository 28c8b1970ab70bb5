#pragma once
// The editor window's one menu, 「以前の版を開く…」, opens on the status bar's
// panel (by a right click on the bar, Shift+F10 or the menu key outside the
// boxes, or a screen reader's ShowMenu on the panel), and its entry also runs
// by its shortcut anywhere in the window. The entry runs once the menu has
// closed, never from inside it.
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
    // available tells whether there is anything to open now; open opens it,
    // or tells the user there is nothing (the shortcut runs it either way).
    EarlierVersionsMenu(QWidget *window, StatusPanel *panel, std::function<bool()> available,
                        std::function<void()> open);

    // Returns the entry's shortcut, which the menu shows and the help guide names.
    static QKeySequence Shortcut();

    // Returns the menu, its entry enabled as it applies now.
    QMenu *Menu();
    // Enables the entry as it applies now.
    void Update();
    // Shows the menu at where, in global coordinates; byKeyboard starts it on its entry.
    void Show(const QPoint &where, bool byKeyboard);
    // Shows the menu at the panel, as a key asked for it.
    void ShowByKeyboard();

protected:
    // Takes Shift+F10 and the menu key on the window: a box keeps its own
    // edit menu, anything else gets this one.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void entryTriggered();

    QWidget *window_;
    StatusPanel *panel_;
    std::function<bool()> available_;
    std::function<void()> open_;
    QMenu *menu_ = nullptr;
    QAction *entry_ = nullptr;
    // These tell whether the menu is shown, and whether its entry was chosen there.
    bool showing_ = false;
    bool chosen_ = false;
};
