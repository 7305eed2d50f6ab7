// The blockage, fixed-component and location commands, and the choice of the point of a cell
// that the net measures use.
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "io/def_reader.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/displaylist/drawbuffer_refresh.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "netlist/design/floorplan_guards.h"
#include "io/floorplan_scripts.h"
#include "netlist/design/fptree.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/design/placement_state.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/tiers/tier_wirelength.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/netlist_edit_queues.h"

int placementlocationreference = 1;

namespace {

// A cell at (x, y) of w x h reaches beyond the core. The edges are sums of decimal lengths in
// floating point (a cell in the top row of a 168-row core of 1.4 um rows ends at 235.20000000000002
// against a core height of 235.19999999999999): a reach below a millionth of a micron, far under
// a database unit, is none.
bool outside_core_area(double x, double y, double w, double h, int step) {
  const double t = 1e-6;
  return x < corexoffset[step] - t || y < coreyoffset[step] - t || x + w > corexoffset[step] + coreareax[step] + t ||
         y + h > coreyoffset[step] + coreareay[step] + t;
}

const char* const orientationwords[8] = {"N", "S", "FN", "FS", "W", "E", "FW", "FE"};

// The orientation after -orientation (N when absent): -1 after the refusal.
int read_orientation(const CommandArgs& args) {
  const int at = args.find("-orientation");
  if (at == 0) return 0;
  if (at + 1 >= args.count()) {
    print_error("ERROR: Invalid, or Unspecified Component Orientation!\n");
    return args.usage(), -1;
  }
  const std::string w = args.word(at + 1);
  if (!w.empty() && w[0] == '-') return args.usage(), -1;
  for (int o = 0; o < 8; ++o)
    if (w == orientationwords[o]) return o;
  print_error("ERROR: Invalid Component Orientation!\n");
  return args.usage(), -1;
}

// The numbers of -coordinate {<x> <y>}, or {<x> <y> <tier>} when a tier is asked for: false
// after the usage or the reading error.
bool read_coordinate(const CommandArgs& args, Tcl_Interp* interp, double& x, double& y, long* tier = nullptr) {
  const int at = args.find("-coordinate");
  if (at == 0 || at + 1 >= args.count()) return args.usage();
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, args.obj(at + 1), &n, &items) != TCL_OK || n != (tier ? 3 : 2))
    return args.usage();
  if (read_number(items[0], x) != number_read::ok) {
    print_error("ERROR: TCL Error reading x coordinate\n");
    return false;
  }
  if (read_number(items[1], y) != number_read::ok) {
    print_error("ERROR: TCL Error reading y coordinate\n");
    return false;
  }
  if (tier && read_number(items[2], *tier) != number_read::ok) {
    print_error("ERROR: TCL Error reading tier coordinate\n");
    return false;
  }
  return coordinate_in_range(x, y);
}

// The component named by the last word: false after the usage or the refusal.
bool read_component(const CommandArgs& args, hashref& c, const char* missing) {
  const std::string name = args.word(args.count() - 1);
  if (!name.empty() && name[0] == '-') return args.usage();
  if (!find_component_by_user_name(currentflowstep, name, c)) {
    print_error(missing, name.c_str());
    return false;
  }
  return true;
}

// Rows, their blockages and fixed components, and the CC model, made when first needed.
void ensure_rows_and_model(int step) {
  if (rownum(step) == 0) {
    check_placement_site(step);
    if (create_placement_rows(step) == 0) {
      insert_plblockages_to_rows(step);
      insert_plfixedcomponents_to_rows(step);
    }
  }
  if (!cccomponenthash_exists(step)) extract_componenthash_connected_components(CC_GATEOUT, 1, step);
}

int set_placementlocationreference_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<centre (default) | topleft>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  int choice = 0;
  if (!args.choice_at(1, {"centre", "topleft"}, choice, "the reference")) return TCL_ERROR;
  placementlocationreference = choice == 0 ? 1 : 0;
  print_info(choice == 0 ? "INFO: Setting the Placement Location Reference to Centre.\n"
                         : "INFO: Setting the Placement Location Reference to Top-Left Corner.\n");
  return TCL_OK;
}

