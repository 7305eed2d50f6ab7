// The event graph commands: loading from .g and dot files, the listings, orders and distances,
// the period and critical cycle, saving, token edits and the marking-verification flags.
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "analysis/eventgraph/event_graph_drawing.h"
#include "analysis/eventgraph/event_graph_files.h"
#include "analysis/eventgraph/event_graph_simulation.h"
#include "analysis/eventgraph/side_input_support.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/switches.h"
#include "shell/temp_folder.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_period.h"

namespace {

bool check_eventgraph() {
  if (eventgraph) return true;
  print_error("ERROR: No Event Graph Loaded or Generated!\n");
  return false;
}

// A graph read from a file replaces the one before only once it is whole: a refused file
// leaves the previous graph (and its signal lists) in place.
void install_eventgraph(std::unique_ptr<eventgraph_record> g, std::unique_ptr<signals_record> s, bool withsignals) {
  if (eventgraph) printf("INFO: Clearing stored graph data...\n");
  eventgraph = std::move(g);
  if (withsignals) {
    if (signals) printf("INFO: Clearing stored signal data...\n");
    signals = std::move(s);
  }
  criticalcyclenodeindices.clear();
  gatepineventlookup.reset();
  eventgraphisRETG = 0;
  eventgraphstate = 1;
}

// Reads a .g file; a net with places is converted to its event graph. False after the errors.
bool load_g_file(const std::string& file, bool convert) {
  auto g = std::make_unique<eventgraph_record>();
  auto s = std::make_unique<signals_record>();
  if (read_petrify_g_file(file, *g, *s) != 0) return false;
  if (convert && g->hasplaces) {
    auto converted = std::make_unique<eventgraph_record>();
    if (!convert_ptnet_to_eventgraph(*g, *converted)) return false;
    g = std::move(converted);
  }
  install_eventgraph(std::move(g), std::move(s), true);
  return true;
}

// A dot graph names no signals: the lists of a .g file read before go with its graph.
bool load_dot_file(const std::string& file) {
  auto g = std::make_unique<eventgraph_record>();
  if (read_eventgraph_dot(file, *g) != 0) return false;
  install_eventgraph(std::move(g), std::make_unique<signals_record>(), true);
  return true;
}

int load_g_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string file;
  if (!args.one_name(file)) return TCL_ERROR;
  auto g = std::make_unique<eventgraph_record>();
  auto s = std::make_unique<signals_record>();
  if (read_petrify_g_file(file, *g, *s) != 0) return TCL_ERROR;
  dump_signals(s.get());
  if (g->hasplaces) {
    auto converted = std::make_unique<eventgraph_record>();
    if (!convert_ptnet_to_eventgraph(*g, *converted)) return TCL_ERROR;
    g = std::move(converted);
  }
  install_eventgraph(std::move(g), std::move(s), true);
  return TCL_OK;
}

int load_eventgraph_dot_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string file;
  if (!args.one_name(file)) return TCL_ERROR;
  return load_dot_file(file) ? TCL_OK : TCL_ERROR;
}

// The listings: before anything was loaded they have nothing to list (the dump's ERROR line and
// a Tcl error); a loaded graph or signal record without entries lists empty.
int list_signals_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_signals(signals.get());
  return signals ? TCL_OK : TCL_ERROR;
}

int list_eventgraph_nodes_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_eventgraph_nodes(eventgraph.get(), currentflowstep);
  return eventgraph ? TCL_OK : TCL_ERROR;
}

int list_eventgraph_edges_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_eventgraph_edges(eventgraph.get(), currentflowstep);
  return eventgraph ? TCL_OK : TCL_ERROR;
}

int list_eventgraph_marked_edges_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_eventgraph_marked_edges(eventgraph.get());
  return eventgraph ? TCL_OK : TCL_ERROR;
}

