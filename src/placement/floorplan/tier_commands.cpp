// The die-tier commands: the vertical integration mode, the number of tiers, the current tier,
// the via size and bound, and the tier reports.
#include <tcl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "placement/displaylist/drawbuffer_refresh.h"
#include "placement/partitioning/tier_cut.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

const char* const modelines[3] = {"INFO: Current Vertical Integration is 2D (%d).\n",
                                  "INFO: Current Vertical Integration is 2.5D (%d).\n",
                                  "INFO: Current Vertical Integration is 3D (%d).\n"};

void print_mode() { print_info(modelines[currentvintegrationmode], currentvintegrationmode); }

// Refuses in 2D with the command's own line.
bool refuse_2d(const char* message) {
  if (currentvintegrationmode != VINTEGRATION_2D) return false;
  print_error("%s", message);
  return true;
}

// The first tier must hold a design for the per-component reports.
bool first_tier_loaded() {
  if (design_loaded(initialtierindex)) return true;
  print_error("ERROR: No Design Information Loaded For Tier: %d.\n Please load VERILOG Netlist or DEF!\n",
              initialtierindex);
  return false;
}

bool tiers_uninitialised() {
  if (tiersnum >= 2) return false;
  print_warning("WARNING: Uninitialised Vertical Integration Tiers Number: %d.\n", tiersnum);
  return true;
}

int set_vertical_integration_mode_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<Vertical Integration Mode index>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int mode = 0;
  if (!args.int_at(1, mode, "ERROR: TCL Error reading Vertical Integration Mode index.\n")) return TCL_ERROR;
  if (unsigned(mode) > 2) {
    print_error("ERROR: Vertical Integration Mode index must be between 0 and 2.\n");
    return TCL_ERROR;
  }
  if (currentvintegrationmode != VINTEGRATION_2D || mode != VINTEGRATION_2D) {
    // The slots of the old extra tiers are given back empty: they held tiers, not flow steps.
    for (int s = initialtierindex + 1; s < initialtierindex + tiersnum && s < FLOWSTEPNUM; ++s) {
      if (verilogloaded[s] != 1 && defloaded[s] != 1 && sdfloaded[s] != 1) continue;
      print_error("ERROR: VERILOG design data Exist in Memory!\nSetting new Vertical Integration Mode requires "
                  "clearing any loaded VERILOG, DEF, SDF and STA design data.\n");
      print_info("INFO: Clearing VERILOG, DEF, SDF and STA design data of flowstep: %d\n", s);
      if (flowdata[s] == 1) clear_designdata(s);
      reset_design_load_flags(s);
      print_info("INFO: Design Data Removed from Tier: %d.\n", s);
    }
    currentflowstep = initialtierindex;
  }
  currentvintegrationmode = mode;
  initialise_vertical_integration_globals();
  if (mode != VINTEGRATION_2D) {
    print_info("INFO: Current Tier: %d.\n", currentflowstep);
    if (design_loaded(initialtierindex)) init_componenttierhash(componentnum(initialtierindex));
  } else {
    print_info("INFO: Current Flowstep: %d.\n", currentflowstep);
    clear_componenttierhash();
    clear_plcellgrouptier();
  }
  print_mode();
  return TCL_OK;
}

int report_vertical_integration_mode_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_mode();
  return TCL_OK;
}

int set_tiers_number_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<value>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (refuse_2d("ERROR: Selected Vertical Integration Mode: 2D - No tiers exist\n")) return TCL_ERROR;
  if (placementstate[initialtierindex] != PLACEMENT_NODATA) {
    print_one_attr(0, COLOUR_ERROR);
    print_plain("ERROR: Design is in Placement State: ");
    dump_placementstate(initialtierindex);
    print_plain(".\n");
    print_plain("ERROR: Initialise Floorplan is needed! Cannot Set Tiers Number at this point.\n");
    print_one_attr(0, COLOUR_RESET);
    return TCL_ERROR;
  }
  int n = 0;
  if (!args.int_at(1, n, "ERROR: TCL Error reading tiersnumvalue.\n")) return TCL_ERROR;
  if (currentvintegrationmode == VINTEGRATION_25D && n != 2) {
    print_error("ERROR: Selected Vertical Integration Mode: 2.5D - Only 2 Tiers are allowed.\n");
    return TCL_ERROR;
  }
  if (currentvintegrationmode == VINTEGRATION_3D && (n < 2 || n > MAXTIERSNUM)) {
    print_error("ERROR: Selected Vertical Integration Mode: 3D - Tiers Number must be between 2 and %d.\n",
                MAXTIERSNUM);
    return TCL_ERROR;
  }
  print_info("INFO: Setting Vertical Integration Tiers Number to %d.\n", n);
  tiersnum = n;
  return TCL_OK;
}

