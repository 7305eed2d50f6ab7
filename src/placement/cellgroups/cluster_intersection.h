// How many groups of other clusters a candidate block of a group overlaps, and how far their
// centres lie from it: the cost the first placement of clusters minimises. The candidate's
// shape and origin are arguments, so that a placer can cost it before it commits it; the other
// groups are costed where their records put them.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// A group's block: R rows by C columns at (originx, originy row), columns `xstride` apart and
// rows `ystride` rows apart.
struct cellgroup_block_shape {
  int rows = 0, columns = 0, ystride = 0;
  double xstride = 0, originx = 0;
  int originy = 0;
};

// The number of groups (of every placeable module when `allmodules` is 1, else of the group's
// own module) that the block overlaps, groups of the group's own cluster left out; `distance`
// gets the sum of the centre distances to every costed group. Without the CC table: 0 after
// its ERROR line.
uint64_t compute_group_intersection_cost(hashref module, uint64_t group, const cellgroup_block_shape& shape,
                                         double& distance, int allmodules, int step);

// While one lives, the intersection cost takes every group's widest member, its cluster's widest
// member and its cluster root from a table made once per module, not once per candidate: they
// follow from the membership alone, which a placement run leaves as it is. A Phase I run holds
// one; the partial-placement check then runs once a group per run.
// While a scope lives: the group's cluster root (-1 for none), its cluster's widest and tallest
// member from that table, and true; false when no scope lives.
bool cellgroup_run_cluster_figures(hashref module, uint64_t group, int step, int64_t& root, double& widest,
                                   double& tallest);

class group_extent_cache_scope {
 public:
  explicit group_extent_cache_scope(int step);
  ~group_extent_cache_scope();
  group_extent_cache_scope(const group_extent_cache_scope&) = delete;
  group_extent_cache_scope& operator=(const group_extent_cache_scope&) = delete;

 private:
  bool owner_;
};

// The cost of a candidate as the level-0 search compares candidates, while a Phase I run holds a
// group_block_index_scope: the overlap count from a grid of the groups' blocks and the distance
// sum from sorted centres, each group's block taken once per run (and again when the run places
// it), not once per candidate. The count is the cost's own; the distance sum is exact in steps
// of 2^-20 of x, and compared with another to the last bit of the cost's sum of doubles: where
// the two may round apart, both are measured by the cost itself. Without a scope, the cost.
struct intersection_probe {
  uint64_t count = 0;
  int64_t steps = 0;   // the distance sum in steps of 2^-20
  double bound = 0;    // how far the cost's own sum may lie from it
  bool measured = false;
  double distance = 0;  // the cost's own sum, once measured
  hashref module;
  uint64_t group = 0;
  cellgroup_block_shape shape;
  int allmodules = 0, step = 0;
};
intersection_probe probe_group_intersection(hashref module, uint64_t group, const cellgroup_block_shape& shape,
                                            int allmodules, int step);
// Whether a's distance sum exceeds b's as the cost's doubles compare them.
bool intersection_distance_exceeds(intersection_probe& a, intersection_probe& b);

// A Phase I run: groups' blocks indexed within a group_extent_cache_scope, and the run notes each
// group whose record it changes (nothing else may change a record while it lives).
class group_block_index_scope {
 public:
  group_block_index_scope();
  ~group_block_index_scope();
  group_block_index_scope(const group_block_index_scope&) = delete;
  group_block_index_scope& operator=(const group_block_index_scope&) = delete;

 private:
  bool owner_;
};
void note_group_block_changed(hashref module, uint64_t group, int step);
