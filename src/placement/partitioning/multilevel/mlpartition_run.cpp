#include "placement/partitioning/multilevel/mlpartition_run.h"

#include <omp.h>
#include <tcl.h>

#include <cstdint>
#include <vector>

#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/kway/area_balance.h"
#include "placement/partitioning/kway/kway_level.h"
#include "placement/partitioning/kway/kway_pass.h"
#include "placement/partitioning/kway/unfold.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"

namespace {

// What the run changes of the parameters: put back at its end, the gain counting only when the
// run failed (a finished optimisation step leaves it at 0 by design).
struct saved_strategies {
  int fs;
  int heapsize, movable, gains;
  bool failed = true;
  explicit saved_strategies(int step)
      : fs(step),
        heapsize(mlobjectkwaypartheapsizestartegy[step]),
        movable(movablemlobjectsstrategy[step]),
        gains(mlobjectkwaypartgaincalculationtype[step]) {}
  ~saved_strategies() {
    mlobjectkwaypartheapsizestartegy[fs] = heapsize;
    movablemlobjectsstrategy[fs] = movable;
    if (failed) mlobjectkwaypartgaincalculationtype[fs] = gains;
    clear_unfolded_mlobjects(fs);
  }
};

// Both cut sizes of the current mlpartitions, as last counted.
struct cut_counts {
  bool counted = false, nets = false;
  uint64_t netshoc = 0, netscoc = 0, hoc = 0, coc = 0;
};

void print_cutsizes(const cut_counts& c) {
  if (c.nets) print_info("INFO: Nets Based Multi-Level Partitions Cutsize: HOC %ld, COC %ld\n", (long)c.netshoc,
                         (long)c.netscoc);
  print_info("INFO: Multi-Level Partitions Cutsize: HOC %ld, COC %ld\n", (long)c.hoc, (long)c.coc);
}

// Counts and prints both cut sizes; `kept` holds them for a later line that repeats them. False
// after the ERROR line of a component whose mlobject the level's lookup does not hold: the
// mlpartitions no longer describe the level, and the run cannot go on over them.
[[nodiscard]] bool report_cutsizes(int fs, cut_counts* kept = nullptr) {
  cut_counts c;
  c.counted = true;
  c.nets = extract_mlpartitions_nets_based_cutsize(c.netshoc, c.netscoc, fs);
  if (!c.nets) return false;
  extract_mlpartitions_cutsize(c.hoc, c.coc, fs);
  print_cutsizes(c);
  if (kept) *kept = c;
  return true;
}

struct level_list {
  std::vector<uint64_t> ids;
  double area = 0;
  void take(int level, int fs) {
    ids.clear();
    area = 0;
    get_level_mlobjects(ids, area, level, fs);
  }
};

// The area balance of the current level's mlobjects (`list`) with the movable mlobjects of
// `strategy`.
bool balance_areas(const level_list& list, int strategy, double& arearatio, int fs) {
  print_info("INFO: Optimizing mlpartitions area ratio\n");
  std::vector<uint64_t> movable;
  uint64_t count = 0, found = 0;
  const int kept = movablemlobjectsstrategy[fs];
  movablemlobjectsstrategy[fs] = strategy;
  get_kwaypartitioning_level_movable_objects(EFFORT_CUSTOM, movable, count, found, fs);
  movablemlobjectsstrategy[fs] = kept;
  return optimise_mlpartitions_area_balance(list.ids, list.ids.size(), movable, count, arearatio, fs) == 1;
}

void print_too_few_level0_mlobjects(int k) {
  print_error("ERROR: Can not perform recursive bipartitioning at level 0: too few mlobjects for %d partitions!\n", k);
}

}  // namespace

bool level0_holds_partitions(int k, int fs) {
  if (k >= 0 && uint64_t(k) <= mlobjects_level_size(0, fs)) return true;
  print_too_few_level0_mlobjects(k);
  return false;
}

