// compute_delay, compute_slack, report_timing: the commands that run the analysis.
// report_timing composes the compute_delay and compute_slack calls as word vectors, so that every
// word the user typed (a gatepin such as "U1/D[3]", or one holding ";", "$" or braces) reaches
// them verbatim and is never evaluated again.
#include <dirent.h>
#include <omp.h>
#include <tcl.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_timing.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/design/placement_state.h"
#include "shell/command_registry.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/spef_reader.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/propagation/launch_edges.h"
#include "timing/required/required_common.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/ccs_propagation.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/false_path_marks.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/propagation/incremental_propagation.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/reports/async_timing.h"
#include "timing/reports/path_dumps.h"
#include "timing/reports/report_units.h"
#include "timing/reports/timing_guards.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/incremental_required.h"
#include "timing/required/required_propagation.h"

namespace {

const char* const COMPUTE_DELAY_USAGE = "-corner <corner_number> -longest | -shortest ?-incremental? ?-ccs?";
const char* const COMPUTE_SLACK_USAGE =
    "-corner <corner_number> -longest | -shortest ?-backannotate? ?-to <gatepin>? ?-incremental?";

// An incremental update costs several times a full pass per pin it reaches: past this share of
// the design's pins in the queued cone, the full pass is the cheaper. A cone of fewer pins than
// the minimum is updated incrementally whatever its share: a full pass of so few costs little.
constexpr double INCREMENTAL_CONE_SHARE = 0.2;
constexpr size_t INCREMENTAL_CONE_MINIMUM = 50000;

// The corner after "-corner": false after its refusal (with the usage for a word that is no
// integer).
bool read_corner(const CommandArgs& args, int& corner) { return corner_word(args, args.find("-corner") + 1, corner); }

int compute_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <corner_number> -longest | -shortest ?-incremental? ?-ccs? ?-asynclatch?");
  if (objc < 4 || objc > 7) {
    Tcl_WrongNumArgs(interp, 1, objv, COMPUTE_DELAY_USAGE);
    return TCL_ERROR;
  }
  if (!check_design_loaded() || !check_library_loaded() || !check_components_timed(currentflowstep)) return TCL_ERROR;
  switch (RCmode) {
    case RCMODE_LUMPED: print_info("INFO: Timing RC Mode is Elmore, Lumped RC.\n"); break;
    case RCMODE_PIMODEL: print_info("INFO: Timing RC Mode is Pi-Model.\n"); break;
    case RCMODE_DETAILED: print_info("INFO: Timing RC Mode is Detailed RC (SPEF-based).\n"); break;
    default: print_error("ERROR: Unknown Timing RC Mode.\n"); return TCL_ERROR;
  }
  switch (timingmodel) {
    case TIMINGMODEL_NLDM: print_info("INFO: Timing Model is NLDM.\n"); break;
    case TIMINGMODEL_CCS: print_info("INFO: Timing Model is CCS.\n"); break;
    default: print_error("ERROR: Unknown Timing Model.\n"); return TCL_ERROR;
  }
  const int step = currentflowstep;
  // Without a placement neither mode can estimate wires; a SPEF of the step carries the
  // parasitics itself, placed or not.
  if (placementstate[step] < 2 &&
      (RCmode == RCMODE_PIMODEL || (RCmode == RCMODE_DETAILED && spefloaded[step] != 1))) {
    print_warning("WARNING: Resetting RC Mode to lumpedRC, as no Placement Data Exists for the Current Flow Step!\n");
    RCmode = RCMODE_LUMPED;
    forget_clock_network_timing();
  }
  const int cornerat = args.find("-corner");
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if (cornerat == 0 || cornerat == objc - 1 || (longest && shortest)) {
    Tcl_WrongNumArgs(interp, 1, objv, COMPUTE_DELAY_USAGE);
    return TCL_ERROR;
  }
  int corner = 0;
  if (!read_corner(args, corner)) return TCL_ERROR;
  init_FWPthresholds();
  if (clocksnum() > 1 && ICVactive != 1) init_clocksrelativearrivaltimesarray(shortest ? 1 : 0);
  if (unconnectedmoduleportsstate[step] != 3) create_unconnectedmoduleports(3, 0, step);
  if (!longest && !shortest) {
    Tcl_WrongNumArgs(interp, 1, objv, COMPUTE_DELAY_USAGE);
    return TCL_ERROR;
  }
  TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  bool incremental = args.has("-incremental") && !table.full_delay_due;
  // Where an incremental update would not give a full timing's figures, the full pass runs
  // instead, and the next slack update, incremental or not, is a full one too:
  // - changes queued in a design whose data enter gates of the clock network: the outputs behind
  //   the gates are timed by the full pass only;
  // - a queued cone that holds a large share of the design: it costs more than a full pass;
  // - pins that never switch: they are found by the constant propagation of a full pass only, and
  //   an incremental one would time the pins an edit adds behind them, and the walks from them, as
  //   live;
  // - case-analysis constants set or removed since the last propagation: the pins they reach, and the arcs
  //   they narrow, change with nothing queued, and the constants are propagated into a fresh table.
  if (incremental) {
    bool full = (table.clock_gate_data && !delay_incremental_queue(table).empty()) || table.boolconstantsstate == 1;
    if (!full && incremental_cone_exceeds(table, step, corner, INCREMENTAL_CONE_SHARE, INCREMENTAL_CONE_MINIMUM)) {
      print_info("INFO: The queued changes reach more than %.0f%% of the design's gatepins: full timing update.\n",
                 INCREMENTAL_CONE_SHARE * 100.0);
      full = true;
    }
    if (full || table_has_still_pins(table)) {
      incremental = false;
      clear_delay_incremental_update_queue(table);
      clear_RAT_incremental_update_queue(table);
      table.full_slack_due = true;
    }
  }
  if (table.at_step(step) && !incremental && !args.has("-asynclatch")) reset_delaygatepinhash(table, step);
  // After an edit of the clock network, and whatever a trial of an engine wrote back since
  // (gate sizing rolls back the marks of its window), the clocks are walked afresh.
  if (table.full_delay_due) clear_clock_network_marks(table, step);
  if (!table.at_step(step)) init_delaygatepinhash(table, step);
  // An engine that ends through the table's error exit has discarded the analysis: nothing
  // touches the table after it.
  if (table.boolconstantsstate != 2 && propagate_constants(table, step, corner) != 0) return TCL_ERROR;
  if (propagate_false_paths_info(table, step) != 0) return TCL_ERROR;
  timingmode = incremental ? TIMINGMODE_INCREMENTAL : TIMINGMODE_FULL;
  // Asynchronously generated clocks change with every event-graph run.
  if ((table.clocksstate == 0 || eventgraph) && propagate_clocks(table, step, corner, 1) != 0) return TCL_ERROR;
  if (incremental) return incremental_update_delay_prepare_RAT_TopoSort(table, step, corner, 0) < 0 ? TCL_ERROR : TCL_OK;
  // "-ccs" itself changes nothing: the cell delay model in force chooses the walk.
  const int64_t levels =
      timingmodel == TIMINGMODEL_CCS ? propagate_delay_CCS(&table, step, corner) : propagate_delay_BFS(table, step, corner);
  if (levels < 0) return TCL_ERROR;
  table.full_delay_due = false;
  return TCL_OK;
}

