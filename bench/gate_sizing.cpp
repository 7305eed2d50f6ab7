// One sizing trial of gate sizing by timing cost (timing_optimise_component_size on an INVX1
// output: the class sorted, each size tried with a one-level local timing and rolled back) on
// the EPFL multiplier (14,947 OSU 0.18 um cells) and on "big" (217,717 cells) after a full
// setup propagation. The trial's work follows the component's fan-in and fan-out, not the
// design: the time per trial on big should stay within 1.5 times that on the multiplier.
#include <benchmark/benchmark.h>

#include <string>

#include "benchmark_main.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/edits/cell_resizing.h"
#include "placement/optimisation/gate_sizing.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing_designs.h"

namespace {

bool load_osu(const std::string& name) {
  static std::string loaded;
  if (loaded == name) return true;
  const std::string netlist = shared_data_dir() + "/epfl/" + name + "_osu018.v";
  if (access(netlist.c_str(), R_OK) != 0) return false;
  QuietStdout quiet;
  clear_all_timing_data();
  clear_verilog_designdata(0);
  clear_librarydata();
  library_data fresh;
  if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return false;
  std::swap(library, fresh);
  lefloaded = 1;
  if (!load_liberty_library({{TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib"}})) return false;
  if (load_verilog_netlist(netlist, 0) != 0) return false;
  init_delaylongestgatepinhash(0);
  if (propagate_constants(delaylongestgatepinhash, 0, 0) != 0 || propagate_clocks_longest(0, 0, 1) != 0 ||
      propagate_delay_longest_BFS(0, 0) < 0)
    return false;
  loaded = name;
  return true;
}

// The output of the design's first INVX1 with more than one receiver.
hashref inverter_output(hashref& component) {
  hashref out;
  design[0].components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (!out.none() || get_libcell_name(sl.rec.libcell.bucket, sl.rec.libcell.slot) != "INVX1") return;
    const libcell_record* cell = get_libcell(sl.rec.libcell.bucket, sl.rec.libcell.slot);
    hashref y;
    for (size_t p = 0; cell && p < cell->pins.size(); ++p)
      if (cell->pins[p].direction == LIBPIN_OUTPUT) get_gatepin_from_component_pin(c, int(p), y, 0);
    if (!y.none() && design[0].gatepins[y].cons.size() > 1) {
      out = y;
      component = c;
    }
  });
  return out;
}

void trial(benchmark::State& state, const char* name) {
  if (!load_osu(name)) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  hashref component;
  const hashref g = inverter_output(component);
  if (g.none()) {
    state.SkipWithError("no INVX1 with fan-out");
    return;
  }
  const hashref original = design[0].components[component].libcell;
  QuietStdout quiet;
  for (auto _ : state) {
    timing_optimise_component_size(g.bucket, g.slot, SIZING_DELAY, SIZING_MAX, SIZING_SELF, SIZING_DEFAULT, 0);
    state.PauseTiming();
    if (design[0].components[component].libcell != original)
      set_component_libcell_type(component.bucket, component.slot, original.bucket, original.slot, 0, 0);
    state.ResumeTiming();
  }
  state.counters["components"] = double(design[0].components.count());
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_SizingTrialMultiplier(benchmark::State& state) { trial(state, "multiplier"); }
void BM_SizingTrialBig(benchmark::State& state) { trial(state, "big"); }

BENCHMARK(BM_SizingTrialMultiplier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SizingTrialBig)->Unit(benchmark::kMicrosecond);

}  // namespace

TALVO_BENCHMARK_MAIN();
