// save_gatepin_spice_deck and save_module_spice_deck (write_module_spice_deck): circuit decks of
// the current design for an outside SPICE simulator.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/interconnect/decks/spice_deck_args.h"
#include "timing/interconnect/decks/spice_decks.h"
#include "timing/interconnect/decks/spice_measurements.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/timing_library.h"

// The elements of a list switch; false (after the usage) for a list that does not parse.
bool spice_deck_list_words(const CommandArgs& args, const char* sw, std::vector<std::string>& out) {
  if (!args.has(sw)) return true;
  if (args.list_after(sw, out)) return true;
  args.usage();
  return false;
}

// Reads every subcircuit file; false after its error.
bool spice_deck_read_subcircuits(const CommandArgs& args, spice_deck_tables& tables, std::vector<std::string>& files) {
  std::vector<std::string> names;
  if (!args.has("-setupsubcircuit")) {
    print_error("ERROR: No Subcircuit File Specified!\n");
    return false;
  }
  if (!spice_deck_list_words(args, "-setupsubcircuit", names)) return false;
  if (names.empty()) {
    print_error("ERROR: No Subcircuit File Specified!\n");
    return false;
  }
  for (const std::string& n : names) {
    if (!processSPICE(n, tables)) {
      print_error("ERROR: File %s NOT Found!.\n", n.c_str());
      return false;
    }
    files.push_back(n);
  }
  return true;
}

bool spice_deck_include_files(const CommandArgs& args, spice_deck_tables& tables, std::vector<std::string>& files) {
  std::vector<std::string> includes;
  if (!spice_deck_read_subcircuits(args, tables, files) || !spice_deck_list_words(args, "-include", includes))
    return false;
  files.insert(files.end(), includes.begin(), includes.end());
  return true;
}

// -output, -powernet and -groundnet, each required.
bool spice_deck_names(const CommandArgs& args, std::string& output, std::string& power, std::string& ground) {
  if (!args.string_after("-output", output, "ERROR: Output File NOT Specified!\n")) return false;
  if (!args.string_after("-powernet", power, "ERROR: Power Net NOT Specified!\n")) return false;
  return args.string_after("-groundnet", ground, "ERROR: Ground Net NOT Specified!\n");
}

namespace {

const char* const GATEPINUSAGE =
    "<gatepinname> -setupsubcircuit {<subcircuitfiles>} -output <outputfilename> -powernet <powernetname> -groundnet "
    "<groundnetname> -VDD <VDDvalue> ?-include {<includefiles>}? ?-spectre?";
const char* const MODULEUSAGE =
    "-setupsubcircuit {<subcircuitfiles>} -output <outputfilename> -powernet <powernetname> -groundnet "
    "<groundnetname> ?-module <modulename>? ?-gatepins {<gatepinnames>}? ?-includewires?";

bool timing_library_loaded() {
  if (libcornerscount != 0) return true;
  print_error("ERROR: No Timing Library Loaded.\n");
  return false;
}

int save_gatepin_spice_deck_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GATEPINUSAGE);
  if (!args.count_between(12, 15)) return TCL_ERROR;
  if (!check_design_loaded() || !timing_library_loaded()) return TCL_ERROR;
  if (!args.has("-VDD")) {
    print_error("ERROR: VDD NOT Specified!\n");
    return TCL_ERROR;
  }
  double vdd = 0.0;
  if (!args.double_after("-VDD", vdd)) return args.usage(), TCL_ERROR;
  std::string output, power, ground;
  if (!spice_deck_names(args, output, power, ground)) return TCL_ERROR;
  hashref g;
  if (get_gatepinhash_indices(args.word(1), g, currentflowstep) != 1) {
    print_error("ERROR: Gatepin %s NOT Found!\n", args.word(1));
    return TCL_ERROR;
  }
  spice_deck_tables tables;
  std::vector<std::string> files;
  if (!spice_deck_include_files(args, tables, files)) return TCL_ERROR;
  create_spicecomponenthash_nets(tables, currentflowstep);
  return savegatepinSPICEdeckfile(tables, output, files, g, vdd, power, ground, args.has("-spectre")) ? TCL_OK
                                                                                                     : TCL_ERROR;
}

int save_module_spice_deck_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, MODULEUSAGE);
  if (!args.count_between(9, 14)) return TCL_ERROR;
  if (!check_design_loaded() || !timing_library_loaded()) return TCL_ERROR;
  std::string output, power, ground;
  if (!spice_deck_names(args, output, power, ground)) return TCL_ERROR;
  spice_deck_tables tables;
  std::vector<std::string> files;
  if (!spice_deck_read_subcircuits(args, tables, files)) return TCL_ERROR;
  const DesignStep& d = design[currentflowstep];
  if (!args.has("-module"))
    print_warning("WARNING: Module NOT Specified! Using Top-Level %s as Output SPICE Deck Module.\n",
                  d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule).c_str() : "");
  std::vector<std::string> names;
  if (!spice_deck_list_words(args, "-gatepins", names)) return TCL_ERROR;
  std::vector<hashref> gatepins;
  for (const std::string& n : names) {
    hashref g;
    if (get_gatepinhash_indices(n.c_str(), g, currentflowstep) == 1)
      gatepins.push_back(g);
    else
      print_warning("WARNING: Gatepin %s NOT Found!\n", n.c_str());
  }
  const bool wires = args.has("-includewires");
  if (wires) print_info("INFO: Including also wire model in the output SPICE deck.\n");
  create_spicecomponenthash_nets(tables, currentflowstep, wires);
  return saveSPICEdeckfile(tables, output, power, ground, gatepins, wires) ? TCL_OK : TCL_ERROR;
}

int load_spice_measurements_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  return process_interconnect_spice_measurements(args.word(1), currentflowstep) ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"load_spice_measurements", load_spice_measurements_TCL},
    {"save_gatepin_spice_deck", save_gatepin_spice_deck_TCL},
    {"save_module_spice_deck", save_module_spice_deck_TCL},
    {"write_module_spice_deck", save_module_spice_deck_TCL},
});

}  // namespace
