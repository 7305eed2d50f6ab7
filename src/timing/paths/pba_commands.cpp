// get_timing_paths: path-based analysis from the console.
#include <tcl.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "io/mapped_file.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/paths/pba_enumeration.h"
#include "timing/reports/outside_path_comparison.h"

namespace {

const char* const PBA_USAGE =
    "-longest | -shortest -corner <cornerindex> -mode <exhaustive | blcall | blcsingle> ?-from <gatepinname>? ?-to "
    "<gatepinname>? ?-through {through list}? ?-file <filename>? ?-comparetopt <pt paths report> -threshold <error "
    "percentage threshold>? ?-capacitance? ?-significant_digits <digits>?";

// The gatepins of a list value; false after "ERROR: Gatepin %s NOT Found!".
bool read_gatepins(Tcl_Obj* value, std::vector<hashref>& out, int step) {
  Tcl_Obj** elements = nullptr;
  int n = 0;
  if (Tcl_ListObjGetElements(nullptr, value, &n, &elements) != TCL_OK) return true;
  for (int i = 0; i < n; ++i) {
    const char* name = Tcl_GetString(elements[i]);
    hashref g;
    if (get_gatepinhash_indices(name, g, step) != 1) {
      print_error("ERROR: Gatepin %s NOT Found!\n", name);
      return false;
    }
    out.push_back(g);
  }
  return true;
}

int get_timing_paths_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PBA_USAGE);
  if (!args.count_between(6, 21)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if ((longest && shortest) || !args.has("-mode") || args.has("-comparetopt") != args.has("-threshold"))
    return args.usage(), TCL_ERROR;
  for (const char* sw : {"-from", "-to", "-corner", "-file", "-through", "-mode", "-comparetopt", "-threshold",
                         "-significant_digits"})
    if (args.find(sw) == objc - 1) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  pba_request r;
  r.step = step;
  r.longest = !shortest;
  // Without either switch the setup analysis is used.
  const TimingTable& table = shortest ? delayshortestgatepinhash : delaylongestgatepinhash;
  if (table.at_step(step)) r.table = &table;
  if (!r.table || table.state < TABLE_ARRIVALS)
    print_warning(
        "WARNING: Timing Graph is NOT yet annotated. Path Delays and Slews will be inaccurate. Please run STA before "
        "this command.\n");
  if (args.has("-corner")) {
    if (!args.int_after("-corner", r.corner, "ERROR: TCL Error reading cornerindex value.\n")) return args.usage(), TCL_ERROR;
    if (r.corner < 0 || r.corner >= int(libcornerscount)) {
      print_invalid_corner();
      return TCL_ERROR;
    }
  }
  const std::string mode = args.word(args.find("-mode") + 1);
  if (mode != "exhaustive" && mode != "blcall" && mode != "blcsingle") {
    print_error("ERROR: TCL Error reading mode.\n");
    return args.usage(), TCL_ERROR;
  }
  r.conemode = mode == "blcall" ? 0 : 1;
  if (const int at = args.find("-from")) {
    if (!read_gatepins(args.obj(at + 1), r.starts, step)) return TCL_ERROR;
  } else {
    print_warning(
        "WARNING: Timing Startpoint gatepin is NOT specified. Design's all Timing Startpoints will be used. PBA may "
        "take a lot of time!\n");
    if (r.table) get_timing_startpoints(r.table, r.starts, step);
  }
  if (const int at = args.find("-to")) {
    if (!read_gatepins(args.obj(at + 1), r.ends, step)) return TCL_ERROR;
  } else {
    print_warning(
        "WARNING: Timing Endpoint gatepin is NOT specified. Design's all Timing Endpoints will be used. PBA may take a "
        "lot of time!\n");
    // The end points are those constrained for setup, whichever analysis runs.
    if (delaylongestgatepinhash.at_step(step)) get_timing_endpoints(&delaylongestgatepinhash, r.ends, step);
  }
  if (const int at = args.find("-through"))
    if (!read_gatepins(args.obj(at + 1), r.throughs, step)) return TCL_ERROR;
  if (const int at = args.find("-file")) r.file = args.word(at + 1);
  int digits = 8;
  if (args.has("-significant_digits") &&
      !args.int_after("-significant_digits", digits, "ERROR: TCL Error reading significantdigits value.\n"))
    return args.usage(), TCL_ERROR;
  if (digits < 0 || digits > 30) digits = 8;
  std::string reportfile;
  double threshold = 0.0;
  if (const int at = args.find("-comparetopt")) {
    reportfile = args.word(at + 1);
    if (!args.double_after("-threshold", threshold, "ERROR: TCL Error Reading Error Percentage Threshold.\n"))
      return args.usage(), TCL_ERROR;
    // Refused before the paths are searched, which may take long.
    if (!check_regular_file(reportfile)) {
      print_error("ERROR: PrimeTime report path %s does NOT Exist!\n", reportfile.c_str());
      return TCL_ERROR;
    }
  }
  std::vector<timing_path> paths;
  const clock_t start = clock();
  const int status = mode == "exhaustive" ? get_timing_paths_exhaustive(r, paths) : get_timing_paths_using_logic_cones(r, paths);
  print_report("REPORT: CPU Time = %.5f sec\n", double(clock() - start) / CLOCKS_PER_SEC);
  printf("DEBUG: Total Timing Paths Found %d\n", int(paths.size()));
  if (status != 1) {
    print_error("ERROR: PBA Failed.\n");
    return TCL_ERROR;
  }
  const auto& gatepins = design[step].gatepins;
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (size_t i = 0; i < paths.size(); ++i) {
    const timing_path& p = paths[i];
    printf("DEBUG: Path %lu: (%s -> %s). Slack = %lf\n", (unsigned long)i, gatepins.name(p.front().gatepin).c_str(),
           gatepins.name(p.back().gatepin).c_str(), p.back().slack);
    if (i < 5) dump_timing_path_column_formatted(*r.table, p, args.has("-capacitance"), digits, step);
    Tcl_Obj* names = Tcl_NewListObj(0, nullptr);
    for (const timingpath_point_record& pt : p) {
      const auto& name = gatepins.name(pt.gatepin);
      Tcl_ListObjAppendElement(nullptr, names, Tcl_NewStringObj(name.c_str(), int(name.size())));
    }
    Tcl_ListObjAppendElement(nullptr, result, names);
  }
  if (args.has("-comparetopt") && compare_PBA_to_primetime(paths, reportfile, step, threshold) < 0) {
    Tcl_DecrRefCount(result);
    return TCL_ERROR;
  }
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"get_timing_paths", get_timing_paths_TCL},
});

}  // namespace
