// The interconnect estimation commands: the AWE moments and poles of a driver's RC net, and
// the pi-model and RC-net responses to a waveform typed by the user (delay and slew, effective
// capacitance, sampled waveforms in files), with an optional Xyce cross-check of the pi model.
#include <tcl.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/design/placement_state.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"
#include "shell/switches.h"
#include "netlist/connectivity/successors.h"
#include "timing/delay/interpolation.h"
#include "timing/delay/load_capacitance.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/awe.h"
#include "timing/interconnect/awe_response.h"
#include "timing/interconnect/decks/rc_crosschecks.h"
#include "timing/interconnect/downstream_capacitance.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/waveform_files.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/interconnect/xyce_deck.h"
#include "timing/library/corner_argument.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"

namespace {

const char* const PIDELAYUSAGE =
    "<cnear> <resistance> <cfar> {<input timepoint1> <input voltage1> <input timepoint2> <input voltage2> ... }  "
    "?-xyce? -corner <corner index> ?-bisection_only?";
const char* const PICEFFUSAGE =
    "<cnear> <resistance> <cfar> {<input timepoint1> <input voltage1> <input timepoint2> <input voltage2> ... } "
    "-timepoints <low_timepoint> <high_timepoint> | -voltages <low_voltage>  <high_voltage>";
const char* const SPEFPWLUSAGE =
    "<gatepin name> {<input timepoint1> <input voltage1> <input timepoint2> <input voltage2> ... } -corner <corner "
    "index> ?-longest (default) | -shortest? -end <endtime> -step <steptime> ?-addpincapacitance?";
const char* const PIPWLUSAGE =
    "(-gatepin <gatepin name> | -pimodel <cnear> <resistance> <cfar>) {<input timepoint1> <input voltage1> <input "
    "timepoint2> <input voltage2> ... } -corner <corner index> ?-longest (default) | -shortest? -end <endtime> -step "
    "<steptime> ?-addpincapacitance?";

// A time: with a scale letter it is in seconds, without one in nanoseconds; in ns.
bool time_ns(const std::string& word, double& out) {
  if (!spice_number(word, out)) return false;
  if (std::isalpha(static_cast<unsigned char>(word.back()))) out /= 1e-9;
  return true;
}

// '/' and '\\' of a node name become '_' in a file name.
std::string replace_dir_separators(std::string s) {
  for (char& c : s)
    if (c == '/' || c == '\\') c = '_';
  return s;
}

bool library_loaded() {
  if (libloaded == 1) return true;
  print_error("ERROR: No .lib File Loaded.\n");
  return false;
}

// "-corner <n>": an index of a library corner.
bool read_corner(const CommandArgs& args, const char* command, const char* usage, int& corner) {
  const int i = args.find("-corner");
  if (i == 0 || i + 1 >= args.count()) {
    print_error("ERROR: No Corner Specified!\n");
    printf("Syntax: %s %s\n", command, usage);
    return false;
  }
  if (read_number(args.obj(i + 1), corner) != number_read::ok) {
    print_error("ERROR: Corner Index Must Be An Integer!\n");
    return false;
  }
  if (corner < 0 || corner >= int(libcornerscount) || size_t(corner) >= operatingconditions.size() ||
      !operatingconditions[size_t(corner)]) {
    print_invalid_corner();
    return false;
  }
  return true;
}

double corner_voltage(int corner) { return operatingconditions[size_t(corner)]->voltage; }

enum class Points { Ok, NotAList, Odd, Bad, TooFew };

// The waveform list: alternating times and values (each element's first word); the values
// divided by `supply` when it is not 0.
Points read_points(Tcl_Obj* list, double supply, std::vector<double>& times, std::vector<double>& values) {
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, list, &n, &elems) != TCL_OK) return Points::NotAList;
  if (n % 2 != 0) return Points::Odd;
  times.clear();
  values.clear();
  for (int k = 0; k < n; ++k) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    double v = 0.0;
    if (Tcl_ListObjGetElements(nullptr, elems[k], &m, &words) != TCL_OK || m == 0) return Points::Bad;
    const std::string word = Tcl_GetString(words[0]);
    if (k % 2 == 0) {
      if (!time_ns(word, v)) return Points::Bad;
      times.push_back(v);
    } else {
      if (!spice_number(word, v)) return Points::Bad;
      values.push_back(supply != 0.0 ? v / supply : v);
    }
  }
  return times.size() < 2 ? Points::TooFew : Points::Ok;
}

