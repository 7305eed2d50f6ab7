// What design data each flow step holds and which files they came from.
#pragma once

#include <string>

#include "netlist/tables/flow_step.h"

// 1 when the step holds a netlist read from Verilog, one read from DEF, SDF delays or a
// textual timing report.
extern per_flow_step<int> verilogloaded;
extern per_flow_step<int> defloaded;
extern per_flow_step<int> sdfloaded;
extern per_flow_step<int> staloaded;
// 1 when the step holds design data of any loader; clearing the step looks at it.
extern per_flow_step<int> flowdata;

// The files read into each step (empty when none).
extern per_flow_step<std::string> verilogfilenames;
extern per_flow_step<std::string> deffilenames;
extern per_flow_step<std::string> sdffilenames;
extern per_flow_step<std::string> stafilenames;

// Die and core width and height, and the core's offset from the die origin, in microns.
extern per_flow_step<double> dieareax;
extern per_flow_step<double> dieareay;
extern per_flow_step<double> coreareax;
extern per_flow_step<double> coreareay;
extern per_flow_step<double> corexoffset;
extern per_flow_step<double> coreyoffset;

// 1 when the step holds a netlist (from Verilog or DEF).
inline bool design_loaded(int step) { return verilogloaded[step] == 1 || defloaded[step] == 1; }

// Start-up state: nothing loaded anywhere.
void clear_design_state();
// "INFO: Clearing Design data for <step> Step.\n", the line of clearing a step's design data.
const char* clearing_design_data_line(int step);
// Forgets what was loaded into one step (flags and file names); geometry stays.
void reset_design_load_flags(int step);
