// The radiation-hardened chain move: one pass of detailed placement that moves only the members
// of the radiation-hardened groups. A member's candidates avoid the minimum-spacing halos of its
// group mates (laid into the rows as blocking elements while they are listed); only the best
// candidate is tried; members it displaces are pooled and moved in the same chain, other cells
// it covers leave the rows for the legalisation that follows the pass.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The halo intervals of a member's group mates, at most one per row (the span covering every
// mate's halo on it), and the cells under them with the row and element kind that held them.
struct rh_halo_interval {
  double x = 0, y = 0, width = 0, height = 0;
  uint64_t row = 0;
};
struct rh_covered_cell {
  hashref component;
  uint64_t row = 0;
  int kind = 0;
};
void get_overlapping_components_by_halos(hashref c, std::vector<rh_covered_cell>& covered,
                                         std::vector<rh_halo_interval>& intervals, int step);
// Takes the halo elements of the intervals out of their rows again.
void deactivate_correlated_halos(const std::vector<rh_halo_interval>& intervals, int step);

// One pass (mode 2): the best gain (0 or more), -1.0 when the rows could not be saved. Leaves
// the best placement of the pass in the components, the rows rebuilt from it without the
// displaced non-members, and the halos refreshed to it.
double RH_chain_move_2D(int mode, int step);