// The answer to a list that is not a usable waveform; false.
bool bad_points(Points p, const CommandArgs& args, const char* oddmessage, bool oddusage) {
  switch (p) {
    case Points::NotAList: return args.usage();
    case Points::Odd:
      print_error("%s\n", oddmessage);
      if (oddusage) args.usage();
      return false;
    case Points::Bad: print_error("ERROR: Tcl Could not Retrieve Point.\n"); return false;
    case Points::TooFew: print_error("ERROR: A Waveform needs at least two Time, Voltage Pairs!\n"); return false;
    case Points::Ok: return true;
  }
  return false;
}

// The times of the samples from the first point on, every step while before the end.
bool sample_times(double first, double end, double step, std::vector<double>& out) {
  if (!(step > 0.0)) {
    print_error("ERROR: The Time Step must be greater than 0!\n");
    return false;
  }
  if (!(end > first)) {
    print_error("ERROR: The End Time must be later than the first Time Point!\n");
    return false;
  }
  const double count = std::ceil((end - first) / step);
  if (count > 1e7) {
    print_error("ERROR: Too many Samples: %.0f!\n", count);
    return false;
  }
  out.clear();
  for (size_t k = 0;; ++k) {
    const double t = first + double(k) * step;
    if (!(t < end)) break;
    out.push_back(t);
  }
  return true;
}

bool find_gatepin(const char* name, hashref& g) {
  if (get_gatepinhash_indices(name, g, currentflowstep) == 1) return true;
  print_error("ERROR: Gatepin %s NOT Found!\n", name);
  return false;
}

spefnet_record* net_of(hashref driver, const char* name) {
  spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, currentflowstep);
  if (!net) print_error("ERROR: Gatepin %s has no RC Net!\n", name);
  return net;
}

// ---- AWE reports ----

int awe_report(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool poles) {
  CommandArgs args(interp, objc, objv, "-gatepin <gatepin name> ?-addpincapacitance?");
  if (!args.count_between(3, 4)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int i = args.find("-gatepin");
  if (i == 0) return args.usage(), TCL_ERROR;
  if (i + 1 >= objc) {
    print_error("ERROR: No Gatepin Name Specified!\n");
    return TCL_ERROR;
  }
  const char* name = args.word(i + 1);
  hashref g;
  if (!find_gatepin(name, g)) return TCL_ERROR;
  print_info("INFO: Gatepin %s:\n", name);
  spefnet_record* net = net_of(g, name);
  if (!net) return TCL_ERROR;
  if (!is_spefnet_levelised(*net)) compute_gatepin_spefnet_total_capacitance(RCNET_LONGEST, g, 0, -1, currentflowstep);
  const int pincap = args.has("-addpincapacitance") ? 1 : 0;
  if (poles) {
    const bool solved = obtain_awe_spefnet_poles_and_residues(g, currentflowstep, 0, pincap);
    dump_gatepin_spefnet_poles_and_residues(g, currentflowstep);
    if (!solved) return TCL_ERROR;
  } else {
    obtain_awe_spefnet_moments(g, currentflowstep, 0, pincap);
  }
  return TCL_OK;
}

int report_awe_spefnet_moments_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return awe_report(interp, objc, objv, false);
}

int report_awe_spefnet_poles_and_residues_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return awe_report(interp, objc, objv, true);
}

// ---- pi-model delay and slew, with the Xyce cross-check ----

