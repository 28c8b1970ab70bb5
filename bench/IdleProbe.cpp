// Tells a measuring parent when a window is shown and the event loop idle.
#include "IdleProbe.h"

#include "ParentSignal.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Looks at the windows again each time the event loop is about to block, because a window can be
// visible before it is exposed.
IdleProbe::IdleProbe()
{
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &IdleProbe::loopIdle);
}

void IdleProbe::loopIdle()
{
    if (signalled_)
        return;
    bool shown = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        shown = shown || (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed());
    if (!shown)
        return;
    // Set before signalling, so a failed signal is warned of once and the windows still close.
    signalled_ = true;
    if (!SignalParent())
        qWarning("the measuring pipe is missing");
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
    });
}
