// Building, resetting and clearing the setup and hold timing tables on real designs: aes_core
// (TAU 2015, Nangate 45 nm cells) and the EPFL "big" netlist on the OSU 0.18 um cells, ten
// times its gatepins. The time per gatepin staying level between the two shows that each
// operation is linear in gatepins; the bytes per gatepin are what one table holds.
// The designs come from the shared data directory; a benchmark whose design is absent skips.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "benchmark_main.h"
#include "netlist/tables/design_tables.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing_designs.h"

namespace {

size_t allocated() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Annotates every tenth gatepin as a user would with input transitions and loads, so that
// resets meet both kinds of pins.
void annotate(TimingTable& t) {
  size_t i = 0;
  design[0].gatepins.for_each([&](hashref g, const auto&) {
    if (i++ % 10 == 0) insert_delaygatepinhash_rise_transition(t, g, 0.1);
  });
}

void finish(benchmark::State& state, int which) {
  const double gatepins = double(design[0].gatepins.count());
  state.SetLabel(which == 0 ? "aes_core" : "big_osu018");
  state.counters["gatepins"] = gatepins;
  // Seconds per gatepin (printed with an SI prefix: "25n" is 25 ns), both tables together.
  state.counters["time_per_gatepin"] = benchmark::Counter(
      gatepins * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TimingTablesInit(benchmark::State& state) {
  const int which = int(state.range(0));
  if (!load(which)) {
    state.SkipWithError("design or LEF not found");
    return;
  }
  double bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_all_timing_data();
    const size_t before = allocated();
    state.ResumeTiming();
    init_delaylongestgatepinhash(0);
    init_delayshortestgatepinhash(0);
    state.PauseTiming();
    bytes = double(allocated() - before) / 2.0;
    state.ResumeTiming();
  }
  finish(state, which);
  state.counters["bytes_per_gatepin"] = bytes / double(design[0].gatepins.count());
  state.counters["bytes_per_record"] = double(sizeof(delaygatepinhash_record));
  clear_all_timing_data();
}

void BM_TimingTablesReset(benchmark::State& state) {
  const int which = int(state.range(0));
  if (!load(which)) {
    state.SkipWithError("design or LEF not found");
    return;
  }
  init_delaylongestgatepinhash(0);
  init_delayshortestgatepinhash(0);
  annotate(delaylongestgatepinhash);
  annotate(delayshortestgatepinhash);
  for (auto _ : state) {
    reset_delaylongestgatepinhash(0);
    reset_delayshortestgatepinhash(0);
  }
  finish(state, which);
  clear_all_timing_data();
}

void BM_TimingTablesClear(benchmark::State& state) {
  const int which = int(state.range(0));
  if (!load(which)) {
    state.SkipWithError("design or LEF not found");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    init_delaylongestgatepinhash(0);
    init_delayshortestgatepinhash(0);
    annotate(delaylongestgatepinhash);
    annotate(delayshortestgatepinhash);
    state.ResumeTiming();
    clear_delaylongestgatepinhash(0);
    clear_delayshortestgatepinhash(0);
  }
  finish(state, which);
}

}  // namespace

// Both tables per iteration; argument 0 aes_core, 1 big_osu018.
BENCHMARK(BM_TimingTablesInit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimingTablesReset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimingTablesClear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

TALVO_BENCHMARK_MAIN()