// The slack path into the named gatepin, else into the side's worst endpoint. False when the
// named gatepin does not exist.
bool print_slack_path(const TimingTable& table, const std::string& target, int step) {
  const auto& gatepins = design[step].gatepins;
  std::string name = target;
  if (name.empty()) {
    if (table.worstslack.bucket == 0 || !gatepins.valid(table.worstslack)) {
      printf("No constrained paths found.\n");
      return true;
    }
    name = gatepins.name(table.worstslack);
  }
  return table.longest() ? dump_slack_path_longest_from_gatepin_name(name.c_str(), step)
                         : dump_slack_path_shortest_from_gatepin_name(name.c_str(), step);
}

int compute_slack_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, COMPUTE_SLACK_USAGE);
  if (!args.count_between(4, 8)) return TCL_ERROR;
  if (!check_design_loaded() || !check_library_loaded() || !check_components_timed(currentflowstep)) return TCL_ERROR;
  const int cornerat = args.find("-corner");
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if (cornerat == 0 || cornerat == objc - 1 || (longest && shortest) || (!longest && !shortest))
    return args.usage(), TCL_ERROR;
  int corner = 0;
  if (!read_corner(args, corner)) return TCL_ERROR;
  std::string target;
  const int to = args.find("-to");
  if (to == objc - 1) {
    print_error("ERROR: No Gatepin Name Specified!\n");
    return TCL_ERROR;
  }
  if (to > 0) target = args.word(to + 1);
  const int step = currentflowstep;
  TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  // The constraint commands make the table to hold their records: arrivals come from
  // compute_delay alone.
  if (!table.at_step(step) || table.state < TABLE_ARRIVALS) {
    print_error(longest ? "ERROR: Worst Case Delay Info Not Found.\n" : "ERROR: Best Case Delay Info Not Found.\n");
    return TCL_ERROR;
  }
  TimingReportUnits units;
  const bool backannotate = args.has("-backannotate");
  init_BFS_arrays();
  // An output required from the falling edge is checked against the edges its data were launched on.
  if (!required::clock_pairs() && outputs_required_from_falling_edge(table, step))
    mark_launch_edges(table, step, corner, !args.has("-incremental") || table.full_slack_due);
  moduleports_check(table, design[step].topmodule, backannotate ? 1 : 0, step);
  if (args.has("-incremental") && !table.full_slack_due) {
    timingmode = TIMINGMODE_INCREMENTAL;
    // An update that ended in an error has discarded the analysis: nothing reads the table then.
    if (incremental_update_RAT_TopoSort(table, step, corner, backannotate ? 1 : 0, 0) != 0) {
      clear_BFS_arrays();
      return TCL_ERROR;
    }
  } else if (backannotate || args.has("-incremental")) {
    timingmode = TIMINGMODE_FULL;
    if (table.state <= TABLE_ARRIVALS && propagate_RAT(table, step, corner) == -DBL_MAX) {
      clear_BFS_arrays();
      return TCL_ERROR;
    }
    table.full_slack_due = false;
  } else {
    timingmode = TIMINGMODE_FULL;
    ff_check(table, step, corner);
  }
  clear_BFS_arrays();
  if (update_worstslack_gatepin(table, step, corner) != 0) return TCL_ERROR;
  if (!print_slack_path(table, target, step)) return TCL_ERROR;
  if (propagateRATcomponentswithalloutputsunconnecteddetected == 1)
    print_warning("WARNING: Components with all Outputs Unconnected Identified in Netlist.\n");
  return TCL_OK;
}

