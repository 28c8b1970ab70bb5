#pragma once
// What the benchmark drivers share: the turns in which their steps take
// places, the median of the times, and a file of varied content on disk.
#include <QString>

#include <functional>
#include <vector>

double Median(std::vector<double> values);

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

private:
    std::function<double()> steps_[3];
    std::vector<double> times_[3];
    int order_ = 0;
};

// A file of the given size with varied content, already on disk, so that no
// measured step pays for its writeback.
bool MakeFile(const QString &path, qint64 size);
