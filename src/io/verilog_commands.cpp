// Loading a gate-level Verilog netlist into the current flow step, and clearing it.
#include <tcl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "netlist/design/design_state.h"
#include "io/output_file.h"
#include "io/verilog_reader.h"
#include "io/verilog_reader_mt.h"
#include "io/verilog_writer.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/liberty_loader.h"
#include "shell/command_registry.h"
#include "shell/file_lists.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

int load_verilog_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<filename>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  return load_verilog_netlist(file_name_of(args.obj(1)), currentflowstep) == 0 ? TCL_OK : TCL_ERROR;
}

int load_verilog_MT_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<filename>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  return load_verilog_netlist_MT(file_name_of(args.obj(1)), currentflowstep, maxthreads) == 0 ? TCL_OK : TCL_ERROR;
}

int save_verilog_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  const char* path = args.word(1);
  if (path[0] == '-') return args.usage(), TCL_ERROR;
  OutputFile f;
  if (!f.open(path)) {
    print_error("ERROR: Unable to create file %s, to Write Verilog Netlist.\n", path);
    return TCL_ERROR;
  }
  singlewireprefix = "sngl_w_";
  bussedwireprefix = "bussed_wire_";
  print_info("INFO: Writing Verilog Netlist File: %s\n", path);
  // A file that could not be written to the end is no netlist: say so instead of "Complete".
  if (saveVERILOG(f.get(), design[step].topmodule, step) != 0 || !f.commit("Verilog")) return TCL_ERROR;
  print_info("INFO: Writing Verilog Netlist File Complete.\n");
  return TCL_OK;
}

int clear_design_data_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-lef | -verilog (default)");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  bool lef = false;
  if (objc == 2) {
    if (!strcmp(args.word(1), "-lef")) lef = true;
    else if (strcmp(args.word(1), "-verilog") != 0) return args.usage(), TCL_ERROR;
  }
  const int step = currentflowstep;
  print_info("%s", clearing_design_data_line(step));
  if (lef) {
    // The timing library goes with the cells it mirrors (clear_librarydata calls its clear).
    clear_librarydata();
    lefloaded = 0;
    leffilenames.clear();
    libloaded = 0;
    libfilenames.clear();
    print_info("INFO: LEF/LIB Library Data Removed.\n");
  }
  if (flowdata[step] != 1) return TCL_OK;
  clear_designdata(step);
  // Only this step's load flags and file names go: the other steps keep their designs.
  reset_design_load_flags(step);
  print_info("INFO: Design Data Removed.\n");
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"load_verilog", load_verilog_TCL},
    {"read_verilog", load_verilog_TCL},
    {"load_verilog_MT", load_verilog_MT_TCL},
    {"read_verilog_MT", load_verilog_MT_TCL},
    {"clear_design_data", clear_design_data_TCL},
    {"save_verilog", save_verilog_TCL},
});

}  // namespace
