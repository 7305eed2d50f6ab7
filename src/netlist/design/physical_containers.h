// Physical containers and floorplan modules. A module that has submodules and cells of its
// own gets a container for those cells: a module of its own, child of the one it serves and
// named by that module's global hierarchy name. Floorplan modules are laid out as rectangles;
// a module switched out of the floorplan lives in the container of its nearest enclosing
// floorplan module, whose utilisation makes room for it.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// A container for the own cells of every module that also has submodules (the top module
// always gets one).
void create_physicalcontainer_modules(int step);
// 1 with the module's container; -1 otherwise (with the module itself in `container`, except
// for a module without global hierarchy name that is no container, which leaves it unwritten).
int get_physicalcontainer(hashref module, hashref& container, int step);
// The module its cells are placed from: its container once the containers are made and it has
// one, else the module itself (before they are made the look-up would only warn).
hashref get_physicalcontainer_or_module(hashref module, int step);
// From module a down through the floorplan submodules that contain b, as deep as possible;
// the container of the module reached.
int get_physicalcontainer_up(hashref a, hashref b, hashref& container, int step);
// The module reached from `from` down through the floorplan submodules that contain `module`, as
// deep as they go (`from` itself when none of its submodules does).
hashref deepest_floorplan_module_containing(hashref from, hashref module, int step);
// Keeps the container utilisation in step when a module is switched out of (toggle 0) or
// into (toggle 1) the floorplan.
void update_physicalcontainer_utilisation(hashref module, int toggle, int step);
// Folds every non-floorplan module below the module into its container's utilisation.
void update_physicalcontainers_hierarchy(hashref module, int step);
// The floorplan-module flag of the module and of everything below it.
void set_floorplanmodule_flag_down(hashref module, char value, int step);
// Every module but the top module and its container on (1) or off (0).
void toggle_all_floorplan_modules(int value, int step);
// Switches off the floorplan modules without cell groups and/or with fewer cells than minimum.
void filter_floorplan_modules(int nogroups, int bysize, uint64_t minimum, int step);
// The largest modules below `module` whose total cell count lies strictly between min and max.
void get_top_floorplan_modules_size_constraint(hashref module, uint64_t max, uint64_t min,
                                               std::vector<hashref>& modules, int step);
// The module's components, then those of each submodule, depth first.
void get_module_all_cells_down(hashref module, std::vector<hashref>& components, int step);
// The components of every module whose physical container is `module` (a module without
// container counts for itself); returns their number.
uint64_t get_floorplan_toggled_on_modules_components(hashref module, std::vector<hashref>& components, int step);
void dump_floorplan_toggled_on_modules_components(int step);

// The placeable-module reports behind list_placeable_modules and list_placeable_module.
void dump_plmodulehash(int step);
void dump_plmodule_information(hashref module, int step);
// The heading of a module in the module reports: name (" (*)" for a physical container), global
// hierarchy name, the floorplan flag after `floorplanlabel`, the physical container.
void print_plmodule_heading(hashref module, const char* floorplanlabel, int step);
// Its tail: floorplan rectangle, area and utilisation (with that many decimals), placed pins.
void print_plmodule_tail(hashref module, int utilisationdecimals, int step);
