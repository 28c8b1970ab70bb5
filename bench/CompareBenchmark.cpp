// SaveLayout::CompareSaves of two 64 MiB images against memcmp of two equal
// buffers of that size, the least any comparison of every byte costs: once
// with equal images, once with one field and one other byte changed, as a
// write of one field leaves them.
#include "BenchmarkMain.h"
#include "save/SaveDifferences.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr qsizetype kSize = qsizetype(64) << 20;

struct Images {
    QByteArray before;
    QByteArray same;    // an equal copy in memory of its own
    QByteArray changed; // one field and one byte far from it differ
};

const Images &TheImages()
{
    static const Images images = [] {
        Images made;
        made.before = QByteArray(kSize, Qt::Uninitialized);
        std::mt19937 random(2047);
        for (char &byte : made.before)
            byte = char(random());
        made.same = QByteArray(made.before.constData(), made.before.size());
        made.changed = QByteArray(made.before.constData(), made.before.size());
        const SaveLayout::SlotTable &table = SaveLayout::CharacterTable();
        made.changed[*table.RecordBase(0) + table.fields[0].position] ^= 1;
        made.changed[kSize / 2] ^= 1;
        return made;
    }();
    return images;
}

void Compare(benchmark::State &state, bool changed)
{
    const Images &images = TheImages();
    const QByteArray &after = changed ? images.changed : images.same;
    for (auto _ : state) {
        SaveLayout::SaveDifferences differences = SaveLayout::CompareSaves(images.before, after);
        benchmark::DoNotOptimize(differences);
    }
    if (SaveLayout::CompareSaves(images.before, after).Empty() == changed)
        state.SkipWithError("the comparison found the wrong differences");
}

void PlainMemcmp(benchmark::State &state)
{
    const Images &images = TheImages();
    for (auto _ : state) {
        // The images' own size, not the constant: GCC would take an empty
        // array's one byte for the source and warn.
        int order = std::memcmp(images.before.constData(), images.same.constData(),
                                size_t(std::min(images.before.size(), images.same.size())));
        benchmark::DoNotOptimize(order);
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("compare/64MiB/equal/CompareSaves", Compare, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("compare/64MiB/one_field/CompareSaves", Compare, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("compare/64MiB/memcmp", PlainMemcmp)->Unit(benchmark::kMillisecond);
    return RunRegisteredBenchmarks(argc, argv);
}
