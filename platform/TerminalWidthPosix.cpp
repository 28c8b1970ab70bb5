// The terminal's width on Linux, as the terminal itself tells it.
#include "platform/TerminalWidth.h"

#include <sys/ioctl.h>
#include <unistd.h>

int TerminalWidth(int handle)
{
    if (::isatty(handle) != 1)
        return 0;
    winsize size{};
    if (::ioctl(handle, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}
