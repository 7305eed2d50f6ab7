// Levelisation of the EPFL "big" netlist (217,717 OSU 0.18 um cells) for the setup and the hold
// analysis: reading the netlist into flat arrays, the discovery walk from the start points and
// the levelling in topological order. The netlist is loaded once, outside the timing; the first
// run also pays for fresh memory and the walked drivers' successor lists. The benchmark is
// skipped when the shared data are absent.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "benchmark_main.h"
#include "process_stats.h"
#include "../tests/common/shared_data.h"
#include "quiet_stdout.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/levelisation.h"

namespace {

bool load_big() {
  static int loaded = -1;
  if (loaded >= 0) return loaded == 1;
  loaded = 0;
  const std::string netlist = shared_data_dir() + "/epfl/big_osu018.v";
  const std::string lef = TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef";
  if (access(netlist.c_str(), R_OK) != 0) return false;
  QuietStdout quiet;
  library_data fresh;
  if (load_lef_files({lef}, fresh) != 0) return false;
  std::swap(library, fresh);
  lefloaded = 1;
  if (load_verilog_netlist(netlist, 0) != 0) return false;
  libffname = "DFF";
  loaded = 1;
  return true;
}

void levelise(benchmark::State& state, bool shortest) {
  if (!load_big()) {
    state.SkipWithError("big_osu018.v not found in the shared data");
    return;
  }
  int64_t largest = 0;
  for (auto _ : state) {
    QuietStdout quiet;
    largest = shortest ? levelise_shortest_path(0) : levelise_longest_path(0);
  }
  state.counters["largest_level"] = double(largest);
  state.counters["gatepins"] = double(design[0].gatepins.count());
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_LeveliseLongestBigOsu018(benchmark::State& state) { levelise(state, false); }
void BM_LeveliseShortestBigOsu018(benchmark::State& state) { levelise(state, true); }
BENCHMARK(BM_LeveliseLongestBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LeveliseShortestBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

TALVO_BENCHMARK_MAIN()
