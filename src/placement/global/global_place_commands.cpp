// global_place, the flat global placement run, and report_placementstate.
#include <tcl.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/tiers.h"
#include "placement/global/density_bins.h"
#include "placement/global/global_place_driver.h"
#include "placement/global/loop_parameters.h"
#include "netlist/design/placement_state.h"
#include "placement/global/run_switches.h"
#include "placement/global/spreading_setup.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/netmetrics/net_boxes.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/qp_parameters.h"
#include "shell/command_registry.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/library/timing_library.h"

namespace {

constexpr int PHASE_GP_FLAT = 9;

const char* const kGlobalPlaceUsage =
    "-solver <0 (GSL) | 1 (SCS) | 2 (SUMF) | 3 (NEST) | 4 (CG)>\n"
    "-gradient <0 (poisson) | 1 (custom poisson) | 2 (FFT) | 3 (FFTW) | 4 (gaussian-blur) | 5 (fast-gaussian-blur) | "
    "6 (none)>\n"
    "?-weighting <0 (Acell/AvgA) | 1 (Acell/AvgA)*(1/Number of Placeable Elements)> (default)?\n"
    "?-qc <0 (none) | 1 (hyperbolic tan, ln of movement ratio) (default) | 2 (exponentialqcweight, in specified "
    "[lower, upper] bounds) | 3 (movement ratio)>?\n"
    "?-mc <0 (maximum movement) (default) | 1 (average movement)>?\n"
    "?-iterations <iterations> (default: 100)?\n"
    "?-terminator <0 (any) | 1 (overlap) (default) | 2 (target density overlap) | 3 (maximum density) | 4 (total "
    "density)>?\n"
    "?-incremental? ?-sized_matrix? ?-timing_driven?";

int global_place_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, kGlobalPlaceUsage, SwitchCheck::exact);
  if (!args.count_between(5, 17)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_run_design("Performing Global Placement", step)) return TCL_ERROR;
  run_switches r;
  if (!read_run_switches(args, r)) return TCL_ERROR;
  const int qc = r.qc, mc = r.mc, weighting = r.weighting, gradient = r.gradient, terminator = r.terminator;
  const int incremental = r.incremental;
  const uint64_t iterations = r.iterations;
  int solver = r.solver;
  if (incremental &&
      !check_incremental_state(step, PHASE_GP_FLAT,
                               "ERROR: Design is NOT in Global Placement state! Cannot Run Incremental Global "
                               "Placement at this point.\n"))
    return TCL_ERROR;
  GPsizedmatrix = 0;
  GPtimingdriven = 0;
  const int sizedmatrix = args.has("-sized_matrix") ? 1 : 0;
  if (sizedmatrix && enableccBBs == 0) {
    print_error("ERROR: Sized Matrix Global Placement is only supported when the enableccBBs global parameter is "
                "set! You may Use command set_global_place_enableccBBs to set it.\n");
    return TCL_ERROR;
  }
  const int timingdriven = args.has("-timing_driven") ? 1 : 0;
  if (timingdriven && libcornerscount == 0) {
    print_error("ERROR: No Timing Library Loaded. You must load a Timing Library (.lib) to perform Timing-Driven "
                "Placemennt!\n");
    return TCL_ERROR;
  }
  gradientsolver = gradient;
  print_info("INFO: Attempting to run %sGlobal QP-based, minimum WL, minimum Overlap Analytical Placer (KW2), "
             "%s%sand based on existing Top-Level I/O Pin Locations.\n",
             incremental ? "Incremental " : "", placement_solver_phrase(solver), run_gradient_phrase(gradient));
  // The interpreter that runs this command (a test's or a dialog's may not be the console's).
  tclwrapeval(interp, Tcl_NewStringObj("set_ui_mode GP", -1));
  if (solver == 0) {
    print_warning("WARNING: GSL is currently NOT supported by Global Placer. Setting solver to SuiteSparse "
                  "UMFPACK.\n");
    solver = 2;
  }
  if (sizedmatrix) GPsizedmatrix = 1;
  return global_place_top(solver, gradient, iterations, qc, mc, weighting, terminator, incremental, sizedmatrix,
                          timingdriven, step)
             ? TCL_OK
             : TCL_ERROR;
}

int report_placementstate_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_one_attr(0, COLOUR_INFO);
  fputs("INFO: Design is in Placement State: ", stdout);
  dump_placementstate(currentflowstep);
  fputs(".\n", stdout);
  print_one_attr(0, COLOUR_RESET);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"global_place", global_place_TCL},
    {"report_placementstate", report_placementstate_TCL},
});

}  // namespace
