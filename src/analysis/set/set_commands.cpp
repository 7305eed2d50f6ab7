// The SET set-up, generation and report commands: particle profiles, scenarios and their case
// analysis, the generation settings, glitch generation, input-SET cubes and the SET listings.
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/set/set_command_helpers.h"
#include "analysis/set/set_cubes.h"
#include "analysis/set/set_generation.h"
#include "analysis/set/set_reports.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/visit_marks.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/decks/spice_measurements.h"
#include "timing/interconnect/simulation/probe_edges.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/reports/timing_guards.h"

bool valid_SET_corner(int corner) {
  if (corner >= 0 && corner < int(libcornerscount) && size_t(corner) < operatingconditions.size() &&
      operatingconditions[size_t(corner)])
    return true;
  print_invalid_corner();
  return false;
}

namespace {

bool valid_corner(int corner) { return valid_SET_corner(corner); }

// A -corner the command cannot do without: present, an integer (else the usage) and a loaded corner.
bool required_corner(const CommandArgs& args, int& corner) {
  if (!args.has("-corner")) {
    print_error("ERROR: Libray Corner NOT Specified!\n");
    return false;
  }
  if (!args.int_after("-corner", corner)) return args.usage(), false;
  return valid_corner(corner);
}

double corner_voltage(int corner) { return operatingconditions[size_t(corner)]->voltage; }

// A scenario index word: a decimal integer.
bool index_word(const CommandArgs& args, int at, int& index) {
  return args.int_at(at, index, "ERROR: TCL Error reading scenario index argument.\n");
}

// ---- profiles ----------------------------------------------------------------------------------

int create_particle_profile_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-name <name> -tdelay <double exponential delay> -tau1 <double exponential tau1> -tau2 <double "
                   "exponential tau2> -q <double exponential q>",
                   SwitchCheck::none);
  if (objc != 11) return args.usage(), TCL_ERROR;
  static const char* const names[] = {"-name", "-tdelay", "-tau1", "-tau2", "-q"};
  static const char* const what[] = {"name", "tdelay value", "tau1 value", "tau2 value", "q value"};
  std::string words[5];
  for (int k = 0; k < 5; ++k) {
    const int at = args.find(names[k]);
    if (at <= 0) {
      print_error("ERROR: %s parameter not specified.\n", names[k]);
      return args.usage(), TCL_ERROR;
    }
    bool followed = at + 1 < objc;
    for (const char* n : names)
      if (followed && std::string(args.word(at + 1)) == n) followed = false;
    if (!followed) {
      print_error("ERROR: %s parameter must be followd by the particle profile %s.\n", names[k], what[k]);
      return args.usage(), TCL_ERROR;
    }
    words[k] = args.word(at + 1);
  }
  double v[4];
  for (int k = 0; k < 4; ++k)
    if (!read_set_value(words[k + 1], v[k], false)) {
      print_error("ERROR: Invalid %s parameter value %s.\n", names[k + 1], words[k + 1].c_str());
      return args.usage(), TCL_ERROR;
    }
  insert_particle_profile(words[0], v[0], v[1], v[2], v[3]);
  print_info("INFO: Particle profile %s has been inserted\n", words[0].c_str());
  return TCL_OK;
}

int delete_particle_profile_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<particle profile name>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (remove_particle_profile(args.word(1)) != 0) {
    print_error("ERROR: Could not delete particle %s.\n", args.word(1));
    return TCL_ERROR;
  }
  print_info("INFO: Particle profile %s has been deleted\n", args.word(1));
  return TCL_OK;
}

int list_particle_profiles_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  print_particle_profiles();
  return TCL_OK;
}

int clear_all_particle_profiles_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (clear_particle_profiles() != 0) return TCL_ERROR;
  print_info("INFO: Particle profiles info have been cleared\n");
  return TCL_OK;
}

int get_particle_profiles_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-all(default)? ?-flowstep <flowstep index>?");
  if (!args.count_between(1, 4)) return TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  const bool all = args.has("-all");
  if (args.has("-flowstep")) {
    if (objc != (all ? 4 : 3)) return args.usage(), TCL_ERROR;
    int step = 0;
    if (!args.int_after("-flowstep", step, "ERROR: TCL Error reading flowstep value.\n",
                        {0, FLOWSTEPNUM - 1, "ERROR: invalid flowstep value.\n"}))
      return args.usage(), TCL_ERROR;
  } else if (objc != (all ? 2 : 1)) {
    return args.usage(), TCL_ERROR;
  }
  if (particleprofiles.empty()) {
    print_error("ERROR: Particleprofiles-structure is empty.\n");
    return TCL_ERROR;
  }
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const auto& p : particleprofiles) Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(p->name.c_str(), -1));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

