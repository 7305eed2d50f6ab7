// The multi-level run commands: the design and hierarchy checks, the run switches and the run
// line, then the run of ml_spreading.h (global_legal_mlplace legalising the boxes of each step).
#include <tcl.h>

#include <string>

#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/density_bins.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/ml_box_legalisation.h"
#include "placement/global/ml_spreading.h"
#include "placement/global/run_switches.h"
#include "placement/legalise/legalisation_args.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/quadratic/qp_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/library/timing_library.h"
#include "timing/reports/async_timing.h"

namespace {

constexpr const char* kMLGP = "Multi-Level Global Placement";
constexpr const char* kMLGCP = "Multi-Level Global Clustered Placement";

struct mlrun_command {
  const char* tier;       // the run named in the tier line
  const char* floorplan;  // ... in the floorplan line
  const char* clusters;   // ... in the missing-clusters line
  bool cellgroups;        // needs cell groups and a hierarchy over them
  bool legal;             // global_legal_mlplace: its own switches and the level layout
  const char* suffix;     // the end of the usage text
  bool runs;              // the run is built (the others stop after the checks)
  bool timingflag;        // takes -timing_driven
  int phase;              // placement state after a completed run
  bool timed = false;            // timing-driven throughout
  const char* kindrun = kMLGCP;  // the run named in the cluster-kind refusal
  bool parallel = false;         // the scopes of a level on threads of their own
};

std::string usage(const mlrun_command& c) {
  return std::string("-solver <0 (GSL) | 1 (SCS) | 2 (SUMF) | 3 (NEST) | 4 (CG)>\n"
                     "-gradient <0 (poisson) (default) | 1 (custom poisson) | 2 (FFT) | 3 (FFTW) | 4 (gaussian-blur) | "
                     "5 (fast-gaussian-blur) | 6 (none)>\n"
                     "?-weighting <0 (Acell/AvgA) | 1 (Acell/AvgA)*(1/Number of Placeable Elements) (default)>?\n"
                     "?-qc <0 (none) | 1 (hyperbolic tan, ln of movement ratio) (default) | 2 (exponentialqcweight, "
                     "in specified [lower, upper] bounds) | 3 (movement ratio)>?\n"
                     "?-mc <0 (maximum movement) (default) | 1 (average movement)>?\n"
                     "?-iterations <iterations> (default: 100)?\n"
                     "?-terminator <0 (any) | 1 (overlap) (default) | 2 (target density overlap) | 3 (maximum "
                     "density) | 4 (total density) | 5 (Delta(overlap))>?\?-toplevelonly?") +
         c.suffix;
}

int run_mlrun_command(const mlrun_command& c, const std::string& text, Tcl_Interp* interp, int objc,
                      Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, text.c_str(), SwitchCheck::exact);
  if (!(c.legal ? args.count_between(7, 19) : args.count_between(5, 15))) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_run_design(c.tier, step, c.floorplan, kMLGP)) return TCL_ERROR;
  if (c.cellgroups && plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based, "
                "Multi-Level Clustered Placement.\n");
    return TCL_ERROR;
  }
  if (mlclusters[step].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before running %s.\n",
                c.clusters);
    return TCL_ERROR;
  }
  const int kind = c.cellgroups ? 2 : 1;
  if (plmlclustersexist[step] != kind) {
    print_error("ERROR: Design Multi-Level Clusters Type: %s.\n", mlclusters_type_name(step));
    print_error("ERROR: Design Multi-Level Clusters Type is NOT %s cellgroups! %s cannot be performed at this "
                "point.\n",
                kind == 2 ? "with" : "without", c.kindrun);
    return TCL_ERROR;
  }
  if (!check_not_finalised(step, kMLGP)) return TCL_ERROR;
  if (c.legal && mlclusterslevels[step].empty()) {
    print_error("ERROR: Multi-Level Cluster Levels do not exist - Cannot Dump Multi-Level Clusters!\n");
    return TCL_ERROR;
  }
  if (!c.runs) {
    print_error("ERROR: %s is not available yet - Cannot Run %s.\n",
                c.parallel ? "Parallel Multi-Level Spreading" : "Multi-Level Spreading", c.tier);
    return TCL_ERROR;
  }
  run_switches r;
  if (!read_run_switches(args, r, 5)) return TCL_ERROR;
  mlplace_options o;
  o.toplevelonly = args.has("-toplevelonly");
  GPsizedmatrix = 0;
  GPtimingdriven = 0;
  if (c.cellgroups) GPsetclustercomponentsatclustercentreforSTA = 0;
  if (c.timingflag && args.has("-timing_driven")) {
    if (libcornerscount == 0) {
      print_error(c.cellgroups ? "ERROR: No Timing Library Loaded.\n"
                               : "ERROR: No Timing Library Loaded. You must load a Timing Library (.lib) to perform "
                                 "Timing-Driven Placemennt!\n");
      return TCL_ERROR;
    }
    // The analyses time the grouped cells at their group's block.
    if (c.cellgroups) GPsetclustercomponentsatclustercentreforSTA = 1;
    o.timingdriven = true;
  }
  int order = 0;
  if (c.legal) {
    if (!read_legalisation_order(args, order)) return TCL_ERROR;
    // A failed analysis has printed its own lines; the slack the run starts from is for the
    // record only.
    if (!read_legalisation_timing_mode(interp, args)) return TCL_ERROR;
    if (lgtimingdrivenmodeflag != 0) {
      evaluate_command_words(interp, {"report_TNS"});
      Tcl_ResetResult(interp);
    }
  }
  gradientsolver = r.gradient;
  print_info("INFO: Attempting to run Global ML Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
             "(KW2), %s%sand based on existing Top-Level I/O Pin Locations.\n",
             placement_solver_phrase(r.solver), run_gradient_phrase(r.gradient));
  if (c.legal) {
    print_info("INFO: Attempting to run Multi-level Clusters BB Legalisation based on %s\n",
               legalisation_order_text(order));
    o.legalise = [order, step](const std::vector<uint64_t>& scope) {
      return legalise_mlstep_boxes(step, order, scope);
    };
  }
  if (r.solver == 0) {
    print_warning("WARNING: GSL is currently NOT supported by Global Placer. Setting solver to SuiteSparse "
                  "UMFPACK.\n");
    r.solver = 2;
  }
  o.solver = r.solver;
  o.gradient = r.gradient;
  o.weighting = r.weighting;
  o.qc = r.qc;
  o.mc = r.mc;
  o.terminator = r.terminator;
  o.iterations = r.iterations;
  o.cellgroups = c.cellgroups;
  o.timed = c.timed;
  o.phase = c.phase;
  o.parallel = c.parallel;
  return global_mlplace_run(o, step) ? TCL_OK : TCL_ERROR;
}

