// The placement timing weights of one gatepin, one component, or all of them, from the setup
// slacks of the last analysis.
#include <tcl.h>

#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/propagation/timing_weights.h"
#include "timing/reports/timing_guards.h"

namespace {

// list_gatepin_timing_weight / list_component_timing_weight: one handler, the object chosen
// by `component`.
int one_weight_TCL(bool component, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, component ? "<componentname>" : "<gatepinname>");
  if (component ? objc < 2 : objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded() || !check_timing_present()) return TCL_ERROR;
  const char* name = args.word(1);
  if (name[0] == '-') return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  hashref ref;
  if (!(component ? d.components.find(name, ref) : d.gatepins.find(name, ref))) {
    print_error(component ? "ERROR: Specified Component %s, does not exist!\n"
                          : "ERROR: Specified Gatepin %s, does not exist!\n",
                name);
    return TCL_ERROR;
  }
  const slack_thresholds t = identify_slack_to_weight_max_min_threshold(step);
  print_divider_line();
  if (component)
    dump_component_timing_weight(step, ref, t);
  else
    dump_gatepin_timing_weight(step, ref, t);
  print_divider_line();
  return TCL_OK;
}

int list_gatepin_timing_weight_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return one_weight_TCL(false, interp, objc, objv);
}
int list_component_timing_weight_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return one_weight_TCL(true, interp, objc, objv);
}

int all_weights_TCL(bool components, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_netlist_loaded() || !check_timing_present()) return TCL_ERROR;
  const int step = currentflowstep;
  const slack_thresholds t = identify_slack_to_weight_max_min_threshold(step);
  if (components)
    dump_components_timing_weight(step, t);
  else
    dump_gatepins_timing_weight(step, t);
  return TCL_OK;
}

int list_gatepins_timing_weights_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return all_weights_TCL(false, interp, objc, objv);
}
int list_components_timing_weights_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return all_weights_TCL(true, interp, objc, objv);
}

const CommandRegistrar registrar({
    {"list_gatepin_timing_weight", list_gatepin_timing_weight_TCL},
    {"list_component_timing_weight", list_component_timing_weight_TCL},
    {"list_gatepins_timing_weights", list_gatepins_timing_weights_TCL},
    {"list_components_timing_weights", list_components_timing_weights_TCL},
});

}  // namespace
