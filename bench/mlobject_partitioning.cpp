// The mlobject graph and the one-thread recursive bipartition on real OSU 0.18 um netlists (the
// EPFL "mem_ctrl" and "big", 217,717 cells) and on a generated netlist of 10^6 cells: the level-0
// build per connection with the peak of the heap it adds (counted at every allocation) against the
// estimate of 96 B per mlobject and 60 B per connection and side plus the name lookups, the sorts
// of ids (one and eight threads) and of one long connection list (checked against
// std::stable_sort), one FM pass of the root split per connection, the driver for k = 2, 4, 8 (cut,
// a fingerprint of the mlpartitions, peak) and on big for k = 8, 64, 256 at one and eight threads,
// the net-based cut, and the cut of an N x N mesh. Skipped where the shared data are absent.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>

#include "../tests/common/shared_data.h"
#include "../tests/unit/placement/partitioning/partition_fixtures.h"
#include "benchmark_main.h"
#include "generated_module.h"
#include "heap_count.h"
#include "io/lef_reader.h"
#include "io/verilog_reader_mt.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/run_clock.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "shell/shell_state.h"

namespace {

const uint64_t kGeneratedCells = 1000000;

// NAND2 gates, each fed by a near and a far earlier gate (seed 3), 64 inputs, the last 64
// gates as outputs: about 3 x 10^6 connections on each side.
void write_generated(std::FILE* f) {
  std::fprintf(f, "module gen (");
  for (int i = 0; i < 64; ++i) std::fprintf(f, "i%d, ", i);
  for (int i = 0; i < 64; ++i) std::fprintf(f, "o%d%s", i, i + 1 < 64 ? ", " : ");\n");
  for (int i = 0; i < 64; ++i) std::fprintf(f, "input i%d;\noutput o%d;\n", i, i);
  std::fprintf(f, "wire ");
  for (uint64_t i = 0; i < kGeneratedCells; ++i) std::fprintf(f, "n%lu%s", (unsigned long)i, i + 1 < kGeneratedCells ? ", " : ";\n");
  std::mt19937_64 rng(3);
  auto source = [&](uint64_t i, uint64_t span) -> std::string {
    if (i < 64) return "i" + std::to_string(rng() % 64);
    const uint64_t back = 1 + rng() % std::min<uint64_t>(i, span);
    return "n" + std::to_string(i - back);
  };
  for (uint64_t i = 0; i < kGeneratedCells; ++i) {
    const std::string a = source(i, 16), b = source(i, kGeneratedCells);
    std::fprintf(f, "NAND2X1 g%lu ( .A(%s), .B(%s), .Y(n%lu) );\n", (unsigned long)i, a.c_str(), b.c_str(),
                 (unsigned long)i);
  }
  for (int i = 0; i < 64; ++i)
    std::fprintf(f, "assign o%d = n%lu;\n", i, (unsigned long)(kGeneratedCells - 1 - uint64_t(i)));
  std::fprintf(f, "endmodule\n");
}

std::string loaded;

// The named design on flow step 0 ("mem_ctrl", "big" or "generated"), its graph's dependencies
// extracted; the design before it cleared.
bool use_design(const std::string& name) {
  if (loaded == name) return true;
  QuietStdout quiet;
  if (!loaded.empty()) {
    clear_mlpartitions(0);
    clear_all_mlobjectsCCs(0);
    clear_designdata(0);
    reset_design_load_flags(0);
  }
  loaded.clear();
  if (name == "generated") {
    const std::string path = write_generated_module("mlobjects", write_generated);
    if (path.empty()) return false;
    if (lefloaded == 0) {
      library_data fresh;
      if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return false;
      std::swap(library, fresh);
      lefloaded = 1;
    }
    const int r = load_verilog_netlist_MT(path, 0, 4);
    std::remove(path.c_str());
    if (r != 0) return false;
  } else {
    const std::string netlist = shared_data_dir() + "/epfl/" + name + "_osu018.v";
    if (access(netlist.c_str(), R_OK) != 0) return false;
    if (lefloaded == 0) {
      library_data fresh;
      if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return false;
      std::swap(library, fresh);
      lefloaded = 1;
    }
    if (load_verilog_netlist_MT(netlist, 0, 4) != 0) return false;
  }
  verilogloaded[0] = 1;
  maxthreads = 1;
  extract_mlobjectsCCs_dependencies(0);
  loaded = name;
  return true;
}

uint64_t connections(const mlobjects_graph& g) {
  uint64_t n = 0;
  for (const auto& r : g.records) n += r.count();
  return n;
}

// The bytes a side's name lookup holds: its buckets, their slots, the names' own storage where
// they outgrow the string's inline room, and the per-record cells kept with it.
double lookup_bytes(const mlobjects_graph& g) {
  const size_t inline_room = std::string().capacity();
  double b = double(g.lookup.capacity() * sizeof(mlobjects_lookup_bucket)) +
             double(g.cells.capacity() * sizeof(mlobjects_lookup_cell));
  for (const auto& bucket : g.lookup) {
    b += double(bucket.slots.capacity() * sizeof(mlobjects_lookup_slot));
    for (const auto& slot : bucket.slots)
      if (slot.name.capacity() > inline_room) b += double(slot.name.capacity() + 1);
  }
  return b;
}

// args: design name
void BM_CreateMlobjectsCCs(benchmark::State& state, const char* name) {
  if (!use_design(name)) return state.SkipWithError("design not found in the shared data directory");
  int64_t before = 0, peak = 0;
  double level0 = 0;
  for (auto _ : state) {
    QuietStdout quiet;
    clear_all_mlobjectsCCs(0);
    before = heap_count::reset_peak();
    const double start = omp_get_wtime();
    create_mlobjectsCCs(0);
    level0 = omp_get_wtime() - start;
    peak = std::max(peak, heap_count::peak_bytes() - before);
  }
  const double n = double(mlobjects_level_size(0, 0));
  const double c = double(connections(mlobjectsCCs[0]) + connections(mlobjectsCCsaux[0]));
  state.counters["mlobjects"] = n;
  state.counters["connections"] = c;
  state.counters["us_per_connection"] = level0 * 1e6 / c;
  state.counters["growth_MB"] = double(heap_count::live.load() - before) / (1024.0 * 1024.0);
  const double lookups = lookup_bytes(mlobjectsCCs[0]) + lookup_bytes(mlobjectsCCsaux[0]);
  const double estimate = 96.0 * 2 * n + 60.0 * c + lookups;
  state.counters["lookups_MB"] = lookups / (1024.0 * 1024.0);
  state.counters["estimate_MB"] = estimate / (1024.0 * 1024.0);
  state.counters["peak_growth_MB"] = double(peak) / (1024.0 * 1024.0);
  state.counters["peak_growth_x_estimate"] = double(peak) / estimate;
  state.counters["peak_MB"] = double(status_kb("VmHWM:")) / 1024.0;
}
BENCHMARK_CAPTURE(BM_CreateMlobjectsCCs, big, "big")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_CreateMlobjectsCCs, generated, "generated")->Unit(benchmark::kMillisecond)->Iterations(1);

