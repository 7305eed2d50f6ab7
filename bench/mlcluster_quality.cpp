// How well the extracted multi-level clusters follow the nets, level by level, beside a graph
// partitioner and the test fixture's recursive min-cut bisection cutting the same cells into as
// many parts as the level has objects. The nets are each driver's gate-output net of 2 to 50
// distinct cells (as the fixture clusters); a net is cut when its cells lie in two objects of
// the level. gpmetis (Debian package metis) gets the clique graph of those nets, each pair of a
// net of p cells weighing round(60 / (p - 1)) (at least 1), summed over the nets. Arg 0:
// mem_ctrl, Arg 1: big. The table goes to standard error; the counters are level 1's.
// Figures (load 12-30 on 15 cores), cut % of the nets: ours / gpmetis / bisection at k objects.
// mem_ctrl (26,197 nets): 11,672: 88.2 / 84.5 / 64.5; 4,571: 77.4 / 64.0 / 51.8; 2,495: 71.8 /
// 56.0 / 43.0; 929: 65.6 / 27.5 / 31.6 (gpmetis 1-2 s a level). big (215,675 nets): 91,445: 88.7
// / 87.8 / 66.9; 34,470: 78.5 / 79.6 / 52.4; 17,324: 73.4 / 85.4 / 43.7; 6,049: 68.5 / 26.2 /
// 33.0; 3,432: 65.9 / 23.8 / 28.4; 819: 61.7 / 18.7 / 19.1 (gpmetis 5-48 s a level). The
// coarsening stays below gpmetis only where gpmetis is asked for parts of two or three cells.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_scratch.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "ml_hierarchy_bench.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/coarsening.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/quadratic/qp_index.h"
#include "placement/netmetrics/largest_nets.h"
#include "placement/run_clock.h"
#include "quiet_stdout.h"
#include "shell/shell_commands.h"

namespace {

bool load(int which) {
  static int loaded = -1, state = 0;
  if (loaded == which) return state == 1;
  QuietStdout quiet;
  loaded = which;
  state = 0;
  if (which == 1) {
    state = load_big_on_core() ? 1 : -1;
  } else if (load_epfl_osu018("mem_ctrl")) {
    floorplan_request fp;
    fp.explicitsize = true;
    fp.width = fp.height = 1000;
    fp.exactcore = true;
    state = initialise_floorplan(fp, 0) == 0 ? 1 : -1;
  }
  return state == 1;
}

// The hierarchy as the levels built it (no flattening afterwards, which dissolves the clusters
// of few members and leaves the levels no longer comparable).
void extract() {
  QuietStdout quiet;
  const int flatten = mlflatten;
  mlflatten = 0;
  build_mlclusters();
  mlflatten = flatten;
}

// The level's object of each cell, numbered densely: the cluster standing for it at level index
// L, else its structural cluster, else the cell itself. The number of objects.
uint32_t level_objects(const std::vector<hashref>& cells, int L, std::vector<uint32_t>& object) {
  std::unordered_map<int64_t, uint32_t> number;
  uint32_t next = 0;
  object.assign(cells.size(), 0);
  for (size_t i = 0; i < cells.size(); ++i) {
    int64_t found = -1;
    const int64_t m = get_component_mlcluster(cells[i], L, found, 0);
    const int64_t s = m < 0 ? get_componentclusterindex(cells[i]) : -1;
    int64_t key = -1;
    if (m >= 0) key = m;
    else if (s >= 0) key = int64_t(mlclusters[0].size()) + s;
    if (key < 0) {
      object[i] = next++;
      continue;
    }
    const auto it = number.emplace(key, next);
    if (it.second) ++next;
    object[i] = it.first->second;
  }
  return next;
}

double cut_share(const std::vector<std::vector<uint32_t>>& nets, const std::vector<uint32_t>& part) {
  uint64_t cut = 0;
  for (const auto& n : nets)
    for (uint32_t v : n)
      if (part[v] != part[n[0]]) {
        ++cut;
        break;
      }
  return nets.empty() ? 0 : 100.0 * double(cut) / double(nets.size());
}

// The clique graph in METIS's format (weighted edges, vertices numbered from 1).
bool write_metis_graph(const std::string& file, size_t n, const std::vector<std::vector<uint32_t>>& nets) {
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> adjacent(n);
  for (const auto& net : nets) {
    const uint32_t w = std::max<uint32_t>(1, uint32_t(std::lround(60.0 / double(net.size() - 1))));
    for (size_t a = 0; a < net.size(); ++a)
      for (size_t b = a + 1; b < net.size(); ++b) {
        adjacent[net[a]].emplace_back(net[b], w);
        adjacent[net[b]].emplace_back(net[a], w);
      }
  }
  uint64_t edges = 0;
  for (auto& list : adjacent) {
    std::sort(list.begin(), list.end());
    size_t k = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (k > 0 && list[k - 1].first == list[i].first)
        list[k - 1].second += list[i].second;
      else
        list[k++] = list[i];
    }
    list.resize(k);
    edges += k;
  }
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "%zu %lu 001\n", n, (unsigned long)(edges / 2));
  for (const auto& list : adjacent) {
    for (const auto& e : list) std::fprintf(f, "%u %u ", e.first + 1, e.second);
    std::fprintf(f, "\n");
  }
  return std::fclose(f) == 0;
}

