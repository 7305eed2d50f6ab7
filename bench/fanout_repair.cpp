// Maximum-fanout repair of one net of 10,000 sinks (a BUFX2 driving 10,000 INVX1 that feed
// flip-flops, OSU 0.18 um) down to 10 per driver: about 1,100 buffers on three levels, the
// driver's net a special net until the last level. With the placement's net model present (as
// after global placement) every insertion also brings the model up to date; the repair's
// rewiring stays linear in the net only while those updates are made once for the repair, not
// once per buffer. The design is loaded again, outside the timing, before every repair.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "benchmark_main.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/optimisation/fanout_buffering.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/liberty_loader.h"

namespace {

constexpr int SINKS = 10000;
constexpr int MAXIMUM = 10;

// Written once per run and removed at its end.
struct TempNetlist {
  std::string path;
  ~TempNetlist() {
    if (!path.empty()) unlink(path.c_str());
  }
};

const std::string& netlist_file() {
  static TempNetlist file;
  std::string& path = file.path;
  if (!path.empty()) return path;
  char name[] = "/tmp/talvo_bench_fanout_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return path;
  FILE* f = fdopen(fd, "w");
  if (!f) return path;
  fprintf(f, "module fanout10k (clk, a, y);\n  input clk, a;\n  output y;\n");
  fprintf(f, "  DFFPOSX1 r0 (.CLK(clk), .D(a), .Q(q0));\n  BUFX2 drv (.A(q0), .Y(w));\n");
  for (int i = 0; i < SINKS; ++i)
    fprintf(f, "  INVX1 s%d (.A(w), .Y(o%d));\n  DFFPOSX1 rr%d (.CLK(clk), .D(o%d), .Q(q%d));\n", i, i, i, i, i);
  fprintf(f, "  BUFX2 ob (.A(q0), .Y(y));\nendmodule\n");
  if (fclose(f) != 0) {
    unlink(name);
    return path;
  }
  path = name;
  return path;
}

bool load_library() {
  static int done = -1;
  if (done >= 0) return done == 1;
  done = 0;
  QuietStdout quiet;
  library_data fresh;
  if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return false;
  std::swap(library, fresh);
  lefloaded = 1;
  if (!load_liberty_library({{TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib"}})) return false;
  done = 1;
  return true;
}

// A fresh copy of the design, its timing table made and, when asked, the net model extracted.
bool load_design(bool model, hashref& driver) {
  QuietStdout quiet;
  clear_all_timing_data();
  clear_verilog_designdata(0);
  if (netlist_file().empty() || load_verilog_netlist(netlist_file(), 0) != 0) return false;
  init_delaylongestgatepinhash(0);
  if (model) extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  return design[0].gatepins.find("fanout10k/drv/Y", driver);
}

void repair(benchmark::State& state, int method, bool model) {
  if (!load_library()) {
    state.SkipWithError("the OSU library did not load");
    return;
  }
  uint64_t before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    hashref driver;
    if (!load_design(model, driver)) {
      state.SkipWithError("the 10,000-sink design did not load");
      return;
    }
    before = design[0].allcomponentnum;
    state.ResumeTiming();
    QuietStdout quiet;
    if (drc_fix_gatepin_fanout(driver, "BUFX2", MAXIMUM, method, 0) != 0) {
      state.SkipWithError("the repair failed");
      return;
    }
  }
  state.counters["buffers"] = double(design[0].allcomponentnum - before);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_FanoutRepairArbitrary10k(benchmark::State& state) { repair(state, FANOUT_ARBITRARY, false); }
void BM_FanoutRepairArbitrary10kNetModel(benchmark::State& state) { repair(state, FANOUT_ARBITRARY, true); }
void BM_FanoutRepairCapacitance10k(benchmark::State& state) { repair(state, FANOUT_CAPACITANCE, false); }
void BM_FanoutRepairCapacitance10kNetModel(benchmark::State& state) { repair(state, FANOUT_CAPACITANCE, true); }
BENCHMARK(BM_FanoutRepairArbitrary10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FanoutRepairArbitrary10kNetModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FanoutRepairCapacitance10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FanoutRepairCapacitance10kNetModel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

TALVO_BENCHMARK_MAIN()