template <const mlrun_command& C>
int mlrun_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const std::string text = usage(C);
  return run_mlrun_command(C, text, interp, objc, objv);
}

constexpr mlrun_command kGlobalML{kMLGP, kMLGP, kMLGP, false, false, " ?-timing_driven?", true, true, 9};
constexpr mlrun_command kGlobalMLGroups{kMLGCP, "Global Placement", kMLGCP, true, false, " ?-timing_driven?",
                                        true, true, 12};
constexpr mlrun_command kTimedML{kMLGCP, "Global Placement", kMLGCP, false, false, "", true, false, 12, true};
constexpr mlrun_command kTimedMLGroups{kMLGCP, "Global Placement", kMLGCP, true, false, "", true, false, 12, true};
constexpr mlrun_command kLegalML{kMLGP, kMLGP, kMLGP, false, true,
                                 "\n-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>\n"
                                 "?-timingdriven <longest | shortest>?\n",
                                 true, false, 9};

// The thread-safe twins. On one thread they run the very steps of global_mlplace (one step at a
// time, its state handed over explicitly), so they give its placement. The parallel runs place
// the scopes of a level side by side, each on state of its own thread.
constexpr mlrun_command kSingleThreadML{kMLGCP, kMLGP, kMLGCP, false, false, "\n", true, false, 9};
constexpr mlrun_command kSingleThreadMLGroups{kMLGCP, "Global Placement", kMLGCP, true, false, "\n",
                                              true, false, 12};
constexpr mlrun_command kParallelML{kMLGP, "Global Placement", kMLGP, false, false, "\n", true, false, 12, false, kMLGP,
                                    true};
constexpr mlrun_command kParallelMLGroups{kMLGCP, "Global Placement", kMLGCP, true, false, "\n", true, false, 12,
                                          false, kMLGCP, true};

const CommandRegistrar registrar({
    {"global_mlplace", mlrun_TCL<kGlobalML>},
    {"global_mlplace_cellgroups", mlrun_TCL<kGlobalMLGroups>},
    {"global_timing_driven_mlplace", mlrun_TCL<kTimedML>},
    {"global_timing_driven_mlplace_cellgroups", mlrun_TCL<kTimedMLGroups>},
    {"global_legal_mlplace", mlrun_TCL<kLegalML>},
    {"global_mlplace_MT_single_thread", mlrun_TCL<kSingleThreadML>},
    {"global_mlplace_cellgroups_MT_single_thread", mlrun_TCL<kSingleThreadMLGroups>},
    {"global_mlplace_MT", mlrun_TCL<kParallelML>},
    {"global_mlplace_cellgroups_MT", mlrun_TCL<kParallelMLGroups>},
});

}  // namespace