int report_tiers_number_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (refuse_2d("ERROR: Selected Vertical Integration Mode: 2D - Nothing to report, no tiers exist\n"))
    return TCL_ERROR;
  if (tiers_uninitialised()) return TCL_OK;
  print_info("INFO: Vertical Integration Tiers Number: %d.\n", tiersnum);
  return TCL_OK;
}

int set_tier_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<tier index>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (refuse_2d("ERROR: Selected Vertical Integration Mode: 2D - No tiers exist\n")) return TCL_ERROR;
  int tier = 0;
  if (!args.int_at(1, tier, "ERROR: TCL Error reading tier index.\n")) return TCL_ERROR;
  if (tiersnum < 2) {
    print_error("ERROR: Uninitialised Vertical Integration Tiers Number: %d.\n", tiersnum);
    return TCL_ERROR;
  }
  if (tier < initialtierindex || tier > initialtierindex + tiersnum - 1) {
    print_error("ERROR: Tier index must be between %d and %d.\n", initialtierindex, initialtierindex + tiersnum - 1);
    return TCL_ERROR;
  }
  currentflowstep = tier;
  print_info("INFO: Current Tier: %d.\n", tier);
  defcomponents = sdfnets = 0;
  return TCL_OK;
}

int report_tier_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (currentvintegrationmode == VINTEGRATION_2D) {
    print_plain("ERROR: Obsolete command for 2.5D/3D Vertical Integration Mode!\n");
    return TCL_ERROR;
  }
  print_info("INFO: Current Tier: %d.\n", currentflowstep);
  return TCL_OK;
}

int set_via_size_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-width <widthvalue> -height <heightvalue>");
  if (!args.count_between(5, 5)) return TCL_ERROR;
  double w = 0, h = 0;
  if (!args.double_at(2, w, "ERROR: TCL Error reading viaswidthnumvalue.\n")) return TCL_ERROR;
  if (!args.double_at(4, h, "ERROR: TCL Error reading viasheightnumvalue.\n")) return TCL_ERROR;
  if (!(w > 0) || !(h > 0)) {
    print_error("ERROR: Vias Width and Height must be greater than 0\n");
    return TCL_ERROR;
  }
  print_info("INFO: Setting Via Width, Height to (%lf, %lf).\n", w, h);
  viawidth = w;
  viaheight = h;
  return TCL_OK;
}

// 2D and 2.5D have no vias to bound.
bool refuse_without_vias(const char* what) {
  if (currentvintegrationmode == VINTEGRATION_3D) return false;
  print_error("ERROR: Selected Vertical Integration Mode: %s - Nothing to %s.\n",
              currentvintegrationmode == VINTEGRATION_2D ? "2D" : "2.5D", what);
  return true;
}

int set_vertical_integration_maximum_vias_number_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                     Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<maximum vertical vias number>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (refuse_without_vias("set")) return TCL_ERROR;
  long n = 0;
  if (read_number(objv[1], n) != number_read::ok) {
    print_error("ERROR: TCL Error reading maxviasnumvalue.\n");
    return TCL_ERROR;
  }
  if (n < 0) {
    print_error("ERROR: Maximum Number of Vertical Vias must be greater than 0.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Setting Maximum Number of Vertical Vias to %lld.\n", (long long)n);
  verticalintegrationmaxviasnum = uint64_t(n);
  return TCL_OK;
}

int report_vertical_integration_maximum_vias_number_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                        Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (refuse_without_vias("report")) return TCL_ERROR;
  if (verticalintegrationmaxviasnum == VIASNUMUNSET) {
    print_warning("WARNING: Uninitialised Maximum Vertical Integration Vias Number: %lu.\n",
                  (unsigned long)verticalintegrationmaxviasnum);
    return TCL_OK;
  }
  print_info("INFO: Maximum Vertical Integration Vias Number: %lu.\n", (unsigned long)verticalintegrationmaxviasnum);
  return TCL_OK;
}