int list_eventgraph_node_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<eventgraphnodename>");
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const int64_t n = find_eventgraph_node(*eventgraph, name);
  if (n < 0) {
    print_error("ERROR: Specified Event Graph Node %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_divider_line();
  dump_eventgraph_node(*eventgraph, uint64_t(n), currentflowstep, true);
  print_divider_line();
  return TCL_OK;
}

// Two node names, neither starting with '-'.
bool two_names(const CommandArgs& args, std::string& a, std::string& b) {
  if (args.word(1)[0] == '-' || args.word(2)[0] == '-') return args.usage();
  a = args.word(1);
  b = args.word(2);
  return true;
}

int list_eventgraph_edge_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<eventgraphedgenodename1> <eventgraphedgenodename2>");
  std::string a, b;
  if (!args.count_between(3, 3) || !two_names(args, a, b)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const eventgraph_record& g = *eventgraph;
  const int64_t s = find_eventgraph_node(g, a), d = find_eventgraph_node(g, b);
  if (s >= 0 && d >= 0)
    for (uint64_t ei : g.nodes[size_t(s)].successoredges)  // successor lists are in edge index order
      if (g.edges[ei].destination == uint64_t(d)) {
        print_divider_line();
        dump_eventgraph_edge(g, ei, currentflowstep);
        print_divider_line();
        return TCL_OK;
      }
  print_error("ERROR: Specified Event Graph Edge %s -> %s, does not exist!\n", a.c_str(), b.c_str());
  return TCL_ERROR;
}

// Back to the state the period computation leaves: only the critical edges enabled.
void restore_critical_subgraph(eventgraph_record& g) { compute_eventgraph_critical_edges(g); }

int list_eventgraph_sorted_nodes_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-reverse?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  eventgraph_record& g = *eventgraph;
  const bool reverse = args.has("-reverse");
  enable_all_eventgraph_edges(g);
  disable_eventgraph_edges_with_positive_e(g);
  std::vector<uint64_t> order;
  bool sorted;
  if (reverse) {
    print_info("INFO: Attempting to Sort Event Graph Nodes in Reverse Order\n");
    sorted = eventgraph_reverse_topological_sort(g, order);
  } else {
    print_info("INFO: Attempting to Sort Event Graph Nodes\n");
    sorted = eventgraph_topological_sort(g, order);
  }
  dump_eventgraph_toposorted_nodes(&g, sorted ? &order : nullptr);
  restore_critical_subgraph(g);
  return sorted ? TCL_OK : TCL_ERROR;
}

int list_eventgraph_shortest_path_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<eventgraphnodename1> <eventgraphnodename2> ?-reverse?");
  if (!args.count_between(3, 4)) return TCL_ERROR;
  const std::vector<int> names = args.positionals({}, {"-reverse"});
  if (names.size() != 2 || args.word(names[0])[0] == '-' || args.word(names[1])[0] == '-') return args.usage(), TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  eventgraph_record& g = *eventgraph;
  const std::string a = args.word(names[0]), b = args.word(names[1]);
  if (find_eventgraph_node(g, a) < 0) {
    print_error("ERROR: Specified Source Event Graph Node %s, does not exist!\n", a.c_str());
    return TCL_ERROR;
  }
  if (find_eventgraph_node(g, b) < 0) {
    print_error("ERROR: Specified Destination Event Graph Node %s, does not exist!\n", b.c_str());
    return TCL_ERROR;
  }
  const bool reverse = args.has("-reverse");
  enable_all_eventgraph_edges(g);
  disable_eventgraph_edges_with_positive_e(g);
  std::vector<uint64_t> order;
  if (reverse) print_info("INFO: Attempting to Sort Event Graph Nodes in Reverse Order\n");
  if (!(reverse ? eventgraph_reverse_topological_sort(g, order) : eventgraph_topological_sort(g, order))) {
    print_error(
        "ERROR: Event Graph contains cycles, and is NOT Acyclic. All Back-edges must be Marked before calling this "
        "function!\n");
    enable_all_eventgraph_edges(g);
    return TCL_ERROR;
  }
  dump_eventgraph_toposorted_nodes(&g, &order);
  double distance = 0.0;
  const int r = reverse ? eventgraph_shortest_path_backward(g, order, a, b, distance)
                        : eventgraph_shortest_path_forward(g, order, a, b, distance);
  if (r != 0) {
    restore_critical_subgraph(g);
    return TCL_ERROR;
  }
  print_info("INFO: Shortest Delay is %.7lf\n", distance);
  restore_critical_subgraph(g);
  return TCL_OK;
}

