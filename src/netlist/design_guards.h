// The precondition shared by the commands that need a netlist in the current flow step.
#pragma once

// True when the current flow step holds a design; else prints
// "ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG Netlist or DEF!"
bool check_design_loaded();
