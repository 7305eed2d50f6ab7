// The commands that time a latch design: the cyclic slews, the latch departure and arrival
// iterations, the latch checks and reports, the pulse-width check, and their two settings.
#include <tcl.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"
#include "shell/switches.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/cyclic_slews.h"
#include "timing/latches/latch_checks.h"
#include "timing/latches/latch_command_helpers.h"
#include "timing/latches/latch_departures.h"
#include "timing/latches/latch_graph.h"
#include "timing/latches/latch_iteration.h"
#include "timing/latches/latch_worst_paths.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/incremental_propagation.h"

namespace {

// The cyclic slews of the whole netlist (with -asynclatch also outside the asynchronous
// modules), then the latches' incoming slews from them. False after its ERROR line.
bool cyclic_slews_for_latches(bool wholenetlist, int corner, int step) {
  std::vector<hashref> saved;
  if (wholenetlist) saved.swap(asyncmodules);
  const int rc = async_propagate_transition_iterative_BFS_longest(step, corner);
  if (wholenetlist) asyncmodules.swap(saved);
  if (rc != 1) {
    print_error("ERROR: Cyclic Slew Computation Failed.\n");
    return false;
  }
  return init_latchgraph_cyclic_slews_values(corner, step) == 0;
}

int compute_latch_delays_common(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool fast) {
  CommandArgs args(interp, objc, objv, "-corner <cornervalue> ?-asynclatch?");
  int corner = 0;
  if (!latch_corner_args(args, 3, 4, corner) || !check_design_loaded() || !check_latch_graph()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!delaylongestgatepinhash.at_step(step)) {
    print_error("ERROR: Delay Information NOT Found!\n");
    return TCL_ERROR;
  }
  reset_delaylongestgatepinhash_delays_slews(step);
  if (latchcyclicslews == 1 && !cyclic_slews_for_latches(args.has("-asynclatch"), corner, step)) return TCL_ERROR;
  const int rc = fast ? update_latchgraph_delay_values_fast_ICV(corner, step) : update_latchgraph_delay_values_ICV(corner, step);
  return rc == 0 ? TCL_OK : TCL_ERROR;
}

int compute_latch_delays_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return compute_latch_delays_common(interp, objc, objv, false);
}
int compute_latch_delays_fast_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return compute_latch_delays_common(interp, objc, objv, true);
}

int compute_latch_latest_departure_time_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<latchname> -corner <cornervalue>");
  int corner = 0;
  if (!latch_corner_args(args, 4, 4, corner) || !check_design_loaded()) return TCL_ERROR;
  const std::vector<int> names = args.positionals({"-corner"});
  if (names.empty()) return args.usage(), TCL_ERROR;
  hashref l;
  if (!find_named_latch(args.word(names[0]), "ERROR: Cannot find Latch %s.\n", l)) return TCL_ERROR;
  return update_latch_latest_departure_time_propagate_slews_ICV(l.bucket, l.slot, corner, currentflowstep) == 0
             ? TCL_OK
             : TCL_ERROR;
}

int compute_latch_latest_arrival_time_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<launchlatchname> <capturelatchname> -corner <cornervalue>");
  int corner = 0;
  if (!latch_corner_args(args, 5, 5, corner) || !check_design_loaded()) return TCL_ERROR;
  const std::vector<int> names = args.positionals({"-corner"});
  if (names.size() < 2) return args.usage(), TCL_ERROR;
  hashref a, b;
  if (!find_named_latch(args.word(names[0]), "ERROR: Cannot find Launching Latch %s!\n", a) ||
      !find_named_latch(args.word(names[1]), "ERROR: Cannot find Capturing Latch %s!\n", b))
    return TCL_ERROR;
  ICVactive = 1;
  const int rc = update_latch_latest_arrival_time_ICV(a.bucket, a.slot, b.bucket, b.slot, 0, corner, currentflowstep);
  ICVactive = 0;
  incrementaltimingoverwritemode = 3;
  return rc == 0 ? TCL_OK : TCL_ERROR;
}

int verify_latch_constraints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <cornervalue>");
  int corner = 0;
  if (!latch_corner_args(args, 3, 3, corner) || !check_design_loaded()) return TCL_ERROR;
  return constraint_verification_ICV(currentflowstep, corner) == 1 ? TCL_OK : TCL_ERROR;
}

int report_latch_timing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <cornervalue>");
  int corner = 0;
  if (!latch_corner_args(args, 3, 3, corner) || !check_latch_graph()) return TCL_ERROR;
  dump_latchgraph(currentflowstep, corner);
  return TCL_OK;
}