// Runs Xyce on the deck in the temporary output directory (without the library path of this
// process) and reads its measurements. False after the error line.
bool run_xyce(const std::string& dir, double& delay, double& slew) {
  program_options options;
  options.workdir = dir;
  options.output = "/dev/null";
  options.unset = {"LD_LIBRARY_PATH"};
  const int status = run_program({"Xyce", "xyce.deck"}, options);
  if (status == -1) return false;
  if (status != 0) {
    print_error("ERROR: Xyce Simulation Failed with Exit Status %d!\n", status);
    return false;
  }
  const std::string measurements = dir + "xyce.deck.mt0";
  if (!pi_model_xyce_measurements_in(measurements, delay, slew) || delay == 0.0 || slew == 0.0) {
    print_error("ERROR: Xyce Measurements WIREDELAY and WIRESLEW NOT Found in %s!\n", measurements.c_str());
    return false;
  }
  return true;
}

int estimate_pi_model_delay_and_slew_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PIDELAYUSAGE);
  if (objc < 7) return args.usage(), TCL_ERROR;
  if (!library_loaded()) return TCL_ERROR;
  int corner = 0;
  if (!read_corner(args, "estimate_pi_model_delay_and_slew", PIDELAYUSAGE, corner)) return TCL_ERROR;
  double cnear = 0, r = 0, cfar = 0;
  if (!spice_number(args.word(1), cnear) || !spice_number(args.word(2), r) || !spice_number(args.word(3), cfar))
    return args.usage(), TCL_ERROR;
  const double vdd = corner_voltage(corner);
  std::vector<double> times, values;
  const Points p = read_points(objv[4], vdd, times, values);
  if (!bad_points(p, args, "ERROR: Time - Voltage Pairs Incomplete!", false)) return TCL_ERROR;
  print_info("INFO: Library Corner VDD = %.3fV\n", vdd);
  double smallest = 0.0;
  for (size_t k = 1; k < times.size(); ++k) {
    const double dt = times[k] - times[k - 1];
    if (k == 1 || dt < smallest) smallest = dt;
  }
  // Farads and ohms to pF and kOhm.
  r /= 1000.0;
  cnear /= 1e-12;
  cfar /= 1e-12;
  const int n = int(times.size());
  const int edge = values.back() > values.front() ? 1 : 0;
  double delay = 0, slew = 0;
  compute_pi_model_analytical_delay_slew_multiramp(times.data(), values.data(), n, edge, delay, slew, 1.0, r, cfar,
                                                   args.has("-bisection_only") ? 0 : 1);
  print_info("INFO: Wire Delay: %g, Wire Slew: %g\n", delay, slew);
  if (!args.has("-xyce")) return TCL_OK;

  const double total = 1.5 * times.back() * 100.0;
  printf("DEBUG: timestep = %.3fns, totalsimulationtime = %.3fns\n", smallest, total);
  // The deck's source starts at 0, as the delay computation saw the waveform.
  std::vector<double> shifted = values;
  for (double& v : shifted) v -= values.front();
  if (!pi_model_xyce_deck_multiramp_input(temp_output_directory() + "xyce.deck", times.data(), shifted.data(), n, cnear, r,
                                          cfar, smallest * 1e-9, total * 1e-9)) {
    print_error("ERROR: Unable to Create File %sxyce.deck.\n", temp_output_directory().c_str());
    return TCL_ERROR;
  }
  double xdelay = 0, xslew = 0;
  if (!run_xyce(temp_output_directory(), xdelay, xslew)) return TCL_ERROR;
  print_divider_line();
  printf("Xyce Wire Delay: %g, Xyce Wire Slew: %g\n", xdelay, xslew);
  print_info("INFO: Relative Error:\n");
  print_info("\tDelay: %f%%, Slew: %f%%\n", std::fabs((xdelay - delay) / xdelay) * 100.0,
             std::fabs((xslew - slew) / xslew) * 100.0);
  return TCL_OK;
}

// ---- pi-model effective capacitance ----

