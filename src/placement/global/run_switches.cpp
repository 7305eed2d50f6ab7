#include "placement/global/run_switches.h"

#include <cstdio>

#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/tiers.h"
#include "placement/global/density_bins.h"
#include "netlist/design/placement_state.h"
#include "placement/global/spreading_setup.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/design/design_state.h"
#include "shell/messages.h"

namespace {

// A valued run switch: its default when absent, else the word after it (read error when it
// is the last word or no integer), and the range through the usage.
bool run_switch(const CommandArgs& args, const char* sw, const char* readerror, int& value, unsigned hi) {
  if (!args.has(sw)) return true;
  if (!args.int_after(sw, value, readerror)) return false;
  if (unsigned(value) > hi) return args.usage();
  return true;
}

void print_state_line(int step) {
  print_one_attr(0, COLOUR_ERROR);
  print_plain("ERROR: Design is in Placement State: ");
  dump_placementstate(step);
  print_plain(".\n");
  print_one_attr(0, COLOUR_RESET);
}

}  // namespace

bool check_run_design(const char* tiermessage, int step, const char* floorplanwhat, const char* pinswhat) {
  if (currentvintegrationmode != 0 && step != initialtierindex) {
    print_error("ERROR: Selected Vertical Integration Mode: 2.5D/3D - %s allowed only on Tier: %d.\n", tiermessage,
                initialtierindex);
    return false;
  }
  if (!check_design_loaded()) return false;
  if (!check_floorplan_initialised(step, floorplanwhat)) return false;
  if (moduleportspmhash[step].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before %s.\n",
                pinswhat);
    return false;
  }
  // The floorplan takes any utilisation; a core whose rows hold less than the cells' area is
  // refused here, before the iterations that could never end in a legal placement. Rows not laid
  // yet are those the placement will lay over the core: a core kept exactly as given (-exactcore)
  // that is not a whole number of sites wide or rows high holds fewer than its own area.
  if (currentvintegrationmode == 0) {
    const double corearea = coreareax[step] * coreareay[step];
    const double cellsarea = coreutilisation * corearea;
    double rowsarea = corearea, sw = 0, sh = 0;
    if (rownum(step) == 0 && lefsite_getsite(plsitename.c_str(), &sw, &sh) && sw > 0.0 && sh > 0.0)
      rowsarea = rows_covering_core(coreareax[step], corexoffset[step], dieareax[step], sw) * sw *
                 rows_covering_core(coreareay[step], coreyoffset[step], dieareay[step], sh) * sh;
    if (cellsarea > rowsarea * (1.0 + 1e-9)) {
      print_error("ERROR: The Cells' Area (%.3f um^2) is larger than the Core's Rows' Area (%.3f um^2, a %.3f x %.3f "
                  "Core at %.0f%% Utilisation): the Cells cannot be placed in it. Initialise the Floorplan with a "
                  "lower Utilisation or a larger Core.\n",
                  cellsarea, rowsarea, coreareax[step], coreareay[step],
                  rowsarea > 0.0 ? 100.0 * cellsarea / rowsarea : 100.0 * coreutilisation);
      return false;
    }
  }
  if (densitymapinflation == 2 && dynamicbins == 1) {
    print_error("ERROR: Placement Dynamic Bins does not supported for Density Map Inflation with Filler Cells.\n");
    print_warning("WARNING: Please select another Density Map Inflation (i.e set_global_place_densitymapinflation 0 "
                  "or 1) or disable Dynamic Bins (i.e. set_global_place_dynamicbins 0)\n");
    return false;
  }
  return true;
}

bool check_not_finalised(int step, const char* what) {
  if (placementstate[step] != PLACEMENT_FINALISED) return true;
  print_state_line(step);
  print_error("ERROR: Design is in Finalised State! Cannot Run %s at this point.\n", what);
  return false;
}

