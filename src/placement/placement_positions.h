// Where placement puts things, as the timing estimates read it: the legal positions of the
// components once rows are legalised, the positions of the top module's ports, and the point
// of a cell that counts as its location.
#pragma once

#include <memory>
#include <vector>

#include "netlist/flow_step.h"
#include "netlist/keyed_table.h"
#include "netlist/side_table.h"

struct placement_position {
  double x = 0.0;
  double y = 0.0;
};

// 1 (default): a cell counts at its centre; 0: at its stored corner.
extern int placementlocationreference;
// 1 while a timing-driven global placement runs.
extern int GPtimingdriven;
// Per flow step, the legal corner of every component slot once legalised; null before.
extern per_flow_step<std::unique_ptr<SideTable<placement_position>>> legalcomponenthash;
// Per flow step, the position of each top-module port by its port index; empty when unplaced.
extern per_flow_step<std::vector<placement_position>> plmodulehash;

// The point of a component that counts as its location: the legal corner when legalised, else
// the stored one, moved to the centre with placementlocationreference 1 (width and height
// swapped for the orientations W, E, FW, FE).
placement_position component_location(hashref component, int step);
// The position of a top-module port (by its port index); false when it has none.
bool toplevel_port_location(long port, int step, placement_position& out);
