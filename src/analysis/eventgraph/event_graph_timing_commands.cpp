// The edge delays of the event graph, which the asynchronous timing run evaluates, the
// bindings and edges set by hand, and the reset of the annotation.
#include <tcl.h>

#include <string>
#include <vector>

#include "analysis/eventgraph/event_graph_annotation.h"
#include "analysis/eventgraph/event_graph_files.h"
#include "analysis/eventgraph/event_graph_testbench.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_timing.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/cyclic_slews.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"

namespace {

bool check_eventgraph() {
  if (eventgraph) return true;
  print_error("ERROR: No Event Graph Loaded or Generated!\n");
  return false;
}

int async_calculate_all_eventgraph_edge_delays_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-longest | -shortest -corner <corner_number> -file <filepath> ?-verbose?");
  if (objc != 4 && objc != 6) return args.usage(), TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if (!longest) {
    print_error(shortest ? "ERROR: Event Graph Edge Delays for shortest delay is NOT supported!\n"
                         : "ERROR: -longest | -shortest Arguments NOT Specified!\n");
    return TCL_ERROR;
  }
  if (shortest) {
    print_error("ERROR: -longest and -shortest Arguments Mutually Exclusive!\n");
    return TCL_ERROR;
  }
  // Without "-corner" the first argument is the corner.
  const int cornerat = args.has("-corner") && args.find("-corner") < objc - 1 ? args.find("-corner") + 1 : 1;
  int corner = 0;
  if (!corner_word(args, cornerat, corner)) return TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  if (d.modules.valid(d.topmodule)) {
    if (moduleportspmhash[step].none()) moduleportspmhash[step] = d.topmodule;
    if (!moduleportsccp[step]) extract_moduleportsp_connected_components(d.topmodule, step);
  }
  if (eventgraphstate != 2 && eventgraphisRETG == 0) {
    gatepineventlookup.reset();
    init_gatepineventlookup(step);
    match_eventgraph_nodes_to_gatepins(eventgraph.get(), step);
  }
  const int state = delaylongestgatepinhash.at_step(step) ? delaylongestgatepinhash.state : TABLE_RESET;
  if (state == TABLE_RESET || state == 1) {
    if (async_propagate_transition_iterative_BFS_longest(step, corner) != 1) {
      print_error("ERROR: Cyclic Slew Computation Failed.\n");
      return TCL_ERROR;
    }
  } else if (state != TABLE_CYCLIC_SLEWS) {
    print_error("ERROR: Invalid Longest Timing Analysis State %d for this command.\n", state);
    return args.usage(), TCL_ERROR;
  }
  std::string file;
  if (args.has("-file") && args.find("-file") < objc - 1) file = args.word(args.find("-file") + 1);
  // The verbose switch is written with its question marks.
  bool verbose = false;
  for (int i = 1; i < objc; ++i) verbose = verbose || std::string(args.word(i)) == "?-verbose?";
  if (automatic_event_graph_edge_delay_annotation(eventgraph.get(), file, corner, verbose, step) != 1) {
    print_error("ERROR: Event Graph Edge Delay Annotation Failed.\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

// -rise | -fall: 1 or 0; -1 after the refusal.
int rise_or_fall(const CommandArgs& args) {
  const bool rise = args.has("-rise"), fall = args.has("-fall");
  if (rise && fall) {
    print_error("ERROR: -rise and -fall Arguments Mutually Exclusive!\n");
    return -1;
  }
  if (!rise && !fall) {
    print_error("ERROR: -rise | -fall Arguments NOT Specified!\n");
    return -1;
  }
  return rise ? 1 : 0;
}

int async_set_eventgraph_edge_path_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-path {<gatepin_name> ... } -rise | -fall -longest | -shortest -corner <corner_number> -debug ");
  if (objc != 7) return args.usage(), TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const int transition = rise_or_fall(args);
  if (transition < 0) return TCL_ERROR;
  const bool debug = args.has("-debug");
  const int cornerat = args.has("-corner") && args.find("-corner") < objc - 1 ? args.find("-corner") + 1 : 1;
  int corner = 0;
  if (!corner_word(args, cornerat, corner)) return TCL_ERROR;
  std::vector<std::string> names;
  if (!args.list_after("-path", names)) return TCL_ERROR;
  const int step = currentflowstep;
  for (const std::string& n : names) {
    hashref g;
    if (get_gatepinhash_indices(n.c_str(), g, step) != 1) {
      print_error("ERROR: Gatepin %s NOT Found!\n", n.c_str());
      return TCL_ERROR;
    }
  }
  if (!gatepineventlookup) init_gatepineventlookup(step);
  if (annotate_eventgraph_edge_delay_of_path_gatepin_names(*eventgraph, names, transition, corner, step, debug) != 1) {
    // The debug lines say why; without them one line says that nothing was annotated.
    if (!debug) print_error("ERROR: Cannot Find Event Graph Edge For Path!\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

int async_set_eventgraph_node_gatepin_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-transition <transition_name> -gatepin <gatepin_name> -rise | -fall -longest | -shortest");
  if (objc != 7) return args.usage(), TCL_ERROR;
  if (!check_eventgraph()) return TCL_ERROR;
  const int transition = rise_or_fall(args);
  if (transition < 0) return TCL_ERROR;
  std::string event, pin;
  if (!args.string_after("-transition", event) || !args.string_after("-gatepin", pin)) return args.usage(), TCL_ERROR;
  const int64_t node = find_eventgraph_node(*eventgraph, event);
  if (node < 0) {
    print_error("ERROR: Transition %s NOT Found!\n", event.c_str());
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  hashref g;
  if (get_gatepinhash_indices(pin.c_str(), g, step) != 1) {
    print_error("ERROR: Gatepin %s NOT Found!\n", pin.c_str());
    return TCL_ERROR;
  }
  if (!gatepineventlookup) init_gatepineventlookup(step);
  insert_gatepin_to_eventgraph_node(*eventgraph, g, uint64_t(node), transition);
  eventgraphstate = 2;
  return TCL_OK;
}

int async_insert_eventgraph_environment_edge_delay_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                       Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-from <sourceeventname> -to <destinationeventname> -delay <delay>");
  if (objc != 7) return args.usage(), TCL_ERROR;
  if (!check_design_loaded() || !check_eventgraph()) return TCL_ERROR;
  if (!args.has("-from") || args.find("-from") == objc - 1) {
    print_error("ERROR: Source Event NOT Specified!\n");
    return TCL_ERROR;
  }
  if (!args.has("-to") || args.find("-to") == objc - 1) {
    print_error("ERROR: Destination Event NOT Specified!\n");
    return TCL_ERROR;
  }
  if (args.find("-delay") != 5) {
    print_error("ERROR: Edge Delay is NOT Specified!\n");
    return TCL_ERROR;
  }
  double delay = 0.0;
  if (!args.double_at(6, delay, "ERROR: TCL Error reading delayvalue.\n")) return TCL_ERROR;
  const std::string from = args.word(args.find("-from") + 1), to = args.word(args.find("-to") + 1);
  if (find_eventgraph_edge_from_to(*eventgraph, from, to) >= 0) {
    print_error("ERROR: Event Graph Edge already exists!\n");
    return TCL_ERROR;
  }
  insert_eventgraph_edge(*eventgraph, from, to, 0, delay);
  return TCL_OK;
}

int clear_eventgraph_annotation_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-all?");
  if (objc > 2 || (objc == 2 && std::string(args.word(1)) != "-all")) return args.usage(), TCL_ERROR;
  if (objc == 2)
    clear_eventgraph_all_annotation(currentflowstep);
  else
    clear_eventgraph_state(currentflowstep);
  print_info("INFO: Cleared Event Graph Annotation\n");
  return TCL_OK;
}

int save_eventgraph_verilog_testbench_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-output <outputfilename> -timescale <timescale> ?-reset?");
  if (objc != 5 && objc != 6) return args.usage(), TCL_ERROR;
  if (!check_design_loaded() || !check_eventgraph()) return TCL_ERROR;
  if (!args.has("-output")) {
    print_error("ERROR: Output File Path NOT Specified!\n");
    return TCL_ERROR;
  }
  if (!args.has("-timescale")) {
    print_error("ERROR: Timesale NOT Specified!\n");
    return TCL_ERROR;
  }
  std::string output, timescale;
  if (!args.string_after("-output", output, "ERROR: Invalid Output File Path Specified!\n") ||
      !args.string_after("-timescale", timescale, "ERROR: Invalid Timesale Specified!\n"))
    return TCL_ERROR;
  return saveeventgraphverilogtestbench(*eventgraph, output, timescale, args.has("-reset"), currentflowstep)
             ? TCL_OK
             : TCL_ERROR;
}

// The incremental cyclic slews from the gatepins an engineering change touched.
int eco_compute_cyclic_slews_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-corner <corner_number> -longest | -shortest ?-ccs? {<ecogatepin1> <ecogatepin2> ... "
                   "<ecogatepinn>}");
  if (objc != 5 && objc != 6) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (libcornerscount == 0) {
    print_error("ERROR: No Timing Library Loaded.\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[objc - 1], &count, &items) != TCL_OK) return args.usage(), TCL_ERROR;
  if (count == 0) {
    print_error("ERROR: ECO Gatepins List is empty!\n");
    return TCL_ERROR;
  }
  std::vector<hashref> changed;
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  for (int i = 0; i < count; ++i) {
    const std::string name = Tcl_GetString(items[i]);
    print_info("INFO: Index %d, ECO Gatepin %s\n", int(i), name.c_str());
    // The exact key only: a change list names the pins it changed.
    hashref g;
    if (!gatepins.find(name, g) || !gatepins.valid(g)) {
      print_error("ERROR: Specified Gatepin %s does not exist!\n", name.c_str());
      return TCL_ERROR;
    }
    changed.push_back(g);
  }
  if (args.has("-shortest") && !args.has("-longest")) {
    print_error("ERROR: Cyclic Slew computation for shortest delay is NOT supported!\n");
    return TCL_ERROR;
  }
  const int at = args.find("-corner");
  if (at == 0 || at >= objc - 2 || (args.has("-longest") && args.has("-shortest"))) return args.usage(), TCL_ERROR;
  int corner = 0;
  if (read_number(objv[at + 1], corner) != number_read::ok) {
    print_invalid_corner();
    return args.usage(), TCL_ERROR;
  }
  if (corner < 0 || corner >= int(libcornerscount)) {
    print_invalid_corner();
    return TCL_ERROR;
  }
  if (args.has("-longest") &&
      (!delaylongestgatepinhash.at_step(step) || delaylongestgatepinhash.state < TABLE_CYCLIC_SLEWS)) {
    print_error("ERROR: Timing State is NOT Post Slew, Delay Calculation.\n");
    print_error("ERROR: Cannot Compute ECO Slews at this point. Must Compute Slews First.\n");
    return TCL_ERROR;
  }
  if (!args.has("-longest")) return args.usage(), TCL_ERROR;
  // The incremental walk exists for the library tables only.
  if (args.has("-ccs")) {
    print_error("ERROR: Incremental Cyclic Slews are NOT supported with -ccs.\n");
    return TCL_ERROR;
  }
  const DesignStep& d = design[step];
  const bool established = moduleportspmhash[step].none() && d.modules.valid(d.topmodule);
  if (established) moduleportspmhash[step] = d.topmodule;
  if (!moduleportsccp[step] && d.modules.valid(d.topmodule)) extract_moduleportsp_connected_components(d.topmodule, step);
  if (incremental_async_propagate_transition_iterative_BFS_longest(step, changed, corner) != 1) {
    print_error("ERROR: Cyclic Slew Incremental Update Failed.\n");
    return TCL_ERROR;
  }
  if (established) {
    clear_moduleportsccp(step);
    moduleportspmhash[step] = hashref{};
  }
  return TCL_OK;
}

int list_gatepin_clockdomains_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname>");
  if (objc != 2 || args.word(1)[0] == '-') return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const std::string name = args.word(1);
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  hashref g;
  if (!gatepins.find(name, g) || !gatepins.valid(g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  // A gatepin no clock reaches lists no clocks.
  const gatepinclockdomainhash_record none;
  const gatepinclockdomainhash_record* found =
      gatepinclockdomainhash.at_step(step) ? get_gatepin_clockdomains(g) : nullptr;
  const gatepinclockdomainhash_record& r = found ? *found : none;
  print_divider_line();
  printf("Gate Pin: %s (%ld, %d)\n", name.c_str(), long(g.bucket), g.slot);
  print_gatepin_clock_domains(r, "?");
  return TCL_OK;
}

int list_gatepins_clockdomains_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_gatepinclockdomainhash(currentflowstep);
  return TCL_OK;
}

int clear_asynchronous_clocks_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  clear_async_clocks();
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"list_gatepins_clockdomains", list_gatepins_clockdomains_TCL},
    {"list_gatepin_clockdomains", list_gatepin_clockdomains_TCL},
    {"clear_asynchronous_clocks", clear_asynchronous_clocks_TCL},
    {"eco_compute_cyclic_slews", eco_compute_cyclic_slews_TCL},
    {"save_eventgraph_verilog_testbench", save_eventgraph_verilog_testbench_TCL},
    {"write_eventgraph_verilog_testbench", save_eventgraph_verilog_testbench_TCL},
    {"clear_eventgraph_annotation", clear_eventgraph_annotation_TCL},
    {"async_insert_eventgraph_environment_edge_delay", async_insert_eventgraph_environment_edge_delay_TCL},
    {"async_set_eventgraph_node_gatepin", async_set_eventgraph_node_gatepin_TCL},
    {"async_set_eventgraph_edge_path", async_set_eventgraph_edge_path_TCL},
    {"async_calculate_all_eventgraph_edge_delays", async_calculate_all_eventgraph_edge_delays_TCL},
});

}  // namespace