int report_placementlocationreference_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info(placementlocationreference == 1 ? "INFO: Placement Location Reference is Centre.\n"
                                             : "INFO: Placement Location Reference is Top-Left Corner.\n");
  return TCL_OK;
}

int list_placement_blockages_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_plblockages(currentflowstep);
  return TCL_OK;
}

int list_fixed_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_plfixedcomponents(currentflowstep);
  return TCL_OK;
}

// The two save commands share everything but their writer and texts.
int save_script(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* start, const char* done,
                int (*writer)(const std::string&, int)) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string file;
  if (!args.one_name(file)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_info(start, file.c_str());
  if (writer(file, currentflowstep) != 0) return TCL_ERROR;
  print_info("%s", done);
  return TCL_OK;
}

int save_fixed_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return save_script(interp, objc, objv, "INFO: Saving Fixed Components Placement to File: %s\n",
                     "INFO: Saving Fixed Components Placement Complete.\n", savefixedcomponentsplacementtcl);
}

int save_placement_blockages_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return save_script(interp, objc, objv, "INFO: Saving Placement Blockages to File: %s\n",
                     "INFO: Saving Placement Blockages Complete.\n", saveplacementblockagestcl);
}

int create_placement_blockage_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-bbox {<minx> <miny> <maxx> <maxy>} ?-name <blockage_name>?");
  if (objc < 3) return args.usage(), TCL_ERROR;
  const int at = args.find("-bbox");
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (at == 0 || at + 1 >= objc || Tcl_ListObjGetElements(interp, objv[at + 1], &n, &items) != TCL_OK || n != 4)
    return args.usage(), TCL_ERROR;
  double v[4];
  static const char* const errors[4] = {"ERROR: TCL Error reading minx coordinate.\n",
                                        "ERROR: TCL Error reading miny coordinate.\n",
                                        "ERROR: TCL Error reading maxx coordinate.\n",
                                        "ERROR: TCL Error reading maxy coordinate.\n"};
  for (int k = 0; k < 4; ++k)
    if (read_number(items[k], v[k]) != number_read::ok) {
      print_error("%s", errors[k]);
      return TCL_ERROR;
    }
  if (v[0] < 0 || v[1] < 0 || v[2] < v[0] || v[3] < v[1]) {
    print_error("ERROR: Invalid Coordinates. Coordinates or Width, Height are negative!\n");
    return TCL_ERROR;
  }
  std::string name;
  const bool named = args.has("-name");
  if (named) {
    const int k = args.find("-name");
    if (k + 1 >= objc) {
      print_error("ERROR: Invalid, or Unspecified Blockage Name!\n");
      return args.usage(), TCL_ERROR;
    }
    name = args.word(k + 1);
    if (!name.empty() && name[0] == '-') return args.usage(), TCL_ERROR;
    print_info("INFO: Attempting to Add a New, Named Placement Blockage, %s, as (%.3f, %.3f)-(%.3f, %.3f).\n",
               name.c_str(), v[0], v[1], v[2] - v[0], v[3] - v[1]);
  } else {
    print_info("INFO: Attempting to Add a New Placement Blockage as (%.3f, %.3f)-(%.3f, %.3f).\n", v[0], v[1],
               v[2] - v[0], v[3] - v[1]);
  }
  const int step = currentflowstep;
  // Tiers share the first tier's core: a blockage of any tier is clipped to it.
  const auto insert = currentvintegrationmode != 0 ? insert_plblockage_3D : insert_plblockage;
  if (!insert(named ? &name : nullptr, step, v[0], v[1], v[2] - v[0], v[3] - v[1])) return TCL_ERROR;
  if (rownum(step) != 0) insert_plblockages_to_rows(step);
  return TCL_OK;
}

int remove_placement_blockage_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-name <blockage_name> | -all");
  if (objc < 2) return args.usage(), TCL_ERROR;
  const bool all = args.has("-all"), named = args.has("-name");
  if (all == named) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (all) {
    clear_plblockages(step);
    return TCL_OK;
  }
  const int k = args.find("-name");
  if (k + 1 >= objc) {
    print_error("ERROR: Invalid, or Unspecified Blockage Name!\n");
    return args.usage(), TCL_ERROR;
  }
  const std::string name = args.word(k + 1);
  if (!name.empty() && name[0] == '-') return args.usage(), TCL_ERROR;
  return remove_plblockage(name, step) ? TCL_OK : TCL_ERROR;
}

