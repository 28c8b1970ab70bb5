// korvane-cli timed from outside, each beside its yardstick in the same run,
// the two taking turns so that drift hits both alike; medians are compared.
// show of a 28 KiB save against a bare Qt Core program that prints one line;
// set of one field of a 64 MiB save against the same durable work by hand:
// three copies of the file, each cp then sync (the .BAK, the history copy
// and the new save). The history goes to a temporary folder.
#include "BenchmarkMain.h"
#include "ChildProcess.h"
#include "Measurements.h"
#include "QuietOutput.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Folder {
    QTemporaryDir dir;
    std::vector<std::string> env;

    Folder()
        : dir(qEnvironmentVariableIsEmpty("KORVANE_BENCH_DIR")
                  ? QDir::tempPath() + QStringLiteral("/korvane-bench-XXXXXX")
                  : qEnvironmentVariable("KORVANE_BENCH_DIR") + QStringLiteral("/korvane-bench-XXXXXX"))
    {
        env = {"XDG_DATA_HOME=" + dir.filePath(QStringLiteral("data")).toStdString(), "LANG=C.UTF-8",
               "LC_ALL=", "LANGUAGE="};
    }
    std::string Path(const char *name) const
    {
        return dir.filePath(QString::fromLatin1(name)).toStdString();
    }
};

void ShowAgainstPrintLine(benchmark::State &state)
{
    const Folder folder;
    const std::string save = folder.Path("save1.fts");
    if (!folder.dir.isValid() || !MakeFile(QString::fromStdString(save), qint64(28) << 10)) {
        state.SkipWithError("cannot create the save");
        return;
    }
    const std::vector<std::string> show = {KORVANE_CLI, "show", save};
    const std::vector<std::string> bare = {BesideThisProgram("print_line")};
    const QuietOutput quiet;
    auto once = [&](const std::vector<std::string> &argv) {
        const ChildRun run = ChildProcess::Run(argv, folder.env);
        return run.ok ? run.exitSeconds : -1.0;
    };
    // One unmeasured run of each fills the caches a second start finds.
    if (once(show) < 0 || once(bare) < 0) {
        state.SkipWithError("a run failed");
        return;
    }
    std::vector<double> shows, bares;
    bool showFirst = true;
    for (auto _ : state) {
        double s = 0, b = 0;
        if (showFirst) {
            s = once(show);
            b = once(bare);
        } else {
            b = once(bare);
            s = once(show);
        }
        showFirst = !showFirst;
        if (s < 0 || b < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        shows.push_back(s);
        bares.push_back(b);
        state.SetIterationTime(s);
    }
    state.counters["cli_ms"] = Median(shows) * 1e3;
    state.counters["bare_ms"] = Median(bares) * 1e3;
    state.counters["ratio"] = Median(shows) / Median(bares);
    CountSpread(state, "turn_ratio", SpreadOf(Ratios(shows, bares)));
}

void SetAgainstThreeCopies(benchmark::State &state)
{
    const Folder folder;
    const std::string save = folder.Path("save1.fts");
    if (!folder.dir.isValid() || !MakeFile(QString::fromStdString(save), qint64(64) << 20)
        || !QDir().mkpath(folder.dir.filePath(QStringLiteral("data")))) {
        state.SkipWithError("cannot create the save");
        return;
    }
    const QuietOutput quiet;
    auto durableCopy = [&](const std::string &to) {
        return ChildProcess::Run({"/bin/cp", save, to}).ok && ChildProcess::Run({"/bin/sync", to}).ok;
    };
    const std::vector<std::string> copyNames = {folder.Path("save1.BAK"), folder.Path("data/copy.fts"),
                                                folder.Path("new.fts")};
    auto byHand = [&] {
        const double start = MonotonicSeconds();
        for (const std::string &name : copyNames) {
            if (!durableCopy(name))
                return -1.0;
        }
        return MonotonicSeconds() - start;
    };
    // The same copies the way the program's writer makes them: each into a
    // new file, flushed, then renamed over the old one. Not compared
    // against; it shows what replacing in one step costs on this machine.
    auto byHandRenamed = [&] {
        const double start = MonotonicSeconds();
        for (const std::string &name : copyNames) {
            if (!durableCopy(name + ".new") || !ChildProcess::Run({"/bin/mv", name + ".new", name}).ok)
                return -1.0;
        }
        return MonotonicSeconds() - start;
    };
    int level = 0;
    auto set = [&] {
        // Another value each time, so that every run writes.
        level = (level + 1) % 100;
        const ChildRun run = ChildProcess::Run({KORVANE_CLI, "set", save, "character", "0",
                                                "level=" + std::to_string(level)},
                                               folder.env);
        return run.ok ? run.exitSeconds : -1.0;
    };
    // The history fills up to its bound first, as it would for a player.
    for (int i = 0; i < 5; ++i) {
        if (set() < 0 || byHand() < 0 || byHandRenamed() < 0) {
            state.SkipWithError("korvane-cli set or a copy failed");
            return;
        }
    }
    Turns turns(set, byHand, byHandRenamed);
    if (!turns.TakeAll(state, 0, "a run failed"))
        return;
    state.counters["renamed_s"] = turns.MedianOf(2);
    state.counters["ratio_renamed"] = turns.MedianOf(0) / turns.MedianOf(2);
    state.counters["set_s"] = turns.MedianOf(0);
    state.counters["copies_s"] = turns.MedianOf(1);
    state.counters["ratio"] = turns.MedianOf(0) / turns.MedianOf(1);
    CountSpread(state, "turn_ratio", turns.RatioSpread(0, 1));
}

} // namespace

int main(int argc, char **argv)
{
    TimedByHand(benchmark::RegisterBenchmark("cli/show_28KiB", ShowAgainstPrintLine), 60);
    TimedByHand(benchmark::RegisterBenchmark("cli/set_64MiB", SetAgainstThreeCopies), 18);
    return RunRegisteredBenchmarks(argc, argv);
}
