// Tree-matched growth on generated flat designs: N eight-bit registers whose bits are each fed by
// a private three-level cone (NAND2 of two inverters, each fed by an inverter of a primary
// input), at N = 10^4 and 10^5, timed per seed group (the cost should follow the cone, not the
// design); one 64-bit register with identical twelve-level cones (a chain of NAND2s, each also
// fed by an inverter); and 64 bits that share 1,000 common nodes, by either sharing method. Seed
// extraction is outside the timed part. One thread.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "benchmark_main.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_extraction.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_tree_growth.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

std::string letters(uint64_t k) {
  std::string name;
  ++k;
  while (k > 0) {
    --k;
    name.insert(name.begin(), char('a' + k % 26));
    k /= 26;
  }
  return "r" + name;
}

std::string loaded;

bool load(const std::string& key, const std::function<void(std::FILE*)>& write) {
  if (loaded == key) return true;
  QuietStdout quiet;
  if (!loaded.empty()) {
    clear_module_cellgroups(0);
    clear_designdata(0);
    reset_design_load_flags(0);
    loaded.clear();
  }
  const std::string path = "/tmp/talvo_bench_trees_" + std::to_string(getpid()) + ".v";
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  write(f);
  std::fclose(f);
  if (lefloaded == 0) {
    library_data fresh;
    if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return false;
    std::swap(library, fresh);
    lefloaded = 1;
  }
  const bool ok = load_verilog_netlist(path, 0) == 0;
  std::remove(path.c_str());
  if (!ok) return false;
  if (!plmodules_built(0) || plmodulesexist[0] == 0) prepare_placeable_modules(0);
  if (!plmodules_built(0)) return false;
  loaded = key;
  return true;
}

void write_registers(std::FILE* f, uint64_t registers) {
  std::fprintf(f, "module registers (clk, a, b);\n  input clk, a, b;\n");
  for (uint64_t r = 0; r < registers; ++r) {
    const std::string reg = letters(r);
    for (int b = 0; b < 8; ++b) {
      const std::string bit = reg + "_" + std::string(1, char('a' + b));
      const char* s = bit.c_str();
      std::fprintf(f, "  wire q_%s, n_%s, u_%s, v_%s, w_%s, x_%s;\n", s, s, s, s, s, s);
      std::fprintf(f, "  INVX1 w_%s_g (.A(a), .Y(w_%s));\n  INVX1 x_%s_g (.A(b), .Y(x_%s));\n", s, s, s, s);
      std::fprintf(f, "  INVX1 u_%s_g (.A(w_%s), .Y(u_%s));\n  INVX1 v_%s_g (.A(x_%s), .Y(v_%s));\n", s, s, s, s, s, s);
      std::fprintf(f, "  NAND2X1 n_%s_g (.A(u_%s), .B(v_%s), .Y(n_%s));\n", s, s, s, s);
      std::fprintf(f, "  DFFPOSX1 \\%s[%d]_reg  (.D(n_%s), .CLK(clk), .Q(q_%s));\n", reg.c_str(), b, s, s);
    }
  }
  std::fprintf(f, "endmodule\n");
}

void write_deep_register(std::FILE* f) {
  std::fprintf(f, "module deep (clk, a, b);\n  input clk, a, b;\n");
  for (int b = 0; b < 64; ++b) {
    std::string previous = "a";
    for (int level = 0; level < 12; ++level) {
      const std::string n = "n_" + std::to_string(b) + "_" + std::to_string(level);
      const std::string i = "i_" + std::to_string(b) + "_" + std::to_string(level);
      std::fprintf(f, "  wire %s, %s;\n  INVX1 %s_g (.A(b), .Y(%s));\n", n.c_str(), i.c_str(), i.c_str(), i.c_str());
      std::fprintf(f, "  NAND2X1 %s_g (.A(%s), .B(%s), .Y(%s));\n", n.c_str(), previous.c_str(), i.c_str(), n.c_str());
      previous = n;
    }
    std::fprintf(f, "  wire q_%d;\n  DFFPOSX1 \\deep[%d]_reg  (.D(%s), .CLK(clk), .Q(q_%d));\n", b, b,
                 previous.c_str(), b);
  }
  std::fprintf(f, "endmodule\n");
}