int get_placement_blockages_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-all(default)? ?-flowstep <flowstep index>?");
  if (objc > 4) {
    print_error("ERROR: Wrong number of arguments.\n");
    return args.usage(), TCL_ERROR;
  }
  if (!check_netlist_loaded()) return TCL_ERROR;
  int step = currentflowstep;
  const bool all = args.has("-all");
  if (args.has("-flowstep")) {
    if (objc != (all ? 4 : 3)) return args.usage(), TCL_ERROR;
    if (!args.flowstep_after(step)) return TCL_ERROR;
  } else if (objc != (all ? 2 : 1)) {
    return args.usage(), TCL_ERROR;
  }
  if (plblockages[step].empty()) {
    print_error("ERROR: Placement_blockage-structure is empty.\n");
    return TCL_ERROR;
  }
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const plblockages_record& b : plblockages[step])
    Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(b.name.c_str(), -1));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

int set_component_fixed_constraint_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-coordinate {<x> <y> (top-left)} ?-orientation <N | S | E | W | FN | FS | FE | FW>? <componentname>");
  if (objc != 4 && objc != 6) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_floorplan_initialised(step, "specifying Fixed Component Placement Location")) return TCL_ERROR;
  hashref c;
  if (!read_component(args, c, "ERROR: Specified Component %s, does not exist!\n")) return TCL_ERROR;
  double x = 0, y = 0;
  if (!read_coordinate(args, interp, x, y)) return TCL_ERROR;
  const int orientation = read_orientation(args);
  if (orientation < 0) return TCL_ERROR;
  if (!cccomponenthash_exists(step) || CCstate[step] != CC_ALL)
    extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  if (!insert_plfixedcomponent(c, x, y, step)) return TCL_ERROR;
  ComponentRec& r = design[step].components[c];
  r.x = x;
  r.y = y;
  r.orientation = orientation;
  if (rownum(step) == 0) {
    check_placement_site(step);
    if (create_placement_rows(step) == 0) insert_plblockages_to_rows(step);
  }
  if (rownum(step) != 0) insert_plfixedcomponent_to_rows(plfixedcomponents[step].size() - 1, step);
  if (!processDEFactive)
    print_info("INFO: Component %s (%s) Placed and Fixed Successfully.\n", design[step].components.name(c).c_str(),
               library.libhash.name(r.libcell).c_str());
  placementstate[step] = PLACEMENT_MANUAL;
  return TCL_OK;
}

int remove_component_fixed_constraint_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<componentname>");
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_floorplan_initialised(step, "unspecifying Fixed Component Placement Location")) return TCL_ERROR;
  hashref c;
  if (!read_component(args, c, "ERROR: Specified Component %s, does not exist!\n")) return TCL_ERROR;
  return remove_plfixedcomponent(c, step) ? TCL_OK : TCL_ERROR;
}

int set_component_location_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-coordinate {<x> <y>} ?-orientation <N | S | E | W | FN | FS | FE | FW>? <componentname>");
  if (objc < 4) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_floorplan_initialised(step, "specifying Component Placement Locations")) return TCL_ERROR;
  double x = 0, y = 0;
  if (!read_coordinate(args, interp, x, y)) return TCL_ERROR;
  const int orientation = read_orientation(args);
  if (orientation < 0) return TCL_ERROR;
  hashref c;
  if (!read_component(args, c, "ERROR: Specified Component Name %s does not exist!\n")) return TCL_ERROR;
  ensure_rows_and_model(step);
  const bool given = args.has("-orientation");
  if (!processDEFactive) {
    print_info("INFO: Setting the Component Location of Component %s to (%.3f, %.3f)%s%s\n",
               design[step].components.name(c).c_str(), x, y, given ? ", Orientation: " : "",
               given ? orientationwords[orientation] : "");
  }
  ComponentRec& r = design[step].components[c];
  const libcell_record& cell = library.libhash[r.libcell];
  if (outside_core_area(x, y, cell.width, cell.height, step))
    print_warning("WARNING: Component is Outside of Core Area Bounds!\n");
  r.x = x;
  r.y = y;
  r.orientation = orientation;
  if (cccomponenthash_exists(step)) (*cccomponenthash[step])[c].state = CC_PLACED;
  if (!processDEFactive)
    print_info("INFO: Component %s (%s) Placed Successfully.\n", design[step].components.name(c).c_str(),
               library.libhash.name(r.libcell).c_str());
  placementstate[step] = PLACEMENT_MANUAL;
  return TCL_OK;
}

