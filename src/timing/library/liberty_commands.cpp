// Commands of the timing library: load_lib / read_lib, save_lib / write_lib,
// clear_lib_data and list_library_corners.
#include "timing/library/liberty_commands.h"

#include <string>
#include <vector>

#include "io/lef_commands.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/file_lists.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/liberty_parser.h"
#include "timing/library/timing_library.h"

namespace {

const char* const loadlibusage = "{{<filenames> per corner}{...}} ?-errors?";
const char* const savelibusage =
    "<filename> -corner <cornerindex> ?-forcetimeunit <timeunit>? ?-forcecapacitanceunit <capacitanceunit>?";

int load_lib_usage(Tcl_Interp* interp, Tcl_Obj* const objv[]) {
  print_one_attr(0, COLOUR_ERROR);
  Tcl_WrongNumArgs(interp, 1, objv, loadlibusage);
  print_one_attr(0, COLOUR_RESET);
  return TCL_ERROR;
}

int load_lib_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, loadlibusage);
  if (libloaded == 1) {
    print_error(
        "ERROR: LIB design data Exist in Memory!\nLoading a new LIB file requires clearing any loaded LEF, LIB, "
        "VERILOG, DEF, SDF and STA design data.");
    printf("\n");
    return TCL_ERROR;
  }
  if (objc < 2 || objc > 3) return load_lib_usage(interp, objv);
  // Error reports are always printed; -errors is accepted for compatibility.
  (void)args.has("-errors");
  lib_parser_debug_flag = 1;

  // One corner per element, each a list of files; a word that names a file is one corner of it.
  std::vector<std::vector<std::string>> corners;
  if (file_exists(Tcl_GetString(objv[1]))) {
    corners.push_back({Tcl_GetString(objv[1])});
  } else {
    int ncorners = 0;
    Tcl_Obj** cornerobjs = nullptr;
    if (Tcl_ListObjGetElements(nullptr, objv[1], &ncorners, &cornerobjs) != TCL_OK)
      return load_lib_usage(interp, objv);
    corners.resize(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) {
      const int named = filenames_of_argument(cornerobjs[i], corners[size_t(i)],
                                              "ERROR: Could not determine filename from TCL List.");
      if (named < 0) return load_lib_usage(interp, objv);
      if (named == 0) {
        printf("\n");
        return TCL_ERROR;
      }
    }
  }
  if (!load_liberty_library(corners)) return TCL_ERROR;
  return TCL_OK;
}

int save_lib_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, savelibusage);
  if (objc != 4 && objc != 6 && objc != 8) {
    args.usage();
    return TCL_ERROR;
  }
  if (!args.has("-corner")) {
    print_one_attr(0, COLOUR_ERROR);
    args.usage();
    print_one_attr(0, COLOUR_RESET);
    return TCL_ERROR;
  }
  if (libloaded != 1 || !timinghash_exists()) {
    print_error("ERROR: No Timing Library Loaded!\n");
    return TCL_ERROR;
  }
  int corner = 0;
  if (!args.int_after("-corner", corner, "ERROR: Invalid Corner! -corner needs the index of a loaded corner.\n"))
    return TCL_ERROR;
  if (corner < 0 || corner >= int(libcornerscount)) {
    print_error("ERROR: Invalid Corner %d! The library has %d corner(s).\n", corner, int(libcornerscount));
    return TCL_ERROR;
  }
  int forcedtime = timeunit, forcedcap = capacitanceunit;
  if ((args.has("-forcetimeunit") && !args.int_after("-forcetimeunit", forcedtime)) ||
      (args.has("-forcecapacitanceunit") && !args.int_after("-forcecapacitanceunit", forcedcap))) {
    args.usage();
    return TCL_ERROR;
  }
  const int savedtime = timeunit, savedcap = capacitanceunit;
  timeunit = forcedtime;
  capacitanceunit = forcedcap;
  const int rc = write_timinghash_to_file(args.word(1), corner);
  timeunit = savedtime;
  capacitanceunit = savedcap;
  return rc == 0 ? TCL_OK : TCL_ERROR;
}

int clear_lib_data_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, nullptr);
  if (!args.count_between(1, 1)) return TCL_ERROR;
  clear_liberty_library_data();
  if (lefloaded) {
    print_warning("WARNING: LEF Data Exists in Memory. To also clear LEF Data, use clear_design_data -lef.");
    printf("\n");
  } else if (library.libhash.built()) {
    library.libhash.clear();
  }
  libloaded = 0;
  return TCL_OK;
}

int list_library_corners_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, nullptr);
  if (!args.count_between(1, 1)) return TCL_ERROR;
  dump_libcorners();
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"load_lib", load_lib_TCL},
    {"read_lib", load_lib_TCL},
    {"save_lib", save_lib_TCL},
    {"write_lib", save_lib_TCL},
    {"clear_lib_data", clear_lib_data_TCL},
    {"list_library_corners", list_library_corners_TCL},
});

// A LEF load replaces the cells the timing library was built on and then replays this.
struct reload_builder_registration {
  reload_builder_registration() { set_liberty_reload_builder(build_liberty_reload_command); }
} reloadbuilderregistration;

}  // namespace

Tcl_Obj* build_liberty_reload_command() {
  if (libloaded != 1) return nullptr;
  // Written out rather than left to the list's canonical form, so that every corner keeps its
  // braces on the console: load_lib {{x.lib} {y.lib z.lib}}.
  std::string line = "load_lib {";
  bool firstcorner = true;
  for (const auto& files : libfilenames) {
    if (files.empty() || files[0].empty()) continue;
    if (!firstcorner) line += ' ';
    firstcorner = false;
    line += '{';
    bool firstfile = true;
    for (const auto& f : files) {
      if (f.empty()) continue;
      if (!firstfile) line += ' ';
      firstfile = false;
      // Each file element is read back as a list whose first word is the name, so a name with
      // blanks or braces travels quoted twice; a plain name stays as it is.
      Tcl_Obj* name = Tcl_NewStringObj(f.c_str(), int(f.size()));
      Tcl_Obj* element = Tcl_NewListObj(1, &name);
      Tcl_Obj* quoted = Tcl_NewListObj(1, &element);
      Tcl_IncrRefCount(quoted);
      line += Tcl_GetString(quoted);
      Tcl_DecrRefCount(quoted);
    }
    line += '}';
  }
  line += "}\n\n";
  return Tcl_NewStringObj(line.c_str(), int(line.size()));
}
