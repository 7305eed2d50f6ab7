// The net simulator on a big RC net: a 1,000-node RC ladder (10 to 22 Ohm and 0.5 to 1.5 fF per
// section, time constants of nanoseconds, so every step changes every node) driven by a PWL
// ramp, 100,000 backward-Euler steps of 0.1 ps with probes at the middle and the far end. Time
// (user seconds) and the peak memory of the run beyond what was resident before it. For scale:
// ngspice (backward Euler, the same fixed step) takes 11.5 s on this circuit on the machine
// where this simulator took 0.99 s (1.47 s with the default fill-reducing order).
#include <benchmark/benchmark.h>

#include <fstream>

#include "benchmark_main.h"
#include "big_core.h"
#include "netlist/tables/flow_step.h"
#include "timing/interconnect/decks/spice_decks.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "timing/interconnect/simulation/net_sources.h"
#include "timing/interconnect/simulation/transient_simulator.h"

namespace {

void ladder(spefnet_record& net, int n) {
  net.add_node("driver");
  for (int i = 1; i <= n; ++i) {
    net.add_node("n" + std::to_string(i));
    net.add_capacitor(i, 0.0005 + 0.00025 * (i % 5));
    net.add_resistor(i - 1, i, 0.01 + 0.002 * (i % 7));
  }
  net.drivernode = 0;
  const double t[] = {0, 20e-12, 520e-12}, v[] = {0, 0, 1.1};
  insert_spefnet_supply(net, "V1", 'V', SUPPLY_PWL, 0, -1);
  insert_spefnet_supply_time_points_and_values(net, "V1", 'V', t, v, 3);
}

void probe(const spefnet_record& net, int node) {
  auto p = std::make_unique<spiceprobes_record>();
  p->analysis = RCNET_LONGEST;
  p->driver = net.driver;
  p->step = net.step;
  p->netserial = net.serial;
  p->index = node;
  spiceprobes.push_back(std::move(p));
}

void BM_LadderThousandNodes100kSteps(benchmark::State& state) {
  double seconds = 0, peak = 0;
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    spiceprobes.clear();
    spefnet_record net;
    ladder(net, 1000);
    probe(net, 500);
    probe(net, 1000);
    const double base = double(status_kb("VmRSS:")) / 1024;
    reset_peak_rss();
    state.ResumeTiming();
    QuietStdout quiet;
    const double t0 = user_seconds();
    steps = simulate_spefnet(net, RCNET_LONGEST, 1e-13, 1e-8, 1, 0).steps;
    seconds = user_seconds() - t0;
    state.PauseTiming();
    peak = double(status_kb("VmHWM:")) / 1024 - base;
    state.ResumeTiming();
  }
  state.counters["steps"] = double(steps);
  state.counters["user_s"] = seconds;
  state.counters["peak_MB"] = peak;
  spiceprobes.clear();
}
BENCHMARK(BM_LadderThousandNodes100kSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// The module deck of the EPFL "big" netlist (217,717 OSU 0.18 um cells): the subcircuit headers,
// the node names of every pin and the deck written (user seconds): 1.47 s, from 2.37 s with the
// names kept in a hash map per component and the successor lists walked per driver.
void BM_ModuleDeckBigOsu018(benchmark::State& state) {
  {
    QuietStdout quiet;
    if (!load_epfl_osu018("big")) {
      state.SkipWithError("design not found in the shared data");
      return;
    }
  }
  double seconds = 0;
  for (auto _ : state) {
    QuietStdout quiet;
    const double t0 = user_seconds();
    spice_deck_tables tables;
    processSPICE("/usr/share/qflow/tech/osu018/osu018_stdcells.sp", tables);
    create_spicecomponenthash_nets(tables, currentflowstep);
    saveSPICEdeckfile(tables, "/tmp/talvo_bench_big_deck.sp", "vdd", "gnd", {}, false);
    seconds = user_seconds() - t0;
  }
  std::remove("/tmp/talvo_bench_big_deck.sp");
  state.counters["user_s"] = seconds;
}
BENCHMARK(BM_ModuleDeckBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

TALVO_BENCHMARK_MAIN();
