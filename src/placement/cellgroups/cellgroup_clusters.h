// Walks over the clusters of cell groups of one placeable module: a level-0 group and its
// relative groups, recursively, form a cluster. The clustered placer fills the groups; the
// layout builders and reports read them through these walks.
#pragma once

#include <cstdint>

#include "netlist/tables/design_tables.h"

struct cellgroup_record;

// A group's column width: its widest member, a member replacing the width when the width is
// below the member's width plus the row spacing; the tallest member goes to `maxheight`.
double cellgroup_column_width(const cellgroup_record& group, double& maxheight, int fs);

// The index of the level-0 root of the group's cluster (a level-0 group is its own root); -1
// when the index names no group or no root holds it.
int64_t get_cellgroup_cluster_parent(uint64_t group, hashref module, int fs);

// The largest member cell width over the group and its relatives, a member replacing the
// maximum when the maximum is below its width plus the row spacing; the largest member height,
// the average of the groups' largest widths, the group count and the member count go to the
// outputs. 0 with zero outputs when the index names no group.
double get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(uint64_t group, hashref module,
                                                                          double& maxheight, double& averagemaxwidth,
                                                                          uint64_t& groups, uint64_t& members, int fs);