int topological_sort_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-persist?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const eventgraph_record& g = *eventgraph;
  std::vector<uint64_t> order;
  if (args.has("-persist")) {
    eventgraph_topological_sort_ignore_cycles(g, order);
  } else if (!eventgraph_topological_sort(g, order)) {
    print_error(
        "ERROR: Event Graph Topological Sorting Failed. This may be because Event Graph contains cycles. Flag "
        "-persist may be used to ignore Event Graph Cycles.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Total Event Graph Nodes : %lu\n", (unsigned long)g.nodes.size());
  print_info("INFO: Topological Sorting Result size : %lu\n", (unsigned long)order.size());
  print_info("INFO: Printing Event Graph Nodes in topological order:\n");
  for (size_t i = 0; i < order.size(); ++i) printf("Node %lu, Name: %s\n", (unsigned long)i, g.nodes[order[i]].name.c_str());
  return TCL_OK;
}

bool ends_with(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

int compute_eventgraph_period_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?<filename (.dot | .g)>?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (objc == 2) {
    const std::string file = args.word(1);
    bool read;
    if (ends_with(file, ".dot"))
      read = load_dot_file(file);
    else if (ends_with(file, ".g"))
      read = load_g_file(file, false);
    else {
      print_error("ERROR: Given file has invalid file extension\n");
      return TCL_ERROR;
    }
    // A period of a file that could not be read would be the period of another graph.
    if (!read) return TCL_ERROR;
  }
  if (!check_eventgraph()) return TCL_ERROR;
  print_info("INFO: Computing Event Graph Period.\n");
  const int64_t steps = eventgraph_period_computation(*eventgraph);
  if (steps == EVENTGRAPH_PERIOD_KNOWN) {
    print_optinfo("OPT-INFO: Eventgraph period: p = %.2lf\n", eventgraph->period);
    Tcl_SetObjResult(interp, Tcl_NewDoubleObj(eventgraph->period));
    return TCL_OK;
  }
  if (steps == EVENTGRAPH_PERIOD_FAILED) return TCL_ERROR;
  print_optinfo("OPT-INFO: End of Period Minimisation Process (%lu reduce iterations).\n", (unsigned long)steps);
  print_info("INFO: Computed Event Graph Period: p = %.5lf\n", eventgraph->period);
  Tcl_SetObjResult(interp, Tcl_NewDoubleObj(eventgraph->period));
  return TCL_OK;
}

int report_critical_cycle_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-offsets?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  eventgraph_record& g = *eventgraph;
  if (g.periodstate != 0) {
    print_info("INFO: Loaded Event Graph Period has not been Computed.\n");
    print_info("INFO: Computing Event Graph Period.\n");
    const int64_t steps = eventgraph_period_computation(g);
    if (steps >= 0) print_success("INFO: End of Period Minimisation Process (%lu reduce iterations).", (unsigned long)steps);
    if (g.periodstate != 0) {
      detect_cycle_eventgraph(g, 2, 2);
      print_info("INFO: Computed Event Graph Period: p = %.5lf\n", g.period);
      return TCL_ERROR;
    }
    printf("\n");
  }
  if (!args.has("-offsets"))
    dump_critical_cycle(g);
  else if (!detect_cycle_eventgraph(g, 1, 0))
    return TCL_ERROR;
  print_info("INFO: Computed Event Graph Period: p = %.5lf\n", g.period);
  return TCL_OK;
}

int report_critical_cycle_period_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  print_info("INFO: Computed Event Graph Period: p = %.5lf\n", eventgraph->period);
  Tcl_SetObjResult(interp, Tcl_NewDoubleObj(eventgraph->period));
  return TCL_OK;
}

int get_eventgraph_events_distance_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<event1name> <event2name>");
  std::string a, b;
  if (!args.count_between(3, 3) || !two_names(args, a, b)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const eventgraph_record& g = *eventgraph;
  if (find_eventgraph_node(g, a) < 0 || find_eventgraph_node(g, b) < 0) {
    get_eventgraph_nodes_x_distance(g, a, b);  // names the missing node
    return TCL_ERROR;
  }
  const double d = get_eventgraph_nodes_x_distance(g, a, b);
  print_success("INFO: Distance between Events (%s, %s): %.2lf\n", a.c_str(), b.c_str(), d);
  Tcl_SetObjResult(interp, Tcl_NewDoubleObj(d));
  return TCL_OK;
}

