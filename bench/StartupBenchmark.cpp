// Start-up, timed from outside: from just before the process is spawned until
// its window is shown and the event loop idle. The program's start-up
// (startup_probe: the entry of app/main.cpp with an idle probe) takes turns
// with a bare Qt program that shows one empty window and one that shows a
// line of Japanese text, under the same platform and with temporary
// configuration and runtime folders.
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
    std::vector<double> programs, bares, texts;
    int order = 0;
    for (auto _ : state) {
        double p = 0, b = 0, t = 0;
        for (int k = 0; k < 3; ++k) {
            switch (kOrders[order][k]) {
            case 0: p = once(program); break;
            case 1: b = once(bare); break;
            default: t = once(text); break;
            }
        }
        order = (order + 1) % 6;
        if (p < 0 || b < 0 || t < 0) {
            state.SkipWithError("a start-up did not reach an idle shown window");
            return;
        }
        programs.push_back(p);
        bares.push_back(b);
        texts.push_back(t);
        state.SetIterationTime(p);
    }
    state.counters["korvane_ms"] = Median(programs) * 1e3;
    state.counters["bare_ms"] = Median(bares) * 1e3;
    state.counters["text_ms"] = Median(texts) * 1e3;
    state.counters["ratio"] = Median(programs) / Median(bares);
    state.counters["ratio_to_text"] = Median(programs) / Median(texts);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("startup/offscreen", StartupAgainstBareWindow, std::string("offscreen"))
        ->Iterations(42)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Under a real X server too, when the caller gives one.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        benchmark::RegisterBenchmark("startup/xcb", StartupAgainstBareWindow, std::string("xcb"))
            ->Iterations(42)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
