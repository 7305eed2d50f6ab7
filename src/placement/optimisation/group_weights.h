// Timing weights of the placer's groups: a level-0 cell group with its nested groups, and a
// multi-level cluster, each weighing as much as its most critical member output; and their
// printers. Their commands come with the clustered placers.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/propagation/timing_weights.h"

// The largest timing weight of the members' outputs that have a slack; 1 when none has one (an
// empty list included). Unused components and cells without pins are passed over.
double get_components_timing_weight(int step, const std::vector<hashref>& components, const slack_thresholds& t);
// The same over the components of a multi-level cluster; 1 for an index that names none.
double get_mlcluster_timing_weight(int step, int64_t mlcluster, const slack_thresholds& t);

// "Module: %s, Level 0 Group %lu - Group Name: %s:" and its weight; the ERROR line while no
// slacks are present (false).
bool dump_cluster_timing_weight(int step, uint64_t group, hashref module, const slack_thresholds& t);
// "Multi-Level Cluster %ld :" and its weight, under the same condition.
void dump_mlcluster_timing_weight(int step, int64_t mlcluster, const slack_thresholds& t);
