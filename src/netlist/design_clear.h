// Clearing the design of one flow step and the library data shared by all steps.
#pragma once

#include <cstdint>
#include <vector>

// Frees everything that belongs to the design of one flow step (every subsystem's per-step
// design tables are released here); afterwards the step holds its start-up defaults.
void clear_designdata(int step);

// Per library cell (bucket, slot) the number of components of the step that use it.
// counts[b][s]; I/O-pin stand-ins are not counted.
std::vector<std::vector<uint64_t>> compute_library_cells_instances(int step);
