// Rows of the quadratic placement systems: every placeable component gets a row of the x and y
// systems, and every level-0 cell group (with its descendant groups: a cluster) a cluster number
// k and the row totalindexedcomponents + k. The tables are made for one run and freed by it.
// Each table keeps the shape it was made with, so clearing it needs no flow step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "placement/placement_threads.h"
#include "shell/messages.h"

struct cellgroup_record;

using QPIndexTable = SideTable<int64_t>;

// Component -> row (-1: none).
extern std::unique_ptr<QPIndexTable> componentindexhash;
// Component -> cluster number of the level-0 group that holds it (-1: none).
extern std::unique_ptr<QPIndexTable> componentclusterindexhash;
extern uint64_t totalindexedcomponents;
extern uint64_t totalindexedgroups;
// Per cluster k: the module that owns its level-0 group (bucket and slot) and the group's index
// among that module's groups.
extern std::vector<uint64_t> level0pmhashlist;
extern std::vector<int> level0pmhashdepthlist;
extern std::vector<uint64_t> level0cellgrouplist;
// Per cluster k, its timing weight.
extern std::vector<double> level0timingweightlist;

// A fresh table shaped like the step's component table, every slot -1 (a live one is released).
void init_componentindexhash(int step);
void clear_componentindexhash();
void init_componentclusterindexhash(int step);
void clear_componentclusterindexhash();
// Numbers the clusters of the step into componentclusterindexhash (which must exist), fills the
// three cluster lists and totalindexedgroups.
void create_componentclusterindexhash(int step);
// Empties the three cluster lists and totalindexedgroups, their count: a later run must not
// take the clusters of a numbering that is gone for its own.
void clear_level0grouplists();
// The level-0 group of cluster k in its module's records; null when k or the group is out of range.
cellgroup_record* level0_group_record(uint64_t k, int step);

// The value of the table for a component; -1 when the table is absent or the slot outside it.
// Inline: the QP passes look a row up for every end of every net. The read-only access does
// the range check once (a slot outside the table or without a record reads the empty -1).
inline int64_t qp_table_value(const QPIndexTable* t, hashref component) {
  return t ? (*t)[component] : int64_t(-1);
}
inline int64_t get_componentindex(hashref component) { return qp_table_value(componentindexhash.get(), component); }
inline int64_t get_componentclusterindex(hashref component) {
  return qp_table_value(componentclusterindexhash.get(), component);
}

// Every numbered component of the step that is in no cluster, with its row:
// f(hashref, row, ComponentRec&). Counts them against totalindexedcomponents (the ERROR line
// on a mismatch, for a table made for other rows); rows beyond the count are skipped.
template <class F>
void for_each_numbered_component(int step, F&& f) {
  uint64_t count = 0;
  const uint64_t n = totalindexedcomponents;
  design[step].components.for_each([&](hashref c, auto& s) {
    const int64_t r = get_componentindex(c);
    if (r < 0 || get_componentclusterindex(c) != -1) return;
    ++count;
    if (uint64_t(r) < n) f(c, uint64_t(r), s.rec);
  });
  if (count != totalindexedcomponents) print_error("ERROR: totalindexedcomponents mismatch\n");
}

// As for_each_numbered_component, with the table's slices on the loop threads (placement_threads.h):
// f(slice, c, r, rec), for an f that writes only what belongs to its component, row and slice;
// the slices in order visit the components in table order.
template <class F>
void for_each_numbered_component_in_slices(int step, uint64_t slices, F&& f) {
  auto& components = design[step].components;
  std::vector<slice_own<uint64_t>> counts(slices);
  const uint64_t n = totalindexedcomponents;
  for_each_sliced(components, slices, [&](uint64_t s, hashref c, auto& slot) {
    const int64_t r = get_componentindex(c);
    if (r < 0 || get_componentclusterindex(c) != -1) return;
    ++counts[s].value;
    if (uint64_t(r) < n) f(s, c, uint64_t(r), slot.rec);
  });
  uint64_t count = 0;
  for (const slice_own<uint64_t>& k : counts) count += k.value;
  if (count != totalindexedcomponents) print_error("ERROR: totalindexedcomponents mismatch\n");
}
template <class F>
void for_each_numbered_component_sliced(int step, F&& f) {
  for_each_numbered_component_in_slices(step, table_slices(design[step].components),
                                        [&](uint64_t, hashref c, uint64_t r, auto& rec) { f(c, r, rec); });
}

// One group of the whole-step list that sort_total_cellgroups_by_size gives.
struct cellgroup_ref {
  hashref module;
  uint64_t group = 0;
};
// Every group of every placeable module of the step, in decreasing order of its own member count,
// equal counts in scan order (module bucket and slot, then array order).
std::vector<cellgroup_ref> sort_total_cellgroups_by_size(int step);
// The number of level-0 groups that stand before the group in `sorted`; -1 when it is absent.
int64_t get_level0_cellgroup_index(hashref module, uint64_t group, const std::vector<cellgroup_ref>& sorted,
                                   int step);

// Over the cells of the cluster rooted at the level-0 group: the largest timing weight of their
// output pins with a slack; 1 when none has one.
struct slack_thresholds;
double get_cluster_timing_weight(int step, uint64_t group, hashref module, const slack_thresholds& t);
// One weight per cluster into level0timingweightlist (remade when its length is not the cluster count).
void store_componentclusterindexhash_timing_weights(int step, double maxslack, double minslack, double threshold);
void clear_componentclusterindexhash_timing_weights();
