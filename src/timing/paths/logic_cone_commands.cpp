// list_backward_logic_cone, list_forward_logic_cone, get_backward_logic_cone,
// get_forward_logic_cone and the two levelised forms that only answer with their usage.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/paths/logic_cones.h"

namespace {

const char* const LIST_USAGE = "<gatepinname> -longest | -shortest ?-constants?";
const char* const GET_USAGE =
    "<gatepinname> -longest | -shortest ?-sortbylevel? ?-ffname <namesubstring> (when .lib is NOT loaded)? "
    "?-components?";
const char* const LEVELISED_USAGE = "<gatepinname> -longest | -shortest ?-ffname <namesubstring> (when .lib is NOT loaded)?";

// Arrivals of the analysis present for the current flow step.
bool annotated(const TimingTable& table, int step) { return table.at_step(step) && table.state >= TABLE_ARRIVALS; }

bool find_gatepin(const char* name, hashref& g, int step) {
  if (get_gatepinhash_indices(name, g, step) == 1) return true;
  print_error("ERROR: Gatepin %s NOT Found!\n", name);
  return false;
}

int list_cone(bool backward, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LIST_USAGE);
  if (objc < 3 || objc > 4) return args.usage_in_red(), TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if (longest == shortest) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  hashref g;
  if (!find_gatepin(args.word(1), g, step)) return TCL_ERROR;
  const TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!annotated(table, step)) {
    print_error("ERROR: Slack Info NOT Present!\n");
    return TCL_ERROR;
  }
  const bool constants = args.has("-constants");
  if (backward)
    dump_backward_logic_cone_constants_to_gatepin(table, g, constants, step);
  else
    dump_forward_logic_cone_constants_from_gatepin(table, g, constants, step);
  return TCL_OK;
}

int get_cone(bool backward, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_USAGE);
  if (objc < 3 || objc > 5) return args.usage_in_red(), TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if (longest == shortest) return args.usage(), TCL_ERROR;
  if (const int at = args.find("-ffname")) {
    if (libcornerscount != 0) {
      print_error("ERROR: Parameter -ffname is usable only when LIB design data does NOT Exist in Memory!\n");
      return args.usage(), TCL_ERROR;
    }
    if (at == objc - 1 || args.word(at + 1)[0] == '-') return args.usage(), TCL_ERROR;
    print_info("INFO: Setting Flip-Flop Cell Name Substring to %s.\n", args.word(at + 1));
    if (set_libffname(args.word(at + 1)) != 0) return TCL_ERROR;
  }
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  hashref g;
  if (!find_gatepin(args.word(1), g, step)) return TCL_ERROR;
  TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!annotated(table, step)) {
    if (shortest) {
      print_error("ERROR: Slack Info NOT Present!\n");
      return TCL_ERROR;
    }
    // Without a setup analysis the cone is still useful: every level 0, ordered by name.
    print_warning("WARNING: Slack Info NOT Present!\n");
    init_llgatepinhash(step);
    if (!table.at_step(step)) init_delaylongestgatepinhash(step);
  }
  hashref_list cone;
  const bool sortbylevel = args.has("-sortbylevel");
  if (backward)
    get_backward_logic_cone_to_gatepin(table, g, cone, sortbylevel, step);
  else
    get_forward_logic_cone_from_gatepin(table, g, cone, sortbylevel, step);
  const DesignStep& d = design[step];
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  if (!backward && args.has("-components")) {
    // Each component once, at its first pin in cone order; ports belong to no component.
    std::vector<hashref> seen;
    std::vector<char> marks;
    for (hashref p : cone) {
      hashref c;
      if (get_topmoduleport_index_from_gatepin(p, step) >= 0 || get_component_from_gatepin(p, c, step) != 1) continue;
      const uint32_t k = d.components.record_number(c);
      if (k >= marks.size()) marks.resize(std::max<size_t>(size_t(k) + 1, d.components.record_numbers()), 0);
      if (marks[k]) continue;
      marks[k] = 1;
      const auto& name = d.components.name(c);
      Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj(name.c_str(), int(name.size())));
    }
  } else {
    for (hashref p : cone) {
      const auto& name = d.gatepins.name(p);
      Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj(name.c_str(), int(name.size())));
    }
  }
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

int list_backward_logic_cone_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return list_cone(true, interp, objc, objv);
}
int list_forward_logic_cone_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return list_cone(false, interp, objc, objv);
}
int get_backward_logic_cone_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return get_cone(true, interp, objc, objv);
}
int get_forward_logic_cone_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return get_cone(false, interp, objc, objv);
}
// The levelised walks serve the path searches only; from the console they answer with usage.
int levelised_cone_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LEVELISED_USAGE);  // an unknown switch is named first
  print_one_attr(0, COLOUR_ERROR);
  Tcl_WrongNumArgs(interp, 1, objv, LEVELISED_USAGE);
  print_one_attr(0, COLOUR_RESET);
  return TCL_ERROR;
}

const CommandRegistrar registrar({
    {"list_backward_logic_cone", list_backward_logic_cone_TCL},
    {"list_forward_logic_cone", list_forward_logic_cone_TCL},
    {"get_backward_logic_cone", get_backward_logic_cone_TCL},
    {"get_forward_logic_cone", get_forward_logic_cone_TCL},
    {"get_forward_logic_cone_levelised", levelised_cone_TCL},
    {"get_backward_logic_cone_levelised", levelised_cone_TCL},
});

}  // namespace
