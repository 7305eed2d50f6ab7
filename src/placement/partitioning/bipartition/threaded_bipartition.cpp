// The recursive bipartition with its nodes split side by side, each as soon as its parent is.
// Each worker splits a node on its own private bipartition tables, so a node's split reads and writes
// exactly what the one-thread driver's would: the mlpartitions, cut and ratio are the same at any
// thread count.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <functional>
#include <memory>
#include <vector>

#include "placement/clustering/mlclustering_parameters.h"
#include "placement/partitioning/bipartition/bipartition_state.h"
#include "placement/partitioning/bipartition/bipartition_tree.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "placement/partitioning/partition_fixes.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

constexpr uint64_t FAIL = ~uint64_t(0), TOOFEW = ~uint64_t(0) - 1;

// The level ranges a split took for scaled heap values, from the tables it ran on.
struct scaled_ranges {
  int64_t gain[2] = {0, 0};
  double area[2] = {0, 0}, timing[2] = {0, 0}, userdefined[2] = {0, 0};
  void take(int fs) {
    gain[0] = minimumlevelgain[fs], gain[1] = maximumlevelgain[fs];
    area[0] = minimumlevelarea[fs], area[1] = maximumlevelarea[fs];
    timing[0] = minimumleveltimingweight[fs], timing[1] = maximumleveltimingweight[fs];
    userdefined[0] = minimumleveluserdefinedweight[fs], userdefined[1] = maximumleveluserdefinedweight[fs];
  }
  void give(int fs) const {
    minimumlevelgain[fs] = gain[0], maximumlevelgain[fs] = gain[1];
    minimumlevelarea[fs] = area[0], maximumlevelarea[fs] = area[1];
    minimumleveltimingweight[fs] = timing[0], maximumleveltimingweight[fs] = timing[1];
    minimumleveluserdefinedweight[fs] = userdefined[0], maximumleveluserdefinedweight[fs] = userdefined[1];
  }
};

// What the split of one node leaves for the driver's bookkeeping.
struct node_outcome {
  uint64_t result = 0;  // the node's cut, FAIL or TOOFEW
  bool split = false;   // false: nothing to split, or an empty side allowed through
  double area0 = 0, area1 = 0;
  scaled_ranges ranges;
};

// Points the calling thread at its private tables for the length of one node.
struct tables_of_thread {
  explicit tables_of_thread(bipartition_tables& t) { thread_bipartition_tables = &t; }
  ~tables_of_thread() { thread_bipartition_tables = nullptr; }
};

using pin_map = decltype(fixed_partitions(0));

