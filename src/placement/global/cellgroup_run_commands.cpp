// The clustered run commands: the flat run's flow and switches over components and level-0
// cell-group clusters, each cluster one rigid object whose origin the run writes back.
#include <tcl.h>

#include <cstdint>
#include <string>

#include "netlist/tables/flow_step.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "netlist/design/placeable_modules.h"
#include "placement/global/density_bins.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/global_place_driver.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/run_switches.h"
#include "placement/global/spreading_hooks.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "placement/quadratic/qp_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/library/timing_library.h"

namespace {

constexpr int PHASE_GP_CLUSTERED = 12;

std::string usage(bool fiveterminators, bool timingflag) {
  return run_variant_usage(fiveterminators, timingflag);
}

// The serial clustered rebuild in the builders' shape (the parallel clustered rebuild is not
// built: the threaded commands rebuild serially, with the same systems).
int cellgroup_b2b_rounds(int type, int, int, int, int, int step) { return rebuild_B2B_cellgroups(type, step); }

struct cellgroup_command {
  bool fiveterminators;
  bool timingflag;  // -timing_driven accepted (global_place_cellgroups)
  bool lean;
  lean_loop_kind kind;
  bool timed;       // the timing-driven command
};

int run_cellgroup_command(const cellgroup_command& c, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const std::string usages[2][2] = {{usage(false, false), usage(false, true)},
                                           {usage(true, false), usage(true, true)}};
  CommandArgs args(interp, objc, objv, usages[c.fiveterminators][c.timingflag].c_str(), SwitchCheck::exact);
  if (!args.count_between(5, 15)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_run_design("Global Group-Based Clustered Placement", step)) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based "
                "Clustered Placement.\n");
    return TCL_ERROR;
  }
  if (!check_not_finalised(step)) return TCL_ERROR;
  run_switches r;
  if (!read_run_switches(args, r)) return TCL_ERROR;
  if (r.incremental) {
    if (!check_incremental_state(step, PHASE_GP_CLUSTERED,
                                 "ERROR: Design is NOT in Global (Clustered) Placement state! Cannot Run Incremental "
                                 "Global (Clustered) Placement at this point.\n"))
      return TCL_ERROR;
    incrementalclusters = 1;
  }
  bool timingdriven = false;
  if (c.timingflag) {
    GPsizedmatrix = GPtimingdriven = GPsetclustercomponentsatclustercentreforSTA = 0;
    if (args.has("-timing_driven")) {
      if (libcornerscount == 0) {
        print_error("ERROR: No Timing Library Loaded.\n");
        return TCL_ERROR;
      }
      // The analyses time the members at their cluster's centre.
      GPsetclustercomponentsatclustercentreforSTA = 1;
      timingdriven = true;
    }
  }
  gradientsolver = r.gradient;
  print_info("INFO: Attempting to run %s, minimum WL, minimum Overlap Analytical Placer (KW2), "
             "%s%sand based on existing Top-Level I/O Pin Locations.\n",
             r.incremental ? "Incremental Global QP-based" : "Global Clustered, QP-based",
             placement_solver_phrase(r.solver), run_gradient_phrase(r.gradient));
  if (r.solver == 0) {
    print_warning("WARNING: GSL is currently NOT supported by Global Placer. Setting solver to SuiteSparse "
                  "UMFPACK.\n");
    r.solver = 2;
  }
  if (!filter_cellgroups_for_placement(step)) return TCL_ERROR;
  flat_run_choice choice;
  choice.rounds = choice.incremental = cellgroup_b2b_rounds;
  choice.lean = c.lean;
  choice.leankind = c.kind;
  choice.objects = &cellgroup_run_objects();
  if (c.timed) GPsetclustercomponentsatclustercentreforSTA = 1;
  // The full loop re-times the design on its pass schedule while GPtimingdriven is 1.
  if (c.timed || timingdriven) choice.timing = 1;
  const int done = global_place_flat_run(choice, r.solver, r.gradient, r.iterations, r.qc, r.mc, r.weighting,
                                         r.terminator, r.incremental, step);
  if (done) GPsetclustercomponentsatclustercentreforSTA = 0;
  return done ? TCL_OK : TCL_ERROR;
}

template <const cellgroup_command& c>
int cellgroup_command_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_cellgroup_command(c, interp, objc, objv);
}

constexpr cellgroup_command kFull{false, true, false, lean_loop_kind::packets, false};
constexpr cellgroup_command kPackets{false, false, true, lean_loop_kind::packets, false};
constexpr cellgroup_command kOpenMP{true, false, true, lean_loop_kind::openmp, false};
constexpr cellgroup_command kTimed{true, false, true, lean_loop_kind::timed, true};

const CommandRegistrar registrar({
    {"global_place_cellgroups", cellgroup_command_TCL<kFull>},
    {"global_place_cellgroups_MT", cellgroup_command_TCL<kPackets>},
    {"global_place_cellgroups_openMP_MT", cellgroup_command_TCL<kOpenMP>},
    {"global_timing_driven_place_cellgroups", cellgroup_command_TCL<kTimed>},
});

}  // namespace
