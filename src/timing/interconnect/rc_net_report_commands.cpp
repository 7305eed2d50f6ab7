// report_gatepin_annotated_parasitics and report_gatepin_spefnet_spefnode_connections.
#include <tcl.h>

#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/rc_net_reports.h"

namespace {

const char* analysis_name(int analysis) { return analysis == RCNET_SHORTEST ? "Shortest" : "Longest"; }

// The nets the analysis the switches name times with: its own, or those of the SPEF loaded for
// the other analysis only, which serves both (said before the dump). False after the error when
// the store of the analysis named holds no RC nets at all.
bool chosen_analysis(const CommandArgs& args, int& analysis) {
  const int asked = args.has("-shortest") && !args.has("-longest") ? RCNET_SHORTEST : RCNET_LONGEST;
  const int timed = timing_rcnet_analysis(asked, currentflowstep);
  if (timed != asked && rcnets(timed, currentflowstep).loaded()) {
    print_info("INFO: No SPEF Loaded for the %s Path Analysis: it Times With the %s Path Analysis Parasitics, "
               "Reported Here.\n",
               analysis_name(asked), analysis_name(timed));
    analysis = timed;
    return true;
  }
  analysis = asked;
  if (rcnets(analysis, currentflowstep).exists()) return true;
  print_error(analysis == RCNET_SHORTEST ? "ERROR: Shortest Path Analysis Parasitics Not Found.\n"
                                         : "ERROR: Longest Path Analysis Parasitics Not Found.\n");
  return false;
}

bool find_gatepin(const char* name, hashref& g) {
  if (get_gatepinhash_indices(name, g, currentflowstep) == 1) return true;
  print_error("ERROR: Gatepin %s NOT Found!\n", name);
  return false;
}

int report_gatepin_annotated_parasitics_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<gatepinnameslist>} ?-longest | -shortest? -corner <cornernum>");
  // The list, the analysis and the corner with its value: up to four arguments.
  if (!args.count_between(2, 5)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[1], &n, &elems) != TCL_OK) return args.usage(), TCL_ERROR;
  int analysis = RCNET_LONGEST;
  if (!chosen_analysis(args, analysis)) return TCL_ERROR;
  for (int i = 0; i < n; ++i) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(nullptr, elems[i], &m, &words) != TCL_OK || m == 0) {
      print_error("ERROR: Tcl Could not Retrieve Gatepin.\n");
      return TCL_ERROR;
    }
    hashref g;
    if (!find_gatepin(Tcl_GetString(words[0]), g)) return TCL_ERROR;
    dump_gatepin_spefnet(analysis, g, currentflowstep);
  }
  return TCL_OK;
}

int report_gatepin_spefnet_spefnode_connections_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname> <spefnodename> ?-longest | -shortest? -corner <cornernum>");
  if (!args.count_between(3, 6)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int analysis = RCNET_LONGEST;
  if (!chosen_analysis(args, analysis)) return TCL_ERROR;
  const char* name = args.word(1);
  if (name[0] == '-') return args.usage(), TCL_ERROR;
  hashref g;
  if (!find_gatepin(name, g)) return TCL_ERROR;
  const char* node = args.word(2);
  if (node[0] == '-') return args.usage(), TCL_ERROR;
  dump_gatepin_spefnet_spefnode_connections(analysis, g, node, currentflowstep);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_gatepin_annotated_parasitics", report_gatepin_annotated_parasitics_TCL},
    {"report_gatepin_spef_info", report_gatepin_annotated_parasitics_TCL},
    {"report_gatepin_spefnet_spefnode_connections", report_gatepin_spefnet_spefnode_connections_TCL},
});

}  // namespace
