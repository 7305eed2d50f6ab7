// report_region_components: the cells whose centre lies in a box of the core, or whose
// rectangle holds a point, as a Tcl list; and the 3D HPWL report, which needs tier placement.
#include <tcl.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "placement/tiers/tier_wirelength.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

bool read_double(Tcl_Obj* word, double& out) { return read_number(word, out) == number_read::ok; }

int report_region_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-from <x, y> ?-width <width> -height <height>?", SwitchCheck::none);
  if (objc != 3 && objc != 7) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (placementstate[step] == PLACEMENT_NODATA) {
    print_one_attr(0, COLOUR_ERROR);
    print_plain("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_plain(".\n");
    print_one_attr(0, COLOUR_RESET);
    return TCL_ERROR;
  }
  if (args.find("-from") != 1) {
    print_error("ERROR: from point parameter NOT specified!\n");
    return TCL_ERROR;
  }
  const bool haswidth = args.has("-width"), hasheight = args.has("-height");
  if (haswidth != hasheight) {
    print_error("ERROR: Both width and height parameters NOT specified!\n");
    return TCL_ERROR;
  }
  const std::string from = args.word(2);
  const size_t comma = from.rfind(',');
  if (comma == std::string::npos) {
    print_error("ERROR: from position parameter is not specified as <x, y> .\n");
    return TCL_ERROR;
  }
  double x = 0, y = 0;
  Tcl_Obj* xtext = Tcl_NewStringObj(from.c_str(), int(comma));
  Tcl_Obj* ytext = Tcl_NewStringObj(from.c_str() + comma + 1, -1);
  Tcl_IncrRefCount(xtext);
  Tcl_IncrRefCount(ytext);
  const bool xread = read_double(xtext, x), yread = read_double(ytext, y);
  Tcl_DecrRefCount(xtext);
  Tcl_DecrRefCount(ytext);
  if (!xread) {
    print_error("ERROR: invalid x coordinate.\n");
    return TCL_ERROR;
  }
  if (!yread) {
    print_error("ERROR: invalid y coordinate.\n");
    return TCL_ERROR;
  }
  // The core spans its offset to its offset plus its size.
  const double x0 = corexoffset[step], y0 = coreyoffset[step];
  const double x1 = x0 + coreareax[step], y1 = y0 + coreareay[step];
  if (x < x0 || x > x1) {
    print_error("ERROR: Starting position x is invalid.\n");
    return TCL_ERROR;
  }
  if (y < y0 || y > y1) {
    print_error("ERROR: Starting position y is invalid.\n");
    return TCL_ERROR;
  }
  double w = 0, h = 0;
  if (haswidth) {
    if (!read_double(objv[4], w)) {
      print_error("ERROR: Specified width is not valid!\n");
      return TCL_ERROR;
    }
    if (!read_double(objv[6], h)) {
      print_error("ERROR: Specified height is not valid!\n");
      return TCL_ERROR;
    }
    if (w < 0 || x + w > x1) {
      print_error("ERROR: Specified width is not valid!\n");
      return TCL_ERROR;
    }
    if (h < 0 || y + h > y1) {
      print_error("ERROR: Specified height is not valid!\n");
      return TCL_ERROR;
    }
  }
  print_info("INFO: Components within specified region or point:\n");
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  uint64_t count = 0;
  if (showgui) {
    // The GUI rebuilds the list under its lock; names are read before it may change again.
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    std::vector<uint64_t> found;
    if (get_components_within_region_using_drawbuffer(found, count, x, y, w, h) != 1) {
      Tcl_DecrRefCount(result);
      return TCL_ERROR;  // the query printed why
    }
    for (uint64_t i : found)
      Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj((*drawbuffer)[i].name.c_str(), -1));
  } else {
    std::vector<hashref> found;
    get_components_within_region_using_componenthash(found, count, step, x, y, w, h);
    for (hashref c : found) {
      const auto& name = design[step].components.name(c);
      Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj(name.c_str(), -1));
    }
  }
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

int report_placement_HPWL_3D_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (currentvintegrationmode == 0) {
    print_error("ERROR: Selected Vertical Integration Mode: 2D - Nothing to report.\n");
    return TCL_ERROR;
  }
  const int fs = initialtierindex;
  if (gatepinnum(fs) == 0) {
    print_error("ERROR: No Netlist Connectivity!\n");
    print_error("ERROR: This may have happened if a DEF File without a NETS Section is used.\n");
    return TCL_ERROR;
  }
  extract_componenthash_connected_components(CC_GATEOUT, 1, fs);
  extract_componenthashp_connected_components(CC_GATEOUT, fs);
  if (!moduleportspmhash[fs].none() && !moduleportsccp[fs])
    extract_moduleportsp_connected_components(design[fs].topmodule, fs);
  print_info("INFO: Current Placement 3D THPWL = %.3f\n", compute_placement_connections_cost_HPWL_3D(fs));
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_region_components", report_region_components_TCL},
    {"report_placement_HPWL_3D", report_placement_HPWL_3D_TCL},
    {"report_HPWL_3D", report_placement_HPWL_3D_TCL},
});

}  // namespace