int get_eventgraph_predecessor_event_direction_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-event <eventname> -predecessor <predecessorname> ?-stopatself?");
  if (!args.count_between(5, 6)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  if (!args.has("-event")) return print_error("ERROR: Event NOT Specified!\n"), TCL_ERROR;
  if (!args.has("-predecessor")) return print_error("ERROR: Predecessor Event NOT Specified!\n"), TCL_ERROR;
  std::string event, predecessor;
  if (!args.string_after("-event", event) || !args.string_after("-predecessor", predecessor))
    return args.usage(), TCL_ERROR;
  const int64_t node = find_eventgraph_node(*eventgraph, event);
  if (node < 0) {
    print_error("ERROR: Specified Event Graph Node %s, does not exist!\n", event.c_str());
    return TCL_ERROR;
  }
  const int direction =
      get_side_input_event_direction(eventgraph.get(), uint64_t(node), predecessor, args.has("-stopatself"));
  print_info("INFO: Event %s, %s\n", event.c_str(),
             direction == 1   ? "Direction: +"
             : direction == 0 ? "Direction: -"
                              : "Unknown Direction or Direction not specified in Event Graph!");
  Tcl_SetObjResult(interp, Tcl_NewIntObj(direction));
  return TCL_OK;
}

// The token game, n steps at a time. Stepping a transistor-level simulation along with it is
// refused until it is built.
int run_step_simulation_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "?-spice -stimulusfile <stimulusfilepath> -meascommandfile <meascommandfilepath> -measvaluesfile "
                   "<measvaluesfile> -powernet <powernetname> -voltage <voltagevalue> -groundnet <groundnetname> "
                   "-spectrescript <spectrescriptpath>? ?-steps <stepsnum>?");
  if (objc != 1 && objc != 3 && objc != 16 && objc != 18) return args.usage(), TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const bool spice = args.has("-spice");
  if (objc != 1 && !spice && !args.has("-steps")) return args.usage(), TCL_ERROR;
  int steps = 1;
  if (args.has("-steps") &&
      !args.int_after("-steps", steps, "ERROR: TCL Error reading integer argument.\n", {0, INT32_MAX}))
    return TCL_ERROR;
  std::string stimulus, meascommand, measvalues, powernet, groundnet, script;
  double voltage = 0.0;
  if (spice) {
    // Every option of the SPICE group is needed before anything runs.
    if ((objc != 16 && objc != 18) || !args.string_after("-stimulusfile", stimulus) ||
        !args.string_after("-meascommandfile", meascommand) || !args.string_after("-measvaluesfile", measvalues) ||
        !args.string_after("-powernet", powernet) || !args.string_after("-groundnet", groundnet) ||
        !args.string_after("-spectrescript", script) || !args.has("-voltage"))
      return args.usage(), TCL_ERROR;
    if (!args.double_after("-voltage", voltage, "ERROR: TCL Error reading voltage value.\n")) return TCL_ERROR;
  }
  const eventgraph_record& g = *eventgraph;
  if (!simulating_eventgraph(g)) {
    initialise_eventgraph_simulation(g);
    dump_simulationeventgraph_tokens();
  }
  static bool spectresimulatorrun = false;
  double spectretime = 0.0;
  const clock_t start = clock();
  std::vector<uint64_t> fired;
  // A simulator run that reported an ERROR ends the stepping and fails the command.
  bool failed = false;
  for (int k = 1; k <= steps; ++k) {
    print_info("INFO: Simulation STEP %d\n", k);
    if (step_eventgraph_tokens(g, fired) == 0) {
      // Nothing can fire again: later steps would repeat this one.
      print_warning("WARNING: No Event Graph Event is enabled. The Simulation is deadlocked.\n");
      break;
    }
    if (!spice) continue;
    if (!spectresimulatorrun) {
      for (const std::string& f : {stimulus, measvalues, meascommand}) std::remove(f.c_str());
      spectresimulatorrun = true;
    }
    if (!step_eventgraph_SPICE_pwl_file(g, stimulus, measvalues, meascommand, fired, voltage, currentflowstep))
      return TCL_ERROR;
    dump_simulationeventgraph_nodeeventoccurrences();
    fired.clear();
    if (FILE* probe = fopen(stimulus.c_str(), "r")) {
      fclose(probe);
    } else {
      continue;
    }
    printf("Simulator is running!\n");
    // An argument vector: the script path is never read by a shell.
    program_options options;
    options.output = "spectre.log";
    const int status = run_program({"csh", script}, options);
    if (status != 0) {
      if (status > 0) print_error("ERROR: csh %s ended with status %d.\n", script.c_str(), status);
      return TCL_ERROR;
    }
    FILE* log = fopen("spectre.log", "r");
    if (!log) {
      print_error("ERROR: Cannot Open File spectre.log!\n");
      return TCL_ERROR;
    }
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, log)) {
      const std::string line = buffer;
      if (line.find("ERROR") != std::string::npos) {
        printf("%s", line.c_str());
        while (fgets(buffer, sizeof buffer, log) && buffer[0] != '\n') printf("%s", buffer);
        failed = true;
        break;
      }
      const size_t at = line.find("Time accumulated: CPU");
      const size_t el = at == std::string::npos ? at : line.find("elapsed = ", at);
      if (el == std::string::npos) continue;
      char* end = nullptr;
      const double value = strtod(line.c_str() + el + 10, &end);
      if (end && *end == ' ' && end[1] == 's') spectretime = value;
      if (end && *end == ' ' && end[1] == 'm') spectretime = value / 1000.0;
    }
    fclose(log);
    if (failed) break;
  }
  print_report("REPORT: Simulation Time Elapsed = %.3lf sec\n",
               double(clock() - start) / CLOCKS_PER_SEC + spectretime);
  return failed ? TCL_ERROR : TCL_OK;
}

