// The power commands: SAIF loading and listing, leakage and switching totals, static
// probabilities and the power listings. They work on the current flow step and library corner 0
// (the "-corner" and "-flowstep" words of their usage texts are accepted and not read).
#include <tcl.h>

#include <string>
#include <vector>

#include "analysis/power/leakage_power.h"
#include "analysis/power/power_reports.h"
#include "analysis/power/power_tables.h"
#include "analysis/power/saif_reader.h"
#include "analysis/power/static_probabilities.h"
#include "analysis/power/switching_power.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/file_lists.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/leakage_library.h"
#include "timing/library/timing_library.h"
#include "timing/reports/timing_guards.h"

namespace {

// The library and corner 0's operating conditions that switching power needs.
bool check_supply_voltage() {
  if (!check_library_loaded()) return false;
  if (operatingconditions.empty() || !operatingconditions[0]) {
    print_error("ERROR: No Operating Conditions for Library Corner 0.\n");
    return false;
  }
  return true;
}

// The loads of switching power: a setup or hold timing table of the current step.
bool check_loads_present() {
  if (switching_loads_table(currentflowstep)) return true;
  print_error("ERROR: No Timing Table (output loads) for the Current Flow Step. Please run compute_delay!\n");
  return false;
}

bool check_levels_present() {
  if (llgatepinhash && llgatepinhash->at_step(currentflowstep)) return true;
  print_error("ERROR: No Logic Levels for the Current Flow Step. Please run extract_levels or compute_delay!\n");
  return false;
}

// "-significant_digits <n>", neither first nor last word; else the usage answer.
bool significant_digits(const CommandArgs& args, int& digits) {
  const int at = args.find("-significant_digits");
  if (at <= 0 || at >= args.count() - 1) return args.usage(), false;
  return args.int_after("-significant_digits", digits, "ERROR: Invalid Number of Significant Digits!\n",
                        {0, 64, "ERROR: Significant Digits must be between 0 and 64!\n"});
}

// The listings' words: a loaded design and their digits.
bool listing_arguments(const CommandArgs& args, int& digits) {
  return args.count_between(3, 5) && check_design_loaded() && significant_digits(args, digits);
}

int load_saif_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<filenames>}");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (verilogloaded[size_t(currentflowstep)] != 1) {
    print_error("ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG Netlist or DEF!\n");
    return TCL_ERROR;
  }
  std::vector<std::string> files;
  const int named = filenames_of_argument(objv[1], files);
  if (named < 0) return args.usage(), TCL_ERROR;
  if (named == 0) return TCL_ERROR;
  // Files read before a failing one stay annotated.
  for (const std::string& f : files)
    if (load_saif_file(f, currentflowstep) != 0) return TCL_ERROR;
  return TCL_OK;
}

int list_saif_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <cornerindex>");
  if (!args.count_between(1, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  return dump_saif_information(currentflowstep) == 1 ? TCL_OK : TCL_ERROR;
}

int report_total_leakage_power_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <cornerindex>");
  if (!args.count_between(1, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_info("INFO: Setting corner to 0.\n");
  if (!check_library_loaded()) return TCL_ERROR;
  ensure_powerdatastructures(currentflowstep);
  print_info("INFO: Leakage Power Unit: %s\n", power_unit_text(leakagepowerunit).c_str());
  uint64_t missing = 0;
  const double total = calculate_total_leakage_power(0, currentflowstep, &missing);
  printf("INFO: Total Leakage Power: %lf\n", total);
  // The total leaves out the components named above.
  return missing ? TCL_ERROR : TCL_OK;
}

int report_total_switching_power_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <cornerindex> -flowstep <flowsepindex>");
  if (!args.count_between(1, 5)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_info("INFO: Setting corner to 0.\n");
  if (!check_supply_voltage() || !check_loads_present()) return TCL_ERROR;
  ensure_powerdatastructures(currentflowstep);
  const uint64_t errors = error_lines_printed();
  const double total = calculate_total_switching_power(0, currentflowstep);
  print_info("INFO: Switching Power Unit: %s\n", power_unit_text(switchingpowerunit).c_str());
  printf("INFO: Total Switching Power: %lf\n", total);
  return error_lines_printed() == errors ? TCL_OK : TCL_ERROR;
}

int compute_gatepin_switching_power_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-gatepin <pinname> -capacitance <output capacitance> -switching_activity <switching activity> "
                   "-vdd <VDD value>");
  if (objc != 9) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  for (const char* sw : {"-gatepin", "-capacitance", "-switching_activity", "-vdd"}) {
    const int at = args.find(sw);
    if (at <= 0 || at >= objc - 1) return args.usage(), TCL_ERROR;
  }
  std::string name;
  double Cl = 0.0, a = 0.0, V = 0.0;
  if (!args.string_after("-gatepin", name) ||
      !args.double_after("-capacitance", Cl, "ERROR: Invalid Capacitance Value!\n") ||
      !args.double_after("-switching_activity", a, "ERROR: Invalid Switching Activity Value!\n") ||
      !args.double_after("-vdd", V, "ERROR: Invalid VDD Value!\n"))
    return TCL_ERROR;
  const DesignStep& d = design[size_t(currentflowstep)];
  hashref g;
  if (!d.gatepins.built() || !d.gatepins.find(name, g)) {
    print_error("ERROR: Pin %s Not Found.\n", name.c_str());
    return TCL_ERROR;
  }
  const double p = calculate_gateping_switching_power(g, currentflowstep, Cl, a);
  if (p < 0.0) return TCL_ERROR;  // not a component pin: said above
  print_info("INFO: Switching Power Unit: %s\n", power_unit_text(switchingpowerunit).c_str());
  printf("INFO: Switching Power for gatepin %s is %lf\n", name.c_str(), V * V * 0.5 * p);
  return TCL_OK;
}

