// Multi-level against flat global placement on the EPFL "big" netlist (OSU 0.18 um, 3000 x 3000
// um core), both from the same random start (seed 1) with CG (solver 4) and FFTW smoothing:
// Arg 0 flat global_place, Arg 1 global_mlplace, Args 2 and 3 global_mlplace_MT at 1 and 8
// threads, the multi-level runs over a hierarchy of the netlist's eight copies
// (\u0. .. \u7.) as level-2 clusters, each over level-1 clusters of up to 1,000 of its cells
// grouped along their nets (add_connected_level0_mlclusters; cells outside the copies stay bare).
// BM_GlobalPlaceMemCtrlOsu018 makes the same runs on mem_ctrl (27,228 cells, about one of big's
// copies) at big's utilisation, its level-0 clusters grown along its nets under one level-1
// cluster: a fixture of a minute to iterate on.
// Counters: wall seconds of the run, pin-level HPWL after it (um) and its top-level-pin part,
// the overflow (cell area above the bins' own area on a 64 x 64 grid, over all cell area: a
// wirelength means little for cells heaped on each other), and for the multi-level run the
// members found outside their parents' boxes. The flat run also gives the HPWL with every
// level-0 cluster's cells at their mean (what the clusters as points cost on the flat
// placement); the serial multi-level run the HPWL after its level step with the cells where the
// step left them, the same with every cell at its cluster's spread box, and the boxes' overlap
// (area under another box over all box area, each pair counted for both). The figures below,
// until the two closing paragraphs, predate the grouping along nets.
// Shared 8-core machine, 2 threads, load average 21-27: flat 699 s wall, 439 s CPU, HPWL
// 26.07e6 um; multi-level 471 s wall, 595 s CPU, HPWL 25.26e6 um, no member outside its box.
// With every rebuild measuring the boxes it reads and a scope's HPWL taken from its own cells'
// nets (load average 25-31): multi-level 858 s wall, 422 s CPU, HPWL 23.30e6 um (0.89x flat),
// no member outside its box.
// global_mlplace_MT (load average 12-18, this machine shared): 8 threads 98.2 s wall, 134 s CPU;
// 1 thread 90.0 s wall, 132 s CPU; HPWL 23.3024e6 um at both, no member outside its box, peak
// RSS 1.25 / 1.20 GB. The chosen level's step runs alone and its incomplete-Cholesky
// factorisations take most of the run, so the scopes' threads gain little here.
// With -timing_driven and the HPWL split for every measure (no change to these runs), load 27-37:
// flat 257 s wall, 117 s CPU; multi-level 154 s wall, 145 s CPU. Right after, load 7-16: flat
// 79.9 s wall, 113 s CPU, HPWL 26.07e6 um; multi-level 104.8 s wall (1.31x), 146 s CPU (1.29x),
// HPWL 23.30e6 um (0.89x), no member outside its box: on the quieter machine the multi-level run
// is slower than the flat one.
// With the numbering and visited tables kept between steps instead of made design-sized for
// every scope (load 10-13, each run beside other builds): multi-level 160 s CPU before, 151 s
// after (-6 %), HPWL 23.3024e6 um and positions digest 2069338966 at both. Flat and multi-level
// one after the other (load 18 falling to 5): flat 82.5 s wall, 122 s CPU, HPWL 26.07e6 um;
// multi-level 91.8 s wall (1.11x), 149 s CPU (1.22x), HPWL 23.30e6 um (0.89x). In a profile of
// the multi-level run 38 % is the incomplete-Cholesky factorisation and about 25 % the CG solves.
// With each net's ends resolved once per rebuild, the row naming a numbered object, one resolved
// cluster entry per look-up, the box cache renewed once per step and nets without an object of
// the step skipped (positions digest 2069338966, HPWL 23,302,371.878571182 um unchanged), runs
// alternated, load 5-10: multi-level before 92.9 / 110.7 / 91.6 s wall (median 92.9), median
// 151 s CPU; after 79.7 / 84.8 / 80.3 s wall (median 80.3), median 135 s CPU; flat beside it
// 77.3 / 75.9 / 68.6 s wall (median 75.9), median 124 s CPU: multi-level 1.06x flat wall, 1.09x
// CPU. What is left is mostly the solves (incomplete Cholesky 37 %, triangular and CG 28 %).
// Every figure above is of an empty hierarchy: the cells are named "big/\uK._n_" and the copies
// were looked for at the start of the name, so the eight clusters had no member and each run
// was one level step over all 217,717 cells as plain objects, a flat placement through the
// multi-level code. With the copies found: level 1 (8 clusters) and level 0 (224 clusters, 28 a
// copy, the last of each 200-230 cells) are both under mlfinallevelclustersnum (1000), so the
// run starts at level 0 (224 objects, 100 passes, 15 x 15 bins, every one of its rebuilds
// walking all 217,717 nets) and the 224 level-0 clusters follow as scopes (about 1,000 cells,
// 17-25 passes, 32 x 32 bins), in the parallel command one packet of 224 beside each other.
// Positions digest 1531686660 for global_mlplace, HPWL 59.57e6 um (2.3x flat); 501389682 for
// global_mlplace_MT at 1 and 8 threads, HPWL 65.03e6 um (2.5x flat): clusters of cells in
// table order are random sets, so most nets join clusters placed apart. Before the level's
// rebuild walked its nets in slices and its 224-row solves stayed single (the threaded CG
// teams' hand-overs cost more than the solves), alternated runs on the shared machine:
// global_mlplace 460 s (load 27), 477 s (load 11-19) before; 218 s (load 12-15) after, its
// level step 69-70 s before, 46 s after. global_mlplace_MT at 8 threads 172.7 / 181.8 s (load
// 25), 84.3 s (load 10-12) before, 101.1 s (load 12-15), 141.2 s (load 10-19, a test suite
// beside it) after; its level packet 61.2 / 55.8 / 43.5 s before, 28.8 / 25.7 s after, the
// 224-scope packet 40-125 s with the load either way. Quieter pair (load 6-10): 8 threads
// 65.4 s before (level 35.3 s, scopes 29.1 s), 48.9 s after (level 18.1 s, scopes 29.7 s); 1
// thread 190.7 s before, 197.7 s after (one thread takes the same path), so 8 threads gain
// 2.9x before and 4.0x after; peak RSS 8 threads 830 / 922 MB, 1 thread 655 / 662 MB (1.39x
// after: the recorded stamps). global_mlplace 214.7 s after (load 6-11). The level step is now
// mostly the serial play-back and merge of its stamps.
// With the level-0 clusters grouped along their nets (a breadth-first walk over each copy's nets
// of at most 50 pins; 28 clusters a copy as before, the last 209-228 cells; 45 % of the walked
// nets inside one cluster): flat 60.8 s wall, 121 s CPU, HPWL 26.07e6 um (load 7); positions
// digest 2713231310 for global_mlplace, HPWL 75.83e6 um (2.91x flat, against 59.57e6 in table
// order), 163.7 / 134.7 s wall, 259 / 223 s CPU (load 2-7; table order alternated with it
// 151.7 / 162.6 s, 249 / 259 s CPU, load 1-5); 1217905938 for global_mlplace_MT at 1 and 8
// threads, HPWL 82.20e6 um (3.15x, against 65.03e6), 1 thread 150.3 s wall, 8 threads 26.7 /
// 38.1 s wall, 152 / 168 s CPU (table order 32.8 / 33.8 s, 186 / 192 s CPU); no member outside
// its box. Grouping by nets speeds the scopes a
// little but does not bring the wirelength near the flat run's on this netlist.
// Where it is lost (load 16-20 throughout). Flat: HPWL 26.07e6 um, overflow 0.029; its cells
// at their level-0 clusters' means 70.94e6 um (2.72x): the clusters are far from compact in the
// flat placement. Multi-level before: 75.83e6 um, overflow 0.749; after the level step the
// boxes overlap 5.42x their area and cells at their boxes' centres give 81.43e6 um (3.12x), the
// scopes recover 7 %. The level step barely spreads: its gradients are per bin and move an
// object by at most their value in um per pass however its weights grow (they doubled every
// pass to about 1e30): on mem_ctrl's level 0.02-0.3 um a pass for boxes of 200 um. On
// mem_ctrl the level step (5 x 5 bins) does not spread at all: boxes overlapping 24.7x,
// overflow 0.944 against the flat run's 0.087, HPWL 2.61e6 um against 3.05e6 um flat: a heap.
// Forcing the level's bins (mlglobalscopebinnumx/y, a probe, not a setting; with the change of
// the next paragraph) spreads it and
// the wirelength grows with it: 16 bins 3.74e6 um (1.22x, overflow 0.746, overlap 4.85), 32
// bins 8.33e6 um (2.73x, overflow 0.341, overlap 0.94), 64 bins 7.75e6 um (2.54x, overflow
// 0.307, overlap 0.78); with cells at the flat run's cluster means 5.32e6 um (1.74x): rigid
// boxes of 1,000 cells grown along nets, 55 % of the nets between clusters, cost this much.
// With the cells following their clusters to the spread boxes after each step (they had stayed
// where the rounds before spreading left them, and pulled the later scopes towards that heap):
// big 72.33e6 um (2.77x), overflow 0.750, 386 s wall, 264 s CPU (load 19); global_mlplace_MT at
// 1 thread 82.20e6 -> 74.10e6 um (2.84x), overflow 0.749, 134 s wall (load 18); mem_ctrl 2.53e6 um;
// mem_ctrl at 64 level bins 8.23e6 -> 7.75e6 um; big at 64 level bins 70.55e6 um (2.71x),
// overflow 0.440, boxes overlapping 1.67x, cells at the boxes' centres 82.25e6 um. However far
// the level spreads, big stays near the 2.72x its clusters cost as points on the flat placement.
// Before the change of the last paragraph, with each step's rebuilds walking only the nets that can stamp (an end in the step and ends in
// two objects, found by its first rebuild with their end rows and output port rules), and the
// level's sliced stamps merged part by part of the columns on the threads instead of played
// back into one triplet (positions digests 2713231310 and 1217905938 and HPWL unchanged), runs
// alternated with the base build on the shared machine, process CPU seconds before / after:
// global_mlplace_MT at 8 threads, load 8-29: 182.5 / 204.2 / 195.3 (median 195.3), wall 66.5 /
// 77.1 / 70.0 s, against 91.1 / 93.4 / 88.5 (median 91.1), wall 36.0 / 29.6 / 27.3 s; with the
// load at 1-5, wall 32.5 / 30.8 s before, 14.6 / 15.6 s after. At 1 thread (load 1-15) 174.5
// before, 91.4 after, wall 173.5 / 90.4 s: on the quiet machine 8 threads are 5.8-6.2x faster
// than 1 (5.3-5.6x before), still above the flat OpenMP run's 12.6 s. global_mlplace (load
// 3-23): 250.8 before, 159.7 after, wall 165.0 / 90.9 s (1.5x the flat run's 60.8 s). Peak RSS
// 8 threads 812-882 MB before, 792-809 MB after; 1 thread about 600 MB (ratio 1.33). What is
// left: in the level step the box measures of its nets (a cluster look-up per member), in the
// scopes the box measures of high-fanout nets (a position per member per pass) and the
// incomplete-Cholesky factorisations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "ml_hierarchy_bench.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/global/global_place_driver.h"
#include "placement/global/ml_spreading.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/quadratic/qp_index.h"
#include "placement/run_clock.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "shell/shell_state.h"

