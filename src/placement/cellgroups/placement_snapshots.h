// Two copies of a clustered placement, the temporary and the best, that a trial move or an
// optimiser stores before it changes anything and loads to put the placement back exactly: the
// placed components, every row's contents, each group's shape, origin and member order, and the
// three costs of the last evaluation. Not tied to a flow step: each call names the step.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/design/placement_rows.h"
#include "netlist/tables/keyed_table.h"

struct cellplacement_record {
  hashref component;
  double x = 0, y = 0;
  int orientation = 0;
  int state = 0;  // its placement state: a fixed or legalised cell comes back as it was
};

struct groupplacement_record {
  hashref module;
  uint64_t group = 0;
  std::vector<hashref> members;
  double xstride = 0;
  int ystride = 0, rows = 0, columns = 0;
  double originx = 0;
  int originy = 0;
};

struct placement_snapshot {
  // Empty: nothing stored. A store with no placed component still holds a cell part.
  bool stored = false;
  std::vector<cellplacement_record> cells;
  std::vector<rows_record> rows;  // the step's rows at the store, element copies owned
  bool hasgroups = false;
  std::vector<groupplacement_record> groups;
  double placementcost = 0, THPWL = 0, IOHPWL = 0;  // no clear resets them
};

// The cost of the running cluster placement optimisation.
extern double placementcost;

extern placement_snapshot tempplacementsnapshot;
extern placement_snapshot Bestplacementsnapshot;

void store_temp_placement(int step);
void load_temp_placement(int step);
void clear_temp_placement(int step);
void store_best_placement(int step);
void load_best_placement(int step);
void clear_best_placement(int step);
// Both, as a design clear or a new floorplan does.
void clear_placement_snapshots();
