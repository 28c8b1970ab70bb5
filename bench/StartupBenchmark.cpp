// Start-up, timed from outside: from just before the process is spawned until
// its window is shown and the event loop idle. The program's start-up
// (startup_probe: the entry of app/main.cpp with an idle probe) takes turns
// with a bare Qt program that shows one empty window and one that shows a
// line of Japanese text, under the same platform and with temporary
// configuration and runtime folders.
#include "BenchmarkMain.h"
#include "ChildProcess.h"
#include "Measurements.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void StartupAgainstBareWindow(benchmark::State &state, std::string platform)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    if (!dir.isValid() || !QDir().mkpath(config) || !QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        state.SkipWithError("cannot create the folders");
        return;
    }
    const std::vector<std::string> env = {
        "QT_QPA_PLATFORM=" + platform,
        "XDG_CONFIG_HOME=" + config.toStdString(),
        "XDG_RUNTIME_DIR=" + runtime.toStdString(),
        "XDG_DATA_HOME=" + dir.filePath(QStringLiteral("data")).toStdString(),
        "XDG_CACHE_HOME=" + dir.filePath(QStringLiteral("cache")).toStdString(),
        "QT_LOGGING_RULES=qt.qpa.*=false",
    };
    const std::string program = BesideThisProgram("startup_probe");
    const std::string bare = BesideThisProgram("bare_window");
    const std::string text = BesideThisProgram("text_window");

    auto once = [&](const std::string &path) {
        const ChildRun run = ChildProcess::Run({path}, env);
        return run.ok && run.readySeconds >= 0 ? run.readySeconds : -1.0;
    };
    // One unmeasured start of each fills the caches a user's second start finds.
    if (once(program) < 0 || once(bare) < 0 || once(text) < 0) {
        state.SkipWithError("a start-up did not reach an idle shown window");
        return;
    }
    Turns turns([&] { return once(program); }, [&] { return once(bare); }, [&] { return once(text); });
    if (!turns.TakeAll(state, 0, "a start-up did not reach an idle shown window"))
        return;
    state.counters["korvane_ms"] = turns.MedianOf(0) * 1e3;
    state.counters["bare_ms"] = turns.MedianOf(1) * 1e3;
    state.counters["text_ms"] = turns.MedianOf(2) * 1e3;
    state.counters["ratio"] = turns.MedianOf(0) / turns.MedianOf(1);
    state.counters["ratio_to_text"] = turns.MedianOf(0) / turns.MedianOf(2);
    CountSpread(state, "turn_ratio", turns.RatioSpread(0, 1));
    CountSpread(state, "turn_ratio_to_text", turns.RatioSpread(0, 2));
}

} // namespace

int main(int argc, char **argv)
{
    TimedByHand(benchmark::RegisterBenchmark("startup/offscreen", StartupAgainstBareWindow,
                                             std::string("offscreen")),
                42);
    // Under a real X server too, when the caller gives one.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        TimedByHand(benchmark::RegisterBenchmark("startup/xcb", StartupAgainstBareWindow,
                                                 std::string("xcb")),
                    42);
    }
    return RunRegisteredBenchmarks(argc, argv);
}
