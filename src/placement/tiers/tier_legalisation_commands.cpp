// The tier legalisation commands: legalise_components_3D and legalise_MRHC_components_3D
// (2.5D or 3D by the vertical integration mode), and the box forms legalise_cellgroups_3D and
// legalise_mlclusters_3D (3D only).
#include <tcl.h>

#include <string>

#include "placement/legalise/legalisation_args.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "netlist/design/blockages.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/design/placement_state.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/tiers/tier_box_legaliser.h"
#include "placement/tiers/tier_legaliser.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

const char* const ORDER_USAGE = "-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>";
const char* const COMPONENTS_USAGE =
    "-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>\n"
    "-blockagesmethod <0 (Subrow Assignment - SRA) | 1 (Subrow ReAssignment - SRR)>";

// The vertical-integration set-up every tier legaliser needs: the mode (3D only when
// `threedonly`), the tier count, the first tier as the current step and a netlist on it.
bool check_tier_setup(bool threedonly) {
  const char* scope = threedonly ? "3D" : "2.5D/3D";
  if (currentvintegrationmode == VINTEGRATION_2D) {
    print_error(threedonly ? "ERROR: Selected Vertical Integration Mode: 2D - Perform 3D Legalisation only on Vertical "
                             "Integration Mode: 3D.\n"
                           : "ERROR: Selected Vertical Integration Mode: 2D - Perform 2.5D/3D Legalisation only on "
                             "Vertical Integration Mode: 2.5D or 3D.\n");
    return false;
  }
  if (threedonly && currentvintegrationmode == VINTEGRATION_25D) {
    print_error("ERROR: Selected Vertical Integration Mode: 2.5D - Perform 3D Legalisation only on Vertical "
                "Integration Mode: 3D.\n");
    return false;
  }
  if (tiersnum < 2) {
    print_error("ERROR: Uninitialised Vertical Integration Tiers Number: %d.\n", tiersnum);
    return false;
  }
  if (currentflowstep != initialtierindex) {
    print_error("ERROR: Perform %s Legalisation only on Tier: %d.\n", scope, initialtierindex);
    return false;
  }
  // The tier legalisers follow the netlist's nets; a placement read from DEF alone has none.
  if (verilogloaded[initialtierindex] != 1) {
    print_error("ERROR: No Design Information Loaded For the Current Tier.\n Please load VERILOG Netlist or DEF!\n");
    return false;
  }
  return true;
}

// "-order" as the second word: false after the usage or the reading error.
bool read_order_second(const CommandArgs& args, int& order) {
  if (args.find("-order") != 1) return args.usage();
  return read_legalisation_order(args, order);
}

// Rows of every tier that has none (with its blockages when asked), and the tier's cells in
// the 3D display list.
void prepare_tier_rows(bool blockages) {
  const int t0 = initialtierindex;
  for (int j = t0; j < t0 + tiersnum && j < FLOWSTEPNUM; ++j) {
    if (rownum(j) == 0) {
      check_placement_site(j);
      if (create_placement_rows_3D(t0, j) == 0 && blockages) insert_plblockages_to_rows(j);
    }
    if (drawbuffer) append_placed_cells_to_drawbuffer_3D(j);
  }
}

// Every tier reports the first tier's placement state.
void finish_tiers() {
  eco_update_drawbuffer_3D();
  const int t0 = initialtierindex;
  for (int j = t0 + 1; j < t0 + tiersnum && j < FLOWSTEPNUM; ++j) placementstate[j] = placementstate[t0];
}