int estimate_pi_model_effective_capacitance_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PICEFFUSAGE);
  if (objc != 8) return args.usage(), TCL_ERROR;
  if (!library_loaded()) return TCL_ERROR;
  double cnear = 0, r = 0, cfar = 0;
  if (!spice_number(args.word(1), cnear) || !spice_number(args.word(2), r) || !spice_number(args.word(3), cfar))
    return args.usage(), TCL_ERROR;
  std::vector<double> times, values;
  const Points p = read_points(objv[4], 0.0, times, values);
  if (!bad_points(p, args, "ERROR: Time - Voltage Pairs Incomplete!", false)) return TCL_ERROR;
  const int ti = args.find("-timepoints"), vi = args.find("-voltages");
  if (ti && vi) {
    print_error("ERROR: Timepoints AND Voltages Specified Simultaneously!\n");
    return TCL_ERROR;
  }
  if ((!ti && !vi) || (ti ? ti : vi) + 2 >= objc) return args.usage(), TCL_ERROR;
  const int n = int(times.size());
  double tlow = 0, thigh = 0, vlow = 0, vhigh = 0;
  if (ti) {
    if (!time_ns(args.word(ti + 1), tlow) || !time_ns(args.word(ti + 2), thigh)) {
      print_error("ERROR: Tcl Could not Retrieve Point.\n");
      return TCL_ERROR;
    }
    vlow = list_linear_interpolation(times.data(), values.data(), n, tlow);
    vhigh = list_linear_interpolation(times.data(), values.data(), n, thigh);
  } else {
    if (!spice_number(args.word(vi + 1), vlow) || !spice_number(args.word(vi + 2), vhigh)) {
      print_error("ERROR: Tcl Could not Retrieve Point.\n");
      return TCL_ERROR;
    }
    tlow = list_linear_interpolation(values.data(), times.data(), n, vlow);
    thigh = list_linear_interpolation(values.data(), times.data(), n, vhigh);
  }
  const int edge = values.back() > values.front() ? 1 : 0;
  // The far voltages are in the waveform's own unit, like the region's voltages.
  const double ceff = compute_pi_model_region_ceff_multiramp(times.data(), values.data(), n, edge, 1.0, cnear, r, cfar,
                                                             tlow, thigh, vlow, vhigh);
  print_info("INFO: Voltage Region: %f - %f\n", vlow, vhigh);
  print_info("INFO: Driver Side Timepoints: %g - %g\n", tlow, thigh);
  print_info("INFO: Effective Capacitance: %g\n", ceff);
  return TCL_OK;
}

// ---- sampled waveforms ----

// "-end" and "-step": the sample times from the first point; false after the error or usage.
bool read_samples(const CommandArgs& args, double first, std::vector<double>& samples) {
  const int ei = args.find("-end"), si = args.find("-step");
  if (!ei || !si || ei + 1 >= args.count() || si + 1 >= args.count()) return args.usage();
  double end = 0, step = 0;
  if (!time_ns(args.word(ei + 1), end) || !time_ns(args.word(si + 1), step)) {
    print_error("ERROR: Tcl Could not Retrieve Point.\n");
    return false;
  }
  if (!sample_times(first, end, step, samples)) return false;
  print_info("INFO: FWP time start = %.3fns, time end = %.3fns, step = %.3fns\n", first, end, step);
  return true;
}

