// Multi-level against flat global placement on the EPFL "big" netlist (OSU 0.18 um, 3000 x 3000
// um core), all from the same random start (seed 1) with CG (solver 4) and FFTW smoothing: Arg 0
// flat global_place, Arg 1 global_mlplace, Args 2 and 3 global_mlplace_MT at 1 and 8 threads,
// Args 4-6 the runs of 1-3 with the level step's grid set to 64 x 64 bins (mlglobalscopebinnumx/y,
// put back to unset after the run).
// The hierarchy: the netlist's eight copies (\u0. .. \u7.) as level-1 clusters, each over
// level-0 clusters of about 1,000 of its cells cut along their nets by recursive min-cut
// bisection (add_connected_level0_mlclusters); cells outside the copies stay bare.
// BM_GlobalPlaceBigExtractedOsu018 makes them over the hierarchy extract_mlclusters builds.
// BM_GlobalPlaceMemCtrlOsu018 makes the same runs on mem_ctrl (27,228 cells, about one copy) at
// big's utilisation, its level-0 clusters under one level-1 cluster: seconds to iterate on.
// Counters: wall seconds of the run; pin-level HPWL (um) and its top-level-pin part; the
// overflow (cell area above the bins' own on a 64 x 64 grid over all cell area: a wirelength
// means little for cells heaped on each other); the share of the nets among a level-1
// cluster's cells that join two of its level-0 clusters, and the clustering's seconds; members
// outside their parents' boxes; a digest of the positions. The flat run also gives the HPWL
// with every level-0 cluster's cells at their mean (the clusters as points on the flat
// placement), the serial multi-level runs the HPWL after their level step, the same with the
// cells at their boxes' centres, and the boxes' overlap (area under another box over all).
// Figures (wall s / process CPU s, HPWL against flat, overflow; no member outside its box in any
// multi-level run):
//   big, load 8-16: 9.8 % of the nets cut, clustering 11 s. Flat 118.5 s, 26.07e6 um, 0.03;
//   the clusters as points 0.82x. Default level grid (15 x 15): global_mlplace 172.2 s, 0.87x,
//   0.75 (boxes overlapping 5.5x their area); 8 threads 34.8 s, 0.88x, 0.75. Grid 64:
//   global_mlplace 164.3 / 229 s, 1.03x, 0.38 (overlap 1.35x, all 100 level passes used);
//   8 threads 24.4 / 74.6 s, 1.04x (27.24e6 um), 0.38.
//   mem_ctrl, load 16: 9.2 % cut. Flat 7.0 / 10.6 s, 3.05e6 um, 0.09; as points 0.66x. Default
//   grid (5 x 5): global_mlplace 13.1 s, 0.63x, 0.94 (overlap 24.6x); 1 and 8 threads 8.2 and
//   4.4 s, 0.68x, 0.94. Grid 64: global_mlplace 11.7 / 17.1 s, 0.96x, 0.29 (overlap 0.79x, the
//   step ends at its overlap bound after 53 passes); 1 and 8 threads 7.6 and 3.5 s, 0.97x, 0.29,
//   the same digest at both. Grid 32: 0.29, 1.00x; 16: 0.58, 0.80x.
// Why the default grid does not spread: a level's grid has the square root of its object count
// in bins (5 x 5 bins of 212 um for mem_ctrl's 28 boxes of about 200 um), and the bound-to-bound
// rounds leave every box within 1 um of the core's centre, inside the middle bin. The smoothed
// density's slopes are per bin step and sampled over each box's bins: here the middle bin's
// alone, near zero at the top of a symmetric heap (0.02 on average; 3.7 in the bins around it).
// A solve moves an object by at most its slope in um however large its weight grows, so the
// boxes move 0.02 um a pass while quality control doubles the weights every pass. The flat loop
// does the same on 165 x 165 bins of 6.4 um, where the heap spans many bins and the slopes start
// at 650; on a 64 x 64 level grid the boxes leave the heap within 15 passes.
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
#include "placement/clustering/coarsening.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/global/global_place_driver.h"
#include "placement/global/loop_parameters.h"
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
    for (hashref c : mlclusters[0][m].component_members()) owner.emplace(c, m);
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

