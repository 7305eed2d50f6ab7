// The placement constraint records of cell groups as their readers and writers meet them, their
// printers, their validation before clustered placement, and the filter of clusters too small to
// be placed as clusters.
#pragma once

#include <cstdint>

#include "netlist/design/placeable_modules.h"

// The group's record; an unconstrained one when the module has none for it (created groups wait
// for their records until the constraints are made again).
const cellgroup_constraint_record& cellgroup_constraint(hashref module, uint64_t group, int step);
// The group's record to write; nullptr after "ERROR: No Placement Constraint Record for Module
// %s, Group %s!" when it has none.
cellgroup_constraint_record* writable_cellgroup_constraint(hashref module, uint64_t group, int step);

// "Group Physical Parameters:" and the group's strides, organisation and origin with their
// constraints.
void dump_plmodulehash_cellgroup_parameters_constraints(hashref module, uint64_t group, int step);
// The pre-placement box of a level-0 group; nothing for other levels.
void dump_plmodulehash_cellgroup_preplacementBBs(hashref module, uint64_t group, int step);

// 1 when every group's constraints can be met, else 0 after a WARNING line per defect; x-stride
// bounds below the cluster's widest cell are raised by it.
int check_module_cellgroups_constraints_are_valid(int step);
// Removes every cluster whose root has fewer members, or whose tree fewer groups or levels,
// than the minimums; prints the totals. 1 when something was removed.
int filter_module_cellgroups(uint64_t mingroupsize, uint64_t mintreesize, uint64_t mintreedepth, int step);