int estimate_spefnet_pwl_output_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, SPEFPWLUSAGE);
  if (!args.count_between(9, 11)) return TCL_ERROR;
  if (!library_loaded()) return TCL_ERROR;
  int corner = 0;
  if (!read_corner(args, "estimate_spefnet_pwl_output", SPEFPWLUSAGE, corner)) return TCL_ERROR;
  const double vdd = corner_voltage(corner);
  print_info("INFO: Corner Vdd = %.3f\n", vdd);
  if (!args.has("-end") || !args.has("-step")) return args.usage(), TCL_ERROR;
  const int pincap = args.has("-addpincapacitance") ? 1 : 0;
  const char* name = args.word(1);
  hashref g;
  if (!find_gatepin(name, g)) return TCL_ERROR;
  std::vector<double> times, values;
  const Points p = read_points(objv[2], vdd, times, values);
  if (!bad_points(p, args, "ERROR: Time, Voltage Pairs are incomplete!", false)) return TCL_ERROR;
  spefnet_record* net = net_of(g, name);
  if (!net) return TCL_ERROR;
  std::vector<double> samples;
  if (!read_samples(args, times.front(), samples)) return TCL_ERROR;
  const std::string drivername = design[size_t(currentflowstep)].gatepins.name(g);
  savevoltagestimepairslist(temp_output_directory() + "PWL_INPUT_spefnet_" + file_name_part(drivername) + ".tmp",
                            drivername, values.data(), times.data(), int(times.size()), currentflowstep);
  if (!is_spefnet_levelised(*net)) compute_gatepin_spefnet_total_capacitance(RCNET_LONGEST, g, corner, -1, currentflowstep);
  if (!obtain_awe_spefnet_poles_and_residues(g, currentflowstep, corner, pincap)) return TCL_ERROR;
  std::vector<double> shifted = values;
  for (double& v : shifted) v -= values.front();
  const multiramp w = decompose_multiramp(times.data(), shifted.data(), int(times.size()));
  std::vector<double> volts(samples.size());
  for (int i = 0; i < net->nodecount(); ++i) {
    print_divider_line();
    printf("SPEF Node: %d (%s):\n", i, net->nodename(i));
    print_divider_line();
    const node_model m = spefnode_model(*net, i);
    for (size_t k = 0; k < samples.size(); ++k)
      volts[k] = double(node_response(w, m, samples[k] * 1e-9) + values.front()) * vdd;
    savevoltagestimepairslist(temp_output_directory() + "spefnode_" + file_name_part(net->nodename(i)) + ".tmp",
                              net->nodename(i), volts.data(), samples.data(), int(samples.size()), currentflowstep);
  }
  print_divider_line();
  return TCL_OK;
}

int estimate_pi_model_pwl_output_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PIPWLUSAGE);
  if (!args.count_between(10, 14)) return TCL_ERROR;
  if (!library_loaded()) return TCL_ERROR;
  const int gi = args.find("-gatepin"), pi = args.find("-pimodel");
  if (gi && pi) {
    print_error("ERROR: Parameters -gatepin and -pimodel are mutually exclusive!\n");
    return args.usage(), TCL_ERROR;
  }
  if (gi > 1) {
    print_error("ERROR: Parameter -gatepin must be the first parameter!\n");
    return TCL_ERROR;
  }
  if (pi > 1) {
    print_error("ERROR: Parameter -pimodel must be the first parameter!\n");
    return TCL_ERROR;
  }
  const bool pimode = pi == 1;
  if (pimode && args.has("-addpincapacitance")) {
    print_error("ERROR: Parameter -addpincapacitance is specific to -gatepin!\n");
    return args.usage(), TCL_ERROR;
  }
  int corner = 0;
  if (!read_corner(args, "estimate_pi_model_pwl_output", PIPWLUSAGE, corner)) return TCL_ERROR;
  const double vdd = corner_voltage(corner);
  if (!args.has("-end") || !args.has("-step")) return args.usage(), TCL_ERROR;
  const int listword = pimode ? 5 : gi == 1 ? 3 : 2;
  pi_model model;
  std::string name;
  if (pimode) {
    if (!spice_number(args.word(2), model.cnear) || !spice_number(args.word(3), model.r) ||
        !spice_number(args.word(4), model.cfar))
      return args.usage(), TCL_ERROR;
    model.cnear /= 1e-12;
    model.cfar /= 1e-12;
    model.r /= 1000.0;
    name = formatted_text("%3f_%3f_%3f", model.cnear, model.r, model.cfar);
  } else {
    hashref g;
    if (!find_gatepin(args.word(gi == 1 ? 2 : 1), g)) return TCL_ERROR;
    // The wirelength of the driver's net needs placement data and the pi-model mode.
    if (placementstate[size_t(currentflowstep)] == 0 || RCmode != RCMODE_PIMODEL) {
      print_error("ERROR: Tcl Could not Retrieve HPWL data.\n");
      return TCL_ERROR;
    }
    printf("DEBUG: Computing HPWL:\n");
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(g.bucket, g.slot, fanout, currentflowstep);
    const double hpwl = get_total_net_BB_HPWL(g, fanout, currentflowstep);
    printf("DEBUG: HPWL = %.3f\n", hpwl);
    if (delaylongestgatepinhash.exists()) delaylongestgatepinhash.write_loads(g).net_hpwl = hpwl;
    if (lowestmetalh == 0 && get_lef_lowest_metal() != 1) {
      print_error("ERROR: No Routing Layer Found for the Wire Estimate.\n");
      return TCL_ERROR;
    }
    model = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, hpwl);
    printf("DEBUG: Pi-Model Parameters: Cnear = %.12f, R = %.12f, Cfar = %.12f\n", model.cnear, model.r, model.cfar);
    name = design[currentflowstep].gatepins.name(g);
  }
  if (model.cfar * model.r == 0.0 && RCmode == RCMODE_PIMODEL)
    print_warning("WARNING: Pi-Model (Rpi x Cfar) time constant is 0.0!\n");
  std::vector<double> times, values;
  const Points p = read_points(objv[listword], vdd, times, values);
  if (!bad_points(p, args, "ERROR: Time, Voltage Pairs are incomplete or parameters are incorrect!", true))
    return TCL_ERROR;
  std::vector<double> samples;
  if (!read_samples(args, times.front(), samples)) return TCL_ERROR;
  savevoltagestimepairslist(temp_output_directory() + "PWL_INPUT_pi_" + file_name_part(name) + ".tmp", name, values.data(),
                            times.data(), int(times.size()), currentflowstep);
  std::vector<double> shifted = values;
  for (double& v : shifted) v -= values.front();
  const multiramp w = decompose_multiramp(times.data(), shifted.data(), int(times.size()));
  const node_model far = single_pole_model(pi_model_time_constant(model.r, model.cfar));
  std::vector<double> out(samples.size());
  for (size_t k = 0; k < samples.size(); ++k) out[k] = double(node_response(w, far, samples[k] * 1e-9)) + values.front();
  savevoltagestimepairslist(temp_output_directory() + "PWL_OUTPUT_pi_" + file_name_part(name) + ".tmp", name, out.data(),
                            samples.data(), int(samples.size()), currentflowstep);
  print_divider_line();
  return TCL_OK;
}


