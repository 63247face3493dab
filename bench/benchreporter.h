#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

// The console reporter of every benchmark program. It also counts the
// benchmarks that reported an error (an input that failed to load, a view
// that could not be shown), so that the program fails: run() gives the exit
// status, 1 when any benchmark reported an error or none ran. (A repetition
// that fails among others that succeed is shown only when the repetitions
// themselves are: leave --benchmark_report_aggregates_only off for checks.)
class BenchReporter : public benchmark::ConsoleReporter
{
public:
    BenchReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.error_occurred) ++errors;
        ConsoleReporter::ReportRuns(runs);
    }

    // Runs the benchmarks the command line chose (after
    // benchmark::Initialize) and gives the exit status.
    int run()
    {
        const size_t ran = benchmark::RunSpecifiedBenchmarks(this);
        benchmark::Shutdown();
        if (errors > 0) {
            std::fprintf(stderr, "%d benchmark run(s) reported an error\n", errors);
            return 1;
        }
        if (ran == 0) {
            std::fprintf(stderr, "no benchmark ran\n");
            return 1;
        }
        return 0;
    }

    int errors = 0;
};
