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
// Per flow step, per level index, per component: the cluster standing for it there (its own at
// that level, else the nearest lower level's) and the level index it was found at (-1, -1:
// none). Resolved when built, so that the placers' look-ups read one entry. Absent while no
// clusters were built.
struct mllookup_entry {
  int64_t cluster = -1;
  int64_t level = -1;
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
// The level index of a cluster from the level layout (binary search over mlclusterslevels
// between lo and hi; lo = hi = 0 searches all of it).
uint64_t get_mlcluster_nearest_mlclusterslevels_index(uint64_t index, uint64_t lo, uint64_t hi, int fs);
// The level index that holds a cluster (0 for the finest).
uint64_t mlcluster_level(uint64_t index, int fs);
// Remakes componentmllookuphash from the records: every cell below a cluster of level index L
// gets the cluster at entry L.
void build_componentmllookuphash(int fs);
void clear_componentmllookuphash(int fs);

// The cluster that stands for a component at level index `level`: its cluster there, else the
// nearest lower level that has one; -1 when none (or level < 0). `foundlevel` gets the level
// index where it was found (-1 when none, 0 when level < 0).
int64_t get_component_mlcluster(hashref component, int level, int64_t& foundlevel, int fs);
// The point a cluster stands at: its origin, or its centre with placementlocationreference 1.
void mlcluster_point(uint64_t index, int fs, double& x, double& y);
// Every cell of a cluster: its components, then the cells of its structural clusters, then those
// of its member clusters, recursively.
void get_mlcluster_cells(uint64_t index, std::vector<hashref>& out, int fs);
// Puts every member of a cluster, recursively, at its box whose origin is (x, y): at the origin,
// or centred in the box with placementlocationreference 1. 0, or -1 after its ERROR line.
int set_mlcluster_members_location_as_parent_location(uint64_t index, int fs, double x, double y);

// Clears the placed flag of every cluster of the step.
void reset_mlclusters_placed_flag(int fs);
// The name of the step's kind of hierarchy (plmlclustersexist 0, 1, 2), as the refusals print it.
const char* mlclusters_type_name(int fs);
