#pragma once
// Whether a window can be opened at all, asked before the window system is.

// True when the window system this process would use can be reached.
// Linux: the X server DISPLAY names (its socket, or its TCP port for a
// host name) or the Wayland compositor WAYLAND_DISPLAY names answers a
// connection; neither set, or neither answering, is false.
// Windows: always true; the desktop is the process's own.
bool DisplayReachable();
