// Net metrics of the EPFL "big" netlist (217,717 OSU 0.18 um cells) at a random placement: a full
// pin-level half-perimeter wirelength, its incremental update after one random cell move (the
// "max_rel_diff" counter compares the incremental total after all moves with a full measure),
// and the sort of a million nets by size (mostly 2-4 members) with eight threads. The design
// comes from the shared data directory; its benchmarks skip when it is absent.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/visit_marks.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/floorplan/io_placement.h"
#include "placement/netmetrics/largest_nets.h"
#include "placement/netmetrics/wirelength.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

std::vector<hashref> cells;

bool load_placed_big() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  QuietStdout quiet;
  if (!load_big_on_core()) return false;
  scatter_at_random(&cells);
  const hashref top = design[0].topmodule;
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  set_cccomponenthash_placed_flag(0);
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  extract_moduleportsp_connected_components(top, 0);
  init_gatepinhashv(0);
  state = 1;
  return true;
}

void peak(benchmark::State& state) {
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_FullHpwlBigOsu018(benchmark::State& state) {
  if (!load_placed_big()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  for (auto _ : state) {
    QuietStdout quiet;
    benchmark::DoNotOptimize(compute_placement_connections_cost_HPWL(0));
  }
  state.counters["cells"] = double(cells.size());
  peak(state);
}

void BM_IncrementalHpwlOneMoveBigOsu018(benchmark::State& state) {
  if (!load_placed_big()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  {
    QuietStdout quiet;
    compute_placement_connections_cost_HPWL(0);
  }
  std::mt19937 random(2);
  std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
  std::uniform_real_distribution<double> where(0, 3000);
  for (auto _ : state) {
    const hashref c = cells[pick(random)];
    ComponentRec& r = design[0].components[c];
    const std::vector<double> oldx{r.x}, oldy{r.y};
    r.x = where(random);
    r.y = where(random);
    compute_placement_connections_cost_HPWL_incremental({c}, oldx, oldy, 0);
  }
  const double incremental = THPWL;
  {
    QuietStdout quiet;
    compute_placement_connections_cost_HPWL(0);
  }
  state.counters["max_rel_diff"] = std::fabs(incremental - THPWL) / THPWL;
  peak(state);
}

void BM_SortMillionNets(benchmark::State& state) {
  std::mt19937 random(3);
  std::discrete_distribution<int> sizes({0, 0, 60, 25, 10, 3, 1, 1});
  std::vector<net_entry> base(1000000);
  for (size_t i = 0; i < base.size(); ++i) base[i] = net_entry{i, 0, 0, 1, uint64_t(sizes(random))};
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<net_entry> entries = base;
    state.ResumeTiming();
    sort_largest_size_nets(entries);
    benchmark::DoNotOptimize(entries.data());
  }
}

}  // namespace

BENCHMARK(BM_FullHpwlBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IncrementalHpwlOneMoveBigOsu018)->Unit(benchmark::kMicrosecond)->Iterations(10000);
BENCHMARK(BM_SortMillionNets)->Unit(benchmark::kMillisecond)->Iterations(5);

TALVO_BENCHMARK_MAIN()
