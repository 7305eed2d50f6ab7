// The orders in which the radiation-hardened legaliser places the group members. Group by
// group: the groups sorted (by minimum spacing and an x key, or by the key alone) and walked
// increasing, decreasing or centre-outwards, each group's members laid out as one block. Member
// by member: every member once, optionally fewest groups first.
#pragma once

#include <cstdint>
#include <vector>

#include "placement/legalise/mrhc_legalisation.h"

// One group's members in the vectors: entries [first, first + count), placed against group
// `group` (its position in RHgroups).
struct rh_block {
  size_t group = 0;
  uint64_t first = 0, count = 0;
};

struct rh_member_vectors {
  mrhc_vectors v;              // positions, footprints and components, in walking order
  std::vector<rh_block> blocks;  // group by group only: the blocks in walking order
};

// Reorders RHgroups by the group order rule for the selection order (1 increasing, 2
// decreasing, 3 centre-outwards).
void sort_RH_groups(int step, int order);
// The groups sorted by minimum spacing; each run of spacings within 1e-5 of its neighbour then
// sorted by its x key.
void quicksort_RH_groups_by_min_group_spacing_iterative(uint64_t lo, uint64_t hi, int step, int order);
double find_RH_group_mean_x(size_t group, int step);
double find_RH_group_min_x(size_t group, int step);
double find_RH_group_max_x(size_t group, int step);
// Positions of the groups in the centre-outwards walk (by their members' mean x).
std::vector<size_t> rh_centre_outwards_groups(int step);
// Indices 0..k-1 in the centre-outwards walk of their keys, within half a site.
std::vector<uint64_t> rh_centre_outwards(const std::vector<double>& keys);

// The unplaced members group by group, after sort_RH_groups: returns their number (0 leaves
// `out` empty).
uint64_t create_RH_sorted_vectors_group_based(int step, int order, rh_member_vectors& out);
// Every unplaced member once, in group and member order (fewest groups first when
// RHcomponentsorttype is 1).
uint64_t create_RH_sorted_vectors_component_based(int step, rh_member_vectors& out);
