// A window's placement on Windows: the native window's rectangle in physical
// screen pixels, never Qt's scaled one, so that a stored placement comes back
// at the same pixels at any scaling.
#include "widgets/NativePlacement.h"

#include <QGuiApplication>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <windows.h>

namespace {

// The native window, when Qt's windows platform made one.
HWND HandleOf(const QWidget &window)
{
    if (QGuiApplication::platformName() != u"windows" || !window.testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return reinterpret_cast<HWND>(window.internalWinId());
}

QRect RectOf(const RECT &rect)
{
    return QRect(QPoint(rect.left, rect.top), QSize(rect.right - rect.left, rect.bottom - rect.top));
}

bool NativeScreens()
{
    return QGuiApplication::platformName() == u"windows";
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info))
        reinterpret_cast<QList<QRect> *>(areas)->append(RectOf(info.rcWork));
    return TRUE;
}

MONITORINFO PrimaryMonitor()
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info;
}

} // namespace

namespace NativePlacement {

QRect OuterRect(const QWidget &window)
{
    RECT rect;
    const HWND handle = HandleOf(window);
    if (handle == nullptr || !::GetWindowRect(handle, &rect))
        return QtPlacement::OuterRect(window);
    return RectOf(rect);
}

QRect RestoredOuterRect(const QWidget &window)
{
    const HWND handle = HandleOf(window);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (handle == nullptr || !::GetWindowPlacement(handle, &placement))
        return QtPlacement::RestoredOuterRect(window);
    // The restored rectangle is in the coordinates of the monitor's usable
    // area; the placement is in the screen's.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(::MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST), &info);
    return RectOf(placement.rcNormalPosition)
        .translated(info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
}

void Place(QWidget &window, const QRect &outer)
{
    const HWND handle = HandleOf(window);
    if (handle == nullptr) {
        QtPlacement::Place(window, outer);
        return;
    }
    ::SetWindowPos(handle, nullptr, outer.left(), outer.top(), outer.width(), outer.height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // Qt learns the new rectangle from the system's messages, queued: taken
    // now, its own geometry agrees at once and never moves the window back.
    QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
}

QSize Frame(const QWidget &window)
{
    RECT outer;
    RECT client;
    const HWND handle = HandleOf(window);
    if (handle == nullptr || !::GetWindowRect(handle, &outer) || !::GetClientRect(handle, &client))
        return QtPlacement::Frame(window);
    return RectOf(outer).size() - RectOf(client).size();
}

QSize DesignFrame(const QWidget &window)
{
    const HWND handle = HandleOf(window);
    if (handle == nullptr)
        return QtPlacement::DesignFrame(window);
    RECT rect{0, 0, 0, 0};
    const auto style = DWORD(::GetWindowLongPtrW(handle, GWL_STYLE));
    const auto extended = DWORD(::GetWindowLongPtrW(handle, GWL_EXSTYLE));
    if (!::AdjustWindowRectExForDpi(&rect, style, FALSE, extended, USER_DEFAULT_SCREEN_DPI))
        return QtPlacement::DesignFrame(window);
    return RectOf(rect).size();
}

qreal Scale(const QWidget &window)
{
    const HWND handle = HandleOf(window);
    const UINT dpi = handle != nullptr ? ::GetDpiForWindow(handle) : 0;
    return dpi != 0 ? qreal(dpi) / USER_DEFAULT_SCREEN_DPI : QtPlacement::Scale(window);
}

QRect PrimaryScreen()
{
    return NativeScreens() ? RectOf(PrimaryMonitor().rcMonitor) : QtPlacement::PrimaryScreen();
}

QRect PrimaryUsableArea()
{
    return NativeScreens() ? RectOf(PrimaryMonitor().rcWork) : QtPlacement::PrimaryUsableArea();
}

QList<QRect> UsableAreas()
{
    if (!NativeScreens())
        return QtPlacement::UsableAreas();
    QList<QRect> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

QSize LargestWindow()
{
    if (!NativeScreens())
        return QtPlacement::LargestWindow();
    return QSize(::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

} // namespace NativePlacement
