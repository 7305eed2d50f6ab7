// The quadratic systems of one multi-level step (a whole level, or the members of one cluster):
// the rows numbered by ml_index.h, each component standing at the point of the object that
// represents it, and everything outside the step a fixed point. Every function takes the step's
// numbering record explicitly so that steps placed side by side on threads run this same code.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/quadratic/ml_index.h"
#include "placement/solvers/qp_solve.h"

// The connection tables a multi-level run needs: the gate-out lists (mode 4) as the main table
// and the lists of both directions (mode 5) as the auxiliary one; a main table already in mode
// 4 is kept, one in mode 5 becomes the auxiliary table. Placed states are cleared unless
// `preserve` (the reports) is 1.
void prepare_mlplace_cc_tables(int step, int preserve = 0);

// The level a step's outside objects stand at: the level placed, else the one below the scope
// (-1 below level 0: components stand at their own points).
int64_t mlstep_effective_level(int step);

// The row of component `c` in the step numbered in `t` (-1: not one of its rows).
int64_t mlstep_component_row(const mlscopetables_record& t, hashref c);
// The fixed components numbered in the step back at their fixed places (the others untouched).
void reset_fixed_components_in_mlstep(const mlscopetables_record& t, int step);

// Numbers the current step (currentMLGPlevel when set, else currentMLGPscope) into `t`, with
// fresh tables; the form with cell groups needs the cluster numbering first. 1, or 0 after the
// ERROR line of a missing input.
int QP_setup_globals_only_mlclusters(int step, mlscopetables_record& t = mlscopetables);
int QP_setup_globals_only_mlclusters_cellgroups(int step, mlscopetables_record& t = mlscopetables);

inline uint64_t mlstep_order(const mlscopetables_record& t) {
  return t.totalindexedcomponentsatmlscope + t.totalindexedmlclustersatmlscope + t.totalindexedgroupsatmlscope;
}

// Which row and point stand for a component: with a row in `t`, its object's point (a cluster's
// origin, or its centre in centre mode; a cell-group cluster's point; the component's own
// reference point) and 1; without, the point of what holds it at `level` or the nearest lower
// level (else its cell-group cluster, else itself), row -1 and 0.
int get_component_scope_and_index_location_as_mlclusters_member(hashref c, int64_t level, int64_t& row, double& x,
                                                                 double& y, const mlscopetables_record& t,
                                                                 int step);

// Rebuilds both bound-to-bound systems of the step from the present positions (types 1-4):
// in level mode every net, in scope mode only the nets of the scope cells and their neighbours.
// 1 rebuilt; 0 after its ERROR line with the previous systems kept.
int QP_resetup_B2B_mlclusters_cellgroups(int type, int step, const mlscopetables_record& t = mlscopetables);

// The lookup above with the timing weight of the object that stands for the component (from the
// step's weight lists; 1 outside the step).
int get_component_scope_index_location_and_timing_weight_as_mlclusters_member(hashref c, int64_t level, int64_t& row,
                                                                               double& x, double& y, double& weight,
                                                                               const mlscopetables_record& t,
                                                                               int step);

// The all-clique-edges rebuilds of the step (every type): every pair of a net's objects with one
// on a bound of the net, objects outside the step as fixed points; with the cell-group clusters
// as objects, or over the multi-level clusters alone. 1 rebuilt; 0 after its ERROR line with the
// previous systems kept.
int QP_resetup_B2B_mlclusters_cellgroups_all_clique_edges(int type, int step,
                                                          const mlscopetables_record& t = mlscopetables);
int QP_resetup_B2B_mlclusters_all_clique_edges(int type, int step, const mlscopetables_record& t = mlscopetables);
// The same with every edge of a net times its source object's timing weight from the step's
// weight lists (store_componentmlindexhash_timing_weights after each analysis).
int QP_resetup_B2B_timing_weights_mlclusters_cellgroups_all_clique_edges(
    int type, int step, const mlscopetables_record& t = mlscopetables);
int QP_resetup_B2B_timing_weights_mlclusters_all_clique_edges(int type, int step,
                                                              const mlscopetables_record& t = mlscopetables);

// Sizes of the step's rows (widths, then heights): a component's cell (turned with it), a
// cluster's box, a cell-group cluster's block.
std::vector<double> mlstep_object_sizes(const mlscopetables_record& t, int step);
// The step's objects at the centre of its rectangle (components marked placed).
void set_mlclusters_members_location_as_scope_area_centre_for_B2B(const mlscopetables_record& t, int step);
// Each row's point (reference points, as the systems hold them) from the present positions.
void get_mlstep_points(const mlscopetables_record& t, int step, std::vector<double>& x, std::vector<double>& y);
// Writes the rows' points back: components, clusters (origin, placed) and cell-group clusters.
void set_mlclusters_members_origin_from_points(const mlscopetables_record& t, int step, const double* x,
                                               const double* y);
// The same from the last solution of the type.
void set_mlclusters_members_origin_from_QPx_QPy_vectors(int type, const mlscopetables_record& t, int step);
// Solves the step's systems and pulls every row back into the step's rectangle.
int QP_solve_mlclusters_cellgroups(int type, int step, const mlscopetables_record& t = mlscopetables);
// The members of every cluster of the step, recursively, to its box (after a step is placed).
void set_mlclusters_members_location_as_scope_mlclusters_parents_location(const mlscopetables_record& t, int step);
// Renews the cached net boxes for the step's positions and level (enableccBBs 1): every entry
// stale, then the step's own nets measured.
void update_componentccBBshash_mlclusters_cellgroups(int step);
