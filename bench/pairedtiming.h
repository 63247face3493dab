#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// Times `baseline` and `work` in turn, once each per iteration (after one
// untimed call of each), so that both see the same machine load, and reports
// their mean times as the counters "ms_<baselineName>" and "ms_<workName>"
// and the quotient work / baseline as "ratio". Both return false when they
// failed; the benchmark then ends with the error "<name> failed" (unless the
// function reported a more telling error itself: the first one stays).
template <typename Baseline, typename Work>
void measurePair(benchmark::State &state, const char *baselineName, Baseline baseline,
                 const char *workName, Work work)
{
    using Clock = std::chrono::steady_clock;
    if (!baseline()) {
        state.SkipWithError((std::string(baselineName) + " failed").c_str());
        return;
    }
    if (!work()) {
        state.SkipWithError((std::string(workName) + " failed").c_str());
        return;
    }
    double baselineSeconds = 0;
    double workSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool baselineOk = baseline();
        const auto t1 = Clock::now();
        const bool workOk = work();
        const auto t2 = Clock::now();
        if (!baselineOk || !workOk) {
            state.SkipWithError(
                (std::string(baselineOk ? workName : baselineName) + " failed").c_str());
            break;
        }
        baselineSeconds += std::chrono::duration<double>(t1 - t0).count();
        workSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    if (n == 0) return;
    state.counters[std::string("ms_") + baselineName] = baselineSeconds / n * 1e3;
    state.counters[std::string("ms_") + workName] = workSeconds / n * 1e3;
    state.counters["ratio"] = baselineSeconds > 0 ? workSeconds / baselineSeconds : 0;
}
