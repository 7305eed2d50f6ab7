// Clearing the design of one flow step and the library data shared by all steps.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Frees everything that belongs to the design of one flow step (every subsystem's per-step
// design tables are released here); afterwards the step holds its start-up defaults.
void clear_designdata(int step);

// The areas above the netlist (floorplan, clusters, timing, power) free their part of a step
// through a clearer they register once, so that every loader below them can clear a step
// without knowing them. clear_designdata runs the clearers of each stage at its place among
// its own steps, in rank order:
enum class design_clear_stage {
  floorplan,  // only with modules: after the CC model, before the rows and placeable modules go
  clusters,   // only with modules: after the placeable modules, before the modules go
  analyses,   // always: after the netlist's derived data, before the netlist tables go
};
struct DesignClearer {
  DesignClearer(design_clear_stage stage, int rank, void (*clear)(int step));
};

// 1 with the port's moduleport_direction when the gatepin is directly a port of its module,
// else 0 with direction 0.
int get_direct_moduleport_gatepin_type(hashref gatepin, int& direction, int step);

// Per library cell (bucket, slot) the number of components of the step that use it.
// counts[b][s]; I/O-pin stand-ins are not counted.
std::vector<std::vector<uint64_t>> compute_library_cells_instances(int step);
