// load_spef and clear_spef_data.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/connectivity/successors.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/file_lists.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/spef_reader.h"

namespace {

// The design's nets with a driver and a load (driven by a component output or a top-level
// input, reaching a receiver in whatever module), and how many of them the analysis's parasitics
// leave out: a net the files miss is timed without its wire, and the user would otherwise learn
// of it only from the receivers' warnings of each timing run.
void warn_nets_without_parasitics(int analysis, int step) {
  const DesignStep& d = design[step];
  const rcnet_store& store = rcnets(analysis, step);
  uint64_t nets = 0, missing = 0;
  auto count = [&](hashref driver) {
    const gatepinflatconns_record* receivers = nullptr;
    get_gatepin_successors(driver.bucket, driver.slot, receivers, step);
    if (!receivers || receivers->gatepins.empty()) return;
    ++nets;
    if (!store.find(driver)) ++missing;
  };
  for_each_top_input_gatepin(step, [&](size_t, hashref g, bool found) {
    if (found) count(g);
    return true;
  });
  if (d.components.built())
    d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      const libcell_record* cell = get_libcell(sl.rec.libcell.bucket, sl.rec.libcell.slot);
      if (!cell) return;
      for (size_t p = 0; p < cell->pins.size(); ++p) {
        hashref g;
        if (cell->pins[p].direction == LIBPIN_OUTPUT && component_pin_gatepin(c, int(p), g, step)) count(g);
      }
    });
  if (missing)
    print_warning("WARNING: SPEF leaves %lu of the design's %lu Nets with a Driver and a Load without Parasitics.\n",
                  (unsigned long)missing, (unsigned long)nets);
}

int load_spef_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-longest | -shortest ?-errors? {<filenames>}");
  const int analysis = args.has("-shortest") && !args.has("-longest") ? RCNET_SHORTEST : RCNET_LONGEST;
  // One SPEF per analysis: the setup and the hold parasitics may come from different files.
  if (rcnets(analysis, currentflowstep).loaded()) {
    print_error("ERROR: SPEF design data Exist in Memory!\nLoading a new SPEF file requires clearing SPEF data.\n");
    return TCL_ERROR;
  }
  if (!args.count_between(2, 4)) return TCL_ERROR;
  // The file list is the word that is no switch.
  const std::vector<int> lists = args.positionals({}, {"-longest", "-shortest", "-errors"});
  if (lists.size() != 1) return args.usage(), TCL_ERROR;
  std::vector<std::string> files;
  int named = -1;
  {
    // Not read yet: a refused load says what is missing before how its files are named.
    Tcl_Obj* list = objv[lists[0]];
    int n = 0;
    Tcl_Obj** elems = nullptr;
    if (!file_exists(Tcl_GetString(list)) && Tcl_ListObjGetElements(nullptr, list, &n, &elems) != TCL_OK)
      return args.usage(), TCL_ERROR;
    if (!check_design_loaded()) return TCL_ERROR;
    named = filenames_of_argument(list, files);
  }
  if (named <= 0) return TCL_ERROR;
  if (!load_spef_files(files, analysis, currentflowstep)) return TCL_ERROR;
  warn_nets_without_parasitics(analysis, currentflowstep);
  forget_clock_network_timing();
  return TCL_OK;
}

int clear_spef_data_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  clear_spef_data(currentflowstep);
  forget_clock_network_timing();
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"load_spef", load_spef_TCL},
    {"read_spef", load_spef_TCL},
    {"clear_spef_data", clear_spef_data_TCL},
});

}  // namespace
