// korvane-cli history timed from outside, with 20 kept versions of a 1 MiB
// and of a 12 MiB save, beside its yardstick in the same run: a bare Qt Core
// program that reads the version records alone. Beside them, for scale, cat
// of every version and the save, which is what reading each version costs.
// The three take turns, so that drift hits them alike. The editors' version
// list is timed in process against reading the records alone there.
#include "BenchmarkMain.h"
#include "ChildProcess.h"
#include "Measurements.h"

#include <benchmark/benchmark.h>

#include "editor/VersionList.h"
#include "save/HistoryListing.h"
#include "save/SaveHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kVersions = 20;

// What the children print goes nowhere while they run.
class QuietOutput {
public:
    QuietOutput() : saved_(dup(STDOUT_FILENO))
    {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietOutput()
    {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietOutput(const QuietOutput &) = delete;
    QuietOutput &operator=(const QuietOutput &) = delete;

private:
    int saved_;
};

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
    state.counters["history_ms"] = turns.MedianOf(0) * 1e3;
    state.counters["records_ms"] = turns.MedianOf(1) * 1e3;
    state.counters["cat_ms"] = turns.MedianOf(2) * 1e3;
    state.counters["ratio"] = turns.MedianOf(0) / turns.MedianOf(1);
    state.counters["ratio_cat"] = turns.MedianOf(0) / turns.MedianOf(2);
    CountSpread(state, "turn_ratio", turns.RatioSpread(0, 1));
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
    auto rows = [&] {
        const double start = MonotonicSeconds();
        const SaveHistory history(save);
        const QList<VersionListRow> listed = VersionListRows(HistoryListing::Of(history, [&] {
            return std::optional<QByteArray>(fallback);
        }));
        const double time = MonotonicSeconds() - start;
        return listed.size() == kVersions ? time : -1.0;
    };
    auto records = [&] {
        const double start = MonotonicSeconds();
        const QList<SaveHistory::Record> read = SaveHistory(save).Records();
        const double time = MonotonicSeconds() - start;
        return read.size() == kVersions ? time : -1.0;
    };
    auto versions = [&] {
        const double start = MonotonicSeconds();
        const QList<SaveVersion> listed = SaveHistory(save).Versions();
        const double time = MonotonicSeconds() - start;
        return listed.size() == kVersions ? time : -1.0;
    };
    Turns turns(rows, records, versions);
    if (!turns.TakeAll(state, 0, "the list or the records failed"))
        return;
    state.counters["list_us"] = turns.MedianOf(0) * 1e6;
    state.counters["records_us"] = turns.MedianOf(1) * 1e6;
    state.counters["versions_us"] = turns.MedianOf(2) * 1e6;
    state.counters["ratio"] = turns.MedianOf(0) / turns.MedianOf(1);
    CountSpread(state, "turn_ratio", turns.RatioSpread(0, 1));
}

} // namespace

int main(int argc, char **argv)
{
    // 1 MiB and 12 MiB saves.
    for (const int mib : {1, 12})
        TimedByHand(benchmark::RegisterBenchmark(("history/" + std::to_string(mib) + "MiB").c_str(),
                                                 HistoryAgainstRecords)
                        ->Arg(mib),
                    30);
    for (const int mib : {1, 12})
        TimedByHand(benchmark::RegisterBenchmark(("version_list/" + std::to_string(mib) + "MiB").c_str(),
                                                 VersionListAgainstRecords)
                        ->Arg(mib),
                    200);
    return RunRegisteredBenchmarks(argc, argv);
}
