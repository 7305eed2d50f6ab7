// Cell-group extraction on a generated flat module of 200,000 flip-flops in 20,000 ten-bit
// registers with letter names, each bit fed by a private two-level cone (an inverter fed by a
// NAND2 of the bit's own output): seed extraction, greedy growth and the uniqueness check, one
// thread, the load excluded. Then the parts alone at larger sizes: the uniqueness check over
// 1,000,000 grouped cells, the drop of shared candidates for 1024 bits of 20 drivers each, and
// 1,000 flat-sorted-ID look-ups over 100,000 groups. Time, and the peak memory per component.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "generated_module.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_extraction.h"
#include "placement/cellgroups/cellgroup_growth.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

// The generated module, written once and loaded once.
bool load_registers() {
  static int state = -1;
  if (state < 0)
    state = load_generated_module("registers", [](std::FILE* f) {
      std::fprintf(f, "module registers (clk);\n  input clk;\n");
      for (uint64_t r = 0; r < 20000; ++r) {
        const std::string reg = register_letters(r);
        for (int b = 0; b < 10; ++b) {
          const std::string bit = reg + "_" + std::string(1, char('a' + b));
          std::fprintf(f, "  wire q_%s, n_%s, d_%s;\n", bit.c_str(), bit.c_str(), bit.c_str());
          std::fprintf(f, "  NAND2X1 g_%s (.A(q_%s), .B(q_%s), .Y(n_%s));\n", bit.c_str(), bit.c_str(), bit.c_str(),
                       bit.c_str());
          std::fprintf(f, "  INVX1 i_%s (.A(n_%s), .Y(d_%s));\n", bit.c_str(), bit.c_str(), bit.c_str());
          std::fprintf(f, "  DFFPOSX1 \\%s[%d]_reg  (.D(d_%s), .CLK(clk), .Q(q_%s));\n", reg.c_str(), b, bit.c_str(),
                       bit.c_str());
        }
      }
      std::fprintf(f, "endmodule\n");
    });
  return state == 1;
}

void BM_ExtractGrowCheck200kFlipFlops(benchmark::State& state) {
  if (!load_registers()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  QuietStdout quiet;
  set_libffname("DFF");
  clear_module_cellgroups(0);
  reset_peak_rss();
  const long before = status_kb("VmRSS:");
  double user = 0;
  uint64_t grouped = 0;
  for (auto _ : state) {
    clear_module_cellgroups(0);
    const double t0 = user_seconds();
    init_cellgrouplookuphash(0);
    append_plfixedcomponents_pldontclustercomponents_to_cellgrouplookuphash(0);
    extract_module_cellgroups(0);
    grow_module_cellgroups(0);
    clear_cellgrouplookuphash();
    user += user_seconds() - t0;
    grouped = totalgroupedcells;
  }
  const double components = double(design[0].components.count());
  state.counters["user_s"] = user / double(state.iterations());
  state.counters["grouped"] = double(grouped);
  state.counters["peak_bytes_per_component"] = double(status_kb("VmHWM:") - before) * 1024.0 / components;
}
BENCHMARK(BM_ExtractGrowCheck200kFlipFlops)->Unit(benchmark::kMillisecond)->Iterations(2);

// Groups of ten made directly over the loaded components, one component repeated near the end.
void BM_UniquenessCheck1MCells(benchmark::State& state) {
  if (!load_registers()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  QuietStdout quiet;
  std::vector<hashref> all;
  design[0].components.for_each([&](hashref c, auto&) { all.push_back(c); });
  clear_module_cellgroups(0);
  plmodule_record& r = plmodule(0, design[0].topmodule);
  for (size_t k = 0; k < 1000000; k += 10) {
    cellgroup_record g;
    g.name = "G" + std::to_string(k);
    for (size_t m = 0; m < 10; ++m) g.members.push_back(all[(k + m) % all.size()]);
    r.cellgroups.push_back(std::move(g));
  }
  int unique = 0;
  for (auto _ : state) unique = check_cellgroup_components_are_unique(0);
  state.counters["unique"] = unique;
  clear_module_cellgroups(0);
}
BENCHMARK(BM_UniquenessCheck1MCells)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SharedCandidateDrop1024x20(benchmark::State& state) {
  std::mt19937 random(1);
  std::uniform_int_distribution<uint64_t> pick(1, 15000);
  std::vector<std::vector<hashref>> lists(1024);
  for (auto& l : lists)
    for (int k = 0; k < 20; ++k) l.push_back(hashref{pick(random), 0});
  size_t kept = 0;
  for (auto _ : state) {
    std::vector<std::vector<hashref>> work = lists;
    std::vector<hashref> dropped;
    drop_shared_and_repeated_candidates(work, &dropped);
    kept = 0;
    for (const auto& l : work) kept += l.size();
  }
  state.counters["kept"] = double(kept);
}
BENCHMARK(BM_SharedCandidateDrop1024x20)->Unit(benchmark::kMillisecond);

void BM_FlatSortedLookups100kGroups(benchmark::State& state) {
  if (!load_registers()) {
    state.SkipWithError("the generated module did not load");
    return;
  }
  clear_module_cellgroups(0);
  plmodule_record& r = plmodule(0, design[0].topmodule);
  std::mt19937 random(1);
  const hashref any = r.cellgroups.empty() ? hashref{} : hashref{};
  for (size_t k = 0; k < 100000; ++k) {
    cellgroup_record g;
    g.members.assign(1 + random() % 16, any);
    r.cellgroups.push_back(std::move(g));
  }
  cellgroups_changed();
  uint64_t sum = 0;
  for (auto _ : state)
    for (uint64_t id = 0; id < 100000; id += 100) {
      hashref m;
      uint64_t g = 0;
      get_plmodule_and_group_by_flatsortedgroupid(id, m, g, 0);
      sum += g;
    }
  benchmark::DoNotOptimize(sum);
  clear_module_cellgroups(0);
}
BENCHMARK(BM_FlatSortedLookups100kGroups)->Unit(benchmark::kMillisecond);

}  // namespace

TALVO_BENCHMARK_MAIN();