// Writes temp.dot in the temporary output directory, has graphviz make temp.pdf of it and opens
// that in the viewer named by the Tcl variable eventgraph_viewer (okular when unset; an empty
// value only makes the PDF). Both programs get argument vectors: no path passes through a shell.
int display_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const std::string dotfile = temp_output_directory() + "temp.dot", pdf = temp_output_directory() + "temp.pdf";
  const bool written = criticalcyclenodeindices.empty()
                           ? write_eventgraph_dot(dotfile, *eventgraph, "")
                           : write_eventgraph_dot_critical_cycle(dotfile, *eventgraph, "", currentflowstep);
  if (!written) return TCL_ERROR;
  const int status = run_program({"dot", dotfile, "-Tpdf", "-o", pdf});
  if (status != 0) {
    if (status > 0) print_error("ERROR: dot ended with status %d.\n", status);
    return TCL_ERROR;
  }
  const char* viewer = Tcl_GetVar(interp, "eventgraph_viewer", TCL_GLOBAL_ONLY);
  const std::string program = viewer ? viewer : "okular";
  if (program.empty()) return TCL_OK;
  const int shown = run_program({program, pdf});
  if (shown != 0) {
    if (shown > 0) print_error("ERROR: %s ended with status %d.\n", program.c_str(), shown);
    return TCL_ERROR;
  }
  return TCL_OK;
}

// save_eventgraph_g / save_eventgraph_lpn: -stronglyconnected only after the file name.
int save_eventgraph(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool lpn) {
  CommandArgs args(interp, objc, objv, "<filename> ?-stronglyconnected?");
  if (!args.count_between(2, 3)) return TCL_ERROR;
  if (args.word(1)[0] == '-' || (objc == 3 && args.find("-stronglyconnected") != 2)) return args.usage(), TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const std::string file = args.word(1);
  const bool scc = objc == 3, safe = eventgraphisRETG == 1;
  if (lpn) {
    if (!write_eventgraph_RETG_petrinet(file, *eventgraph, safe, scc)) return TCL_ERROR;
    print_info("INFO: Save Event Graph LPN Complete.\n");
  } else {
    if (!write_eventgraph_RETG_g(file, *eventgraph, signals.get(), safe, scc)) return TCL_ERROR;
    print_info("INFO: Save Event Graph .g Complete.\n");
  }
  return TCL_OK;
}

int save_eventgraph_g_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return save_eventgraph(interp, objc, objv, false);
}

int save_eventgraph_lpn_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return save_eventgraph(interp, objc, objv, true);
}