// big's hierarchy as extract_mlclusters builds it (coarsening by net affinity with the default
// parameters), its seconds in cluster_seconds.
bool build_extracted_hierarchy() {
  const double t0 = wall_clock();
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  if (moduleportspmhash[0].none()) moduleportspmhash[0] = design[0].topmodule;
  if (!moduleportsccp[0]) extract_moduleportsp_connected_components(design[0].topmodule, 0);
  std::vector<net_entry> nets;
  get_largest_size_nets(nets, 0);
  create_mlclusters(nets, 0);
  clusterseconds = wall_clock() - t0;
  return !mlclusters[0].empty();
}

// The design of the process: one per run of the binary (the benches of the other design skip).
enum class fixture { none, big, big_extracted, mem_ctrl };

bool load(fixture f) {
  static fixture loaded = fixture::none;
  static bool ok = false;
  if (loaded != fixture::none) return ok && loaded == f;
  loaded = f;
  QuietStdout quiet;
  if (f == fixture::big || f == fixture::big_extracted) {
    if (!load_big_scattered_with_nets(&cells)) return false;
  } else if (!load_mem_ctrl()) {
    return false;
  }
  for (hashref c : cells) start.emplace_back(design[0].components[c].x, design[0].components[c].y);
  ok = f == fixture::big ? build_copies_hierarchy() : f == fixture::big_extracted ? build_extracted_hierarchy() : true;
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
    const std::vector<hashref> members = all[m].component_members();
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
  // Args 4-6: the runs of 1-3 with the level step's grid set to 64 x 64 bins.
  const int64_t run = state.range(0) > 3 ? state.range(0) - 3 : state.range(0);
  const int64_t levelgrid = state.range(0) > 3 ? 64 : -1;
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
    if (run == 0) {
      ok = global_place_top(4, 3, 100, 1, 0, 1, 1, 0, 0, 0, 0);
    } else {
      mlplace_options o;
      o.solver = 4;
      o.gradient = 3;
      // 2 and 3: the scopes of each level side by side, on 1 and on 8 threads.
      o.parallel = run >= 2;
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
      if (o.parallel) maxthreads = run == 2 ? 1 : 8;
      mlglobalscopebinnumx = mlglobalscopebinnumy = levelgrid;
      ok = global_mlplace_run(o, 0);
      mlglobalscopebinnumx = mlglobalscopebinnumy = -1;
      maxthreads = savedthreads;
    }
    seconds = wall_clock() - t0;
    if (!ok) state.SkipWithError("the run failed");
    digest = positions_digest();
    hpwl = pin_hpwl();
    iohpwl = IOHPWL;
    overflow = cell_overflow();
    if (run == 0) clusteredhpwl = hpwl_at_cluster_means();
    if (run >= 1) bad = members_outside_parents();
  }
  state.counters["seconds"] = seconds;
  state.counters["HPWL_um"] = hpwl;
  state.counters["IO_HPWL_um"] = iohpwl;
  state.counters["overflow"] = overflow;
  if (run == 0) state.counters["cluster_means_HPWL_um"] = clusteredhpwl;
  if (run == 1) {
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

// The runs of a design, each once: 0 flat, 1 multi-level, 2 and 3 parallel multi-level on 1 and
// 8 threads, 4-6 as 1-3 with the level grid of 64 x 64 bins.
void place_runs(benchmark::internal::Benchmark* b) {
  b->DenseRange(0, 6)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();
}

void BM_GlobalPlaceBigOsu018(benchmark::State& state) { run_place(state, fixture::big); }
BENCHMARK(BM_GlobalPlaceBigOsu018)->Apply(place_runs);

// The same runs on big over the hierarchy extract_mlclusters builds (filter by name).
void BM_GlobalPlaceBigExtractedOsu018(benchmark::State& state) { run_place(state, fixture::big_extracted); }
BENCHMARK(BM_GlobalPlaceBigExtractedOsu018)->Apply(place_runs);

// The same runs on mem_ctrl (one run of the binary places one design: filter by name).
void BM_GlobalPlaceMemCtrlOsu018(benchmark::State& state) { run_place(state, fixture::mem_ctrl); }
BENCHMARK(BM_GlobalPlaceMemCtrlOsu018)->Apply(place_runs);

}  // namespace

TALVO_BENCHMARK_MAIN();
