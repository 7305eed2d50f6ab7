// Pin timing queries: single values of the timing tables after an analysis, as Tcl results for
// scripts (the pin getters, get_TNS) or as report lines (report_TNS, the component output
// listings); none of them changes a table.
#include <tcl.h>

#include <cfloat>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/component_output.h"
#include "timing/reports/constraint_args.h"
#include "timing/reports/pin_queries.h"
#include "timing/reports/report_units.h"
#include "timing/reports/timing_guards.h"
#include "timing/required/fanout_required.h"

double pin_timing_value(const TimingTable& table, hashref g, pin_value_field field, pin_value_select select) {
  const delaygatepinhash_record& r = table[g];
  double rise = 0, fall = 0;
  switch (field) {
    case PIN_SLACK:
      // The hold table marks an edge without a slack by the lowest double, which would read as
      // the worst violation there is: it answers as the setup table does, with the largest.
      rise = r.rise_slack == -DBL_MAX ? DBL_MAX : r.rise_slack;
      fall = r.fall_slack == -DBL_MAX ? DBL_MAX : r.fall_slack;
      break;
    case PIN_RAT: rise = r.rise_RAT, fall = r.fall_RAT; break;
    case PIN_ARRIVAL: rise = r.rise_arrival, fall = r.fall_arrival; break;
    case PIN_TRANSITION: rise = r.rise_transition, fall = r.fall_transition; break;
    case PIN_CAPACITANCE:
      // The stored total load answers both -max and -min.
      if (select == PIN_MAX || select == PIN_MIN) return table.loads(g).total_load;
      rise = table.loads(g).rise_load, fall = table.loads(g).fall_load;
      break;
    default: return DBL_MAX;
  }
  switch (select) {
    case PIN_MAX: return rise > fall ? rise : fall;
    case PIN_MIN: return rise < fall ? rise : fall;
    case PIN_RISE: return rise;
    case PIN_FALL: return fall;
    default: return DBL_MAX;
  }
}