// ---- scenarios ------------------------------------------------------------------------------------

int load_SET_scenarios_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (process_SET_scenario_file(args.word(1), currentflowstep) != 1) return TCL_ERROR;
  print_info("INFO: SET Scenarios File Loaded Successfully!\n");
  return TCL_OK;
}

int create_SET_scenario_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<driverpinname> ? <receiverpinname> ? -profile <particle profile name> ? <tdelay>n <tau1>p "
                   "<tau2>p <q>",
                   SwitchCheck::none);
  if (!args.count_between(4, 7)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int words = objc - 1;
  const char* driver = args.word(1);
  const char* receiver = nullptr;
  particleprofiles_record* profile = nullptr;
  const int at = args.find("-profile");
  if (at > 0) {
    if (at == objc - 1) {
      print_error("ERROR: No profile specified after -profile parameter\n");
      return TCL_ERROR;
    }
    profile = get_particle_profile(args.word(at + 1));
    if (!profile) {
      print_error("ERROR: Particle %s does not exist\n", args.word(at + 1));
      return TCL_ERROR;
    }
    if (words == 4 || words == 6) receiver = args.word(2);
  } else {
    if (words != 5 && words != 6) return args.usage(), TCL_ERROR;
    const int first = words == 6 ? 3 : 2;
    if (words == 6) receiver = args.word(2);
    double v[4];
    for (int k = 0; k < 4; ++k)
      if (!read_set_value(args.word(first + k), v[k], false)) {
        print_error("ERROR: Invalid Double Exponential Current Source Value %s.\n", args.word(first + k));
        return TCL_ERROR;
      }
    // The driver and receiver are checked before a profile is made for them.
    hashref g;
    if (get_gatepinhash_indices(driver, g, currentflowstep) != 1) {
      print_error("ERROR: SET Driver Gatepin %s NOT Found.\n", driver);
      return TCL_ERROR;
    }
    if (receiver && get_gatepinhash_indices(receiver, g, currentflowstep) != 1) {
      print_error("ERROR: SET Receiver Gatepin %s NOT Found.\n", receiver);
      return TCL_ERROR;
    }
    profile = profile_for_characteristics(v[0], v[1], v[2], v[3]);
  }
  return insert_SET_scenario(driver, receiver, profile, currentflowstep) == 1 ? TCL_OK : TCL_ERROR;
}

int clear_SET_scenario_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<scenarioindex>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int index = 0;
  if (!index_word(args, 1, index)) return TCL_ERROR;
  if (!setscenariosexist) {
    print_error("ERROR: SET Scenarios Do NOT Exist!\n");
    return TCL_ERROR;
  }
  return delete_SET_scenario(index) == 1 ? TCL_OK : TCL_ERROR;
}

int list_SET_scenarios_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  return dump_all_SET_scenarios(currentflowstep) ? TCL_OK : TCL_ERROR;
}

int list_SET_scenario_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<scenarioindex>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int index = 0;
  if (!index_word(args, 1, index)) return TCL_ERROR;
  if (!setscenariosexist) {
    print_error("ERROR: SET Scenarios Do NOT Exist!\n");
    return TCL_ERROR;
  }
  return dump_SET_scenario(index, currentflowstep) ? TCL_OK : TCL_ERROR;
}

int clear_SET_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  clear_SET_scenarios();
  return TCL_OK;
}

int get_SET_scenarios_num_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(std::to_string(setscenariossize()).c_str(), -1));
  Tcl_SetObjResult(interp, list);
  fflush(stdout);
  return TCL_OK;
}

// ---- case analysis -----------------------------------------------------------------------------------

