// Counts over the cell groups of a flow step that the multi-level clustering reads: grouped
// cells, groups of all levels and level-0 groups, summed over the placeable modules.
#pragma once

#include <cstdint>

uint64_t mlcount_grouped_cells(int fs);
uint64_t mlcount_cellgroups(int fs);
uint64_t mlcount_level0_cellgroups(int fs);