namespace {

void syntax_error(const char* usage) {
  print_error("ERROR: Invalid arguments\n");
  print_error("Syntax: %s\n", usage);
}

struct pin_getter {
  const char* name;
  const char* usage;
  pin_value_field field;
};

const pin_getter PIN_GETTERS[] = {
    {"get_pin_slack", "<gatepinname> ?-longest | -shortest? ?-rise | -fall | -max | -min?", PIN_SLACK},
    {"get_pin_RAT", "<gatepinname> ?-longest | -shortest? ?-rise | -fall | -max | -min?", PIN_RAT},
    {"get_pin_AT", "<gatepinname> ?-longest | -shortest?  ?-rise | -fall | -max | -min?", PIN_ARRIVAL},
    {"get_pin_transition", "<gatepinname>  ?-longest | -shortest? ?-rise | -fall | -max | -min?", PIN_TRANSITION},
    {"get_pin_capacitance", "<gatepinname> ?-longest | -shortest? ?-rise | -fall | -max | -min?", PIN_CAPACITANCE},
};

// A port of a submodule (its inner name or its instance's) is no node of the timing graph: its
// table entry holds no values. It stands on the net of its driver, a component output or a
// top-level input found among its connections, across the ports of the hierarchy (either side
// of each). Any other gatepin, and a port whose net has no driver, stands for itself.
hashref timed_gatepin(hashref g, int step) {
  const DesignStep& d = design[step];
  // Neither a component pin nor a top-level port (a constant's gatepin, which no driver's net
  // holds, stays itself).
  auto submodule_port = [&](hashref p) {
    hashref component;
    return get_component_from_gatepin(p, component, step) != 1 && toplevel_port_direction(p, step) == PORT_UNKNOWN;
  };
  if (!submodule_port(g)) return g;
  std::vector<hashref> ports{g};
  std::set<std::pair<uint64_t, int>> seen{{g.bucket, g.slot}};
  for (size_t i = 0; i < ports.size(); ++i) {
    const GatepinRec& r = d.gatepins[ports[i]];
    std::vector<hashref> members(r.cons.begin(), r.cons.end());
    if (members.empty() && !r.specialnet.none() && d.specialnets.valid(r.specialnet))
      members.assign(d.specialnets[r.specialnet].gatepins.begin(), d.specialnets[r.specialnet].gatepins.end());
    for (hashref c : members) {
      if (!d.gatepins.valid(c) || !seen.insert({c.bucket, c.slot}).second) continue;
      const int port = toplevel_port_direction(c, step);
      if (port == PORT_INPUT || port == PORT_INOUT || component_pin_direction(step, c) == LIBPIN_OUTPUT) return c;
      if (submodule_port(c)) ports.push_back(c);
    }
  }
  return g;
}

int pin_getter_TCL(const pin_getter& getter, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, getter.usage);
  if (!args.count_between(2, 4)) return TCL_ERROR;
  if (!check_design_loaded() || !check_timing_present()) return TCL_ERROR;
  const char* name = args.word(1);
  if (name[0] == '-') {
    print_error("ERROR: Invalid argument \"%s\"\n", name);
    return TCL_ERROR;
  }
  // Found as the constraint commands find it: a port bus bit top/a[0] is the gatepin top/a|0.
  hashref g;
  if (!find_gatepin(name, g)) {
    print_error("ERROR: Gatepin %s NOT Found!\n", name);
    return TCL_ERROR;
  }
  const TimingTable* table = args.has("-longest")    ? &delaylongestgatepinhash
                             : args.has("-shortest") ? &delayshortestgatepinhash
                                                     : nullptr;
  int select = -1;
  const char* const selects[] = {"-rise", "-fall", "-max", "-min"};
  const pin_value_select codes[] = {PIN_RISE, PIN_FALL, PIN_MAX, PIN_MIN};
  for (int k = 0; k < 4 && select < 0; ++k)
    if (args.has(selects[k])) select = codes[k];
  if (!table || select < 0) {
    syntax_error(getter.usage);
    return TCL_ERROR;
  }
  // The guard passes on either table; the one asked for must at least exist.
  if (!check_table_present(*table)) return TCL_ERROR;
  const double value = pin_timing_value(*table, timed_gatepin(g, currentflowstep), getter.field, pin_value_select(select));
  Tcl_SetObjResult(interp, Tcl_ObjPrintf("%lf", value));
  return TCL_OK;
}

template <int K>
int pin_getter_entry(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return pin_getter_TCL(PIN_GETTERS[K], interp, objc, objv);
}

int get_TNS_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const char* usage = "?-longest (default) | -shortest?";
  CommandArgs args(interp, objc, objv, usage);
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_design_loaded() || !check_timing_present()) return TCL_ERROR;
  const TimingTable* table = args.has("-longest")    ? &delaylongestgatepinhash
                             : args.has("-shortest") ? &delayshortestgatepinhash
                             : objc == 1             ? &delaylongestgatepinhash
                                                     : nullptr;
  if (!table) {
    syntax_error(usage);
    return TCL_ERROR;
  }
  // The largest double comes after the getter's ERROR line: that table holds no slacks.
  const double tns = get_total_negative_slack(*table, currentflowstep);
  if (tns == DBL_MAX) return TCL_ERROR;
  Tcl_SetObjResult(interp, Tcl_ObjPrintf("%lf", tns));
  return TCL_OK;
}