namespace {

// Bipartition attempts from the current partitioning level down while a level cannot hold k
// mlpartitions. False after the ERROR line.
bool bipartition(int k, bool announce, int verbose, double& arearatio, int fs) {
  for (;;) {
    const int L = mlobjectsmlpartitioninglevel[fs];
    level_list list;
    list.take(L, fs);
    if (announce) print_info("INFO: Performing Recursive Bi-partitioning in level %lu\n", (unsigned long)L);
    const uint64_t r = recursive_bipartition(list.ids, uint64_t(k), L, verbose, arearatio, list.area, fs);
    if (r == uint64_t(-1)) return false;
    if (r != uint64_t(-2)) return true;
    // Below level 0 there is nothing left to try.
    if (L == 0) {
      print_too_few_level0_mlobjects(k);
      return false;
    }
    print_warning("WARNING: Can not perform recursive bipartitioning at level %d proceeding into the previous level %d\n",
                  L, L - 1);
    mlobjectsmlpartitioninglevel[fs] = L - 1;
  }
}

bool kway_pass(level_list& list, std::vector<uint64_t>& movable, uint64_t count, int verbose, double& arearatio,
               int performance, int fs) {
  return mlobjectskwaypartition(list.ids, list.ids.size(), movable, count, verbose, arearatio, mlkwaypartarearatio[fs],
                                mlkwaypartarearatioerrorthreshold[fs], performance, fs) != -1;
}

// The optimisation step after the direct mode: two k-way passes, per connection and per split net.
bool direct_optimisation(int verbose, int performance, int effort, double& arearatio, int fs) {
  print_info("INFO: optimisation Step Starts\n");
  level_list list;
  list.take(0, fs);
  std::vector<uint64_t> movable;
  uint64_t count = 0, found = 0;
  if (get_kwaypartitioning_level_movable_objects(effort, movable, count, found, fs) == -1) return false;
  if (get_kwaypartitioning_level_timeout_value(effort, fs) == -1) return false;
  const double start = omp_get_wtime();
  const int heapsize = mlobjectkwaypartheapsizestartegy[fs];
  mlobjectkwaypartheapsizestartegy[fs] = 1;
  if (!kway_pass(list, movable, count, verbose, arearatio, performance, fs)) return false;
  mlobjectkwaypartgaincalculationtype[fs] = 1;
  mlobjectkwaypartheapsizestartegy[fs] = 0;
  if (!kway_pass(list, movable, count, verbose, arearatio, performance, fs)) return false;
  mlobjectkwaypartgaincalculationtype[fs] = 0;
  mlobjectkwaypartheapsizestartegy[fs] = heapsize;
  if (performance == 0 && !report_cutsizes(fs)) return false;
  print_report("REPORT: Partitioning optimisation Step CPU Time = %.3f sec\n", omp_get_wtime() - start);
  return true;
}

// One level reached by unfolding: its bounds, the area balance, then a k-way pass when enough
// mlobjects may move.
bool refine_level(int L, int verbose, int effort, double& arearatio, cut_counts& last, int fs) {
  const double start = omp_get_wtime();
  level_list list;
  list.take(L, fs);
  const uint64_t n = list.ids.size();
  mlpartitioninglevelmlobjectslowerbound[fs] = uint64_t(0.1 * double(n));
  mlpartitioninglevelmlobjectsupperbound[fs] = uint64_t(0.8 * double(n));
  if (!balance_areas(list, 4, arearatio, fs)) return false;
  std::vector<uint64_t> movable;
  uint64_t count = 0, found = 0;
  if (get_kwaypartitioning_level_movable_objects(effort, movable, count, found, fs) == -1) return false;
  print_info("INFO: Considerable mlobjects %lu, Movable mlobjects %lu, Found Movable mlobjects %lu\n", (unsigned long)n,
             (unsigned long)count, (unsigned long)found);
  if (get_kwaypartitioning_level_heap_size_strategy(effort, fs) == -1) return false;
  if (get_kwaypartitioning_level_timeout_value(effort, fs) == -1) return false;
  const uint64_t bound = mlpartitioninglevelmlobjectslowerbound[fs];
  if (bound < count) {
    print_info("INFO: Performing k-way partitioning in level %lu\n", (unsigned long)L);
    if (!kway_pass(list, movable, count, verbose, arearatio, 0, fs)) return false;
    clear_unfolded_mlobjects(fs);
  } else if (bound > count) {
    print_info("INFO: Skip level %lu because the movable objects are too few (%lu / %lu)\n", (unsigned long)L,
               (unsigned long)count, (unsigned long)n);
  }
  if (!report_cutsizes(fs, &last)) return false;
  print_report("REPORT: K-way Partitioning CPU Time = %.3f sec\n", omp_get_wtime() - start);
  print_divider_line();
  return true;
}

// The optimisation step of the level-by-level mode: one pass per split net over the cut.
bool levels_optimisation(int verbose, int effort, double& arearatio, cut_counts& last, int fs) {
  print_info("INFO: optimisation Step Starts\n");
  const double start = omp_get_wtime();
  const int heapsize = mlobjectkwaypartheapsizestartegy[fs];
  mlobjectkwaypartgaincalculationtype[fs] = 1;
  mlobjectkwaypartheapsizestartegy[fs] = 1;
  level_list list;
  list.take(0, fs);
  std::vector<uint64_t> movable;
  uint64_t count = 0, found = 0;
  const int kept = movablemlobjectsstrategy[fs];
  movablemlobjectsstrategy[fs] = 1;
  get_kwaypartitioning_level_movable_objects(EFFORT_CUSTOM, movable, count, found, fs);
  movablemlobjectsstrategy[fs] = kept;
  if (get_kwaypartitioning_level_timeout_value(effort, fs) == -1) return false;
  const bool passed = kway_pass(list, movable, count, verbose, arearatio, 0, fs);
  mlobjectkwaypartheapsizestartegy[fs] = heapsize;
  if (!passed) return false;
  mlobjectkwaypartgaincalculationtype[fs] = 0;
  if (!report_cutsizes(fs, &last)) return false;
  print_report("REPORT: Partitioning optimisation Step CPU Time = %.3f sec\n", omp_get_wtime() - start);
  print_divider_line();
  return true;
}

bool direct_run(int k, int verbose, int performance, int effort, double& arearatio, int fs) {
  const double total = omp_get_wtime(), start = total;
  if (!bipartition(k, false, verbose, arearatio, fs)) return false;
  if (performance == 0 && !report_cutsizes(fs)) return false;
  print_report("REPORT: Recursive Bi-Partitioning CPU Time = %.3f sec\n", omp_get_wtime() - start);
  level_list list;
  list.take(mlobjectsmlpartitioninglevel[fs], fs);
  if (!balance_areas(list, 4, arearatio, fs)) return false;
  if (performance == 0 && !report_cutsizes(fs)) return false;
  if (unfold_mlpartitions(0, fs) == 0) return false;
  mlobjectsmlpartitioninglevel[fs] = 0;
  if (postmlpartitioningoptimisationstep[fs] == 1 && !direct_optimisation(verbose, performance, effort, arearatio, fs))
    return false;
  print_report("REPORT: Total Partitioning CPU Time = %.3f sec\n", omp_get_wtime() - total);
  return true;
}

bool levels_run(int k, int verbose, int effort, double& arearatio, int fs) {
  const double total = omp_get_wtime();
  // Every step ends with the count of the cut it leaves, so the closing line repeats the last.
  cut_counts last;
  if (mlobjectsmlpartitioninglevel[fs] >= 0) {
    const double start = omp_get_wtime();
    if (!bipartition(k, true, verbose, arearatio, fs)) return false;
    if (!report_cutsizes(fs)) return false;
    print_report("REPORT: Recursive Bi-Partitioning CPU Time = %.3f sec\n", omp_get_wtime() - start);
    level_list list;
    list.take(mlobjectsmlpartitioninglevel[fs], fs);
    if (!balance_areas(list, 1, arearatio, fs)) return false;
    if (!report_cutsizes(fs, &last)) return false;
    print_divider_line();
    for (int L = mlobjectsmlpartitioninglevel[fs]; L > 0; --L) {
      if (unfold_mlpartitions(L - 1, fs) == 0) return false;
      clear_mlobjectsCCs_last_level(fs);
      mlobjectsmlpartitioninglevel[fs] = L - 1;
      if (!refine_level(L - 1, verbose, effort, arearatio, last, fs)) return false;
    }
  }
  if (postmlpartitioningoptimisationstep[fs] == 1 && mlobjectkwaypartgaincalculationtype[fs] == 0 &&
      !levels_optimisation(verbose, effort, arearatio, last, fs))
    return false;
  print_report("REPORT: Total Partitioning CPU Time = %.3f sec\n", omp_get_wtime() - total);
  if (last.counted)
    print_cutsizes(last);
  else if (!report_cutsizes(fs))
    return false;
  return true;
}

}  // namespace

