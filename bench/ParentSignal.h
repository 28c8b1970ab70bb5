#pragma once
// Tells the measuring parent that a start-up under measurement has reached
// its idle, shown window. Each system's part is chosen by bench/CMakeLists.txt.
// Linux: one byte on descriptor 3, the pipe bench/ChildProcess gives the child.
// Windows: one line on the standard output, which bench/wine-startup.sh reads
// (Wine passes no descriptor beyond the standard three).
bool SignalParent();
