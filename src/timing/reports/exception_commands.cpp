// set_false_path, set_delay_uncertainty, set_timing_derate, set_case_analysis and the listings and
// removal of what the constraint commands stored. Like the clock and I/O commands they only
// record; the next timing run applies them.
#include <tcl.h>

#include <cctype>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clocks.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/false_paths.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/propagation/constraint_inserts.h"
#include "timing/propagation/constraint_listings.h"
#include "timing/propagation/false_path_marks.h"
#include "timing/reports/constraint_args.h"
#include "timing/reports/report_units.h"

namespace {

const char* const FALSE_PATH_USAGE =
    "{-rise | -fall, -setup | -hold, -from {from_list} | -rise_from {rise_from_list} | -fall_from {fall_from_list}, "
    "-through {through_list}, -rise_through {rise_through_list}, -fall_through {fall_through_list}, -to {to_list} | "
    "-rise_to {rise_to_list} | -fall_to {fall_to_list}, -reset_path}";
const char* const UNCERTAINTY_USAGE = "<uncertainty_value> ?-rise? ?-fall? ?-max? ?-min? {gatepin_list}";
const char* const DERATE_USAGE =
    "<deratefactor> ?-shortest | -longest? ?-net_delay | -cell_delay | -cell_check? ?-rise | -fall? ?-data | -clock? "
    "{<cellnames>}";
const char* const CASE_USAGE = "<Boolean constant value (0 | 1 | x | z)> {<primary input>}";

// One of the three lists of a request, with its switches: the plain one takes the edges of
// -rise / -fall, the others one edge each.
struct false_path_list {
  const char* plain;
  const char* rise;
  const char* fall;
  int risebit;
  int fallbit;
  void (*insert)(falsepath_requests*, int, uint64_t, int, int);
};

const false_path_list FALSE_PATH_LISTS[] = {
    {"-from", "-rise_from", "-fall_from", FROM_CANDIDATE_RISE, FROM_CANDIDATE_FALL,
     insert_false_path_request_from_gatepin},
    {"-through", "-rise_through", "-fall_through", THROUGH_CANDIDATE_RISE, THROUGH_CANDIDATE_FALL,
     insert_false_path_request_through_gatepin},
    {"-to", "-rise_to", "-fall_to", TO_CANDIDATE_RISE, TO_CANDIDATE_FALL, insert_false_path_request_to_gatepin},
};

int set_false_path_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, FALSE_PATH_USAGE);
  if (objc < 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const std::string last = args.word(objc - 1);
  for (const false_path_list& l : FALSE_PATH_LISTS) {
    if (last == l.plain || last == l.rise || last == l.fall) {
      print_error("ERROR: No Gatepin Name Specified!\n");
      return TCL_ERROR;
    }
  }
  // Paths through two through lists in turn, or a second list of one switch, would be read as
  // one list alone, which declares more paths false than the line does: refused.
  for (const false_path_list& l : FALSE_PATH_LISTS) {
    int kind = 0;
    for (const char* sw : {l.plain, l.rise, l.fall}) {
      int given = 0;
      for (int i = 1; i < objc; ++i) given += std::string(args.word(i)) == sw ? 1 : 0;
      kind += given;
      if (given > 1 && l.insert != insert_false_path_request_through_gatepin) {
        print_error("ERROR: %s: %s is given more than once.\n", args.command(), sw);
        return TCL_ERROR;
      }
      if (l.insert == insert_false_path_request_through_gatepin && kind > 1) {
        print_error(
            "ERROR: %s: more than one through list; paths through several lists in turn are not supported.\n",
            args.command());
        return TCL_ERROR;
      }
    }
  }
  bool edgelists = false;
  for (const false_path_list& l : FALSE_PATH_LISTS) edgelists = edgelists || args.has(l.rise) || args.has(l.fall);
  if ((args.has("-rise") || args.has("-fall")) && edgelists) {
    print_error(
        "ERROR: Mixed Arguments -rise/-fall with -rise_from/-fall_from/-rise_through/-fall_through/-rise_to/-fall_to\n");
    return TCL_ERROR;
  }
  const constraint_sides sides = select_sides(args, "-setup", "-hold");
  const bool rise = args.has("-rise") || !args.has("-fall");
  const bool fall = args.has("-fall") || !args.has("-rise");
  const int step = currentflowstep;
  // Every list is read before a request is opened: a malformed one changes nothing.
  std::vector<std::vector<std::string>> lists;
  for (const false_path_list& l : FALSE_PATH_LISTS) {
    for (const char* sw : {l.plain, l.rise, l.fall}) {
      const int at = args.find(sw);
      lists.emplace_back();
      if (at > 0 && at + 1 < objc && !list_first_words(interp, objv[at + 1], lists.back())) return TCL_ERROR;
      // A list given empty (a query that matched nothing) must not widen the path to every
      // start or end: the request is not made.
      if (at > 0 && at + 1 < objc && lists.back().empty()) {
        print_warning("WARNING: %s: the %s list is empty, nothing constrained.\n", args.command(), sw);
        return TCL_OK;
      }
      // False paths are made of pins here. A clock (get_clocks, all_clocks) stands for every
      // path of its domain, which no pin list gives; the path without it would be wider than
      // the one written.
      for (const std::string& name : lists.back()) {
        if (listed_clock(name) < 0) continue;
        print_warning("WARNING: %s: %s %s is a clock; false paths of a clock's domain are not supported, this false "
                      "path is not applied.\n",
                      args.command(), sw, name.c_str());
        return TCL_OK;
      }
    }
  }
  size_t next = 0;
  if (sides.setup) allocate_false_path_request(&falsepathrequestslongest);
  if (sides.hold) allocate_false_path_request(&falsepathrequestsshortest);
  // A refused pin takes the whole command back (the marks already set stay; the next run's
  // masking drops candidates that no request explains).
  auto refuse = [&]() {
    if (sides.setup) remove_false_path_request_from_list_tail(&falsepathrequestslongest);
    if (sides.hold) remove_false_path_request_from_list_tail(&falsepathrequestsshortest);
    return TCL_ERROR;
  };
  for (const false_path_list& l : FALSE_PATH_LISTS) {
    const struct {
      const char* sw;
      bool rise, fall;
    } variants[] = {{l.plain, rise, fall}, {l.rise, true, false}, {l.fall, false, true}};
    for (const auto& v : variants) {
      const std::vector<std::string>& names = lists[next++];
      const int bits = (v.rise ? l.risebit : 0) | (v.fall ? l.fallbit : 0);
      for (const std::string& name : names) {
        hashref g;
        if (!find_gatepin(name, g)) {
          print_error("ERROR: Gatepin %s NOT Found!\n", name.c_str());
          return refuse();
        }
        for (const bool setup : {true, false}) {
          if (!(setup ? sides.setup : sides.hold)) continue;
          TimingTable& table = current_table(setup);
          if (v.rise && insert_false_path_gatepin(table, g, l.risebit, step) < 0) return refuse();
          if (v.fall && insert_false_path_gatepin(table, g, l.fallbit, step) < 0) return refuse();
          falsepath_requests& requests = false_path_requests(table);
          l.insert(&requests, int(requests.size()) - 1, g.bucket, g.slot, bits);
        }
      }
    }
  }
  // The incremental updates walk on only where arrivals change, and a false path changes none:
  // the next update of a timed table is a full one, clocks included, as after a clock edit: the
  // clock walk times the gates of the clock network from the clock alone, without the data the
  // last walk left on their other inputs.
  for (const bool setup : {true, false}) {
    TimingTable& table = setup ? delaylongestgatepinhash : delayshortestgatepinhash;
    if (!(setup ? sides.setup : sides.hold) || !table.at_step(step) || table.state <= TABLE_CYCLIC_SLEWS) continue;
    table.clocksstate = 0;
    forget_data_walk_links(table, step);
    table.full_delay_due = table.full_slack_due = true;
  }
  return TCL_OK;
}

