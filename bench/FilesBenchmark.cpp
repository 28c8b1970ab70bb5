// Load followed by Save of a whole file against a durable copy of the same
// file in the same run: cp, then sync of the copy (Save, too, flushes the new
// file to disk before it replaces the old one). The steps take turns, so
// drift of the disk hits each alike; medians are compared. Then one Load +
// Save in a child of its own gives the peak memory against the file's size.
#include "BenchmarkMain.h"
#include "ChildProcess.h"
#include "Measurements.h"
#include "save/BackUpCopier.h"
#include "save/SaveGuard.h"
#include "save/SaveImage.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::string childPath;

void LoadSaveAgainstCopy(benchmark::State &state, qint64 size)
{
    const QByteArray base = qgetenv("KORVANE_BENCH_DIR");
    QTemporaryDir dir(base.isEmpty()
                          ? QDir::tempPath() + QStringLiteral("/korvane-bench-XXXXXX")
                          : QString::fromLocal8Bit(base) + QStringLiteral("/korvane-bench-XXXXXX"));
    const QString save = dir.filePath(QStringLiteral("save1.fts"));
    const QString copy = dir.filePath(QStringLiteral("copy.fts"));
    const QString empty = dir.filePath(QStringLiteral("empty.fts"));
    if (!dir.isValid() || !MakeFile(save, size) || !MakeFile(empty, 0)) {
        state.SkipWithError("cannot create the files");
        return;
    }
    const std::string saveName = save.toStdString();
    const std::string copyName = copy.toStdString();

    auto durableCopy = [&] {
        const double start = MonotonicSeconds();
        const bool ok = ChildProcess::Run({"/bin/cp", saveName, copyName}).ok
                        && ChildProcess::Run({"/bin/sync", copyName}).ok;
        return ok ? MonotonicSeconds() - start : -1.0;
    };
    // The machine's price of memory itself: a fresh buffer of the file's size,
    // advised and filled the way Load fills its image. Not compared against;
    // it says how much of a large Load no program could avoid here.
    auto touchFresh = [&] {
        const double start = MonotonicSeconds();
        char *buffer = static_cast<char *>(std::malloc(size_t(size)));
        if (!buffer)
            return -1.0;
        const auto at = reinterpret_cast<std::uintptr_t>(buffer);
        const std::uintptr_t huge = std::uintptr_t(2) << 20;
        const std::uintptr_t begin = (at + huge - 1) & ~(huge - 1);
        const std::uintptr_t end = (at + std::uintptr_t(size)) & ~(huge - 1);
        if (size >= (qint64(8) << 20) && end > begin)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
        std::memset(buffer, 1, size_t(size));
        benchmark::DoNotOptimize(buffer);
        const double seconds = MonotonicSeconds() - start;
        std::free(buffer);
        return seconds;
    };

    std::vector<double> loads, saves;
    auto loadSave = [&] {
        // Destroyed, and its image released, after the clock has stopped.
        SaveImage saveImage;
        saveImage.SetFileName(save);
        const double start = MonotonicSeconds();
        const bool loaded = saveImage.Load();
        const double middle = MonotonicSeconds();
        const bool saved = loaded && saveImage.Save();
        const double end = MonotonicSeconds();
        loads.push_back(middle - start);
        saves.push_back(end - middle);
        return saved ? end - start : -1.0;
    };

    // The editors' whole write of a loaded save: the change check, the .BAK,
    // the history copy (kept in the temporary folder), then the save. Left
    // out for the largest file, whose history alone would take gigabytes.
    std::vector<double> guardedWrites;
    const bool guarded = size < (qint64(256) << 20);
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    auto guardedWrite = [&] {
        SaveImage saveImage;
        BackUpCopier copier;
        SaveGuard guard;
        saveImage.SetFileName(save);
        if (!saveImage.Load())
            return -1.0;
        guard.Remember(saveImage);
        // Another byte each time, so that every write keeps a new version.
        saveImage.WriteByte(quint8(guardedWrites.size()), 0);
        const double start = MonotonicSeconds();
        const bool written = guard.Write(saveImage, copier, {}) == SaveGuard::Outcome::Written;
        return written ? MonotonicSeconds() - start : -1.0;
    };

    Turns turns(durableCopy, loadSave, touchFresh);
    const auto afterTurn = [&]() -> const char * {
        if (!guarded)
            return nullptr;
        const double g = guardedWrite();
        if (g < 0)
            return "a guarded write failed";
        guardedWrites.push_back(g);
        return nullptr;
    };
    if (!turns.TakeAll(state, 1, "a copy or a Load + Save failed", afterTurn))
        return;

    const ChildRun baseline = ChildProcess::Run({childPath, empty.toStdString()});
    const ChildRun peak = ChildProcess::Run({childPath, saveName});
    if (!baseline.ok || !peak.ok) {
        state.SkipWithError("the Load + Save child failed");
        return;
    }
    const double baselineKiB = std::atof(baseline.report.c_str());
    const double peakKiB = std::atof(peak.report.c_str());
    const double fileKiB = double(size) / 1024;
    state.counters["loadsave_s"] = turns.MedianOf(1);
    state.counters["load_s"] = Median(loads);
    state.counters["save_s"] = Median(saves);
    state.counters["copy_s"] = turns.MedianOf(0);
    state.counters["fresh_memory_s"] = turns.MedianOf(2);
    state.counters["ratio_with_memory"] = turns.MedianOf(1) / (turns.MedianOf(0) + turns.MedianOf(2));
    state.counters["ratio"] = turns.MedianOf(1) / turns.MedianOf(0);
    CountSpread(state, "turn_ratio", turns.RatioSpread(1, 0));
    if (guarded) {
        state.counters["guarded_write_s"] = Median(guardedWrites);
        state.counters["guarded_ratio"] = Median(guardedWrites) / Median(saves);
    }
    state.counters["file_MiB"] = double(size) / (1 << 20);
    state.counters["peak_MiB"] = peakKiB / 1024;
    state.counters["baseline_MiB"] = baselineKiB / 1024;
    // What the process held beyond one image and its own baseline.
    state.counters["over_MiB"] = (peakKiB - fileKiB - baselineKiB) / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    childPath = BesideThisProgram("loadsave_child");
    struct Case {
        const char *name;
        qint64 size;
        int iterations;
    };
    for (const Case &c :
         {Case{"files/28KiB", qint64(28) << 10, 96}, Case{"files/64MiB", qint64(64) << 20, 12},
          Case{"files/1GiB", qint64(1) << 30, 18}}) {
        TimedByHand(benchmark::RegisterBenchmark(c.name, LoadSaveAgainstCopy, c.size), c.iterations);
    }
    return RunRegisteredBenchmarks(argc, argv);
}
