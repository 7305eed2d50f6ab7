// The moves of a placed cluster (a level-0 group with its relative groups, one rigid array per
// group): laying it out and testing it whole, moving it to an origin or at random, exchanging two
// clusters, swapping members, rows or columns, restructuring R x C, compacting or expanding its
// strides, and placing one cluster by hand. 0 on success, -1 on failure (the records may keep what
// the failed step wrote: callers bracket a move with the temporary snapshot).
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "placement/cellgroups/cluster_primitives.h"

// The group at the origin in `p`, then every relative group at its own stored origin.
void place_cluster(hashref module, uint64_t group, const group_placement_params& p, int fs);
// 1 when the whole cluster can be placed so (each group tried against the ones before it); the
// rows are as they were afterwards.
int check_cluster_placement_is_valid(hashref module, uint64_t group, const group_placement_params& p, int fs);

int move_cluster_to_origin(uint64_t group, hashref module, int originy, int fs, double originx);
int move_cluster(uint64_t group, hashref module, int fs, int limit);
// Why swap_clusters refused without a line of its own: the optimisation tries many swaps and
// passes over those that do not fit in silence; a command asked for one swap says why.
enum class cluster_swap_refusal { none, box, overlap };
int swap_clusters(uint64_t first, uint64_t second, hashref module, int fs, cluster_swap_refusal* refusal = nullptr);
int swap_two_cluster_cells(uint64_t group, hashref module, int given, uint64_t a, uint64_t b, int optimal, int fs);
int swap_cluster_RC(uint64_t group, hashref module, int given, int a, int b, int columns, int fs, int limit);
// The shape the restructuring proposes for n members in R x C with one more column (addcolumn)
// or one more row: the fewest empty places that still hold them all.
void restructured_shape(int64_t R, int64_t C, int64_t n, bool addcolumn, int64_t& r, int64_t& c);
int RC_restruct_cluster(uint64_t group, hashref module, int fs);
int compact_or_expand_cluster(uint64_t group, hashref module, int percentage, int expand, int fs, int limit,
                              int direction);
int manual_init_place_cluster(uint64_t group, hashref module, int originmode, int originy, int computedstrides,
                              double originx, double aspectscale, double xstride, int ystride, int computedRC, int R,
                              int C, int fs);
