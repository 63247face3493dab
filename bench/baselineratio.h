#pragma once

// Times a piece of work against its baseline in the same run: every
// iteration runs the work (timed by the benchmark) and then, with the
// benchmark's clock paused, the baseline. The medians of both and their
// ratio are reported as counters, so a loaded machine slows both alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchratio {

inline double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

template <typename F> double secondsOf(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// counters: work_ms and baseline_ms (medians) and ratio = work / baseline.
template <typename Work, typename Baseline>
void runAgainstBaseline(benchmark::State &state, Work &&work, Baseline &&baseline)
{
    std::vector<double> workTimes, baselineTimes;
    for (auto _ : state) {
        workTimes.push_back(secondsOf(work));
        state.PauseTiming();
        baselineTimes.push_back(secondsOf(baseline));
        state.ResumeTiming();
    }
    const double w = median(workTimes), b = median(baselineTimes);
    state.counters["work_ms"] = w * 1e3;
    state.counters["baseline_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0.0 ? w / b : 0.0;
}

} // namespace benchratio