// report_total_negative_slack / report_TNS: an analysis asked for by its switch that holds no
// slacks fails with the getter's ERROR line. Without switches both are reported; one that was not
// run (a setup-only flow has no hold slacks) is a warning, and only neither is a failure.
int report_TNS_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-longest? ?-shortest?", SwitchCheck::exact);
  if (!args.count_between(1, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  const int step = currentflowstep;
  TimingReportUnits units;
  if (longest && !shortest) {
    const double setup = get_total_negative_slack_longest(step);
    if (setup == DBL_MAX) return TCL_ERROR;
    print_info("INFO: Total Negative Slack (longest):  %.7lf\n", setup);
    return TCL_OK;
  }
  if (shortest && !longest) {
    const double hold = get_total_negative_slack_shortest(step);
    if (hold == DBL_MAX) return TCL_ERROR;
    print_report("INFO: Total Negative Slack (shortest): %.7lf\n", hold);
    return TCL_OK;
  }
  const bool setupran = table_has_slacks(delaylongestgatepinhash, step);
  const bool holdran = table_has_slacks(delayshortestgatepinhash, step);
  if (!setupran && !holdran) {
    get_total_negative_slack_longest(step);
    return TCL_ERROR;
  }
  if (setupran) print_info("INFO: Total Negative Slack (longest):  %.7lf\n", get_total_negative_slack_longest(step));
  else print_warning("WARNING: Setup Slack Info NOT Present - Total Negative Slack (longest) not reported.\n");
  if (holdran) print_info("INFO: Total Negative Slack (shortest): %.7lf\n", get_total_negative_slack_shortest(step));
  else print_warning("WARNING: Hold Slack Info NOT Present - Total Negative Slack (shortest) not reported.\n");
  return TCL_OK;
}

// list_component_output_gatepin_slack / _delay: one handler, the value chosen by `slack`.
int component_output_value_TCL(bool slack, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname> -longest | -shortest");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const TimingTable* table = args.has("-longest")    ? &delaylongestgatepinhash
                             : args.has("-shortest") ? &delayshortestgatepinhash
                                                     : nullptr;
  if (table && !table_of_current_step(*table)) {
    print_error(table->longest() ? "ERROR: Longest Path Delay Data Not Found.\n"
                                 : "ERROR: Shortest Path Delay Data Not Found.\n");
    return TCL_ERROR;
  }
  const char* name = args.word(1);
  if (name[0] == '-') return args.usage(), TCL_ERROR;
  hashref g;
  if (!design[currentflowstep].gatepins.find(name, g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name);
    return TCL_ERROR;
  }
  TimingReportUnits units;
  print_divider_line();
  printf("Gate Pin: %s\n", name);
  double value = kNoTimingValue;
  if (table) value = slack ? get_component_output_gatepin_slack(table, g) : get_component_output_gatepin_delay(table, g);
  if (value == kNoTimingValue) {
    print_error(slack ? "ERROR: Error Identifying Gatepin Slack.\n" : "ERROR: Error Identifying Gatepin Delay.\n");
    return TCL_ERROR;
  }
  printf(slack ? "Slack: %.7lf\n" : "Delay: %.7lf\n", value);
  print_divider_line();
  return TCL_OK;
}

int list_component_output_gatepin_slack_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return component_output_value_TCL(true, interp, objc, objv);
}
int list_component_output_gatepin_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return component_output_value_TCL(false, interp, objc, objv);
}

// check_output_gatepin_RAT_longest: evaluates the worst required time across the pin's fan-outs
// without writing the pin's own values.
int check_output_gatepin_RAT_longest_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname>");
  std::string name;
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!check_table_present(delaylongestgatepinhash)) return TCL_ERROR;
  if (!args.one_name(name)) return TCL_ERROR;
  hashref g;
  if (!design[currentflowstep].gatepins.find(name, g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  TimingReportUnits units;
  update_output_gatepin_worse_RAT_across_fanouts_longest_verbose(g.bucket, g.slot, 1, currentflowstep);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"get_pin_slack", pin_getter_entry<0>},
    {"get_pin_RAT", pin_getter_entry<1>},
    {"get_pin_AT", pin_getter_entry<2>},
    {"get_pin_transition", pin_getter_entry<3>},
    {"get_pin_capacitance", pin_getter_entry<4>},
    {"get_TNS", get_TNS_TCL},
    {"report_total_negative_slack", report_TNS_TCL},
    {"report_TNS", report_TNS_TCL},
    {"list_component_output_gatepin_slack", list_component_output_gatepin_slack_TCL},
    {"list_component_output_gatepin_delay", list_component_output_gatepin_delay_TCL},
    {"check_output_gatepin_RAT_longest", check_output_gatepin_RAT_longest_TCL},
});

}  // namespace