void BM_MlclusterCutsBesideGpmetis(benchmark::State& state) {
  if (!load(int(state.range(0)))) return state.SkipWithError("the design is not in the shared data directory");
  const BenchScratch scratch("mlcluster_quality");
  if (scratch.path.empty()) return state.SkipWithError("no scratch directory");
  const std::string dir = scratch.path, graph = dir + "/clique.graph";
  for (auto _ : state) {
    extract();
    std::vector<hashref> cells;
    design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
    extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    const std::vector<std::vector<uint32_t>> nets = nets_among(cells);
    if (!write_metis_graph(graph, cells.size(), nets)) return state.SkipWithError("cannot write the graph");
    init_componentclusterindexhash(0);
    create_componentclusterindexhash(0);
    std::fprintf(stderr, "%zu cells, %zu nets\nlevel  objects  ours %%  gpmetis %%  gpmetis s  bisection %%  bisection s\n",
                 cells.size(), nets.size());
    for (size_t L = 0; L < mlclusterslevels[0].size(); ++L) {
      std::vector<uint32_t> ours;
      const uint32_t k = level_objects(cells, int(L), ours);
      const double own = cut_share(nets, ours);
      double metis = -1, metiss = 0, bisection = -1, bisections = 0;
      if (k >= 2) {
        program_options quiet;
        quiet.output = dir + "/gpmetis.log";
        const double t0 = wall_clock();
        if (run_program({"gpmetis", "-ptype=kway", graph, std::to_string(k)}, quiet) == 0) {
          metiss = wall_clock() - t0;
          std::ifstream in(graph + ".part." + std::to_string(k));
          std::vector<uint32_t> part(cells.size(), 0);
          for (uint32_t& p : part) in >> p;
          metis = cut_share(nets, part);
        }
        const double t1 = wall_clock();
        hypergraph_bisection::hypergraph h;
        h.weight.assign(cells.size(), 1);
        h.nets = nets;
        std::vector<uint32_t> part(cells.size(), 0);
        uint32_t leaf = 0;
        for (const auto& l : hypergraph_bisection::split_into_leaves(h, (cells.size() + k - 1) / k)) {
          for (uint32_t v : l) part[v] = leaf;
          ++leaf;
        }
        bisections = wall_clock() - t1;
        bisection = cut_share(nets, part);
      }
      std::fprintf(stderr, "%5zu  %7u  %6.1f  %9.1f  %9.2f  %11.1f  %11.2f\n", L + 1, k, own, metis, metiss,
                   bisection, bisections);
      if (L == 0) {
        state.counters["level1_objects"] = k;
        state.counters["level1_ours_pct"] = own;
        state.counters["level1_gpmetis_pct"] = metis;
        state.counters["level1_bisection_pct"] = bisection;
      }
    }
  }
  run_program({"rm", "-rf", dir});
}
BENCHMARK(BM_MlclusterCutsBesideGpmetis)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN();