int legalise_components_3D_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, COMPONENTS_USAGE);
  // Four words are read as far as they go, so that a switch without its value is named.
  if (objc != 5 && objc != 4) return args.usage(), TCL_ERROR;
  if (!check_tier_setup(false)) return TCL_ERROR;
  const int t0 = initialtierindex;
  if (!check_floorplan_initialised(t0, "Components Placement Legalisation")) return TCL_ERROR;
  int order = 0, method = 0;
  if (!read_legalisation_order_and_method(args, order, method)) return TCL_ERROR;
  print_info("INFO: Attempting to perform SRHC and MRHC Components 3D Legalisation based on %s\n", legalisation_order_text(order));
  print_info("INFO: Component Legalisation Blockages Method: %s\n", method == 1 ? "SRR" : "SRA");
  prepare_tier_rows(true);
  if (rownum(t0) == 0) return TCL_ERROR;  // the row maker said why
  // The via budget counts crossings on the pin-level nets of the present placement.
  extract_componenthash_connected_components(CC_GATEOUT, 1, t0);
  extract_componenthashp_connected_components(CC_GATEOUT, t0);
  if (!moduleportsccp[t0]) extract_moduleportsp_connected_components(design[t0].topmodule, t0);
  const bool ok = currentvintegrationmode == VINTEGRATION_3D ? legalise_3D_components(t0, order, method)
                                                             : legalise_2_5D_components(t0, order, method);
  finish_tiers();
  if (!ok) {
    print_error("ERROR: Components Legalisation Failed. Placement and Row Contents Restored.\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

// The placement state the multi-row-height and cell-group forms need, with their refusal.
bool check_state(int lo, int hi, int also, const char* refusal) {
  const int s = placementstate[initialtierindex];
  if ((s >= lo && s <= hi) || s == also) return true;
  print_placement_state_refusal(initialtierindex, refusal);
  return false;
}

int legalise_MRHC_components_3D_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ORDER_USAGE);
  if (objc != 3) return args.usage(), TCL_ERROR;
  if (!check_tier_setup(false)) return TCL_ERROR;
  if (!check_floorplan_initialised(initialtierindex, "Components Placement Legalisation")) return TCL_ERROR;
  if (!check_state(4, 9, 4,
                   "ERROR: Design is NOT in Global Flat Placement State OR Phase II Placement State! Cannot Run "
                   "Component Legalisation at this point.\n"))
    return TCL_ERROR;
  int order = 0;
  if (!read_order_second(args, order)) return TCL_ERROR;
  const int t0 = initialtierindex;
  prepare_tier_rows(true);
  if (rownum(t0) == 0) return TCL_ERROR;  // the row maker said why
  extract_componenthash_connected_components(CC_GATEOUT, 1, t0);
  extract_componenthashp_connected_components(CC_GATEOUT, t0);
  if (!moduleportsccp[t0]) extract_moduleportsp_connected_components(design[t0].topmodule, t0);
  const bool ok = legalise_MRHC_components_tiers(t0, order);
  finish_tiers();
  if (!ok) {
    print_error("ERROR: Multi-Row Height Components Legalisation Failed. Placement and Row Contents Restored.\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

int legalise_cellgroups_3D_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ORDER_USAGE);
  if (objc != 3) return args.usage(), TCL_ERROR;
  if (!check_tier_setup(true)) return TCL_ERROR;
  if (plmodulecellgroups[initialtierindex] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running Clusters BB Placement "
                "Legalisation.\n");
    return TCL_ERROR;
  }
  if (!check_floorplan_initialised(initialtierindex, "Clusters BB Placement Legalisation")) return TCL_ERROR;
  if (!check_state(10, 12, 5,
                   "ERROR: Design is NOT in Global Clustered Placement State! Cannot Run Clusters BB Placement "
                   "Legalisation at this point.\n"))
    return TCL_ERROR;
  int order = 0;
  if (!read_order_second(args, order)) return TCL_ERROR;
  print_info("INFO: Attempting to run Clusters BB Legalisation based on %s\n", legalisation_order_text(order));
  prepare_tier_rows(false);
  if (rownum(initialtierindex) == 0) return TCL_ERROR;  // the row maker said why
  // These forms take no "-timingdriven": a mode left by an earlier command does not carry over.
  if (!read_legalisation_timing_mode(interp, args)) return TCL_ERROR;
  const bool ok = legalise_clusters_3D(initialtierindex, order);
  finish_tiers();
  return ok ? TCL_OK : TCL_ERROR;
}

int legalise_mlclusters_3D_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ORDER_USAGE);
  if (objc != 3) return args.usage(), TCL_ERROR;
  if (!check_tier_setup(true)) return TCL_ERROR;
  const int t0 = initialtierindex;
  if (mlclusterslevels[t0].empty()) {
    print_error("ERROR: Multi-level Clusters do NOT exist! You must Extract Multi-level Clusters before running "
                "Multi-level Clusters BB Placement Legalisation.\n");
    return TCL_ERROR;
  }
  if (!check_floorplan_initialised(t0, "Components Placement Legalisation")) return TCL_ERROR;
  if (!check_state(4, 9, 12,
                   "ERROR: Design is NOT in Global Flat Placement State OR Phase II Placement State! Cannot Run "
                   "Component Legalisation at this point.\n"))
    return TCL_ERROR;
  int order = 0;
  if (!read_order_second(args, order)) return TCL_ERROR;
  print_info("INFO: Attempting to perform SRHC and MRHC Components 3D Legalisation based on %s\n", legalisation_order_text(order));
  prepare_tier_rows(false);
  if (rownum(t0) == 0) return TCL_ERROR;  // the row maker said why
  // These forms take no "-timingdriven": a mode left by an earlier command does not carry over.
  if (!read_legalisation_timing_mode(interp, args)) return TCL_ERROR;
  const bool ok = legalise_mlclusters_3D_flat(t0, order);
  finish_tiers();
  return ok ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"legalise_components_3D", legalise_components_3D_TCL},
    {"legalise_MRHC_components_3D", legalise_MRHC_components_3D_TCL},
    {"legalise_cellgroups_3D", legalise_cellgroups_3D_TCL},
    {"legalise_clustersBBs_3D", legalise_cellgroups_3D_TCL},
    {"legalise_mlclusters_3D", legalise_mlclusters_3D_TCL},
});

}  // namespace
