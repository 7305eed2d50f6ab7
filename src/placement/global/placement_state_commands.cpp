// set_placementstate: the last line of a saved design, which restores the placement state of
// the current flow step once the earlier files have rebuilt what that state presumes.
#include <tcl.h>

#include "netlist/design/design_guards.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int set_placementstate_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<placementstatevalue> {<savedstatevector>}");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int state = 0;
  if (read_number(args.obj(1), state) != number_read::ok) {
    print_error("ERROR: TCL Error reading placementstatevalue.\n");
    return TCL_ERROR;
  }
  // A code that names no state would mislead every later check of it.
  if (state < 0 || state > PLACEMENT_FINALISED) {
    print_error("ERROR: Placement State %d does not exist (0 to 13).\n", state);
    return TCL_ERROR;
  }
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, args.obj(2), &n, &items) != TCL_OK || n != 5) return args.usage(), TCL_ERROR;
  static const char* const names[5] = {"savediosexist", "savedplmodulecellgroups",
                                       "savedplmodulecellgroupspreplacementBBs", "savedplmodulecellgroupsconstraints",
                                       "savedrowcontentsexist"};
  placement_state_vector saved{};
  for (int i = 0; i < 5; ++i)
    if (read_number(items[i], saved[size_t(i)]) != number_read::ok) {
      print_error("ERROR: TCL Error reading %s.\n", names[i]);
      return TCL_ERROR;
    }
  const int step = currentflowstep;
  const placement_state_vector present = get_placement_state_vector(step);
  // The checks only warn: the saved state is restored whatever the design came back as.
  if (!placement_state_vector_valid(state, present)) print_warning("WARNING: Invalid State Vector!\n");
  if (present != saved) print_warning("WARNING: State Vector does not match Saved State Vector!\n");
  placementstate[step] = state;
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"set_placementstate", set_placementstate_TCL},
});

}  // namespace
