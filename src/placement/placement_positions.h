// Where placement puts things, as the timing estimates read it: the legal positions of the
// components once rows are legalised, the positions of the top module's ports, and the point
// of a cell that counts as its location.
#pragma once

#include <memory>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "placement/floorplan/floorplan_guards.h"  // placementlocationreference

struct placement_position {
  double x = 0.0;
  double y = 0.0;
};

// 1 while a timing-driven global placement runs.
extern int GPtimingdriven;
// Per flow step, the legal corner of every component slot once legalised; null before.
extern per_flow_step<std::unique_ptr<SideTable<placement_position>>> legalcomponenthash;

// The point of a component that counts as its location: the legal corner when legalised, else
// the stored one, moved to the centre with placementlocationreference 1 (floorplan_guards.h) (width and height
// swapped for the orientations W, E, FW, FE).
placement_position component_location(hashref component, int step);
// The placed pin of a top-module port (by its port index); false before the pins are placed.
bool toplevel_port_location(long port, int step, placement_position& out);
