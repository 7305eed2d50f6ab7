// Modules and module ports of a flow step: the module table, the appends to a module's
// lists, the bus-aware port list and the hierarchical component and gatepin totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netlist/tables/design_tables.h"

void init_modules(int step, uint64_t n);
void clear_modules(int step);
int get_hashdepth_modulehash(uint64_t b, int step);
// 0 and the new hashref; -1 and the existing hashref for a duplicate (silent); -2 when
// the table is not built.
int insert_module(int step, std::string_view name, hashref& out);

// Appends to the lists of the module named `modulename`; the red message when absent.
// 0 appended, -1 not.
// The module of that name, or null with "ERROR: Unable to find Module <name>!".
ModuleRec* module_named(int step, std::string_view name);
int insert_component_to_module(int step, std::string_view modulename, hashref component);
int insert_gatepin_to_module(int step, std::string_view modulename, hashref gatepin);
int insert_submodule_to_module(int step, std::string_view modulename, hashref submodule);

// Appends a scalar port or every bit of a bus port (msb towards lsb) to the module's port
// list; position receives the index of its first new entry. type: 1 input, 2 output,
// 4 inout, 0 unknown.
void insert_module_moduleport(std::string_view portname, hashref module, int bus, int msb, int lsb, int type,
                              int& position, int step);

// Builds a module's header port table (header port name -> header position and first port
// entry) from its port entries, as the Verilog reader builds it from the header: one
// record per header position, in header order; the entries of a bus share their position.
// No table when no entry has a header position. False, leaving the module without a table,
// when the entries cannot come from a header (a position without entries, a name twice).
bool rebuild_module_porttable(ModuleRec& m);

// 0 when the module has a port entry of that name, -1 otherwise.
int find_module_moduleport(int step, hashref module, std::string_view name);
// 0 not found; 1 scalar port; k = a bus of k consecutive entries starting at index.
long moduleport_find(hashref module, int step, std::string_view name, uint64_t& index, int& firstbit, int& lastbit);
// Number of entries whose direction was set; 0 when the port is not found.
long moduleport_replace_porttype(hashref module, int step, std::string_view name, int direction);
// 1 scalar, k bus entries, -1 no entry with that order number, 0 error. name receives
// the entry name (scalar) or the base name (bus).
long moduleport_bynumber(hashref module, int step, int64_t order, uint64_t& index, int& firstbit, int& lastbit,
                         std::string& name);

// Width of a library cell's pin or "|"-numbered pin bus named `name`: 1 for a scalar pin,
// the bus width for a bus (highest and lowest bit), 0 when absent.
long libcellport_find(hashref libcell, std::string_view name, int& highbit, int& lowbit);

// Total component and gatepin counts of every module from its own counts and its
// submodules' totals.
void extract_total_module_component_gatepin_counts(int step);
