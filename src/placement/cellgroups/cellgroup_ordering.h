// Groups largest first: the size order of one module's groups, and the look-up of a flat sorted
// group ID (a position in the step's size order of all groups, sort_total_cellgroups_by_size).
// Equal sizes keep walk order.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The module's group indices by decreasing member count.
std::vector<uint64_t> sort_plmodule_cellgroups_by_size(hashref module, int step);

// 1 with the group at that position of the step's size order; 0 (outputs untouched) when there
// is none. The order is kept until the groups change, so that a run of look-ups sorts once.
int get_plmodule_and_group_by_flatsortedgroupid(uint64_t id, hashref& module, uint64_t& group, int step);

// The groups of the cluster rooted at `root` as they are placed: row r holds the groups whose
// origin row lies r rows above the cluster's lowest, each row by increasing origin x (equal x in
// depth-first order); a row between placed ones may be empty.
std::vector<std::vector<uint64_t>> physically_sort_plmodule_cellgroup(hashref module, uint64_t root, int step);
