// get_paths: the from-through-to path searches from the console.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/paths/path_enumeration.h"

namespace {

const char* const GET_PATHS_USAGE =
    "-from <gatepinname> -to <gatepinname> -corner <cornerindex> -longest | -shortest -mode <exhaustive | fast> "
    "?-through {through list}? ?-file <filename>? ?-min? ?-gui?";

int get_paths_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_PATHS_USAGE);
  if (!args.count_between(8, 15)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if (!args.has("-from") || !args.has("-to") || !args.has("-mode") || (longest && shortest)) return args.usage(), TCL_ERROR;
  for (const char* sw : {"-from", "-to", "-corner", "-file", "-through", "-mode"})
    if (args.find(sw) == objc - 1) return args.usage(), TCL_ERROR;
  const std::string mode = args.word(args.find("-mode") + 1);
  if (mode != "exhaustive" && mode != "fast") {
    print_error("ERROR: TCL Error reading mode.\n");
    return args.usage(), TCL_ERROR;
  }
  const int step = currentflowstep;
  path_search_request request;
  request.step = step;
  const char* from = args.word(args.find("-from") + 1);
  if (get_gatepinhash_indices(from, request.from, step) != 1) {
    print_error("ERROR: Specified -from Gatepin %s does NOT Exist!\n", from);
    return TCL_ERROR;
  }
  if (const int at = args.find("-through")) {
    Tcl_Obj** elements = nullptr;
    int count = 0;
    // A value that is no list (or an empty one) names no through pin.
    if (Tcl_ListObjGetElements(nullptr, args.obj(at + 1), &count, &elements) == TCL_OK) {
      for (int i = 0; i < count; ++i) {
        Tcl_Obj** words = nullptr;
        int n = 0;
        if (Tcl_ListObjGetElements(nullptr, elements[i], &n, &words) != TCL_OK || n == 0) continue;
        const char* name = Tcl_GetString(words[0]);
        hashref g;
        if (get_gatepinhash_indices(name, g, step) != 1) {
          print_error("ERROR: Gatepin %s NOT Found!\n", name);
          return TCL_ERROR;
        }
        request.through.push_back(g);
      }
    }
  }
  const char* to = args.word(args.find("-to") + 1);
  if (get_gatepinhash_indices(to, request.to, step) != 1) {
    print_error("ERROR: Specified -to Gatepin %s does NOT Exist!\n", to);
    return TCL_ERROR;
  }
  int corner = 0;
  if (args.has("-corner") && !args.int_after("-corner", corner, "ERROR: TCL Error reading cornerindex value.\n"))
    return args.usage(), TCL_ERROR;
  if (const int at = args.find("-file")) request.file = args.word(at + 1);
  if (longest || shortest) {
    const TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
    if (table.at_step(step)) request.table = &table;
    if (!request.table || table.state < TABLE_ARRIVALS)
      print_warning(
          "WARNING: Timing Graph is NOT yet annotated. Path Delays and Slews will be inaccurate. Please run STA before "
          "this command.\n");
  }
  request.longest = !shortest;
  std::string line = std::string("INFO: Tracing Paths from ") + from + " to " + to;
  if (!request.through.empty()) {
    line += " and through:";
    for (hashref g : request.through) line += " " + design[step].gatepins.name(g);
  }
  print_info("%s\n", line.c_str());
  std::vector<gatepin_path> paths;
  const int status = mode == "exhaustive" ? get_from_through_to_gatepin_paths_full(request, paths)
                                          : get_from_through_to_gatepin_paths(request, paths);
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (const gatepin_path& p : paths) {
    Tcl_Obj* names = Tcl_NewListObj(0, nullptr);
    for (hashref g : p) {
      const auto& name = design[step].gatepins.name(g);
      Tcl_ListObjAppendElement(nullptr, names, Tcl_NewStringObj(name.c_str(), int(name.size())));
    }
    Tcl_ListObjAppendElement(nullptr, result, names);
  }
  Tcl_SetObjResult(interp, result);
  // "-gui" redraws the canvases of the graphical interface, which a console session has not.
  return status == 1 ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"get_paths", get_paths_TCL},
});

}  // namespace
