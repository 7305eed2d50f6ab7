// Top-N path reports: the N longest and shortest delay paths, the N worst setup and hold slack
// paths, the components on the worst setup paths, the deepest and shallowest levelised paths and
// every gatepin's longest-path level. The delay reports also load their first path into the path
// display list.
#include <tcl.h>

#include <cstdio>
#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/path_display_list.h"
#include "timing/reports/path_dumps.h"
#include "timing/reports/report_units.h"
#include "timing/reports/timing_guards.h"
#include "timing/reports/topn_endpoints.h"

namespace {

const char* const PATHS_USAGE = "-paths <number>";

// "-paths <number>" as the only argument; false after the usage answer. A word that is no
// integer, or one too large for the count, is refused as a negative number is.
bool read_paths(const CommandArgs& args, uint64_t& n) {
  if (args.find("-paths") != 1) return args.usage();
  int value = 0;
  if (!args.int_at(2, value, "ERROR: TCL Error reading paths value.\n")) return args.usage();
  if (value < 0) return args.usage();
  n = uint64_t(value);
  return true;
}

struct report_kind {
  topn_family_kind family;
  const char* notfound;  // the table state is not 4
  const char* line;      // one per path, with its 1-based index and value
  const char* found;     // after the list
};

const report_kind REPORTS[] = {
    {TOPN_LONGEST_DELAY, "ERROR: Longest Path Delay Data Not Found.\n", "INFO: Longest Delay Path %lu, Delay %lf.\n",
     "INFO: %lu Paths Found.\n"},
    {TOPN_SHORTEST_DELAY, "ERROR: Shortest Path Delay Data Not Found.\n",
     "INFO: Shortest Delay Path %lu, Delay %lf.\n", "INFO: %lu Paths Found.\n"},
    {TOPN_LONGEST_SLACK, "ERROR: Slack Data Not Found for Longest Path Timing Analysis.\n",
     "INFO: Longest Slack Path %lu, Slack %lf.\n", "INFO: %lu Constrained Paths Found.\n"},
    {TOPN_SHORTEST_SLACK, "ERROR: Slack Data Not Found for Shortest Path Timing Analysis.\n",
     "INFO: Shortest Slack Path %lu, Slack %lf.\n", "INFO: %lu Constrained Paths Found.\n"},
};

const TimingTable& report_table(topn_family_kind k) {
  return k == TOPN_LONGEST_DELAY || k == TOPN_LONGEST_SLACK ? delaylongestgatepinhash : delayshortestgatepinhash;
}

// The checks of a delay or slack report, in order: word count, design, analysis results, the
// position of "-paths".
bool report_checks(const report_kind& r, const CommandArgs& args, uint64_t& n) {
  if (!args.count_between(3, 3)) return false;
  if (!check_design_loaded()) return false;
  const TimingTable& table = report_table(r.family);
  if (!table_of_current_step(table) || table.state != TABLE_REQUIRED) {
    print_error("%s", r.notfound);
    return false;
  }
  return read_paths(args, n);
}

// The entries of a filled family up to the first unfilled one, each with its line and its path
// (and, for the slack reports, the slack verdict).
uint64_t list_paths(const report_kind& r, int step) {
  const topn_family& f = topn(r.family);
  uint64_t listed = 0;
  for (; listed < f.filled(); ++listed) {
    const hashref g = f.entries[listed].gatepin;
    print_info(r.line, (unsigned long)(listed + 1), f.entries[listed].value);
    switch (r.family) {
      case TOPN_LONGEST_DELAY: dump_delaylongestgatepinhashpath(g.bucket, g.slot, -1, step); break;
      case TOPN_SHORTEST_DELAY: dump_delayshortestgatepinhashpath(g.bucket, g.slot, -1, step); break;
      case TOPN_LONGEST_SLACK:
        dump_delaylongestgatepinhashpath(g.bucket, g.slot, -1, step);
        check_gatepin_setup_slack(g.bucket, g.slot);
        break;
      default:
        dump_delayshortestgatepinhashpath(g.bucket, g.slot, -1, step);
        check_gatepin_hold_slack(g.bucket, g.slot);
        break;
    }
  }
  return listed;
}

int topn_report_TCL(const report_kind& r, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PATHS_USAGE);
  uint64_t n = 0;
  if (!report_checks(r, args, n)) return TCL_ERROR;
  TimingReportUnits units;
  const int step = currentflowstep;
  get_top_paths(r.family, n, step);
  print_info(r.found, (unsigned long)list_paths(r, step));
  if (r.family == TOPN_LONGEST_DELAY || r.family == TOPN_SHORTEST_DELAY) {
    // The first path goes to the display list; the delay family stays for the path buttons.
    std::lock_guard<std::mutex> lock(pathdrawbuffermutex);
    if (r.family == TOPN_LONGEST_DELAY)
      append_longest_delay_path_to_pathdrawbuffer(0, 0, -1, step);
    else
      append_shortest_delay_path_to_pathdrawbuffer(0, 0, -1, step);
  } else {
    clear_topn(r.family);
  }
  return TCL_OK;
}

