// Where the level-0 cell groups stand after a clustered run: the block positions of the run
// turned into group origins (optionally with the member cells put at their block for timing
// analysis), and the origins of the run saved for the commands that put them back.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/flow_step.h"

// 1: writing a group's block back also puts every member cell of its cluster at the block, so
// that a timing analysis during the run sees the cells where their group is.
extern int GPsetclustercomponentsatclustercentreforSTA;

// The saved origins of the level-0 groups (cluster order), per flow step.
extern per_flow_step<std::vector<double>> clusterX;
extern per_flow_step<std::vector<int>> clusterY;

// Block rows of KW2xy to the origins of their groups (solver types 1-4; others write nothing).
// The corner is the block's position less half its unspread size in centre mode, less the
// pre-placement box offset when the groups have boxes, never left of the core.
void set_clusters_origin_from_KW2xy_vectors(int solver, int step);
void save_clusters_origins(int step);
void clear_clusters_origins(int step);

// Every group's constraint record (made when the module has none) takes the group's present
// organisation, origin (x at least 0) and strides, all as fixed values: the arrangement later
// steps must keep.
void set_clusters_constraints_as_cluster_parameters(int step);
// Descendant groups follow their level-0 group: each moves by the level-0 group's present
// origin less its constrained one (x and rows), the level-0 group staying. Nothing moves unless
// incremental clusters are on and every level-0 group has fixed origin constraints and rows and
// columns.
void shift_clusters_relative_groups_origins(int step);
// The same over the numbered clusters of one multi-level step (indices into the level-0 lists).
void shift_clusters_relative_groups_origins_mlclusters(int step, const std::vector<uint64_t>& clusters);
// Every member cell of numbered cluster k and of its relatives at the block point (x, y) (its
// centre in centre mode), so that a timing analysis sees the cells where their group is.
void set_cluster_members_at_block(uint64_t k, double x, double y, int step);
