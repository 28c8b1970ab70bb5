#pragma once
// How many columns the terminal behind a handle shows, for text wrapped to it.
// Linux: the terminal's own answer to ioctl(TIOCGWINSZ).
// Windows: the console's window, as GetConsoleScreenBufferInfo tells it.

// The columns of the terminal at handle (1: standard output); 0 when the
// handle is no terminal or does not tell.
int TerminalWidth(int handle);