node_outcome split_node(uint64_t i, int verbose, const pin_map& pins, int fs) {
  auto& tree = recursivebipartitiontree[fs];
  node_outcome out;
  if (tree[i].partitioned != 1) return out;
  const double began = omp_get_wtime();
  auto& list = mlobjectbipartlist[fs];
  const uint64_t offset = mlobjects_level_offset(mlobjectsmlpartitioninglevel[fs], fs);
  if (list.size() != mlobjects_level_size(mlobjectsmlpartitioninglevel[fs], fs)) init_mlobjectbipartlist(fs);
  const int initial = random_partition_mlobjectbipartlist(tree[i].mlobjects, out.area0, out.area1, i, fs,
                                                          tree[i].areabalance);
  if (initial == -1) {
    print_plain("INFO: Recursive bi-partitioning node %d finished with error in %lf sec\n", int(i),
                omp_get_wtime() - began);
    out.result = FAIL;
    return out;
  }
  if (initial == -2) {
    if (!allowemptypartitions[fs]) out.result = TOOFEW;
    return out;
  }
  out.split = true;
  for (uint64_t m : tree[i].mlobjects) {
    list[m].considered = 1;
    list[m].movable = 1;
  }
  if (!pins.empty())
    for (uint64_t m : tree[i].mlobjects) {
      const mlobjectsccs_record& r = mlobjectsCCs[fs].records[offset + m];
      if (r.type != MLOBJECT_COMPONENT) continue;
      auto it = pins.find(hashref{r.id.first, r.id.slot});
      if (it != pins.end() && it->second >= tree[i].mostlhspartition && it->second <= tree[i].mostrhspartition)
        list[m].movable = 0;
    }
  std::vector<uint64_t> left, right;
  const uint64_t cut = mlobjectsbipartition(i, tree[i].mlobjects, tree[i].IOsincluded, left, tree[i].areabalance,
                                            right, out.area0, out.area1, verbose, fs);
  out.ranges.take(fs);
  if (cut == FAIL) {
    print_error("ERROR: Unable to finish bipartitioning optimisation in thread %d\n", omp_get_thread_num());
    out.result = FAIL;
    return out;
  }
  tree[2 * i + 1].mlobjects = std::move(left);
  tree[2 * i + 2].mlobjects = std::move(right);
  if (!allowemptypartitions[fs] && (out.area0 == 0 || out.area1 == 0)) {
    print_error("ERROR: Zero area partition created\n");
    out.result = FAIL;
    return out;
  }
  // The node's records go back to rest with no gains: the next node this thread splits then
  // finds the same tables whichever nodes the thread split before, so the level ranges of the
  // scaled heap values come from its own mlobjects only.
  auto& rested = mlobjectbipartlist[fs];  // the FM pass may have rebuilt the list
  for (uint64_t m : tree[i].mlobjects) {
    mlobjectbipartlist_record& r = rested[m];
    r.considered = 0;
    r.movable = 0;
    r.gain = r.weightedgain = 0;
    r.timinggain = r.userdefinedgain = 0;
  }
  std::vector<uint64_t>().swap(tree[i].mlobjects);
  out.result = cut;
  return out;
}

// Gives the children of a split node their areas, as the one-thread driver does after each
// split: a child with area takes part, one without does not.
void settle_children(uint64_t i, const node_outcome& o, int fs) {
  auto& tree = recursivebipartitiontree[fs];
  const double areas[2] = {o.area0, o.area1};
  for (int side = 0; side < 2; ++side) {
    recursivebipartitiontree_record& child = tree[2 * i + 1 + uint64_t(side)];
    if (areas[side] == 0) child.partitioned = 0;
    else {
      child.partitioned = 1;
      child.area = areas[side];
      child.IOsincluded = 0;
    }
  }
}

}  // namespace

