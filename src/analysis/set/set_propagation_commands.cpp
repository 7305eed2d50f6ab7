// The SET propagation commands: propagation of stored scenarios and of user-given pulses, and
// the propagation and masking settings with their reports.
#include <tcl.h>

#include <chrono>
#include <string>
#include <vector>

#include "analysis/set/set_command_helpers.h"
#include "analysis/set/set_incremental_queue.h"
#include "analysis/set/set_propagation.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/library/timing_library.h"
#include "timing/reports/timing_guards.h"

namespace {

// A design and a completed timing analysis: the walk needs its levels and links.
bool propagation_guards() {
  return check_design_loaded() && check_timing_present() && SET_propagation_mode_available();
}

class cpu_time_line {
 public:
  ~cpu_time_line() {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    print_report("REPORT: CPU Time = %.3f sec\n", s);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int propagate_SET_scenario_glitch_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-scenario <scenario index> | -all ?-corner <cornerindex>?");
  if (!args.count_between(2, 5)) return TCL_ERROR;
  if (!propagation_guards()) return TCL_ERROR;
  int corner = 0;
  if (args.has("-corner")) {
    if (!args.int_after("-corner", corner, "ERROR: TCL Error reading corner argument.\n")) return TCL_ERROR;
  } else {
    print_info("INFO: Setting corner to 0.\n");
  }
  if (!valid_SET_corner(corner)) return TCL_ERROR;
  if (args.has("-scenario")) {
    int index = 0;
    if (args.has("-all") || !args.int_after("-scenario", index)) return args.usage_in_red(), TCL_ERROR;
    if (!checked_SET_scenario(index)) return TCL_ERROR;
    cpu_time_line timer;
    currentSETscenarioindex = index;
    return propagate_scenario_SET_glitch(index, corner, currentflowstep) ? TCL_OK : TCL_ERROR;
  }
  if (!args.has("-all")) return args.usage_in_red(), TCL_ERROR;
  cpu_time_line timer;
  return propagate_all_SET_scenarios_glitches(corner, currentflowstep) ? TCL_OK : TCL_ERROR;
}

// The (arrival, slew) pairs of a list switch; false after its line.
bool edge_pairs(const CommandArgs& args, const char* sw, const char* odderror,
                const char* arrivalerror, const char* slewerror, std::vector<double>& out) {
  std::vector<std::string> words;
  if (!args.list_after(sw, words)) return args.usage(), false;
  for (size_t i = 0; i < words.size(); ++i) {
    Tcl_Obj* o = Tcl_NewStringObj(words[i].c_str(), -1);
    Tcl_IncrRefCount(o);
    double v = 0;
    const bool ok = read_number(o, v) == number_read::ok;
    Tcl_DecrRefCount(o);
    if (!ok) {
      print_error(i % 2 == 0 ? arrivalerror : slewerror, int(i));
      return false;
    }
    out.push_back(v);
  }
  if (out.size() % 2 != 0) {
    print_error("%s", odderror);
    return false;
  }
  return true;
}

int propagate_SET_glitch_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-gatepin <receivergatepinname> -rise {<risearrival1> <riseslew1> <risearrival2> <riseslew2> ...} "
                   "-fall {<fallarrival1> <fallslew1> <fallarrival2> <fallslew2> ...} ?-corner <cornerindex>? "
                   "?-probability <initial probability>?");
  if (objc != 7 && objc != 9 && objc != 11) return args.usage(), TCL_ERROR;
  if (!propagation_guards() || !check_library_loaded()) return TCL_ERROR;
  int corner = 0;
  if (args.has("-corner") && !args.int_after("-corner", corner, "ERROR: TCL Error reading corner argument.\n"))
    return TCL_ERROR;
  if (!valid_SET_corner(corner)) return TCL_ERROR;
  double probability = 0.5;
  if (args.has("-probability")) {
    if (!args.double_after("-probability", probability,
                           "ERROR: TCL Error reading Initial SET probability argument.\n"))
      return TCL_ERROR;
    print_info("INFO: Set initial SET probability = %lf.\n", probability);
  }
  static const char* const required[][2] = {{"-gatepin", "ERROR: Receiver Gatepin NOT specified!\n"},
                                            {"-rise", "ERROR: Rise Edges(s) NOT specified!\n"},
                                            {"-fall", "ERROR: Fall Edges(s) NOT specified!\n"}};
  for (const auto& r : required)
    if (!args.has(r[0])) {
      print_error("%s", r[1]);
      return args.usage(), TCL_ERROR;
    }
  std::string name;
  args.string_after("-gatepin", name);
  hashref g, libcell;
  if (get_gatepinhash_indices(name.c_str(), g, currentflowstep) != 1) {
    print_error("ERROR: Gatepin %s NOT found!\n", name.c_str());
    return TCL_ERROR;
  }
  const int pin = get_gatepin_libindices(g, libcell, currentflowstep);
  const libcell_record* cell = pin >= 0 ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
  if (!cell) {
    print_error("ERROR: Cannot Identify Library Cell for Gatepin %s!\n", name.c_str());
    return TCL_ERROR;
  }
  if (cell->pins[size_t(pin)].direction != LIBPIN_INPUT) {
    print_error("ERROR: Gatepin %s is NOT a Component Input Gatepin!\n", name.c_str());
    return TCL_ERROR;
  }
  std::vector<double> rise, fall;
  if (!edge_pairs(args, "-rise", "ERROR: Number of rise list elements is not even!\n",
                  "ERROR: TCL Error Reading Rise Arrival at List Index %d\n",
                  "ERROR: TCL Error Reading Rise Slew at List Index %d\n", rise) ||
      !edge_pairs(args, "-fall", "ERROR: Number of fall list elements is not even!\n",
                  "ERROR: TCL Error reading fall arrival at list index %d\n",
                  "ERROR: TCL Error reading fall slew at list index %d\n", fall))
    return TCL_ERROR;
  if (rise.size() != fall.size()) {
    print_error("ERROR: Rise Edges and Fall Edges Must be Equal! #Rise Edges: %d, #Fall Edges: %d\n",
                int(rise.size() / 2), int(fall.size() / 2));
    return TCL_ERROR;
  }
  if (rise.empty()) {
    print_error("ERROR: No rise and fall edges have been specified!\n");
    return TCL_ERROR;
  }
  cpu_time_line timer;
  // Each pair is a propagation of its own; the timing points of one replace the previous.
  for (size_t k = 0; k + 1 < rise.size(); k += 2) {
    currentSETscenarioindex = -1;
    timingpoint_list points;
    set_seed seed;
    seed.gatepin = g;
    seed.pulses.push_back(set_seed_pulse{rise[k], rise[k + 1], fall[k], fall[k + 1]});
    propagate_SET_glitch_from_gatepins(-1, {seed}, probability, corner, points, currentflowstep);
  }
  clear_settimingpointsgatepinslookup();
  return TCL_OK;
}

