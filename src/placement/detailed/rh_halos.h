// The spacing rules of the radiation-hardened groups as geometry. A placed member's halo (its
// footprint grown by the group's minimum spacing, rounded up to whole sites and rows) must stay
// free of its group mates; the window (the intersection of the placed members' footprints grown
// by the maximum spacing, rounded down) must hold them. Before a member is placed the halos are
// cut out of the free subrows and everything outside the window is closed; the rows changed are
// saved first and given back once the member has its place.
//
// The component-to-group mapping lists, per member, its groups (by group id) and one halo per
// group (or one for its first group in the group-by-group walk). It is stale once the groups
// change: users rebuild it when rh_mapping_current() says so.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/legalise/hyperrows.h"

class DPstate;

struct RHcomponentsmapping_halo_record {
  double x = 0, y = 0, width = 0, height = 0;
};
struct RHcomponentsmapping_record {
  std::vector<uint32_t> groups;  // group ids, in the groups' order when the mapping was built
  std::vector<RHcomponentsmapping_halo_record> halos;
};

// Members only: a component absent from the map belongs to no group.
extern std::unordered_map<hashref, RHcomponentsmapping_record, hashref_hash> RHcomponentsmapping;

// The mapping built from the present groups for the step (halos not yet computed).
void init_RHcomponentsmapping(int step);
void clear_RHcomponentsmapping();
// True when the mapping exists for the step and the groups have not changed since.
bool rh_mapping_current(int step);
// The halos of every member at its position in the component table.
void init_RHcomponentsmapping_halos(int step);
// The same from the positions and library cells of a detailed placement snapshot.
void update_RHcomponentsmappinghalo_from_state(const DPstate& s, int step);
// Only the listed components' halos (after they moved in the snapshot): the same result as the
// whole refresh, for the members whose position changed.
void update_RHcomponentsmappinghalo_of(const std::vector<hashref>& moved, const DPstate& s, int step);
// The position in RHgroups of the group with the id; RHgroups.size() when none has it.
size_t rh_group_position(uint32_t groupid);

// The footprint (x, y, w, h) grown by the spacing on every side, rounded to whole sites and rows
// (down when `rounddown`, else up), clipped to the core of the step.
void compute_RH_halo_coordinates_and_dimensions(double& ox, double& oy, double& ow, double& oh, bool rounddown,
                                                int step, double spacing, double x, double y, double w, double h);

// Members placed in the present radiation-hardened run (shaped like the step's components).
void init_RHlegalisedflag(int step);
void reset_RHlegalisedflag(int step);
void clear_RHlegalisedflag();
bool RH_legalised(hashref c);
void set_RH_legalised(hashref c);

// The rows one member's inflation changed, with their subrows as they were before.
struct rh_affected_rows {
  std::vector<uint64_t> minrows, maxrows;  // disjoint ranges (inclusive), by first row
  std::vector<uint64_t> rows;              // every row of the ranges, range by range
  std::vector<std::vector<hyperrows_subrow_record>> saved;
  void add_range(uint64_t first, uint64_t count);
  void store(int slot);
  // Gives the rows their subrows back and forgets them.
  void restore(int slot);
  bool empty() const { return rows.empty(); }
};

// Cuts [x, x + width] out of the subrows of rows [first, first + count). False (after
// "ERROR: Update RH Halo row subrow failed") when a row has no subrow at all.
bool update_RH_halo_row_subrows(uint64_t count, uint64_t first, int slot, double x, double width);
// Closes every subrow part of the step outside the window (wx, wy, ww, wh).
void fill_subrows_beyond_maximum_spacing_constraint_boundary(int slot, double wx, double wy, double ww, double wh);

// Prepares the subrows for the member at position p of the walk, against its group g (group
// by group) or all its groups (member by member): halos of the group mates already placed cut
// out, the outside of their window closed. The rows it changes are saved in `save`. False when
// a halo could not be cut (the member then fails); the caller restores `save` either way.
bool RH_inflation(size_t g, hashref member, int step, rh_affected_rows& save);
