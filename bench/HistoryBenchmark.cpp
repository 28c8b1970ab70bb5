// korvane-cli history timed from outside, with 20 kept versions of a 1 MiB
// and of a 12 MiB save, beside its yardstick in the same run: a bare Qt Core
// program that reads the version records alone. Beside them, for scale, cat
// of every version and the save, which is what reading each version costs.
// The three take turns, so that drift hits them alike. The editors' version
// list is timed in process against reading the records alone there.
#include "BenchmarkMain.h"
#include "ChildProcess.h"
#include "Measurements.h"
#include "QuietOutput.h"

#include <benchmark/benchmark.h>

#include "editor/VersionList.h"
#include "save/HistoryListing.h"
#include "save/SaveHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kVersions = 20;

// Puts each step's median into the counters under its name, times unit
// (1e3 for milliseconds, 1e6 for microseconds), and the first step's ratio
// to the second, with its spread turn by turn.
void CountTurns(benchmark::State &state, const Turns &turns, const std::array<const char *, 3> &names,
                double unit)
{
    for (int step = 0; step < 3; ++step)
        state.counters[names[size_t(step)]] = turns.MedianOf(step) * unit;
    state.counters["ratio"] = turns.MedianOf(0) / turns.MedianOf(1);
    CountSpread(state, "turn_ratio", turns.RatioSpread(0, 1));
}

// A save of size bytes with twenty kept versions, each written by korvane-cli.
struct History {
    QTemporaryDir dir{qEnvironmentVariableIsEmpty("KORVANE_BENCH_DIR")
                          ? QDir::tempPath() + QStringLiteral("/korvane-bench-XXXXXX")
                          : qEnvironmentVariable("KORVANE_BENCH_DIR")
                                + QStringLiteral("/korvane-bench-XXXXXX")};
    std::string save = dir.filePath(QStringLiteral("save1.fts")).toStdString();
    std::vector<std::string> env = {"XDG_DATA_HOME="
                                        + dir.filePath(QStringLiteral("data")).toStdString(),
                                    "LANG=C.UTF-8", "LC_ALL=", "LANGUAGE="};

    // Twenty writes, each of another slot and value, leave twenty versions.
    bool Make(qint64 size)
    {
        if (!dir.isValid() || !MakeFile(QString::fromStdString(save), size))
            return false;
        for (int i = 0; i < kVersions; ++i) {
            if (!ChildProcess::Run({KORVANE_CLI, "set", save, i % 2 ? "mecha" : "character",
                                    std::to_string(i),
                                    i % 2 ? "mobility=" + std::to_string(i + 1)
                                          : "level=" + std::to_string(i + 1),
                                    "--quiet"},
                                   env)
                     .ok)
                return false;
        }
        return true;
    }
};

void HistoryAgainstRecords(benchmark::State &state)
{
    History made;
    const QuietOutput quiet;
    if (!made.Make(state.range(0) << 20)) {
        state.SkipWithError("cannot make the save and its versions");
        return;
    }
    const QTemporaryDir &dir = made.dir;
    const std::string &save = made.save;
    const std::vector<std::string> &env = made.env;
    const QString root = dir.filePath(QStringLiteral("data/korvane/history"));
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QString folder = folders.isEmpty() ? QString() : root + u'/' + folders.first();
    std::vector<std::string> cat = {"/bin/cat"};
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.fts")}, QDir::Files))
        cat.push_back((folder + u'/' + name).toStdString());
    if (cat.size() != kVersions + 1) {
        state.SkipWithError("the history does not hold 20 versions");
        return;
    }
    cat.push_back(save);
    auto timed = [&](const std::vector<std::string> &argv) {
        const ChildRun run = ChildProcess::Run(argv, env);
        return run.ok ? run.exitSeconds : -1.0;
    };
    const std::vector<std::string> history = {KORVANE_CLI, "history", save};
    const std::vector<std::string> records = {BesideThisProgram("records_reader"), folder.toStdString()};
    // One unmeasured run of each fills the caches a second start finds.
    if (timed(history) < 0 || timed(records) < 0 || timed(cat) < 0) {
        state.SkipWithError("a run failed");
        return;
    }
    Turns turns([&] { return timed(history); }, [&] { return timed(records); },
                [&] { return timed(cat); });
    if (!turns.TakeAll(state, 0, "a run failed"))
        return;
    CountTurns(state, turns, {"history_ms", "records_ms", "cat_ms"}, 1e3);
    state.counters["ratio_cat"] = turns.MedianOf(0) / turns.MedianOf(2);
}

// The editors' version list in process: its rows against reading the
// records alone (the place checked, the records file read and believed).
void VersionListAgainstRecords(benchmark::State &state)
{
    History made;
    if (!made.Make(state.range(0) << 20)) {
        state.SkipWithError("cannot make the save and its versions");
        return;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(made.dir.filePath(QStringLiteral("data"))));
    const QString save = QString::fromStdString(made.save);
    const QByteArray fallback;
    // Times one in-process step that gives what it counts: -1 unless that is one a version.
    const auto timed = [](const std::function<qsizetype()> &step) {
        return [step] {
            const double start = MonotonicSeconds();
            const qsizetype count = step();
            const double time = MonotonicSeconds() - start;
            return count == kVersions ? time : -1.0;
        };
    };
    const auto rows = timed([&] {
        return VersionListRows(HistoryListing::Of(SaveHistory(save),
                                                  [&] { return std::optional<QByteArray>(fallback); }))
            .size();
    });
    const auto records = timed([&] { return SaveHistory(save).Records().size(); });
    const auto versions = timed([&] { return SaveHistory(save).Versions().size(); });
    Turns turns(rows, records, versions);
    if (!turns.TakeAll(state, 0, "the list or the records failed"))
        return;
    CountTurns(state, turns, {"list_us", "records_us", "versions_us"}, 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    // 1 MiB and 12 MiB saves, from outside and in process.
    for (const int mib : {1, 12}) {
        const std::string size = std::to_string(mib) + "MiB";
        TimedByHand(benchmark::RegisterBenchmark(("history/" + size).c_str(), HistoryAgainstRecords)
                        ->Arg(mib),
                    30);
        TimedByHand(benchmark::RegisterBenchmark(("version_list/" + size).c_str(),
                                                 VersionListAgainstRecords)
                        ->Arg(mib),
                    200);
    }
    return RunRegisteredBenchmarks(argc, argv);
}
