// Timing-driven against plain multi-level global placement on TAU 2015 aes_core (Nangate 45
// LEFs, the Late library and the contest's constraints, core at 70 % utilisation), every run from
// the same start with CG (solver 4) and FFTW smoothing, over a two-level hierarchy: level-1
// clusters of about 2,000 cells cut along their nets (add_connected_level0_mlclusters), level-2
// clusters of five of them in order, the top level placed first. Arg 0 global_mlplace, Arg 1
// global_timing_driven_mlplace, Arg 2 global_mlplace -timing_driven. Counters: wall seconds of
// the run, the TNS and WNS of report_timing after it (ps), the CC-net HPWL (um) and the members
// found outside their parents' boxes.
// Plain run, load 8: 7.3 s wall, 12.2 s CPU, TNS -38,370, WNS -1.448, HPWL 338.4e3 um, none
// outside its parent's box (clusters grown breadth-first along the nets: 383.2e3 um; cut in
// table order: 647.1e3 um, where the timing-driven runs took 3-10x the plain one's wall time,
// up to four timing analyses a step).
#include <benchmark/benchmark.h>
#include <tcl.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "../tests/common/shared_data.h"
#include "benchmark_main.h"
#include "ml_hierarchy_bench.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/global/loop_parameters.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/run_clock.h"
#include "quiet_stdout.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"

namespace {

bool eval(const std::string& line) { return Tcl_Eval(tclinterp, line.c_str()) == TCL_OK; }

std::vector<hashref> cells;
std::vector<std::pair<double, double>> start;
std::vector<mlclusters_record> startclusters;

void build_hierarchy() {
  mlclusters[0].clear();
  add_connected_level0_mlclusters(cells, 2000);
  const uint64_t level0 = mlclusters[0].size();
  for (uint64_t i = 0; i < level0; i += 5) {
    std::vector<uint64_t> members;
    for (uint64_t m = i; m < std::min(level0, i + 5); ++m) members.push_back(m);
    add_level1_mlcluster(members);
  }
  finish_two_level_hierarchy(level0);
}

bool load() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  const std::string design_dir = shared_data_dir() + "/tau2015/aes_core/";
  const std::string nangate = shared_data_dir() + "/nangate45/";
  if (access((design_dir + "aes_core.v").c_str(), R_OK) != 0) return false;
  tclinterp = Tcl_CreateInterp();
  tclregistercommands(tclinterp);
  QuietStdout quiet;
  const std::string steps[] = {
      "set_tempoutputdirectory /tmp/",
      "load_lef {" + nangate + "NangateOpenCellLibrary.tech.lef " + nangate + "NangateOpenCellLibrary.macro.mod.lef}",
      "load_lib {{" + design_dir + "aes_core_Late.lib}}",
      "load_verilog " + design_dir + "aes_core.v",
      "source " + design_dir + "aes_core.constraints.tcl",
      "initialise_floorplan -utilisation 70 -aspectratio 1",
      "io_place",
  };
  for (const std::string& s : steps)
    if (!eval(s)) return false;
  mlfinallevelclustersnum = 1;
  design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  for (hashref c : cells) start.emplace_back(design[0].components[c].x, design[0].components[c].y);
  build_hierarchy();
  startclusters = mlclusters[0];
  state = 1;
  return true;
}

void BM_MLPlaceTimingAesCore(benchmark::State& state) {
  if (!load()) {
    state.SkipWithError("aes_core not found in the shared data");
    return;
  }
  double seconds = 0, tns = 0, wns = 0, hpwl = 0;
  uint64_t bad = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < cells.size(); ++i) {
      design[0].components[cells[i]].x = start[i].first;
      design[0].components[cells[i]].y = start[i].second;
    }
    mlclusters[0] = startclusters;
    QuietStdout quiet;
    const double t0 = wall_clock();
    static const char* const runs[] = {"global_mlplace -solver 4 -gradient 3",
                                       "global_timing_driven_mlplace -solver 4 -gradient 3",
                                       "global_mlplace -solver 4 -gradient 3 -timing_driven"};
    const bool ok = eval(runs[state.range(0)]);
    seconds = wall_clock() - t0;
    if (!ok) state.SkipWithError("the run failed");
    eval("report_timing -corner 0 -longest -backannotate");
    tns = get_total_negative_slack_longest(0);
    wns = get_gatepin_slack_longest(delaylongestgatepinhash.worstslack, 0);
    hpwl = compute_placement_connections_cost_CCs_HPWL(0);
    bad = members_outside_parents();
  }
  state.counters["seconds"] = seconds;
  state.counters["TNS"] = tns;
  state.counters["WNS"] = wns;
  state.counters["HPWL_um"] = hpwl;
  state.counters["outside_parent"] = double(bad);
}
BENCHMARK(BM_MLPlaceTimingAesCore)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace

TALVO_BENCHMARK_MAIN();
