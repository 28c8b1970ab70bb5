#pragma once
// A child process started with posix_spawn and measured from outside: the
// time from just before the spawn until it signals readiness (a first byte
// on its descriptor 3) and until it ends, and what it reported there.
#include <string>
#include <vector>

struct ChildRun {
    bool ok = false;          // started and ended with status 0
    double readySeconds = -1; // until the first byte on descriptor 3; -1 if none came
    double exitSeconds = 0;   // until the child ended
    std::string report;       // everything the child wrote to descriptor 3
};

class ChildProcess {
public:
    // argv[0] is a path. env entries ("NAME=value") replace or add to this
    // process's environment.
    static ChildRun Run(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});
};

// Seconds on the monotonic clock.
double MonotonicSeconds();

// The path of a program in the same folder as the running one.
std::string BesideThisProgram(const std::string &name);
