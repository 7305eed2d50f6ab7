// Placeable modules: what the floorplanner keeps per Verilog module of a flow step (its
// rectangle, cell areas, utilisation, global hierarchy name, floorplan-module flag), in a
// table parallel to the module table and addressed by the module's hashref; the placement
// site; and the module preparation the design loaders run (areas, global hierarchy names,
// physical containers).
#pragma once

#include <cstdint>
#include <string>

#include "netlist/design_tables.h"
#include "netlist/library_tables.h"

struct plmodule_record {
  int placeable = 0;                // 1 = a module of the module table
  std::string globalhierarchyname;  // instance path ending in "/"; empty = none
  double x = 0, y = 0, width = 0, height = 0;  // floorplan rectangle
  double area = 0;                  // own cell area plus every submodule's area, um^2
  double ownarea = 0;               // the module's own components only
  double utilisation = 1.0;
  char floorplanmodule = 1;
};

// Per flow step: 1 once the table was filled / areas extracted / names copied / containers made.
extern per_flow_step<int> plmodulesexist;
extern per_flow_step<int> plmoduleareas;
extern per_flow_step<int> plmodulehierarchynames;
extern per_flow_step<int> plphysicalcontainers;
// Total standard-cell area of the step, um^2.
extern per_flow_step<double> topmodulearea;
// Target or effective core utilisation (a fraction), one for all steps.
extern double coreutilisation;
// The site of the placement rows; an empty name when none is selected.
extern lefsites_record plsite;

// Builds the step's table shaped like its module table, every slot at its initial values.
uint64_t init_plmodules(int step, uint64_t count);
// Marks every used module placeable; plmodulesexist = 1.
void create_plmodules(int step);
// Frees the step's table and resets its flags and top-module area.
void clear_plmodules(int step);
bool plmodules_built(int step);
// The record of a module (the table must be built).
plmodule_record& plmodule(int step, hashref module);

// Selects the site named plsitename (or the first declared one, with a warning).
void set_placement_site();
// Sums the cells' library areas into topmodulearea and prints it.
void cell_area_report(int step);
// Own and total cell area of every module; checks the top module against topmodulearea.
void extract_module_areas(int step);
// Every module's hierarchical name + "/" becomes its global hierarchy name.
int copy_hierarchynames_to_globalhierarchy_names(int step);
// A container module for the own cells of every module that also has submodules.
void create_physicalcontainer_modules(int step);

// What a design load runs once the hierarchy names are set: the placement site, the
// placeable modules, cell and module areas, global hierarchy names and physical containers.
void prepare_placeable_modules(int step);
