// get_local_timing: one component and its fan-out timed again over a few levels, each touched
// gatepin printed with its new delay calculation and its values from before.
#include <tcl.h>

#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/delay/delay_analysis_files.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/local_timing.h"

namespace {

const char* const LOCAL_TIMING_USAGE =
    "<componentname> -corner <corner_number> -longest | -shortest ?-forwardlevels <forwardlevels>?";

void print_list(const hashref_list& gatepins, const std::vector<incrementalrestorehash_record>& copies,
                const char* line, bool longest, int step) {
  for (size_t i = 0; i < gatepins.size() && i < copies.size() && !gatepins[i].none(); ++i) {
    const hashref g = gatepins[i];
    printf(line, (unsigned long)i, design[step].gatepins.name(g).c_str());
    if (longest)
      dump_delay_calculation_longest(g.bucket, g.slot, step);
    else
      dump_delay_calculation_shortest(g.bucket, g.slot, step);
    dump_incrementalrestorevalues(g, step, copies[i]);
  }
}

int get_local_timing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LOCAL_TIMING_USAGE);
  if (objc != 5 && objc != 7) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (libcornerscount == 0) {
    print_error("ERROR: No Timing Library Loaded.\n");
    return TCL_ERROR;
  }
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  const int cornerat = args.find("-corner");
  if (cornerat == 0 || cornerat == objc - 1 || (longest && shortest)) return args.usage(), TCL_ERROR;
  int corner = 0;
  if (!corner_word(args, cornerat + 1, corner)) return TCL_ERROR;
  int levels = 1;
  if (const int at = args.find("-forwardlevels")) {
    if (at == objc - 1) return args.usage(), TCL_ERROR;
    if (read_number(args.obj(at + 1), levels) != number_read::ok) {
      print_error("ERROR: Invalid Forward Levels Number.\n");
      return args.usage(), TCL_ERROR;
    }
    if (levels < 1) {
      print_error("ERROR: Forward Levels must be greater than 0.\n");
      return args.usage(), TCL_ERROR;
    }
  }
  const std::string name = args.word(1);
  if (name.empty() || name[0] == '-') return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  hashref component;
  if (!design[step].components.find(name, component)) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  if (!longest && !shortest) return TCL_OK;
  TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!table.at_step(step) || table.clocksstate == 0) propagate_clocks(table, step, corner, 1);
  local_timing_window window;
  get_local_timing_analysis(table, component, levels, window, true, corner, step);
  print_list(window.gatepins, window.copies, "INFO: Index: %lu, Gatepin %s\n", longest, step);
  print_list(window.endpoints, window.endcopies, "INFO: Index: %lu, Endpoint Gatepin %s\n", longest, step);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"get_local_timing", get_local_timing_TCL},
});

}  // namespace
