// The typed accessors of SaveImage at random positions of a 28 KiB and a
// 64 MiB image, each width read and written, against a plain memcpy loop over
// the same bytes at the same positions. Both loops walk one position table.
#include "BenchmarkMain.h"
#include "save/SaveImage.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// bytes and saveImage start out equal, but each Write case changes only its own side, so they may
// differ once writes have run. Timing depends on the positions, not on the values found there.
struct Image {
    QByteArray bytes;              // the plain loop's buffer
    SaveImage saveImage;           // the same bytes, loaded from a file
    std::vector<qint32> positions; // random, every field wholly inside
};

// Builds the image for a size on the first call and hands out the same one afterwards. The map
// owns it through a pointer, so the returned reference stays valid for the rest of the run.
Image &ImageOf(qint64 size)
{
    static std::map<qint64, std::unique_ptr<Image>> images;
    // A new size gets a null pointer here, and because slot is a reference, filling it below fills
    // the map.
    auto &slot = images[size];
    if (slot)
        return *slot;
    slot = std::make_unique<Image>();
    Image &image = *slot;
    image.bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    // The fixed seed gives the same bytes and positions in every run, which keeps results
    // comparable.
    std::mt19937 random(2047);
    for (char &byte : image.bytes)
        byte = char(random());
    // The folder and its file are deleted on return; the file exists only to be loaded.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("save1.fts"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image.bytes) != size)
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes what QFile still buffers, so that Load finds the whole file.
    file.close();
    image.saveImage.SetFileName(path);
    if (!image.saveImage.Load() || image.saveImage.GetSize() != size)
        qFatal("cannot load %s", qPrintable(path));
    // Enough positions that the large image is met all over, not in cache.
    const size_t count = size > (1 << 20) ? size_t(1) << 20 : size_t(1) << 14;
    // Both bounds are inclusive: for 28 KiB the last position is 28672 - 4 = 28668, where a 32-bit
    // field ends on the last byte. The narrower widths use the same range.
    std::uniform_int_distribution<qint32> at(0, qint32(size - 4));
    image.positions.resize(count);
    for (qint32 &p : image.positions)
        p = at(random);
    return image;
}

// Positions may be odd, so memcpy reads the value without needing alignment.
template <typename T>
T PlainRead(const char *data, qint32 p)
{
    T value;
    std::memcpy(&value, data + p, sizeof value);
    return qFromLittleEndian(value);
}

template <typename T>
void PlainWrite(char *data, qint32 p, T value)
{
    value = qToLittleEndian(value);
    std::memcpy(data + p, &value, sizeof value);
}

// The width is chosen at compile time, so no branch for it enters the timed loop.
template <typename T>
T ReadThrough(const SaveImage &saveImage, qint32 p)
{
    if constexpr (sizeof(T) == 1)
        return saveImage.ReadByte(p);
    else if constexpr (sizeof(T) == 2)
        return saveImage.ReadWord(p);
    else
        return saveImage.ReadLongWord(p);
}

template <typename T>
void WriteThrough(SaveImage &saveImage, qint32 p, T value)
{
    if constexpr (sizeof(T) == 1)
        saveImage.WriteByte(value, p);
    else if constexpr (sizeof(T) == 2)
        saveImage.WriteWord(value, p);
    else
        saveImage.WriteLongWord(value, p);
}

// The image is fetched before the timed loop, which keeps building it out of the measurement.
template <typename T, bool plain>
void Read(benchmark::State &state, qint64 size)
{
    Image &image = ImageOf(size);
    const char *data = image.bytes.constData();
    for (auto _ : state) {
        // The sum cannot overflow: at most 2^20 values below 2^32 stay under 2^52.
        quint64 sum = 0;
        for (qint32 p : image.positions) {
            if constexpr (plain)
                sum += PlainRead<T>(data, p);
            else
                sum += ReadThrough<T>(image.saveImage, p);
        }
        // Without a use of the sum the compiler could drop the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(qint64(state.iterations()) * qint64(image.positions.size()));
}

// Both variants write the same counting values; the unsigned counter wraps, for quint8 from 255 to
// 0.
template <typename T, bool plain>
void Write(benchmark::State &state, qint64 size)
{
    Image &image = ImageOf(size);
    char *data = image.bytes.data();
    T value = 0;
    for (auto _ : state) {
        for (qint32 p : image.positions) {
            if constexpr (plain)
                PlainWrite<T>(data, p, value);
            else
                WriteThrough<T>(image.saveImage, p, value);
            ++value;
        }
        // Makes the compiler treat the stores as seen, so it cannot leave them out.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(qint64(state.iterations()) * qint64(image.positions.size()));
}

// Names come out as accessors/read16/28KiB/plain. Only the size is stored here; the image is built
// when a selected case first runs.
template <typename T>
void RegisterWidth(const std::string &sizeName, qint64 size)
{
    const std::string bits = std::to_string(8 * sizeof(T));
    const std::string read = "accessors/read" + bits + "/" + sizeName;
    const std::string write = "accessors/write" + bits + "/" + sizeName;
    benchmark::RegisterBenchmark((read + "/SaveImage").c_str(), Read<T, false>, size);
    benchmark::RegisterBenchmark((read + "/plain").c_str(), Read<T, true>, size);
    benchmark::RegisterBenchmark((write + "/SaveImage").c_str(), Write<T, false>, size);
    benchmark::RegisterBenchmark((write + "/plain").c_str(), Write<T, true>, size);
}

} // namespace

int main(int argc, char **argv)
{
    for (const auto &[name, size] : {std::pair<std::string, qint64>{"28KiB", 28 << 10},
                                     std::pair<std::string, qint64>{"64MiB", qint64(64) << 20}}) {
        RegisterWidth<quint8>(name, size);
        RegisterWidth<quint16>(name, size);
        RegisterWidth<quint32>(name, size);
    }
    return RunRegisteredBenchmarks(argc, argv);
}
