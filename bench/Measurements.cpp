// What the benchmark drivers share: medians and files made for a run.
#include "Measurements.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace {

// The six orders of three steps.
constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

} // namespace

// Needs at least one value. An even count averages the middle two: 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Spread SpreadOf(std::vector<double> values)
{
    // Median cannot take an empty row, so that gives zeros.
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), Median(values), values.back()};
}

std::vector<double> Ratios(const std::vector<double> &times, const std::vector<double> &references)
{
    std::vector<double> ratios;
    // Pairs by index, which matches turns because Take adds to all three rows or to none.
    for (size_t i = 0; i < std::min(times.size(), references.size()); ++i)
        ratios.push_back(times[i] / references[i]);
    return ratios;
}

bool MakeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The seed must not be zero, or xorshift would yield only zeros. Being fixed, it gives equal
    // sizes equal content.
    quint64 state = 0x9E3779B97F4A7C15ull;
    for (qint64 done = 0; done < size;) {
        auto *words = reinterpret_cast<quint64 *>(block.data());
        for (size_t i = 0; i < block.size() / sizeof(quint64); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        // Cuts the last block: 2.5 MiB is written as 1, 1 and 0.5 MiB.
        const qint64 n = std::min<qint64>(block.size(), size - done);
        if (file.write(block.constData(), n) != n)
            return false;
        done += n;
    }
    // Flush first hands Qt's buffer to the system, since fsync covers only what has arrived there.
    return file.flush() && fsync(file.handle()) == 0;
}

Turns::Turns(std::function<double()> first, std::function<double()> second,
             std::function<double()> third)
    : steps_{std::move(first), std::move(second), std::move(third)}
{}

bool Turns::Take()
{
    double times[3] = {};
    // Times are filed by step, not by place: in order 2, 0, 1 the first time goes to times[2].
    for (const int step : kOrders[order_])
        times[step] = steps_[step]();
    // Moves on even after a failed turn.
    order_ = (order_ + 1) % 6;
    if (times[0] < 0 || times[1] < 0 || times[2] < 0)
        return false;
    for (int step = 0; step < 3; ++step)
        times_[step].push_back(times[step]);
    return true;
}
