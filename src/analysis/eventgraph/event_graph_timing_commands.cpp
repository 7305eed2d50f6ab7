// The edge delays of the event graph, which the asynchronous timing run evaluates.
#include <tcl.h>

#include <string>

#include "analysis/eventgraph/event_graph.h"
#include "analysis/eventgraph/event_graph_timing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/ccnets/cc_model.h"
#include "placement/ccnets/moduleport_extraction.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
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
  const int state = delaylongestgatepinhash.exists() && delaylongestgatepinhash.step() == step
                        ? delaylongestgatepinhash.state
                        : TABLE_RESET;
  if (state == TABLE_RESET || state == 1) {
    if (async_propagate_transition_iterative_BFS_longest(step, corner) != 1) {
      print_error("ERROR: Cyclic Slew Computation Failed.\n");
      return TCL_ERROR;
    }
  } else if (state != TABLE_CYCLIC_SLEWS) {
    print_error("ERROR: Invalid Longest Timing Analysis State %d for this command.\n", state);
    return args.usage(), TCL_ERROR;
  }
  print_error("ERROR: Event graph edge delay annotation is not available yet.\n");
  return TCL_ERROR;
}

const CommandRegistrar registrar({
    {"async_calculate_all_eventgraph_edge_delays", async_calculate_all_eventgraph_edge_delays_TCL},
});

}  // namespace