int set_delay_uncertainty_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, UNCERTAINTY_USAGE);
  if (!args.count_between(3, 7)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const constraint_sides sides = select_sides(args, "-max", "-min");
  ensure_tables(sides);
  double value = 0.0;
  // The one line answers an unreadable value as well as one outside the range.
  if (!args.double_at(1, value, "ERROR: Invalid Uncertainty Value! Valid range: [0, 100] !\n", {0.0, 100.0}))
    return TCL_ERROR;
  std::vector<std::string> names;
  if (!constraint_objects(interp, args, objv[objc - 1], names)) return TCL_ERROR;
  const double rise = args.has("-rise") || !args.has("-fall") ? value / 100.0 : -1.0;
  const double fall = args.has("-fall") || !args.has("-rise") ? value / 100.0 : -1.0;
  std::vector<hashref> annotated;
  int status = TCL_OK;
  for (const std::string& name : names) {
    hashref g;
    if (!find_gatepin(name, g)) {
      print_error("ERROR: Gatepin %s NOT Found!\n", name.c_str());
      status = TCL_ERROR;
      break;
    }
    if (sides.setup) insert_gatepin_uncertainty(current_table(true), g, currentflowstep, rise, fall);
    if (sides.hold) insert_gatepin_uncertainty(current_table(false), g, currentflowstep, rise, fall);
    annotated.push_back(g);
  }
  for (const bool setup : {true, false}) {
    TimingTable& table = setup ? delaylongestgatepinhash : delayshortestgatepinhash;
    if (!(setup ? sides.setup : sides.hold) || table.state <= TABLE_CYCLIC_SLEWS) continue;
    for (hashref g : annotated)
      insert_delay_incremental_queue_element(table, g, -1, -1, -1, -1, 1, -1, currentflowstep);
  }
  return status;
}

