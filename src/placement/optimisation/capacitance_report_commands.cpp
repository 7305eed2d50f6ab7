// The reports of what the timing optimiser ranks by: Cout/Cin ratios of the critical path or
// cycle and of chosen output pins, and the equivalent pull-down and pull-up resistances of a
// library cell's outputs.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "placement/optimisation/capacitance_ratios.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/simulation/driver_resistance.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"

namespace {

const char* const NO_SLACKS =
    "ERROR: Delay/Slack Information NOT Present! STA Delay Analysis Information are required for this function. "
    "Please use the report_timing command first.\n";

int report_critical_capacitance_ratios_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-async? -sort");
  if (objc > 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  cellpool pool;
  if (args.has("-async")) {
    if (criticalcyclenodeindices.empty()) {
      print_error("ERROR: Current design is not Asynchronus\n");
      return TCL_ERROR;
    }
    if (!eventgraph) {
      print_error("%s", NO_SLACKS);
      return TCL_ERROR;
    }
    init_cellpool_critical_cycle(pool, step);
  } else {
    if (!delaylongestgatepinhash.at_step(step) || delaylongestgatepinhash.worstslack.none()) {
      print_error("ERROR: Current design is not Synchronus\n");
      return TCL_ERROR;
    }
    if (delaylongestgatepinhash.state <= TABLE_ARRIVALS && delayshortestgatepinhash.state <= TABLE_ARRIVALS) {
      print_error("%s", NO_SLACKS);
      return TCL_ERROR;
    }
    init_cellpool_critical_path(pool, step);
  }
  if (args.has("-sort") && !pool.empty())
    quicksort_cellpool_components_iterative(0, int(pool.size()) - 1, pool.size(), pool);
  dump_cellpool_opt(pool, step);
  return TCL_OK;
}

const char* const RATIOS_USAGE = "-corner <cornerindex> {<gatepins list>} ?-longest | -shortest?";

int report_gatepins_capacitance_ratios_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, RATIOS_USAGE);
  if (objc != 4 && objc != 5) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!delaylongestgatepinhash.at_step(step) || delaylongestgatepinhash.state < TABLE_CYCLIC_SLEWS) {
    print_error("ERROR: Timing State is NOT Post Slew, Delay Calculation.\n");
    print_error("ERROR: Cannot Compute Capacitance Ratios at this point. You must perform STA first.\n");
    return TCL_ERROR;
  }
  if (std::string(args.word(1)) != "-corner") return args.usage(), TCL_ERROR;
  int corner = 0;
  if (!corner_word(args, 2, corner)) return TCL_ERROR;
  Tcl_Obj** items = nullptr;
  int count = 0;
  if (Tcl_ListObjGetElements(nullptr, args.obj(3), &count, &items) != TCL_OK || count == 0)
    return args.usage(), TCL_ERROR;
  const DesignStep& d = design[step];
  std::vector<hashref> gatepins;
  for (int i = 0; i < count; ++i) {
    const std::string name = Tcl_GetString(items[i]);
    if (name.empty() || name[0] == '-') return args.usage(), TCL_ERROR;
    hashref g;
    if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
      print_error("ERROR: Specified Gatepin %s does not exist!\n", name.c_str());
      return TCL_ERROR;
    }
    if (!gatepin_is_component_output(g, step)) {
      print_error("ERROR: Output Component Gatepins should be used for Reporting Capacitance Ratios!\n");
      return TCL_ERROR;
    }
    gatepins.push_back(g);
  }
  TimingTable* table = &delaylongestgatepinhash;
  if (objc == 5) {
    const std::string w = args.word(4);
    if (w == "-shortest")
      table = &delayshortestgatepinhash;
    else if (w != "-longest")
      return args.usage(), TCL_ERROR;
  }
  const std::optional<std::vector<double>> ratios = get_gatepins_list_capacitance_ratios(*table, gatepins, corner, step);
  if (!ratios) {
    print_error("ERROR: Unable to obtain output/input capacitance ratios for listed components!\n");
    return TCL_ERROR;
  }
  print_info("INFO: Reporting Capacitance Ratios (Cout/Cin) for Specified Gatepins.\n");
  for (size_t i = 0; i < gatepins.size(); ++i) {
    hashref cell;
    get_gatepin_libindices(gatepins[i], cell, step);
    printf("%d: %s (/%s) Capacitance Ratio (Cout/Cin): %lf\n", int(i + 1), d.gatepins.name(gatepins[i]).c_str(),
           get_libcell_name(cell.bucket, cell.slot).c_str(), (*ratios)[i]);
  }
  return TCL_OK;
}

