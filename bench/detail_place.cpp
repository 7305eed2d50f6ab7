// One wirelength pass of detailed placement (chain moves) over a legalised placement of EPFL
// netlists (OSU 0.18 um): multiplier, sqrt and mem_ctrl on graywolf's cores, big at 70 %
// utilisation, with 20 x 20 density bins and greedy moves as bench/compare_graywolf_place.sh runs
// them. Two starts:
// - random: a uniformly random placement (seed 1, ports on the core sides) legalised once. On
//   these 99.9 % full cores it is the hard case: nearly every root is far from its nets, and its
//   chain of displaced cells runs until it meets the chain limit or a loss;
// - GP + LG: the flow's own start (io_place, minimise_WL_B2B, global_place, legalise_components as
//   the comparison script runs them), made once and kept as a DEF beside this program
//   (dp_gplg_<design>.def; delete it to make it again), then loaded onto the netlist. big's
//   single-threaded global placement runs for hours: its start is placed by the threaded
//   placer with the Jacobi-preconditioned CG solver instead, as bench/big_openmp_place.sh runs
//   it (81 s on 4 threads of a busy machine), then legalised the same way (7 s).
// Every iteration starts again from the legal placement. Counters: the cells, the pass's wall and
// user time (of its own thread: worker threads that an earlier parallel step left spinning are not
// the pass's), the user time per cell, the wirelength gain in percent of the start (as the pass
// estimates it, and as measured after it), and the peak heap the pass adds per component. The heap
// is counted at every allocation (heap_count.h): the resident set grows by whole 64 MiB heap
// extensions in 2 MiB pages and by what earlier passes left free, so its growth over one pass says
// little. TALVO_DP_PHASES=1 adds the thread CPU seconds of the pass's phases: ordering its roots,
// asking for optimal regions, collecting candidates, and the rest (trying them, moving and rolling
// back); the clock read around every question costs some of the pass's time, so the other counters
// are taken without it. TALVO_DP_THREADS=<n> runs the pass (not the start) on n threads.
// TALVO_DP_DEF_OUT=<directory> writes the placement after the last pass as <design>_<start>.def (to
// check that a change keeps the results). The designs come from the shared data directory; the
// benchmarks skip when it is absent.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_interp.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "heap_count.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "placement/detailed/chain_move.h"
#include "placement/detailed/dp_density_bins.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/floorplan/io_placement.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/solvers/solver_parameters.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "shell/shell_state.h"

namespace {

// The directory of this program, where the GP + LG starts are kept.
std::string own_directory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string p(path, size_t(n));
  return p.substr(0, p.rfind('/'));
}

enum class start { random, gplg };

struct core {
  double width = 0, height = 0;  // an explicit core, else
  double utilisation = 0;        // a utilisation with aspect ratio 1
  std::string switches() const {
    return width > 0 ? "-corewidth " + std::to_string(width) + " -coreheight " + std::to_string(height) + " -exactcore"
                     : "-utilisation " + std::to_string(utilisation) + " -aspectratio 1";
  }
};

struct spot {
  double x, y;
  int orientation;
};
std::string loaded;
std::vector<spot> legal;

void unload() {
  if (loaded.empty()) return;
  free_dpdensitybins(0);
  clear_floorplan_of_step(0);
  clear_designdata(0);
  reset_design_load_flags(0);
  loaded.clear();
}

bool random_start(const std::string& name, const core& k) {
  floorplan_request fp;
  if (k.width > 0) {
    fp.explicitsize = true;
    fp.width = k.width;
    fp.height = k.height;
    fp.exactcore = true;
  } else {
    fp.utilisation = k.utilisation;
    fp.aspectratio = 1;
  }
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
  return legalise_components_2D(0, 0, 0);
}

// The flow's placement, made once into the kept DEF; every run then loads that file, so that a
// fresh start and a kept one are the same.
bool gplg_start(const std::string& name, const core& k) {
  const std::string kept = own_directory() + "/dp_gplg_" + name + ".def";
  if (access(kept.c_str(), R_OK) != 0) {
    if (!load_epfl_osu018(name)) return false;
    const int preconditioner = cgsolverpreconditionertype;
    const bool threaded = name == "big";
    if (threaded) cgsolverpreconditionertype = 1;
    const bool placed = threaded ? bench_eval("initialise_floorplan " + k.switches()) && bench_eval("io_place") &&
                                       bench_eval("global_place_openMP_MT -solver 4 -gradient 3")
                                 : bench_eval("initialise_floorplan " + k.switches()) && bench_eval("io_place") &&
                                       bench_eval("minimise_WL_B2B -solver 2") && bench_eval("io_place") &&
                                       bench_eval("global_place -solver 2 -gradient 3");
    cgsolverpreconditionertype = preconditioner;
    const bool made = placed && bench_eval("legalise_components -order 0 -blockagesmethod 0") &&
                      bench_eval("save_def -nets {" + kept + ".tmp}");
    clear_floorplan_of_step(0);
    clear_designdata(0);
    reset_design_load_flags(0);
    if (!made || std::rename((kept + ".tmp").c_str(), kept.c_str()) != 0) return false;
  }
  if (!load_epfl_osu018(name) || !bench_eval("load_def {" + kept + "} -forcecoordinates")) return false;
  return rownum(0) != 0 || create_placement_rows(0) == 0;
}

