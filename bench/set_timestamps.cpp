// Timestamp-based SET propagation through a reconvergent XOR2 tree (OSU 0.18 um cells): level k
// joins, in an XOR2, the previous level's output taken once through an XOR2 with a side input and
// once through three buffers, so a pulse reaches every level along paths of unequal delay and
// each input edge can start or end an output pulse; the edge combinations a level output sees
// grow with the depth. One strike at the root, propagated in the detailed (1) and the bounded
// (2) timestamp mode; reported per depth: the last level's input case combinations, its output
// cases and pulses, the propagation time and the time per level output.
#include <benchmark/benchmark.h>
#include <tcl.h>

#include <cstdio>
#include <string>

#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_timing_points.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "io/verilog_reader.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "shell/command_registry.h"

namespace {

std::string xor_tree(int depth) {
  std::string v = "module xortree (x";
  for (int k = 1; k <= depth; ++k) v += ", s" + std::to_string(k);
  v += ", y);\n  input x;\n";
  for (int k = 1; k <= depth; ++k) v += "  input s" + std::to_string(k) + ";\n";
  v += "  output y;\n  wire n0;\n";
  for (int k = 1; k <= depth; ++k) {
    const std::string n = std::to_string(k);
    v += "  wire p" + n + ", d" + n + ", e" + n + ", q" + n + ", n" + n + ";\n";
  }
  v += "  BUFX2 u0 (.A(x), .Y(n0));\n";
  for (int k = 1; k <= depth; ++k) {
    const std::string n = std::to_string(k), m = std::to_string(k - 1);
    v += "  XOR2X1 p" + n + "_g (.A(n" + m + "), .B(s" + n + "), .Y(p" + n + "));\n";
    v += "  BUFX2 d" + n + "_g (.A(n" + m + "), .Y(d" + n + "));\n";
    v += "  BUFX2 e" + n + "_g (.A(d" + n + "), .Y(e" + n + "));\n";
    v += "  BUFX2 q" + n + "_g (.A(e" + n + "), .Y(q" + n + "));\n";
    v += "  XOR2X1 n" + n + "_g (.A(p" + n + "), .B(q" + n + "), .Y(n" + n + "));\n";
  }
  v += "  BUFX2 uy (.A(n" + std::to_string(depth) + "), .Y(y));\nendmodule\n";
  return v;
}

void propagate_tree(benchmark::State& state, int mode) {
  const int depth = int(state.range(0));
  const std::string file = "/tmp/talvo_bench_xortree_" + std::to_string(depth) + ".v";
  if (FILE* f = fopen(file.c_str(), "w")) {
    fputs(xor_tree(depth).c_str(), f);
    fclose(f);
  }
  Tcl_Interp* interp = Tcl_CreateInterp();
  tclregistercommands(interp);
  int status = TCL_ERROR;
  {
    QuietStdout quiet;
    Tcl_Eval(interp, "catch {clear_SET_info}");
    clear_verilog_designdata(0);
    library_data fresh;
    if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) == 0) {
      std::swap(library, fresh);
      lefloaded = 1;
      if (load_verilog_netlist(file, 0) == 0) {
        const std::string setup =
            "clear_lib_data; load_lib {{" TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib}}; "
            "foreach p [all_inputs] { set_input_delay 0 $p }; report_timing -corner 0 -longest -backannotate; "
            "set_static_probability -value 0.5 -startpoints; list_static_probabilities -significant_digits 3; set_SET_analysis_mode 1; "
            "set_SET_glitch_propagation_mode " + std::to_string(mode) +
            "; create_SET_scenario u0/Y 0 10p 50p 400f; generate_SET_scenario_glitch -scenario 0 -corner 0 -req 2";
        status = Tcl_Eval(interp, setup.c_str());
      }
    }
  }
  remove(file.c_str());
  if (status != TCL_OK) {
    state.SkipWithError(Tcl_GetStringResult(interp));
    Tcl_DeleteInterp(interp);
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    QuietStdout quiet;
    const double t0 = user_seconds();
    status = Tcl_Eval(interp, "propagate_SET_scenario_glitch -scenario 0");
    seconds = user_seconds() - t0;
  }
  if (status != TCL_OK) state.SkipWithError("propagation failed");
  double cases = 0, pulses = 0, combinations = 1;
  const std::string last = "xortree/n" + std::to_string(depth) + "_g/";
  hashref out, a, b;
  if (setscenarios.size() && setscenarios[0] && get_gatepinhash_indices((last + "Y").c_str(), out, 0) == 1 &&
      get_gatepinhash_indices((last + "A").c_str(), a, 0) == 1 && get_gatepinhash_indices((last + "B").c_str(), b, 0) == 1)
    for (const auto& p : setscenarios[0]->timingpoints) {
      if (p.gatepin == a || p.gatepin == b) combinations *= double(p.cases.size());
      if (p.gatepin == out) {
        cases = double(p.cases.size());
        for (const auto& c : p.cases) pulses += double(c.widths.size());
      }
    }
  state.counters["input_combinations"] = combinations;
  state.counters["output_cases"] = cases;
  state.counters["output_pulses"] = pulses;
  state.counters["propagation_ms"] = 1e3 * seconds;
  state.counters["ms_per_level_output"] = 1e3 * seconds / depth;
  {
    QuietStdout quiet;
    Tcl_Eval(interp, "clear_SET_info; set_SET_glitch_propagation_mode 0; set_SET_analysis_mode 0");
    // The next depth loads another design: no timing point or lookup of this one may remain.
    clear_SET_scenarios();
    clear_setanalysisinfo();
    clear_settimingpointsgatepinslookup();
  }
  Tcl_DeleteInterp(interp);
}

void BM_SetTimestampDetailed(benchmark::State& state) { propagate_tree(state, 1); }
void BM_SetTimestampBounded(benchmark::State& state) { propagate_tree(state, 2); }
BENCHMARK(BM_SetTimestampDetailed)->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetTimestampBounded)->DenseRange(2, 8, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN();