template <int K>
int topn_report_entry(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return topn_report_TCL(REPORTS[K], interp, objc, objv);
}

int report_top_longest_slack_paths_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PATHS_USAGE);
  uint64_t n = 0;
  if (!report_checks(REPORTS[2], args, n)) return TCL_ERROR;
  const int step = currentflowstep;
  const std::vector<topn_path_component> list = create_top_longest_slack_paths_components_list(n, step);
  print_info("INFO: Top %lu Longest Paths Components:\n", (unsigned long)n);
  for (const topn_path_component& c : list)
    print_info("\t%s (%lu)\n", design[step].components.name(c.component).c_str(), (unsigned long)c.count);
  clear_lpslackarrays();
  return TCL_OK;
}

// The level reports list every entry up to N, unfilled ones included (with their initial level
// and an empty path).
int level_report_TCL(bool longest, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<num>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  long num = 0;
  if (read_number(args.obj(1), num) != number_read::ok) {
    print_error("ERROR: TCL Error reading num argument\n");
    return TCL_ERROR;
  }
  if (num <= 5) {
    print_error("ERROR: Invalid Number Value. Must be greater than 5!\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  const topn_family_kind kind = longest ? TOPN_LONGEST_LEVELS : TOPN_SHORTEST_LEVELS;
  get_top_paths(kind, uint64_t(num), step);
  const topn_family& f = topn(kind);
  for (uint64_t i = 0; i < f.size; ++i) {
    const topn_family::entry e = f.at(i);
    if (longest) {
      print_info("INFO: Longest Level Path %lu, Level %lu.\n", (unsigned long)i, (unsigned long)e.level);
      if (e.gatepin.bucket != 0) dump_llgatepinhashpath(e.gatepin.bucket, e.gatepin.slot, step);
    } else {
      print_info("INFO: Shortest Level Path %lu, Level %ld.\n", (unsigned long)i, (long)e.level);
      if (e.gatepin.bucket != 0) dump_lsgatepinhashpath(e.gatepin.bucket, e.gatepin.slot, step);
    }
  }
  return TCL_OK;
}

int report_top_longest_levels_paths_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return level_report_TCL(true, interp, objc, objv);
}
int report_top_shortest_levels_paths_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return level_report_TCL(false, interp, objc, objv);
}

int report_gatepins_longest_level_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  dump_llgatepinhashlongest(currentflowstep);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_top_longest_delay_paths", topn_report_entry<0>},
    {"report_top_shortest_delay_paths", topn_report_entry<1>},
    {"report_top_longest_slack_paths", topn_report_entry<2>},
    {"report_top_shortest_slack_paths", topn_report_entry<3>},
    {"report_top_longest_slack_paths_components", report_top_longest_slack_paths_components_TCL},
    {"report_top_longest_levels_paths", report_top_longest_levels_paths_TCL},
    {"report_top_shortest_levels_paths", report_top_shortest_levels_paths_TCL},
    {"report_gatepins_longest_level", report_gatepins_longest_level_TCL},
});

}  // namespace