int set_eventgraph_edge_tokens_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<tokensnum> -from <sourceeventname> -to <destinationeventname> ?-add?");
  if (!args.count_between(6, 7)) return TCL_ERROR;
  if (!check_design_loaded() || !check_eventgraph()) return TCL_ERROR;
  std::string from, to;
  if (!args.has("-from")) return print_error("ERROR: Source Event NOT Specified!\n"), TCL_ERROR;
  if (!args.has("-to")) return print_error("ERROR: Destination Event NOT Specified!\n"), TCL_ERROR;
  if (!args.string_after("-from", from) || !args.string_after("-to", to)) return args.usage(), TCL_ERROR;
  long tokens = 0;
  if (!args.long_at(1, tokens, "ERROR: TCL Error reading integer argument.\n",
                    {0, long(EVENTGRAPH_MAX_TOKENS), "ERROR: Token count must be from 0 to 2147483647.\n"}))
    return TCL_ERROR;
  return insert_eventgraph_edge_tokens_num(*eventgraph, tokens, from, to, args.has("-add")) ? TCL_OK : TCL_ERROR;
}

// The two marking-verification flags: one setter and one report each.
int set_flag(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, char& flag,
             const char* readerror, const char* rangeerror, const char* done) {
  CommandArgs args(interp, objc, objv, usage);
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int value = 0;
  if (!args.int_at(1, value, readerror)) return TCL_ERROR;
  if (value != 0 && value != 1) {
    print_error("%s", rangeerror);
    return TCL_ERROR;
  }
  flag = char(value);
  print_info(done, value);
  return TCL_OK;
}

int set_verify_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_flag(interp, objc, objv, "<verifyeventgraph (0 | 1)>", verifyeventgraphmarking,
                  "ERROR: TCL Error reading verifyeventgraphvalue.\n", "ERROR: Verify Event Graph Flag be 0 or 1.\n",
                  "INFO: Setting the Verify Event Graph Flag to %d.\n");
}

int set_force_verify_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_flag(interp, objc, objv, "<forceverifyeventgraph (0 | 1)>", forceverifyeventgraphmarking,
                  "ERROR: TCL Error reading forceverifyeventgraphvalue.\n",
                  "ERROR: Force Verify Event Graph Flag be 0 or 1.\n",
                  "INFO: Setting the Force Verify Event Graph Flag to %d.\n");
}

int report_verify_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: Verify Event Graph Flag is %d.\n", int(verifyeventgraphmarking));
  return TCL_OK;
}

int report_force_verify_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: Force Verify Event Graph Flag is %d.\n", int(forceverifyeventgraphmarking));
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"load_g", load_g_TCL},
    {"read_g", load_g_TCL},
    {"load_eventgraph_dot", load_eventgraph_dot_TCL},
    {"read_eventgraph_dot", load_eventgraph_dot_TCL},
    {"list_signals", list_signals_TCL},
    {"list_eventgraph_nodes", list_eventgraph_nodes_TCL},
    {"list_eventgraph_edges", list_eventgraph_edges_TCL},
    {"list_eventgraph_marked_edges", list_eventgraph_marked_edges_TCL},
    {"list_eventgraph_node", list_eventgraph_node_TCL},
    {"list_eventgraph_edge", list_eventgraph_edge_TCL},
    {"list_eventgraph_sorted_nodes", list_eventgraph_sorted_nodes_TCL},
    {"list_eventgraph_shortest_path", list_eventgraph_shortest_path_TCL},
    {"topological_sort_eventgraph", topological_sort_eventgraph_TCL},
    {"compute_eventgraph_period", compute_eventgraph_period_TCL},
    {"report_critical_cycle", report_critical_cycle_TCL},
    {"report_critical_cycle_period", report_critical_cycle_period_TCL},
    {"get_eventgraph_events_distance", get_eventgraph_events_distance_TCL},
    {"get_eventgraph_predecessor_event_direction", get_eventgraph_predecessor_event_direction_TCL},
    {"display_eventgraph", display_eventgraph_TCL},
    {"run_step_simulation_eventgraph", run_step_simulation_eventgraph_TCL},
    {"save_eventgraph_g", save_eventgraph_g_TCL},
    {"write_eventgraph_g", save_eventgraph_g_TCL},
    {"save_eventgraph_lpn", save_eventgraph_lpn_TCL},
    {"write_eventgraph_lpn", save_eventgraph_lpn_TCL},
    {"set_eventgraph_edge_tokens", set_eventgraph_edge_tokens_TCL},
    {"set_verify_eventgraph", set_verify_eventgraph_TCL},
    {"report_verify_eventgraph", report_verify_eventgraph_TCL},
    {"set_force_verify_eventgraph", set_force_verify_eventgraph_TCL},
    {"report_force_verify_eventgraph", report_force_verify_eventgraph_TCL},
});

}  // namespace