// args: threads (the 8-segment sort at 2 and more)
void BM_SortIdsByArea(benchmark::State& state) {
  const uint64_t n = 1000000;
  const int threads = int(state.range(0));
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
    quicksort_mlobjects_iterative(0, n - 1, n, ids, 1, 0, 0, threads);
  }
  if (ids != want) state.SkipWithError("not std::stable_sort's order");
  clear_test_graph();
}
BENCHMARK(BM_SortIdsByArea)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// Level 0 of the loaded design built afresh as the partitioning level; its mlobjects and area.
void fresh_level0(std::vector<uint64_t>& ids, double& area) {
  {
    QuietStdout quiet;
    clear_mlpartitions(0);
    create_mlobjectsCCs(0);
  }
  mlobjectsmlpartitioninglevel[0] = 0;
  ids.clear();
  area = 0;
  get_level_mlobjects(ids, area, 0, 0);
}

// How the pass bench numbers level 0 before its split: as built, or renumbered along a walk of
// the level's connections (breadth first, depth first, from the lowest unvisited mlobject; each
// mlobject's successors, then predecessors, in stored order) or at random. Renumbering changes
// the graph's names only, not its shape, so the passes differ in their moves but not in kind:
// what it measures is how much the numbering's locality is worth to the pass.
enum class level_order { built, breadth_first, depth_first, random };

