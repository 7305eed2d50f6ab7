// Read-only diagnostics over the netlist of a flow step: undriven lower-module ports, the
// design check, and cross-reference verification.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/design_tables.h"

// ---- unconnected module ports ----------------------------------------------------------
struct unconnectedmoduleports_record {
  hashref gatepin;
  int direction = 0;  // 1 input side, 2 output side
};
// unconnectedmoduleports_mode: 0 none, 1 inputs, 2 outputs, 3 both.
extern per_flow_step<std::vector<unconnectedmoduleports_record>> unconnectedmoduleports;
extern per_flow_step<int> unconnectedmoduleportsstate;

void create_unconnectedmoduleports(int mode, int follow, int step);
void insert_gatepin_to_unconnectedmoduleports(uint64_t b, int s, int direction, int step);
void clear_unconnectedmoduleports(int step);
void dump_unconnectedmoduleports(int step);

// ---- design check ------------------------------------------------------------------------
// 1 clean; 0 undriven inputs or undriven / dangling ports; -1 a dangling component output.
int check_design(int step);
int check_design_moduleports(int step);
int check_design_component_pins(int step);
// Prints message `index` (0..3) with the name and its code; returns its severity.
int print_check_design_message(int index, const char* name);

void verify_gatepinhash_componenthash_modulehash_crossreferencing(int step);
// Every module port's gatepin must be found as a port of its module, and every component pin's
// name must cut at its last "/" back into the component; one ERROR line per port or pin that
// does not.
void verify_module_ports_component_pins_lookup(int step);
