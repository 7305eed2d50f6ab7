// Cell-group reports and the seed rebuild over many groups, on a generated flat module of
// 200,000 flip-flops made into 100,000 groups of two by hand: the one-line flat sorted summary
// (printed to /dev/null), the strongly connected seed rebuild over connection lists that chain
// every group to the next (one set of all 200,000 cells, every merge a splice), and the global
// swap search. One thread, the load excluded.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_reports.h"
#include "placement/cellgroups/cellgroup_strong_seeds.h"
#include "placement/cellgroups/cellgroup_swaps.h"
#include "quiet_stdout.h"

namespace {

constexpr uint64_t kFlipFlops = 200000;

bool load_flipflops() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  const std::string path = "/tmp/talvo_bench_flipflops_" + std::to_string(getpid()) + ".v";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "module flops (clk, d);\n  input clk, d;\n");
    for (uint64_t k = 0; k < kFlipFlops; ++k)
      std::fprintf(f, "  DFFPOSX1 f_%lu (.D(d), .CLK(clk), .Q(q_%lu));\n", (unsigned long)k, (unsigned long)k);
    std::fprintf(f, "endmodule\n");
    std::fclose(f);
  }
  QuietStdout quiet;
  library_data fresh;
  const bool ok = load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) == 0;
  if (ok) {
    std::swap(library, fresh);
    lefloaded = 1;
  }
  const bool loaded = ok && load_verilog_netlist(path, 0) == 0;
  std::remove(path.c_str());
  if (!loaded) return false;
  if (!plmodules_built(0) || plmodulesexist[0] == 0) prepare_placeable_modules(0);
  state = plmodules_built(0) ? 1 : 0;
  return state == 1;
}

std::vector<hashref> flipflops() {
  std::vector<hashref> out;
  for (hashref c : design[0].modules[design[0].topmodule].components) out.push_back(c);
  return out;
}

// Groups of two consecutive flip-flops, sizes 2 throughout so that every tie goes by walk order.
void make_pairs(const std::vector<hashref>& cells) {
  clear_module_cellgroups(0);
  plmodule_record& r = plmodule(0, design[0].topmodule);
  for (size_t k = 0; k + 1 < cells.size(); k += 2) {
    cellgroup_record g;
    g.name = "g" + std::to_string(k / 2);
    g.members = {cells[k], cells[k + 1]};
    r.cellgroups.push_back(std::move(g));
  }
  totalgroupedcells = r.cellgroups.size() * 2;
  plmodulecellgroups[0] = 1;
  cellgroups_changed();
}

// Each member lists its partner, and the first member of each group the second of the
// previous group.
void chain_lists(const std::vector<hashref>& cells) {
  clear_cccomponenthash(0);
  init_cccomponenthash(0);
  CCstate[0] = CC_INTRAGROUP;
  CCComponentTable& t = *cccomponenthash[0];
  for (size_t k = 0; k + 1 < cells.size(); k += 2) {
    t[cells[k]].cc.push_back(cells[k + 1]);
    t[cells[k + 1]].cc.push_back(cells[k]);
    if (k >= 2) t[cells[k]].cc.push_back(cells[k - 1]);
  }
}

void BM_SummaryOf100kGroups(benchmark::State& state) {
  if (!load_flipflops()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  make_pairs(flipflops());
  for (auto _ : state) {
    QuietStdout quiet;
    dump_plmodulehash_total_sortedcellgroups_list(0, 0);
  }
  state.counters["groups"] = double(get_total_cellgroups(0));
  clear_module_cellgroups(0);
}
BENCHMARK(BM_SummaryOf100kGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StronglyConnectedSeeds200kCells(benchmark::State& state) {
  if (!load_flipflops()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  const std::vector<hashref> cells = flipflops();
  chain_lists(cells);
  uint64_t groups = 0;
  for (auto _ : state) {
    state.PauseTiming();
    make_pairs(cells);
    state.ResumeTiming();
    QuietStdout quiet;
    extract_strongly_connected_cellgroups_from_intra_cluster_connections(0);
    groups = get_total_cellgroups(0);
  }
  state.counters["groups"] = double(groups);
  state.counters["grouped"] = double(totalgroupedcells);
  clear_module_cellgroups(0);
  clear_cccomponenthash(0);
}
BENCHMARK(BM_StronglyConnectedSeeds200kCells)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GlobalSwapSearch100kGroups(benchmark::State& state) {
  if (!load_flipflops()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  const std::vector<hashref> cells = flipflops();
  set_libffname("DFF");
  make_pairs(cells);
  chain_lists(cells);
  CCstate[0] = CC_ALLGROUP;  // the links between groups are passed over, not errors
  int found = 0;
  for (auto _ : state) {
    hashref m;
    uint64_t g = 0;
    found = get_globally_optimal_intra_cluster_swap(m, g, 0);
  }
  state.counters["found"] = found;
  clear_module_cellgroups(0);
  clear_cccomponenthash(0);
}
BENCHMARK(BM_GlobalSwapSearch100kGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

TALVO_BENCHMARK_MAIN();