// Level 0 (its successor and predecessor records, their targets and the run's area table)
// renumbered in this order, each record's connections copied afresh in the new order; the
// share of the level's connections whose ends lie fewer than 64, 1,024 and 16,384 indices
// apart into `near`.
void renumber_level0(level_order how, std::array<double, 3>& near) {
  auto& successors = mlobjectsCCs[0].records;
  auto& predecessors = mlobjectsCCsaux[0].records;
  auto& areas = bipartitionlevelareas[0];
  const uint64_t n = areas.size();
  std::vector<uint64_t> order;  // new index -> old
  order.reserve(n);
  if (how == level_order::built || how == level_order::random) {
    for (uint64_t i = 0; i < n; ++i) order.push_back(i);
    if (how == level_order::random) std::shuffle(order.begin(), order.end(), std::mt19937_64(1));
  } else {
    std::vector<uint8_t> seen(n, 0);
    std::vector<uint64_t> stack;
    for (uint64_t s = 0; s < n; ++s) {
      if (seen[s]) continue;
      if (how == level_order::breadth_first) {
        seen[s] = 1;
        size_t at = order.size();
        order.push_back(s);
        for (; at < order.size(); ++at)
          for (const auto* g : {&successors, &predecessors})
            for (const mlobject_connection& c : (*g)[order[at]].ccs)
              if (c.index < n && !seen[c.index]) {
                seen[c.index] = 1;
                order.push_back(c.index);
              }
        continue;
      }
      for (stack.assign(1, s); !stack.empty();) {
        const uint64_t m = stack.back();
        stack.pop_back();
        if (seen[m]) continue;
        seen[m] = 1;
        order.push_back(m);
        // Pushed in reverse, so that the first connection is walked first.
        for (const auto* g : {&predecessors, &successors})
          for (auto c = (*g)[m].ccs.rbegin(); c != (*g)[m].ccs.rend(); ++c)
            if (c->index < n && !seen[c->index]) stack.push_back(c->index);
      }
    }
  }
  std::vector<uint64_t> to(n);
  for (uint64_t i = 0; i < n; ++i) to[order[i]] = i;
  for (auto* g : {&successors, &predecessors}) {
    // Copied into new records one after the other, so that their connections lie in the new
    // order in memory as the level's build lays them out.
    std::vector<mlobjectsccs_record> fresh;
    fresh.reserve(n);
    for (uint64_t i = 0; i < n; ++i) {
      fresh.push_back((*g)[order[i]]);
      for (mlobject_connection& c : fresh.back().ccs)
        if (c.index < n) c.index = to[c.index];
    }
    std::move(fresh.begin(), fresh.end(), g->begin());
  }
  std::vector<double> renumbered(n);
  for (uint64_t i = 0; i < n; ++i) renumbered[i] = areas[order[i]];
  areas.swap(renumbered);
  uint64_t total = 0;
  std::array<uint64_t, 3> within{0, 0, 0};
  for (const auto* g : {&successors, &predecessors})
    for (uint64_t i = 0; i < n; ++i)
      for (const mlobject_connection& c : (*g)[i].ccs) {
        if (c.index >= n) continue;
        const uint64_t d = c.index > i ? c.index - i : i - c.index;
        ++total;
        within[0] += d < 64;
        within[1] += d < 1024;
        within[2] += d < 16384;
      }
  for (size_t k = 0; k < 3; ++k) near[k] = total ? double(within[k]) / double(total) : 0.0;
}

