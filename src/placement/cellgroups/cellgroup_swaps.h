// The move inside a placed cluster that promises most: the member of a level-0 group whose
// flip-flop connections inside the group lie farthest from it in member order, and the member
// position it would take to sit among them.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// 1 when some member of the level-0 group has a nonzero distance: its position, the rounded
// running mean of the positions it connects to (target) and the sum of those distances. 0
// otherwise; 0 with the outputs untouched after the ERROR line of a missing CC table, or of a
// connection outside the group in intra-group mode.
int get_optimal_intra_cluster_swap(uint64_t group, hashref module, uint64_t& position, uint64_t& target,
                                   uint64_t& distance, int step);
// 1 with the module and level-0 group whose swap has the largest distance and a target other
// than its position (the first of equal distances); 0 with the outputs untouched when none has.
int get_globally_optimal_intra_cluster_swap(hashref& module, uint64_t& group, int step);
