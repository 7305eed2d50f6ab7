// The SET SPICE deck commands: a scenario's strike on its driver (with the cell, or with its
// equivalent-resistance model) and the cells its propagated pulse crossed.
#include <tcl.h>

#include <string>
#include <vector>

#include "analysis/set/set_command_helpers.h"
#include "analysis/set/set_decks.h"
#include "analysis/set/set_scenarios.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/interconnect/decks/spice_deck_args.h"
#include "timing/library/timing_library.h"
#include "timing/reports/timing_guards.h"

namespace {

// The scenario word, the supply and the deck names shared by the two generation decks.
bool generation_deck_words(const CommandArgs& args, int& index, double& vdd, std::string& output, std::string& power,
                           std::string& ground) {
  if (!check_design_loaded() || !check_library_loaded()) return false;
  if (!args.int_at(1, index)) return args.usage(), false;
  if (!args.has("-VDD")) {
    print_error("ERROR: VDD NOT Specified!\n");
    return false;
  }
  if (!args.double_after("-VDD", vdd)) return args.usage(), false;
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Invalid SET Generation Scenario Number!\n");
    return false;
  }
  return spice_deck_names(args, output, power, ground);
}

int save_SET_scenario_model_spice_deck_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<scenarionum> -output <outputfilename> -powernet <powernetname> -groundnet <groundnetname> -VDD "
                   "<VDDvalue> ?-spectre?");
  if (!args.count_between(10, 11)) return TCL_ERROR;
  int index = 0;
  double vdd = 0;
  std::string output, power, ground;
  if (!generation_deck_words(args, index, vdd, output, power, ground)) return TCL_ERROR;
  spice_deck_tables tables;
  create_spicecomponenthash_nets(tables, currentflowstep);
  return saveSETgenerationmodelSPICEdeckfile(tables, output, index, power, vdd, ground, args.has("-spectre"))
             ? TCL_OK
             : TCL_ERROR;
}

int save_SET_scenario_spice_deck_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<scenarionum> -setupsubcircuit {<subcircuitfiles>} -output <outputfilename> -powernet "
                   "<powernetname> -groundnet <groundnetname> -VDD <VDDvalue> ?-include {<includefiles>}? ?-spectre?");
  if (!args.count_between(12, 15)) return TCL_ERROR;
  int index = 0;
  double vdd = 0;
  std::string output, power, ground;
  if (!generation_deck_words(args, index, vdd, output, power, ground)) return TCL_ERROR;
  spice_deck_tables tables;
  std::vector<std::string> files;
  if (!spice_deck_include_files(args, tables, files)) return TCL_ERROR;
  create_spicecomponenthash_nets(tables, currentflowstep);
  return saveSETgenerationSPICEdeckfile(tables, output, index, files, vdd, power, ground, args.has("-spectre"))
             ? TCL_OK
             : TCL_ERROR;
}

int save_SET_scenario_traversed_components_to_spice_deck_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                             Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<scenario index> -setupsubcircuit {<subcircuitfiles>} -powernet <powernetname> -groundnet "
                   "<groundnetname> -output <output file name> -corner <corner index> ?-include {<includefiles>}? "
                   "?-spectre? ?-pwl <\"PWL(...)\">? ?-includewires?");
  if (objc <= 10) return args.usage(), TCL_ERROR;
  if (!check_design_loaded() || !check_library_loaded()) return TCL_ERROR;
  int index = 0;
  if (!args.int_at(1, index, "ERROR: TCL Error reading scenarion index argument.\n")) return TCL_ERROR;
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Invalid SET scenario index specified.\n");
    return TCL_ERROR;
  }
  std::string output, power, ground;
  if (!args.has("-powernet") || !args.has("-groundnet") || !args.has("-output")) return args.usage(), TCL_ERROR;
  if (!spice_deck_names(args, output, power, ground)) return TCL_ERROR;
  if (!args.has("-corner") || args.find("-corner") == objc - 1) {
    print_error("ERROR: Error reading -corner flag\n");
    return TCL_ERROR;
  }
  int corner = 0;
  if (!args.int_after("-corner", corner, "ERROR: TCL Error reading scenarion index argument.\n")) return TCL_ERROR;
  if (!valid_SET_corner(corner)) return TCL_ERROR;
  std::string pwl;
  if (args.has("-pwl") && !args.string_after("-pwl", pwl, "ERROR: No data after -pwl argument.\n")) return TCL_ERROR;
  const bool wires = args.has("-includewires");
  if (wires) print_info("INFO: Including also wire model in the output SPICE deck.\n");
  spice_deck_tables tables;
  std::vector<std::string> files;
  if (!spice_deck_include_files(args, tables, files)) return TCL_ERROR;
  create_spicecomponenthash_nets(tables, currentflowstep);
  const double vdd = operatingconditions[size_t(corner)]->voltage;
  return saveSETscenariotimingpointstoSPICEdeckfile(tables, index, power, ground, output, files, vdd,
                                                    args.has("-spectre"), pwl, wires)
             ? TCL_OK
             : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"save_SET_scenario_spice_deck", save_SET_scenario_spice_deck_TCL},
    {"save_SET_scenario_model_spice_deck", save_SET_scenario_model_spice_deck_TCL},
    {"save_SET_scenario_traversed_components_to_spice_deck", save_SET_scenario_traversed_components_to_spice_deck_TCL},
});

}  // namespace
