#include "io/lef_commands.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "io/lef_reader.h"
#include "netlist/design/pin_layers.h"
#include "netlist/tables/library_listings.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/named_layer.h"
#include "shell/command_registry.h"
#include "shell/evaluation.h"
#include "shell/file_lists.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/library/lowest_metal.h"

static LibertyReloadBuilder libertyreloadbuilder = nullptr;

LibertyReloadBuilder set_liberty_reload_builder(LibertyReloadBuilder builder) {
  return std::exchange(libertyreloadbuilder, builder);
}

int load_lef_library(Tcl_Interp* interp, std::vector<std::string> files, const char* emptyfiletext) {
  // A timing library loaded without LEF sits on cells its own reader made. It is dropped once
  // the LEF files have loaded and read again onto the LEF cells; a LEF load that fails keeps it.
  struct reload_line {
    Tcl_Obj* obj;
    ~reload_line() {
      if (obj) Tcl_DecrRefCount(obj);
    }
  } reload{libertyreloadbuilder ? libertyreloadbuilder() : nullptr};
  if (reload.obj) Tcl_IncrRefCount(reload.obj);

  // Read into a fresh library, so that a failing file leaves no half-filled tables behind.
  library_data fresh;
  if (load_lef_files(files, fresh, emptyfiletext) != 0) return LEF_LOAD_FAILED;
  if (reload.obj) clear_librarydata();

  std::swap(library, fresh);
  leffilenames = std::move(files);
  lefloaded = 1;

  init_pinnames();
  dump_pinnames();
  sort_libhash_pininfo_by_pinname();

  if (reload.obj) {
    printf("DEBUG: Reloading previously loaded .lib file, after loading LEF...\n%s\n", Tcl_GetString(reload.obj));
    if (!tclwrapeval(interp, reload.obj)) return LEF_RELOAD_FAILED;
  }
  return 0;
}

static int load_lef_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<filenames>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (lefloaded) {
    print_error(
        "ERROR: LEF design data Exist in Memory!\nLoading a new LEF file requires clearing any loaded LEF, LIB, "
        "VERILOG, DEF, SDF and STA design data.\n");
    return TCL_ERROR;
  }
  std::vector<std::string> files;
  const int named = filenames_of_argument(objv[1], files, "ERROR: TCL Error reading filename\n");
  if (named < 0) return args.usage(), TCL_ERROR;
  if (named == 0) return TCL_ERROR;
  if (files.size() > MAXLEFFILES) {
    print_error("ERROR: Too many LEF Files Specified. Supported maximum in current version is %d.\n"
                "Please contact the EDA Tool developers for fixing this problem.\n",
                MAXLEFFILES);
    return TCL_ERROR;
  }
  return load_lef_library(interp, std::move(files), nullptr) == 0 ? TCL_OK : TCL_ERROR;
}

static int set_lefsitename_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<lefsitename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_lef_loaded()) return TCL_ERROR;
  const char* name = args.word(1);
  double w = 0, h = 0;
  if (!lefsite_getsite(name, &w, &h)) {
    print_error("ERROR: Unable to find Site %s in Declared LEF Sites!\n", name);
    return TCL_ERROR;
  }
  print_info("INFO: Setting Core Area Placement LEF Site to %s\n", name);
  plsitename = name;
  return TCL_OK;
}

static int set_layer_as_lowest_metal_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<layername>");
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  if (!check_lef_loaded_short()) return TCL_ERROR;
  hashref layer;
  if (!find_named_layer(name, layer)) return TCL_ERROR;
  print_info("INFO: Setting Lowest Metal Layer to %s.\n", name.c_str());
  lowestmetalh = layer.bucket;
  lowestmetald = layer.slot;
  return TCL_OK;
}

static int list_layer_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<layername>");
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  if (!check_lef_loaded_short()) return TCL_ERROR;
  hashref layer;
  if (!find_named_layer(name, layer)) return TCL_ERROR;
  print_liblayer(layer);
  return TCL_OK;
}

// A listing of the loaded LEF data: no arguments, the guard, then the listing.
template <bool (*loaded)(), auto listing>
static int lef_listing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!loaded()) return TCL_ERROR;
  listing();
  return TCL_OK;
}

