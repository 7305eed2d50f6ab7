// Multi-level clusters: per flow step one array of every cluster of every level, levels one
// after the other (mlclusterslevels gives each level's end), with the box each occupies once
// placed. Level 1 clusters hold components and structural clusters (a level-0 cell group with
// its relatives); higher levels hold lower clusters as well. Built member by member through
// insert_member_to_mlcluster; the layout view draws the placed ones.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"

// The kind of an object in a multi-level structure.
enum mlobject_type { MLOBJECT_COMPONENT = 0, MLOBJECT_MLCLUSTER = 1, MLOBJECT_SDP = 2, MLOBJECT_PORT = 3 };

// The identity of an object: a component (first = bucket, slot), an mlcluster (first = index) or
// a structural cluster (first, slot = its module, group = the level-0 group's index there).
struct mlobject_id_record {
  uint64_t first = 0;
  int slot = 0;
  uint64_t group = 0;
  bool operator==(const mlobject_id_record& o) const {
    return first == o.first && slot == o.slot && group == o.group;
  }
};

struct mlobject {
  int type = MLOBJECT_COMPONENT;
  mlobject_id_record id;
  hashref component() const { return hashref{id.first, id.slot}; }
  hashref module() const { return hashref{id.first, id.slot}; }
};

// A port of a cluster, for the hierarchical writers: "PIN_<index>", 1 input or 2 output, and
// its entry in the step's multi-level pin table (index + 1; 0 until it has one).
struct mlclusters_port_record {
  std::string name;
  int direction = 0;
  uint64_t entry = 0;
};

struct mlclusters_record {
  std::string name;  // "MLC<index>"; empty until named
  // The members in the order they joined: the order replay lines, the writers, the cell lists
  // and the flattening show.
  std::vector<mlobject> members;
  int64_t parent = -1;  // the cluster that has this one as a member
  double area = 0;      // the sum of the member areas, kept by whoever builds or edits
  double utilisation = 0;
  double x = 0, y = 0;  // origin (lower left corner)
  double width = 0, height = 0;
  char placed = 0;  // 1 = placed
  int level = 0;    // level index of the index range it was created in (0 = the finest)
  std::vector<mlclusters_port_record> ports;

  struct group_member {
    hashref module;
    uint64_t group = 0;
  };
  // The members of one kind, in member order.
  std::vector<hashref> component_members() const;
  std::vector<group_member> group_members() const;
  std::vector<uint64_t> mlcluster_members() const;
  bool empty() const { return members.empty(); }
};

extern per_flow_step<std::vector<mlclusters_record>> mlclusters;
// 1 after the hierarchy of the step was flattened; 0 after a clear.
extern per_flow_step<int> plmlclustersflattened;
// The component and level-0 group counts the last coarsening started from.
extern uint64_t totallevel0components, totallevel0cellgroups;
extern double avgmlclusterarea;

inline uint64_t mlclustersnum(int fs) { return mlclusters[fs].size(); }

// Adds one member to cluster `index`; an index at or past the count appends a new record (parent
// -1, unnamed) at the next index. The identity is (bucket, slot) for a component, (group = the
// member's index) for a cluster, (bucket, slot, group) for a structural cluster; a member cluster
// gets the holder as its parent. The record's area becomes `newarea`. 0, or -1 after its ERROR
// line (levels without records).
int insert_member_to_mlcluster(uint64_t index, int type, uint64_t bucket, int slot, uint64_t group, double newarea,
                               int fs);
// Removes the member at `position`, keeping the order of the others; a removed cluster loses its
// parent. The area becomes `newarea` (0 when the last member goes). 0, or -1 after its ERROR line.
int remove_mlcluster_member(uint64_t index, uint64_t position, double newarea, int fs);
// Starts a new highest level at the next index: its level entry and its lookup level.
void begin_mlclusters_level(int fs);
// Ends the highest level at mlclustersnum.
void end_mlclusters_level(int fs);
// After clusters were placed by hand: the rows made when the step has none, and the step in the
// multi-level global placement state at the highest level, no scope open.
void enter_mlclusters_placed_state(int fs);