// The first FM pass of the root split of k = 2 (default parameters but one pass), from the
// initial bipartition, timed alone; per connection of the level (both sides). Repeated from
// the same initial split: the median and the least of the repeats, wall and this thread's
// processor time (on a machine with more runnable threads than cores the wall time counts the
// waits for a core).
// With `renumbered`, level 0 is renumbered in `order` first (the built order copied afresh).
void fm_pass(benchmark::State& state, const char* name, bool renumbered, level_order order) {
  if (!use_design(name)) return state.SkipWithError("design not found in the shared data directory");
  const int repeats = 5;
  std::array<double, 3> near{0, 0, 0};
  uint64_t before = 0, after = 0;
  std::vector<double> walls, cpus;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint64_t> ids;
    double area = 0;
    fresh_level0(ids, area);
    // The driver takes the level's areas once for its run before the root is split: the pass
    // then reads no cell record for them.
    take_bipartition_level_areas(0);
    if (renumbered) renumber_level0(order, near);
    for (int r = 0; r < repeats; ++r) {
      init_mlobjectbipartlist(0);
      init_recursive_partitions_tree(2, 0);
      double a0 = 0, a1 = 0;
      const double ratio = recursivebipartitiontree[0][0].areabalance;
      {
        QuietStdout quiet;
        random_partition_mlobjectbipartlist(ids, a0, a1, 0, 0, ratio);
      }
      for (uint64_t m : ids) mlobjectbipartlist[0][m].considered = mlobjectbipartlist[0][m].movable = 1;
      {
        uint64_t c0 = 0, c1 = 0;
        extract_bipartition_cutsize_and_gains_mlobjects(0, 0, before, c0, c1, 0);
        for (uint64_t m : ids) {
          auto& rec = mlobjectbipartlist[0][m];
          rec.gain = rec.weightedgain = 0;
          rec.timinggain = rec.userdefinedgain = 0;
        }
      }
      const int passes = mlobjectkwaypartheapsizestartegy[0];
      mlobjectkwaypartheapsizestartegy[0] = 0;
      std::vector<uint64_t> left, right;
      if (r == 0) state.ResumeTiming();
      const double start = omp_get_wtime(), cpustart = thread_cpu_seconds();
      after = mlobjectsbipartition(0, ids, 0, left, ratio, right, a0, a1, 0, 0);
      cpus.push_back(thread_cpu_seconds() - cpustart);
      walls.push_back(omp_get_wtime() - start);
      if (r == 0) state.PauseTiming();
      mlobjectkwaypartheapsizestartegy[0] = passes;
      clear_mlobjectbipartlist(0);
      clear_recursive_partitions_tree(0);
    }
    clear_bipartition_level_areas(0);
    state.ResumeTiming();
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double c = double(connections(mlobjectsCCs[0]) + connections(mlobjectsCCsaux[0]));
  state.counters["cut_before"] = double(before);
  state.counters["cut_after"] = double(after);
  state.counters["pass_s"] = median(walls);
  state.counters["pass_cpu_s"] = median(cpus);
  state.counters["pass_cpu_min_s"] = cpus.empty() ? 0.0 : *std::min_element(cpus.begin(), cpus.end());
  state.counters["cpu_ns_per_connection"] = median(cpus) * 1e9 / c;
  if (!renumbered) return;
  state.counters["near64"] = near[0];
  state.counters["near1k"] = near[1];
  state.counters["near16k"] = near[2];
}
void BM_FMPass(benchmark::State& state, const char* name) { fm_pass(state, name, false, level_order::built); }
BENCHMARK_CAPTURE(BM_FMPass, mem_ctrl, "mem_ctrl")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FMPass, big, "big")->Unit(benchmark::kMillisecond)->Iterations(1);
// The same pass with the level renumbered: its numbering's locality against the pass's time, the
// built order copied the same way among them. Not matched by the FMPass filter.
void BM_RenumberedLevelPass(benchmark::State& state, const char* name, level_order order) {
  fm_pass(state, name, true, order);
}
#define RENUMBERED_PASS(design, order)                                                                      \
  BENCHMARK_CAPTURE(BM_RenumberedLevelPass, design##_##order, #design, level_order::order)                \
      ->Unit(benchmark::kMillisecond)                                                                        \
      ->Iterations(1)
RENUMBERED_PASS(mem_ctrl, built);
RENUMBERED_PASS(mem_ctrl, breadth_first);
RENUMBERED_PASS(mem_ctrl, depth_first);
RENUMBERED_PASS(mem_ctrl, random);
RENUMBERED_PASS(big, built);
RENUMBERED_PASS(big, breadth_first);
RENUMBERED_PASS(big, depth_first);
RENUMBERED_PASS(big, random);

// A fingerprint of the mlpartitions: every member in order with its mlpartition (FNV-1a).
uint64_t fingerprint() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  for (size_t p = 0; p < mlpartitions[0].size(); ++p)
    for (size_t i = 0; i < mlpartitions[0][p].members.size(); ++i) {
      const mlobject_id_record& m = mlpartitions[0][p].members[i];
      mix(p);
      mix(uint64_t(mlpartitions[0][p].types[i]));
      mix(m.first);
      mix(uint64_t(m.slot));
      mix(m.group);
    }
  return h;
}