int create_SET_scenario_case_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-scenario <scenario index> <0 | 1> {<PI>}");
  if (objc != 5) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const std::string value = args.word(3);
  if (value != "0" && value != "1") {
    print_error("ERROR: Boolean Value must be are 0 or 1.\n");
    return TCL_ERROR;
  }
  if (std::string(args.word(1)) != "-scenario") return args.usage(), TCL_ERROR;
  int index = 0;
  if (!index_word(args, 2, index)) return TCL_ERROR;
  if (index < 0) {
    print_error("ERROR: Scenario Index must be positive.\n");
    return TCL_ERROR;
  }
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(interp, objv[4], &n, &elems) != TCL_OK) {
    print_error("ERROR: Cannot read the gatepin list: %s\n", Tcl_GetStringResult(interp));
    return TCL_ERROR;
  }
  const uint64_t before = error_lines_printed();
  for (int i = 0; i < n; ++i) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(interp, elems[i], &m, &words) != TCL_OK) {
      print_error("ERROR: Cannot read the gatepin list: %s\n", Tcl_GetStringResult(interp));
      return TCL_ERROR;
    }
    if (m == 0) continue;
    insert_constant_gatepin_to_SET_scenario_case_analysis(index, Tcl_GetString(words[0]), value[0], currentflowstep);
  }
  // Constants that could be added stay; the command still fails when one could not.
  return error_lines_printed() == before ? TCL_OK : TCL_ERROR;
}

// "-scenario <index> | -all" of the clear and list forms: 1 one scenario, 2 all, 0 refused.
int scenario_or_all(const CommandArgs& args, int objc, int& index) {
  const bool all = args.has("-all"), one = args.has("-scenario");
  if (all == one) return args.usage(), 0;
  if (all) return objc == 2 ? 2 : (args.usage(), 0);
  if (objc != 3 || !args.int_after("-scenario", index)) return args.usage(), 0;
  return 1;
}

int clear_SET_scenario_case_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-scenario <scenario index> | -all");
  if (!args.count_between(2, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int index = 0;
  const int which = scenario_or_all(args, objc, index);
  if (!which) return TCL_ERROR;
  const uint64_t before = error_lines_printed();
  if (which == 2)
    clear_all_SET_scenarios_case_analysis();
  else
    clear_SET_scenario_case_analysis(index);
  return error_lines_printed() == before ? TCL_OK : TCL_ERROR;
}

int list_SET_scenario_case_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-scenario <scenario index> | -all");
  if (!args.count_between(2, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int index = 0;
  const int which = scenario_or_all(args, objc, index);
  if (!which) return TCL_ERROR;
  if (!setscenariosexist) {
    print_error("ERROR: SET Scenarios Do NOT Exist!\n");
    return TCL_ERROR;
  }
  const int r = which == 2 ? dump_all_SET_scenarios_case_analysis(currentflowstep)
                           : dump_SET_scenario_case_analysis(index, currentflowstep);
  return r == 1 ? TCL_OK : TCL_ERROR;
}

// ---- generation settings ------------------------------------------------------------------------------

int set_SET_generation_pulse_mapping_method_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<0 (old method) | 1 (scaled slews) | 2 (preserving slews) | 3 (linear equation)>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  int method = 0;
  if (!args.int_at(1, method, "ERROR: TCL Error reading newmappingmethod.\n")) return TCL_ERROR;
  static const char* const names[] = {"Old Method", "Scaled slews", "Preserving Slews", "Linear Equation"};
  if (method < 0 || method > 3) return args.usage(), TCL_ERROR;
  generationpulsemappingmethod = method;
  print_info("INFO: Setting SET generation pulse mapping method to %d (%s).\n", method, names[method]);
  return TCL_OK;
}

int set_SET_generation_early_exit_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<1 enabled | 0 disabled>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  int v = 0;
  if (!args.int_at(1, v, "ERROR: TCL Error reading generationearlyexit.\n")) return TCL_ERROR;
  if (v != 0 && v != 1) {
    print_error("ERROR: generationearlyexit must be 0 or 1.\n");
    return TCL_ERROR;
  }
  SETgenerationearlyexit = v;
  print_info("INFO: Setting Early Exit in SET Generation to %d.\n", v);
  return TCL_OK;
}

