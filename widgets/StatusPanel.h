#pragma once
// The old framework's status bar with one panel: a sunken text of a fixed
// width at the bar's left, wider than the bar may be, on a bar that lies
// along the bottom of its window at the designed height.
#include <QLabel>
#include <QMenu>
#include <QPointer>

class QStatusBar;

class StatusPanel : public QLabel {
    Q_OBJECT
public:
    // The bar's first panel, width pixels wide.
    StatusPanel(QStatusBar *bar, int width);

    // Puts the bar along the bottom of its window, as wide as the window;
    // the window calls it whenever its size changes.
    void PlaceBar();

    // The panel's text, a path: shown elided in the middle to the part of
    // the panel that can be seen on the bar, so that the file's name stays
    // in sight; the whole is the tooltip and the accessible description.
    void SetFullText(const QString &text);
    QString FullText() const { return fullText_; }
    // How many pixels of text can be seen now.
    int VisibleTextWidth() const;

    // The panel's menu (its parent is the panel). A screen reader finds it
    // as the panel's child while it is shown, and can ask for it through
    // the panel's ShowMenu action, which raises MenuRequested.
    void SetMenu(QMenu *menu);
    QMenu *Menu() const { return menu_; }
    // Where the menu opens when asked for by the keyboard: over the panel's
    // left end, in global coordinates.
    QPoint MenuPosition() const;

signals:
    // From the event loop, never inside the screen reader's call.
    void MenuRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elide();

    QStatusBar *bar_;
    QString fullText_;
    QPointer<QMenu> menu_;
};