// ---- cross-checks of RC nets against outside simulators ----

const char* const DETAILEDUSAGE =
    "<gatepin name> ({<input timepoint1> <input voltage1> <input timepoint2> <input voltage2> ... } | -rise_slew "
    "<value> | -fall_slew <value>) (-spef_node <spef node name> | -xyce) -corner <corner index> ?-longest (default) | "
    "-shortest?  ?-addpincapacitance?";

int compare_spef_node_moments_against_spectre_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-gatepin <gatepin name> -moments <number of moments>");
  if (objc != 5) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int gi = args.find("-gatepin"), mi = args.find("-moments");
  if (!gi || !mi) return args.usage(), TCL_ERROR;
  if (gi + 1 >= objc) {
    print_error("ERROR: No Gatepin Name Specified!\n");
    return TCL_ERROR;
  }
  const char* name = args.word(gi + 1);
  hashref g;
  if (get_gatepinhash_indices(name, g, currentflowstep) != 1) {
    print_error("ERROR: Gatepin %s not found in netlist!\n", name);
    return TCL_ERROR;
  }
  int n = 0;
  if (!args.int_after("-moments", n, "ERROR: Number of Moments Must Be an Integer from 1 to 16!\n",
                      {1, 16, "ERROR: Number of Moments Must Be an Integer from 1 to 16!\n"}))
    return TCL_ERROR;
  spefnet_record* net = net_of(g, name);
  if (!net) return TCL_ERROR;
  // The moments compared are computed here, without pin capacitances (the deck has none).
  if (!is_spefnet_levelised(*net)) compute_gatepin_spefnet_total_capacitance(RCNET_LONGEST, g, 0, -1, currentflowstep);
  perform_spefnet_tree_link_analysis(g, currentflowstep);
  spefnet_moments moments;
  if (calculate_spefnet_moments(g, moments, n, currentflowstep, 0, 0) != 1) {
    print_error("ERROR: Cannot Compute the Moments of Gatepin %s!\n", name);
    return TCL_ERROR;
  }
  const std::string deck = temp_output_directory() + "spectre_moments_deck.sp";
  if (!write_spectre_deck_moments(*net, n, deck)) return TCL_ERROR;
  printf("Spectre deck at: %s\n", deck.c_str());
  program_options options;
  options.workdir = temp_output_directory();
  options.output = temp_output_directory() + "spectre_moments_deck.log";
  const int status = run_program({"spectre", "-outdir=" + temp_output_directory(), deck}, options);
  if (status == -1) return TCL_ERROR;
  if (status != 0) {
    print_error("ERROR: Spectre Simulation Failed with Exit Status %d!\n", status);
    return TCL_ERROR;
  }
  double largest = 0;
  if (!parse_measurements_and_compare(*net, moments, n, temp_output_directory() + "spectre_moments_deck.measure", largest))
    return TCL_ERROR;
  print_info("INFO: Largest Relative Moment Difference: %g\n", largest);
  return TCL_OK;
}

