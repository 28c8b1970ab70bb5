// The console's width on Windows, as the console itself tells it.
#include "platform/TerminalWidth.h"

#include <io.h>
#include <windows.h>

int TerminalWidth(int handle)
{
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}
