// Commands that save and load the design binary snapshot of the current flow step.
#include <tcl.h>

#include <string>

#include "io/lef_commands.h"
#include "netlist/design_guards.h"
#include "netlist/design_snapshot.h"
#include "netlist/design_tables.h"
#include "netlist/module_hierarchy.h"
#include "netlist/successors.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

bool filename_argument(const CommandArgs& args, std::string& name) {
  if (!args.count_between(2, 2)) return false;
  if (args.word(1)[0] == '-') return args.usage();
  name = args.word(1);
  return true;
}

int save_design_binary_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<binaryfilename>");
  std::string path;
  if (!filename_argument(args, path)) return TCL_ERROR;
  if (!check_lef_loaded() || !check_design_loaded()) return TCL_ERROR;
  print_info("INFO: Saving Design Binary to File: %s\n", path.c_str());
  if (savedesignbinary(path, currentflowstep) != 0) return TCL_ERROR;
  print_info("INFO: Saving Design Binary Complete.\n");
  return TCL_OK;
}

int load_design_binary_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<binaryfilename>");
  std::string path;
  if (!filename_argument(args, path)) return TCL_ERROR;
  if (!check_lef_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  if (d.modules.built() || d.components.built() || d.gatepins.built()) {
    print_error("ERROR: VERILOG Netlist is Loaded For the Current Flow Step.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Loading Design Binary from File: %s\n", path.c_str());
  if (processdesignbinary(path, step) != 0) {
    print_error("ERROR: Error with Binary Design File %s\n", path.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Binary Loaded.\n");
  DesignStep& ds = design[step];
  ds.allcomponentnum = ds.components.count();
  ds.allgatepinnum = ds.gatepins.count();
  netlist_connectivity_changed(step);
  if (derive_topmodule(step) != 0) {
    clear_step_tables(step);
    print_error("ERROR: Error with Binary Design File %s\n", path.c_str());
    return TCL_ERROR;
  }
  check_topmodule_components_gatepins(step);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"save_design_binary", save_design_binary_TCL},
    {"load_design_binary", load_design_binary_TCL},
});

}  // namespace
