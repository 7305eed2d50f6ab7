// Area-balance bipartition of a list of modules: two parts whose total floorplan areas differ
// as little as possible. Exact for short lists (the complete differencing tree of the areas);
// longer lists fall back to a cheap split with a warning, since the exact search doubles with
// every module.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Longest list that gets the exact answer.
constexpr uint64_t MAXEXACTBIPARTITION = 20;

// The exact bipartition of the values, given in ascending order (the caller's order): one
// part number (0 or 1) per value. The values are combined largest first; at every step the two
// first values go into opposite parts (their difference remains) or the same part (their sum);
// the smallest final value wins, the first of equal ones in the tree's order.
std::vector<char> balanced_bipartition(const std::vector<double>& values);
// The even split: entries numbered 0, 1, 1, 0, 0, 1, 1, 0, ... in list order.
std::vector<char> even_split(uint64_t n);

// The bipartition of the step's modules by floorplan area (area / utilisation). False with no
// assignment when the list is too long for the exact search (its WARNING printed; the caller
// falls back) or has 64 modules or more.
bool fptree_balanced_bipartition(int step, const std::vector<hashref>& modules, std::vector<char>& assignment);
// The first cut of the hierarchical tree at `node` (the root): the top module's floorplan
// submodules bipartitioned, the node's own list split by their parts into its two children.
void fptreenode_plmodules_divide_by_balance_bipartition(uint64_t node, int step, double& first, double& second);
