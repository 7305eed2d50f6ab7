// The partitioner's threaded and k-way kernels on the EPFL "big" design (217,717 OSU 0.18 um
// cells): the recursive bipartition at 1 and 8 threads (k = 8, 64, 256; one depth at a time, so
// the root bounds the speed-up), the eight-segment sort of 10^6 ids by 20 areas at 1 and 8
// threads, the k-way refinement of level 0 (k = 4, 16, 64; efforts normal and custom) with the
// time per iteration, the cut before and after and the peak of the heap the pass adds (counted at
// every allocation), and the area balance of k = 64 from a ratio near 10. Skipped where the
// shared data are absent.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

#include "../tests/common/shared_data.h"
#include "../tests/unit/placement/partitioning/partition_fixtures.h"
#include "benchmark_main.h"
#include "heap_count.h"
#include "io/lef_reader.h"
#include "io/verilog_reader_mt.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/kway/area_balance.h"
#include "placement/partitioning/kway/kway_level.h"
#include "placement/partitioning/kway/kway_pass.h"
#include "placement/partitioning/kway/kway_state.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/mlobjects/parallel_sorts.h"
#include "placement/partitioning/mlpartitions.h"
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
  if (extract_mlobjectsCCs_dependencies(0) != 0) return false;
  state = 1;
  return true;
}

// Standard output into a temporary file while it lives; the text once it ends.
class CapturedStdout {
 public:
  CapturedStdout() : file_(std::tmpfile()) {
    fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(fileno(file_), STDOUT_FILENO);
  }
  std::string finish() {
    fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::string text;
    std::rewind(file_);
    char buf[4096];
    for (size_t got; (got = fread(buf, 1, sizeof buf, file_)) > 0;) text.append(buf, got);
    fclose(file_);
    return text;
  }

 private:
  FILE* file_;
  int saved_ = -1;
};

// From the k-way pass's statistics table: the initial cut (the "Init" row) and the number of
// iteration rows.
void kway_table_figures(const std::string& text, uint64_t& initial, uint64_t& iterations) {
  std::istringstream in(text);
  iterations = 0;
  for (std::string line; std::getline(in, line);) {
    unsigned long a = 0, b = 0;
    char bar = 0;
    if (std::sscanf(line.c_str(), "Init | %lu", &a) == 1) initial = a;
    else if (std::sscanf(line.c_str(), "%lu %c %lu", &a, &bar, &b) == 3 && bar == '|') ++iterations;
  }
}

// The level-0 mlobjects of big split into k mlpartitions; the bipartition's area ratio.
double bipartition_big(uint64_t k, uint64_t& cut) {
  QuietStdout quiet;
  clear_mlpartitions(0);
  create_mlobjectsCCs(0);
  mlobjectsmlpartitioninglevel[0] = 0;
  std::vector<uint64_t> ids;
  double area = 0, ratio = 0;
  get_level_mlobjects(ids, area, 0, 0);
  cut = recursive_bipartition(ids, k, 0, 0, ratio, area, 0);
  return ratio;
}