int set_timing_derate_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, DERATE_USAGE);
  if (!args.count_between(3, 7)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  static const char* const SWITCHES[] = {"-shortest", "-longest", "-net_delay", "-cell_delay", "-rise",
                                         "-fall",     "-data",    "-clock",     "-cell_check"};
  const std::string first = args.word(1);
  for (const char* sw : SWITCHES) {
    if (first == sw) {
      print_error("ERROR: INVALID Derate Factor %s Specified!\n", first.c_str());
      return TCL_ERROR;
    }
  }
  double factor = 0.0;
  if (read_number(objv[1], factor) != number_read::ok) {
    print_error("ERROR: INVALID Derate Factor %s Specified!\n", first.c_str());
    return TCL_ERROR;
  }
  if (factor < 0.1 || factor > 10.0) {
    print_error("ERROR: Derate Factor %lf Out of Range!\n", factor);
    print_error("\tValid Range is [0.1, 10]\n");
    return TCL_ERROR;
  }
  if (args.has("-net_delay")) {
    wireRCderatefactor = factor;
    print_info("INFO: Wire Delay Derate Factor: %lf\n", factor);
    return TCL_OK;
  }
  const int step = currentflowstep;
  hashref component;
  if (get_componenthash_indices(args.word(objc - 1), component, step) != 1) {
    print_error("ERROR: Component %s NOT Found!\n", args.word(objc - 1));
    return TCL_ERROR;
  }
  const bool rise = args.has("-rise") || !args.has("-fall");
  const bool fall = args.has("-fall") || !args.has("-rise");
  const bool delay = args.has("-cell_delay") || !args.has("-cell_check");
  const bool check = args.has("-cell_check") || !args.has("-cell_delay");
  const constraint_sides sides = select_sides(args, "-longest", "-shortest");
  for (const bool setup : {true, false}) {
    if (!(setup ? sides.setup : sides.hold)) continue;
    ComponentDerateTable& table = setup ? componentderatehashlongest : componentderatehashshortest;
    init_componentderatehash(table, step);
    // A factor of 0 leaves that derate as it was.
    if (insert_derate_componentderatehash(table, component, step, delay && rise ? factor : 0.0,
                                          delay && fall ? factor : 0.0, check && rise ? factor : 0.0,
                                          check && fall ? factor : 0.0) != 0)
      return TCL_ERROR;
  }
  dump_derate_componentderatehashlongest(component, step);
  dump_derate_componentderatehashshortest(component, step);
  return TCL_OK;
}