int set_SET_generation_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-model <DEXP|BIAS> -biascapacitance <bias dependent model capacitance value> -recomb "
                   "<recombination currents value> -fermi <fermi constant value>");
  if (objc != 3 && objc != 9) return args.usage(), TCL_ERROR;
  // Every value is read before any setting changes.
  int model = SETgenerationmodel;
  double values[3] = {bdcscap, recombconstant, fermiconstant};
  static const char* const names[] = {"-biascapacitance", "-recomb", "-fermi"};
  bool given[3] = {false, false, false};
  if (args.has("-model")) {
    const int at = args.find("-model");
    if (at == objc - 1) return args.usage(), TCL_ERROR;
    const std::string m = args.word(at + 1);
    if (m == "DEXP")
      model = 0;
    else if (m == "BIAS")
      model = 1;
    else {
      print_error("ERROR: TCL Error reading model.\n");
      return TCL_ERROR;
    }
  }
  for (int k = 0; k < 3; ++k) {
    const int at = args.find(names[k]);
    if (at <= 0) continue;
    if (at == objc - 1) return args.usage(), TCL_ERROR;
    const double v = convert_spice_values_to_double(args.word(at + 1));
    if (!std::isfinite(v)) {
      print_error("ERROR: Invalid %s value %s.\n", names[k], args.word(at + 1));
      return TCL_ERROR;
    }
    values[k] = v;
    given[k] = true;
  }
  if (args.has("-model")) {
    SETgenerationmodel = model;
    print_info(model ? "INFO: Set SET generation model to Bias Dependent.\n"
                     : "INFO: Set SET generation model to Double Exponential.\n");
  }
  if (given[0]) bdcscap = values[0], print_info("INFO: Set SET Bias Dependent model Capacitance to %g.\n", bdcscap);
  if (given[1])
    recombconstant = values[1],
    print_info("INFO: Set SET Bias Dependent model Recombination Currents to %g.\n", recombconstant);
  if (given[2]) fermiconstant = values[2], print_info("INFO: Set SET Bias Dependent model Fermi to %g.\n", fermiconstant);
  return TCL_OK;
}

int report_SET_generation_parameters_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (SETgenerationmodel == 1) {
    print_info("INFO: SET generation model is Bias Dependent.\n");
    print_info("INFO: Bias Dependent model Capacitance = %g.\n", bdcscap);
    print_info("INFO: Bias Dependent model Recombination Currents = %g.\n", recombconstant);
    print_info("INFO: Bias Dependent model Fermi = %g.\n", fermiconstant);
  } else {
    print_info("INFO: SET generation model is Double Exponential.\n");
  }
  return TCL_OK;
}

// ---- generation ----------------------------------------------------------------------------------------

int generate_SET_glitch_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-scenario <drivergatepin> <receivergatepin> <tdelay> <tau1> <tau2> <q[negative for negative SET "
                   "generation]> -corner <corner> ?-pulldownresistance <resistance>? ?-pullupresistance <resistance>?",
                   SwitchCheck::none);
  if (objc != 10 && objc != 12) return args.usage(), TCL_ERROR;
  if (!check_library_loaded()) return TCL_ERROR;
  const int at = args.find("-scenario");
  if (at <= 0 || at + 6 >= objc) {
    print_error("ERROR: Scenario NOT Specified!\n");
    return TCL_ERROR;
  }
  if (args.has("-pulldownresistance") && args.has("-pullupresistance")) {
    print_error("ERROR: Both PullUp and PullDown Resistances are specified!\n");
    return TCL_ERROR;
  }
  int corner = 0;
  if (!required_corner(args, corner)) return TCL_ERROR;
  hashref driver, receiver;
  for (int k = 0; k < 2; ++k)
    if (get_gatepinhash_indices(args.word(at + 1 + k), k ? receiver : driver, currentflowstep) != 1) {
      print_error("ERROR: Gatepin %s NOT Found!\n", args.word(at + 1 + k));
      return TCL_ERROR;
    }
  double v[4];
  for (int k = 0; k < 4; ++k)
    if (!read_set_value(args.word(at + 3 + k), v[k], false)) {
      print_error("ERROR: Invalid Double Exponential Current Source Value %s.\n", args.word(at + 3 + k));
      return TCL_ERROR;
    }
  double R = 0.0;
  if (args.has("-pulldownresistance") &&
      !args.double_after("-pulldownresistance", R, "ERROR: TCL Error reading pulldownresistance.\n"))
    return TCL_ERROR;
  if (args.has("-pullupresistance") &&
      !args.double_after("-pullupresistance", R, "ERROR: TCL Error reading pullupresistance.\n"))
    return TCL_ERROR;
  if (!delaylongestgatepinhash.at_step(currentflowstep)) init_delaylongestgatepinhash(currentflowstep);
  const double vdd = corner_voltage(corner);
  return generate_gatepin_SET_glitch(driver, corner, currentflowstep, v[0], v[1], v[2], v[3], 0.5 * vdd, R)
             ? TCL_OK
             : TCL_ERROR;
}

