// Placeable modules: what the floorplanner keeps per Verilog module of a flow step (its
// rectangle, cell areas, utilisation, global hierarchy name, floorplan-module flag, placed
// port pins), in a table parallel to the module table and addressed by the module's
// hashref; the module areas extracted at design load, the utilisation arithmetic of the
// floorplan dialogs and netlist edits, and the small module-tree walks the floorplan shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"

// One cell group of a placeable module, made by the clustered placer: the members by bit
// position, and the groups related to it (a level-0 group with its relatives, recursively, is
// a cluster; member k of each of its groups is the same bit).
struct cellgroup_record {
  std::string name;
  int level = 0;
  std::vector<uint64_t> relatives;  // indices into the module's groups
  std::vector<hashref> members;
  // Placement geometry: the columns and rows of the group, their pitches, and the offset of its
  // first column and row from the module's floorplan x and base row.
  double xstride = 0;               // column pitch, um
  int ystride = 0;                  // row pitch, rows
  int rows = 0, columns = 0;
  double originx = 0;               // um from the module's floorplan x
  int originy = 0;                  // rows above the module's base row
};

// The box a cell group is pre-placed in, relative to its placed box; one per group, same index.
struct cellgroup_preplacementbb_record {
  double x = 0, y = 0, width = 0, height = 0;
};

// What a cell group's placement may take: each of its organisation, origin and strides is free
// (kind 0), one value (1, low = high) or a range from low to high (2).
struct cellgroup_constraint_record {
  int rckind = 0, rlow = 0, rhigh = 0, clow = 0, chigh = 0;
  int originxkind = 0;
  double originxlow = 0, originxhigh = 0;
  int originykind = 0, originylow = 0, originyhigh = 0;
  int xstridekind = 0;
  double xstridelow = 0, xstridehigh = 0;
  int ystridekind = 0, ystridelow = 0, ystridehigh = 0;
};

// A top-level pin as a DEF file drew it: a file written later shows the pin the same way for as
// long as it stays at the point it was read at (a pin moved since takes the pin layers' shape).
struct port_pin_shape {
  struct rect {
    std::string layer;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // microns from the pin's point, before its orientation
  };
  std::string port;  // the port it was read for
  double x = 0, y = 0;
  int orientation = 0;  // component_orientation code
  bool fixed = false;
  bool cover = false;   // + COVER (fixed too)
  bool placed = true;   // false: only its USE is kept, the pin had no place in the file
  std::string use;      // the file's + USE word, empty when it had none
  std::vector<rect> rects;
};

struct plmodule_record {
  int placeable = 0;                // 1 = a module of the module table
  std::string globalhierarchyname;  // instance path ending in "/"; empty = none
  double x = 0, y = 0, width = 0, height = 0;  // floorplan rectangle
  double area = 0;                  // own cell area plus every submodule's area, um^2
  double ownarea = 0;               // the module's own components only
  double utilisation = 1.0;         // target cell area / floorplan area
  char floorplanmodule = 1;         // 1 = laid out as a rectangle of the floorplan
  // Placed I/O pin of each port, in the module's port order; empty until the pins are placed.
  std::vector<double> portpinx, portpiny;
  std::vector<int> portpinside;     // core_side of each pin
  std::vector<port_pin_shape> portpinshapes;  // by port; empty unless a DEF file drew the pins
  std::vector<cellgroup_record> cellgroups;
  std::vector<cellgroup_preplacementbb_record> cellgrouppreplacementBBs;
  // One per group at its index; absent (no array) until created, possibly present and empty.
  std::optional<std::vector<cellgroup_constraint_record>> cellgroupconstraints;
};

// Per flow step: 1 once the table was filled / areas extracted / names copied / containers made.
extern per_flow_step<int> plmodulesexist;
extern per_flow_step<int> plmoduleareas;
extern per_flow_step<int> plmodulehierarchynames;
extern per_flow_step<int> plphysicalcontainers;
// Owned by the cell groups; cleared with the table.
extern per_flow_step<int> plmodulecellgroups;
extern per_flow_step<int> plmodulecellgroupspreplacementBBs;
extern uint64_t totalgroupedcells;
// Total standard-cell area of the step, um^2.
extern per_flow_step<double> topmodulearea;
// Target or effective core utilisation (a fraction), one for all steps.
extern double coreutilisation;

// Builds the step's table shaped like its module table, every slot at its initial values;
// returns the bucket count. Modules added later (physical containers) grow it with the
// module table.
uint64_t init_plmodules(int step, uint64_t count);
// Marks every used module placeable; plmodulesexist = 1.
void create_plmodules(int step);
// Frees the step's table and resets its flags and top-module area.
void clear_plmodules(int step);
bool plmodules_built(int step);
// The record of a module (the table must be built).
plmodule_record& plmodule(int step, hashref module);
// A module's floorplan area: area / utilisation.
double plmodule_floorplan_area(int step, hashref module);

// Every placeable module slot of the step in walk order (bucket, then slot): f(module, record).
template <class F>
void for_each_placeable_module(int step, F&& f) {
  if (!plmodules_built(step)) return;
  design[step].modules.for_each([&](hashref m, auto&) {
    plmodule_record& r = plmodule(step, m);
    if (r.placeable == 1) f(m, r);
  });
}

// The cell groups of the step, and those of level 0 (0 while the step has no groups): the
// design summary counts them as well as the group engine.
uint64_t get_total_cellgroups(int step);
uint64_t get_total_level0_cellgroups(int step);

// Sums the cells' library areas into topmodulearea and prints it.
void cell_area_report(int step);
// Own and total cell area of every module; checks the top module against topmodulearea.
void extract_module_areas(int step);
// Every module's hierarchical name + "/" becomes its global hierarchy name.
int copy_hierarchynames_to_globalhierarchy_names(int step);
// The same names derived from the common prefix of each module's port gatepins.
int extract_globalhierarchy_names(int step);

// Utilisation of every placeable module = coreutilisation.
void store_coreutilisation_in_plmodules(int step);
// Multiplies the utilisation of the module and of everything below it by factor.
void update_module_utilisations_down(hashref module, int step, double factor);
// Recomputes utilisations bottom-up over the floorplan submodules; returns the module's
// floorplan area.
double update_module_utilisations_up(hashref module, int step);
// Applies an area change of delta um^2 to the module and every enclosing module after a
// netlist edit. 0, or -1 after an ERROR line (nothing changed).
int update_module_area_and_utilisation(hashref module, int step, double delta);
// Divides the area of every placeable module (of one) by factor.
void resize_module_areas(int step, double factor);
void resize_module_area(hashref module, int step, double factor);

// 1 when b lies below a at any depth of the submodule lists (a module is not its own).
int is_transitive_submodule(hashref a, hashref b, int step);
// 1 with the first module (bucket and slot order) whose submodule list holds the module;
// -1 with the module itself when none does.
int get_submodule_parent_module(hashref module, hashref& parent, int step);

// One object of a module, with the kind flags the multi-level clusters read.
struct module_object {
  hashref component;
  char iscomponent = '1';
  char ismlcluster = '0';
  char iscellgroupcluster = '0';
};
// Appends, depth first, the module's components and then those of each submodule.
void get_module_all_objects_down(hashref module, std::vector<module_object>& objects, int step);

// What a design load runs once the hierarchy names are set: the placement site, the
// placeable modules, cell and module areas, global hierarchy names and physical containers.
void prepare_placeable_modules(int step);