// args: design name; k; threads (1 when absent)
void BM_RecursiveBipartition(benchmark::State& state, const char* name) {
  if (!use_design(name)) return state.SkipWithError("design not found in the shared data directory");
  const uint64_t k = uint64_t(state.range(0));
  const int threads = state.range(1) > 0 ? int(state.range(1)) : 1;
  maxthreads = threads;
  uint64_t cut = 0;
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<uint64_t> ids;
    double area = 0, ratio = 0;
    fresh_level0(ids, area);
    state.ResumeTiming();
    QuietStdout quiet;
    cut = recursive_bipartition(ids, k, 0, 0, ratio, area, 0);
    peak = std::max(peak, status_kb("VmHWM:"));
  }
  state.counters["cut"] = double(cut);
  // On stderr in full, for comparing runs of two builds.
  std::fprintf(stderr, "mlpartitions %s k=%lu threads=%d cut=%lu fingerprint=%016lx\n", name, (unsigned long)k,
               threads, (unsigned long)cut, (unsigned long)fingerprint());
  state.counters["peak_MB"] = double(peak) / 1024.0;
  maxthreads = 1;
}
BENCHMARK_CAPTURE(BM_RecursiveBipartition, mem_ctrl, "mem_ctrl")
    ->Args({2, 1})->Args({4, 1})->Args({8, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_RecursiveBipartition, big, "big")
    ->Args({2, 1})->Args({4, 1})->Args({8, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// After the k = 8 split of big.
// args: threads (the command runs at `set_maxthreads`, 8 at start; the drivers above at one)
void BM_NetBasedCutBig(benchmark::State& state) {
  if (loaded != "big" || !mlpartitions_exist(0)) return state.SkipWithError("run after the bipartition of big");
  const int kept = maxthreads;
  maxthreads = int(state.range(0));
  uint64_t hoc = 0, coc = 0;
  for (auto _ : state) extract_mlpartitions_nets_based_cutsize(hoc, coc, 0);
  maxthreads = kept;
  state.counters["HOC"] = double(hoc);
  state.counters["COC"] = double(coc);
}
BENCHMARK(BM_NetBasedCutBig)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The threaded driver against the one-thread one: a node waits for its parent, so the root runs
// alone and its two children side by side, which bounds k = 8 to about 1.7x and k = 256 to about
// 3.4x at 8 threads. The fingerprints on stderr must agree between the thread counts.
BENCHMARK_CAPTURE(BM_RecursiveBipartition, big_threads, "big")
    ->ArgsProduct({{8, 64, 256}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The fingerprints two builds are compared by: both designs, k = 2, 8, 256 at 1, 2, 4 and 8
// threads (filter on "fingerprints"; the stderr lines must agree line by line).
BENCHMARK_CAPTURE(BM_RecursiveBipartition, mem_ctrl_fingerprints, "mem_ctrl")
    ->ArgsProduct({{2, 8, 256}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_RecursiveBipartition, big_fingerprints, "big")
    ->ArgsProduct({{2, 8, 256}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// An N x N mesh of two-pin connections split in two: the cut over N (1.0 would be a straight cut).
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
