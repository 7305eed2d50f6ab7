// Leakage power: the leakage of the components and modules of a flow step, computed from the
// library's leakage data (timing/library/leakage_library.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "netlist/tables/keyed_table.h"

// Gives every component of the step the cell_leakage_power of its cell at the corner and sums
// them into their modules (I/O pin stand-ins have none and are skipped). Component and module
// figures start from 0. A component whose cell has no leakage prints its red line and adds
// nothing; *missing counts them. The total, or -1.0 after the red line when the step has no
// power tables. The caller checks that a timing library is loaded.
double calculate_total_leakage_power(int corner, int step, uint64_t* missing = nullptr);
// Sets one module's leakage to the sum over the components of its own component list: 1, or
// -1 after the red line (unused module slot, no power tables).
int update_module_leakage_power(hashref module, int step);
