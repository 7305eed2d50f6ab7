// What the placers must leave alone, per flow step: placement blockages (rectangles of the
// core, snapped to sites and rows and clipped to the core), fixed components (cells pinned at
// a location) and don't-cluster components (kept out of cell-group clustering); and their
// entry into the placement rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"

struct plblockages_record {
  std::string name;
  double x = 0, y = 0, width = 0, height = 0;
};

struct plfixedcomponents_record {
  hashref component;
  double x = 0, y = 0;
  char unconnected = 0;  // set by the quadratic placement set-up
};

extern per_flow_step<std::vector<plblockages_record>> plblockages;
extern per_flow_step<std::vector<plfixedcomponents_record>> plfixedcomponents;
extern per_flow_step<std::vector<hashref>> pldontclustercomponents;

// 1 inserted, 0 refused after its ERROR line. Without a name the blockage is called by the
// first BLOCKAGEk (k = 0, 1, ...) that no blockage of the step has.
int insert_plblockage(const std::string* name, int step, double x, double y, double width, double height);
// The same in 2.5D/3D: clipped to the first tier's core, stored into the list of slot step.
int insert_plblockage_3D(const std::string* name, int step, double x, double y, double width, double height);
// The one body of both: clipped to the core of step `core`, stored into the list of `step`.
int insert_plblockage_from(int core, const std::string* name, int step, double x, double y, double width,
                           double height);
// A blockage that a file places on the rows: snapped to the sites and rows counted from the
// core corner, where the rows lie, instead of from 0 as the command snaps.
int insert_plblockage_on_rows(const std::string* name, int step, double x, double y, double width, double height);
// The body of all three.
int insert_plblockage_gridded(int core, const std::string* name, int step, double x, double y, double width,
                              double height, bool coregrid);
int64_t find_plblockage(const std::string& name, int step);
// 1 removed (with its row elements; the later blockages' row elements renumbered), 0 when no
// blockage has the name.
int remove_plblockage(const std::string& name, int step);
void dump_plblockages(int step);
// Frees every blockage of the step and takes them out of the rows.
void clear_plblockages(int step);

// 1 fixed at the location quantised to the sites and rows of the core (written back into x
// and y), 0 refused after its ERROR line.
int insert_plfixedcomponent(hashref component, double& x, double& y, int step);
// With the step's CC table, 1 when the component's state is fixed; without it, its index in
// the list; -1 when not fixed.
int64_t find_plfixedcomponent(hashref component, int step);
int remove_plfixedcomponent(hashref component, int step);
void dump_plfixedcomponents(int step);
void clear_plfixedcomponents(int step);

int insert_pldontclustercomponent(hashref component, int step);
int64_t find_pldontclustercomponent(hashref component, int step);
int remove_pldontclustercomponent(hashref component, int step);
void dump_pldontclustercomponents(int step);
void clear_pldontclustercomponents(int step);

// Enters every blockage (every fixed component, or the one at index) into the rows it spans,
// once: an entry already present in its first row is skipped.
void insert_plblockages_to_rows(int step);
void insert_plfixedcomponents_to_rows(int step);
void insert_plfixedcomponent_to_rows(uint64_t index, int step);
// The placement rows of the step, made (with blockages and fixed cells) when it has none.
void ensure_placement_rows(int step);

// All three lists of the step (design clear).
void clear_placement_constraints(int step);
