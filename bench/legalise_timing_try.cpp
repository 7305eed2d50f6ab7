// One try of timing-driven legalisation against the update that commits a move: a cell of the
// middle of the component table (with an output of several receivers) tried 20 um to the right,
// timed incrementally with roll-back copies and rolled back; and the same cell moved there and
// back for good, timed without copies (the one-cell incremental update of arrivals and required
// times). The try should cost at most twice the commit. Enough iterations that the first one,
// which faults in the roll-back store and the passes' scratch tables, does not set the figure:
// a legalisation run makes thousands of tries. aes_core (TAU 2015, its Late library)
// and the EPFL "big" netlist (OSU 0.18 um), cells placed at random in a square core, every output
// port with an output delay of 0. Skips when the design is not in the shared data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "benchmark_main.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "placement/legalise/legal_positions.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_timing.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/required_propagation.h"
#include "timing_designs.h"

namespace {

// Random corners in a square of about twice the cells' area, a fixed seed.
void place_at_random() {
  double area = 0;
  design[0].components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
    if (const libcell_record* c = get_libcell(sl.rec.libcell.bucket, sl.rec.libcell.slot)) area += c->width * c->height;
  });
  const double side = std::sqrt(2 * area);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> at(0, side);
  design[0].components.for_each([&](hashref, KeyedSlot<ComponentRec>& sl) {
    sl.rec.x = at(rng);
    sl.rec.y = at(rng);
  });
  placementstate[0] = 9;
}

bool analyse() {
  QuietStdout quiet;
  init_table_with_zero_output_delays();
  if (propagate_constants(delaylongestgatepinhash, 0, 0) != 0 || propagate_clocks_longest(0, 0, 1) != 0 ||
      propagate_delay_longest_BFS(0, 0) < 0)
    return false;
  init_BFS_arrays();
  moduleports_check(delaylongestgatepinhash, design[0].topmodule, 1, 0);
  return propagate_RAT(delaylongestgatepinhash, 0, 0) > -DBL_MAX;
}

// A component of the middle of the table with an output of several receivers.
hashref middle_component() {
  hashref target;
  uint64_t seen = 0;
  const uint64_t middle = design[0].components.count() / 2;
  design[0].components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (seen++ < middle || !target.none()) return;
    for (const hashref g : sl.rec.pingatepins)
      if (!g.none() && (design[0].gatepins[g].kind & GATEPIN_OUTPUT) && design[0].gatepins[g].cons.size() > 1)
        target = c;
  });
  return target;
}

struct session {
  bool ok = false;
  hashref cell;
  placement_position home;
};

session prepare(benchmark::State& state, int which) {
  session s;
  if (!load(which)) {
    state.SkipWithError("design not found in the shared data");
    return s;
  }
  place_at_random();
  if (!analyse()) {
    state.SkipWithError("the analysis failed");
    return s;
  }
  s.cell = middle_component();
  if (s.cell.none()) {
    state.SkipWithError("no component with fan-out");
    return s;
  }
  lgtimingdrivenmodeflag = 1;
  timingoptimisationcorner = 0;
  init_legalcomponenthash(0);
  s.home = (*legalcomponenthash[0])[s.cell];
  s.ok = true;
  return s;
}

void finish(benchmark::State& state, const session& s) {
  if (s.ok) {
    clear_timing_rollback(0);
    clear_legalcomponenthash(0);
  }
  lgtimingdrivenmodeflag = 0;
  state.counters["gatepins"] = double(design[0].gatepins.count());
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void try_move(benchmark::State& state, int which) {
  session s = prepare(state, which);
  modifiedcomponents_list list;
  list.push(s.cell, s.home.x + 20, s.home.y);
  size_t saved = 0;
  for (auto _ : state) {
    if (!s.ok) break;
    QuietStdout quiet;
    benchmark::DoNotOptimize(determine_timing_cost_2D(0, list));
    saved = restore_store(delaylongestgatepinhash).saved().size();
    rollback_timing_try(0);
  }
  state.counters["pins_saved"] = double(saved);
  finish(state, s);
}

void commit_move(benchmark::State& state, int which) {
  session s = prepare(state, which);
  bool away = false;
  for (auto _ : state) {
    if (!s.ok) break;
    QuietStdout quiet;
    away = !away;
    set_legal_position(0, s.cell, s.home.x + (away ? 20 : 0), s.home.y);
    commit_timing(0, {s.cell});
  }
  finish(state, s);
}

void BM_TimingTryAesCore(benchmark::State& s) { try_move(s, 0); }
void BM_TimingCommitAesCore(benchmark::State& s) { commit_move(s, 0); }
void BM_TimingTryBigOsu018(benchmark::State& s) { try_move(s, 1); }
void BM_TimingCommitBigOsu018(benchmark::State& s) { commit_move(s, 1); }

BENCHMARK(BM_TimingTryAesCore)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_TimingCommitAesCore)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_TimingTryBigOsu018)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_TimingCommitBigOsu018)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

TALVO_BENCHMARK_MAIN()
