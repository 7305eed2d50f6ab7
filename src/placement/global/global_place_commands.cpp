// global_place, the flat global placement run, and report_placementstate.
#include <tcl.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "io/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "placement/floorplan/floorplan_guards.h"
#include "placement/floorplan/tiers.h"
#include "placement/global/density_bins.h"
#include "placement/global/global_place_driver.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/placement_state.h"
#include "placement/global/spreading_setup.h"
#include "placement/ccnets/cc_model.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/placement_positions.h"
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

const char* gradient_phrase(int g) {
  static const char* const phrases[7] = {"",
                                         "Custom Poisson Gradient Solver, ",
                                         "FFT Poisson Gradient Solver, ",
                                         "FFTW Poisson Gradient Solver, ",
                                         "Gaussian Blur 1 Gradient Solver, ",
                                         "Gaussian Blur 4 Gradient Solver, ",
                                         "and No Gradient Solver, "};
  return g >= 1 && g <= 6 ? phrases[g] : "";
}

// A valued run switch: its default when absent, else the word after it (read error when it
// is the last word or no integer), and the range through the usage.
bool run_switch(const CommandArgs& args, const char* sw, const char* readerror, int& value, unsigned hi) {
  if (!args.has(sw)) return true;
  if (!args.int_after(sw, value, readerror)) return false;
  if (unsigned(value) > hi) return args.usage();
  return true;
}

int global_place_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, kGlobalPlaceUsage);
  if (!args.count_between(5, 17)) return TCL_ERROR;
  const int step = currentflowstep;
  if (currentvintegrationmode != 0 && step != initialtierindex) {
    print_error("ERROR: Selected Vertical Integration Mode: 2.5D/3D - Performing Global Placement allowed only on "
                "Tier: %d.\n",
                initialtierindex);
    return TCL_ERROR;
  }
  if (!check_design_loaded()) return TCL_ERROR;
  if (!check_floorplan_initialised(step, "Global Placement")) return TCL_ERROR;
  if (moduleportspmhash[step].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Global "
                "Placement.\n");
    return TCL_ERROR;
  }
  if (densitymapinflation == 2 && dynamicbins == 1) {
    print_error("ERROR: Placement Dynamic Bins does not supported for Density Map Inflation with Filler Cells.\n");
    print_warning("WARNING: Please select another Density Map Inflation (i.e set_global_place_densitymapinflation 0 "
                  "or 1) or disable Dynamic Bins (i.e. set_global_place_dynamicbins 0)\n");
    return TCL_ERROR;
  }
  int qc = 1, mc = 0, weighting = 1, gradient = 0, solver = 0, terminator = 1;
  if (!run_switch(args, "-qc", "ERROR: TCL Error reading qc parameter\n", qc, 3)) return TCL_ERROR;
  if (!run_switch(args, "-mc", "ERROR: TCL Error reading mc parameter\n", mc, 1)) return TCL_ERROR;
  if (!run_switch(args, "-weighting", "ERROR: TCL Error reading weighting parameter\n", weighting, 1))
    return TCL_ERROR;
  if (!args.has("-gradient")) return args.usage(), TCL_ERROR;
  if (!args.int_after("-gradient", gradient, "ERROR: TCL Error reading gradient parameter\n")) return TCL_ERROR;
  // Only the six smoothing types have density maps: any other value would run on none.
  if (gradient < 1 || gradient > 6) {
    print_error("ERROR: Selected Poison Solver is not supported in this version.\nPlease use another solver from "
                "the list: 1 (custom poisson) | 2 (FFT) | 3 (FFTW) | 4 (gaussian-blur) | 5 (fast-gaussian-blur) | "
                "6 (none)\n");
    return TCL_ERROR;
  }
  if (!args.has("-solver")) return args.usage(), TCL_ERROR;
  if (!run_switch(args, "-solver", "ERROR: TCL Error reading solver parameter\n", solver, 4)) return TCL_ERROR;
  long requested = 100;
  if (args.has("-iterations") &&
      !args.long_after("-iterations", requested, "ERROR: TCL Error reading iterations parameter\n"))
    return TCL_ERROR;
  uint64_t iterations = uint64_t(requested);
  if (requested <= 0) {
    iterations = UINT64_MAX;
    print_info("INFO: Specified Number of Iterations is Negative or Zero! Setting Iterations to Maximum Value of "
               "%lu\n",
               (unsigned long)iterations);
  }
  if (!run_switch(args, "-terminator", "ERROR: TCL Error reading terminator parameter\n", terminator, 4))
    return TCL_ERROR;
  const int incremental = args.has("-incremental") ? 1 : 0;
  if (incremental && placementstate[step] != PHASE_GP_FLAT) {
    print_one_attr(0, COLOUR_ERROR);
    fputs("ERROR: Design is in Placement State: ", stdout);
    dump_placementstate(step);
    fputs(".\n", stdout);
    print_one_attr(0, COLOUR_RESET);
    print_error("ERROR: Design is NOT in Global Placement state! Cannot Run Incremental Global Placement at this "
                "point.\n");
    return TCL_ERROR;
  }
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
  // The timing-driven loop re-times the design between iterations; that loop is not built yet.
  if (timingdriven) {
    print_error("ERROR: Timing-Driven Global Placement is not available yet.\n");
    return TCL_ERROR;
  }
  gradientsolver = gradient;
  print_info("INFO: Attempting to run %sGlobal QP-based, minimum WL, minimum Overlap Analytical Placer (KW2), "
             "%s%sand based on existing Top-Level I/O Pin Locations.\n",
             incremental ? "Incremental " : "", placement_solver_phrase(solver), gradient_phrase(gradient));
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
