// The exhaustive SET analysis (one 100 fC profile, Elmore driver resistance, vector-based) of c17,
// the EPFL adder and the EPFL multiplier on OSU 0.18 um cells: generation and propagation timed
// apart. Propagation walks only the cone a pulse reaches, so its time per reached timing point
// should stay flat from c17 to the multiplier, whatever the design's size; peak memory beyond the
// loaded design follows the timing points kept.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "analysis/set/set_analyses.h"
#include "analysis/set/set_generation.h"
#include "analysis/set/set_propagation.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "analysis/set/set_timing_points.h"
#include "bench_interp.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "io/verilog_reader.h"
#include "netlist/tables/flow_step.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "timing/library/timing_library.h"

namespace {

bool load_c17_osu018() {
  library_data fresh;
  if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return false;
  std::swap(library, fresh);
  lefloaded = 1;
  return load_verilog_netlist(TALVO_SOURCE_DIR "/tests/data/set/c17_osu018.v", 0) == 0;
}

void analyse_design(benchmark::State& state, const char* name) {
  {
    QuietStdout quiet;
    clear_SET_scenarios();
    clear_setanalysisinfo();
    clear_verilog_designdata(0);
    const bool loaded = std::string(name) == "c17" ? load_c17_osu018() : load_epfl_osu018(name);
    if (!loaded) {
      state.SkipWithError("design not found");
      return;
    }
    if (!time_with_osu018_library("foreach p [all_inputs] { catch {set_input_delay 0 $p} }")) {
      state.SkipWithError("timing failed");
      return;
    }
  }
  setanalysismode = 0;
  double generation = 0, propagation = 0, peak = 0;
  size_t scenarios = 0, points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_SET_scenarios();
    insert_particle_profile("bench", 0, 10e-12, 50e-12, 100e-15);
    const double base = double(status_kb("VmRSS:")) / 1024;
    reset_peak_rss();
    state.ResumeTiming();
    {
      QuietStdout quiet;
      design[0].gatepins.for_each([&](hashref g, const auto&) {
        if (is_SET_generation_target(g, 0))
          insert_SET_scenario(design[0].gatepins.name(g).c_str(), nullptr, particleprofiles[0].get(), 0);
      });
      const double t0 = user_seconds();
      generate_all_SET_scenarios_glitches(0, 1, nullptr, nullptr, 0, 0.5 * operatingconditions[0]->voltage);
      const double t1 = user_seconds();
      propagate_all_SET_scenarios_glitches(0, 0);
      const double t2 = user_seconds();
      generation = t1 - t0;
      propagation = t2 - t1;
    }
    state.PauseTiming();
    peak = double(status_kb("VmHWM:")) / 1024 - base;
    scenarios = size_t(setscenariossize());
    points = 0;
    for (const auto& s : setscenarios)
      if (s) points += s->timingpoints.size();
    state.ResumeTiming();
  }
  state.counters["scenarios"] = double(scenarios);
  state.counters["timing_points"] = double(points);
  state.counters["generation_ms_per_scenario"] = scenarios ? 1e3 * generation / double(scenarios) : 0;
  state.counters["propagation_ms_per_scenario"] = scenarios ? 1e3 * propagation / double(scenarios) : 0;
  state.counters["propagation_us_per_point"] = points ? 1e6 * propagation / double(points) : 0;
  state.counters["total_s"] = generation + propagation;
  state.counters["peak_MB"] = peak;
  clear_SET_scenarios();
  clear_setanalysisinfo();
}

void BM_SetAnalysisC17(benchmark::State& state) { analyse_design(state, "c17"); }
void BM_SetAnalysisAdder(benchmark::State& state) { analyse_design(state, "adder"); }
void BM_SetAnalysisMultiplier(benchmark::State& state) { analyse_design(state, "multiplier"); }
BENCHMARK(BM_SetAnalysisC17)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetAnalysisAdder)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetAnalysisMultiplier)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN();
