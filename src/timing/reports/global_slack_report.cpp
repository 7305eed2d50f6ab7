// report_global_slack: rise and fall slack and arrival of every gatepin (or of the listed ones)
// in one column-aligned table per analysis. An edge that is not constrained shows "*", a
// constrained edge without a required time "inf".
#include "timing/reports/global_slack_report.h"

#include <tcl.h>

#include <cfloat>
#include <cstdio>
#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/slack_queries.h"
#include "timing/reports/column_report.h"
#include "timing/reports/constraint_args.h"
#include "timing/reports/report_units.h"

namespace {

// A slack cell: "*" for an unconstrained edge, "inf" for a constrained one without a required
// time (the table's none() marker, exactly), else the slack.
void slack_cell(std::string& line, const TimingTable& table, bool constrained, double required, double slack) {
  if (!constrained)
    line += "\t*";
  else if (required == table.none())
    line += "\tinf";
  else
    line += formatted_text("\t%.11lf", slack);
}

void delay_cell(std::string& line, double value) {
  line += formatted_text("\t%.11lf", value);
}

}  // namespace

bool dump_global_slack(const TimingTable& table, const std::vector<hashref>* gatepins, bool rise, bool fall, int step) {
  const bool longest = table.longest();
  if (!table_has_slacks(table, step)) {
    print_error(longest ? "ERROR: Setup Slack Info NOT Present!\n" : "ERROR: Hold Slack Info NOT Present!\n");
    return false;
  }
  if (!rise && !fall) rise = fall = true;
  printf(longest ? "Longest Path Global Slack Report\n\n" : "Shortest Path Global Slack Report\n\n");
  std::vector<std::string> lines;
  lines.emplace_back(rise && fall ? "Gatepin\tRise Slack\tFall Slack\tRise Delay\tFall Delay"
                     : rise       ? "Gatepin\tRise Slack\tRise Delay"
                                  : "Gatepin\tFall Slack\tFall Delay");
  const auto& table_of_gatepins = design[step].gatepins;
  const bool bydomain = clocksnum() > 1 && ICVactive != 1 && gatepinclockdomainhash.exists();
  auto line_of = [&](hashref g, const std::string& name) {
    const delaygatepinhash_record& r = table[g];
    double risedelay = r.rise_arrival, falldelay = r.fall_arrival;
    if (bydomain) {
      if (const gatepinclockdomainhash_record* cd = get_gatepin_clockdomains(g)) {
        risedelay = cd->worsecdcslackarrivalrise;
        falldelay = cd->worsecdcslackarrivalfall;
      }
    }
    std::string line = name;
    if (rise) slack_cell(line, table, r.constraint_flag > 0 && (r.constraint_flag & CONSTRAINT_RISE), r.rise_RAT,
                         r.rise_slack);
    if (fall) slack_cell(line, table, r.constraint_flag > 0 && (r.constraint_flag & CONSTRAINT_FALL), r.fall_RAT,
                         r.fall_slack);
    if (rise) delay_cell(line, risedelay);
    if (fall) delay_cell(line, falldelay);
    line += "\n";
    lines.push_back(std::move(line));
  };
  if (gatepins) {
    for (hashref g : *gatepins) line_of(g, table_of_gatepins.name(g));
  } else {
    table_of_gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& slot) { line_of(g, slot.name); });
  }
  dump_columnformatted_report(lines, 0);
  return true;
}

namespace {

int report_global_slack_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-rise | -fall? ?-max | -min? {pin_list}");
  if (!args.count_between(1, 6)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const char* const switches[] = {"-min", "-max", "-rise", "-fall"};
  const bool min = args.has("-min"), max = args.has("-max"), rise = args.has("-rise"), fall = args.has("-fall");
  const int step = currentflowstep;
  std::vector<hashref> selection;
  bool listed = false;
  if (objc > 1) {
    const std::string last = args.word(objc - 1);
    bool isswitch = false;
    for (const char* s : switches) isswitch = isswitch || last == s;
    int n = 0;
    // A last word that is no valid list is passed over: every gatepin is reported. The names
    // are read as the constraint commands read theirs, so that an escaped name of all_outputs
    // (regbank/\dout[0]) keeps its backslash.
    if (!isswitch && Tcl_ListObjLength(nullptr, objv[objc - 1], &n) == TCL_OK) {
      std::vector<std::string> names;
      if (!list_first_words(interp, objv[objc - 1], names)) return TCL_ERROR;
      for (const std::string& name : names) {
        hashref g;
        if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
          print_error("ERROR: Gatepin %s NOT Found!\n", name.c_str());
          return TCL_ERROR;
        }
        selection.push_back(g);
      }
      listed = !selection.empty();
    }
  }
  const std::vector<hashref>* chosen = listed ? &selection : nullptr;
  TimingReportUnits units;
  const bool edgerise = !(fall && !rise), edgefall = !(rise && !fall);
  const bool setup = !(min && !max), hold = !(max && !min);
  // Both analyses by default: one that was not run (no hold analysis in a setup-only flow) is a
  // warning then, and only neither a failure; an analysis asked for by its switch must be there.
  if (setup && hold) {
    const bool setupran = table_has_slacks(delaylongestgatepinhash, step);
    const bool holdran = table_has_slacks(delayshortestgatepinhash, step);
    if (setupran || holdran) {
      if (setupran) dump_global_slack_longest(chosen, edgerise, edgefall, step);
      else print_warning("WARNING: Setup Slack Info NOT Present - Longest Path Global Slack not reported.\n");
      if (holdran) dump_global_slack_shortest(chosen, edgerise, edgefall, step);
      else print_warning("WARNING: Hold Slack Info NOT Present - Shortest Path Global Slack not reported.\n");
      return TCL_OK;
    }
  }
  if (setup && !dump_global_slack_longest(chosen, edgerise, edgefall, step)) return TCL_ERROR;
  if (hold && !dump_global_slack_shortest(chosen, edgerise, edgefall, step)) return TCL_ERROR;
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_global_slack", report_global_slack_TCL},
});

}  // namespace
