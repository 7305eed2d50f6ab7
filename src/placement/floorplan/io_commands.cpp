// The top-level I/O pin commands: automatic placement, one pin at a point, the replay script,
// and the pin layers and pitch multipliers the pin parameters are derived from.
#include <tcl.h>

#include <cstdio>
#include <string>

#include "io/def_reader.h"
#include "io/floorplan_scripts.h"
#include "io/innovus_io_reader.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/toplevel_pins.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_table.h"
#include "placement/displaylist/drawbuffer_refresh.h"
#include "placement/floorplan/io_placement.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int io_place_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "");
  if (!args.count_between(1, 1)) return TCL_ERROR;
  if (!check_lef_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (currentvintegrationmode != 0 && step != 0) {
    print_error("ERROR: Incorrect Tier! I/O Pins must be Placed on Tier %d.\n", 0);
    return TCL_ERROR;
  }
  if (!check_design_loaded()) return TCL_ERROR;
  if (!check_floorplan_initialised(step, "invoking Top-Level I/O Pin Placement")) return TCL_ERROR;
  return place_toplevel_io_pins(step) == 0 ? TCL_OK : TCL_ERROR;
}

int set_port_location_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-coordinate {<x> <y>} <port_name> ?-forcecoordinates?");
  if (objc != 4 && objc != 5) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_floorplan_initialised(step, "specifying Top-Level I/O Pin Placement Locations")) return TCL_ERROR;
  const int at = args.find("-coordinate");
  if (at == 0 || at + 1 >= objc) return args.usage(), TCL_ERROR;
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, objv[at + 1], &n, &items) != TCL_OK || n != 2) return args.usage(), TCL_ERROR;
  double x = 0, y = 0;
  if (read_number(items[0], x) != number_read::ok) {
    print_error("ERROR: TCL Error reading x coordinate\n");
    return TCL_ERROR;
  }
  if (read_number(items[1], y) != number_read::ok) {
    print_error("ERROR: TCL Error reading y coordinate\n");
    return TCL_ERROR;
  }
  if (!coordinate_in_range(x, y)) return TCL_ERROR;
  const int forcedat = args.find("-forcecoordinates");
  if (forcedat > 0 && objc == 4) return args.usage(), TCL_ERROR;
  std::string name;
  for (int i = 1; i < objc; ++i)
    if (i != at && i != at + 1 && i != forcedat) {
      name = args.word(i);
      break;
    }
  if (!processDEFactive)
    print_info("INFO: Attempting to Set the Port Location of Port %s to (%.3f, %.3f)\n", name.c_str(), x, y);
  check_pinlayers_in_liblayerhash();
  pinlayernames_get_parameters();
  moduleportspmhash[step] = design[step].topmodule;
  ensure_port_pin_arrays(step);
  uint64_t port = 0;
  std::string match;
  if (!find_named_toplevel_port(name, step, port, match)) return TCL_ERROR;
  double oldoffset = 0;
  const int oldside = find_pin_in_coresides(port, step, oldoffset);
  if (oldside >= 0) {
    print_warning("WARNING: Port %s is Placed! Will be made floating, in order to attempt to Set its new Port "
                  "Location to (%.3f, %.3f)\n",
                  name.c_str(), x, y);
    remove_pin_from_coresides(oldside, port, step);
  }
  const double W = dieareax[step], H = dieareay[step];
  int side = 0;
  double offset = 0;
  if (forcedat == 0) {
    side = nearest_pin_slot(x, y, step, offset, false);
    if (!processDEFactive) print_info("INFO: Metal Layer Pitch/Offset Quantised Offset is %.3f\n", offset);
    if (!check_pin_slot(side, port, step, offset, 1)) {
      print_error("ERROR: User-Specified Pin Location is Invalid.\n");
      // The port keeps the place it had.
      if (oldside >= 0) insert_pin_to_coresides(oldside, port, step, oldoffset);
      return TCL_ERROR;
    }
  } else {
    side = get_nearest_coreside_to_x_y(x, y, 0, H, W, 0);
    offset = side == SIDE_WEST || side == SIDE_EAST ? y : x;
  }
  insert_pin_to_coresides(side, port, step, offset);
  set_port_pin_record(port, side, offset, step);
  if (!processDEFactive) print_info("INFO: Port %s Placed Successfully.\n", name.c_str());
  if (!moduleportscc[step]) extract_moduleports_connected_components(design[step].topmodule, step);
  return TCL_OK;
}

