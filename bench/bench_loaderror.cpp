// A benchmark whose input fails to load, beside one that runs: the program
// must end with exit code 1. CTest checks that, so that the smoke runs of
// every benchmark program, which report the same way, are known to fail on
// such an error.

#include "benchreporter.h"
#include "docvmr.h"
#include "lxstcore.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LoadMissingVolume(benchmark::State &state)
{
    LXSTCore core;
    for (auto _ : state) {
        DocVMR doc(&core);
        if (!doc.load(QStringLiteral("/nonexistent/folder/head.vmr"))) {
            state.SkipWithError("load failed");
            break;
        }
    }
}
BENCHMARK(BM_LoadMissingVolume);

void BM_Nothing(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::ClobberMemory();
}
BENCHMARK(BM_Nothing);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    return reporter.run();
}
