// Listings of the timing library for the console: the whole library at a chosen depth, its wire
// loads and templates, one cell or pin for chosen corners, a cell's logic type, constraint arcs
// and flip-flop edge.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/required/sequential_pins.h"

namespace {

bool check_library_loaded() {
  if (libcornerscount != 0) return true;
  print_error("ERROR: No Timing Library Loaded.\n");
  return false;
}

// The library cell of a name, with the command's refusal when it is none.
bool find_cell(const std::string& name, hashref& cell, const char* missing) {
  const int slot = find_libcomponent(name);
  if (slot < 0) {
    print_error(missing, name.c_str());
    return false;
  }
  cell = {hashstring(name, library.librarycompnum()), slot};
  return true;
}

// The corners of a "-corner" list: the first word of each element, each a loaded corner.
// False after the usage answer (no list, an empty list) or the red refusal of an element.
bool read_corners(const CommandArgs& args, std::vector<int>& corners) {
  const int at = args.find("-corner");
  if (at == 0 || at == args.count() - 1) return args.usage_in_red();
  Tcl_Obj** elements = nullptr;
  int n = 0;
  if (Tcl_ListObjGetElements(nullptr, args.obj(at + 1), &n, &elements) != TCL_OK || n == 0) return args.usage_in_red();
  for (int i = 0; i < n; ++i) {
    Tcl_Obj** words = nullptr;
    int w = 0;
    int corner = 0;
    if (Tcl_ListObjGetElements(nullptr, elements[i], &w, &words) != TCL_OK || w == 0 ||
        read_number(words[0], corner) != number_read::ok) {
      print_error("ERROR: TCL Error reading .lib corners\n");
      return false;
    }
    if (corner < 0 || corner >= int(libcornerscount)) {
      print_invalid_corner();
      return false;
    }
    corners.push_back(corner);
  }
  return true;
}

std::vector<int> all_corners() {
  std::vector<int> corners;
  for (int c = 0; c < int(libcornerscount); ++c) corners.push_back(c);
  return corners;
}

// The library cell after "-cell": false after the usage answer (`missing` for no name) or the
// refusal of an unknown cell.
bool cell_after(const CommandArgs& args, const char* missing, std::string& name, hashref& cell) {
  if (!args.string_after("-cell", name, missing)) return args.usage_in_red();
  return find_cell(name, cell, "ERROR: Specified Component %s, does not exist!\n");
}

// The corners of "-corner", or every loaded corner without the switch.
bool corners_or_all(const CommandArgs& args, std::vector<int>& corners) {
  if (!args.has("-corner")) {
    corners = all_corners();
    return true;
  }
  return read_corners(args, corners);
}

// The four whole-library listings without arguments.
template <void (*Dump)(FILE*), bool EmptyLine = false>
int plain_listing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "");
  if (!check_library_loaded()) return TCL_ERROR;
  if (objc != 1) return args.usage_in_red(), TCL_ERROR;
  Dump(stdout);
  if (EmptyLine) printf("\n");
  return TCL_OK;
}

int list_timing_library_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-cells? | ?-corners? | ?-pins? | ?-arccontainers? | ?-arcs?");
  if (!check_library_loaded()) return TCL_ERROR;
  if (objc > 3) return args.usage_in_red(), TCL_ERROR;
  static const char* const names[] = {"-cells", "-corners", "-pins", "-arccontainers", "-arcs"};
  int at[5];
  const int found = findexclusiveparameterindex(objc, objv, names, at, 5);
  if (found > 1 || (found == 0 && objc > 1)) return args.usage(), TCL_ERROR;
  int pins = 1, containers = 1, arcs = 1;
  if (at[0] || at[1]) pins = containers = arcs = 0;
  if (at[2]) containers = arcs = 0;
  if (at[3]) arcs = 0;
  dump_timinglibrary(pins, containers, arcs);
  return TCL_OK;
}

int report_cell_logic_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<cell_name>");
  if (!check_library_loaded()) return TCL_ERROR;
  if (objc != 2) return args.usage_in_red(), TCL_ERROR;
  hashref cell;
  if (!find_cell(args.word(1), cell, "ERROR: Specified Component %s, does not exist!\n")) return TCL_ERROR;
  dump_cell_logic_type(cell.bucket, cell.slot);
  printf("\n");
  return TCL_OK;
}

int list_library_cell_timing_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<librarycellname>");
  if (objc != 2 || args.word(1)[0] == '-') return args.usage(), TCL_ERROR;
  if (!check_library_loaded()) return TCL_ERROR;
  hashref cell;
  if (!find_cell(args.word(1), cell, "ERROR: Specified Library Cell %s, does not exist!\n")) return TCL_ERROR;
  print_divider_line();
  printf("DEBUG: Library Cell (%lu, %d):\n", (unsigned long)cell.bucket, cell.slot);
  dump_cell_logic_type_pins(cell.bucket, cell.slot, 0, nullptr, 1, 1, 1);
  return TCL_OK;
}

int report_cell_timing_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-cell <cell_name> -corner {<corner ids>}");
  if (!check_library_loaded()) return TCL_ERROR;
  if (objc != 5) return args.usage_in_red(), TCL_ERROR;
  std::string name;
  hashref cell;
  if (!cell_after(args, "ERROR: Cell Name was not Defined!\n", name, cell)) return TCL_ERROR;
  if (!args.has("-corner")) {
    dump_cell_logic_type_pins(cell.bucket, cell.slot, 0, nullptr, 1, 1, 1);
    return TCL_OK;
  }
  std::vector<int> corners;
  if (!read_corners(args, corners)) return TCL_ERROR;
  dump_cell_logic_type_pins(cell.bucket, cell.slot, int(corners.size()), corners.data(), 1, 1, 1);
  return TCL_OK;
}

