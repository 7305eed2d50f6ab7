// The box legalisation commands of one flow step: legalise_cellgroups (alias
// legalise_clustersBBs) for the cell-group cluster boxes and legalise_mlclusters for the
// multi-level cluster boxes.
#include <tcl.h>

#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/legalise/box_legaliser.h"
#include "placement/legalise/legalisation_args.h"
#include "placement/legalise/legalisation_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/reports/async_timing.h"

namespace {

const char* const BOX_USAGE =
    "-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>\n?-timingdriven <longest | shortest>?\n";
const char* const BOX_ACTION = "Clusters BB Placement Legalisation";

// The global clustered placement states the box legalisers start from (5 and 10 to 12), with
// the states `lo` to `hi` besides.
bool check_clustered_state(int step, int lo, int hi, const char* what) {
  const int s = placementstate[step];
  if (s == 5 || (s >= 10 && s <= 12) || (s >= lo && s <= hi)) return true;
  print_placement_state_refusal(
      step, formatted_text("ERROR: Design is NOT in Global Clustered Placement State! Cannot Run %s at this point.\n",
                           what)
                .c_str());
  return false;
}

// The order, the rows to legalise in, and last (a refusal before it leaves the mode as it was)
// the timing-driven mode, the design timed at once.
bool read_box_run(Tcl_Interp* interp, const CommandArgs& args, int step, int& order) {
  if (!read_legalisation_order(args, order)) return false;
  if (!check_rows_exist(step)) return false;
  return read_legalisation_timing_mode(interp, args);
}

int legalise_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, BOX_USAGE);
  if (!args.count_between(3, 5)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running Clusters BB Placement "
                "Legalisation.\n");
    return TCL_ERROR;
  }
  if (!check_floorplan_initialised(step, BOX_ACTION)) return TCL_ERROR;
  if (!check_clustered_state(step, 5, 5, BOX_ACTION)) return TCL_ERROR;
  int order = 0;
  if (!read_box_run(interp, args, step, order)) return TCL_ERROR;
  print_info("INFO: Attempting to run Clusters BB Legalisation based on %s\n", legalisation_order_text(order));
  const bool ok = legalise_clusters_2D(step, order);
  if (drawbuffer) eco_update_drawbuffer();
  return ok ? TCL_OK : TCL_ERROR;
}

int legalise_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, BOX_USAGE);
  if (!args.count_between(3, 5)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!check_floorplan_initialised(step, BOX_ACTION)) return TCL_ERROR;
  if (!check_clustered_state(step, 8, 9, "Multi-Level Clusters Placement Legalisation")) return TCL_ERROR;
  if (mlclusterslevels[step].empty()) {
    print_error("ERROR: Multi-Level Cluster Levels do not exist - Cannot Dump Multi-Level Clusters!\n");
    return TCL_ERROR;
  }
  int order = 0;
  if (!read_box_run(interp, args, step, order)) return TCL_ERROR;
  // The slack the run starts from, for the record; its outcome does not stop the run.
  if (lgtimingdrivenmodeflag != 0) {
    evaluate_command_words(interp, {"report_TNS"});
    Tcl_ResetResult(interp);
  }
  print_info("INFO: Attempting to run Multi-level Clusters BB Legalisation based on %s\n",
             legalisation_order_text(order));
  const bool ok = legalise_mlclusters_2D(step, order);
  if (drawbuffer) eco_update_drawbuffer();
  return ok ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"legalise_cellgroups", legalise_cellgroups_TCL},
    {"legalise_clustersBBs", legalise_cellgroups_TCL},
    {"legalise_mlclusters", legalise_mlclusters_TCL},
});

}  // namespace
