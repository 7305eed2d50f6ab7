// Extraction of the connected-component net model of the EPFL "big" design (over 200,000
// OSU 0.18 um cells, flattened): the component lists in every netlist mode and the
// pin-level lists, on 1, 2, 4 and 8 threads, with the memory the lists take per component;
// the pin-level port lists; and the three tables the flat bipartition extracts before its
// engine, one after the other as it makes them.
// The design is read once from the shared data directory beside the repository; the
// benchmark is skipped when it is absent.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

#include "benchmark_main.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "big_core.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "shell/shell_state.h"

namespace {

// Loads the design once for every benchmark; false when the data are absent.
bool big_design_loaded() {
  static int state = 0;  // 0 not tried, 1 loaded, -1 unavailable
  if (state != 0) return state == 1;
  state = -1;
  QuietStdout quiet;
  if (!load_epfl_osu018("big", 8)) return false;
  state = 1;
  return true;
}

// Bytes the component table holds: its slots and its lists.
double component_table_bytes() {
  const CCComponentTable& t = *cccomponenthash[0];
  double bytes = 0;
  for (uint64_t b = 0; b < t.bucketcount(); ++b)
    for (int s = 0; s < t.depth(b); ++s)
      bytes += double(sizeof(cccomponent_record)) + double(t[hashref{b, s}].cc.items.capacity() * sizeof(hashref));
  return bytes;
}

double pin_table_bytes() {
  const CCComponentPTable& t = *cccomponenthashp[0];
  double bytes = 0;
  for (uint64_t b = 0; b < t.bucketcount(); ++b)
    for (int s = 0; s < t.depth(b); ++s)
      bytes += double(sizeof(cccomponentp_record)) + double(t[hashref{b, s}].cc.capacity() * sizeof(ccpin_entry));
  return bytes;
}

// args: mode, threads
void BM_ComponentCCs(benchmark::State& state) {
  if (!big_design_loaded()) {
    state.SkipWithError("big_osu018.v not found in the shared data directory");
    return;
  }
  const int mode = int(state.range(0));
  maxthreads = int(state.range(1));
  const long before = status_kb("VmHWM:");
  for (auto _ : state) {
    state.PauseTiming();
    clear_cccomponenthash(0);
    state.ResumeTiming();
    QuietStdout quiet;
    extract_componenthash_connected_components(mode, 0, 0);
  }
  const double components = double(design[0].components.count());
  state.counters["components"] = components;
  state.counters["bytes_per_component"] = component_table_bytes() / components;
  state.counters["peak_rss_growth_MB"] = double(status_kb("VmHWM:") - before) / 1024.0;
}
BENCHMARK(BM_ComponentCCs)
    ->ArgsProduct({{CC_GATEOUT, CC_ALL}, {1, 2, 4, 8}})
    ->ArgNames({"mode", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PinCCs(benchmark::State& state) {
  if (!big_design_loaded()) {
    state.SkipWithError("big_osu018.v not found in the shared data directory");
    return;
  }
  maxthreads = int(state.range(0));
  const long before = status_kb("VmHWM:");
  for (auto _ : state) {
    state.PauseTiming();
    clear_cccomponenthashp(0);
    state.ResumeTiming();
    QuietStdout quiet;
    extract_componenthashp_connected_components(CC_GATEOUT, 0);
  }
  const double components = double(design[0].components.count());
  state.counters["bytes_per_component"] = pin_table_bytes() / components;
  state.counters["peak_rss_growth_MB"] = double(status_kb("VmHWM:") - before) / 1024.0;
}
BENCHMARK(BM_PinCCs)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(1);

// The design, with the port lists io_place extracts (and with them the reverse table) made
// before, as in a flow, and the thread count of the first argument; false when skipped.
bool ready_port_case(benchmark::State& state) {
  if (!big_design_loaded()) {
    state.SkipWithError("big_osu018.v not found in the shared data directory");
    return false;
  }
  {
    QuietStdout quiet;
    if (!moduleportscc[0]) extract_moduleports_connected_components(design[0].topmodule, 0);
  }
  maxthreads = int(state.range(0));
  return true;
}

void BM_PinPortCCs(benchmark::State& state) {
  if (!ready_port_case(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    clear_moduleportsccp(0);
    state.ResumeTiming();
    QuietStdout quiet;
    extract_moduleportsp_connected_components(design[0].topmodule, 0);
  }
  size_t entries = 0;
  for (const auto& r : *moduleportsccp[0]) entries += r.cc.size();
  state.counters["ports"] = double(moduleportsccp[0]->size());
  state.counters["entries"] = double(entries);
}
BENCHMARK(BM_PinPortCCs)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(1);

// From a component table in the successor mode, as the placers leave it; the component and
// pin-level lists one after the other (together 0) or in one pass (1).
// args: threads, together
void BM_FlatPartitionExtractions(benchmark::State& state) {
  if (!ready_port_case(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    {
      QuietStdout quiet;
      clear_cccomponenthash(0);
      clear_cccomponenthashp(0);
      clear_moduleportsccp(0);
      extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    }
    state.ResumeTiming();
    QuietStdout quiet;
    if (state.range(1) == 1) {
      extract_componenthash_and_componenthashp_connected_components(CC_ALL, 1, CC_GATEOUT, 0);
    } else {
      extract_componenthash_connected_components(CC_ALL, 1, 0);
      extract_componenthashp_connected_components(CC_GATEOUT, 0);
    }
    extract_moduleportsp_connected_components(design[0].topmodule, 0);
  }
}
BENCHMARK(BM_FlatPartitionExtractions)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->ArgNames({"threads", "together"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN()
