// The steps every clustered placement is built from: where a group member goes, placing a
// group into the rows, testing a prospective placement, taking a group out again, testing
// whether a group or cluster is placed, resetting a cluster, and the random relative-group move.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// Where a group is laid out: the container box it is anchored in, the shape the cluster shares
// (R, C, strides) and the group's own origin. R is carried, not read; box width only by the check.
struct group_placement_params {
  int boxrow = 0;
  int R = 0, C = 0;
  double boxx = 0, boxwidth = 0;
  double xstride = 0, originx = 0;
  int ystride = 0, originy = 0;
};

// The floorplan box of the module's physical container (the module itself without one), on the
// site grid: its left edge, width, bottom row and row count (which may come out 0).
void get_cellgroup_container_box(hashref module, int fs, int& boxrow, double& boxx, double& boxwidth,
                                 int& rowsinbox);
struct cellgroup_record;
// The shape and origin stored in the group's record, into p (the box is left as it is).
void take_group_shape(group_placement_params& p, const cellgroup_record& g);
// The box and the group's own stored shape and origin.
group_placement_params stored_group_placement_params(hashref module, uint64_t group, int fs);

// Member i's left edge, first row and row count (0 for a member lower than one row).
void cellgroup_member_layout(hashref module, uint64_t group, uint64_t i, const group_placement_params& p, int fs,
                             double& x, int64_t& firstrow, int& n);

void place_group(hashref module, uint64_t group, const group_placement_params& p, int fs);
// The members at their layout places as a global placement leaves its cells: marked placed and
// held inside the core's rows and width, but not entered into the rows (they may overlap what
// stands there until a legalisation).
void position_group(hashref module, uint64_t group, const group_placement_params& p, int fs);
// 1 when the group can be placed so, else 0 with the reason (nothing changes).
int check_group_placement_is_valid(hashref module, uint64_t group, const group_placement_params& p, int fs);
void unplace_group(hashref module, uint64_t group, const group_placement_params& p, int fs);
// 1 when any member is found at its place (a warning when only some are), else 0.
int check_group_is_placed(hashref module, uint64_t group, const group_placement_params& p, int fs);

// The root's shape for every group of the cluster, each group with its own origin.
void unplace_cluster(hashref module, uint64_t group, const group_placement_params& p, int fs);
int check_cluster_is_placed(hashref module, uint64_t group, const group_placement_params& p, int fs);
int check_cluster_is_placed_no_parameters(hashref module, uint64_t group, int fs);
void reset_cluster_parameters(hashref module, uint64_t group, int fs);
void reset_cluster_cccomponenthash_placed_flag(hashref module, uint64_t group, int fs);

// Moves one relative group to a random origin between its own and its parent's, at most `range` %
// of the way from its own: 0 moved, -1 not (the group is then unplaced; callers load the
// temporary snapshot).
int move_relative_group(uint64_t group, hashref module, int range, int fs, int limit);
