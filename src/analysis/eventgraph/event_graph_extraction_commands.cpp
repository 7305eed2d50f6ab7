// The commands that tie the event graph to the netlist: covering and checking its marking,
// validating it with the outside unfolding tools, binding a graph read from a file to the
// netlist, the list of asynchronous modules, the gatepin-event lookup and the flags that steer
// extraction and cyclic timing.
#include <tcl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/eventgraph/event_graph_extraction.h"
#include "analysis/eventgraph/event_graph_files.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/switches.h"
#include "shell/temp_folder.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_covers.h"
#include "timing/eventgraph/event_graph_timing.h"
#include "timing/library/timing_library.h"

namespace {

// Extraction reads the Verilog netlist itself: DEF data alone do not pass.
bool check_netlist_for_extraction() {
  if (verilogloaded[currentflowstep] == 1) return true;
  print_error("ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG Netlist or DEF!\n");
  return false;
}

bool check_library_for_extraction() {
  if (libcornerscount != 0) return true;
  print_error(
      "ERROR: No Timing Library Loaded. You must load a .lib file to be able to extract the circuit event graph!\n");
  return false;
}

bool check_graph_present() {
  if (eventgraph) return true;
  print_error("ERROR: No Event Graph Present in Memory! Use extract_eventgraph to create it.\n");
  return false;
}

int cover_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_netlist_for_extraction() || !check_library_for_extraction() || !check_graph_present()) return TCL_ERROR;
  compute_strongly_connected_RETG_edges(*eventgraph);
  return TCL_OK;
}

int check_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_netlist_for_extraction() || !check_library_for_extraction() || !check_graph_present()) return TCL_ERROR;
  // A refined marking is a finding of the check; a deadlock (its ERROR line) fails it, so that a
  // script can tell a live marking from a dead one.
  return make_eventgraph_1_bounded(*eventgraph) < 0 ? TCL_ERROR : TCL_OK;
}

// Writes the graph as a Petri net with its place-redundancy property and runs the unfolder and
// the model checker on it. Both get argument vectors: the directory of the tools and the
// temporary directory never pass through a shell.
int validate_eventgraph_with_workcraft_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_netlist_for_extraction() || !check_library_for_extraction() || !check_graph_present()) return TCL_ERROR;
  const char* tools = getenv("WORKCRAFT_EXECUTABLE_PATH");
  if (!tools) {
    print_error(
        "ERROR: Environment variable WORKCRAFT_EXECUTABLE_PATH is not set\n Environment variable can be set by: set "
        "::env(WORKCRAFT_EXECUTABLE_PATH) <path>\n");
    return TCL_ERROR;
  }
  if (eventgraphisRETG != 1) {
    print_error("ERROR: Eventgraph is not RETG; Validating non-RETG with Workcraft is not supported yet!\n");
    return TCL_ERROR;
  }
  const std::string prefix = tools, net = temp_output_directory() + "eventgraph.g",
                    unfolding = temp_output_directory() + "unfolding.pnml";
  if (!write_eventgraph_RETG_petrinet(net, *eventgraph, true, false)) return TCL_ERROR;
  const std::vector<std::vector<std::string>> runs = {
      {prefix + "tools/UnfoldingTools/punf", "-r", "-m=" + unfolding, net},
      {prefix + "tools/UnfoldingTools/mpsat", "-F", "-d", "@" + net + ".property-Place_redundancy.re", "-v0", "-f",
       unfolding},
  };
  for (const std::vector<std::string>& words : runs) {
    const int status = run_program(words);
    if (status == 0) continue;
    if (status > 0) print_error("ERROR: %s ended with status %d.\n", words[0].c_str(), status);
    return TCL_ERROR;
  }
  return TCL_OK;
}

// The module-port tables that binding by port name reads.
void prepare_moduleports(int step) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(d.topmodule)) return;
  if (moduleportspmhash[step].none()) moduleportspmhash[step] = d.topmodule;
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(d.topmodule, step);
}

int async_match_eventgraph_nodes_to_gatepins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "");
  if (objc != 1) return args.usage_in_red(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!eventgraph) {
    print_error("ERROR: No Event Graph Loaded or Generated!\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  prepare_moduleports(step);
  if (eventgraphstate == 2 || eventgraphisRETG == 1) return TCL_OK;
  gatepineventlookup.reset();
  init_gatepineventlookup(step);
  match_eventgraph_nodes_to_gatepins(eventgraph.get(), step);
  // Only the bindings on the nodes are kept; the lookup is made again by whoever needs it.
  const bool matched = eventgraphstate == 2;
  gatepineventlookup.reset();
  return matched ? TCL_OK : TCL_ERROR;
}

int set_async_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<module1name> <module2name> ... <modulenname>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int count = 0;
  Tcl_Obj** elements = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[1], &count, &elements) != TCL_OK) return args.usage(), TCL_ERROR;
  if (count == 0) {
    print_info("INFO: Clearing Stored Asynchronous Modules.\n");
    std::vector<hashref>().swap(asyncmodules);
  } else {
    const int step = currentflowstep;
    const DesignStep& d = design[step];
    for (int i = 0; i < count; ++i) {
      const std::string name = Tcl_GetString(elements[i]);
      hashref module;
      if (!d.modules.find(name, module)) {
        print_error("ERROR: Specified Module %s, does not exist!\n", name.c_str());
        return TCL_ERROR;
      }
      add_module_and_submodules_to_asyncmodules(module, step);
    }
  }
  print_info("INFO: Stored Total of %lu Asynchronous Modules.\n", (unsigned long)asyncmodules.size());
  return TCL_OK;
}

