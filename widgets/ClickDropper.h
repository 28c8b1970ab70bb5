#pragma once
// Drops the click that moved the focus out of a control whose exit handler
// had to tell the user something: the user sees the corrected control before
// a button acts or another page is shown.
#include <QObject>

class QWidget;

class ClickDropper : public QObject {
    Q_OBJECT
public:
    explicit ClickDropper(QWidget *window);

    // Drops the next mouse press or double click in the window. A focus move
    // by key brings no click: the wait ends when the event loop next runs.
    void DropNextClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stop();

    QWidget *window_;
    bool dropping_ = false;
};
