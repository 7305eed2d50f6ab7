// What the randomised cluster optimisers pick their moves with: one interval of 0..99 per move
// kind, resized by the gain each kind earned; and the small geometric services beside it: the
// member nearest a point, the square spiral, and member locks with the nearest unlocked member.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/keyed_table.h"

enum clusterplace_move_type {
  CLUSTER_MOVE = 0,
  CLUSTER_SWAP = 1,
  INTRA_CLUSTER_CELL_SWAP = 2,
  INTRA_CLUSTER_ROWCOLUMN_SWAP = 3,
  RELATIVE_GROUP_MOVE = 4,
  CLUSTER_COMPACTION = 5,
  CLUSTER_RC_RESTRUCTURING = 6
};

// Equal widths of 100 div n and their running start points.
void init_intervals(int n, std::vector<int>& widths, std::vector<int>& points);
// The kind whose interval holds rand() mod 100.
int interval_roll(int n, const std::vector<int>& points);
// Half the range shared equally, half by the gains; an ERROR line when the widths do not add up
// to 95..105. Nothing changes when the gains sum below 1.
void adjust_intervals(int n, std::vector<int>& widths, std::vector<int>& points, const std::vector<double>& gains);
void dump_opt_phasei_gains(int n, const std::vector<double>& gains);
void dump_opt_intra_gains(int n, const std::vector<double>& gains);

// The member whose array place lies nearest the point (layout units).
uint64_t get_nearest_plmodule_cellgroup_member_to_x_y(hashref module, uint64_t group, int fs, double x, double y);

// The offsets of position n of a square spiral around the origin (runs of 1, 1, 2, 2, ... steps
// right, down, left, up); position 0 leaves the outputs as they are.
void spiral(uint64_t n, int& dx, int& dy);

// Per flow step, per placeable module, per group one lock byte per member (1 locked); null while
// no optimiser holds locks.
using groupslock_table = std::unordered_map<hashref, std::vector<std::vector<uint8_t>>, hashref_hash>;
extern per_flow_step<std::unique_ptr<groupslock_table>> plmodulehashgroupslock;
void init_plmodulesgroupslock(int fs, uint64_t bucketcount);
void clear_plmodulesgroupslock(int fs);
// The nearest unlocked member of the group in spiral order around the member's array place, or
// -1 after its warning.
int64_t get_nearest_unlocked_group_member_to_memberindex(hashref module, uint64_t group, uint64_t member, int fs);