namespace {

std::vector<hashref> cells;
std::vector<std::pair<double, double>> start;

// The copy (0-7) a cell belongs to from its instance name, "\uK." after the module path
// ("big/\u3._1234_"); -1 for a cell outside the copies.
int copy_of(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t i = slash == std::string::npos ? 0 : slash + 1;
  if (name.size() < i + 4 || name[i] != '\\' || name[i + 1] != 'u' || name[i + 2] < '0' || name[i + 2] > '7' ||
      name[i + 3] != '.')
    return -1;
  return name[i + 2] - '0';
}

// Of the nets among the cells of each level-1 cluster, how many and how many of them join more
// than one of its level-0 clusters; the wall seconds the clustering took.
uint64_t clusternets = 0, cutclusternets = 0;
double clusterseconds = 0;

// Level-0 clusters of about 1,000 cells over `group`, counted into the figures above.
std::vector<uint64_t> cluster_group(const std::vector<hashref>& group) {
  const double t0 = wall_clock();
  const std::vector<uint64_t> made = add_connected_level0_mlclusters(group, 1000);
  clusterseconds += wall_clock() - t0;
  std::map<hashref, uint64_t> owner;
  for (uint64_t m : made)
    for (hashref c : mlclusters[0][m].members) owner.emplace(c, m);
  for (const std::vector<uint32_t>& net : nets_among(group)) {
    ++clusternets;
    for (uint32_t i : net) {
      if (owner[group[i]] == owner[group[net.front()]]) continue;
      ++cutclusternets;
      break;
    }
  }
  return made;
}

// False when a copy found no cell: the runs would place a hierarchy of empty clusters.
bool build_copies_hierarchy() {
  mlclusters[0].clear();
  std::vector<std::vector<hashref>> copies(8);
  for (hashref c : cells) {
    const int k = copy_of(design[0].components.name(c));
    if (k >= 0) copies[size_t(k)].push_back(c);
  }
  for (const std::vector<hashref>& copy : copies)
    if (copy.empty()) return false;
  std::vector<std::vector<uint64_t>> children(8);
  for (size_t k = 0; k < 8; ++k) children[k] = cluster_group(copies[k]);
  const uint64_t level0 = mlclusters[0].size();
  for (size_t k = 0; k < 8; ++k) add_level1_mlcluster(children[k]);
  finish_two_level_hierarchy(level0);
  return true;
}

// mem_ctrl (27,228 cells, about one copy of big) on a square core at big's utilisation (72 %),
// scattered at random: level-0 clusters of up to 1,000 cells grown along its nets under one
// level-1 cluster, the shape of one of big's copies.
bool load_mem_ctrl() {
  floorplan_request fp;
  fp.utilisation = 72;
  fp.aspectratio = 1;
  if (!load_epfl_osu018("mem_ctrl") || initialise_floorplan(fp, 0) != 0) return false;
  scatter_at_random(&cells, coreareax[0]);
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  extract_moduleports_connected_components(design[0].topmodule, 0);
  mlclusters[0].clear();
  const std::vector<uint64_t> children = cluster_group(cells);
  const uint64_t level0 = mlclusters[0].size();
  add_level1_mlcluster(children);
  finish_two_level_hierarchy(level0);
  return true;
}

// A 32-bit FNV-1a digest of the cells' final positions (exact in a counter): a speed change
// must leave it as it was.
double positions_digest() {
  uint32_t h = 2166136261u;
  for (hashref c : cells)
    for (double v : {design[0].components[c].x, design[0].components[c].y}) {
      unsigned char b[sizeof v];
      std::memcpy(b, &v, sizeof v);
      for (unsigned char x : b) h = (h ^ x) * 16777619u;
    }
  return double(h);
}

// The design of the process: one per run of the binary (the benches of the other design skip).
enum class fixture { none, big, mem_ctrl };

bool load(fixture f) {
  static fixture loaded = fixture::none;
  static bool ok = false;
  if (loaded != fixture::none) return ok && loaded == f;
  loaded = f;
  QuietStdout quiet;
  if (f == fixture::big) {
    if (!load_big_scattered_with_nets(&cells)) return false;
  } else if (!load_mem_ctrl()) {
    return false;
  }
  for (hashref c : cells) start.emplace_back(design[0].components[c].x, design[0].components[c].y);
  ok = f == fixture::big ? build_copies_hierarchy() : true;
  return ok;
}

// Pin-level HPWL of every cell where it stands, placed or not (the run marks the cells of a
// cluster placed only once their own step has placed them); the placed marks are put back.
double pin_hpwl() {
  if (!moduleportsccp[0]) extract_moduleportsp_connected_components(design[0].topmodule, 0);
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  auto& table = *cccomponenthash[0];
  std::vector<int> states;
  states.reserve(cells.size());
  for (hashref c : cells) {
    states.push_back(table[c].state);
    table[c].state = CC_PLACED;
  }
  const double h = compute_placement_connections_cost_HPWL(0);
  for (size_t i = 0; i < cells.size(); ++i) table[cells[i]].state = states[i];
  return h;
}

// The end of the level-0 clusters in the cluster array.
uint64_t level0_end() { return mlclusterslevels[0].empty() ? mlclusters[0].size() : mlclusterslevels[0][0]; }

// The cells' positions, put back when it goes: the measures below move cells to measure.
class positions_kept {
 public:
  positions_kept() {
    for (hashref c : cells) saved_.emplace_back(design[0].components[c].x, design[0].components[c].y);
  }
  ~positions_kept() {
    for (size_t i = 0; i < cells.size(); ++i) {
      design[0].components[cells[i]].x = saved_[i].first;
      design[0].components[cells[i]].y = saved_[i].second;
    }
  }
  positions_kept(const positions_kept&) = delete;
  positions_kept& operator=(const positions_kept&) = delete;