int set_case_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, CASE_USAGE);
  if (objc != 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const std::string word = args.word(1);
  const char value = word.size() == 1 ? char(std::tolower(static_cast<unsigned char>(word[0]))) : 0;
  if (value != '0' && value != '1' && value != 'x' && value != 'z') {
    print_error("ERROR: Invalid Boolean Constant. Valid Values: {0 1 x z}\n");
    return TCL_ERROR;
  }
  std::vector<std::string> names;
  int status = TCL_OK;
  if (!constraint_objects(interp, args, objv[2], names)) return TCL_ERROR;
  {
    const auto& gatepins = design[currentflowstep].gatepins;
    for (std::string name : names) {
      // A bus port as the port queries print it ("top/a[1]") is taken by the table's key.
      hashref g;
      if (name.find('[') != std::string::npos && get_gatepinhash_indices(name.c_str(), g, currentflowstep) != 1 &&
          find_gatepin(name, g))
        name = gatepins.name(g);
      // A clock's port also by its bare name, as the case analysis takes an input.
      hashref port;
      const bool found = find_gatepin(name, port);
      bool clock = false;
      for (const clocksarray_record& c : clocksarray)
        clock = clock || (c.step == currentflowstep && gatepins.valid(c.source) &&
                          (gatepins.name(c.source) == name || (found && port == c.source)));
      if (clock) {
        print_warning("WARNING: Skipping PI %s, as is defined as a Clock.\n", name.c_str());
        continue;
      }
      if (insert_constant_PI_to_case_analysis(name, value, currentflowstep) != 0) status = TCL_ERROR;
    }
  }
  for (TimingTable* table : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    if (table->boolconstantsstate == 2) table->boolconstantsstate = 1;
  return status;
}

int list_case_analysis_constants_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_case_analysis_constants(currentflowstep);
  return TCL_OK;
}

int remove_case_analysis_constants_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  clear_case_analysis();
  // The constants already propagated are stale, as after set_case_analysis: the next timing
  // propagates what is left.
  for (TimingTable* table : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    if (table->boolconstantsstate == 2) table->boolconstantsstate = 1;
  return TCL_OK;
}

int list_false_path_gatepins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-setup | -hold");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool hold = args.has("-hold");
  dump_false_path_requests(hold ? &falsepathrequestsshortest : &falsepathrequestslongest, currentflowstep);
  dump_false_path_gatepins(hold ? delayshortestgatepinhash : delaylongestgatepinhash, currentflowstep);
  return TCL_OK;
}

// The table a listing or removal names: the hold table only for -shortest without -longest.
TimingTable& named_table(const CommandArgs& args) {
  return args.has("-shortest") && !args.has("-longest") ? delayshortestgatepinhash : delaylongestgatepinhash;
}

int list_gatepin_constraints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname> -longest | -shortest");
  if (objc != 3 || args.word(1)[0] == '-') return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  // Found as the constraint commands find it: a port bus bit top/a[0] is the gatepin top/a|0.
  hashref g;
  if (!find_gatepin(args.word(1), g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", args.word(1));
    return TCL_ERROR;
  }
  TimingReportUnits units;
  dump_gatepin_sdcinfo(named_table(args), g, currentflowstep);
  return TCL_OK;
}

int remove_gatepin_constraints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{port_pin_list} -longest | -shortest");
  if (objc != 3) return args.usage(), TCL_ERROR;
  const std::string first = args.word(1);
  if (first == "-longest" || first == "-shortest") return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  std::vector<std::string> names;
  if (!list_first_words(interp, objv[1], names)) return TCL_ERROR;
  TimingTable& table = named_table(args);
  for (const std::string& name : names) {
    hashref g;
    if (!find_gatepin(name, g)) {
      print_error("ERROR: Gatepin %s NOT Found!\n", name.c_str());
      return TCL_ERROR;
    }
    print_info("INFO: Removing Constraints from Gatepin %s\n", design[currentflowstep].gatepins.name(g).c_str());
    if (!table.at_step(currentflowstep) || !table.in_range(g)) continue;
    clear_gatepin_SDC(table, g);
    delaygatepinhash_record& r = table[g];
    r.constraint_flag = CONSTRAINT_NONE;
    r.false_path_bits = 0;
  }
  return TCL_OK;
}

int list_constrained_gatepins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-longest | -shortest");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  TimingReportUnits units;
  dump_gatepins_sdcinfo(args.has("-shortest") ? delayshortestgatepinhash : delaylongestgatepinhash, currentflowstep);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"set_false_path", set_false_path_TCL},
    {"set_delay_uncertainty", set_delay_uncertainty_TCL},
    {"set_timing_derate", set_timing_derate_TCL},
    {"set_case_analysis", set_case_analysis_TCL},
    {"list_case_analysis_constants", list_case_analysis_constants_TCL},
    {"remove_case_analysis_constants", remove_case_analysis_constants_TCL},
    {"list_false_path_gatepins", list_false_path_gatepins_TCL},
    {"list_gatepin_constraints", list_gatepin_constraints_TCL},
    {"remove_gatepin_constraints", remove_gatepin_constraints_TCL},
    {"list_constrained_gatepins", list_constrained_gatepins_TCL},
});

}  // namespace