int insert_gatepin_delayincremental_SET_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  hashref g;
  if (get_gatepinhash_indices(args.word(1), g, currentflowstep) != 1) {
    print_error("ERROR: gatepin %s does not exists!\n", args.word(1));
    return TCL_ERROR;
  }
  insert_delay_incremental_queue_element_SET(g, currentflowstep);
  return TCL_OK;
}

int set_SET_glitch_propagation_mode_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<0 (\"Vanila\" STA-mode) (default) | 1 (Detailed Timestamp-based STA-mode) | 2 (Bounded "
                   "Timestamp-based STA-mode)>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int mode = 0;
  if (!args.int_at(1, mode, "ERROR: TCL Error reading SET glitch propagation mode value.\n",
                   {0, 2, "ERROR: Invalid SET glitch propagation mode.\n"}))
    return TCL_ERROR;
  static const char* const names[] = {"\"Vanila\" STA-mode", "Detailed Timestamp-based STA-mode",
                                      "Bounded Timestamp-based STA-mode"};
  print_info("INFO: Setting SET glitch propagation mode to %d (%s)\n", mode, names[mode]);
  setpropagationmode = mode;
  return TCL_OK;
}

int set_SET_analysis_mode_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<0 (Vector-based) | 1 (Probabilistic)>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int mode = 0;
  if (!args.int_at(1, mode, "ERROR: TCL Error reading SET analysis mode value.\n",
                   {0, 1, "ERROR: Invalid SET analysis mode.\n"}))
    return TCL_ERROR;
  print_info("INFO: Setting SET analysis mode to %d (%s)\n", mode, mode == 0 ? "Vector-based" : "Probabilistic");
  setanalysismode = mode;
  return TCL_OK;
}