// A move of one placed cell (and in 3D of its tier) that keeps the connectivity model and the
// wirelength current. In 2.5D a cell keeps the tier it was partitioned to, so the command only
// takes the 2D form there.
int eco_move_cell_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const bool threed = currentvintegrationmode == VINTEGRATION_3D;
  CommandArgs args(interp, objc, objv,
                   threed ? "-coordinate {<x> <y> <z>} ?-orientation <N | S | E | W | FN | FS | FE | FW>? <componentname>"
                          : "-coordinate {<x> <y>} ?-orientation <N | S | E | W | FN | FS | FE | FW>? <componentname>");
  if (objc < 4) {
    if (currentvintegrationmode != VINTEGRATION_25D) args.usage();
    return TCL_ERROR;
  }
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_floorplan_initialised(step, "performing a move cell ECO")) return TCL_ERROR;
  double x = 0, y = 0;
  long tier = 0;
  if (!read_coordinate(args, interp, x, y, threed ? &tier : nullptr)) return TCL_ERROR;
  const int orientation = read_orientation(args);
  if (orientation < 0) return TCL_ERROR;
  hashref c;
  if (!read_component(args, c, "ERROR: Specified Component Name %s does not exist!\n")) return TCL_ERROR;
  ensure_rows_and_model(step);
  const bool given = args.has("-orientation");
  const auto& name = design[step].components.name(c);
  // The status line is overwritten by the next output.
  if (threed)
    print_info("INFO: Setting the Component Location of Component %s to (%.3f, %.3f, %ld)%s%s\x1b[2K\r", name.c_str(),
               x, y, tier, given ? ", Orientation: " : "", given ? orientationwords[orientation] : "");
  else
    print_info("INFO: Setting the Component Location of Component %s to (%.3f, %.3f)%s%s\x1b[2K\r", name.c_str(), x,
               y, given ? ", Orientation: " : "", given ? orientationwords[orientation] : "");
  ComponentRec& r = design[step].components[c];
  const libcell_record& cell = library.libhash[r.libcell];
  if (outside_core_area(x, y, cell.width, cell.height, step))
    print_warning("WARNING: Component is Outside of Core Area Bounds!\n");
  else if (threed && (tier < 0 || tier >= tiersnum))
    print_warning("WARNING: Component tier selection is invalid!\n");
  const double ox = r.x, oy = r.y;
  r.x = x;
  r.y = y;
  r.orientation = orientation;
  if (threed && componenttierhash.exists() && c.bucket < componenttierhash.bucketcount() &&
      c.slot < componenttierhash.depth(c.bucket))
    componenttierhash[c] = int(tier);
  (*cccomponenthash[step])[c].state = CC_PLACED;
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  extract_componenthashp_connected_components(CC_GATEOUT, step);
  if (!moduleportspmhash[step].none() && !moduleportsccp[step])
    extract_moduleportsp_connected_components(design[step].topmodule, step);
  // A tier move changes the vertical spans, which only a full measure sees.
  const double total = threed ? measure_placement_HPWL_3D(step)
                              : compute_placement_connections_cost_HPWL_incremental({c}, {ox}, {oy}, step);
  // Its wires changed length: its drivers and its own outputs are timed again.
  queue_edited_gatepins(step, component_gatepins(c, step));
  const char* cellname = library.libhash.name(r.libcell).c_str();
  if (threed)
    print_info("INFO: Component %s (%s) Moved Successfully to (%.3f, %.3f, %ld).\n", name.c_str(), cellname, x, y,
               tier);
  else
    print_info("INFO: Component %s (%s) Moved Successfully to (%.3f, %.3f)\n", name.c_str(), cellname, x, y);
  print_info("INFO: Current Placement THPWL = %.3f\n", total);
  return TCL_OK;
}

