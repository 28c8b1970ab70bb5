// korvane-cli timed from outside, each beside its yardstick in the same run,
// the two taking turns so that drift hits both alike; medians are compared.
// show of a 28 KiB save against a bare Qt Core program that prints one line;
// set of one field of saves from 28 KiB to 512 MiB against the floor of its
// durable work and against three copies by hand, and its peak memory. The
// history goes to a temporary folder.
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
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The korvane-cli measured: this build's, or the one KORVANE_BENCH_CLI names
// (another build's, to measure a change before and after in one run).
std::string Cli()
{
    const QByteArray other = qgetenv("KORVANE_BENCH_CLI");
    return other.isEmpty() ? std::string(KORVANE_CLI) : other.toStdString();
}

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
    const std::vector<std::string> show = {Cli(), "show", save};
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

// One row of set: the size of the save, the turns taken.
struct SetCase {
    const char *name;
    qint64 size;
    int turns;
};

// set of one field against the floor (the same durable steps in one bare
// Qt Core program) and against three copies by hand, each cp then sync of
// the copy (the .BAK, the history copy and the new save). Each reference
// writes files of its own, so that set meets only its own last write.
void SetAgainstFloor(benchmark::State &state, const SetCase &row)
{
    const Folder folder;
    const std::string save = folder.Path("save1.fts");
    if (!folder.dir.isValid() || !MakeFile(QString::fromStdString(save), row.size)
        || !QDir().mkpath(folder.dir.filePath(QStringLiteral("data/copies")))) {
        state.SkipWithError("cannot create the save");
        return;
    }
    const QuietOutput quiet;
    // Each reference replaces its own files, as set replaces its own.
    const std::vector<std::string> floorNames = {folder.Path("floor.BAK"),
                                                 folder.Path("data/copies/floor.fts"),
                                                 folder.Path("floor-new.fts")};
    const std::vector<std::string> copyNames = {folder.Path("copy.BAK"),
                                                folder.Path("data/copies/copy.fts"),
                                                folder.Path("copy-new.fts")};
    const std::vector<std::string> floorArguments = {BesideThisProgram("durable_floor"), save,
                                                     floorNames[0], floorNames[1], floorNames[2]};
    auto floor = [&] {
        const ChildRun run = ChildProcess::Run(floorArguments);
        return run.ok ? run.exitSeconds : -1.0;
    };
    auto byHand = [&] {
        const double start = MonotonicSeconds();
        for (const std::string &name : copyNames) {
            if (!ChildProcess::Run({"/bin/cp", save, name}).ok
                || !ChildProcess::Run({"/bin/sync", name}).ok)
                return -1.0;
        }
        return MonotonicSeconds() - start;
    };
    int level = 0;
    auto setArguments = [&] {
        // Another value each time, so that every run writes.
        level = (level + 1) % 100;
        return std::vector<std::string>{Cli(),       "set", save,
                                        "character", "0",   "level=" + std::to_string(level)};
    };
    auto set = [&] {
        const ChildRun run = ChildProcess::Run(setArguments(), folder.env);
        return run.ok ? run.exitSeconds : -1.0;
    };
    // The history fills up to its bound first, as it would for a player.
    for (int i = 0; i < (row.size > (qint64(64) << 20) ? 3 : 5); ++i) {
        if (set() < 0 || floor() < 0 || byHand() < 0) {
            state.SkipWithError("korvane-cli set or a reference failed");
            return;
        }
    }
    Turns turns(set, floor, byHand);
    if (!turns.TakeAll(state, 0, "a run failed"))
        return;
    // The peak memory of one more set, measured by a small parent.
    std::vector<std::string> measured = setArguments();
    measured.insert(measured.begin(), BesideThisProgram("peak_memory"));
    const ChildRun peak = ChildProcess::Run(measured, folder.env);
    if (!peak.ok) {
        state.SkipWithError("the measured set failed");
        return;
    }
    state.counters["file_MiB"] = double(row.size) / (1 << 20);
    state.counters["peak_MiB"] = std::atof(peak.report.c_str()) / 1024;
    state.counters["set_s"] = turns.MedianOf(0);
    state.counters["floor_s"] = turns.MedianOf(1);
    state.counters["copies_s"] = turns.MedianOf(2);
    state.counters["ratio"] = turns.MedianOf(0) / turns.MedianOf(1);
    state.counters["ratio_copies"] = turns.MedianOf(0) / turns.MedianOf(2);
    CountSpread(state, "turn_ratio", turns.RatioSpread(0, 1));
    CountSpread(state, "turn_ratio_copies", turns.RatioSpread(0, 2));
    CountSpread(state, "set", SpreadOf(turns.TimesOf(0)));
    CountSpread(state, "floor", SpreadOf(turns.TimesOf(1)));
}

} // namespace

int main(int argc, char **argv)
{
    TimedByHand(benchmark::RegisterBenchmark("cli/show_28KiB", ShowAgainstPrintLine), 60);
    static const SetCase kSetCases[] = {
        {"28KiB", qint64(28) << 10, 30},  {"1MiB", qint64(1) << 20, 24},
        {"16MiB", qint64(16) << 20, 18},  {"64MiB", qint64(64) << 20, 12},
        {"256MiB", qint64(256) << 20, 6}, {"512MiB", qint64(512) << 20, 6},
    };
    for (const SetCase &row : kSetCases)
        TimedByHand(benchmark::RegisterBenchmark((std::string("cli/set/") + row.name).c_str(),
                                                 SetAgainstFloor, row),
                    row.turns);
    return RunRegisteredBenchmarks(argc, argv);
}
