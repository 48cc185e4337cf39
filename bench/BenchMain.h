#pragma once

// The run every benchmark program ends its main() with: Google Benchmark's
// options taken from the command line, the benchmarks the program registers
// run, and their results written in the library's formats (a table on
// standard output, --benchmark_format and --benchmark_out as usual).

#include <benchmark/benchmark.h>

namespace bench {

// Runs the program's benchmarks and gives its exit status: 1 for an option
// the library does not know, as BENCHMARK_MAIN does, else 0. A program with a
// window makes its QApplication first, so that Qt takes its own options out
// of argv before these are read.
inline int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
