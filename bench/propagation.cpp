// Forward timing propagation of the EPFL "big" netlist (217,717 OSU 0.18 um cells) and of
// aes_core (TAU 2015, its Late library): a full setup propagation, and one incremental update
// after a single cell's delay changed. "Walk" runs the traversal with a driver annotation that
// only reads its inputs (the cost of the walk itself); the others run the cell delay
// calculation in use. The designs come from the shared data directory; a benchmark whose design
// is absent, or whose delay calculation is not available, skips.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "benchmark_main.h"
#include "process_stats.h"
#include "../tests/common/shared_data.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "quiet_stdout.h"
#include "timing_designs.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/liberty_loader.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/driver_annotation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/propagation/incremental_propagation.h"

namespace {

// The driver whose value the incremental benchmarks change, and the change.
hashref changed_driver;
double extra_load = 0.0;

// Reads the arrivals of the driver's cell inputs, as an annotation must; the changed driver
// takes its extra load as extra delay.
int walk_only(TimingTable& table, hashref g, const gatepinflatconns_record*, int, int step, uint8_t,
              driver_waveforms&, const pi_model&) {
  hashref c;
  if (get_component_from_gatepin(g, c, step) != 1) return 0;
  double latest = 0.0;
  for (const hashref in : design[step].components[c].pingatepins)
    if (!in.none()) latest = std::max(latest, table[in].rise_arrival);
  table[g].rise_arrival = table[g].fall_arrival = latest + 0.01 + (g == changed_driver ? extra_load : 0.0);
  return 0;
}
int no_wirelength(TimingTable&, hashref, const gatepinflatconns_record*, int) { return 0; }

// As compute_delay runs it, the netlist's constants first: without them the walk releases only
// 66,783 of the big netlist's 217,717 cell outputs (322 of its cell inputs are tied to 1'h1);
// with them 217,710, the other 7 being constant.
bool full_run() {
  QuietStdout quiet;
  init_delaylongestgatepinhash(0);
  return propagate_constants(delaylongestgatepinhash, 0, 0) == 0 && propagate_clocks_longest(0, 0, 1) == 0 &&
         propagate_delay_longest_BFS(0, 0) >= 0;
}

void counters(benchmark::State& state) {
  state.counters["gatepins"] = double(design[0].gatepins.count());
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void full(benchmark::State& state, int which, bool walk) {
  if (!load(which)) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  const driver_annotator previous = walk ? set_driver_annotator({no_wirelength, walk_only}) : current_driver_annotator();
  // The first run also lists every net's receivers, which the netlist keeps for later runs.
  const auto start = std::chrono::steady_clock::now();
  const bool first = full_run();
  state.counters["first_run_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (auto _ : state)
    if (!first || !full_run()) {
      state.SkipWithError("propagation failed (cell delay calculation not available?)");
      break;
    }
  set_driver_annotator(previous);
  counters(state);
}

// One cell output of the middle of the table queued again after a full run.
void incremental(benchmark::State& state, int which, bool walk) {
  if (!load(which)) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  const driver_annotator previous = walk ? set_driver_annotator({no_wirelength, walk_only}) : current_driver_annotator();
  if (!full_run()) {
    state.SkipWithError("propagation failed (cell delay calculation not available?)");
    set_driver_annotator(previous);
    return;
  }
  hashref target;
  uint64_t seen = 0;
  const uint64_t middle = design[0].components.count() / 2;
  design[0].components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (seen++ != middle) return;
    for (const hashref g : sl.rec.pingatepins)
      if (!g.none() && delaylongestgatepinhash.fanouts(g).fanout_count > 1) target = g;
    (void)c;
  });
  changed_driver = target;
  for (auto _ : state) {
    QuietStdout quiet;
    extra_load = extra_load == 0.0 ? 0.01 : 0.0;
    insert_gatepin_SDC_pinload(delaylongestgatepinhash, target, extra_load);
    insert_delay_incremental_queue_element(delaylongestgatepinhash, target, 1, 1, 1, 1, 1, -1, 0);
    update_timing(&delaylongestgatepinhash, 0, 0, 1, 0);
    clear_RAT_incremental_update_queue(delaylongestgatepinhash);
  }
  changed_driver = hashref{};
  set_driver_annotator(previous);
  counters(state);
}

void BM_PropagateWalkAesCore(benchmark::State& s) { full(s, 0, true); }
void BM_PropagateAesCore(benchmark::State& s) { full(s, 0, false); }
void BM_PropagateWalkBigOsu018(benchmark::State& s) { full(s, 1, true); }
void BM_PropagateBigOsu018(benchmark::State& s) { full(s, 1, false); }
void BM_IncrementalOneCellBigOsu018(benchmark::State& s) { incremental(s, 1, false); }
void BM_IncrementalWalkOneCellBigOsu018(benchmark::State& s) { incremental(s, 1, true); }
BENCHMARK(BM_PropagateWalkAesCore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PropagateAesCore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PropagateWalkBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PropagateBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncrementalWalkOneCellBigOsu018)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_IncrementalOneCellBigOsu018)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

TALVO_BENCHMARK_MAIN()
