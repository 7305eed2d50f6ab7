// Commands that save and load the design binary snapshot of the current flow step.
#include <tcl.h>

#include <string>

#include "io/lef_commands.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/crossreferencing.h"
#include "io/design_snapshot.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_state.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int save_design_binary_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<binaryfilename>");
  std::string path;
  if (!args.one_name(path)) return TCL_ERROR;
  if (!check_lef_loaded() || !check_design_loaded()) return TCL_ERROR;
  print_info("INFO: Saving Design Binary to File: %s\n", path.c_str());
  if (savedesignbinary(path, currentflowstep) != 0) return TCL_ERROR;
  print_info("INFO: Saving Design Binary Complete.\n");
  return TCL_OK;
}

int load_design_binary_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<binaryfilename>");
  std::string path;
  if (!args.one_name(path)) return TCL_ERROR;
  if (!check_lef_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (defloaded[step] == 1) {
    print_error("ERROR: DEF is Loaded For the Current Flow Step.\n");
    return TCL_ERROR;
  }
  if (verilogloaded[step] == 1) {
    print_error("ERROR: VERILOG Netlist is Loaded For the Current Flow Step.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Loading Design Binary from File: %s\n", path.c_str());
  if (processdesignbinary(path, step) != 0) {
    print_error("ERROR: Error with Binary Design File %s\n", path.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Binary Loaded.\n");
  // A snapshot without a top module, or whose top module's totals disagree with its tables,
  // is no design: nothing of it stays, and the step is as empty as before.
  if (derive_topmodule(step) != 0 || !check_topmodule_components_gatepins(step)) {
    clear_step_tables(step);
    print_error("ERROR: Error with Binary Design File %s\n", path.c_str());
    return TCL_ERROR;
  }
  verilogloaded[step] = 1;
  flowdata[step] = 1;
  placementstate[step] = PLACEMENT_NODATA;
  dieareax[step] = dieareay[step] = coreareax[step] = coreareay[step] = 0.0;
  corexoffset[step] = coreyoffset[step] = 0.0;
  prepare_placeable_modules(step);
  create_hierarchymodulehash(modulenum(step), step);
  // The file holds no cross references: they are rebuilt from the names.
  if (globalcrossreferencing == 1) create_crossreferencing_for_components_gatepins_and_modules(step);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"save_design_binary", save_design_binary_TCL},
    {"load_design_binary", load_design_binary_TCL},
});

}  // namespace
