// The display list of the EPFL "big" netlist (217,717 OSU 0.18 um cells) placed at random on
// the rows of its core: a full rebuild as a redraw runs it (floorplan, cells with their sort
// into stripes, pins, density overlay off), and a region query of a tenth of the core. The
// design comes from the shared data directory; its benchmarks skip when it is absent.
#include <benchmark/benchmark.h>
#include <unistd.h>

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
#include "netlist/design/toplevel_pins.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "placement/floorplan/floorplan_init.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

uint64_t placedcells = 0;

bool load_placed_big() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  QuietStdout quiet;
  if (!load_big_on_core()) return false;
  std::mt19937 random = place_on_rows_at_random([](const std::string&) { ++placedcells; });
  std::uniform_real_distribution<double> where(0, 2990);
  const hashref top = design[0].topmodule;
  moduleportspmhash[0] = top;
  ensure_port_pin_arrays(0);
  plmodule_record& pm = plmodule(0, top);
  for (size_t p = 0; p < pm.portpinx.size(); ++p) {
    pm.portpinx[p] = 0;
    pm.portpiny[p] = where(random);
    pm.portpinside[p] = 0;
  }
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  set_cccomponenthash_placed_flag(0);
  extract_moduleports_connected_components(top, 0);
  state = 1;
  return true;
}

void BM_RebuildDisplayListBigOsu018(benchmark::State& state) {
  if (!load_placed_big()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  for (auto _ : state) {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rebuild_drawbuffer(0);
  }
  state.counters["cells"] = double(placedcells);
  state.counters["entries"] = double(drawbuffersize());
  state.counters["stripes"] = double(ystripesnum);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_RegionQueryBigOsu018(benchmark::State& state) {
  if (!load_placed_big()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rebuild_drawbuffer(0);
  }
  std::vector<uint64_t> found;
  for (auto _ : state) {
    found.clear();
    uint64_t count = 0;
    get_components_within_region_using_drawbuffer(found, count, corexoffset[0] + 1000, coreyoffset[0] + 1000,
                                                  300, 300);
    benchmark::DoNotOptimize(count);
  }
  state.counters["found"] = double(found.size());
}

}  // namespace

BENCHMARK(BM_RebuildDisplayListBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RegionQueryBigOsu018)->Unit(benchmark::kMillisecond);
TALVO_BENCHMARK_MAIN()
