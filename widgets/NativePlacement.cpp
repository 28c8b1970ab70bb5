// A window's placement as Qt sees it: its frame geometry and screens.
#include "widgets/NativePlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace QtPlacement {

QRect OuterRect(const QWidget &window)
{
    return window.frameGeometry();
}

QRect RestoredOuterRect(const QWidget &window)
{
    const QRect normal = window.normalGeometry();
    // Qt's normal geometry leaves the frame out, so the offset between the outer and client
    // corners is taken off it. With the client at (108, 130) and the frame at (100, 100) the
    // offset is (8, 30), and a normal corner of (50, 80) gives an outer corner of (42, 50).
    const QPoint clientOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
    return QRect(normal.topLeft() - clientOffset, normal.size() + Frame(window));
}

void Place(QWidget &window, const QRect &outer)
{
    const QSize frame = Frame(window);
    // resize takes the size without the frame, move the corner with it: only the size is
    // corrected, and an outer size smaller than the frame stops at zero.
    window.resize(std::max(0, outer.width() - frame.width()),
                  std::max(0, outer.height() - frame.height()));
    window.move(outer.topLeft());
}

QSize Frame(const QWidget &window)
{
    return window.frameGeometry().size() - window.geometry().size();
}

QSize DesignFrame(const QWidget &window)
{
    return Frame(window);
}

qreal Scale(const QWidget & /*window*/)
{
    return 1.0;
}

QRect PrimaryScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect();
}

QRect PrimaryUsableArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QList<QRect> UsableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QSize LargestWindow()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The virtual size spans all the screens of the primary one's desktop.
    return screen != nullptr ? screen->virtualSize() : QSize();
}

} // namespace QtPlacement
