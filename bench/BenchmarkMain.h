#pragma once
// What the main of every benchmark driver does: register its cases, then run
// those the command line selects.
#include <benchmark/benchmark.h>

// A case timed by hand (each iteration gives its own time) over a fixed count
// of iterations, told in milliseconds.
inline void TimedByHand(benchmark::internal::Benchmark *registered, int iterations)
{
    registered->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Runs the registered cases the command line selects; 1 for an option the
// library does not know.
inline int RunRegisteredBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
