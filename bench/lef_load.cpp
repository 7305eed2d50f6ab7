// Loading the Nangate 45 nm technology and cell LEFs (both passes, into a fresh library):
// the tokeniser and block parser are the hot loop.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "process_stats.h"
#include "io/lef_reader.h"

static void BM_LoadNangate45Lef(benchmark::State& state) {
  const std::string dir = TALVO_SOURCE_DIR "/tests/data/nangate45/";
  const std::vector<std::string> files = {dir + "NangateOpenCellLibrary.tech.lef",
                                          dir + "NangateOpenCellLibrary.macro.mod.lef"};
  // The reader's console lines would swamp the timing output: send them away meanwhile.
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, STDOUT_FILENO);
  size_t cells = 0;
  for (auto _ : state) {
    library_data lib;
    if (load_lef_files(files, lib) != 0) {
      state.SkipWithError("LEF load failed");
      break;
    }
    cells = lib.libhash.count();
    benchmark::DoNotOptimize(cells);
  }
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(devnull);
  state.counters["cells"] = double(cells);
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.SetBytesProcessed(int64_t(state.iterations()) * (19485 + 255903) * 2);
}
BENCHMARK(BM_LoadNangate45Lef)->Unit(benchmark::kMillisecond);

TALVO_BENCHMARK_MAIN()
