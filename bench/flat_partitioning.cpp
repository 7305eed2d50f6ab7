// The flat FM bipartition of whole designs (mem_ctrl, sqrt, big of the EPFL set on OSU 0.18 um)
// with an area balance of 0.9, beside a random half split and gpmetis (Debian package metis,
// -ufactor=50, k = 2) on the same driver-sink graph; every cut is counted over the same nets (a
// cell with its successors). Then the hypergraph files of the outside partitioners for big.
// Skipped where the shared data are absent.
#include <benchmark/benchmark.h>
#include <tcl.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../tests/common/shared_data.h"
#include "bench_scratch.h"
#include "benchmark_main.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/partitioning/component_numbering.h"
#include "placement/partitioning/flat/flat_bipartition.h"
#include "placement/partitioning/outside/hypergraph_files.h"
#include "placement/run_clock.h"
#include "quiet_stdout.h"
#include "shell/command_registry.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"

namespace {

const char* const kDesigns[] = {"mem_ctrl", "sqrt", "big"};

Tcl_Interp* tcl() {
  static Tcl_Interp* interp = [] {
    Tcl_Interp* i = Tcl_CreateInterp();
    tclregistercommands(i);
    return i;
  }();
  return interp;
}

bool eval(const std::string& line) { return Tcl_Eval(tcl(), line.c_str()) == TCL_OK; }

std::string scratch() {
  static const BenchScratch dir("flat_partitioning");
  if (dir.path.empty()) {
    std::fprintf(stderr, "cannot make a scratch folder under /tmp\n");
    std::exit(1);
  }
  return dir.path;
}

bool load(int which) {
  static int loaded = -1, state = 0;
  if (loaded == which) return state == 1;
  loaded = which;
  const std::string v = shared_data_dir() + "/epfl/" + kDesigns[which] + "_osu018.v";
  if (access(v.c_str(), R_OK) != 0) return (state = -1), false;
  QuietStdout quiet;
  state = -1;
  eval("clear_design_data");
  if (!lefloaded && !eval("load_lef " + std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lef"))
    return false;
  if (!eval("load_verilog " + v) || !eval("initialise_floorplan -utilisation 70 -aspectratio 1") ||
      !eval("io_place") || !eval("set_partition_areabalance 0.9") ||
      !eval("set_tempoutputdirectory " + scratch() + "/"))
    return false;
  state = 1;
  return true;
}

// Nets over the numbered cells: a cell and its distinct successors, at two cells or more.
std::vector<std::vector<uint32_t>> successor_nets(const component_numbering& n) {
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  std::vector<std::vector<uint32_t>> nets;
  const auto& cc = *cccomponenthash[0];
  std::vector<uint32_t> stamp(n.size(), ~0u);
  for (uint32_t v = 0; v < n.size(); ++v) {
    const hashref c = n.components[v];
    if (c.bucket > cc.bucketcount() || c.slot >= cc.depth(c.bucket)) continue;
    std::vector<uint32_t> net{v};
    stamp[v] = v;
    for (const hashref s : cc[c].cc) {
      const uint32_t w = n.id(s);
      if (w != ~0u && stamp[w] != v) {
        stamp[w] = v;
        net.push_back(w);
      }
    }
    if (net.size() >= 2) nets.push_back(std::move(net));
  }
  return nets;
}

uint64_t cut_nets(const std::vector<std::vector<uint32_t>>& nets, const std::vector<uint8_t>& side) {
  uint64_t cut = 0;
  for (const auto& net : nets)
    for (uint32_t v : net)
      if (side[v] != side[net[0]]) {
        ++cut;
        break;
      }
  return cut;
}

// The driver-sink graph in METIS's format, each pair once, vertices numbered from 1.
bool write_metis_graph(const std::string& file, size_t n, const std::vector<std::vector<uint32_t>>& nets) {
  std::vector<std::vector<uint32_t>> adjacent(n);
  for (const auto& net : nets)
    for (size_t k = 1; k < net.size(); ++k) {
      adjacent[net[0]].push_back(net[k]);
      adjacent[net[k]].push_back(net[0]);
    }
  uint64_t edges = 0;
  for (auto& list : adjacent) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    edges += list.size();
  }
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "%zu %lu\n", n, (unsigned long)(edges / 2));
  for (const auto& list : adjacent) {
    for (uint32_t w : list) std::fprintf(f, "%u ", w + 1);
    std::fprintf(f, "\n");
  }
  return std::fclose(f) == 0;
}

// args: design index
void BM_FlatPartitionBesideGpmetis(benchmark::State& state) {
  const int which = int(state.range(0));
  if (!load(which)) return state.SkipWithError("the design is not in the shared data directory");
  component_numbering n;
  n.build(0);
  const std::vector<std::vector<uint32_t>> nets = successor_nets(n);
  uint64_t ours = 0;
  double seconds = 0;
  for (auto _ : state) {
    QuietStdout quiet;
    const double t0 = wall_clock();
    // What the command extracts before its engine, then the engine.
    extract_componenthash_and_componenthashp_connected_components(CC_ALL, 1, CC_GATEOUT, 0);
    if (!moduleportsccp[0]) extract_moduleportsp_connected_components(design[0].topmodule, 0);
    flat_partition_result r;
    if (!run_flat_partition(0, flat_partition_kind::whole, r)) return state.SkipWithError("partition failed");
    seconds = wall_clock() - t0;
    std::vector<uint8_t> side(n.size(), 0);
    for (size_t i = 0; i < r.components.size(); ++i) side[n.id(r.components[i])] = r.side[i];
    ours = cut_nets(nets, side);
  }
  std::vector<uint8_t> random(n.size(), 0);
  std::mt19937 rng(1);
  for (auto& s : random) s = uint8_t(rng() & 1);
  const uint64_t randomcut = cut_nets(nets, random);
  double metis = -1, metiss = 0;
  const std::string graph = scratch() + "/driver_sink.graph";
  if (write_metis_graph(graph, n.size(), nets)) {
    program_options quiet;
    quiet.output = scratch() + "/gpmetis.log";
    const double t0 = wall_clock();
    if (run_program({"gpmetis", "-ufactor=50", graph, "2"}, quiet) == 0) {
      metiss = wall_clock() - t0;
      std::ifstream in(graph + ".part.2");
      std::vector<uint8_t> side(n.size(), 0);
      for (auto& s : side) {
        int p = 0;
        in >> p;
        s = uint8_t(p);
      }
      metis = double(cut_nets(nets, side));
    }
  }
  std::fprintf(stderr, "%s: %zu cells, %zu nets; cut ours %lu (%.2f s), random %lu, gpmetis %.0f (%.2f s)\n",
               kDesigns[which], n.size(), nets.size(), (unsigned long)ours, seconds, (unsigned long)randomcut, metis,
               metiss);
  state.counters["cut"] = double(ours);
  state.counters["random_cut"] = double(randomcut);
  state.counters["gpmetis_cut"] = metis;
  state.counters["gpmetis_s"] = metiss;
}
BENCHMARK(BM_FlatPartitionBesideGpmetis)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// args: format; on big
void BM_HypergraphFileBig(benchmark::State& state) {
  if (!load(2)) return state.SkipWithError("big_osu018.v not found in the shared data directory");
  {
    QuietStdout quiet;
    extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    if (!moduleportsccp[0]) extract_moduleportsp_connected_components(design[0].topmodule, 0);
  }
  const auto f = hypergraph_format(state.range(0));
  const std::string path = scratch() + "/big.hgr";
  hypergraph_counts counts;
  for (auto _ : state) {
    QuietStdout quiet;
    component_numbering n;
    n.build(0);
    if (!write_hypergraph_file(path, f, true, n, 0, counts)) return state.SkipWithError("not written");
  }
  state.counters["hyperedges"] = double(counts.edges);
  state.counters["pins"] = double(counts.pins);
  unlink(path.c_str());
}
BENCHMARK(BM_HypergraphFileBig)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bins over big with its cells scattered at random over the core and the step marked globally
// placed (a global placement of big takes longer than all the runs here), against the whole
// design's run.
void BM_BinPartitionsBig(benchmark::State& state) {
  if (!load(2)) return state.SkipWithError("big_osu018.v not found in the shared data directory");
  static bool placed = false;
  if (!placed) {
    QuietStdout quiet;
    std::mt19937 random(1);
    std::uniform_real_distribution<double> x(corexoffset[0], corexoffset[0] + coreareax[0]),
        y(coreyoffset[0], coreyoffset[0] + coreareay[0]);
    design[0].components.for_each([&](hashref, auto& s) {
      s.rec.x = x(random);
      s.rec.y = y(random);
    });
    extract_componenthash_connected_components(5, 1, 0);
    set_cccomponenthash_placed_flag(0);
    placementstate[0] = 12;  // phaseGP
    placed = true;
  }
  const char* command = state.range(0) == 0 ? "partition" : state.range(0) == 1
                                                                 ? "bin_based_partition -binsx 10 -binsy 10"
                                                                 : "greedy_bin_based_partition -binsx 10 -binsy 10";
  for (auto _ : state) {
    QuietStdout quiet;
    if (!eval(command)) return state.SkipWithError("the command failed");
  }
  state.SetLabel(command);
}
BENCHMARK(BM_BinPartitionsBig)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN();