int list_verilog_modules_power_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-flowstep <flowstep index>? -significant_digits <significant digits>");
  int digits = 0;
  if (!listing_arguments(args, digits)) return TCL_ERROR;
  ensure_powerdatastructures(currentflowstep);
  return dump_powermodulehash(currentflowstep, digits) == 1 ? TCL_OK : TCL_ERROR;
}

int list_components_power_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-flowstep <flowstep index>? -significant_digits <significant digits>");
  int digits = 0;
  if (!listing_arguments(args, digits)) return TCL_ERROR;
  ensure_powerdatastructures(currentflowstep);
  print_info("INFO: Setting corner to 0.\n");
  return dump_powercomponenthash(currentflowstep, digits) == 1 ? TCL_OK : TCL_ERROR;
}

int clear_power_data_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-flowstep <flowstep index>");
  if (!args.count_between(1, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!power_tables_exist(currentflowstep)) {
    print_error("ERROR: Power Data Structures have not been intialised!\n");
    return TCL_ERROR;
  }
  clear_power_data_structures(currentflowstep);
  return TCL_OK;
}

int list_static_probabilities_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-flowstep <flowstep index>? -significant_digits <significant digits>");
  int digits = 0;
  if (!listing_arguments(args, digits)) return TCL_ERROR;
  if (!check_library_loaded() || !check_levels_present()) return TCL_ERROR;
  ensure_powerdatastructures(currentflowstep);
  return propagate_PIs_startpoints_static_probabilities(digits, currentflowstep) == 1 ? TCL_OK : TCL_ERROR;
}

int set_static_probability_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-value <probability value> -gatepin <gatepin name> | -all | -startpoints");
  if (!args.count_between(4, 5)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int at = args.find("-value");
  if (at <= 0 || at >= objc - 1) return args.usage(), TCL_ERROR;
  double p = 0.0;
  // A probability outside 0..1 would make every figure computed from it meaningless.
  if (!args.double_after("-value", p, "ERROR: Invalid Probability Value!\n", {0.0, 1.0})) return TCL_ERROR;
  const int chosen = int(args.has("-gatepin")) + int(args.has("-all")) + int(args.has("-startpoints"));
  if (chosen != 1) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (args.has("-all")) {
    set_all_gatepins_logic_one_probability(step, p);
    return TCL_OK;
  }
  if (args.has("-startpoints")) {
    if (!check_levels_present()) return TCL_ERROR;
    return set_startpoints_logic_one_probability(step, p) == 1 ? TCL_OK : TCL_ERROR;
  }
  std::string name;
  if (!args.string_after("-gatepin", name, "ERROR: No Gatepin Name Specified!\n")) return TCL_ERROR;
  hashref g;
  if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
    print_error("ERROR: Gatepin %s NOT Found!\n", name.c_str());
    return TCL_ERROR;
  }
  set_gatepin_logic_one_probability(g, step, p);
  return TCL_OK;
}

int reset_static_probabilities_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!power_tables_exist(currentflowstep)) {
    print_error("ERROR: Power Data Structures have not been intialised!\n");
    return TCL_ERROR;
  }
  reset_powercomponenthash_static_probabilities(currentflowstep);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"load_saif", load_saif_TCL},
    {"read_saif", load_saif_TCL},
    {"list_verilog_modules_power_info", list_verilog_modules_power_info_TCL},
    {"report_total_leakage_power", report_total_leakage_power_TCL},
    {"list_saif_info", list_saif_info_TCL},
    {"clear_power_data", clear_power_data_TCL},
    {"compute_gatepin_switching_power", compute_gatepin_switching_power_TCL},
    {"report_total_switching_power", report_total_switching_power_TCL},
    {"list_components_power_info", list_components_power_info_TCL},
    {"list_static_probabilities", list_static_probabilities_TCL},
    {"set_static_probability", set_static_probability_TCL},
    {"reset_static_probabilities", reset_static_probabilities_TCL},
});

}  // namespace
