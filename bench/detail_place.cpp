// One wirelength pass of detailed placement (chain moves) over a legalised placement of EPFL
// netlists (OSU 0.18 um): multiplier, sqrt and mem_ctrl on graywolf's cores, big at 70 %
// utilisation. The start is a uniformly random placement (seed 1, ports on the core sides)
// legalised once; every iteration starts again from that legal placement, with 20 x 20 density
// bins and greedy moves as bench/compare_graywolf_place.sh runs them. On these 99.9 % full cores
// a random start is the hard case: nearly every root is far from its nets, and its chain of
// displaced cells runs until it meets the chain limit or a loss. Counters: the cells, the
// time per cell, the pass's wirelength gain in percent of the start, and the peak memory the pass
// adds per component. The designs come from the shared data directory; the benchmarks skip when
// it is absent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "io/design_state.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "placement/ccnets/cc_extraction.h"
#include "placement/ccnets/moduleport_extraction.h"
#include "placement/detailed/chain_move.h"
#include "placement/detailed/dp_density_bins.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/floorplan/io_placement.h"
#include "placement/floorplan/placement_rows.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/netmetrics/wirelength.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct spot {
  double x, y;
  int orientation;
};
std::string loaded;
std::vector<spot> legal;

bool load(const std::string& name, const floorplan_request& fp) {
  if (loaded == name) return true;
  QuietStdout quiet;
  if (!loaded.empty()) {
    free_dpdensitybins(0);
    clear_floorplan_of_step(0);
    clear_designdata(0);
    reset_design_load_flags(0);
  }
  loaded.clear();
  if (!load_epfl_osu018(name) || initialise_floorplan(fp, 0) != 0) return false;
  if (rownum(0) == 0 && create_placement_rows(0) != 0) return false;
  if (coresides_pin_placement(0) != 0) return false;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> wx(corexoffset[0], corexoffset[0] + coreareax[0] - 20);
  std::uniform_real_distribution<double> wy(coreyoffset[0], coreyoffset[0] + coreareay[0] - 10);
  design[0].components.for_each([&](hashref, auto& s) {
    s.rec.x = wx(random);
    s.rec.y = wy(random);
    s.rec.orientation = 0;
  });
  remove_non_fixed_components_from_rows(0);
  if (!legalise_components_2D(0, 0, 0)) return false;
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  extract_moduleportsp_connected_components(design[0].topmodule, 0);
  legal.clear();
  design[0].components.for_each(
      [&](hashref, auto& s) { legal.push_back(spot{s.rec.x, s.rec.y, s.rec.orientation}); });
  dpdensitybinsx = dpdensitybinsy = 20;
  targetdpbindensity = 1.0;
  set_dpdensitybins_dimensions(0, coreareax[0], coreareay[0]);
  init_dpdensitybins(0, 0, coreareax[0], coreareay[0]);
  create_dpdensitybins_for_row_contents(0, 0, uint64_t(std::llround(coreareay[0] / plsite.height)),
                                        std::round(corexoffset[0] / plsite.width) * plsite.width, coreareax[0],
                                        coreareay[0]);
  loaded = name;
  return true;
}

void back_to_legal() {
  size_t k = 0;
  design[0].components.for_each([&](hashref, auto& s) {
    s.rec.x = legal[k].x;
    s.rec.y = legal[k].y;
    s.rec.orientation = legal[k].orientation;
    ++k;
  });
  update_row_contents(0, 0, {}, 0);
}

void run_pass(benchmark::State& state) {
  const double cells = double(design[0].components.count());
  dpacceptbadmoves = 0;
  double seconds = 0, extra = 0, gain = 0, start = 0;
  for (auto _ : state) {
    state.PauseTiming();
    back_to_legal();
    {
      QuietStdout quiet;
      start = compute_placement_connections_cost_HPWL(0);
    }
    const long before = status_kb("VmRSS:");
    reset_peak_rss();
    state.ResumeTiming();
    const double t = user_seconds();
    {
      QuietStdout quiet;
      gain = chain_move_2D(0, 0);
    }
    seconds = user_seconds() - t;
    extra = std::max(extra, double(status_kb("VmHWM:") - before) * 1024.0);
  }
  dpacceptbadmoves = 1;
  state.counters["cells"] = cells;
  state.counters["us_per_cell"] = 1e6 * seconds / cells;
  state.counters["gain_percent"] = start > 0 ? 100.0 * gain / start : 0.0;
  state.counters["peak_bytes_per_component"] = extra / cells;
}

floorplan_request graywolf_core(double w, double h) {
  floorplan_request fp;
  fp.explicitsize = true;
  fp.width = w;
  fp.height = h;
  fp.exactcore = true;
  return fp;
}

void BM_DetailPlaceMultiplier(benchmark::State& state) {
  if (!load("multiplier", graywolf_core(859.2, 640))) return state.SkipWithError("design not found in the shared data");
  run_pass(state);
}

void BM_DetailPlaceSqrt(benchmark::State& state) {
  if (!load("sqrt", graywolf_core(877.6, 660))) return state.SkipWithError("design not found in the shared data");
  run_pass(state);
}

void BM_DetailPlaceMemCtrl(benchmark::State& state) {
  if (!load("mem_ctrl", graywolf_core(1042.4, 780))) return state.SkipWithError("design not found in the shared data");
  run_pass(state);
}

void BM_DetailPlaceBig70(benchmark::State& state) {
  floorplan_request fp;
  fp.utilisation = 70;
  fp.aspectratio = 1;
  if (!load("big", fp)) return state.SkipWithError("design not found in the shared data");
  run_pass(state);
}

}  // namespace

BENCHMARK(BM_DetailPlaceMultiplier)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DetailPlaceSqrt)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DetailPlaceMemCtrl)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DetailPlaceBig70)->Unit(benchmark::kMillisecond)->Iterations(1);
TALVO_BENCHMARK_MAIN();