uint64_t recursive_bipartition_MT(std::vector<uint64_t>& mlobjects, uint64_t k, int level, int verbose,
                                  double& arearatio, double totalarea, int fs) {
  if (!start_recursive_bipartition(mlobjects, k, level, totalarea, fs)) return TOOFEW;
  auto& tree = recursivebipartitiontree[fs];
  const uint64_t internal = k >= 2 ? k - 1 : 0;
  // No more nodes than the internal ones are ever split at once.
  const int threads = int(std::min<uint64_t>(uint64_t(std::max(1, maxthreads)), std::max<uint64_t>(internal, 1)));
  std::vector<std::unique_ptr<bipartition_tables>> tables(static_cast<size_t>(threads));
  for (auto& t : tables) t = std::make_unique<bipartition_tables>();
  // Each worker makes its level-sized tables on its own thread, all at once: made by its first
  // node instead, a depth's nodes would wait for their pages one worker after the other.
  // The root's split packs the connections of the whole level, a node below it about half.
  uint64_t connections = 0;
  {
    const uint64_t offset = mlobjects_level_offset(mlobjectsmlpartitioninglevel[fs], fs);
    const uint64_t size = mlobjects_level_size(mlobjectsmlpartitioninglevel[fs], fs);
    const auto& successors = mlobjectsCCs[fs].records;
    const auto& predecessors = mlobjectsCCsaux[fs].records;
    for (uint64_t m = offset; m < offset + size; ++m)
      connections += (m < successors.size() ? successors[m].ccs.size() : 0) +
                     (m < predecessors.size() ? predecessors[m].ccs.size() : 0);
  }
#pragma omp parallel num_threads(threads)
  {
    const int t = omp_get_thread_num();
    const tables_of_thread own(*tables[size_t(t)]);
    prepare_mlobjectbipart_tables(fs, t == 0 ? connections : connections / 2);
  }
  const pin_map pins = fixed_partitions(fs);
  std::vector<node_outcome> outcomes(internal);
  std::atomic<int> failed{0}, empty{0};
  // One node's split on the calling thread's tables; its children's areas set. True when the
  // children may be split in turn.
  auto run = [&](uint64_t i, bipartition_tables& own_tables) {
    if (failed.load() || empty.load()) return false;
    node_outcome& o = outcomes[i];
    {
      const tables_of_thread own(own_tables);
      o = split_node(i, verbose, pins, fs);
    }
    if (o.result == FAIL) {
      print_plain("ERROR: Recursive bipartitioning Failed\n");
      failed.store(1);
      return false;
    }
    if (o.result == TOOFEW) {
      empty.store(1);
      return false;
    }
    if (tree[i].partitioned == 1) settle_children(i, o, fs);
    return true;
  };
  // A node's split depends on its own mlobjects only, and every thread's tables are left as it
  // found them: a node may be split as soon as its parent is, on any thread, without waiting for
  // the rest of its parent's depth. The root runs on this thread, outside a parallel region, so
  // that the sorts inside its split get the threads a nested region would not.
  std::function<void(uint64_t)> spawn = [&](uint64_t i) {
    // A child task is created only after this node's tables are released: a thread may run
    // the child at the creation point, on those same tables.
    if (!run(i, *tables[size_t(omp_get_thread_num())])) return;
    for (uint64_t c = 2 * i + 1; c <= 2 * i + 2; ++c)
      if (c < internal && tree[c].partitioned == 1) {
#pragma omp task firstprivate(c) shared(spawn)
        spawn(c);
      }
  };
  if (internal > 0 && run(0, *tables[0]) && internal > 1) {
#pragma omp parallel num_threads(threads)
#pragma omp single
    for (uint64_t c = 1; c <= 2; ++c)
      if (c < internal && tree[c].partitioned == 1) {
#pragma omp task firstprivate(c) shared(spawn)
        spawn(c);
      }
  }
  if (failed.load() || empty.load()) {
    release_recursive_bipartition_driver(fs);
    return failed.load() ? FAIL : TOOFEW;
  }
  // The cut and the leaves' areas in node order, as the one-thread driver walks them.
  uint64_t total = 0, nonempty = k;
  double largest = 0, smallest = DBL_MAX;
  for (uint64_t i = 0; i < internal; ++i) {
    const node_outcome& o = outcomes[i];
    if (tree[i].partitioned != 1) continue;
    if (o.split) total += o.result;
    const double areas[2] = {o.area0, o.area1};
    for (int side = 0; side < 2; ++side) {
      const recursivebipartitiontree_record& child = tree[2 * i + 1 + uint64_t(side)];
      if (areas[side] == 0) nonempty -= child.leaf ? 1 : uint64_t(child.mostrhspartition - child.mostlhspartition + 1);
      else if (child.leaf) {
        largest = std::max(largest, child.area);
        smallest = std::min(smallest, child.area);
      }
    }
  }
  // Later heap values (the area balance's) read the ranges the last split in node order took,
  // as after the one-thread driver; the workers took theirs on their own tables.
  if (mlobjectpartheapscaledvalues[fs] == 1)
    for (uint64_t i = internal; i-- > 0;)
      if (tree[i].partitioned == 1 && outcomes[i].split) {
        outcomes[i].ranges.give(fs);
        break;
      }
  tables.clear();
  return finish_recursive_bipartition(k, nonempty, total, largest, smallest, arearatio, fs);
}