bool read_run_switches(const CommandArgs& args, run_switches& out, int maxterminator) {
  if (!run_switch(args, "-qc", "ERROR: TCL Error reading qc parameter\n", out.qc, 3)) return false;
  if (!run_switch(args, "-mc", "ERROR: TCL Error reading mc parameter\n", out.mc, 1)) return false;
  if (!run_switch(args, "-weighting", "ERROR: TCL Error reading weighting parameter\n", out.weighting, 1))
    return false;
  if (!args.has("-gradient")) return args.usage();
  if (!args.int_after("-gradient", out.gradient, "ERROR: TCL Error reading gradient parameter\n")) return false;
  // Only the six smoothing types have density maps: any other value would run on none.
  if (out.gradient < 1 || out.gradient > 6) {
    print_error("ERROR: Selected Poison Solver is not supported in this version.\nPlease use another solver from "
                "the list: 1 (custom poisson) | 2 (FFT) | 3 (FFTW) | 4 (gaussian-blur) | 5 (fast-gaussian-blur) | "
                "6 (none)\n");
    return false;
  }
  if (!args.has("-solver")) return args.usage();
  if (!run_switch(args, "-solver", "ERROR: TCL Error reading solver parameter\n", out.solver, 4)) return false;
  long requested = 100;
  if (args.has("-iterations") &&
      !args.long_after("-iterations", requested, "ERROR: TCL Error reading iterations parameter\n"))
    return false;
  out.iterations = uint64_t(requested);
  if (requested <= 0) {
    out.iterations = UINT64_MAX;
    print_info("INFO: Specified Number of Iterations is Negative or Zero! Setting Iterations to Maximum Value of "
               "%lu\n",
               (unsigned long)out.iterations);
  }
  if (!run_switch(args, "-terminator", "ERROR: TCL Error reading terminator parameter\n", out.terminator,
                  maxterminator))
    return false;
  out.incremental = args.has("-incremental") ? 1 : 0;
  return true;
}

bool check_incremental_state(int step, int wanted, const char* message) {
  if (placementstate[step] == wanted) return true;
  print_state_line(step);
  print_error("%s", message);
  return false;
}

const char* run_gradient_phrase(int g) {
  static const char* const phrases[7] = {"",
                                         "Custom Poisson Gradient Solver, ",
                                         "FFT Poisson Gradient Solver, ",
                                         "FFTW Poisson Gradient Solver, ",
                                         "Gaussian Blur 1 Gradient Solver, ",
                                         "Gaussian Blur 4 Gradient Solver, ",
                                         "and No Gradient Solver, "};
  return g >= 1 && g <= 6 ? phrases[g] : "";
}

std::string run_variant_usage(bool fiveterminators, bool timingflag) {
  return std::string("-solver <0 (GSL) | 1 (SCS) | 2 (SUMF) | 3 (NEST) | 4 (CG)>\n"
                     "-gradient <0 (poisson) (default) | 1 (custom poisson) | 2 (FFT) | 3 (FFTW) | 4 (gaussian-blur) "
                     "| 5 (fast-gaussian-blur) | 6 (none)>\n") +
         "?-weighting <0 (Acell/AvgA) | 1 (Acell/AvgA)*(1/Number of Placeable Elements) (default)>?\n"
         "?-qc <0 (none) | 1 (hyperbolic tan, ln of movement ratio) (default) | 2 (exponentialqcweight, "
         "in specified [lower, upper] bounds) | 3 (movement ratio)>?\n"
         "?-mc <0 (maximum movement) (default) | 1 (average movement)>?\n"
         "?-iterations <iterations> (default: 100)?\n" +
         (fiveterminators ? "?-terminator <0 (any) | 1 (overlap) (default) | 2 (target density overlap) | 3 (maximum "
                            "density) | 4 (total density)>?\n"
                          : "?-terminator <0 (any) | 1 (overlap) (default) | 2 (maximum density) | 3 (total "
                            "density)>?\n") +
         (timingflag ? "?-incremental? ?-timing_driven?" : "?-incremental?");
}