int generate_SET_scenario_glitch_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-scenario <scenario index> | -all ?-req <1 (Lib interpolation) | 2 (Elmore delay)>? -save_pwl "
                   "<folder to save PWL pulse>? ?-save_waveform <folder to save generation pulse>? ?-corner "
                   "<cornerindex>? ?-mappingmethod < 0 | 1 | 2 (default) | 3 >");
  if (objc < 2 || objc > 13) {
    args.usage();
    printf("objc = %d\n", objc);
    return TCL_ERROR;
  }
  if (!check_library_loaded()) return TCL_ERROR;
  int corner = 0;
  if (args.has("-corner")) {
    if (!args.int_after("-corner", corner, "ERROR: TCL Error reading corner argument.\n")) return TCL_ERROR;
  } else {
    print_info("INFO: Setting corner to 0.\n");
  }
  if (!valid_corner(corner)) return TCL_ERROR;
  if (args.has("-scenario") == args.has("-all")) return args.usage(), TCL_ERROR;
  int method = 1;
  if (args.has("-req")) {
    if (args.find("-req") == objc - 1) {
      print_error("ERROR: No req computation mode defined\n");
      return TCL_ERROR;
    }
    int req = 0;
    if (!args.int_after("-req", req)) return args.usage(), TCL_ERROR;
    if (req == 1) {
      print_info("INFO: Req computation mode set to lib interpolation\n");
      method = 0;
    } else if (req == 2) {
      print_info("INFO: Req computation mode set to Elmore Delay\n");
    }
  }
  std::string pwl, waveform;
  if (args.has("-save_pwl") && !args.string_after("-save_pwl", pwl)) {
    print_error("ERROR: folder to fave pwl pulse not specified\n");
    return args.usage(), TCL_ERROR;
  }
  if (args.has("-save_waveform") && !args.string_after("-save_waveform", waveform)) return args.usage(), TCL_ERROR;
  int mapping = generationpulsemappingmethod;
  if (args.has("-mappingmethod")) {
    if (args.find("-mappingmethod") == objc - 1) {
      print_error("ERROR: No mapping method specified after -mappingmethod paremeter\n");
      return args.usage(), TCL_ERROR;
    }
    if (!args.int_after("-mappingmethod", mapping) || mapping < 0 || mapping > 3) {
      print_error("ERROR: Invalid mapping method specified\n");
      return args.usage(), TCL_ERROR;
    }
  }
  int index = 0;
  if (args.has("-scenario") && !args.int_after("-scenario", index)) return args.usage(), TCL_ERROR;
  if (args.has("-mappingmethod")) {
    generationpulsemappingmethod = mapping;
    print_info("INFO: Set generation mapping method to %d\n", mapping);
  }
  if (!delaylongestgatepinhash.at_step(currentflowstep)) init_delaylongestgatepinhash(currentflowstep);
  const double vdd = corner_voltage(corner);
  const int earlyexit = SETgenerationearlyexit;
  const bool restore = !pwl.empty() && earlyexit == 1;
  if (restore) {
    print_warning("WARNING: -save_pwl flag defined, disabling simulator early exit\n");
    SETgenerationearlyexit = 0;
  }
  bool ok;
  if (args.has("-scenario")) {
    currentSETscenarioindex = index;
    ok = generate_scenario_SET_glitch(index, corner, method, waveform.c_str(), pwl.c_str(), 0.5 * vdd,
                                      currentflowstep);
  } else {
    print_info("INFO: Generating all SET scenarios.\n");
    ok = generate_all_SET_scenarios_glitches(corner, method, waveform.c_str(), pwl.c_str(), currentflowstep,
                                             0.5 * vdd);
  }
  if (restore) {
    print_warning("WARNING: Restoring simulator early exit condition\n");
    SETgenerationearlyexit = earlyexit;
  }
  return ok ? TCL_OK : TCL_ERROR;
}

