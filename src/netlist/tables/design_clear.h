// Clearing the design of one flow step and the library data shared by all steps.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Frees everything that belongs to the design of one flow step (every subsystem's per-step
// design tables are released here); afterwards the step holds its start-up defaults.
void clear_designdata(int step);

// 1 with the port's moduleport_direction when the gatepin is directly a port of its module,
// else 0 with direction 0.
int get_direct_moduleport_gatepin_type(hashref gatepin, int& direction, int step);

// Per library cell (bucket, slot) the number of components of the step that use it.
// counts[b][s]; I/O-pin stand-ins are not counted.
std::vector<std::vector<uint64_t>> compute_library_cells_instances(int step);