int64_t get_mlcluster_parent(uint64_t index, int fs);
// The member clusters whose area is above 0.
void get_mlcluster_immediate_members(uint64_t index, std::vector<uint64_t>& out, int fs);
// Objects below a cluster: 1 per component, groups x level-0 size per structural cluster, 1 plus
// its own total per member cluster.
uint64_t get_mlcluster_total_objects_down(uint64_t index, int fs);
// The level number (1-based) of a cluster: 0 without levels.
uint64_t get_mlcluster_level(uint64_t index, int fs);

// Area of one member as the record counts it: library cell, structural cluster box (sclusterWH,
// which must be filled when the member is one), or the member cluster's area.
double mlmember_area(const mlobject& m, int fs);
// Area of a component's library cell.
double component_cell_area(hashref c, int fs);

// The object that stands for the design at level index L (-1: flat) for every component: its
// cluster there, else the nearest lower one, else its structural cluster, else itself. Counts of
// the distinct objects of each kind; parallel over maxthreads.
void get_level_objects(int L, uint64_t& components, uint64_t& clusters, uint64_t& groups, int fs);
// The same, single-threaded, with the objects listed in component table order of first
// appearance; returns the structural cluster count.
uint64_t get_level_objects_and_components_mlclusters_clusters_lists(int L, uint64_t& components, uint64_t& clusters,
                                                                    uint64_t& groups, std::vector<hashref>& complist,
                                                                    std::vector<uint64_t>& mllist,
                                                                    std::vector<uint64_t>& grouplist, int fs);

// Area of the object standing for a component at level index L.
double get_mlobject_area(int L, hashref c, int fs);
// Statistics of a level's record areas (level index; -1 = flat for the average).
double compute_avgmlclusterarea(int L, int fs);
double compute_minmlclusterarea(int L, int fs);
double compute_maxmlclusterarea(int L, int fs);
// As the minimum/maximum, for the level being built (its range ends at mlclustersnum). `at` gets
// the first record of smallest area, -1 when the range is empty.
double compute_minmlclusterarea_incremental(int L, int64_t& at, int fs);
double compute_maxmlclusterarea_incremental(int L, int fs);
double get_mlcluster_area(uint64_t index, int fs);

// Frees the whole model of the step; nothing when it has no records.
void clear_mlclusters(int fs);

// The index of the component's cluster at the highest level where it is clustered; -1 when it
// is in no cluster.
int64_t get_component_topscope_mlcluster(hashref component, int fs);
// The highest level number at which the component is clustered; -1 when none.
int64_t get_component_max_mlcluster_level(hashref component, int fs);
// The same answer as get_component_topscope_mlcluster for every clustered component at once.
std::unordered_map<hashref, int64_t, hashref_hash> topscope_mlclusters(int fs);

// Tables of other subsystems built over the clusters (the level-object graphs of partitioning)
// register here to be freed whenever the step's clusters are.
using mlclusters_clear_hook = void (*)(int fs);
void add_mlclusters_clear_hook(mlclusters_clear_hook hook);
void run_mlclusters_clear_hooks(int fs);
// Tables built over the members (the multi-level port hierarchy) register here to be dropped
// whenever a member joins or leaves a cluster: an edit leaves no stale ports behind.
void add_mlclusters_edit_hook(mlclusters_clear_hook hook);
void run_mlclusters_edit_hooks(int fs);
// Tables built over the whole hierarchy (the mlobject graph of partitioning, whose levels and
// names follow the members) register here to be made again once a command has finished
// editing the members, so that they are in step with them when the command returns.
void add_mlclusters_edited_hook(mlclusters_clear_hook hook);
void run_mlclusters_edited_hooks(int fs);

// Per step, for partitioning: when mlpartitionexcludelargeobjects is 1 the coarsening lists the
// large components it kept out; the objects fixed for partitioning, whose components the
// coarsening keeps out.
extern per_flow_step<int> mlpartitionexcludelargeobjects;
extern per_flow_step<std::vector<hashref>> mlpartitionexcludelargeobjectslist;
extern per_flow_step<std::vector<mlobject>> mlpartitionfixedobjects;

// The index of a name "MLC<index>": "MLC" and a whole decimal number after it, nothing else.
bool parse_mlcluster_name(const std::string& name, uint64_t& index);