int set_component_row_location_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-row <rowindex> -offset <rowxoffset> <componentname>");
  if (objc < 6) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_floorplan_initialised(step, "specifying Component Placement Locations")) return TCL_ERROR;
  long row = 0;
  if (!args.long_after("-row", row)) return args.usage(), TCL_ERROR;
  if (row < 0) {
    print_error("ERROR: Row Index must be positive!\n");
    return args.usage(), TCL_ERROR;
  }
  double offset = 0;
  if (!args.double_after("-offset", offset)) return args.usage(), TCL_ERROR;
  if (offset < 0) {
    print_error("ERROR: Row X-offset must be positive!\n");
    return args.usage(), TCL_ERROR;
  }
  hashref c;
  if (!read_component(args, c, "ERROR: Specified Component Name %s does not exist!\n")) return TCL_ERROR;
  ensure_rows_and_model(step);
  const DesignStep& d = design[step];
  const auto& name = d.components.name(c);
  print_info("INFO: Setting the Row Location of Component %s to Row: %ld, Row X-offset: %.3f\n", name.c_str(), row,
             offset);
  if (rownum(step) == 0) return TCL_ERROR;
  const double x = std::round(offset / plsite.width) * plsite.width;
  hashref module = d.components[c].module, container = module;
  if (!module.none() && get_physicalcontainer(module, container, step) != 1) container = module;
  double xlimit = corexoffset[step] + coreareax[step];
  if (!container.none()) {
    const plmodule_record& p = plmodule(step, container);
    xlimit = p.x + p.width;
  }
  const libcell_record& cell = library.libhash[d.components[c].libcell];
  const char* cellname = library.libhash.name(d.components[c].libcell).c_str();
  double placedx = 0;
  if (!check_component_insertion_to_row_for_overlaps(uint64_t(row), c.bucket, c.slot, step, x, cell.width, xlimit) &&
      check_component_is_placed_in_row(uint64_t(row), c.bucket, c.slot, placedx, step, x)) {
    // Already in the row, but elsewhere than asked: the request was not carried out.
    if (std::fabs(placedx - x) > plsite.width / 2) {
      print_error("ERROR: Component %s Row X-offset Mismatch. Expected at X-offset of %.3f, Placed at %.3f\n",
                  name.c_str(), x, placedx);
      return TCL_ERROR;
    }
    print_info("INFO: Component %s (%s) alread Placed in Row.\n", name.c_str(), cellname);
    return TCL_OK;
  }
  // A row outside the core refuses the insertion with its own ERROR line.
  if (uint64_t(row) >= rownum(step)) {
    insert_component_to_row(uint64_t(row), c.bucket, c.slot, ROWELEMENT_COMPONENT, step, x, cell.width);
    return TCL_ERROR;
  }
  insert_component_to_row(uint64_t(row), c.bucket, c.slot, ROWELEMENT_COMPONENT, step, x, cell.width);
  print_info("INFO: Component %s (%s) Placed Successfully in Row.\n", name.c_str(), cellname);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"set_placementlocationreference", set_placementlocationreference_TCL},
    {"report_placementlocationreference", report_placementlocationreference_TCL},
    {"list_placement_blockages", list_placement_blockages_TCL},
    {"list_fixed_components", list_fixed_components_TCL},
    {"save_fixed_components", save_fixed_components_TCL},
    {"save_placement_blockages", save_placement_blockages_TCL},
    {"create_placement_blockage", refreshing_plblockages<create_placement_blockage_TCL>},
    {"remove_placement_blockage", refreshing_plblockages<remove_placement_blockage_TCL>},
    {"get_placement_blockages", get_placement_blockages_TCL},
    {"set_component_fixed_constraint", set_component_fixed_constraint_TCL},
    {"remove_component_fixed_constraint", remove_component_fixed_constraint_TCL},
    {"set_component_location", set_component_location_TCL},
    {"set_component_row_location", set_component_row_location_TCL},
    {"eco_move_cell", eco_move_cell_TCL},
});

}  // namespace
