// minimise_density: the simplex density minimiser run on the current flow step, which leaves a
// manual placement.
#include <tcl.h>

#include <cstdint>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/flow_step.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/global/density_minimiser.h"
#include "placement/quadratic/qp_setup.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"
#include "shell/table_limits.h"

namespace {

// The two numbers of a pair switch's list; false through the usage text when the list is not
// two words, or after the element's read error.
template <typename T>
bool pair_after(const CommandArgs& args, const char* sw, T out[2], const char* const errors[2]) {
  const int k = args.find(sw);
  if (k + 1 >= args.count()) return args.usage();
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, args.obj(k + 1), &n, &items) != TCL_OK || n != 2) return args.usage();
  for (int i = 0; i < 2; ++i)
    if (read_number(items[i], out[i]) != number_read::ok) {
      print_error("%s", errors[i]);
      return false;
    }
  return true;
}

int minimise_density_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-iterations <maxiterations> ?-grid {<gridxnum> <gridynum>}? ?-stepsize {<xstepsize> "
                   "<ystepsize>}? ?-epsabs <tolerance>?");
  if (objc < 3) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded() || !check_floorplan_initialised(step, "Minimising the Total Density")) return TCL_ERROR;
  const int k = args.find("-iterations");
  if (k == 0 || k + 1 >= objc) return args.usage(), TCL_ERROR;
  int iterations = 0;
  if (!args.int_after("-iterations", iterations, "ERROR: TCL Error reading integer argument\n")) return TCL_ERROR;
  if (iterations < 0) {
    print_error("ERROR: maxiterations should be positive!\n");
    return TCL_ERROR;
  }
  long grid[2] = {5, 5};
  if (args.has("-grid")) {
    static const char* const errors[2] = {"ERROR: TCL Error reading gridxnum parameter\n",
                                          "ERROR: TCL Error reading gridynum parameter\n"};
    if (!pair_after(args, "-grid", grid, errors)) return TCL_ERROR;
    if (grid[0] < 0 || grid[1] < 0) {
      print_error("ERROR: Grid Parameters cannot be negative!\n");
      return TCL_ERROR;
    }
    // A grid without bins has no bin size to divide by.
    if (grid[0] == 0 || grid[1] == 0) {
      print_error("ERROR: Grid Parameters must be greater than 0!\n");
      return TCL_ERROR;
    }
    if (!user_table_fits(uint64_t(grid[0]), uint64_t(grid[1]), "Density Grid")) return TCL_ERROR;
  }
  double stepsize[2] = {1.1, 1.1};
  if (args.has("-stepsize")) {
    static const char* const errors[2] = {"ERROR: TCL Error reading xstepsize parameter\n",
                                          "ERROR: TCL Error reading ystepsize parameter\n"};
    if (!pair_after(args, "-stepsize", stepsize, errors)) return TCL_ERROR;
  }
  double epsabs = 1e-6;
  if (args.has("-epsabs")) {
    if (args.find("-epsabs") + 1 >= objc) {
      print_error("ERROR: Unspecified expabs value!\n");
      return TCL_ERROR;
    }
    if (!args.double_after("-epsabs", epsabs, "ERROR: TCL Error reading epsabs parameter!\n")) return TCL_ERROR;
  }
  print_info("INFO: Attempting to run Total Density Minimisation with Parameters: (gridxnum, gridynum) = (%ld, %ld), "
             "(xstepsize, ystepsize) = (%.3f, %.3f), epsabs = %e\n",
             grid[0], grid[1], stepsize[0], stepsize[1], epsabs);
  setup_densitygrid_xy_wh_vectors(uint64_t(grid[0]), uint64_t(grid[1]));
  if (!minimise_totaldensity_cost_simplex(uint64_t(iterations), stepsize[0], stepsize[1], epsabs)) {
    clear_xy_wh_vectors();
    return TCL_ERROR;
  }
  prepare_placement_rows_and_ccs(CC_ALL, step);
  set_components_location_from_xy_vector();
  clear_xy_wh_vectors();
  placementstate[step] = PLACEMENT_MANUAL;
  if (showgui) eco_update_drawbuffer();
  print_info("INFO: Total Density Minimisation Complete.\n");
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"minimise_density", minimise_density_TCL},
});

}  // namespace