// 64 bits, each fed by a private binary tree of 1,023 NAND2s whose 1,024 leaf inputs come from a
// pool of 1,000 inverters that every bit reaches: 1,000 common nodes to share out. The matching
// of two balanced trees of n nodes pairs every two nodes of equal depth, about n^2 / 3 pairs, so
// the tree matching, not the sharing, takes the time here.
void write_shared_pool(std::FILE* f) {
  std::fprintf(f, "module pool (clk, a);\n  input clk, a;\n");
  for (int c = 0; c < 1000; ++c) std::fprintf(f, "  wire c_%d;\n  INVX1 c_%d_g (.A(a), .Y(c_%d));\n", c, c, c);
  for (int b = 0; b < 64; ++b) {
    auto net = [&](int k) {
      return k >= 1024 ? "c_" + std::to_string(k % 1000) : "t_" + std::to_string(b) + "_" + std::to_string(k);
    };
    for (int k = 1; k < 1024; ++k) std::fprintf(f, "  wire %s;\n", net(k).c_str());
    for (int k = 1; k < 1024; ++k) {
      const std::string y = net(k), l = net(2 * k), r = net(2 * k + 1);
      std::fprintf(f, "  NAND2X1 %s_g (.A(%s), .B(%s), .Y(%s));\n", y.c_str(), l.c_str(), r.c_str(), y.c_str());
    }
    std::fprintf(f, "  wire q_%d;\n  DFFPOSX1 \\pool[%d]_reg  (.D(t_%d_1), .CLK(clk), .Q(q_%d));\n", b, b, b, b);
  }
  std::fprintf(f, "endmodule\n");
}

// Seeds extracted untimed, then the growth of every seed group timed.
void grow(benchmark::State& state) {
  QuietStdout quiet;
  set_libffname("DFF");
  double user = 0;
  uint64_t seeds = 0, grouped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_module_cellgroups(0);
    init_cellgrouplookuphash(0);
    append_plfixedcomponents_pldontclustercomponents_to_cellgrouplookuphash(0);
    extract_module_cellgroups(0);
    seeds = get_total_level0_cellgroups(0);
    state.ResumeTiming();
    const double t0 = user_seconds();
    grow_module_cellgroups_forests_and_trees_isomorphism(0);
    user += user_seconds() - t0;
    state.PauseTiming();
    grouped = totalgroupedcells;
    clear_cellgrouplookuphash();
    state.ResumeTiming();
  }
  const double runs = double(state.iterations());
  state.counters["seeds"] = double(seeds);
  state.counters["grouped"] = double(grouped);
  state.counters["user_s"] = user / runs;
  state.counters["us_per_seed"] = seeds ? 1e6 * user / runs / double(seeds) : 0;
}

void BM_TreeGrowthEightBitRegisters(benchmark::State& state) {
  const uint64_t n = uint64_t(state.range(0));
  if (!load("registers" + std::to_string(n), [&](std::FILE* f) { write_registers(f, n); })) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  grow(state);
}
BENCHMARK(BM_TreeGrowthEightBitRegisters)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TreeGrowth64BitTwelveLevels(benchmark::State& state) {
  if (!load("deep", write_deep_register)) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  grow(state);
}
BENCHMARK(BM_TreeGrowth64BitTwelveLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CommonNodeSharing64Members1000Nodes(benchmark::State& state) {
  if (!load("pool", write_shared_pool)) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  const int saved = commoncomponentsmatchingmethod;
  commoncomponentsmatchingmethod = int(state.range(0));
  grow(state);
  commoncomponentsmatchingmethod = saved;
}
BENCHMARK(BM_CommonNodeSharing64Members1000Nodes)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN();