static int default_site_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_lef_loaded_short()) return TCL_ERROR;
  double w = 0, h = 0;
  if (!lefsite_getsite(plsitename.c_str(), &w, &h)) {
    print_warning("ERROR: Unable to find Site %s in Declared LEF Sites!\n", plsitename.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Default LEF Site is %s (%.3f x %.3f)\n", plsitename.c_str(), w, h);
  return TCL_OK;
}

static int report_lowest_layer_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_lef_loaded_short()) return TCL_ERROR;
  const hashref layer{lowestmetalh, lowestmetald};
  // A choice made for a library that has since been replaced names nothing.
  if (lowestmetalh == 0 || !library.liblayerhash.valid(layer)) {
    print_info("INFO: Lowest Metal Layer is NOT Defined.!\n");
    return TCL_OK;
  }
  const liblayer_record& L = library.liblayerhash[layer];
  print_divider_line();
  print_info("INFO: Lowest Metal Layer %s.\n", library.liblayerhash.name(layer).c_str());
  printf("Width: %.3f\n", L.width);
  printf("RperSQ = %e, CperSQDIST = %e, EdgeCperDIST = %e\n", L.RperSQ, L.CperSQDIST, L.EdgeCperDIST);
  printf("Lowest Metal Via Resistance = %e\n", lowestviaresistance);
  print_liblayer_captable(layer);
  print_divider_line();
  return TCL_OK;
}

static void print_pin_layer_parameters() {
  print_info("INFO: x and y Pin Metals Pitch Multipliers are (%d, %d)\n", pitchmultiplier[0], pitchmultiplier[1]);
  print_info("INFO: Top-Level I/O Horizontal Pin Layer %s, Minimum y Pin Spacing, Pin Offset: (%.3f, %.3f)\n",
             pinlayernameh.c_str(), minimumpinspacingincoreside[1], pinoffset[1]);
  print_info("INFO: Vertical Sides (W, E) Pin Width, Height = (%.3f, %.3f)\n", pinsize[1], pinheight[1]);
  print_info("INFO: Horizontal Pin Layer %s Effective Pitch: %.3f\n", pinlayernameh.c_str(),
             minimumpinspacingincoreside[1] + pinsize[1]);
  print_info("INFO: Top-Level I/O Vertical Pin Layer %s, Minimum x Pin Spacing, Pin Offset: (%.3f, %.3f)\n",
             pinlayernamev.c_str(), minimumpinspacingincoreside[0], pinoffset[0]);
  print_info("INFO: Horizontal Sides (S, N) Pin Width, Height = (%.3f, %.3f)\n", pinsize[0], pinheight[0]);
  print_info("INFO: Vertical Pin Layer %s Effective Pitch: %.3f\n", pinlayernamev.c_str(),
             minimumpinspacingincoreside[0] + pinsize[0]);
}

static int default_layers_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  pinlayernames_get_parameters();
  print_pin_layer_parameters();
  return TCL_OK;
}

static int reset_layers_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  plioparametersexist = 0;
  plionamesinleffile = 0;
  check_pinlayers_in_liblayerhash();
  lowestpinmetalsWARNING = 0;
  pinlayernames_get_parameters();
  print_pin_layer_parameters();
  return TCL_OK;
}

static int list_library_cell_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<librarycellname>");
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  // No library at all is answered like an unknown cell.
  hashref_out cell;
  if (get_libhash_indices(name.c_str(), &cell.bucket, &cell.slot) != 1) {
    print_error("ERROR: Specified Library Cell %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_libcell_info(cell);
  return TCL_OK;
}

static int list_library_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-pinshapes?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  const bool pinshapes = objc == 2;
  if (pinshapes && strcmp(args.word(1), "-pinshapes") != 0) return args.usage(), TCL_ERROR;
  if (!check_lef_loaded()) return TCL_ERROR;
  dump_liblayerhash();
  if (pinshapes) dump_libhash_pinshapes();
  else dump_libhash();
  return TCL_OK;
}

static const CommandRegistrar registrar({
    {"load_lef", load_lef_TCL},
    {"read_lef", load_lef_TCL},
    {"set_lefsitename", set_lefsitename_TCL},
    {"set_layer_as_lowest_metal", set_layer_as_lowest_metal_TCL},
    {"list_layer", list_layer_TCL},
    {"list_layers", lef_listing_TCL<check_lef_loaded_short, dump_liblayerhash>},
    {"list_sites", lef_listing_TCL<check_lef_loaded_short, dump_lefsites>},
    {"default_site_info", default_site_info_TCL},
    {"report_lowest_layer_info", report_lowest_layer_info_TCL},
    {"default_layers_info", default_layers_info_TCL},
    {"reset_layers_info", reset_layers_info_TCL},
    {"report_lowest_pin_metals", lef_listing_TCL<check_lef_loaded_short, get_lef_lowest_pin_metals>},
    {"list_library_cell_info", list_library_cell_info_TCL},
    {"list_library_info", list_library_info_TCL},
    {"list_library_pinnames", lef_listing_TCL<check_lef_loaded, dump_pinnames>},
});
