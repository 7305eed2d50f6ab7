// The gate-level Verilog writer: a module and, before it, every module it instantiates,
// with the module's ports grouped into buses, a wire for every net and named connections.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Prefixes of the wire names the writer makes up (set by save_verilog before a write).
extern std::string singlewireprefix;
extern std::string bussedwireprefix;

// A name as a Verilog identifier: plain names as they are, others escaped (a backslash before,
// a blank after). A name that begins with a backslash is escaped already: it gets its blank.
std::string verilog_identifier(const std::string& name);

// A module's ports grouped by base name (the port name up to "|"): for a bus the first and last
// bit of its declared range (bit numbers may be negative) and its lowest and highest bit, and
// the direction (PORT_INPUT, PORT_OUTPUT, PORT_INOUT, PORT_UNKNOWN) of its first port.
struct bussed_moduleport {
  std::string name;
  bool bus = false;
  int firstbit = 0;
  int lastbit = 0;
  int direction = 0;
  int low = 0;
  int high = 0;
};
// Base names in the module's declared port order, a bus where its first bit stands. A bus whose
// bits run one way keeps that range; any other order gives [highest:lowest].
std::vector<bussed_moduleport> get_bussed_moduleports(hashref module, int step);

// Writes `module` of `step` and its submodules to f. 0 when everything was written; -1
// after an ERROR line when the file could not be written whole.
int saveVERILOG(FILE* f, hashref module, int step);