int report_latch_slack_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <cornervalue>");
  int corner = 0;
  if (!latch_corner_args(args, 3, 3, corner) || !check_design_loaded() || !check_latch_graph()) return TCL_ERROR;
  const int step = currentflowstep;
  const double worst = get_worst_slack_longest_latch_gatepin(step, corner);
  if (worst == -DBL_MAX) return TCL_ERROR;
  const hashref w = delaylongestgatepinhash.worstslack;
  print_info("INFO: WNS Latch Graph Gatepin: %s, Worst Negative Slack: %lf\n",
             design[step].gatepins.valid(w) ? design[step].gatepins.name(w).c_str() : "none", worst);
  Tcl_SetObjResult(interp, Tcl_NewDoubleObj(worst));
  return TCL_OK;
}

int report_latch_worst_path_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <cornerindex>");
  int corner = 0;
  if (!latch_corner_args(args, 3, 3, corner) || !check_latch_graph()) return TCL_ERROR;
  return dump_latch_worst_path_analysis(corner, currentflowstep) == 0 ? TCL_OK : TCL_ERROR;
}

int compute_pulse_width_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <corner_number>");
  if (objc != 3 || args.find("-corner") != 1) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int corner = 0;
  if (!corner_word(args, 2, corner)) return TCL_ERROR;
  print_info("INFO: Performing Latch Minimum Pulse Width Analysis.\n");
  latch_pulse_width_check(currentflowstep, corner);
  return TCL_OK;
}

int compute_cyclic_slews_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <corner_number> -longest | -shortest ?-ccs?");
  if (!args.count_between(4, 5)) return TCL_ERROR;
  if (args.has("-shortest")) {
    print_error("ERROR: Cyclic Slew computation for shortest delay is NOT supported!\n");
    return TCL_ERROR;
  }
  const int at = args.find("-corner");
  int corner = 0;
  if (!args.has("-longest") || at == 0 || at == objc - 1) return args.usage(), TCL_ERROR;
  if (read_number(objv[at + 1], corner) != number_read::ok || corner < 0 ||
      corner >= int(libcornerscount)) {
    print_invalid_corner();
    return TCL_ERROR;
  }
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (delaylongestgatepinhash.at_step(step) && delaylongestgatepinhash.state > 1) {
    print_info("INFO: Clearing Stored Timing Data.\n");
    reset_delaylongestgatepinhash(step);
  }
  const int done = args.has("-ccs") ? async_propagate_transition_iterative_BFS_CCS_longest(step, corner)
                                    : async_propagate_transition_iterative_BFS_longest(step, corner);
  if (done != 1) {
    print_error("ERROR: Cyclic Slew Computation Failed.\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

// The maximum delay of one latch-graph edge, measured by re-timing from the launching latch's
// outputs. The re-timing is rolled back afterwards: the table holds the analysis it held before.
int report_latchgraph_edge_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-from <launchlatchname> -to <capturelatchname> -corner <cornervalue>");
  if (!args.count_between(7, 7)) return TCL_ERROR;
  std::string from, to;
  int corner = 0;
  if (!args.string_after("-from", from) || !args.string_after("-to", to) || !args.has("-corner") ||
      args.find("-corner") == objc - 1)
    return args.usage(), TCL_ERROR;
  if (read_number(objv[args.find("-corner") + 1], corner) != number_read::ok) corner = -1;  // refused below
  if (corner < 0 || corner >= int(libcornerscount)) {
    print_invalid_corner();
    return TCL_ERROR;
  }
  if (!check_design_loaded() || !latchgraph_exists()) return TCL_ERROR;
  const int step = currentflowstep;
  hashref launch, capture, data;
  if (!find_named_latch(from, "ERROR: Cannot find Launching Latch %s!\n", launch) ||
      !find_named_latch(to, "ERROR: Cannot find Capturing Latch %s!\n", capture))
    return TCL_ERROR;
  TimingTable& setup = delaylongestgatepinhash;
  if (!setup.at_step(step)) {
    print_error("ERROR: Delay Information NOT Found!\n");
    return TCL_ERROR;
  }
  const latch_record& l = *latch_at(launch);
  const hashref cell = component_cell(l.component, step);
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  const auto& name = design[step].components.name(l.component);
  for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
    if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
    hashref q;
    if (find_gatepin_by_name(name + "/" + lc->pins[p].name, q, step))
      insert_delay_incremental_queue_element_longest(q.bucket, q.slot, 0, 0, 0, 0, 1, 0, step);
    else
      print_warning("WARNING: Cannot Find Latch Output Gatepin %s, Floating Output?\n",
                    (name + "/" + lc->pins[p].name).c_str());
  }
  // What the re-timing may change, kept for the roll-back.
  struct timing_values {
    hashref g;
    double risearrival, fallarrival, riseslew, fallslew;
    gatepinref previousrise, previousfall;
    uint8_t risefromfall, fallfromrise;
  };
  std::vector<timing_values> saved;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    const delaygatepinhash_record& r = setup[g];
    saved.push_back({g, r.rise_arrival, r.fall_arrival, r.rise_transition, r.fall_transition,
                     r.previous_rise_gatepin, r.previous_fall_gatepin, r.rise_from_fall, r.fall_from_rise});
  });
  auto rollback = [&] {
    if (incrementalrestorehashlongest.exists()) restore_delaylongestgatepinhash_values(step);
    for (const timing_values& v : saved) {
      delaygatepinhash_record& r = setup[v.g];
      r.rise_arrival = v.risearrival;
      r.fall_arrival = v.fallarrival;
      r.rise_transition = v.riseslew;
      r.fall_transition = v.fallslew;
      r.previous_rise_gatepin = v.previousrise;
      r.previous_fall_gatepin = v.previousfall;
      r.rise_from_fall = v.risefromfall;
      r.fall_from_rise = v.fallfromrise;
    }
  };
  incrementaltimingoverwritemode = 2;
  incremental_update_delay_longest_prepare_RAT_TopoSort(step, corner, 0);
  if (!capture_data_gatepin(capture, data)) {
    rollback();
    return TCL_ERROR;
  }
  const double rise = setup[data].rise_arrival, fall = setup[data].fall_arrival;
  rollback();
  print_info("INFO: Latch Graph Edge: %s to %s:\n", from.c_str(), to.c_str());
  printf("Maximum Rise Delay: %.7lf, Maximum Fall Delay: %.7lf\n", rise, fall);
  return TCL_OK;
}