bool load(const std::string& name, start from, const core& k) {
  const std::string key = name + (from == start::random ? "/random" : "/gplg");
  if (loaded == key) return true;
  QuietStdout quiet;
  unload();
  if (!(from == start::random ? random_start(name, k) : gplg_start(name, k))) return false;
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  extract_moduleportsp_connected_components(design[0].topmodule, 0);
  // The random start writes positions straight into the cells: mark them placed, as a DEF load
  // does for its placed components, else the wirelength measure counts none of them.
  if (from == start::random) set_cccomponenthash_placed_flag(0);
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
  loaded = key;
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
  double seconds = 0, wall = 0, extra = 0, gain = 0, start = 0;
  const bool phases = std::getenv("TALVO_DP_PHASES") != nullptr;
  const int threads = maxthreads;
  if (const char* t = std::getenv("TALVO_DP_THREADS")) maxthreads = std::max(1, std::atoi(t));
  dp_pass_phase_times times;
  for (auto _ : state) {
    state.PauseTiming();
    back_to_legal();
    {
      QuietStdout quiet;
      start = compute_placement_connections_cost_HPWL(0);
    }
    const int64_t before = heap_count::reset_peak();
    times = dp_pass_phase_times{};
    if (phases) dp_pass_phases = &times;
    state.ResumeTiming();
    const double t = thread_user_seconds();
    const auto w0 = std::chrono::steady_clock::now();
    {
      QuietStdout quiet;
      gain = chain_move_2D(0, 0);
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    seconds = thread_user_seconds() - t;
    dp_pass_phases = nullptr;
    extra = std::max(extra, double(heap_count::peak_bytes() - before));
  }
  maxthreads = threads;
  dpacceptbadmoves = 1;
  double end = 0;
  {
    QuietStdout quiet;
    end = compute_placement_connections_cost_HPWL(0);
  }
  if (!(start > 0)) return state.SkipWithError("the start measures no wirelength");
  state.counters["cells"] = cells;
  state.counters["wall_s"] = wall;
  state.counters["user_s"] = seconds;
  state.counters["us_per_cell"] = 1e6 * seconds / cells;
  state.counters["gain_percent"] = 100.0 * gain / start;
  state.counters["measured_gain_percent"] = 100.0 * (start - end) / start;
  state.counters["peak_bytes_per_component"] = extra / cells;
  if (phases) {
    state.counters["ordering_s"] = times.ordering;
    state.counters["regions_s"] = times.regions;
    state.counters["candidates_s"] = times.candidates;
    state.counters["rest_s"] = seconds - times.ordering - times.regions - times.candidates;
    state.counters["asked_ahead"] = double(times.asked_ahead);
    state.counters["reused_ahead"] = double(times.reused_ahead);
  }
  if (const char* out = std::getenv("TALVO_DP_DEF_OUT")) {
    QuietStdout quiet;
    if (!bench_eval("save_def -nets {" + std::string(out) + "/" + loaded.substr(0, loaded.find('/')) + "_" +
              loaded.substr(loaded.find('/') + 1) + ".def}"))
      state.SkipWithError("save_def failed");
  }
}

void pass(benchmark::State& state, const std::string& name, start from, const core& k) {
  if (!load(name, from, k)) return state.SkipWithError("design not found in the shared data, or its start failed");
  run_pass(state);
}

const core multiplier{859.2, 640, 0}, sqrt_core{877.6, 660, 0}, mem_ctrl{1042.4, 780, 0}, big70{0, 0, 70};

void BM_DetailPlaceMultiplier(benchmark::State& s) { pass(s, "multiplier", start::random, multiplier); }
void BM_DetailPlaceSqrt(benchmark::State& s) { pass(s, "sqrt", start::random, sqrt_core); }
void BM_DetailPlaceMemCtrl(benchmark::State& s) { pass(s, "mem_ctrl", start::random, mem_ctrl); }
void BM_DetailPlaceBig70(benchmark::State& s) { pass(s, "big", start::random, big70); }
void BM_DetailPlaceMultiplierGPLG(benchmark::State& s) { pass(s, "multiplier", start::gplg, multiplier); }
void BM_DetailPlaceMemCtrlGPLG(benchmark::State& s) { pass(s, "mem_ctrl", start::gplg, mem_ctrl); }
void BM_DetailPlaceBig70GPLG(benchmark::State& s) { pass(s, "big", start::gplg, big70); }

}  // namespace

BENCHMARK(BM_DetailPlaceMultiplier)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DetailPlaceSqrt)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DetailPlaceMemCtrl)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DetailPlaceBig70)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DetailPlaceMultiplierGPLG)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DetailPlaceMemCtrlGPLG)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DetailPlaceBig70GPLG)->Unit(benchmark::kMillisecond)->Iterations(1);
TALVO_BENCHMARK_MAIN();