int report_cell_timing_constraints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-cell <cell_name> -corner {<corner_number>}");
  if (!check_library_loaded()) return TCL_ERROR;
  if (objc != 5) return args.usage_in_red(), TCL_ERROR;
  std::string name;
  hashref cell;
  if (!cell_after(args, "ERROR: Cell Name not Defined!\n", name, cell)) return TCL_ERROR;
  std::vector<int> corners;
  if (!corners_or_all(args, corners)) return TCL_ERROR;
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  if (!t || t->celltype != CELLTYPE_SEQUENTIAL) {
    print_error("No Constrained Pins Exist for Combinational Cell %s.\n", name.c_str());
    return TCL_OK;
  }
  dump_cell_constraints(cell.bucket, cell.slot, int(corners.size()), corners.data());
  printf("\n");
  return TCL_OK;
}

int report_cell_timing_arc_containers_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-cell <cell_name> -corner {<corner ids>}");
  if (!check_library_loaded()) return TCL_ERROR;
  if (objc != 5) return args.usage_in_red(), TCL_ERROR;
  std::string name;
  hashref cell;
  if (!cell_after(args, "ERROR: Cell Name was not Defined!\n", name, cell)) return TCL_ERROR;
  if (!args.has("-corner")) return TCL_OK;
  std::vector<int> corners;
  if (!read_corners(args, corners)) return TCL_ERROR;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  for (int corner : corners) {
    printf("Corner: %lu\n", (unsigned long)corner);
    for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
      printf("pin (%s) {\n", lc->pins[p].name.c_str());
      dump_tarccontainer(cell.bucket, cell.slot, corner, int(p), 1);
      printf("}\n");
    }
  }
  return TCL_OK;
}

int report_pin_timing_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-cell <cell_name> -pin <pinname> -corner {<corner_num>}");
  if (!check_library_loaded()) return TCL_ERROR;
  if (objc != 7) return args.usage_in_red(), TCL_ERROR;
  std::string name, pinname;
  hashref cell;
  if (!cell_after(args, "ERROR: Cell Name not Defined!\n", name, cell)) return TCL_ERROR;
  if (!args.string_after("-pin", pinname, "ERROR: Pin Name was not Defined!\n")) return args.usage_in_red(), TCL_ERROR;
  const int pin = find_libhashpin(cell.bucket, cell.slot, pinname);
  if (pin < 0) {
    print_error("ERROR: No Pin %s Exists in Component's %s Definition.\n", pinname.c_str(), name.c_str());
    return TCL_ERROR;
  }
  std::vector<int> corners;
  if (!corners_or_all(args, corners)) return TCL_ERROR;
  for (int corner : corners) {
    printf("Corner: %d\n", corner);
    dump_component_pin(cell.bucket, cell.slot, corner, pin, 1, 1);
  }
  return TCL_OK;
}

int report_ff_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<ffname> -corner <cornerindex>");
  if (objc != 4 || !args.has("-corner") || args.find("-corner") == objc - 1) return args.usage_in_red(), TCL_ERROR;
  if (!check_library_loaded()) return TCL_ERROR;
  int corner = 0;
  if (read_number(args.obj(args.find("-corner") + 1), corner) != number_read::ok) corner = -1;  // refused below
  if (corner < 0 || corner >= int(libcornerscount)) {
    print_invalid_corner();
    return TCL_ERROR;
  }
  const std::vector<int> positional = args.positionals({"-corner"});
  if (positional.empty()) return args.usage_in_red(), TCL_ERROR;
  const std::string name = args.word(positional[0]);
  hashref cell;
  if (!find_cell(name, cell, "ERROR: Specified Library Cell %s, does not exist!\n")) return TCL_ERROR;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  int type = -1;
  for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
    if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
    type = get_ff_type(cell, corner, int(p));
    break;
  }
  if (type == 0)
    print_info("INFO: FF %s is Positive Edge.\n", name.c_str());
  else if (type == 1)
    print_info("INFO: FF %s is Negative Edge.\n", name.c_str());
  else
    print_info("INFO: FF %s is of Unknown Type.\n", name.c_str());
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"list_timing_structures", plain_listing_TCL<dump_timingstructures>},
    {"list_timing_wireloads", plain_listing_TCL<dump_wireloads>},
    {"list_timing_wireloadtables", plain_listing_TCL<dump_wireloadtables, true>},
    {"list_timing_arctemplates", plain_listing_TCL<dump_tarctemplates>},
    {"list_timing_library", list_timing_library_TCL},
    {"report_cell_logic_type", report_cell_logic_type_TCL},
    {"list_library_cell_timing_info", list_library_cell_timing_info_TCL},
    {"report_cell_timing_info", report_cell_timing_info_TCL},
    {"report_cell_timing_constraints", report_cell_timing_constraints_TCL},
    {"report_cell_timing_arc_containers", report_cell_timing_arc_containers_TCL},
    {"report_pin_timing_info", report_pin_timing_info_TCL},
    {"report_ff_type", report_ff_type_TCL},
});

}  // namespace
