// The netlist modules a physical container holds, as the hierarchical legalisers see them: a
// module belongs to a container when it has components and its physical container is that
// container, or it has none and is that container itself.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct physicalcontainerverilogmodules_record {
  std::vector<hashref> modules;
  uint64_t totalcomponents = 0;
};

// 1 when at least one netlist module belongs to the container, else 0.
int check_verilog_modules_existence_as_BB(int step, hashref container);
// The physical container whose region a module's cells are legalised in, found without
// complaint: a module without one (a leaf floorplan module, a container itself) stands for itself.
hashref legalisation_container(int step, hashref module);
// The netlist modules of the container in module-table order, with their own component count.
physicalcontainerverilogmodules_record get_physicalcontainer_verilog_modules(int step, hashref container);