 private:
  std::vector<std::pair<double, double>> saved_;
};

// What the level step left: the HPWL with the cells where the step left them, the HPWL with
// every cell at the centre of its level-0 cluster's spread box, and how much of the boxes' area
// lies under another box.
struct level_figures {
  double hpwl = 0, boxeshpwl = 0, overlap = 0;
};

level_figures measure_level_step() {
  level_figures f;
  f.hpwl = pin_hpwl();
  auto& all = mlclusters[0];
  const uint64_t level0 = level0_end();
  const positions_kept kept;
  double total = 0, covered = 0;
  for (uint64_t m = 0; m < level0; ++m) {
    const mlclusters_record& a = all[m];
    set_mlcluster_members_location_as_parent_location(m, 0, a.x, a.y);
    total += a.width * a.height;
    for (uint64_t k = m + 1; k < level0; ++k) {
      const mlclusters_record& b = all[k];
      const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
      const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
      if (w > 0 && h > 0) covered += 2 * w * h;
    }
  }
  f.boxeshpwl = pin_hpwl();
  f.overlap = total > 0 ? covered / total : 0;
  return f;
}

// How far the cells are from spread: over a grid of 64 x 64 bins on the core, the cell area
// above each bin's own area, as a fraction of all cell area (0 when no bin is over-full). A
// wirelength means little without it: cells heaped on each other have short nets.
double cell_overflow() {
  constexpr int kBins = 64;
  const double x0 = corexoffset[0], y0 = coreyoffset[0];
  const double bw = coreareax[0] / kBins, bh = coreareay[0] / kBins;
  std::vector<double> demand(kBins * kBins, 0.0);
  double total = 0;
  for (hashref c : cells) {
    const ComponentRec& r = design[0].components[c];
    const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot);
    if (!cell) continue;
    total += cell->width * cell->height;
    const int i0 = std::max(0, int((r.x - x0) / bw)), i1 = std::min(kBins - 1, int((r.x + cell->width - x0) / bw));
    const int j0 = std::max(0, int((r.y - y0) / bh)), j1 = std::min(kBins - 1, int((r.y + cell->height - y0) / bh));
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) {
        const double w = std::min(r.x + cell->width, x0 + (i + 1) * bw) - std::max(r.x, x0 + i * bw);
        const double h = std::min(r.y + cell->height, y0 + (j + 1) * bh) - std::max(r.y, y0 + j * bh);
        if (w > 0 && h > 0) demand[size_t(i * kBins + j)] += w * h;
      }
  }
  double over = 0;
  for (double d : demand) over += std::max(0.0, d - bw * bh);
  return total > 0 ? over / total : 0;
}

