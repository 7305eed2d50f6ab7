// Reading the multi-level cluster hierarchy: the level layout of the cluster array, the cluster
// holding each component at each level, the point a cluster stands at, its cells, and putting
// its members at its box. The multi-level placers and the net boxes over clusters use these.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

// Per flow step: the end index (exclusive) in mlclusters of each level's records, the finest
// level first; the number of entries is the highest level number.
extern per_flow_step<std::vector<uint64_t>> mlclusterslevels;
// Per flow step: 0 no clusters, 1 clusters of components, 2 clusters over a design with cell groups.
extern per_flow_step<int> plmlclustersexist;
// Per flow step, per level index, per component: the cluster of that level that holds it (raw,
// -1: none), and the cluster standing for it there (its own at that level, else the nearest
// lower level's) with the level index it was found at (-1, -1: none). The resolved form is kept
// with the raw one, so that the placers' look-ups read one entry. Absent while no clusters exist.
struct mllookup_entry {
  int64_t raw = -1;
  int64_t cluster = -1;
  int64_t level = -1;
  bool operator==(const mllookup_entry& o) const { return raw == o.raw && cluster == o.cluster && level == o.level; }
};
using MLLookupLevel = SideTable<mllookup_entry>;
struct MLLookupTable {
  std::vector<std::unique_ptr<MLLookupLevel>> levels;
};
extern per_flow_step<std::unique_ptr<MLLookupTable>> componentmllookuphash;

// The scope multi-level placement works in (-2: none), the level index it places (-2: none),
// and the level index its net boxes see (set by the placers before they fill the box cache).
// The scope and level are each thread's: scopes of one level are placed side by side.
extern thread_local int64_t currentMLGPscope;
extern thread_local int64_t currentMLGPlevel;
extern int GPcurrenteffectivelevel;
// While 1, putting members at a box also marks the member components placed.
extern int setmlclustercomponentsasplaced;

uint64_t mlclustersmaxlevel(int fs);
// The refusal of a level index beyond the last of `highest` (the step's highest level index,
// `levels` of them): "ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level
// is <highest>.", or, when there is no level at all, that no level exists (no maximum to name).
void print_invalid_mlcluster_level(uint64_t levels, uint64_t highest);
// The level index of a cluster from the level layout (binary search over mlclusterslevels
// between lo and hi; lo = hi = 0 searches all of it).
uint64_t get_mlcluster_nearest_mlclusterslevels_index(uint64_t index, uint64_t lo, uint64_t hi, int fs);
// The level index that holds a cluster (0 for the finest).
uint64_t mlcluster_level(uint64_t index, int fs);
// Remakes componentmllookuphash from the records: every cell below a cluster of level index L
// gets the cluster at entry L.
void build_componentmllookuphash(int fs);
void clear_componentmllookuphash(int fs);
// Level index 0: creates the table (one level, every entry -1); refuses when it exists. L > 0:
// adds level L to every component (raw -1, resolved from the level below); refuses without a
// table. 0, or -1 after its ERROR line.
int init_componentmllookuphash(int L, int fs);
// Writes `value` into raw entry L of every cell below cluster `index` (components, cells of its
// structural clusters, everything below its member clusters) and re-resolves those cells.
void update_componentmllookuphash_for_mlcluster(int L, uint64_t index, int64_t value, int fs);
// Raw entry L of one component, and its setter (which re-resolves the levels from L up).
int64_t get_component_level_mlcluster(hashref c, int L, int fs);
void set_component_level_mlcluster(hashref c, int L, int64_t value, int fs);
// Prints every component's raw entries; the ERROR line without a table.
void dump_componentmllookuphash(int fs);

// The cluster that stands for a component at level index `level`: its cluster there, else the
// nearest lower level that has one; -1 when none (or level < 0). `foundlevel` gets the level
// index where it was found (-1 when none, 0 when level < 0).
int64_t get_component_mlcluster(hashref component, int level, int64_t& foundlevel, int fs);
// The point a cluster stands at: its origin, or its centre with placementlocationreference 1.
void mlcluster_point(uint64_t index, int fs, double& x, double& y);
// Every cell of a cluster, depth first in member order: a component itself, a structural
// cluster's cells, a member cluster's cells recursively.
void get_mlcluster_cells(uint64_t index, std::vector<hashref>& out, int fs);
// Puts every member of a cluster, recursively, at its box whose origin is (x, y): at the origin,
// or centred in the box with placementlocationreference 1. 0, or -1 after its ERROR line.
int set_mlcluster_members_location_as_parent_location(uint64_t index, int fs, double x, double y);

// Shifts every object below a cluster (not the cluster itself) by (dx, dy): member clusters'
// origins, components, structural clusters by dx and whole rows of dy.
void shift_mlcluster_members(uint64_t index, double dx, double dy, int fs);
// A structural cluster (level-0 group with its descendants) moved by dx and whole rows.
void shift_cellgroup_cluster(hashref module, uint64_t group, double dx, int drows, int fs);
// Moves every object below a cluster by the displacement of its origin to (x, y); the caller
// stores the new origin. 0, or -1 after its ERROR line.
int move_mlcluster_members_location_as_parent_location(uint64_t index, int fs, double x, double y);

// Clears the placed flag of every cluster of the step.
void reset_mlclusters_placed_flag(int fs);
// The name of the step's kind of hierarchy (plmlclustersexist 0, 1, 2), as the refusals print it.
const char* mlclusters_type_name(int fs);
