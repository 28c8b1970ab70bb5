// The click after a rejected exit from a control, dropped.
#include "widgets/ClickDropper.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ClickDropper::ClickDropper(QWidget *window) : QObject(window), window_(window) {}

void ClickDropper::DropNextClick()
{
    if (dropping_)
        return;
    dropping_ = true;
    // The click reaches the application's filters after the focus has moved.
    qApp->installEventFilter(this);
    QTimer::singleShot(0, this, [this] { stop(); });
}

bool ClickDropper::eventFilter(QObject *watched, QEvent *event)
{
    if (dropping_
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget != nullptr && widget->window() == window_) {
            stop();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ClickDropper::stop()
{
    if (!dropping_)
        return;
    dropping_ = false;
    qApp->removeEventFilter(this);
}