int report_nets_across_tiers_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (refuse_2d("ERROR: Selected Vertical Integration Mode: 2D - Nothing to report.\n")) return TCL_ERROR;
  if (!first_tier_loaded()) return TCL_ERROR;
  // The port nets need the pins' table too: borrowed for the listing when no placement made it.
  bool listed = false;
  with_pin_level_nets(initialtierindex, [&] { listed = dump_nets_across_cut(initialtierindex); });
  return listed ? TCL_OK : TCL_ERROR;
}

int report_tier_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-tier <tierindex>?");
  if (objc != 1 && objc != 3) return args.usage(), TCL_ERROR;
  if (refuse_2d("ERROR: Selected Vertical Integration Mode: 2D - Nothing to report, no tiers exist\n"))
    return TCL_ERROR;
  if (!first_tier_loaded()) return TCL_ERROR;
  if (tiers_uninitialised()) return TCL_OK;
  if (objc == 1) {
    for (int t = initialtierindex; t < initialtierindex + tiersnum; ++t) dump_tier_components(t);
    return TCL_OK;
  }
  if (!args.has("-tier")) return args.usage(), TCL_ERROR;
  int tier = 0;
  if (!args.int_after("-tier", tier, "ERROR: TCL Error reading tier parameter\n")) return TCL_ERROR;
  if (tier < initialtierindex || tier > initialtierindex + tiersnum - 1) {
    print_error("ERROR: Specified Tier Index must be between %d and %d!\n", initialtierindex,
                initialtierindex + tiersnum - 1);
    return TCL_ERROR;
  }
  dump_tier_components(tier);
  return TCL_OK;
}

int report_component_tier_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-all | -component {<component1name> <component2name> ... <componentnname>}");
  if (!args.count_between(2, 3)) return TCL_ERROR;
  if (refuse_2d("ERROR: Selected Vertical Integration Mode: 2D - Nothing to report, no tiers exist\n"))
    return TCL_ERROR;
  if (!first_tier_loaded()) return TCL_ERROR;
  const DesignStep& d = design[initialtierindex];
  if (objc == 2 && std::string(args.word(1)) == "-all") {
    d.components.for_each([&](hashref c, auto& slot) {
      print_info("INFO: Component: %s is assigned into Tier: %d\n", slot.name.c_str(), component_tier(c));
    });
    return TCL_OK;
  }
  if (objc != 3 || std::string(args.word(1)) != "-component") return args.usage(), TCL_ERROR;
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, objv[2], &n, &items) != TCL_OK) return args.usage(), TCL_ERROR;
  for (int k = 0; k < n; ++k) {
    int parts = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(interp, items[k], &parts, &words) != TCL_OK) {
      print_error("ERROR: TCL Error reading Component Name at list index %d\n", k);
      return TCL_ERROR;
    }
    const std::string name = Tcl_GetString(items[k]);
    hashref c;
    if (!d.components.find(name, c)) {
      print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
      return TCL_ERROR;
    }
    print_info("INFO: Component: %s is assigned into Tier: %d\n", name.c_str(), component_tier(c));
  }
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"set_vertical_integration_mode", refreshing_tiers<set_vertical_integration_mode_TCL>},
    {"report_vertical_integration_mode", report_vertical_integration_mode_TCL},
    {"set_tiers_number", set_tiers_number_TCL},
    {"report_tiers_number", report_tiers_number_TCL},
    {"set_tier", refreshing_tiers<set_tier_TCL>},
    {"report_tier", report_tier_TCL},
    {"set_via_size", set_via_size_TCL},
    {"set_vertical_integration_maximum_vias_number", set_vertical_integration_maximum_vias_number_TCL},
    {"report_vertical_integration_maximum_vias_number", report_vertical_integration_maximum_vias_number_TCL},
    {"report_nets_across_tiers", report_nets_across_tiers_TCL},
    {"report_tier_components", report_tier_components_TCL},
    {"report_component_tier", report_component_tier_TCL},
});

}  // namespace