// The HPWL with every cell of a level-0 cluster at the mean of its cells' positions (those put
// back after): what the clusters as single points cost on the placement given.
double hpwl_at_cluster_means() {
  const auto& all = mlclusters[0];
  const uint64_t level0 = level0_end();
  const positions_kept kept;
  for (uint64_t m = 0; m < level0; ++m) {
    const std::vector<hashref>& members = all[m].members;
    if (members.empty()) continue;
    double x = 0, y = 0;
    for (hashref c : members) x += design[0].components[c].x, y += design[0].components[c].y;
    x /= double(members.size());
    y /= double(members.size());
    for (hashref c : members) design[0].components[c].x = x, design[0].components[c].y = y;
  }
  return pin_hpwl();
}

void run_place(benchmark::State& state, fixture which) {
  if (!load(which)) {
    state.SkipWithError("the design not found in the shared data (or big's eight copies not found in it), or "
                        "another design loaded first");
    return;
  }
  double seconds = 0, hpwl = 0, iohpwl = 0, digest = 0, overflow = 0, clusteredhpwl = 0;
  level_figures level;
  uint64_t bad = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < cells.size(); ++i) {
      design[0].components[cells[i]].x = start[i].first;
      design[0].components[cells[i]].y = start[i].second;
    }
    QuietStdout quiet;
    const double t0 = wall_clock();
    int ok = 0;
    if (state.range(0) == 0) {
      ok = global_place_top(4, 3, 100, 1, 0, 1, 1, 0, 0, 0, 0);
    } else {
      mlplace_options o;
      o.solver = 4;
      o.gradient = 3;
      // 2 and 3: the scopes of each level side by side, on 1 and on 8 threads.
      o.parallel = state.range(0) >= 2;
      o.phase = o.parallel ? 12 : 9;
      // The serial run stops after each step to let the level step be measured (outside the
      // timed figure only in the sense that it is a small part of it).
      bool first = true;
      if (!o.parallel)
        o.legalise = [&](const std::vector<uint64_t>&) {
          if (first && currentMLGPlevel != -2) level = measure_level_step();
          first = false;
          return true;
        };
      const int savedthreads = maxthreads;
      if (o.parallel) maxthreads = state.range(0) == 2 ? 1 : 8;
      ok = global_mlplace_run(o, 0);
      maxthreads = savedthreads;
    }
    seconds = wall_clock() - t0;
    if (!ok) state.SkipWithError("the run failed");
    digest = positions_digest();
    hpwl = pin_hpwl();
    iohpwl = IOHPWL;
    overflow = cell_overflow();
    if (state.range(0) == 0) clusteredhpwl = hpwl_at_cluster_means();
    if (state.range(0) >= 1) bad = members_outside_parents();
  }
  state.counters["seconds"] = seconds;
  state.counters["HPWL_um"] = hpwl;
  state.counters["IO_HPWL_um"] = iohpwl;
  state.counters["overflow"] = overflow;
  if (state.range(0) == 0) state.counters["cluster_means_HPWL_um"] = clusteredhpwl;
  if (state.range(0) == 1) {
    state.counters["level_HPWL_um"] = level.hpwl;
    state.counters["level_boxes_HPWL_um"] = level.boxeshpwl;
    state.counters["level_box_overlap"] = level.overlap;
  }
  state.counters["outside_parent"] = double(bad);
  state.counters["cluster_cut_nets"] = clusternets ? double(cutclusternets) / double(clusternets) : 0;
  state.counters["cluster_seconds"] = clusterseconds;
  state.counters["positions_digest"] = digest;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

// The four runs of a design, each once: 0 flat, 1 multi-level, 2 and 3 parallel multi-level.
void place_runs(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();
}

void BM_GlobalPlaceBigOsu018(benchmark::State& state) { run_place(state, fixture::big); }
BENCHMARK(BM_GlobalPlaceBigOsu018)->Apply(place_runs);

// The same runs on mem_ctrl (one run of the binary places one design: filter by name).
void BM_GlobalPlaceMemCtrlOsu018(benchmark::State& state) { run_place(state, fixture::mem_ctrl); }
BENCHMARK(BM_GlobalPlaceMemCtrlOsu018)->Apply(place_runs);

}  // namespace

TALVO_BENCHMARK_MAIN();