// args: k, threads
void BM_ThreadedBipartitionBig(benchmark::State& state) {
  if (!big_loaded()) return state.SkipWithError("big_osu018.v not found in the shared data directory");
  const uint64_t k = uint64_t(state.range(0));
  uint64_t cut = 0;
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
    maxthreads = int(state.range(1));
    state.ResumeTiming();
    QuietStdout quiet;
    cut = recursive_bipartition(ids, k, 0, 0, ratio, area, 0);
  }
  maxthreads = 8;
  state.counters["cut"] = double(cut);
  state.counters["peak_MB"] = double(status_kb("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_ThreadedBipartitionBig)
    ->ArgsProduct({{8, 64, 256}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// args: threads
void BM_ParallelSortIds(benchmark::State& state) {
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
    quicksort_mlobjects_iterative(0, n - 1, n, ids, 1, 0, 0, int(state.range(0)));
  }
  if (ids != want) state.SkipWithError("not std::stable_sort's order");
  clear_test_graph();
}
BENCHMARK(BM_ParallelSortIds)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// args: k, effort (1 normal, 4 custom: every mlobject movable, all destinations). The pass's
// cut before and after are its own (per connection); time per iteration from its table.
void BM_KwayRefinementBig(benchmark::State& state) {
  if (!big_loaded()) return state.SkipWithError("big_osu018.v not found in the shared data directory");
  const uint64_t k = uint64_t(state.range(0));
  const int effort = int(state.range(1));
  int64_t after = 0;
  uint64_t before = 0, iterations = 0, bipartitioncut = 0;
  double seconds = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    maxthreads = 8;
    bipartition_big(k, bipartitioncut);
    std::vector<uint64_t> ids;
    double area = 0, ratio = 0;
    get_level_mlobjects(ids, area, 0, 0);
    std::vector<uint64_t> movable = ids;
    QuietStdout quiet;
    get_kwaypartitioning_level_heap_size_strategy(effort, 0);
    get_kwaypartitioning_level_timeout_value(effort, 0);
    if (effort == 4) mlobjectkwaypartheapsizestartegy[0] = 3;
    state.ResumeTiming();
    CapturedStdout table;
    const int64_t base = heap_count::reset_peak();
    const double t0 = omp_get_wtime();
    after = mlobjectskwaypartition(ids, ids.size(), movable, movable.size(), 0, ratio, mlkwaypartarearatio[0],
                                   mlkwaypartarearatioerrorthreshold[0], 0, 0);
    seconds = omp_get_wtime() - t0;
    peak = std::max(peak, heap_count::peak_bytes() - base);
    kway_table_figures(table.finish(), before, iterations);
  }
  const double n = double(mlobjects_level_size(0, 0));
  state.counters["cut_before"] = double(before);
  state.counters["cut_after"] = double(after);
  state.counters["seconds"] = seconds;
  state.counters["iterations"] = double(iterations);
  state.counters["s_per_iteration"] = iterations ? seconds / double(iterations) : 0;
  state.counters["peak_heap_growth_MB"] = double(peak) / (1024.0 * 1024.0);
  state.counters["B_per_mlobject_partition"] = double(peak) / (n * double(k));
}
BENCHMARK(BM_KwayRefinementBig)
    ->ArgsProduct({{4, 16, 64}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// k = 64 with one mlpartition made about ten times the smallest.
void BM_AreaBalanceBig(benchmark::State& state) {
  if (!big_loaded()) return state.SkipWithError("big_osu018.v not found in the shared data directory");
  double ratio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    maxthreads = 8;
    uint64_t cut = 0;
    bipartition_big(64, cut);
    // Half the members of MLP1..MLP9 join MLP0: its area becomes about 11 times theirs.
    auto& parts = mlpartitions[0];
    for (size_t p = 1; p < 10; ++p) {
      const size_t keep = parts[p].count() / 2;
      for (size_t m = keep; m < parts[p].count(); ++m) {
        parts[0].types.push_back(parts[p].types[m]);
        parts[0].members.push_back(parts[p].members[m]);
      }
      parts[p].types.resize(keep);
      parts[p].members.resize(keep);
    }
    for (size_t p = 0; p < parts.size(); ++p) {
      parts[p].area = 0;
      for (size_t m = 0; m < parts[p].count(); ++m) parts[p].area += get_mlpartition_member_area(p, m, 0);
    }
    std::vector<uint64_t> ids;
    double area = 0;
    get_level_mlobjects(ids, area, 0, 0);
    double lo = 1e300, hi = 0;
    for (const auto& p : parts) {
      lo = std::min(lo, p.area);
      hi = std::max(hi, p.area);
    }
    ratio = hi / lo;
    state.counters["ratio_before"] = ratio;
    QuietStdout quiet;
    state.ResumeTiming();
    optimise_mlpartitions_area_balance(ids, ids.size(), ids, ids.size(), ratio, 0);
  }
  // The balanced mlpartitions themselves, to tell that a faster balance gives the same.
  uint64_t hoc = 0, coc = 0;
  {
    QuietStdout quiet;
    extract_mlpartitions_cutsize(hoc, coc, 0);
  }
  state.counters["ratio_after"] = ratio;
  state.counters["HOC_after"] = double(hoc);
  state.counters["COC_after"] = double(coc);
}
BENCHMARK(BM_AreaBalanceBig)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

TALVO_BENCHMARK_MAIN();
