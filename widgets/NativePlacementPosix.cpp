// A window's placement on Linux: Qt's pixels are the system's, so Qt's
// geometry and screens are the placement.
#include "widgets/NativePlacement.h"

namespace NativePlacement {

QRect OuterRect(const QWidget &window)
{
    return QtPlacement::OuterRect(window);
}

QRect RestoredOuterRect(const QWidget &window)
{
    return QtPlacement::RestoredOuterRect(window);
}

void Place(QWidget &window, const QRect &outer)
{
    QtPlacement::Place(window, outer);
}

QSize Frame(const QWidget &window)
{
    return QtPlacement::Frame(window);
}

QSize DesignFrame(const QWidget &window)
{
    return QtPlacement::DesignFrame(window);
}

qreal Scale(const QWidget &window)
{
    return QtPlacement::Scale(window);
}

QRect PrimaryScreen()
{
    return QtPlacement::PrimaryScreen();
}

QRect PrimaryUsableArea()
{
    return QtPlacement::PrimaryUsableArea();
}

QList<QRect> UsableAreas()
{
    return QtPlacement::UsableAreas();
}

QSize LargestWindow()
{
    return QtPlacement::LargestWindow();
}

} // namespace NativePlacement