int list_async_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  dump_asyncmodules(currentflowstep);
  return TCL_OK;
}

int list_gatepineventlookup_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_gatepineventlookup(currentflowstep);
  return TCL_OK;
}

int extract_eventgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-verbose?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_netlist_for_extraction() || !check_library_for_extraction()) return TCL_ERROR;
  return extract_eventgraph(currentflowstep, args.has("-verbose")) ? TCL_OK : TCL_ERROR;
}

int report_barrier_gatepins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_netlist_for_extraction()) return TCL_ERROR;
  return report_barrier_gatepins(currentflowstep) ? TCL_OK : TCL_ERROR;
}

// The five flags of extraction and cyclic timing: one setter and one report each.
const std::vector<flag_row> kFlags = {
    {"set_enableWCtransitions", "report_enableWCtransitions", [] { return enableWCtransitions; },
     [](int v) { enableWCtransitions = v; }, "<enableWCtransitions>",
     "ERROR: TCL Error reading enableWCtransitionsvalue.\n", "ERROR: enableWCtransitions value must be 0 or 1.\n",
     "INFO: Setting enableWCtransitions to %d.\n", "INFO: Enable WC Transitions is %d\n"},
    {"set_eventgraphcyclic", "report_eventgraphcyclic", [] { return eventgraphcyclic; },
     [](int v) { eventgraphcyclic = v; }, "<eventgraphcyclic>", "ERROR: TCL Error reading eventgraphcyclicvalue.\n",
     "ERROR: eventgraphcyclicvalue value must be 0 or 1.\n", "INFO: Setting eventgraphcyclic to %d.\n",
     "INFO: Event Graph Circuit Cyclic flag is %d\n"},
    {"set_eventgraphincludePIs", "report_eventgraphincludePIs", [] { return int(eventgraphincludePIs); },
     [](int v) { eventgraphincludePIs = char(v); }, "<eventgraphincludePIs>",
     "ERROR: TCL Error reading eventgraphincludePIsvalue.\n", "ERROR: eventgraphincludePIsvalue value must be 0 or 1.\n",
     "INFO: Setting eventgraphincludePIs to %d.\n", "INFO: Event Graph Include PIs flag is %d\n"},
    {"set_eventgraphincludeasyncmoduleinputpins", "report_eventgraphincludeasyncmoduleinputpins",
     [] { return int(eventgraphincludeasyncmoduleinputpins); },
     [](int v) { eventgraphincludeasyncmoduleinputpins = char(v); }, "<eventgraphincludeasyncmoduleinputpins>",
     "ERROR: TCL Error reading eventgraphincludeasyncmoduleinputpinsvalue.\n",
     "ERROR: eventgraphincludeasyncmoduleinputpinsvalue value must be 0 or 1.\n",
     "INFO: Setting eventgraphincludeasyncmoduleinputpins to %d.\n",
     "INFO: Event Graph Include Asynchronous Modules Input Pins flag is %d\n"},
    {"set_pessimisticcyclicslewsNOprevannotation", "report_pessimisticcyclicslewsNOprevannotation",
     [] { return pessimisticcyclicslewsNOprevannotation; }, [](int v) { pessimisticcyclicslewsNOprevannotation = v; },
     "<pessimisticcyclicslewsNOprevannotation>",
     "ERROR: TCL Error reading pessimisticcyclicslewsNOprevannotationvalue.\n",
     "ERROR: pessimisticcyclicslewsNOprevannotation value must be 0 or 1.\n",
     "INFO: Setting pessimisticcyclicslewsNOprevannotation to %d.\n",
     "INFO: Pessimistic Cyclic Slews, taking into account all previous gatepins, is %d\n"},
};

std::vector<CommandBinding> bindings() {
  std::vector<CommandBinding> b = {
      {"extract_eventgraph", extract_eventgraph_TCL},
      {"extract_RETG", extract_eventgraph_TCL},
      {"cover_eventgraph", cover_eventgraph_TCL},
      {"cover_RETG", cover_eventgraph_TCL},
      {"check_eventgraph", check_eventgraph_TCL},
      {"check_RETG", check_eventgraph_TCL},
      {"validate_eventgraph_with_workcraft", validate_eventgraph_with_workcraft_TCL},
      {"async_match_eventgraph_nodes_to_gatepins", async_match_eventgraph_nodes_to_gatepins_TCL},
      {"set_async_modules", set_async_modules_TCL},
      {"list_async_modules", list_async_modules_TCL},
      {"list_gatepineventlookup", list_gatepineventlookup_TCL},
      {"report_barrier_gatepins", report_barrier_gatepins_TCL},
  };
  for (const CommandBinding& f : flag_bindings(kFlags)) b.push_back(f);
  return b;
}

const CommandRegistrar registrar(bindings());

}  // namespace
