// The path dump commands: report_longest_path_to, report_shortest_path_to, check_setup,
// check_hold and set_timing_path_report_format.
#include <tcl.h>

#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/reports/path_dumps.h"
#include "timing/reports/report_units.h"
#include "timing/required/endpoint_checks.h"

namespace {

// report_longest_path_to / report_shortest_path_to.
int report_path_to(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool longest) {
  CommandArgs args(interp, objc, objv, "<pinname>, -rise | -fall");
  // A gatepin with both -rise and -fall is four words: it gets the simultaneous-request answer.
  if (!args.count_between(2, 4)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!table.at_step(step)) {
    print_error(longest ? "ERROR: No Longest Path Delay Data Found.\n" : "ERROR: No Shortest Path Delay Data Found.\n");
    return TCL_ERROR;
  }
  const bool rise = args.has("-rise"), fall = args.has("-fall");
  if (rise && fall) {
    print_error("ERROR: Invalid Request. Rise and Fall Analyses Requested Simultaneously.\n");
    return args.usage(), TCL_ERROR;
  }
  const std::string name = args.word(1);
  hashref g;
  // Keys only: a hierarchical name is not looked up here.
  if (!design[step].gatepins.find(name, g)) {
    print_error("ERROR: Gatepin %s Not Found.\n", name.c_str());
    return TCL_ERROR;
  }
  TimingReportUnits units;
  const int mode = rise ? 1 : fall ? 0 : -1;
  if (longest)
    dump_delaylongestgatepinhashpath(g.bucket, g.slot, mode, step);
  else
    dump_delayshortestgatepinhashpath(g.bucket, g.slot, mode, step);
  return TCL_OK;
}

int report_longest_path_to_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return report_path_to(interp, objc, objv, true);
}
int report_shortest_path_to_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return report_path_to(interp, objc, objv, false);
}

// check_setup / check_hold: the flip-flop checks on propagated arrivals and the worst path.
int check_side(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool longest) {
  CommandArgs args(interp, objc, objv, "-corner <corner_number>");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!table.at_step(step) || table.state != TABLE_ARRIVALS) {
    print_error(longest ? "ERROR: Longest Path Delay Data Not Found.\n" : "ERROR: Shortest Path Delay Data Not Found.\n");
    return TCL_ERROR;
  }
  int corner = 0;
  if (args.find("-corner") != 1 || read_number(args.obj(2), corner) != number_read::ok) {
    print_invalid_corner();
    return args.usage(), TCL_ERROR;
  }
  // The checks read the corner's constraint tables: a corner that is not loaded is refused.
  if (corner < 0 || corner >= int(libcornerscount)) {
    print_invalid_corner();
    return TCL_ERROR;
  }
  TimingReportUnits units;
  if (longest)
    ff_setup_check(step, corner);
  else
    ff_hold_check(step, corner);
  if (table.worstslack.bucket == 0 || !design[step].gatepins.valid(table.worstslack)) return TCL_OK;
  const std::string worst = design[step].gatepins.name(table.worstslack);
  if (longest)
    dump_slack_path_longest_from_gatepin_name(worst.c_str(), step);
  else
    dump_slack_path_shortest_from_gatepin_name(worst.c_str(), step);
  return TCL_OK;
}

int compute_setup(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return check_side(interp, objc, objv, true);
}
int compute_hold(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return check_side(interp, objc, objv, false);
}

int set_timing_path_report_format_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<columnformattedtimingreportvalue>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int value = 0;
  if (read_number(args.obj(1), value) != number_read::ok) {
    print_error("ERROR: TCL Error reading columnformattedtimingreportvalue.\n");
    return TCL_ERROR;
  }
  if (value != 0 && value != 1) {
    print_error("ERROR: columnformattedtimingreportvalue must be either 0 or 1!\n");
    return TCL_ERROR;
  }
  columnformattedtimingreport = value;
  print_info("INFO: Setting columnformattedtimingreport to %d.\n", value);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_longest_path_to", report_longest_path_to_TCL},
    {"report_shortest_path_to", report_shortest_path_to_TCL},
    {"check_setup", compute_setup},
    {"check_hold", compute_hold},
    {"set_timing_path_report_format", set_timing_path_report_format_TCL},
});

}  // namespace
