// Row legalisation of EPFL netlists (OSU 0.18 um) from a uniformly random placement of their
// cores: mem_ctrl on its 99.9 % full 1042.4 x 780 um core and big at 70 % utilisation, square,
// one thread, all three orders (-order 0), mem_ctrl also with subrow reassignment. Counters: the cells, the time per cell, and the peak
// memory the run adds per component above the loaded design. Also the whole-design legality
// check on big and the tolerant quicksort of the single-row-height cells on 10^5 equal keys. The
// designs come from the shared data directory; the benchmarks skip when it is absent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "placement/floorplan/floorplan_init.h"
#include "netlist/design/placement_rows.h"
#include "placement/legalise/legality_check.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/subrow_assignment.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

struct corner {
  double x, y;
};
std::string loaded;
std::vector<corner> start;

// The design on its core with rows, every cell at a random point of the core (seed 1).
bool load(const std::string& name, const floorplan_request& fp) {
  if (loaded == name) return true;
  QuietStdout quiet;
  if (!loaded.empty()) {
    clear_floorplan_of_step(0);
    clear_designdata(0);
    reset_design_load_flags(0);
  }
  loaded.clear();
  if (!load_epfl_osu018(name) || initialise_floorplan(fp, 0) != 0) return false;
  if (rownum(0) == 0 && create_placement_rows(0) != 0) return false;
  std::mt19937 random(1);
  start.clear();
  std::uniform_real_distribution<double> wx(corexoffset[0], corexoffset[0] + coreareax[0] - 20);
  std::uniform_real_distribution<double> wy(coreyoffset[0], coreyoffset[0] + coreareay[0] - 10);
  design[0].components.for_each([&](hashref, auto&) { start.push_back(corner{wx(random), wy(random)}); });
  loaded = name;
  return true;
}

void reset_positions() {
  size_t k = 0;
  design[0].components.for_each([&](hashref, auto& s) {
    s.rec.x = start[k].x;
    s.rec.y = start[k].y;
    s.rec.orientation = 0;
    ++k;
  });
  remove_non_fixed_components_from_rows(0);
}

void run_legaliser(benchmark::State& state, int method = 0) {
  const double cells = double(design[0].components.count());
  double seconds = 0, extra = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_positions();
    const long before = status_kb("VmRSS:");
    reset_peak_rss();
    state.ResumeTiming();
    const double t = user_seconds();
    bool ok = false;
    {
      QuietStdout quiet;
      ok = legalise_components_2D(0, 0, method);
    }
    seconds = user_seconds() - t;
    // The first run's growth: later runs find the memory the first one freed.
    extra = std::max(extra, double(status_kb("VmHWM:") - before) * 1024.0);
    if (!ok) state.SkipWithError("legalisation failed");
  }
  state.counters["cells"] = cells;
  state.counters["us_per_cell"] = 1e6 * seconds / cells;
  state.counters["peak_bytes_per_component"] = extra / cells;
}

floorplan_request mem_ctrl_floorplan() {
  floorplan_request fp;
  fp.explicitsize = true;
  fp.width = 1042.4;
  fp.height = 780;
  fp.exactcore = true;
  return fp;
}

void BM_LegaliseMemCtrl999(benchmark::State& state) {
  if (!load("mem_ctrl", mem_ctrl_floorplan())) return state.SkipWithError("design not found in the shared data");
  run_legaliser(state);
}

// The same with subrow reassignment: its row copies and pushes against the assignment search.
void BM_LegaliseMemCtrl999SRR(benchmark::State& state) {
  if (!load("mem_ctrl", mem_ctrl_floorplan())) return state.SkipWithError("design not found in the shared data");
  run_legaliser(state, 1);
}

floorplan_request big_floorplan() {
  floorplan_request fp;
  fp.utilisation = 70;
  fp.aspectratio = 1;
  return fp;
}

void BM_LegaliseBig70(benchmark::State& state) {
  if (!load("big", big_floorplan())) return state.SkipWithError("design not found in the shared data");
  run_legaliser(state);
}

void BM_CheckPlacementIsLegalBig(benchmark::State& state) {
  if (!load("big", big_floorplan())) return state.SkipWithError("design not found in the shared data");
  reset_positions();
  {
    QuietStdout quiet;
    legalise_components_2D(0, 1, 0);
  }
  int legal = 0;
  for (auto _ : state) {
    QuietStdout quiet;
    legal = is_placement_legal(0);
  }
  state.counters["legal"] = legal;
}

// Every cell at the same x: the partition's tolerance puts all keys on one side.
void BM_SortEqualKeys(benchmark::State& state) {
  const uint64_t n = uint64_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    sortedcomponents.assign(n, sortedcomponents_record{});
    for (uint64_t i = 0; i < n; ++i) sortedcomponents[i].component = hashref{i + 1, 0};
    state.ResumeTiming();
    benchmark::DoNotOptimize(quicksort_SRHC_iterative(0, n - 1, n));
  }
}

}  // namespace

BENCHMARK(BM_LegaliseMemCtrl999)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LegaliseMemCtrl999SRR)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LegaliseBig70)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CheckPlacementIsLegalBig)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortEqualKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
TALVO_BENCHMARK_MAIN();