int run_orvel_mlpartitioning(int k, int level, bool direct, int verbose, int performance, int effort, int fs) {
  saved_strategies saved(fs);
  // The cut counts after every step read the same nets.
  const mlpartitions_cut_scope cuts(fs);
  mlobjectsmlpartitioninglevel[fs] = level;
  const int levels = mlobjects_levels(fs);
  double arearatio = 0;
  const bool done = direct ? direct_run(k, verbose, performance, effort, arearatio, fs)
                           : levels_run(k, verbose, effort, arearatio, fs);
  if (!done) {
    // A failed run leaves no mlpartitions behind, and the graph with the levels it had.
    clear_mlpartitions(fs);
    if (mlobjects_levels(fs) != levels) create_mlobjectsCCs(fs);
    return TCL_ERROR;
  }
  saved.failed = false;
  // In 2.5D and 3D designs the mlpartition of a component is its tier.
  if ((currentvintegrationmode == VINTEGRATION_25D || currentvintegrationmode == VINTEGRATION_3D) &&
      componenttierhash.exists()) {
    design[fs].components.for_each([&](hashref c, const auto&) {
      if (c.bucket < componenttierhash.bucketcount() && c.slot < componenttierhash.depth(c.bucket))
        componenttierhash[c] = int(get_component_mlpartition(c, fs));
    });
  }
  return TCL_OK;
}
