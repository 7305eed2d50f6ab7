// The question every GUI load asks before it replaces data already in memory, and the clearing
// that follows a yes.
#pragma once

#include <string>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"

// The files chosen in the import wizard (chosen there, not necessarily loaded): per flow step
// the SDF, DEF, Verilog and STA choices and whether each opened for reading; the LEF choices'
// flags.
struct wizard_choices {
  per_flow_step<std::string> sdffilenames, deffilenames, verilogfilenames, stafilenames;
  per_flow_step<int> sdffileexist{}, deffileexist{}, verilogfileexist{}, stafileexist{};
  int leffileexist[MAXLEFFILES] = {};
  void reset();
};
extern wizard_choices wizardchoices;

// The LEF and Liberty data of all steps removed, under the display-list lock: the painter draws
// from the library.
void clear_library_for_reload();

// Modal warning with OK and Cancel holding `message`. OK clears the current flow step's design
// data and, unless `keeplibrary`, the LEF and Liberty data of all steps; returns 0. Cancel
// prints "INFO: Aborting Loading Data." and returns -1; closing the window returns -1 silently.
int cleardesigndatadialog(const char* message, int keeplibrary);
// The same with the library kept (Liberty, Verilog and design loads).
inline int cleardesigndatadialog_keeplibrary(const char* message) { return cleardesigndatadialog(message, 1); }
