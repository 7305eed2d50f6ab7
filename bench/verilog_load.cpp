// Loading a netlist of over 200,000 cells (the EPFL "big" design synthesised to the OSU
// 0.18 um cells) with the OSU 0.18 um LEF: the four reader passes, the table sizing and the
// post-load sequence. The data are read in place from the shared data directory beside the
// repository; the benchmark is skipped when they are absent.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "benchmark_main.h"
#include "process_stats.h"
#include "../tests/common/shared_data.h"
#include "quiet_stdout.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"

namespace {

std::string find_big_design() {
  const std::string path = shared_data_dir() + "/epfl/big_osu018.v";
  return access(path.c_str(), R_OK) == 0 ? path : "";
}

void BM_LoadVerilogBigOsu018(benchmark::State& state) {
  const std::string netlist = find_big_design();
  const std::string lef = "/usr/share/qflow/tech/osu018/osu018_stdcells.lef";
  if (netlist.empty() || access(lef.c_str(), R_OK) != 0) {
    state.SkipWithError("big_osu018.v or the OSU 0.18 um LEF not found");
    return;
  }
  uint64_t cells = 0;
  {
    QuietStdout quiet;
    library_data fresh;
    if (load_lef_files({lef}, fresh) != 0) {
      state.SkipWithError("LEF load failed");
      return;
    }
    std::swap(library, fresh);
    lefloaded = 1;
    for (auto _ : state) {
      if (load_verilog_netlist(netlist, 0) != 0) {
        state.SkipWithError("Verilog load failed");
        break;
      }
      cells = design_loaded(0) ? uint64_t(design[0].allcomponentnum) : 0;
      state.PauseTiming();
      clear_verilog_designdata(0);
      state.ResumeTiming();
    }
    clear_librarydata();
  }
  state.counters["cells"] = double(cells);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_LoadVerilogBigOsu018)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN()
