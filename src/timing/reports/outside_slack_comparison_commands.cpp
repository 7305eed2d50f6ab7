// load_primetime_global_slack_report and check_slack_against_primetime: an outside timer's
// global slack report read onto the design and compared with the own slacks.
#include <tcl.h>

#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/outside_slack_comparison.h"

namespace {

int load_primetime_global_slack_report_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (objc != 2) return args.usage_in_red(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  // A file that cannot be read is refused and the earlier report stays in force.
  return process_primetime_global_slack_report(args.word(1), currentflowstep) == 0 ? TCL_OK : TCL_ERROR;
}

int check_slack_against_primetime_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-threshold <slackthreshold>?");
  if (objc != 1 && objc != 3) return args.usage_in_red(), TCL_ERROR;
  // "-threshold" must come first, with its value after it.
  if (objc == 3 && args.find("-threshold") != 1) return args.usage_in_red(), TCL_ERROR;
  const int step = currentflowstep;
  auto analysed = [step](const TimingTable& t) { return t.at_step(step) && t.state > TABLE_ARRIVALS; };
  if (!analysed(delaylongestgatepinhash) && !analysed(delayshortestgatepinhash)) {
    print_error(
        "ERROR: Delay/Slack Information NOT Present! STA Delay Analysis Information are required for this function. "
        "Please use the report_timing command first.\n");
    return TCL_ERROR;
  }
  if (!ptgatepinhashlongest && !ptgatepinhashshortest) {
    print_error("ERROR: PrimeTime Global Slack Info NOT Present!\n");
    return TCL_ERROR;
  }
  double threshold = 0;
  if (objc == 3 && !args.double_after("-threshold", threshold, "ERROR: Invalid Threshold.\n")) return TCL_ERROR;
  compare_slack_against_primetime(step, threshold);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"load_primetime_global_slack_report", load_primetime_global_slack_report_TCL},
    {"check_slack_against_primetime", check_slack_against_primetime_TCL},
});

}  // namespace
