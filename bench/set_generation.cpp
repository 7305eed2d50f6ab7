// SET glitch generation on every combinational cell output of the EPFL adder and multiplier
// (OSU 0.18 um cells, nets built as stars from the receivers' pin capacitances), a 100 fC
// strike each with the simulator's early exit: user seconds per scenario and per node-step
// (one unknown of a net, node or source branch, solved for one time step), the mean steps of a
// run and unknowns of a step, and the peak memory beyond the loaded design. Per node-step the
// time should stay flat from the smaller design to the larger one. Per scenario it follows the
// size of the struck nets and the length of their pulses; the slew-based resistance takes the
// driver's timing slew, which carries its input's, so drivers deep in the multiplier hold their
// nodes more weakly (single-receiver nets: 6.8 against 1.4 kOhm at the same 18 fF) and recover
// more slowly.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "analysis/set/set_generation.h"
#include "analysis/set/set_scenarios.h"
#include "bench_interp.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "io/verilog_reader.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/flow_step.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/library/timing_library.h"

namespace {

void generate_design(benchmark::State& state, const char* name) {
  {
    QuietStdout quiet;
    clear_SET_scenarios();
    clear_verilog_designdata(0);
    if (!load_epfl_osu018(name)) {
      state.SkipWithError("design not found in the shared data");
      return;
    }
    if (!time_with_osu018_library()) {
      state.SkipWithError("timing failed");
      return;
    }
  }
  double seconds = 0, peak = 0, runs = 0, steps = 0, unknownsteps = 0;
  int scenarios = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_SET_scenarios();
    particleprofiles_record* p = insert_particle_profile("bench", 0, 10e-12, 50e-12, 100e-15);
    design[0].components.for_each([&](hashref c, auto& slot) {
      if (!library.libhash.valid(slot.rec.libcell)) return;
      const timinghash_slot* cell = timing_cell(slot.rec.libcell.bucket, slot.rec.libcell.slot);
      if (!cell || cell->celltype != CELLTYPE_COMBINATIONAL) return;
      const auto& pins = library.libhash[slot.rec.libcell].pins;
      for (size_t k = 0; k < pins.size(); ++k)
        if (pins[k].direction == LIBPIN_OUTPUT) {
          hashref g;
          if (get_gatepin_from_component_pin(c, int(k), g, 0) == 1 && !g.none())
            insert_SET_scenario(design[0].gatepins.name(g).c_str(), nullptr, p, 0);
        }
    });
    scenarios = setscenariossize();
    const double base = double(status_kb("VmRSS:")) / 1024;
    reset_peak_rss();
    state.ResumeTiming();
    QuietStdout quiet;
    const transient_work before = transientwork;
    const double t0 = user_seconds();
    generate_all_SET_scenarios_glitches(0, 1, nullptr, nullptr, 0, 0.5 * operatingconditions[0]->voltage);
    seconds = user_seconds() - t0;
    runs = double(transientwork.runs - before.runs);
    steps = double(transientwork.steps - before.steps);
    unknownsteps = double(transientwork.unknownsteps - before.unknownsteps);
    state.PauseTiming();
    peak = double(status_kb("VmHWM:")) / 1024 - base;
    state.ResumeTiming();
  }
  state.counters["scenarios"] = scenarios;
  state.counters["user_s"] = seconds;
  state.counters["ms_per_scenario"] = scenarios ? 1e3 * seconds / scenarios : 0;
  state.counters["steps_per_run"] = runs ? steps / runs : 0;
  state.counters["nodes_per_step"] = steps ? unknownsteps / steps : 0;
  state.counters["ns_per_node_step"] = unknownsteps ? 1e9 * seconds / unknownsteps : 0;
  state.counters["peak_MB"] = peak;
  clear_SET_scenarios();
}

void BM_SetGenerationAdder(benchmark::State& state) { generate_design(state, "adder"); }
void BM_SetGenerationMultiplier(benchmark::State& state) { generate_design(state, "multiplier"); }
BENCHMARK(BM_SetGenerationAdder)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetGenerationMultiplier)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN();
