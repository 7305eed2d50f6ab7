// Preconditions that many commands share: each prints its refusal once, in red, and
// answers false; the handler then returns TCL_ERROR.
#pragma once

// "ERROR: No LEF Library Loaded For the Current Flow Step." unless LEF data are loaded.
bool check_lef_loaded();
// The short form "ERROR: No LEF Library Loaded." of the technology listings.
bool check_lef_loaded_short();
// "ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG
// Netlist or DEF!" unless the current flow step holds a netlist.
bool check_design_loaded();
// "ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step." (the form of
// the whole-table listings) unless the current flow step holds a netlist.
bool check_netlist_loaded();
