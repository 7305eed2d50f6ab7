// Required times of the EPFL "big" netlist (OSU 0.18 um): the full backward pass after a full
// arrival propagation, and one incremental update (arrivals, then the levelised required-time
// update) after a single driver's load changed. Every output port carries an output delay of 0,
// so the walk starts from all of them. Skips when the design is not in the shared data.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <chrono>

#include "benchmark_main.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "quiet_stdout.h"
#include "../tests/unit/test_files.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/propagation/incremental_propagation.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/incremental_required.h"
#include "timing/required/required_propagation.h"
#include "timing_designs.h"

namespace {

bool arrivals() {
  QuietStdout quiet;
  init_table_with_zero_output_delays();
  // The netlist's constants first, as compute_delay does: a cell input tied to 1'h1 would
  // otherwise hold back its cell and every cell after it.
  return propagate_constants(delaylongestgatepinhash, 0, 0) == 0 && propagate_clocks_longest(0, 0, 1) == 0 &&
         propagate_delay_longest_BFS(0, 0) >= 0;
}

bool required() {
  QuietStdout quiet;
  init_BFS_arrays();
  moduleports_check(delaylongestgatepinhash, design[0].topmodule, 1, 0);
  return propagate_RAT(delaylongestgatepinhash, 0, 0) > -DBL_MAX;
}

void BM_RequiredBigOsu018(benchmark::State& state) {
  if (!load(1)) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  // The first run also builds the fan-in lists the arrival pass did not need; later runs reuse them.
  double firstms = 0.0, laterms = 0.0, firstcpu = 0.0, latercpu = 0.0;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool ok = arrivals();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double startcpu = thread_cpu_seconds();
    if (!ok || !required()) {
      state.SkipWithError("propagation failed");
      break;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    (runs == 0 ? firstcpu : latercpu) += 1e3 * (thread_cpu_seconds() - startcpu);
    (runs++ == 0 ? firstms : laterms) += ms;
  }
  state.counters["gatepins"] = double(design[0].gatepins.count());
  state.counters["first_run_ms"] = firstms;
  state.counters["later_run_ms"] = runs > 1 ? laterms / double(runs - 1) : 0.0;
  state.counters["first_run_cpu_ms"] = firstcpu;
  state.counters["later_run_cpu_ms"] = runs > 1 ? latercpu / double(runs - 1) : 0.0;
}

// A driver in the middle of the component table with several fanouts takes an extra load and
// back, alternately.
void BM_IncrementalRequiredOneLoadBigOsu018(benchmark::State& state) {
  if (!load(1)) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  if (!arrivals() || !required()) {
    state.SkipWithError("propagation failed");
    return;
  }
  hashref target;
  uint64_t seen = 0;
  const uint64_t middle = design[0].components.count() / 2;
  design[0].components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
    if (seen++ < middle || !target.none()) return;
    for (const hashref g : sl.rec.pingatepins) {
      hashref cell;
      const int pin = g.none() ? -1 : get_gatepin_libindices(g, cell, 0);
      const libcell_record* lc = pin < 0 ? nullptr : get_libcell(cell.bucket, cell.slot);
      if (lc && lc->pins[size_t(pin)].direction == LIBPIN_OUTPUT && counted_fanouts(delaylongestgatepinhash, g, 0) > 1)
        target = g;
    }
  });
  if (target.none()) {
    state.SkipWithError("no driver with several fanouts");
    return;
  }
  double extra = 0.0, ratms = 0.0;
  for (auto _ : state) {
    QuietStdout quiet;
    extra = extra == 0.0 ? 0.01 : 0.0;
    insert_gatepin_SDC_pinload(delaylongestgatepinhash, target, extra);
    insert_delay_incremental_queue_element(delaylongestgatepinhash, target, 1, 1, 1, 1, 1, -1, 0);
    if (incremental_update_delay_levelised(delaylongestgatepinhash, 0, 0, 0) != 0) {
      state.SkipWithError("arrival update failed");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    if (incremental_update_RAT_levelised(delaylongestgatepinhash, 0, 0, 1, 0) != 0) {
      state.SkipWithError("required-time update failed");
      break;
    }
    ratms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["required_update_ms"] = ratms / double(std::max<int64_t>(1, state.iterations()));
}

BENCHMARK(BM_RequiredBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncrementalRequiredOneLoadBigOsu018)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

TALVO_BENCHMARK_MAIN()
