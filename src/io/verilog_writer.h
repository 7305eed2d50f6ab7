// The gate-level Verilog writer: a module and, before it, every module it instantiates,
// with the module's ports grouped into buses, a wire for every net and named connections.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/keyed_table.h"

// Prefixes of the wire names the writer makes up (set by save_verilog before a write).
extern std::string singlewireprefix;
extern std::string bussedwireprefix;

// A module's ports grouped by base name (the port name up to "|"): for a bus its first and
// last bit (bit numbers may be negative), and the direction (PORT_INPUT, PORT_OUTPUT,
// PORT_INOUT, PORT_UNKNOWN) of its first port.
struct bussed_moduleport {
  std::string name;
  bool bus = false;
  int firstbit = 0;
  int lastbit = 0;
  int direction = 0;
};
// Base names in name order, except that the bus added last stays at the end.
std::vector<bussed_moduleport> get_bussed_moduleports(hashref module, int step);

// Writes `module` of `step` and its submodules to f. 0 when everything was written; -1
// after an ERROR line when the file could not be written whole.
int saveVERILOG(FILE* f, hashref module, int step);
