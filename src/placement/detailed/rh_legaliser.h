// The radiation-hardened legaliser: the flat row legaliser with a first phase that places the
// members of the radiation-hardened groups one at a time, each outside the minimum-spacing halos
// and inside the maximum-spacing window of its group mates already placed, in up to three
// orders keeping the cheapest. The other cells are then legalised around them.
#pragma once

#include <cstdint>

#include "placement/detailed/rh_orders.h"

// Places member i of the vectors (region rows [first, first + count), x origin x0) against
// group g (a position in RHgroups; member by member: all its groups): its cost, or -1.0 after
// the member's ERROR line (failed = i). The subrows are as before but for the member's span.
double legalise_RH_2D(size_t g, const rh_member_vectors& m, uint64_t first, double& displacement, uint64_t count,
                      double x0, uint64_t i, uint64_t& failed, int step);

// One selection order over the members (1 increasing, 2 decreasing, 3 centre-outwards): the sum
// of the displacements, or -1.0 at the first member that cannot be placed. Group by group, a
// member that cannot be placed widens its group's maximum spacing by one row height and tries
// again (at most once per row) when the maximum is reconfigurable.
double legalise_RH_2D_order(int order, const rh_member_vectors& m, uint64_t first, uint64_t count, double x0,
                            uint64_t& failed, int step);

// The whole run (flat floorplans only; others are refused with a warning). False when it kept
// nothing: positions, rows and placement state are then as they were.
bool legalise_RH_components_2D(int step, int order, int method);

// The other cells legalised around the members where they stand (detailed placement moves the
// members under their own rules and must not have them moved again).
bool legalise_around_RH_members_2D(int step);
