// The commands that read DEF and write the placement out: load_def (read_def), save_def,
// save_components_DEF_mapping, save_bookshelf, save_practicalformat, the design directories
// (save_design, load_design) and save_components_placement (save_placement).
#include <tcl.h>
#include <unistd.h>

#include <string>

#include "io/bookshelf_writer.h"
#include "io/def_reader.h"
#include "io/def_writer.h"
#include "io/design_directory.h"
#include "io/floorplan_scripts.h"
#include "io/mapped_file.h"
#include "io/practical_writer.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/file_lists.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int load_def_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<filename>} ?-fillrows? ?-forcecoordinates?");
  if (!args.count_between(2, 4)) return TCL_ERROR;
  const std::string path = file_name_of(args.obj(1));
  if (path.empty() || path[0] == '-') return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (defloaded[step] == 1 || sdfloaded[step] == 1) {
    print_error("ERROR: DEF design data Exist in Memory!\nLoading a new DEF file requires clearing any loaded DEF, "
                "SDF and STA design data.\n");
    return TCL_ERROR;
  }
  if (!check_lef_loaded()) return TCL_ERROR;
  return load_def_file(path, step, interp, args.has("-fillrows"), args.has("-forcecoordinates")) == 0 ? TCL_OK
                                                                                                      : TCL_ERROR;
}

// The design and placement checks of the save commands.
bool check_placement_exists(const char* what) {
  if (!check_design_loaded()) return false;
  if (placementstate[currentflowstep] == PLACEMENT_NODATA) {
    print_error("ERROR: No Component Placement Data Exists For the Current Flow Step! Cannot Save %s.\n", what);
    return false;
  }
  return true;
}

int save_def_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-legal? ?-nets? <filename>");
  if (!args.count_between(2, 4)) return TCL_ERROR;
  const bool legal = args.has("-legal"), nets = args.has("-nets");
  if (int(legal) + int(nets) != objc - 2) return args.usage(), TCL_ERROR;
  const std::string path = file_name_of(args.obj(objc - 1), true);
  if (path.empty() || path[0] == '-') return args.usage(), TCL_ERROR;
  if (!check_placement_exists("DEF")) return TCL_ERROR;
  const int step = currentflowstep;
  if (nets && componentnum(step) == 0) {
    print_error("ERROR: No Component Information Exists! Please Review Previous Errors.\n");
    return TCL_ERROR;
  }
  int rc = 0;
  auto write = [&] {
    print_info("INFO: Exporting Placement as DEF File: %s\n", path.c_str());
    rc = saveDEF(path, step, legal, nets);
  };
  if (nets) {
    with_pin_level_nets(step, write);
  } else {
    BorrowedPortTable ports(step, false);
    write();
  }
  if (rc != 0) return TCL_ERROR;
  print_info("INFO: DEF Export Complete.\n");
  return TCL_OK;
}

int save_components_DEF_mapping_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string path;
  if (!args.one_name(path)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_info("INFO: Saving Components DEF Mapping to File: %s\n", path.c_str());
  if (savecomponentsDEFmapping(path, currentflowstep) != 0) return TCL_ERROR;
  print_info("INFO: Saving Components DEF Mapping Complete.\n");
  return TCL_OK;
}

int save_bookshelf_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string base;
  if (!args.one_name(base)) return TCL_ERROR;
  if (!check_placement_exists("BOOKSHELF")) return TCL_ERROR;
  const int step = currentflowstep;
  int rc = 0;
  with_pin_level_nets(step, [&] {
    print_info("INFO: Exporting Placement as BOOKSHELF Files: %s\n", base.c_str());
    rc = saveBOOKSHELF(base, step);
  });
  if (rc != 0) return TCL_ERROR;
  print_info("INFO: BOOKSHELF Export Complete.\n");
  return TCL_OK;
}

int save_practicalformat_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!floorplan_exists(step)) {
    print_error("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before Saving Design Data in "
                "Practical Format.\n");
    return TCL_ERROR;
  }
  if (moduleportspmhash[step].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Saving "
                "Design Data in Practical Format.\n");
    return TCL_ERROR;
  }
  const std::string path = args.word(1);
  if (path.empty() || path[0] == '-') return args.usage(), TCL_ERROR;
  if (rownum(step) == 0) {
    check_placement_site(step);
    if (create_placement_rows(step) == 0) {
      insert_plblockages_to_rows(step);
      insert_plfixedcomponents_to_rows(step);
    }
  }
  if (!cccomponenthash_exists(step) || CCstate[step] == CC_ALL) extract_componenthash_connected_components(CC_GATEOUT, 0, step);
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
  print_info("INFO: Saving Design in Practical Format to File: %s\n", path.c_str());
  if (savepracticalformat(path, step) != 0) return TCL_ERROR;
  print_info("INFO: Saving Design in Practical Format Complete.\n");
  return TCL_OK;
}

int save_design_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<designname>");
  std::string dir;
  if (!args.one_name(dir)) return TCL_ERROR;
  if (!check_lef_loaded() || !check_design_loaded()) return TCL_ERROR;
  if (save_design_directory(dir, currentflowstep) != 0) return TCL_ERROR;
  print_info("INFO: Saving Design Complete.\n");
  return TCL_OK;
}

int load_design_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<designname>");
  std::string dir;
  if (!args.one_name(dir)) return TCL_ERROR;
  if (lefloaded == 1) {
    print_error("ERROR: LEF design data Exist in Memory!\nLoading a Design requires clearing any loaded LEF, DEF, SDF "
                "and STA design data.\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  if (verilogloaded[step] == 1 || defloaded[step] == 1 || sdfloaded[step] == 1) {
    print_error("ERROR: VERILOG design data Exist in Memory!\nLoading a Design requires clearing any loaded VERILOG, "
                "DEF, SDF and STA design data.\n");
    return TCL_ERROR;
  }
  return load_design_directory(interp, dir);
}

int save_components_placement_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string path;
  if (!args.one_name(path)) return TCL_ERROR;
  if (!check_placement_exists("Components Placement")) return TCL_ERROR;
  print_info("INFO: Saving Components Placement to File: %s\n", path.c_str());
  if (savecomponentsplacementtcl(path, currentflowstep) != 0) return TCL_ERROR;
  print_info("INFO: Saving Components Placement Complete.\n");
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"save_design", save_design_TCL},
    {"load_design", load_design_TCL},
    {"save_components_placement", save_components_placement_TCL},
    {"save_placement", save_components_placement_TCL},
    {"save_practicalformat", save_practicalformat_TCL},
    {"save_bookshelf", save_bookshelf_TCL},
    {"load_def", load_def_TCL},
    {"read_def", load_def_TCL},
    {"save_def", save_def_TCL},
    {"save_components_DEF_mapping", save_components_DEF_mapping_TCL},
});

}  // namespace