int generate_SET_scenario_custom_glitch_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-scenario <receivergatepin> {t0 v0 t1 v2 ... tn vn} -corner <corner>");
  if (objc != 6) return args.usage(), TCL_ERROR;
  if (!check_design_loaded() || !check_library_loaded()) return TCL_ERROR;
  const int at = args.find("-scenario");
  if (at <= 0 || at + 2 >= objc) {
    print_error("ERROR: Scenario NOT Specified!\n");
    return TCL_ERROR;
  }
  int corner = 0;
  if (!required_corner(args, corner)) return TCL_ERROR;
  const int step = currentflowstep;
  hashref receiver, libcell;
  if (get_gatepinhash_indices(args.word(at + 1), receiver, step) != 1) {
    print_error("ERROR: Gatepin %s NOT found!\n", args.word(at + 1));
    return TCL_ERROR;
  }
  const int pin = get_gatepin_libindices(receiver, libcell, step);
  if (pin < 0 || !library.libhash.valid(libcell)) {
    print_error("ERROR: Cannot Identify Library Cell for Gatepin %s!\n", args.word(at + 1));
    return TCL_ERROR;
  }
  if (library.libhash[libcell].pins[size_t(pin)].direction != LIBPIN_INPUT) {
    print_error("ERROR: Gatepin %s is NOT a Component Input Gatepin!\n", args.word(at + 1));
    return TCL_ERROR;
  }
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[at + 2], &n, &elems) != TCL_OK) return args.usage(), TCL_ERROR;
  if (n == 0 || n % 2) {
    print_error("ERROR: Even number of parameters should be specified as PWL parameters {t0 v0 t1 v1 ... tn vn}!\n");
    return TCL_ERROR;
  }
  std::vector<double> times, volts;
  for (int i = 0; i < n; ++i) {
    const double v = convert_spice_values_to_double(Tcl_GetString(elems[i]));
    if (!std::isfinite(v)) {
      print_error("ERROR: TCL Error reading PWL value at list index %d\n", i);
      return TCL_ERROR;
    }
    (i % 2 ? volts : times).push_back(v);
  }
  for (size_t i = 1; i < times.size(); ++i)
    if (times[i] < times[i - 1]) {
      print_error("ERROR: PWL times must not decrease (list index %d)!\n", int(2 * i));
      return TCL_ERROR;
    }
  if (particleprofiles.empty()) {
    print_error("ERROR: No Particle Profile Exists for the New SET Scenario!\n");
    return TCL_ERROR;
  }
  // The driver: the first pin reached backwards from the receiver.
  hashref_list entries;
  std::vector<int> pins;
  init_gatepinhashv(step);
  gatepin_reachable_components_topmodulemoduleports_gatepins(receiver.bucket, receiver.slot, 0, 1, entries, pins, step);
  reinit_gatepinhashv(step);
  hashref driver;
  if (!entries.empty()) {
    if (pins[0] < 0)
      driver = entries[0];
    else if (get_gatepin_from_component_pin(entries[0], pins[0], driver, step) != 1)
      driver = hashref{};
  }
  if (driver.none()) {
    print_error("ERROR: Driver Gatepin of %s NOT Found!\n", args.word(at + 1));
    return TCL_ERROR;
  }
  if (!delaylongestgatepinhash.at_step(step)) init_delaylongestgatepinhash(step);
  const std::string drivername = design[step].gatepins.name(driver);
  if (insert_SET_scenario(drivername.c_str(), args.word(at + 1), particleprofiles[0].get(), step) != 1)
    return TCL_ERROR;
  int index = -1;
  for (int i = setscenariossize() - 1; i >= 0; --i)
    if (setscenarios[size_t(i)] && setscenarios[size_t(i)]->driver == driver &&
        setscenarios[size_t(i)]->receiver == receiver) {
      index = i;
      break;
    }
  return generate_scenario_SET_custom_glitch(index, times, volts, corner, 0.5 * corner_voltage(corner), step)
             ? TCL_OK
             : TCL_ERROR;
}

// ---- cubes -----------------------------------------------------------------------------------------------

