#pragma once
// What the benchmark drivers share: the turns in which their steps take
// places, the median of the times, and a file of varied content on disk.
#include <QString>

#include <functional>
#include <string>
#include <vector>

double Median(std::vector<double> values);

// The least, the median and the greatest of a row's values.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};
Spread SpreadOf(std::vector<double> values);
// Each turn's ratio of a time to the one beside it in the same turn.
std::vector<double> Ratios(const std::vector<double> &times, const std::vector<double> &references);

// Puts a spread into a benchmark's counters as name_min, name and name_max.
template <class State>
void CountSpread(State &state, const std::string &name, const Spread &spread)
{
    state.counters[name + "_min"] = spread.min;
    state.counters[name] = spread.median;
    state.counters[name + "_max"] = spread.max;
}

// Three steps timed in turns. Each turn runs all three in the next of the six
// orders, so that each step comes after each other one, and first, equally
// often: on a virtual machine, memory given back a moment ago is cheap to
// take again and memory given back seconds ago is not, so what ran just
// before matters. A step gives its time in seconds, below 0 when it failed.
class Turns {
public:
    Turns(std::function<double()> first, std::function<double()> second, std::function<double()> third);

    // One turn; false when a step failed, and then none of its times is kept.
    bool Take();
    // One turn an iteration of a benchmark's state, each timed as step
    // `timed`, then after (a failure text, or nullptr). False, with the
    // benchmark skipped for the failure, when something failed.
    template <class State>
    bool TakeAll(State &state, int timed, const char *failure,
                 const std::function<const char *()> &after = {})
    {
        for ([[maybe_unused]] auto _ : state) {
            const char *failed = Take() ? (after ? after() : nullptr) : failure;
            if (failed != nullptr) {
                state.SkipWithError(failed);
                return false;
            }
            state.SetIterationTime(Last(timed));
        }
        return true;
    }
    // The last time of step 0, 1 or 2, and the median of all its times.
    double Last(int step) const { return times_[step].back(); }
    double MedianOf(int step) const { return Median(times_[step]); }
    // Step's times against step reference's, turn by turn.
    Spread RatioSpread(int step, int reference) const
    {
        return SpreadOf(Ratios(times_[step], times_[reference]));
    }
    const std::vector<double> &TimesOf(int step) const { return times_[step]; }

private:
    std::function<double()> steps_[3];
    std::vector<double> times_[3];
    int order_ = 0;
};

// A file of the given size with varied content, already on disk, so that no
// measured step pays for its writeback.
bool MakeFile(const QString &path, qint64 size);