const char* const RESISTANCE_USAGE = "-cell <cell_name> -corner {<corners list>} -capacitance <capacitancevalue>";

int report_resistance(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool pulldown) {
  CommandArgs args(interp, objc, objv, RESISTANCE_USAGE);
  if (objc != 7) return args.usage(), TCL_ERROR;
  if (libcornerscount == 0) {
    print_error("ERROR: No Timing Library Loaded.\n");
    return TCL_ERROR;
  }
  const int cellat = args.find("-cell");
  if (!cellat || cellat == objc - 1) {
    print_error("ERROR: Cell Name was not Defined!\n");
    return args.usage(), TCL_ERROR;
  }
  const std::string name = args.word(cellat + 1);
  uint64_t bucket = 0;
  int slot = 0;
  if (get_libhash_indices(name.c_str(), &bucket, &slot) != 1) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  const int capat = args.find("-capacitance");
  if (!capat || capat == objc - 1) {
    print_error("ERROR: Capacitance NOT Specified!\n");
    return TCL_ERROR;
  }
  double load = 0.0;
  if (read_number(args.obj(capat + 1), load) != number_read::ok) {
    print_error("ERROR: TCL Error reading outputcapacitance.\n");
    return TCL_ERROR;
  }
  const int cornerat = args.find("-corner");
  Tcl_Obj** items = nullptr;
  int count = 0;
  if (!cornerat || cornerat == objc - 1 ||
      Tcl_ListObjGetElements(nullptr, args.obj(cornerat + 1), &count, &items) != TCL_OK || count == 0)
    return args.usage(), TCL_ERROR;
  std::vector<int> corners;
  for (int i = 0; i < count; ++i) {
    int c = 0;
    if (read_number(items[i], c) != number_read::ok) {
      print_error("ERROR: TCL Error reading .lib corners\n");
      return TCL_ERROR;
    }
    if (c < 0 || c >= int(libcornerscount)) {
      print_invalid_corner();
      return TCL_ERROR;
    }
    corners.push_back(c);
  }
  const libcell_record* cell = get_libcell(bucket, slot);
  for (int c : corners) {
    printf("Corner: %lu\n", (unsigned long)c);
    for (size_t p = 0; cell && p < cell->pins.size(); ++p) {
      printf("pin (%s) {\n", cell->pins[p].name.c_str());
      int arc = -1;
      const double r = cell->pins[p].direction != LIBPIN_OUTPUT ? 0.0
                       : pulldown ? get_cell_equivalent_pulldown_resistance(bucket, slot, c, int(p), 0, &arc, load)
                                  : get_cell_equivalent_pullup_resistance(bucket, slot, c, int(p), 0, &arc, load);
      printf("\tEquivalent %s Resistance: %lf kOhm\n", pulldown ? "Pull-Down" : "Pull-Up", r);
      printf("}\n");
    }
  }
  return TCL_OK;
}

int report_cell_equivalent_pulldown_resistance_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return report_resistance(interp, objc, objv, true);
}
int report_cell_equivalent_pullup_resistance_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return report_resistance(interp, objc, objv, false);
}

const CommandRegistrar registrar({
    {"report_critical_capacitance_ratios", report_critical_capacitance_ratios_TCL},
    {"report_gatepins_capacitance_ratios", report_gatepins_capacitance_ratios_TCL},
    {"report_cell_equivalent_pulldown_resistance", report_cell_equivalent_pulldown_resistance_TCL},
    {"report_cell_equivalent_pullup_resistance", report_cell_equivalent_pullup_resistance_TCL},
});

}  // namespace