int list_cubes_propagating_input_SETs_to_output_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const char* usage =
      "<gatepin name> -inputSET [<0 (logic-0 static) | 1 (logic-1 static) | 0e (negative SET) | 1e (positive SET) "
      "| dc (don't care)> ...]";
  CommandArgs args(interp, objc, objv, usage);
  if (objc < 4) return args.usage_in_red(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  hashref g, libcell;
  if (get_gatepinhash_indices(args.word(1), g, step) != 1) {
    print_error("ERROR: Gatepin %s NOT Found!\n", args.word(1));
    return TCL_ERROR;
  }
  const int pin = get_gatepin_libindices(g, libcell, step);
  if (pin < 0 || !library.libhash.valid(libcell)) {
    print_error("ERROR: Cannot Identify Library Cell for Gatepin %s!\n", args.word(1));
    return TCL_ERROR;
  }
  const auto& cellpins = library.libhash[libcell].pins;
  if (cellpins[size_t(pin)].direction == LIBPIN_INPUT) {
    print_error("ERROR: Gatepin %s is Component's Input. Output gatepin should be specified!\n", args.word(1));
    return TCL_ERROR;
  }
  std::vector<int> inputpins;
  pce_literal_names names;
  for (size_t p = 0; p < cellpins.size(); ++p)
    if (cellpins[p].direction == LIBPIN_INPUT) inputpins.push_back(int(p)), names.push_back(cellpins[p].name);
  const int at = args.find("-inputSET");
  if (at <= 0) return args.usage_in_red(), TCL_ERROR;
  const int given = objc - at - 1;
  if (given != int(inputpins.size())) {
    print_error("ERROR: Incompatible component's literal count #%d and given vector's literal count #%d!\n",
                int(inputpins.size()), given);
    return TCL_ERROR;
  }
  if (!check_library_loaded()) return TCL_ERROR;
  // The word right after -inputSET belongs to the last input pin.
  std::vector<input_SET> inputs;
  for (int k = 0; k < given; ++k) {
    const std::string w = args.word(objc - 1 - k);
    const int p = inputpins[size_t(k)];
    if (w == "0" || w == "1") {
      inputs.push_back({p, 0, w == "0" ? 1 : 0});
      printf("DEBUG: Pin index = %d, Static SET [%d].\n", p, w == "1");
    } else if (w == "0e" || w == "1e") {
      inputs.push_back({p, 1, w == "1e" ? 1 : 0});
      printf("DEBUG: Pin index = %d, Pulse SET [%d].\n", p, w == "1e");
    } else if (w != "dc") {
      print_error("ERROR: Invalid SET Value.\n");
      return args.usage_in_red(), TCL_ERROR;
    }
  }
  pce_matrix positive, negative;
  const uint64_t before = error_lines_printed();
  const int r = extract_cubes_propagating_input_SETs_to_output(g, CUBES_BOTH, inputs, positive, negative, 0, step);
  if (error_lines_printed() != before) return TCL_ERROR;
  const int n = int(inputpins.size());
  if (r == 0 && !positive.empty()) {
    print_info("INFO: Output Positive SET input cubes: \n");
    dump_positional_cube_matrix(&positive, n, &names);
  } else {
    print_info("INFO: Output Positive SET was NOT generated.\n");
  }
  if (r == 0 && !negative.empty()) {
    print_info("INFO: Output Negative SET input cubes: \n");
    dump_positional_cube_matrix(&negative, n, &names);
  } else {
    print_info("INFO: Output Negative SET was NOT generated.\n");
  }
  return r == 1 && !inputs.empty() && n > MAXPCELITERALS ? TCL_ERROR : TCL_OK;
}

// ---- reports -----------------------------------------------------------------------------------------------

int report_SET_scenario_state_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const char* usage = "-scenario <scenario index> | -all";
  CommandArgs args(interp, objc, objv, usage);
  if (!args.count_between(2, 3)) return TCL_ERROR;
  if (!check_design_loaded() || !check_library_loaded()) return TCL_ERROR;
  if (args.has("-scenario")) {
    int index = 0;
    if (!args.int_after("-scenario", index, "ERROR: TCL Error reading scenario index argument.\n")) return TCL_ERROR;
    if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
      print_error("ERROR: Invalid SET Generation Scenario Number!\n");
      return TCL_ERROR;
    }
    report_SET_scenario_state(index);
    return TCL_OK;
  }
  if (!args.has("-all")) {
    print_error("ERROR: Wrong syntax!\nUsage: report_SET_scenario_state %s\n", usage);
    return TCL_ERROR;
  }
  for (int i = 0; i < setscenariossize(); ++i) report_SET_scenario_state(i);
  return TCL_OK;
}

int report_SET_scenario_timingpoints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<scenarioindex>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int index = 0;
  if (!index_word(args, 1, index)) return TCL_ERROR;
  return dump_SET_scenario_timingpoints_column_formatted(index, "", currentflowstep) ? TCL_OK : TCL_ERROR;
}

