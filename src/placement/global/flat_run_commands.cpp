// The flat run commands beside global_place: the same flow and switches, with their own
// bound-to-bound builders and spreading loops (threaded, timing-driven, sized-matrix).
#include <tcl.h>

#include <cstdint>
#include <string>

#include "netlist/tables/flow_step.h"
#include "placement/global/density_bins.h"
#include "placement/global/global_place_driver.h"
#include "placement/global/run_switches.h"
#include "placement/global/variant_loops.h"
#include "placement/netmetrics/net_boxes.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/b2b_parallel.h"
#include "placement/quadratic/b2b_resetup.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

constexpr int PHASE_GP_FLAT = 9;

std::string usage(bool fiveterminators) { return run_variant_usage(fiveterminators, false); }

struct flat_command {
  const char* tiermessage;
  bool fiveterminators;
  bool refusesGSL;  // the threaded commands have no dense solver
  b2b_builder rounds, incremental;
  spreading_loop_function loop;
  bool threadsline;
  int timing;
  bool sizedmatrix;
};

int run_flat_command(const flat_command& c, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const std::string usage4 = usage(false), usage5 = usage(true);
  CommandArgs args(interp, objc, objv, (c.fiveterminators ? usage5 : usage4).c_str(), SwitchCheck::exact);
  if (!args.count_between(5, 15)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_run_design(c.tiermessage, step) || !check_not_finalised(step)) return TCL_ERROR;
  if (c.sizedmatrix && enableccBBs == 0) {
    print_error("ERROR: Sized Matrix Global Placement is only supported when the enableccBBs global parameter is "
                "set! Your may Use command set_global_place_enableccBBs to set it.\n");
    return TCL_ERROR;
  }
  run_switches r;
  if (!read_run_switches(args, r)) return TCL_ERROR;
  if (r.incremental &&
      !check_incremental_state(step, PHASE_GP_FLAT,
                               "ERROR: Design is NOT in Global (Clustered) Placement state! Cannot Run Incremental "
                               "Global (Clustered) Placement at this point.\n"))
    return TCL_ERROR;
  if (c.refusesGSL && r.solver == 0) {
    print_error("ERROR: GSL Library does not supported in multithreading.\n");
    return TCL_ERROR;
  }
  gradientsolver = r.gradient;
  print_info("INFO: Attempting to run %sGlobal QP-based, minimum WL, minimum Overlap Analytical Placer (KW2), "
             "%s%sand based on existing Top-Level I/O Pin Locations.\n",
             r.incremental ? "Incremental " : "", placement_solver_phrase(r.solver), run_gradient_phrase(r.gradient));
  if (r.solver == 0) {
    print_warning("WARNING: GSL is currently NOT supported by Global Placer. Setting solver to SuiteSparse "
                  "UMFPACK.\n");
    r.solver = 2;
  }
  flat_run_choice choice;
  choice.rounds = c.rounds;
  choice.incremental = c.incremental;
  choice.loop = c.loop;
  choice.threadsline = c.threadsline;
  choice.timing = c.timing;
  return global_place_flat_run(choice, r.solver, r.gradient, r.iterations, r.qc, r.mc, r.weighting, r.terminator,
                               r.incremental, step)
             ? TCL_OK
             : TCL_ERROR;
}

template <const flat_command& c>
int flat_command_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return run_flat_command(c, interp, objc, objv);
}

// Null builders take global_place's choice by useallcliqueedges.
constexpr flat_command kSizedMatrix{"Performing Global Placement",
                                    false,
                                    false,
                                    QP_sized_matrix_resetup_B2B,
                                    QP_sized_matrix_resetup_B2B,
                                    KW2_sized_matrix_optimise_placement,
                                    false,
                                    0,
                                    true};
constexpr flat_command kPackets{"Global Placement",
                                false,
                                true,
                                QP_resetup_B2B_all_clique_edges_MT,
                                QP_resetup_B2B_all_clique_edges_MT,
                                KW2_optimise_placement_MT,
                                true,
                                0,
                                false};
constexpr flat_command kOpenMP{"Global Placement",
                               false,
                               true,
                               QP_resetup_B2B_all_clique_edges_OpenMP_MT,
                               QP_resetup_B2B_all_clique_edges_OpenMP_MT,
                               KW2_optimise_placement_OpenMP_MT,
                               true,
                               0,
                               false};
constexpr flat_command kTimed{"Performing Global Placement",
                              true,
                              false,
                              nullptr,
                              QP_resetup_B2B_all_clique_edges,
                              KW2_optimise_placement_timing_weights,
                              false,
                              1,
                              false};
constexpr flat_command kTimedPackets{"Global Placement",
                                     true,
                                     true,
                                     QP_resetup_B2B_all_clique_edges_MT,
                                     QP_resetup_B2B_all_clique_edges_MT,
                                     KW2_optimise_placement_timing_weights_MT,
                                     true,
                                     2,
                                     false};

const CommandRegistrar registrar({
    {"global_sized_matrix_place", flat_command_TCL<kSizedMatrix>},
    {"global_place_MT", flat_command_TCL<kPackets>},
    {"global_place_openMP_MT", flat_command_TCL<kOpenMP>},
    {"global_timing_driven_place", flat_command_TCL<kTimed>},
    {"global_timing_driven_place_MT", flat_command_TCL<kTimedPackets>},
});

}  // namespace