int load_innovus_io_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<filename>}");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_floorplan_initialised(step, "loading an Innovus I/O Pin Placement File")) return TCL_ERROR;
  check_pinlayers_in_liblayerhash();
  pinlayernames_get_parameters();
  const DesignStep& d = design[step];
  moduleportspmhash[step] = d.topmodule;
  ensure_port_pin_arrays(step);
  // The pins placed before an error stay: the file is applied entry by entry.
  const int rc = processInnovusIO(args.word(1), step);
  if (!moduleportscc[step]) extract_moduleports_connected_components(d.topmodule, step);
  return rc == 0 ? TCL_OK : TCL_ERROR;
}

int save_io_placement_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string file;
  if (!args.one_name(file)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_info("INFO: Saving Top-Level I/O Placement to File: %s\n", file.c_str());
  if (savetopleveliopintcl(file, currentflowstep) != 0) return TCL_ERROR;
  print_info("INFO: Saving Top-Level I/O Pins Complete.\n");
  return TCL_OK;
}

int set_toplevelpinlayers_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<horizontal toplevelpinlayername> <vertical toplevelpinlayername>}");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_lef_loaded()) return TCL_ERROR;
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, objv[1], &n, &items) != TCL_OK || n != 2) return args.usage(), TCL_ERROR;
  const std::string h = Tcl_GetString(items[0]), v = Tcl_GetString(items[1]);
  bool foundh = false, foundv = false;
  for (const std::string* nm : {&h, &v}) {
    hashref r;
    if (!library.liblayerhash.find(*nm, r)) continue;
    if (library.liblayerhash[r].type != LAYER_ROUTING) {
      print_error("ERROR: Specified Layer %s is NOT Declared as a ROUTING Layer!\n", nm->c_str());
      return TCL_ERROR;
    }
    (nm == &h ? foundh : foundv) = true;
  }
  if (!foundh || !foundv) {
    print_error("ERROR: Unable to find Layer %s in Declared Layers!\n", (!foundh ? h : v).c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Setting Top-Level I/O Horizontal Pin Layer to %s\n", h.c_str());
  print_info("INFO: Setting Top-Level I/O Vertical Pin Layer to %s\n", v.c_str());
  pinlayernameh = h;
  pinlayernamev = v;
  return TCL_OK;
}

int set_pitchmultipliers_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "{<vertical pin layer pitch multiplier (x)> <horizontal pin layer pitch multiplier (y)>}");
  if (objc != 2) return args.usage(), TCL_ERROR;
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, objv[1], &n, &items) != TCL_OK || n != 2) return args.usage(), TCL_ERROR;
  int x = 0, y = 0;
  if (read_number(items[0], x) != number_read::ok) {
    print_error("ERROR: TCL Error reading xpitchmultiplier.\n");
    return TCL_ERROR;
  }
  if (read_number(items[1], y) != number_read::ok) {
    print_error("ERROR: TCL Error reading ypitchmultiplier.\n");
    return TCL_ERROR;
  }
  if (x <= 0 || y <= 0) {
    print_error("ERROR: Negative or Zero Pitch Multiplier.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Setting the x and y Pin Metals Pitch Multipliers to (%d, %d).\n", x, y);
  pitchmultiplier[0] = x;
  pitchmultiplier[1] = y;
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"io_place", refreshing_moduleports<io_place_TCL>},
    {"set_port_location", refreshing_moduleports<set_port_location_TCL>},
    {"save_io_placement", save_io_placement_TCL},
    {"load_innovus_io", refreshing_moduleports<load_innovus_io_TCL>},
    {"read_innovus_io", refreshing_moduleports<load_innovus_io_TCL>},
    {"set_toplevelpinlayers", set_toplevelpinlayers_TCL},
    {"set_pitchmultipliers", set_pitchmultipliers_TCL},
});

}  // namespace
