#pragma once
// A window's outer rectangle as the system places it: frame and caption
// included, in the system's own screen pixels, which is what a placement
// stores. FormBase reads and sets placements through it.
// Linux: Qt's frame geometry and screens; Qt's pixels are the system's.
// Windows: GetWindowRect and SetWindowPos of the native window and the
// monitors' rectangles, in physical pixels at any scaling (with another
// platform than Qt's windows one, as on Linux).
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace NativePlacement {

// The outer rectangle; before the native window exists, its geometry as
// given so far, the frame counted as nothing.
QRect OuterRect(const QWidget &window);
// The rectangle a minimised window has when it is restored.
QRect RestoredOuterRect(const QWidget &window);
// Puts the window's outer rectangle there.
void Place(QWidget &window, const QRect &outer);
// The frame's share of the outer size: outer less client.
QSize Frame(const QWidget &window);
// The frame the window's style has at 96 dpi, the resolution the designed
// sizes hold at.
QSize DesignFrame(const QWidget &window);
// The system's pixels for one of the window's own at 96 dpi.
qreal Scale(const QWidget &window);

// The screens, in the same pixels: the primary one's whole rectangle, and
// every screen's usable area (the task bar's place left out).
QRect PrimaryScreen();
QRect PrimaryUsableArea();
QList<QRect> UsableAreas();
// The outer size of the largest window a screen layout can hold.
QSize LargestWindow();

} // namespace NativePlacement

// The same as Qt sees it: its geometry and screens, in Qt's pixels.
namespace QtPlacement {
QRect OuterRect(const QWidget &window);
QRect RestoredOuterRect(const QWidget &window);
void Place(QWidget &window, const QRect &outer);
QSize Frame(const QWidget &window);
QSize DesignFrame(const QWidget &window);
qreal Scale(const QWidget &window);
QRect PrimaryScreen();
QRect PrimaryUsableArea();
QList<QRect> UsableAreas();
QSize LargestWindow();
} // namespace QtPlacement
