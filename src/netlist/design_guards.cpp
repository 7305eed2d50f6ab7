#include "netlist/design_guards.h"

#include "netlist/design_tables.h"
#include "shell/messages.h"

bool check_design_loaded() {
  const DesignStep& d = design[currentflowstep];
  if (d.modules.built() && d.modules.count() > 0) return true;
  print_error("ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG Netlist or DEF!\n");
  return false;
}