int list_SET_scenario_timing_points_to_csv_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<scenarioindex> <filename>");
  if (objc != 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int index = 0;
  if (!index_word(args, 1, index)) return TCL_ERROR;
  if (!dump_SET_scenario_timingpoints_to_csv_file(index, args.word(2), currentflowstep)) return TCL_ERROR;
  print_info("INFO: Saved SET scenario %d timing points to CSV %s\n", index, args.word(2));
  return TCL_OK;
}

int list_gatepin_SET_analysis_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepin name>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  hashref g;
  if (get_gatepinhash_indices(args.word(1), g, currentflowstep) != 1) {
    print_refusal(COLOUR_WARNING, "WARNING: Gatepin %s NOT Found!\n", args.word(1));
    return TCL_ERROR;
  }
  dump_gatepin_setanalysisinfo(g, currentflowstep);
  return TCL_OK;
}

int list_all_gatepins_SET_analysis_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?<filename>? ?-csv?");
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  bool ok;
  if (objc == 2)
    ok = std::string(args.word(1)) == "-csv" ? dump_all_setanalysisinfo_to_csv_file("", step)
                                               : dump_all_setanalysisinfo_column_format(args.word(1), step);
  else if (objc == 3 && std::string(args.word(1)) == "-csv")
    ok = dump_all_setanalysisinfo_to_csv_file(args.word(2), step);
  else if (objc == 3 && std::string(args.word(2)) == "-csv")
    ok = dump_all_setanalysisinfo_to_csv_file(args.word(1), step);
  else if (objc == 1)
    ok = dump_all_setanalysisinfo_column_format("", step);
  else
    return args.usage_in_red(), TCL_ERROR;
  return ok ? TCL_OK : TCL_ERROR;
}

int report_SET_generation_probabilities_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  return dump_gatepins_SET_generation_probability(currentflowstep) ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"create_particle_profile", create_particle_profile_TCL},
    {"delete_particle_profile", delete_particle_profile_TCL},
    {"list_particle_profiles", list_particle_profiles_TCL, ""},
    {"clear_all_particle_profiles", clear_all_particle_profiles_TCL, ""},
    {"get_particle_profiles", get_particle_profiles_TCL},
    {"load_SET_scenarios", load_SET_scenarios_TCL},
    {"create_SET_scenario", create_SET_scenario_TCL},
    {"clear_SET_scenario", clear_SET_scenario_TCL},
    {"list_SET_scenarios", list_SET_scenarios_TCL},
    {"list_SET_scenario", list_SET_scenario_TCL},
    {"clear_SET_info", clear_SET_info_TCL},
    {"get_SET_scenarios_num", get_SET_scenarios_num_TCL},
    {"create_SET_scenario_case_analysis", create_SET_scenario_case_analysis_TCL},
    {"clear_SET_scenario_case_analysis", clear_SET_scenario_case_analysis_TCL},
    {"list_SET_scenario_case_analysis", list_SET_scenario_case_analysis_TCL},
    {"set_SET_generation_pulse_mapping_method", set_SET_generation_pulse_mapping_method_TCL},
    {"set_SET_generation_early_exit", set_SET_generation_early_exit_TCL},
    {"set_SET_generation_parameters", set_SET_generation_parameters_TCL},
    {"report_SET_generation_parameters", report_SET_generation_parameters_TCL, ""},
    {"generate_SET_glitch", generate_SET_glitch_TCL},
    {"generate_SET_scenario_glitch", generate_SET_scenario_glitch_TCL},
    {"generate_SET_scenario_custom_glitch", generate_SET_scenario_custom_glitch_TCL},
    {"list_cubes_propagating_input_SETs_to_output", list_cubes_propagating_input_SETs_to_output_TCL},
    {"report_SET_scenario_state", report_SET_scenario_state_TCL},
    {"report_SET_scenario_timingpoints", report_SET_scenario_timingpoints_TCL},
    {"list_SET_scenario_timing_points_to_csv", list_SET_scenario_timing_points_to_csv_TCL},
    {"list_gatepin_SET_analysis_info", list_gatepin_SET_analysis_info_TCL},
    {"list_all_gatepins_SET_analysis_info", list_all_gatepins_SET_analysis_info_TCL},
    {"report_SET_generation_probabilities", report_SET_generation_probabilities_TCL, ""},
});

}  // namespace
