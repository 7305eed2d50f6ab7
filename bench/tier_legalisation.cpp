// Legalisation across two die tiers of the EPFL multiplier (OSU 0.18 um) from a uniformly
// random placement of a 640 x 520 um core (60 % of its cell area per tier), against the row
// legaliser on one tier of twice the area from the same relative positions, all three orders,
// by subrow assignment and by subrow reassignment.
// Also the tier cut increment of the driver and of a sink of a net with 10,000 sinks. The
// multiplier comes from the shared data directory; those benchmarks skip when it is absent.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/tiers/tier_cut_size.h"
#include "placement/tiers/tier_legaliser.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

void unload() {
  clear_floorplan_of_step(0);
  clear_floorplan_of_step(1);
  clear_designdata(0);
  reset_design_load_flags(0);
  clear_componenttierhash();
  currentvintegrationmode = VINTEGRATION_2D;
  tiersnum = 0;
}

// The multiplier on a core of the given size, every cell at the same relative random point
// (seed 1); with two tiers every cell starts on the first.
bool load_multiplier(double width, double height, bool tiers) {
  QuietStdout quiet;
  unload();
  if (tiers) {
    currentvintegrationmode = VINTEGRATION_3D;
    initialise_vertical_integration_globals();
    tiersnum = 2;
  }
  if (!load_epfl_osu018("multiplier")) return false;
  floorplan_request fp;
  fp.explicitsize = true;
  fp.width = width;
  fp.height = height;
  fp.exactcore = true;
  if (initialise_floorplan(fp, 0) != 0) return false;
  if (rownum(0) == 0 && create_placement_rows(0) != 0) return false;
  if (tiers) {
    init_componenttierhash(design[0].components.bucketcount());
    if (create_placement_rows_3D(0, 1) != 0) return false;
  }
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  std::mt19937 random(1);
  std::uniform_real_distribution<double> u(0, 1);
  design[0].components.for_each([&](hashref c, auto& s) {
    s.rec.x = corexoffset[0] + u(random) * (coreareax[0] - 20);
    s.rec.y = coreyoffset[0] + u(random) * (coreareay[0] - 10);
    s.rec.orientation = 0;
    (*cccomponenthash[0])[c].state = CC_PLACED;
  });
  if (tiers) {
    extract_componenthashp_connected_components(CC_GATEOUT, 0);
    extract_moduleports_connected_components(design[0].topmodule, 0);
    extract_moduleportsp_connected_components(design[0].topmodule, 0);
  }
  return true;
}

void BM_Legalise3DMultiplierTwoTiers(benchmark::State& state) {
  if (!load_multiplier(640, 520, true)) return state.SkipWithError("design not found in the shared data");
  std::vector<std::pair<double, double>> start;
  design[0].components.for_each([&](hashref, auto& s) { start.emplace_back(s.rec.x, s.rec.y); });
  bool ok = false;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    size_t k = 0;
    design[0].components.for_each([&](hashref c, auto& s) {
      s.rec.x = start[k].first;
      s.rec.y = start[k++].second;
      componenttierhash[c] = 0;
    });
    state.ResumeTiming();
    const double t = user_seconds();
    {
      QuietStdout quiet;
      ok = legalise_3D_components(0, 0, int(state.range(0)));
    }
    seconds = user_seconds() - t;
  }
  if (!ok) state.SkipWithError("legalisation failed");
  uint64_t up = 0;
  design[0].components.for_each([&](hashref c, auto&) { up += component_tier(c) == 1; });
  state.counters["cells"] = double(design[0].components.count());
  state.counters["on_tier_1"] = double(up);
  state.counters["cut"] = double(compute_cutsize(0));
  state.counters["seconds"] = seconds;
}

void BM_Legalise2DMultiplierDoubleArea(benchmark::State& state) {
  const double s = std::sqrt(2.0);
  if (!load_multiplier(640 * s, 520 * s, false)) return state.SkipWithError("design not found in the shared data");
  std::vector<std::pair<double, double>> start;
  design[0].components.for_each([&](hashref, auto& r) { start.emplace_back(r.rec.x, r.rec.y); });
  bool ok = false;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    size_t k = 0;
    design[0].components.for_each([&](hashref, auto& r) {
      r.rec.x = start[k].first;
      r.rec.y = start[k++].second;
    });
    remove_non_fixed_components_from_rows(0);
    state.ResumeTiming();
    const double t = user_seconds();
    {
      QuietStdout quiet;
      ok = legalise_components_2D(0, 0, int(state.range(0)));
    }
    seconds = user_seconds() - t;
  }
  if (!ok) state.SkipWithError("legalisation failed");
  state.counters["cells"] = double(design[0].components.count());
  state.counters["seconds"] = seconds;
  QuietStdout quiet;
  unload();
}

// One inverter driving 10,000 inverters, all on the first tier (the longest read of the net).
void BM_CutIncrementWideNet(benchmark::State& state) {
  const std::string file = "/tmp/talvo_bench_widenet.v";
  {
    std::ofstream v(file);
    v << "module wide (a, y);\n input a;\n output y;\n wire n;\n INVX1 d (.A(a), .Y(n));\n";
    for (int i = 0; i < 10000; ++i) v << " INVX1 s" << i << " (.A(n), .Y());\n";
    v << " INVX1 o (.A(n), .Y(y));\nendmodule\n";
  }
  {
    QuietStdout quiet;
    unload();
    currentvintegrationmode = VINTEGRATION_3D;
    initialise_vertical_integration_globals();
    tiersnum = 2;
    library_data fresh;
    if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return;
    std::swap(library, fresh);
    lefloaded = 1;
    if (load_verilog_netlist(file, 0) != 0) return state.SkipWithError("netlist not loaded");
    std::remove(file.c_str());
    init_componenttierhash(design[0].components.bucketcount());
    extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    design[0].components.for_each([](hashref c, auto&) { (*cccomponenthash[0])[c].state = CC_PLACED; });
    extract_componenthashp_connected_components(CC_GATEOUT, 0);
  }
  int k = 0;
  hashref driver, sink;
  design[0].components.for_each([&](hashref c, auto& s) {
    // All on one tier: no crossing is found early, the whole net is read.
    componenttierhash[c] = 0;
    ++k;
    if (s.name == "wide/d" || s.name == "d") driver = c;
    if (s.name == "wide/s17" || s.name == "s17") sink = c;
  });
  if (driver.none() || sink.none()) return state.SkipWithError("cells not found");
  tier_cut_index index;
  index.build(0);
  int delta = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(delta = index.increment(driver, 1 - component_tier(driver)));
    benchmark::DoNotOptimize(delta += index.increment(sink, 1 - component_tier(sink)));
  }
  state.counters["delta"] = delta;
  state.counters["cells"] = double(design[0].components.count());
  QuietStdout quiet;
  unload();
}

}  // namespace

// Argument: the blockages method (0 subrow assignment, 1 subrow reassignment).
BENCHMARK(BM_Legalise3DMultiplierTwoTiers)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);
BENCHMARK(BM_Legalise2DMultiplierDoubleArea)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);
BENCHMARK(BM_CutIncrementWideNet)->Unit(benchmark::kMicrosecond);
TALVO_BENCHMARK_MAIN();