// The three threshold setters: one double, never negative.
int set_threshold(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, const char* readerror,
                  const char* negative, const char* accepted, double& setting, bool probability) {
  CommandArgs args(interp, objc, objv, usage);
  if (!args.count_between(2, 2)) return TCL_ERROR;
  double v = 0;
  if (!args.double_at(1, v, readerror)) return TCL_ERROR;
  if (v < 0) {
    print_error("%s", negative);
    return TCL_ERROR;
  }
  if (probability && v > 1.0) {
    print_info("WARNING: Given Greater than 100%% SET Logical Probability Threshold Value.\n");
    v = 1.0;
  }
  print_info(accepted, v);
  setting = v;
  return TCL_OK;
}

int set_SET_pulseminimumwidthreport_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_threshold(interp, objc, objv, "<setpulseminimumwidthreport> (default: 0.0)>",
                       "ERROR: TCL Error reading setpulseminimumwidthreportvalue.\n",
                       "ERROR: Negative SET Pulse Minimum Width Report Value.\n",
                       "INFO: Setting the SET Pulse Minimum Width Report Value to %.3f.\n", setpulseminimumwidthreport,
                       false);
}

int set_SET_electrical_threshold_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_threshold(interp, objc, objv, "<setpulseminimumelectricalthreshold> (default: 0.0)>",
                       "ERROR: TCL Error reading setpulseminimumelectricalthresholdvalue.\n",
                       "ERROR: Negative SET Pulse Minimum Width Value.\n",
                       "INFO: Setting the SET Electrical Pulse Minimum Width Value to %.5f.\n",
                       setpulseminimumelectricalthreshold, false);
}

int set_SET_logical_threshold_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_threshold(interp, objc, objv,
                       "<setprobabilitypulseminimumlogicalthreshold> (default: 0.0005 | range: [0.00, 1.00])>",
                       "ERROR: TCL Error reading setprobabilitypulseminimumlogicalthresholdvalue.\n",
                       "ERROR: Negative SET Logical Probability Threshold Value.\n",
                       "INFO: Setting the SET Logical Probability Threshold Value to %.5f.\n",
                       setprobabilitypulseminimumlogicalthreshold, true);
}

int report_SET_pulseminimumwidthreport_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  print_info("INFO: SET Pulse Minimum Width Report Value is %.3f.\n", setpulseminimumwidthreport);
  return TCL_OK;
}
int report_SET_electrical_threshold_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  print_info("INFO: SET Electrical Pulse Minimum Width Value is %.5f.\n", setpulseminimumelectricalthreshold);
  return TCL_OK;
}
int report_SET_logical_threshold_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  print_info("INFO: SET Logical Probability Threshold Value is %.5f.\n", setprobabilitypulseminimumlogicalthreshold);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"propagate_SET_scenario_glitch", propagate_SET_scenario_glitch_TCL},
    {"propagate_SET_glitch", propagate_SET_glitch_TCL},
    {"insert_gatepin_delayincremental_SET", insert_gatepin_delayincremental_SET_TCL},
    {"set_SET_glitch_propagation_mode", set_SET_glitch_propagation_mode_TCL},
    {"set_SET_analysis_mode", set_SET_analysis_mode_TCL},
    {"set_SET_pulseminimumwidthreport", set_SET_pulseminimumwidthreport_TCL},
    {"set_SET_electrical_pulse_width_masking_threshhold", set_SET_electrical_threshold_TCL},
    {"set_SET_logical_pulse_probability_threshhold", set_SET_logical_threshold_TCL},
    {"report_SET_pulseminimumwidthreport", report_SET_pulseminimumwidthreport_TCL, ""},
    {"report_SET_electrical_pulse_width_masking_threshhold", report_SET_electrical_threshold_TCL, ""},
    {"report_SET_logical_pulse_probability_threshhold", report_SET_logical_threshold_TCL, ""},
});

}  // namespace
