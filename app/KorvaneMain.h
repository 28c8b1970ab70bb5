#pragma once
// The program's entry, one for app/main.cpp and for the start-up benchmark's
// probe, so that what the benchmark measures is the program's own start.
#include <functional>

// The help and the version, which need no display; then the single-instance
// guard before anything else, then the program. applicationMade runs once the
// application object exists, before the first window (the probe's watch of
// the event loop); the program passes none. The exit code is 0 on every path
// but one: without a display the program cannot run at all, says so and
// ends with 1.
int KorvaneMain(int argc, char *argv[], const std::function<void()> &applicationMade = {});
