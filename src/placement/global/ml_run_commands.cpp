// The multi-level run commands: the design and hierarchy checks before a run. The spreading of
// a multi-level step is not built yet, so a run that passes the checks stops there.
#include <tcl.h>

#include <string>

#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/floorplan/placeable_modules.h"
#include "placement/global/run_switches.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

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
  CommandArgs args(interp, objc, objv, text.c_str());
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
    print_error("ERROR: Design Multi-Level Clusters Type is NOT %s cellgroups! Multi-Level Global Clustered "
                "Placement cannot be performed at this point.\n",
                kind == 2 ? "with" : "without");
    return TCL_ERROR;
  }
  if (!check_not_finalised(step, kMLGP)) return TCL_ERROR;
  if (c.legal && mlclusterslevels[step].empty()) {
    print_error("ERROR: Multi-Level Cluster Levels do not exist - Cannot Dump Multi-Level Clusters!\n");
    return TCL_ERROR;
  }
  print_error("ERROR: Multi-Level Spreading is not available yet - Cannot Run %s.\n", c.tier);
  return TCL_ERROR;
}

template <const mlrun_command& C>
int mlrun_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const std::string text = usage(C);
  return run_mlrun_command(C, text, interp, objc, objv);
}

constexpr mlrun_command kGlobalML{kMLGP, kMLGP, kMLGP, false, false, " ?-timing_driven?"};
constexpr mlrun_command kGlobalMLGroups{kMLGCP, "Global Placement", kMLGCP, true, false, " ?-timing_driven?"};
constexpr mlrun_command kTimedML{kMLGCP, "Global Placement", kMLGCP, false, false, ""};
constexpr mlrun_command kTimedMLGroups{kMLGCP, "Global Placement", kMLGCP, true, false, ""};
constexpr mlrun_command kLegalML{kMLGP, kMLGP, kMLGP, false, true,
                                 "\n-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>\n"
                                 "?-timingdriven <longest | shortest>?\n"};

const CommandRegistrar registrar({
    {"global_mlplace", mlrun_TCL<kGlobalML>},
    {"global_mlplace_cellgroups", mlrun_TCL<kGlobalMLGroups>},
    {"global_timing_driven_mlplace", mlrun_TCL<kTimedML>},
    {"global_timing_driven_mlplace_cellgroups", mlrun_TCL<kTimedMLGroups>},
    {"global_legal_mlplace", mlrun_TCL<kLegalML>},
});

}  // namespace