int estimate_detailed_RC_model_delay_and_slew_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, DETAILEDUSAGE);
  if (!args.count_between(6, 11)) return TCL_ERROR;
  if (!library_loaded()) return TCL_ERROR;
  const char* command = "estimate_detailed_RC_model_delay_and_slew";
  int corner = 0;
  if (!read_corner(args, command, DETAILEDUSAGE, corner)) return TCL_ERROR;
  const bool xyce = args.has("-xyce"), spefnode = args.has("-spef_node");
  if (xyce && spefnode) {
    print_error("ERROR: -spef_node and -xyce parameters are mutually exclusive, as latter performs analysis for ALL "
                "SPEF fanouts!\n");
    return args.usage(), TCL_ERROR;
  }
  if (!xyce && !spefnode) {
    print_error("ERROR: No Spef Node Specified!\n");
    printf("Syntax: %s %s\n", command, DETAILEDUSAGE);
    return TCL_ERROR;
  }
  const char* name = args.word(1);
  hashref g;
  if (!find_gatepin(name, g)) return TCL_ERROR;
  spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, g, currentflowstep);
  if (!net) {
    print_error("ERROR: Gatepin %s does NOT contain any SPEF Annotated Parasitics!\n", name);
    print_error("ERROR: Cannot Compute detailedRC Delay, Slew for Gatepin %s!\n", name);
    return TCL_ERROR;
  }
  int node = -1;
  if (spefnode) {
    const int i = args.find("-spef_node");
    node = i + 1 < objc ? net->find_node(args.word(i + 1)) : -1;
    if (node < 0) {
      print_error("ERROR: Spef Node %s NOT Found In Gatepin %s spefnet!\n", i + 1 < objc ? args.word(i + 1) : "",
                  name);
      return TCL_ERROR;
    }
  }
  const double vdd = corner_voltage(corner);
  print_info("INFO: Library Corner VDD = %.3fV\n", vdd);
  std::vector<double> times, values;
  const int ri = args.find("-rise_slew"), fi = args.find("-fall_slew");
  if (ri || fi) {
    const int at = ri ? ri : fi;
    double s = 0;
    if (at + 1 >= objc) {
      print_error(ri ? "ERROR: Rise Slew Value Not Specified!\n" : "ERROR: Fall Slew Value Not Specified!\n");
      printf("Usage: %s\n", DETAILEDUSAGE);
      return TCL_ERROR;
    }
    if (!time_ns(args.word(at + 1), s) || !(s > 0)) {
      print_error("ERROR: Invalid Slew Value %s!\n", args.word(at + 1));
      return TCL_ERROR;
    }
    const double L = slewlowerthresholdpctfall, U = slewupperthresholdpctrise;
    if (!(U > L)) {
      print_error("ERROR: The Library Slew Thresholds Span Nothing!\n");
      return TCL_ERROR;
    }
    // The ramp crosses the lower threshold at 0.1 ns, or starts at 0 when that would put its
    // start before time 0.
    const double k = (U - L) * vdd / s;
    const double start = std::max(0.0, 0.1 - L * vdd / k), duration = vdd / k;
    times = {0, start, start + duration, start + 2 * duration};
    values = ri ? std::vector<double>{0, 0, 1, 1} : std::vector<double>{1, 1, 0, 0};
    if (start == 0) {
      times.erase(times.begin());
      values.erase(values.begin());
    }
  } else {
    const Points p = read_points(objv[2], vdd, times, values);
    if (!bad_points(p, args, "ERROR: Time - Voltage Pairs Incomplete!", false)) return TCL_ERROR;
  }
  const int n = int(times.size());
  const int rising = values.back() > values.front() ? 1 : 0;
  double step = 0;
  for (size_t k = 1; k < times.size(); ++k) {
    const double dt = times[k] - times[k - 1];
    if (dt > 0 && (step == 0 || dt < step)) step = dt;
  }
  if (!is_spefnet_levelised(*net)) compute_gatepin_spefnet_total_capacitance(RCNET_LONGEST, g, corner, -1, currentflowstep);
  const int pincap = args.has("-addpincapacitance") ? 1 : 0;
  const int method = args.has("-bisection_only") ? 0 : 1;
  if (spefnode) {
    double delay = 0, slew = 0;
    compute_awe_model_analytical_delay_slew_multiramp(g, corner, node, times.data(), 1.0, values.data(), n, rising,
                                                      delay, slew, pincap, currentflowstep, method);
    print_info("INFO: Wire Delay: %g, Wire Slew: %g\n", delay, slew);
    return TCL_OK;
  }
  std::vector<double> delays, slews;
  for (int i = 0; i < net->nodecount(); ++i) {
    if (net->nodes[size_t(i)].gatepin.bucket == 0) continue;
    double delay = 0, slew = 0;
    compute_awe_model_analytical_delay_slew_multiramp(g, corner, i, times.data(), 1.0, values.data(), n, rising, delay,
                                                      slew, pincap, currentflowstep, method);
    printf("DEBUG: Current node: %s, Detailed RC node delay, slew: %g, %g\n", net->nodename(i), delay, slew);
    delays.push_back(delay);
    slews.push_back(slew);
  }
  const double stop = 1.5 * times.back();
  const double low = slewlowerthresholdpctfall, high = slewupperthresholdpctrise;
  printf("DEBUG: timestep = %.3fns, totalsimulationtime = %.3fns\n", step, stop);
  printf("DEBUG: slew lower threshold = %.3fns, slew upper threshold = %.3fns\n", low, high);
  const std::string deck =
      temp_output_directory() + file_name_part(replace_dir_separators(net->nodename(net->drivernode))) +
      "_Vuruzavuvudar_generated_deck.sp";
  std::vector<std::string> receivers;
  std::remove((deck + ".mt0").c_str());
  if (!write_spectre_spef_interconnect(*net, times, values, rising, 1.0, low, high, step * 1e-9, stop * 1e-9, deck,
                                       receivers))
    return TCL_ERROR;
  printf("Spectre/Xyce deck at: %s\n", deck.c_str());
  program_options options;
  options.workdir = temp_output_directory();
  options.output = "/dev/null";
  options.unset = {"LD_LIBRARY_PATH"};
  const int status = run_program({"Xyce", deck}, options);
  if (status == -1) return TCL_ERROR;
  if (status != 0) {
    print_error("ERROR: Xyce Simulation Failed with Exit Status %d!\n", status);
    return TCL_ERROR;
  }
  double delayerror = 0, slewerror = 0;
  return check_spectre_spef_interconnect_mt0_file(deck + ".mt0", *net, receivers, delays, slews, 1.0, delayerror,
                                                  slewerror)
             ? TCL_OK
             : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"compare_spef_node_moments_against_spectre", compare_spef_node_moments_against_spectre_TCL},
    {"estimate_detailed_RC_model_delay_and_slew", estimate_detailed_RC_model_delay_and_slew_TCL},
    {"estimate_pi_model_delay_and_slew", estimate_pi_model_delay_and_slew_TCL},
    {"estimate_pi_model_effective_capacitance", estimate_pi_model_effective_capacitance_TCL},
    {"estimate_spefnet_pwl_output", estimate_spefnet_pwl_output_TCL},
    {"estimate_pi_model_pwl_output", estimate_pi_model_pwl_output_TCL},
    {"report_AWE_spefnet_moments", report_awe_spefnet_moments_TCL},
    {"report_AWE_spefnet_poles_and_residues", report_awe_spefnet_poles_and_residues_TCL},
});

}  // namespace