// set_latchcyclicslews / set_latchdataoverruncheck and their reports.
const std::vector<flag_row> kFlags = {
    {"set_latchcyclicslews", "report_latchcyclicslews", [] { return int(latchcyclicslews); },
     [](int v) { latchcyclicslews = uint8_t(v); }, "<latchcyclicslewsvalue>",
     "ERROR: TCL Error reading latchcyclicslewsvalue.\n", "ERROR: latchcyclicslews value must be 0 or 1.\n",
     "INFO: Setting latchcyclicslews to %d.\n", "INFO: Latch STA Uses Cyclic Slews is %d\n"},
    {"set_latchdataoverruncheck", "report_latchdataoverruncheck", [] { return int(latchdataoverruncheck); },
     [](int v) { latchdataoverruncheck = uint8_t(v); }, "<latchdataoverruncheckvalue>",
     "ERROR: TCL Error reading latchdataoverruncheckvalue.\n", "ERROR: latchdataoverruncheck value must be 0 or 1.\n",
     "INFO: Setting latchdataoverruncheck to %d.\n", "INFO: Latch STA Data Overrun Check is %d\n"},
};

std::vector<CommandBinding> bindings() {
  std::vector<CommandBinding> b = {
      {"compute_latch_delays", compute_latch_delays_TCL},
      {"compute_latch_delays_fast", compute_latch_delays_fast_TCL},
      {"compute_latch_latest_departure_time", compute_latch_latest_departure_time_TCL},
      {"compute_latch_latest_arrival_time", compute_latch_latest_arrival_time_TCL},
      {"verify_latch_constraints", verify_latch_constraints_TCL},
      {"report_latch_timing", report_latch_timing_TCL},
      {"report_latch_slack", report_latch_slack_TCL},
      {"report_latch_worst_path_analysis", report_latch_worst_path_analysis_TCL},
      {"compute_pulse_width", compute_pulse_width_TCL},
      {"check_pulse_width", compute_pulse_width_TCL},
      {"compute_cyclic_slews", compute_cyclic_slews_TCL},
      {"report_latchgraph_edge_delay", report_latchgraph_edge_delay_TCL},
  };
  for (const CommandBinding& f : flag_bindings(kFlags)) b.push_back(f);
  return b;
}

const CommandRegistrar registrar(bindings());

}  // namespace
