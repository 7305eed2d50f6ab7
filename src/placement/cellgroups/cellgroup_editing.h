// Editing the cell groups of a flow step as whole clusters: their placement constraint records,
// the removal of a cluster (its level-0 group and every group below it) and the filter that
// removes the clusters a placer must not move as one block.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// Gives every placeable module that has a group array one unconstrained record per group. When
// some module already has constraints, "ERROR: Cell Group Constraints already exist." and the
// modules met before keep their new records.
void init_module_cellgroups_constraints(int step);
// Frees the constraint array of every module.
void clear_module_cellgroups_constraints(int step);

// Removes the cluster rooted at level-0 group `group` of `module` with its constraint records
// and pre-placement boxes; later groups close up and their relative indices follow. 0, or -1
// after its ERROR line with nothing changed (no such group; no constraint array).
int remove_cluster_from_cellgroups(uint64_t group, hashref module, int step);

// Removes every cluster that holds a fixed or a don't-cluster component, with its WARNING lines.
// 1 when something was removed, else 0; -1 when a removal was refused (its ERROR line printed;
// the clusters removed before it stay removed).
int filter_plfixedcomponents_pldontclustercomponents_module_cellgroups(int step);
// The same, the view redrawn when it showed the groups' pre-placement boxes; its answer.
int filter_unmovable_cellgroups(int step);

// What the clustered placers run before they place: the filter, the view refreshed when the
// step had pre-placement boxes, and the constraints made afresh (with their INFO line) when a
// cluster went. False after a refused removal.
bool filter_cellgroups_for_placement(int step);
