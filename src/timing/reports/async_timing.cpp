#include "timing/reports/async_timing.h"

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_timing.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/latch_checks.h"
#include "timing/propagation/clock_propagation.h"

namespace {

std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail,
                                std::vector<std::string> after = {}) {
  head.insert(head.end(), tail.begin(), tail.end());
  head.insert(head.end(), after.begin(), after.end());
  return head;
}

}  // namespace

int report_timing_async(Tcl_Interp* interp, const std::vector<std::string>& passthrough, const std::string& target,
                        bool savecycles, int step, eventgraph_design_classifier classify) {
  if (!eventgraph) {
    print_error("ERROR: No Event Graph Loaded or Generated!\n");
    return TCL_ERROR;
  }
  if (savecycles) enableASTAwriteallcycles = 1;
  const DesignStep& d = design[step];
  if (d.modules.valid(d.topmodule)) {
    if (moduleportspmhash[step].none()) moduleportspmhash[step] = d.topmodule;
    if (!moduleportsccp[step]) extract_moduleportsp_connected_components(d.topmodule, step);
  }
  if (!gatepineventlookup && eventgraphisRETG == 0) {
    init_gatepineventlookup(step);
    match_eventgraph_nodes_to_gatepins(eventgraph.get(), step);
  }
  if (!evaluate_command_words(interp, joined({"compute_cyclic_slews"}, passthrough)) ||
      !evaluate_command_words(interp, joined({"async_calculate_all_eventgraph_edge_delays"}, passthrough)) ||
      !evaluate_command_words(interp, {"compute_eventgraph_period"}))
    return TCL_ERROR;
  std::vector<std::string> to;
  if (!target.empty()) to = {"-to", target};
  switch (classify(step)) {
    case 0:
      print_info("INFO: Design is not Bundled-Data.\n");
      return TCL_OK;
    case 1:
      // Constraining the flip-flop inputs that events reach is what this class needs first.
      print_info("INFO: Design is Cyclic Circuit with connected FFs.\n");
      print_error("ERROR: Constraining flip-flop inputs reached from events is not available yet.\n");
      return TCL_ERROR;
    case 2:
      print_info("INFO: Design is FF-Based, Bundled-Data.\n");
      return evaluate_command_words(interp, joined({"compute_delay"}, passthrough, {"-asynclatch"})) &&
                     evaluate_command_words(interp, joined({"compute_slack"}, passthrough, to))
                 ? TCL_OK
                 : TCL_ERROR;
    case 3: {
      print_info("INFO: Design is Latch-Based, Bundled-Data.\n");
      if (delaylongestgatepinhash.at_step(step)) propagate_clocks(delaylongestgatepinhash, step, 0, 1);
      latch_pulse_width_check(step, 0);
      const std::vector<std::vector<std::string>> sequence = {
          joined({"compute_delay"}, passthrough, {"-asynclatch"}),
          {"init_latchgraph", "-corner", "0"},
          {"compute_latch_delays_fast", "-corner", "0", "-asynclatch"},
          {"verify_latch_constraints", "-corner", "0"},
          {"report_latch_timing", "-corner", "0"},
      };
      for (const std::vector<std::string>& words : sequence)
        if (!evaluate_command_words(interp, words)) return TCL_ERROR;
      return TCL_OK;
    }
    case 4:
      print_info("INFO: Design is Mixed FF, Latch-Based Bundled-Data.\n");
      print_error("ERROR: Mixed FF, Latch Designs are currently NOT supported! Skipping post-ASTA Timing Analysis.\n");
      return TCL_OK;
    case EVENTGRAPH_CLOCKS_NOT_BUILT:
      return TCL_ERROR;
    default:
      return TCL_OK;
  }
}
