// Timing state commands: build, list and clear pieces of the timing state of the current flow
// step without a full analysis (timing tables, levels, constants and false-path marks,
// incremental queues, constraint classes, start and end points).
#include <tcl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clocks.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/levelisation.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/false_path_marks.h"
#include "timing/reports/timing_endpoints.h"
#include "timing/reports/timing_guards.h"

namespace {

int clear_timing_data_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-shortest | -longest?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  const int step = currentflowstep;
  if (longest || !shortest) clear_delaylongestgatepinhash(step);
  if (shortest || !longest) clear_delayshortestgatepinhash(step);
  clear_async_clocks();
  return TCL_OK;
}

int clear_levelisation_data_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  clear_levelisation_data();
  return TCL_OK;
}

// The module-port connectivity the walks read, established for the top module when missing.
// True when this call set the module reference (the caller may take it back).
bool establish_moduleports(int step) {
  bool set = false;
  if (moduleportspmhash[step].bucket == 0) {
    moduleportspmhash[step] = design[step].topmodule;
    set = true;
  }
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
  return set;
}

void release_moduleports(int step) {
  clear_moduleportsccp(step);
  moduleportspmhash[step] = hashref{};
}

int extract_levels_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-ffname <namesubstring> -longest | -shortest");
  if (!args.count_between(4, 4)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (args.find("-ffname") != 1 || args.word(2)[0] == '-') return args.usage(), TCL_ERROR;
  print_info("INFO: Setting Flip-Flop Cell Name Substring to %s.\n", args.word(2));
  // A substring too long for the name buffer is refused with its message.
  if (set_libffname(args.word(2)) != 0) return TCL_ERROR;
  const int step = currentflowstep;
  const bool set = establish_moduleports(step);
  const std::string third = args.word(3);
  if (third == "-longest")
    levelise_longest_path(step);
  else if (third == "-shortest")
    levelise_shortest_path(step);
  if (set) release_moduleports(step);
  return TCL_OK;
}

int compute_constants_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <corner_number> -longest | -shortest");
  if (!args.count_between(4, 4)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int at = args.find("-corner");
  if (at != 1 && at != 2) return args.usage(), TCL_ERROR;
  int corner = 0;
  if (!corner_word(args, at + 1, corner)) return TCL_ERROR;
  const int step = currentflowstep;
  establish_moduleports(step);
  TimingTable* table = args.has("-longest")    ? &delaylongestgatepinhash
                       : args.has("-shortest") ? &delayshortestgatepinhash
                                               : nullptr;
  if (!table) return TCL_OK;
  if (!table_of_current_step(*table)) init_delaygatepinhash(*table, step);
  // An engine that ends through the table's error exit has discarded the table.
  if (table->boolconstantsstate != 2 && propagate_constants(*table, step, corner) != 0) return TCL_ERROR;
  if (propagate_false_paths_info(*table, step) != 0) return TCL_ERROR;
  return TCL_OK;
}

// The analysis named by the one argument of the queue commands; nullptr after the usage answer.
TimingTable* queue_table(const CommandArgs& args) {
  if (!args.count_between(2, 2)) return nullptr;
  if (!check_design_loaded()) return nullptr;
  const std::string w = args.word(1);
  if (w == "-longest") return &delaylongestgatepinhash;
  if (w == "-shortest") return &delayshortestgatepinhash;
  args.usage();
  return nullptr;
}

int list_incremental_update_queue_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-longest | -shortest");
  TimingTable* table = queue_table(args);
  if (!table) return TCL_ERROR;
  dump_delay_incremental_queue(*table, currentflowstep);
  return TCL_OK;
}

int clear_incremental_update_queue_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-longest | -shortest");
  TimingTable* table = queue_table(args);
  if (!table) return TCL_ERROR;
  clear_delay_incremental_update_queue(*table);
  return TCL_OK;
}

// The table of the listings: the hold table for "-shortest", the setup table for any other word.
const TimingTable* listing_table(const CommandArgs& args) {
  if (!args.count_between(2, 2)) return nullptr;
  if (!check_design_loaded()) return nullptr;
  return std::string(args.word(1)) == "-shortest" ? &delayshortestgatepinhash : &delaylongestgatepinhash;
}

int list_gatepins_isconstrained_flag_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-longest | -shortest");
  const TimingTable* table = listing_table(args);
  if (!table) return TCL_ERROR;
  if (table_of_current_step(*table)) dump_gatepins_isconstrained_flag(*table, currentflowstep);
  return TCL_OK;
}

int report_constant_value_gatepins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-longest | -shortest");
  const TimingTable* table = listing_table(args);
  if (!table) return TCL_ERROR;
  if (table_of_current_step(*table)) dump_constant_gatepins(*table, currentflowstep);
  return TCL_OK;
}

int list_timing_points_TCL(bool starts, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-longest | -shortest?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  const TimingTable& table = args.has("-shortest") ? delayshortestgatepinhash : delaylongestgatepinhash;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool present = table_of_current_step(table);
  if (!present || table.state < TABLE_ARRIVALS)
    print_warning("WARNING: Timing Graph is NOT yet annotated. Please run STA before this command.\n");
  std::vector<hashref> points;
  const int step = currentflowstep;
  if (starts)
    get_timing_startpoints(present ? &table : nullptr, points, step);
  else
    get_timing_endpoints(present ? &table : nullptr, points, step);
  print_info(starts ? "INFO: ** Timing Startpoints **\n" : "INFO: ** Timing Endpoints **\n");
  for (hashref g : points) printf("%s\n", design[step].gatepins.name(g).c_str());
  return TCL_OK;
}

int list_timing_startpoints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return list_timing_points_TCL(true, interp, objc, objv);
}
int list_timing_endpoints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return list_timing_points_TCL(false, interp, objc, objv);
}

const CommandRegistrar registrar({
    {"clear_timing_data", clear_timing_data_TCL},
    {"clear_levelisation_data", clear_levelisation_data_TCL},
    {"extract_levels", extract_levels_TCL},
    {"compute_constants", compute_constants_TCL},
    {"list_incremental_update_queue", list_incremental_update_queue_TCL},
    {"clear_incremental_update_queue", clear_incremental_update_queue_TCL},
    {"list_gatepins_isconstrained_flag", list_gatepins_isconstrained_flag_TCL},
    {"report_constant_value_gatepins", report_constant_value_gatepins_TCL},
    {"list_timing_startpoints", list_timing_startpoints_TCL},
    {"list_timing_endpoints", list_timing_endpoints_TCL},
});

}  // namespace
