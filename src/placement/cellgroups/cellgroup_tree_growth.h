// Tree-matched growth of one seed group: every member's fan-in tree, the cells several members
// reach shared out among them, each tree cut into a forest, the forests matched, and one new
// group per set of corresponding cells, so that member i of every new group lies in the cone of
// member i of the seed group.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// Grows the level-0 group `group` of the module. Needs the component-to-group table. False after
// an ERROR line (no members, grown already, a walk that met a node with children); the tree
// table, the visit marks (when it made them) and the forests are freed on every exit.
bool grow_level0_cellgroup_forests_of_trees_with_matched_common_nodes(hashref module, uint64_t group, int step);

// Tree-matched growth of every level-0 group of the step, then the closing of the greedy growth.
// False when there are no groups or the uniqueness check failed.
bool grow_module_cellgroups_forests_and_trees_isomorphism(int step);
