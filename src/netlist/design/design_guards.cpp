#include "netlist/design/design_guards.h"

#include "netlist/design/design_state.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

bool check_lef_loaded() {
  if (lefloaded) return true;
  print_error("ERROR: No LEF Library Loaded For the Current Flow Step.\n");
  return false;
}

bool check_lef_loaded_short() {
  if (lefloaded) return true;
  print_error("ERROR: No LEF Library Loaded.\n");
  return false;
}

bool check_design_loaded() {
  if (design_loaded(currentflowstep)) return true;
  print_error("ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG Netlist or DEF!\n");
  return false;
}

bool check_netlist_loaded() {
  if (design_loaded(currentflowstep)) return true;
  print_error("ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step.\n");
  return false;
}