bool evaluate(Tcl_Interp* interp, const std::vector<std::string>& words) { return evaluate_command_words(interp, words); }

// A directory that can be opened.
bool directory_opens(const char* path) {
  DIR* dir = opendir(path);
  if (!dir) return false;
  closedir(dir);
  return true;
}

// report_timing's own switches and those it hands on to the commands it composes: a word that
// none of them knows is refused here, before anything runs, under report_timing's name.
const char* const REPORT_TIMING_USAGE =
    "?-corner <corner_number>? ?-longest | -shortest? ?-delay_type max|min? ?-backannotate? ?-incremental? ?-ccs? "
    "?-to <gatepin>? ?-async? ?-save_cycles_PT <directory>?";

int report_timing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, REPORT_TIMING_USAGE);
  if (!check_design_loaded()) return TCL_ERROR;
  if (objc == 1) {
    const bool ok = evaluate(interp, {"report_timing", "-longest", "-corner", "0", "-backannotate"});
    print_command_result(interp, ok ? TCL_OK : TCL_ERROR);
    return ok ? TCL_OK : TCL_ERROR;
  }
  const int cyclesat = args.find("-save_cycles_PT");
  if (cyclesat > 0) {
    if (cyclesat == objc - 1 || !directory_opens(args.word(cyclesat + 1))) {
      print_error("ERROR: Given Filepath is invalid!\n");
      return TCL_ERROR;
    }
    allcyclesPTfilename = args.word(cyclesat + 1);
  }
  std::vector<std::string> passthrough;
  std::string target;
  bool backannotate = false, pendingtype = false, async = false, cycles = false;
  for (int i = 1; i < objc; ++i) {
    const std::string w = args.word(i);
    if (w == "-save_cycles_PT") {
      cycles = true;
      ++i;
    } else if (pendingtype && (w == "max" || w == "min")) {
      passthrough.push_back(w == "max" ? "-longest" : "-shortest");
      pendingtype = false;
    } else if (w == "-to") {
      if (i == objc - 1) {
        print_error("ERROR: No Gatepin Name Specified!\n");
        return TCL_ERROR;
      }
      target = args.word(++i);
    } else if (w == "-backannotate") {
      backannotate = true;
    } else if (w == "-delay_type") {
      pendingtype = true;
    } else if (w == "-async") {
      async = true;
    } else {
      passthrough.push_back(w);
    }
  }
  if (cycles && !async) {
    print_error("ERROR: -save_cycles_PT is valid only in conjunction with -async!\n");
    return TCL_ERROR;
  }
  TimingReportUnits units;
  const int step = currentflowstep;
  if (eventgraph && delaylongestgatepinhash.state == TABLE_REQUIRED && !clocksarray.empty()) {
    print_warning(
        "WARNING: Design is in Post ASTA Bundled-Data State! Running STA again only recomputes ASTA and Bundled-Data "
        "Datapath Timings.\n");
    if (eventgraphstate == 3) clear_eventgraph_state(step);
  }
  const double start = omp_get_wtime();
  if (async) {
    if (report_timing_async(interp, passthrough, target, cycles, step,
                            annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest) != TCL_OK)
      return TCL_ERROR;
    print_report("REPORT: CPU Time = %.3f sec\n", omp_get_wtime() - start);
    return TCL_OK;
  }
  std::vector<std::string> delay = {"compute_delay"};
  delay.insert(delay.end(), passthrough.begin(), passthrough.end());
  if (!evaluate(interp, delay)) return TCL_ERROR;
  std::vector<std::string> slack = {"compute_slack"};
  if (backannotate) slack.push_back("-backannotate");
  // compute_delay takes "-ccs" and ignores it; compute_slack has no such switch.
  std::copy_if(passthrough.begin(), passthrough.end(), std::back_inserter(slack),
               [](const std::string& w) { return w != "-ccs"; });
  if (!target.empty()) {
    slack.push_back("-to");
    slack.push_back(target);
  }
  if (!evaluate(interp, slack)) return TCL_ERROR;
  print_report("REPORT: CPU Time = %.3f sec\n", omp_get_wtime() - start);
  return TCL_OK;
}

}  // namespace

bool evaluate_command_words(Tcl_Interp* interp, const std::vector<std::string>& words) {
  std::vector<Tcl_Obj*> objs;
  for (const std::string& w : words) {
    objs.push_back(Tcl_NewStringObj(w.c_str(), int(w.size())));
    Tcl_IncrRefCount(objs.back());
  }
  const int status = Tcl_EvalObjv(interp, int(objs.size()), objs.data(), 0);
  for (Tcl_Obj* o : objs) Tcl_DecrRefCount(o);
  return status == TCL_OK;
}

namespace {

const CommandRegistrar registrar({
    {"compute_delay", compute_delay_TCL},
    {"compute_slack", compute_slack_TCL},
    {"report_timing", report_timing_TCL},
});

}  // namespace
