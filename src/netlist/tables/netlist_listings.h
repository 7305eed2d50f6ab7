// Console listings of the netlist tables of one flow step, and the per-object reports of
// the design listing commands. Plain lines, between divider lines.
#pragma once

#include <string>

#include "netlist/tables/design_tables.h"

// Whole tables.
void dump_gatepinhash(int step);
void dump_componenthash(int step);
void dump_modulehash(int step);
void dump_topmodulemoduleportshash(int step);
// Bucket-depth statistics of the component, gatepin, module, special-net and net tables.
void dump_dynamic_hashdepth_stats(int step);

// One component: position, cell, pins (with their gatepins when `showgatepins`),
// orientation, size and location.
void print_component_info(int step, hashref component, bool showgatepins);

// One gatepin with its module, owner, connections and nets. `typedname` is the name the
// user gave, `shownname` the one printed in the heading.
void print_gatepin_info(int step, hashref gatepin, const std::string& typedname, const std::string& shownname);

enum class module_report { full, submodules, pins };
// One module: heading, then the sections the report asks for.
void print_module_info(int step, hashref module, module_report what);

// The word of a moduleport_direction code with its closing parenthesis ("INPUT)" ...),
// empty for another value.
const char* moduleport_direction_word(int direction);

// 1 with the module when the gatepin is a port of the placeable module named by its key up
// to the last "/" (an escaped port name: the part before the backslash), else 0; always 0
// while the step has no placeable modules.
int check_gatepin_is_direct_moduleport(int step, hashref gatepin, hashref& module);
