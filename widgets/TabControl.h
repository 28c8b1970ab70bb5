#pragma once
// The old framework's tab control with its tabs in several rows,
// which QTabBar cannot do. The tabs sit in rows across the top, stretched to
// the full width; the page below holds the controls placed on it. A tab chosen
// by the user (mouse or arrow keys) raises CurrentChanged after the control
// already reports it; a tab chosen by the program raises nothing.
#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget *parent = nullptr);

    void SetTabs(const QStringList &captions);
    int Count() const { return int(captions_.size()); }
    QString TabText(int index) const { return captions_.value(index); }

    int CurrentIndex() const { return current_; }
    // The program's selection: no CurrentChanged.
    void SetCurrentIndex(int index);

    // The user's selection, as a click or a key makes it: the control takes
    // the focus first (so a box on the page is left), then changes the tab.
    void SelectTab(int index, Qt::FocusReason reason = Qt::MouseFocusReason);

    // A marked tab is drawn on the mark colour (the editors mark the slots
    // that hold changes not yet written). SetTabs clears every mark.
    void SetTabMarked(int index, bool marked);
    bool TabMarked(int index) const { return marked_.value(index, false); }
    QColor MarkColor() const { return markColor_; }
    void SetMarkColor(const QColor &color);
    // What a screen reader tells of a marked tab.
    QString MarkDescription() const { return markDescription_; }
    void SetMarkDescription(const QString &text) { markDescription_ = text; }

    // Where the tab stands, relative to the control; empty for no such tab.
    QRect TabRect(int index) const;
    int RowCount() const { return rows_; }
    // The page below the tab rows.
    QRect PageRect() const;

signals:
    void CurrentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void layoutTabs();

    QStringList captions_;
    QList<QWidget *> tabs_;
    QList<bool> marked_;
    QColor markColor_{255, 236, 140};
    QString markDescription_;
    int current_ = -1;
    int rows_ = 0;
    int tabAreaHeight_ = 0;
};
