// Cell-group replay scripts at scale: a generated flat module of 125,000 eight-bit registers
// (1,000,000 flip-flops, escaped bus-bit names), one group of eight per register made directly;
// save_cellgroups of the 1,000,000 grouped cells, then the script sourced back after
// remove_cellgroups (125,000 create_cellgroup lines and the uniqueness check). Time and the peak
// memory per grouped cell; last the member order of one group of all 1,000,000 set by
// set_group_order. The load is excluded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_interp.h"
#include "benchmark_main.h"
#include "generated_module.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

constexpr uint64_t REGISTERS = 125000, BITS = 8;

const std::string script = "/tmp/talvo_bench_cellgroups_" + std::to_string(getpid()) + ".tcl";

bool load_registers() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  const std::string path = write_generated_module("cellgroup_registers", [](std::FILE* f) {
    std::fprintf(f, "module registers (clk, d);\n  input clk, d;\n");
    for (uint64_t r = 0; r < REGISTERS; ++r)
      for (uint64_t b = 0; b < BITS; ++b)
        std::fprintf(f, "  DFFPOSX1 \\r%lu[%lu]_reg  (.D(d), .CLK(clk));\n", (unsigned long)r, (unsigned long)b);
    std::fprintf(f, "endmodule\n");
  });
  if (path.empty()) return false;
  bool loaded = false;
  {
    QuietStdout quiet;
    loaded = bench_eval("load_lef " TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef") && bench_eval("load_verilog " + path);
  }
  std::remove(path.c_str());
  state = loaded && plmodules_built(0) ? 1 : 0;
  return state == 1;
}

// One group of eight per register, in register order.
void make_groups() {
  clear_module_cellgroups(0);
  const hashref top = design[0].topmodule;
  std::vector<cellgroup_record>& groups = plmodule(0, top).cellgroups;
  const std::string module = design[0].modules.name(top);
  for (uint64_t r = 0; r < REGISTERS; ++r) {
    cellgroup_record g;
    g.name = "r" + std::to_string(r);
    for (uint64_t b = 0; b < BITS; ++b) {
      hashref c;
      if (design[0].components.find(module + "/\\r" + std::to_string(r) + "[" + std::to_string(b) + "]_reg", c))
        g.members.push_back(c);
    }
    totalgroupedcells += g.members.size();
    groups.push_back(std::move(g));
  }
  plmodulecellgroups[0] = 1;
  cellgroups_changed();
}

void BM_SaveCellGroups1MCells(benchmark::State& state) {
  if (!load_registers()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  make_groups();
  reset_peak_rss();
  const long before = status_kb("VmRSS:");
  double user = 0;
  bool ok = true;
  for (auto _ : state) {
    QuietStdout quiet;
    const double t0 = user_seconds();
    ok = ok && bench_eval("save_cellgroups " + script);
    user += user_seconds() - t0;
  }
  if (!ok) state.SkipWithError("save_cellgroups failed");
  state.counters["user_s"] = user / double(state.iterations());
  state.counters["grouped"] = double(get_total_grouped_cells(0));
  state.counters["peak_bytes_per_cell"] = double(status_kb("VmHWM:") - before) * 1024.0 / double(REGISTERS * BITS);
}
BENCHMARK(BM_SaveCellGroups1MCells)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SourceCellGroups1MCells(benchmark::State& state) {
  if (!load_registers()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  double user = 0;
  bool ok = true;
  for (auto _ : state) {
    state.PauseTiming();
    make_groups();
    {
      QuietStdout quiet;
      ok = ok && bench_eval("save_cellgroups " + script) && bench_eval("remove_cellgroups");
    }
    state.ResumeTiming();
    QuietStdout quiet;
    const double t0 = user_seconds();
    ok = ok && bench_eval("source " + script);
    user += user_seconds() - t0;
  }
  std::remove(script.c_str());
  if (!ok || get_total_grouped_cells(0) != REGISTERS * BITS)
    state.SkipWithError("the script did not bring back the groups");
  state.counters["user_s"] = user / double(state.iterations());
}
BENCHMARK(BM_SourceCellGroups1MCells)->Unit(benchmark::kMillisecond)->Iterations(1);

// The order of one group of all 1,000,000 flip-flops reversed, as a placement script replays it.
void BM_GroupOrder1MCells(benchmark::State& state) {
  if (!load_registers()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  make_groups();
  std::vector<cellgroup_record>& groups = plmodule(0, design[0].topmodule).cellgroups;
  for (size_t g = 1; g < groups.size(); ++g)
    groups[0].members.insert(groups[0].members.end(), groups[g].members.begin(), groups[g].members.end());
  groups.resize(1);
  cellgroups_changed();
  std::string list;
  for (auto it = groups[0].members.rbegin(); it != groups[0].members.rend(); ++it)
    list += "{" + design[0].components.name(*it) + "} ";
  const std::string command = "set_group_order -module registers -groupid 1 {" + list + "}";
  double user = 0;
  bool ok = true;
  for (auto _ : state) {
    QuietStdout quiet;
    const double t0 = user_seconds();
    ok = ok && bench_eval(command);
    user += user_seconds() - t0;
  }
  if (!ok) state.SkipWithError("set_group_order failed");
  state.counters["user_s"] = user / double(state.iterations());
}
BENCHMARK(BM_GroupOrder1MCells)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN();
