// The mlobject graph and the one-thread recursive bipartition on the EPFL "big" design (217,717
// OSU 0.18 um cells): the level-0 build per connection with its peak growth against the
// estimate of 96 B per mlobject and 60 B per connection and side, the sorts of ids and of one
// long connection list (checked against std::stable_sort), an FM bipartition and a k = 8 run,
// the net-based cut, and the cut of an N x N mesh. Skipped where the shared data are absent.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>

#include "../tests/common/shared_data.h"
#include "../tests/unit/placement/partitioning/partition_fixtures.h"
#include "benchmark_main.h"
#include "io/lef_reader.h"
#include "io/verilog_reader_mt.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "shell/shell_state.h"

namespace {

bool big_loaded() {
  static int state = 0;
  if (state != 0) return state == 1;
  const std::string netlist = shared_data_dir() + "/epfl/big_osu018.v";
  const std::string lef = std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lef";
  state = -1;
  if (access(netlist.c_str(), R_OK) != 0) return false;
  QuietStdout quiet;
  library_data fresh;
  if (load_lef_files({lef}, fresh) != 0) return false;
  std::swap(library, fresh);
  lefloaded = 1;
  if (load_verilog_netlist_MT(netlist, 0, 8) != 0) return false;
  verilogloaded[0] = 1;
  state = 1;
  return true;
}

uint64_t connections(const mlobjects_graph& g) {
  uint64_t n = 0;
  for (const auto& r : g.records) n += r.count();
  return n;
}

void BM_CreateMlobjectsCCs(benchmark::State& state) {
  if (!big_loaded()) return state.SkipWithError("big_osu018.v not found in the shared data directory");
  maxthreads = 1;
  {
    QuietStdout quiet;
    extract_mlobjectsCCs_dependencies(0);
  }
  const long before = status_kb("VmRSS:");
  long peak = 0;
  for (auto _ : state) {
    QuietStdout quiet;
    create_mlobjectsCCs(0);
    peak = std::max(peak, status_kb("VmHWM:"));
  }
  const double n = double(mlobjects_level_size(0, 0));
  const double c = double(connections(mlobjectsCCs[0]) + connections(mlobjectsCCsaux[0]));
  state.counters["mlobjects"] = n;
  state.counters["connections"] = c;
  state.counters["us_per_connection"] =
      benchmark::Counter(c, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["growth_MB"] = double(status_kb("VmRSS:") - before) / 1024.0;
  state.counters["estimate_MB"] = (96.0 * 2 * n + 60.0 * c) / (1024.0 * 1024.0);
  state.counters["peak_MB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_CreateMlobjectsCCs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortIdsByArea(benchmark::State& state) {
  const uint64_t n = 1000000;
  std::vector<double> areas(n);
  std::mt19937_64 rng(5);
  for (double& a : areas) a = double(1 + rng() % 20);
  make_test_graph(areas, {}, 3);
  std::vector<uint64_t> want(n);
  std::iota(want.begin(), want.end(), 0);
  std::stable_sort(want.begin(), want.end(), [&](uint64_t a, uint64_t b) { return areas[a] > areas[b]; });
  std::vector<uint64_t> ids(n);
  for (auto _ : state) {
    state.PauseTiming();
    std::iota(ids.begin(), ids.end(), 0);
    state.ResumeTiming();
    quicksort_mlobjects_iterative(0, n - 1, n, ids, 1, 0, 0, 1);
  }
  if (ids != want) state.SkipWithError("not std::stable_sort's order");
  clear_test_graph();
}
BENCHMARK(BM_SortIdsByArea)->Unit(benchmark::kMillisecond);

void BM_SortConnectionsToOneTarget(benchmark::State& state) {
  make_test_graph(std::vector<double>(3, 1.0), {}, 3);
  const uint64_t n = 100000;
  for (auto _ : state) {
    state.PauseTiming();
    auto& v = mlobjectsCCs[0].records[0].ccs;
    v.clear();
    for (uint64_t i = 0; i < n; ++i) v.push_back(test_connection(1, 1, double(i), 0));
    state.ResumeTiming();
    quicksort_mlobjectsCCs_iterative(0, 0, n - 1, n, 0);
  }
  const auto& v = mlobjectsCCs[0].records[0].ccs;
  for (uint64_t i = 0; i < n; ++i)
    if (v[i].timing != double(i)) return state.SkipWithError("equal connections left their order");
  clear_test_graph();
}
BENCHMARK(BM_SortConnectionsToOneTarget)->Unit(benchmark::kMillisecond);

// args: k
void BM_RecursiveBipartitionBig(benchmark::State& state) {
  if (!big_loaded()) return state.SkipWithError("big_osu018.v not found in the shared data directory");
  maxthreads = 1;
  const uint64_t k = uint64_t(state.range(0));
  uint64_t cut = 0;
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      QuietStdout quiet;
      clear_mlpartitions(0);
      create_mlobjectsCCs(0);
    }
    mlobjectsmlpartitioninglevel[0] = 0;
    std::vector<uint64_t> ids;
    double area = 0, ratio = 0;
    get_level_mlobjects(ids, area, 0, 0);
    state.ResumeTiming();
    QuietStdout quiet;
    cut = recursive_bipartition(ids, k, 0, 0, ratio, area, 0);
    peak = std::max(peak, status_kb("VmHWM:"));
  }
  state.counters["cut"] = double(cut);
  state.counters["peak_MB"] = double(peak) / 1024.0;
}
BENCHMARK(BM_RecursiveBipartitionBig)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NetBasedCutBig(benchmark::State& state) {
  if (!big_loaded() || !mlpartitions_exist(0)) return state.SkipWithError("run after the bipartition of big");
  uint64_t hoc = 0, coc = 0;
  for (auto _ : state) extract_mlpartitions_nets_based_cutsize(hoc, coc, 0);
  state.counters["HOC"] = double(hoc);
  state.counters["COC"] = double(coc);
}
BENCHMARK(BM_NetBasedCutBig)->Unit(benchmark::kMillisecond);

// An N x N mesh of two-pin connections split in two: the cut over N (2.0 would be a straight cut).
void BM_MeshBipartition(benchmark::State& state) {
  const uint64_t N = 300;
  std::vector<test_edge> edges;
  for (uint64_t r = 0; r < N; ++r)
    for (uint64_t c = 0; c < N; ++c) {
      if (c + 1 < N) edges.push_back({r * N + c, r * N + c + 1, 1});
      if (r + 1 < N) edges.push_back({r * N + c, (r + 1) * N + c, 1});
    }
  uint64_t cut = 0;
  for (auto _ : state) {
    state.PauseTiming();
    make_test_graph(std::vector<double>(N * N, 1.0), edges, 3);
    std::vector<uint64_t> ids(N * N);
    std::iota(ids.begin(), ids.end(), 0);
    double ratio = 0;
    state.ResumeTiming();
    QuietStdout quiet;
    cut = recursive_bipartition(ids, 2, 0, 0, ratio, double(N * N), 0);
  }
  state.counters["cut_over_N"] = double(cut) / double(N);
  clear_test_graph();
}
BENCHMARK(BM_MeshBipartition)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

TALVO_BENCHMARK_MAIN();
