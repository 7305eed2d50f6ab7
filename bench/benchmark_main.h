// The main of the Google Benchmark programs: like BENCHMARK_MAIN, but first started again with
// the heap settings the program itself runs with (2 MiB heap pages), so that the figures are the
// program's. Without them, table-heavy passes spend a large share of their time in TLB misses.
#pragma once

#include <benchmark/benchmark.h>

#include "shell/allocation.h"

#define TALVO_BENCHMARK_MAIN()                                          \
  int main(int argc, char** argv) {                                     \
    restart_with_runtime_settings(argv);                                \
    benchmark::Initialize(&argc, argv);                                 \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;   \
    benchmark::RunSpecifiedBenchmarks();                                \
    benchmark::Shutdown();                                              \
    return 0;                                                           \
  }
