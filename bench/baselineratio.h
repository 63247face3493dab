#pragma once

// Times a piece of work against its baseline in the same run: every
// iteration runs the work (timed by the benchmark) and then, with the
// benchmark's clock paused, the baseline. The medians of both and their
// ratio are reported as counters, so a loaded machine slows both alike.
//
// Work and baseline may return bool: false means they failed, and the
// benchmark then ends with the error "work failed" or "baseline failed"
// (unless the function reported a more telling error itself: the first one
// stays). Nothing is timed or paused after an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>
#include <vector>

namespace benchratio {

inline double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Runs f; true unless it returned false.
template <typename F> bool succeeded(F &f)
{
    if constexpr (std::is_same_v<std::invoke_result_t<F &>, bool>) {
        return f();
    } else {
        f();
        return true;
    }
}

// counters: work_ms and baseline_ms (medians) and ratio = work / baseline.
// untimed runs after each baseline, outside both clocks (to drop what the
// work made, say); it may return false as well ("untimed step failed").
template <typename Work, typename Baseline, typename Untimed>
void runAgainstBaseline(benchmark::State &state, Work &&work, Baseline &&baseline,
                        Untimed &&untimed)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> workTimes, baselineTimes;
    for (auto _ : state) {
        auto start = Clock::now();
        if (!succeeded(work)) {
            state.SkipWithError("work failed");
            break;
        }
        workTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        start = Clock::now();
        if (!succeeded(baseline)) {
            state.SkipWithError("baseline failed");
            break;
        }
        baselineTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!succeeded(untimed)) {
            state.SkipWithError("untimed step failed");
            break;
        }
        state.ResumeTiming();
    }
    if (state.error_occurred()) return;
    const double w = median(workTimes), b = median(baselineTimes);
    state.counters["work_ms"] = w * 1e3;
    state.counters["baseline_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0.0 ? w / b : 0.0;
}

template <typename Work, typename Baseline>
void runAgainstBaseline(benchmark::State &state, Work &&work, Baseline &&baseline)
{
    runAgainstBaseline(state, std::forward<Work>(work), std::forward<Baseline>(baseline), [] {});
}

} // namespace benchratio
