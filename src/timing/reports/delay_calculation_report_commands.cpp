// Delay calculations for inspection, outside any timing run: one NLDM arc of a library cell at
// a given input transition and load (or a pi-model load), the CCS arcs of a gatepin's library
// pin with a lumped, pi-model or SPEF load, one constraint table, delay curves of an arc for
// gnuplot, the stored delay calculation of a gatepin, and a driver (with its receivers)
// annotated again for display and put back as it was.
#include <tcl.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/delay/ccs_annotation.h"
#include "timing/delay/ccs_delay.h"
#include "timing/delay/delay_analysis_files.h"
#include "timing/delay/load_capacitance.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/pin_lookup.h"
#include "timing/interconnect/downstream_capacitance.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/spef_reader.h"
#include "timing/library/corner_argument.h"
#include "timing/library/lowest_metal.h"
#include "timing/propagation/driver_annotation.h"
#include "timing/propagation/receiver_annotation.h"
#include "timing/delay/interpolation.h"
#include "timing/graph/timing_tables.h"
#include "timing/delay/nldm_delay.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/timing_library.h"
#include "timing/reports/report_units.h"

namespace {

const char* const ARC_DELAY_USAGE =
    "-cell <cell_name> -pin <pin_name> -related_pin <related_pin_name> -corner corner_number -input_transition "
    "<input_transition_value> (-arc <arc_name> -output_load <output_load_value>) | (-pimodel <cnear> <resistance> "
    "<cfar>) ?-rise | -fall?)";
const char* const ARC_CONSTRAINT_USAGE =
    "-cell <cell_name> -pin <pin_name> -related_pin <related_pin_name> -corner corner_number -arc <arc_name> "
    "-relatedpintransition <related_pin_transition_value> -constrainedpintransition "
    "<constrained_pin_transition_value>";

const char* const DELAY_ANALYSIS_USAGE =
    "-cell <cell_name> -pin <pin_name> -related_pin <related_pin_name> -corner <corner_number> -visualise -arc "
    "<arc_name> -averaged";

// Highest timing type code the reports look at.
constexpr int LAST_TIMING_TYPE = 117;

bool check_library_loaded() {
  if (libcornerscount != 0) return true;
  print_error("ERROR: No Timing Library Loaded.\n");
  return false;
}

// The value after a switch, refused (its read error printed) when it is no finite number.
bool number_after(const CommandArgs& args, const char* sw, double& out) {
  const std::string error = std::string("ERROR: TCL Error reading ") + (sw + 1) + " value.\n";
  return args.double_after(sw, out, error.c_str());
}

// A capacitance typed by the user: with a scale letter ("8f") converted to pF, else in pF. A
// resistance in ohms (with an optional scale letter), used in kOhm. False after the read error.
bool capacitance_word(const std::string& w, double& out) {
  const bool scaled = !w.empty() && std::isalpha(static_cast<unsigned char>(w.back()));
  double v = 0.0;
  if (!spice_number(w, v)) {
    print_error("ERROR: TCL Error reading capacitance value %s.\n", w.c_str());
    return false;
  }
  out = scaled ? v / 1e-12 : v;
  return true;
}
bool resistance_word(const std::string& w, double& out) {
  double v = 0.0;
  if (!spice_number(w, v)) {
    print_error("ERROR: TCL Error reading resistance value %s.\n", w.c_str());
    return false;
  }
  out = v / 1000.0;
  return true;
}

// The three values after "-pimodel": near capacitance, resistance, far capacitance.
bool pimodel_after(const CommandArgs& args, double& cnear, double& r, double& cfar) {
  const int at = args.find("-pimodel");
  return capacitance_word(args.word(at + 1), cnear) && resistance_word(args.word(at + 2), r) &&
         capacitance_word(args.word(at + 3), cfar);
}

// The corner after "-corner"; false after its refusal (a word that is no integer included).
bool corner_after(const CommandArgs& args, int& corner) {
  if (read_number(args.obj(args.find("-corner") + 1), corner, 0, int(libcornerscount) - 1) == number_read::ok)
    return true;
  print_invalid_corner();
  return false;
}

// The cell and its pin; false after their (non-failing) messages.
bool find_cell_pin(const std::string& cellname, const std::string& pinname, hashref& cell, int& pin) {
  const int slot = find_libcomponent(cellname);
  if (slot < 0) {
    print_error("ERROR: Specified Component %s, does not exist!\n", cellname.c_str());
    return false;
  }
  cell = {hashstring(cellname, library.librarycompnum()), slot};
  pin = find_libhashpin(cell.bucket, cell.slot, pinname);
  if (pin < 0) {
    print_error("ERROR: No Pin %s Exists in Component's %s Definition.\n", pinname.c_str(), cellname.c_str());
    return false;
  }
  return true;
}

// The library name of a container's related pin.
std::string related_pin_name(hashref cell, int relatedpin) {
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  return lc && relatedpin >= 0 && size_t(relatedpin) < lc->pins.size() ? lc->pins[size_t(relatedpin)].name : "";
}

void print_container_header(hashref cell, int corner, int pin, int container,
                            const timinghash_arccontainer_record& c) {
  printf("\t related_pin : %s\n", related_pin_name(cell, c.relatedpin).c_str());
  dump_timing_type(cell.bucket, cell.slot, corner, pin, container);
  printf("\t when: %s\n", c.when ? c.when->c_str() : "");
}

// Visits, for every timing type that find_tarc finds for the arc (and related pin), every
// container of the pin with that type. False when no type matched.
template <class F>
bool for_matching_containers(hashref cell, int corner, int pin, const char* arcname, const std::string& related,
                             bool needarc, F&& visit) {
  const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, corner, pin);
  bool matched = false;
  for (int t = 1; t <= LAST_TIMING_TYPE; ++t) {
    int container = -1, arc = -1;
    find_tarc(cell.bucket, cell.slot, uint8_t(corner), pin, arcname, t, related.c_str(), &container, &arc);
    if (container < 0 || (needarc && arc < 0)) continue;
    matched = true;
    for (int k = 0; tp && k < tp->containercount(); ++k)
      if (tp->containers[size_t(k)].timingtype == t) visit(k, tp->containers[size_t(k)]);
  }
  return matched;
}

int report_timing_arc_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ARC_DELAY_USAGE);
  if (objc != 15 && objc != 16) return args.usage(), TCL_ERROR;
  if (!check_library_loaded()) return TCL_ERROR;
  if (!args.has("-corner") || args.find("-corner") == objc - 1) return args.usage(), TCL_ERROR;
  int corner = 0;
  if (!corner_after(args, corner)) return TCL_ERROR;
  const bool loadform = args.has("-output_load"), piform = args.has("-pimodel");
  const bool rise = args.has("-rise"), fall = args.has("-fall");
  if (!args.has("-input_transition") || loadform == piform || !args.has("-pin") || !args.has("-cell") ||
      !args.has("-related_pin"))
    return args.usage(), TCL_ERROR;
  if (piform && (args.has("-arc") || (rise && fall))) return args.usage(), TCL_ERROR;
  if (loadform && (!args.has("-arc") || rise || fall)) return args.usage(), TCL_ERROR;
  for (const char* sw : {"-cell", "-pin", "-related_pin", "-input_transition", "-arc", "-output_load"})
    if (args.find(sw) == objc - 1) return args.usage(), TCL_ERROR;
  if (piform && args.find("-pimodel") + 3 >= objc) return args.usage(), TCL_ERROR;
  double load = 0, cnear = 0, r = 0, cfar = 0, slew = 0;
  if (loadform ? !capacitance_word(args.word(args.find("-output_load") + 1), load)
               : !pimodel_after(args, cnear, r, cfar))
    return TCL_ERROR;
  if (!number_after(args, "-input_transition", slew)) return TCL_ERROR;
  hashref cell;
  int pin = -1;
  if (!find_cell_pin(args.word(args.find("-cell") + 1), args.word(args.find("-pin") + 1), cell, pin)) return TCL_OK;
  const std::string related = args.word(args.find("-related_pin") + 1);
  const std::string arcname = loadform ? args.word(args.find("-arc") + 1) : "";
  const int savedRC = RCmode, savedmodel = timingmodel;
  const bool matched = for_matching_containers(
      cell, corner, pin, loadform ? arcname.c_str() : nullptr, related, loadform,
      [&](int k, const timinghash_arccontainer_record& c) {
        if (loadform) {
          RCmode = RCMODE_LUMPED;
          timingmodel = TIMINGMODEL_NLDM;
          for (int a = 0; a < c.arccount(); ++a) {
            const std::string& name = c.arcnames[size_t(a)];
            if (name != arcname) continue;
            print_container_header(cell, corner, pin, k, c);
            const double value = get_LUT_delay(cell.bucket, cell.slot, uint8_t(corner), pin, k, a, slew, load);
            if (name == "cell_rise") printf("Rise Delay: %.7lf\n", value);
            if (name == "rise_transition") printf("Rise Transition: %.7lf\n", value);
            if (name == "cell_fall") printf("Fall Delay: %.7lf\n", value);
            if (name == "fall_transition") printf("Fall Transition: %.7lf\n", value);
          }
          RCmode = savedRC;
          timingmodel = savedmodel;
          return;
        }
        RCmode = RCMODE_PIMODEL;
        timingmodel = TIMINGMODEL_NLDM;
        init_FWPthresholds();
        double times[NLDM_WAVEFORM_POINTS] = {}, volts[NLDM_WAVEFORM_POINTS] = {};
        double risedelay = 0, falldelay = 0, riseslew = 0, fallslew = 0;
        get_NLDM_delay_and_slew_pi_ceff(cell.bucket, cell.slot, pin, uint8_t(corner), k, slew, cnear, r, cfar,
                                        rise ? 1 : 0, times, volts, NLDM_WAVEFORM_POINTS, risedelay, falldelay,
                                        riseslew, fallslew);
        RCmode = savedRC;
        timingmodel = savedmodel;
        init_FWPthresholds();
        printf("DEBUG: DRIVER WP:\n");
        for (int i = 0; i < NLDM_WAVEFORM_POINTS; ++i)
          printf("DEBUG: Point Index: %d, Point t = %.3f, V = %.3f\n", i, times[i], volts[i]);
        if (rise) {
          print_info("INFO: NLDM Pi-Model Rise Delay: %.7lf\n", risedelay);
          print_info("INFO: NLDM Pi-Model Rise Slew: %lf\n", riseslew);
        } else {
          print_info("INFO: NLDM Pi-Model Fall Delay: %.7lf\n", falldelay);
          print_info("INFO: NLDM Pi-Model Fall Slew: %lf\n", fallslew);
        }
      });
  if (!matched) print_error("ERROR: No Timing Arcs \"%s\" Exist for Related Pin %s.\n", arcname.c_str(), related.c_str());
  return TCL_OK;
}

int report_timing_arc_constraint_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ARC_CONSTRAINT_USAGE);
  if (objc != 15) return args.usage(), TCL_ERROR;
  if (!check_library_loaded()) return TCL_ERROR;
  if (!args.has("-corner") || args.find("-corner") == objc - 1) return args.usage(), TCL_ERROR;
  int corner = 0;
  if (!corner_after(args, corner)) return TCL_ERROR;
  for (const char* sw : {"-cell", "-relatedpintransition", "-pin", "-related_pin", "-constrainedpintransition", "-arc"})
    if (!args.has(sw) || args.find(sw) == objc - 1) return args.usage(), TCL_ERROR;
  double relatedslew = 0, constrainedslew = 0;
  if (!number_after(args, "-relatedpintransition", relatedslew) ||
      !number_after(args, "-constrainedpintransition", constrainedslew))
    return TCL_ERROR;
  hashref cell;
  int pin = -1;
  if (!find_cell_pin(args.word(args.find("-cell") + 1), args.word(args.find("-pin") + 1), cell, pin)) return TCL_OK;
  const std::string related = args.word(args.find("-related_pin") + 1);
  const std::string arcname = args.word(args.find("-arc") + 1);
  const bool matched = for_matching_containers(
      cell, corner, pin, arcname.c_str(), related, true, [&](int k, const timinghash_arccontainer_record& c) {
        for (int a = 0; a < c.arccount(); ++a) {
          if (c.arcnames[size_t(a)] != arcname) continue;
          print_container_header(cell, corner, pin, k, c);
          printf("Constraint Value: %.7lf\n",
                 get_LUT_constraint(cell.bucket, cell.slot, uint8_t(corner), pin, k, a, relatedslew, constrainedslew));
        }
      });
  if (!matched) print_error("ERROR: No Timing Arcs \"%s\" Exist for Related Pin %s.\n", arcname.c_str(), related.c_str());
  return TCL_OK;
}

int gatepin_delay_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // "-slope" is accepted beside the switches the usage shows.
  CommandArgs args(interp, objc, objv, DELAY_ANALYSIS_USAGE, SwitchCheck::none);
  if (objc < 3) return args.usage(), TCL_ERROR;
  if (!check_library_loaded()) return TCL_ERROR;
  std::vector<int> corners;
  if (const int at = args.find("-corner")) {
    Tcl_Obj** elements = nullptr;
    int n = 0;
    if (at == objc - 1 || Tcl_ListObjGetElements(nullptr, args.obj(at + 1), &n, &elements) != TCL_OK || n == 0)
      return args.usage(), TCL_ERROR;
    for (int i = 0; i < n; ++i) {
      Tcl_Obj** words = nullptr;
      int w = 0, corner = 0;
      if (Tcl_ListObjGetElements(nullptr, elements[i], &w, &words) != TCL_OK || w == 0 ||
          read_number(words[0], corner) != number_read::ok || corner >= int(libcornerscount)) {
        print_error("ERROR: TCL Error reading .lib corners\n");
        return TCL_ERROR;
      }
      if (corner < 0) {
        print_invalid_corner();
        return TCL_ERROR;
      }
      corners.push_back(corner);
    }
  }
  for (const char* sw : {"-pin", "-cell", "-related_pin", "-arc"})
    if (!args.has(sw) || args.find(sw) == objc - 1) return args.usage(), TCL_ERROR;
  hashref cell;
  int pin = -1;
  const std::string pinname = args.word(args.find("-pin") + 1);
  if (!find_cell_pin(args.word(args.find("-cell") + 1), pinname, cell, pin)) return TCL_OK;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  if (!lc || lc->pins[size_t(pin)].direction != LIBPIN_OUTPUT) {
    print_error("ERROR: Pin %s is NOT an Output Pin.\n", pinname.c_str());
    return TCL_OK;
  }
  const std::string arcname = args.word(args.find("-arc") + 1);
  const std::string related = args.word(args.find("-related_pin") + 1);
  int container = -1, arc = -1;
  find_tarc(cell.bucket, cell.slot, 0, pin, arcname.c_str(), 0, related.c_str(), &container, &arc);
  if (container < 0) {
    print_error("ERROR: No Timing Arc %s Exist for Related Pin %s.\n", arcname.c_str(), related.c_str());
    return TCL_OK;
  }
  if (arcname.find("constraint") != std::string::npos) {
    print_warning("WARNING: Specified Timing Arc %s Describes Sequential Component Constraint.\n", arcname.c_str());
    return TCL_OK;
  }
  const int n = int(corners.size());
  int written = 0;
  if (args.has("-slope"))
    written = create_gatepin_delay_slope_analysis_file("delay.tmp", cell.bucket, cell.slot, corners.data(), n, pin, container);
  else if (args.has("-averaged"))
    written = create_gatepin_average_delay_analysis_file("delay.tmp", cell.bucket, cell.slot, corners.data(), n, pin,
                                                         container, arc);
  else
    written = create_gatepin_delay_analysis_file("delay.tmp", cell.bucket, cell.slot, corners.data(), n, pin, container,
                                                 arc);
  if (written != 0) return TCL_ERROR;
  // The script is handed to gnuplot as an argument: no shell sees the library's names.
  if (args.has("-visualise")) run_gnuplot_script({"--persist"}, DELAY_ANALYSIS_SCRIPT);
  return TCL_OK;
}

int report_delay_calculation_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-gatepin <pinname> -longest | -shortest");
  if (objc != 2 && objc != 4) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if (longest && shortest) return args.usage(), TCL_ERROR;
  const int at = args.find("-gatepin");
  if (at == objc - 1) return args.usage(), TCL_ERROR;
  const char* name = args.word(at ? at + 1 : 1);
  const int step = currentflowstep;
  hashref g;
  if (!design[step].gatepins.find(name, g)) {
    print_error("ERROR: Pin %s Not Found.\n", name);
    return TCL_ERROR;
  }
  const TimingTable& table = shortest ? delayshortestgatepinhash : delaylongestgatepinhash;
  if (!table.at_step(step)) {
    print_error(shortest ? "ERROR: Best Case Delay Data Not Found.\n" : "ERROR: Worst Case Delay Data Not Found.\n");
    return TCL_ERROR;
  }
  TimingReportUnits units;
  if (shortest)
    dump_delay_calculation_shortest(g.bucket, g.slot, step);
  else
    dump_delay_calculation_longest(g.bucket, g.slot, step);
  return TCL_OK;
}

// ---- report_CCS_timing_arc_delay ---------------------------------------------------------------

const char* const CCS_ARC_DELAY_USAGE =
    "-gatepin <output_gatepin_name> -related_pin <related_input_lib_pin_name> -corner corner_number "
    "-input_transition <input_transition_value> -rise | -fall ?-pimodel <cnear> <resistance> <cfar>? ?-spefnet?";

// The driver waveform points for the model in force, set up when they serve the other model.
void waveform_points_for_model() {
  const int wanted = timingmodel == TIMINGMODEL_CCS ? CCSTHRESHOLDNUM : NLDM_WAVEFORM_POINTS;
  if (FWPpointsnum != wanted || FWPthresholds.size() < 2 || FWPthresholds[1] == 0.0) init_FWPthresholds();
}

// timingmodel and RCmode as they were, on every exit.
struct model_switches {
  int model = timingmodel, rc = RCmode;
  ~model_switches() {
    timingmodel = model;
    RCmode = rc;
  }
};

void print_driver_waveform(const std::vector<double>& times, const std::vector<double>& volts, int points) {
  printf("DEBUG: DRIVER WP:\n");
  for (int i = 0; i < points && size_t(i) < times.size(); ++i)
    printf("DEBUG: Point Index: %d, Point t = %.3f, V = %.3f\n", i, times[size_t(i)], volts[size_t(i)]);
}

int report_CCS_timing_arc_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, CCS_ARC_DELAY_USAGE);
  if (objc < 8 || objc > 14) return args.usage(), TCL_ERROR;
  if (!check_library_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const bool spefnet = args.has("-spefnet");
  if (spefnet && (verilogloaded[step] != 1 || spefloaded[step] != 1)) {
    print_error(
        "ERROR: No VERILOG Netlist or SPEF File Loaded For the Current Flow Step. Both are required by the -spefnet "
        "parameter.\n");
    return TCL_ERROR;
  }
  TimingTable& table = delaylongestgatepinhash;
  if (verilogloaded[step] == 1 && !table.at_step(step)) init_delaygatepinhash(table, step);
  if (!args.has("-corner") || args.find("-corner") == objc - 1)
    return print_error("ERROR: -corner parameter missing\n"), args.usage(), TCL_ERROR;
  int corner = 0;
  if (!corner_after(args, corner)) return TCL_ERROR;
  for (const auto& [sw, missing] : {std::pair<const char*, const char*>{"-input_transition",
                                                                       "ERROR: -input_transition parameter missing\n"},
                                    {"-gatepin", "ERROR: -gatepin parameter missing\n"},
                                    {"-related_pin", "ERROR: -related_pin parameter missing\n"}})
    if (!args.has(sw) || args.find(sw) == objc - 1) return print_error("%s", missing), args.usage(), TCL_ERROR;
  const bool rise = args.has("-rise");
  if (rise && args.has("-fall"))
    return print_error("ERROR: -rise | -fall parameter not specified\n"), args.usage(), TCL_ERROR;
  const bool pimodel = args.has("-pimodel");
  if (pimodel && args.find("-pimodel") + 3 >= objc) return args.usage(), TCL_ERROR;
  double slew = 0;
  if (!number_after(args, "-input_transition", slew)) return TCL_ERROR;
  const char* name = args.word(args.find("-gatepin") + 1);
  hashref g, cell;
  if (get_gatepinhash_indices(name, g, step) != 1) {
    print_error("ERROR: Specified gatepin %s, does not exist!\n", name);
    return TCL_OK;
  }
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0) {
    print_error("ERROR: No Pin Exists in Gatepin's %s Definition.\n", name);
    return TCL_OK;
  }
  double cnear = 0, r = 0, cfar = 0;
  if (pimodel) {
    if (spefnet) print_error("ERROR: -pimodel and -spefnet parameters are mutually exclusive!\n");
    if (!pimodel_after(args, cnear, r, cfar)) return TCL_ERROR;
  }
  const std::string related = args.word(args.find("-related_pin") + 1);
  const int edge = rise ? 1 : 0;
  const char* const edgename = rise ? "Rise" : "Fall";
  int status = TCL_OK;
  for_matching_containers(cell, corner, pin, nullptr, related, false,
                          [&](int k, const timinghash_arccontainer_record& c) {
    if (status != TCL_OK || related_pin_name(cell, c.relatedpin) != related) return;
    print_container_header(cell, corner, pin, k, c);
    model_switches saved;
    timingmodel = TIMINGMODEL_CCS;
    double delay = 0.0, outslew = 0.0;
    std::vector<double> times(CCSTHRESHOLDNUM, 0.0), volts(CCSTHRESHOLDNUM, 0.0);
    if (pimodel || !spefnet) {
      if (!pimodel) {
        RCmode = RCMODE_LUMPED;
        get_CCS_delay(table, g, cell, corner, slew, pin, k, edge, delay, outslew, step);
        print_info("INFO: CCS LumpedRC %s Delay: %.7lf\n", edgename, delay);
        // The rise line names no edge.
        print_info(rise ? "INFO: CCS LumpedRC Transition: %lf\n" : "INFO: CCS LumpedRC Fall Transition: %lf\n", outslew);
        return;
      }
      RCmode = RCMODE_PIMODEL;
      waveform_points_for_model();
      get_CCS_FWPtimepoints_ceff(table, g, cell, corner, slew, cnear, r, cfar, pin, k, edge, nullptr, times.data(),
                                 volts.data(), FWPpointsnum, delay, outslew, step);
      print_driver_waveform(times, volts, FWPpointsnum);
      print_info("INFO: CCS Pi-Model %s Delay: %.7lf\n", edgename, delay);
      print_info("INFO: CCS Pi-Model %s Transition: %lf\n", edgename, outslew);
      return;
    }
    spefnet_record* net = table.in_range(g) ? table.spefnet(g) : nullptr;
    if (!net) {
      print_error("ERROR: Specified Gatepin %s SPEF net is empty!\n", name);
      status = TCL_ERROR;
      return;
    }
    RCmode = RCMODE_DETAILED;
    waveform_points_for_model();
    if (!is_spefnet_levelised(*net)) compute_gatepin_spefnet_total_capacitance(ANALYSIS_LONGEST, g, corner, -1, step);
    get_CCS_FWPtimepoints_ceff(table, g, cell, corner, slew, 0.0, 0.0, 0.0, pin, k, edge, net, times.data(),
                               volts.data(), FWPpointsnum, delay, outslew, step);
    print_driver_waveform(times, volts, FWPpointsnum);
    print_info("INFO: CCS DetailedRC %s Delay: %.7lf\n", edgename, delay);
    print_info("INFO: CCS DetailedRC %s Transition: %lf\n", edgename, outslew);
  });
  return status;
}

// ---- report_delay ------------------------------------------------------------------------------

const char* const REPORT_DELAY_USAGE =
    "<gatepinname> -corner <corner_number> -longest | -shortest ?-successors? ?-pimodel? ?-ccs?";

// The values of a gatepin that a recomputation for display overwrites, taken out of the table
// and put back. The arc delays are detached meanwhile, so the recomputation makes its own.
struct stored_values {
  double rise_arrival = 0, fall_arrival = 0, rise_transition = 0, fall_transition = 0;
  gatepinref previous_rise, previous_fall;
  int32_t processed_fanouts = 0, fanout_count = 0;
  double total_load = 0, rise_load = 0, fall_load = 0;
  uint8_t rise_from_fall = 0, fall_from_rise = 0;
  std::vector<double> arcdelays;  // rise and fall side by side; empty: none

  // Detaching: the table keeps no arc delays meanwhile.
  void take(TimingTable& table, hashref g) {
    copy(table, g);
    table.drop_arcdelays(table[g]);
  }
  // Keeping a copy of the arc delays.
  void copy(const TimingTable& table, hashref g) {
    const delaygatepinhash_record& r = table[g];
    values(r, table.loads(g), table.fanouts(g));
    const arcdelays_view a = table.arcdelays(r);
    arcdelays.assign(a.entries, a.entries + 2 * a.size());
  }
  void put_back(TimingTable& table, hashref g) {
    delaygatepinhash_record& r = table[g];
    r.rise_arrival = rise_arrival, r.fall_arrival = fall_arrival;
    r.rise_transition = rise_transition, r.fall_transition = fall_transition;
    r.previous_rise_gatepin = previous_rise, r.previous_fall_gatepin = previous_fall;
    const fanout_counts counts{processed_fanouts, fanout_count};
    if (counts.zero())
      table.clear_fanouts(g);
    else
      table.write_fanouts(g) = counts;
    driver_load_record loads = table.loads(g);
    loads.total_load = total_load, loads.rise_load = rise_load, loads.fall_load = fall_load;
    table.store_loads(g, loads);
    r.rise_from_fall = rise_from_fall, r.fall_from_rise = fall_from_rise;
    if (arcdelays.empty()) {
      table.drop_arcdelays(r);
      return;
    }
    table.make_arcdelays(r, uint32_t(arcdelays.size() / 2));
    std::copy(arcdelays.begin(), arcdelays.end(), table.arcdelay_entries(r));
  }

 private:
  void values(const delaygatepinhash_record& r, const driver_load_record& loads, const fanout_counts& counts) {
    rise_arrival = r.rise_arrival, fall_arrival = r.fall_arrival;
    rise_transition = r.rise_transition, fall_transition = r.fall_transition;
    previous_rise = r.previous_rise_gatepin, previous_fall = r.previous_fall_gatepin;
    processed_fanouts = counts.processed_fanouts, fanout_count = counts.fanout_count;
    total_load = loads.total_load, rise_load = loads.rise_load, fall_load = loads.fall_load;
    rise_from_fall = r.rise_from_fall, fall_from_rise = r.fall_from_rise;
  }
};

void dump_delay_calculation(const TimingTable& table, hashref g, int step) {
  if (table.longest())
    dump_delay_calculation_longest(g.bucket, g.slot, step);
  else
    dump_delay_calculation_shortest(g.bucket, g.slot, step);
}

// The wirelength of the driven net (stored with the driver) and, in pi-model mode, its pi model.
pi_model net_block(TimingTable& table, hashref g, const gatepinflatconns_record* fanout, int step,
                   const char* piline) {
  pi_model pi;
  if (placementstate[step] < 2) {
    printf("DEBUG: Timing does NOT consider HPWL data.\n");
    return pi;
  }
  printf("DEBUG: Computing HPWL:\n");
  const double hpwl = get_total_net_BB_HPWL(g, fanout, step);
  printf("DEBUG: HPWL = %.3f\n", hpwl);
  table.write_loads(g).net_hpwl = hpwl;
  if (RCmode == RCMODE_PIMODEL) {
    pi = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, hpwl);
    printf(piline, pi.cnear, pi.r, pi.cfar);
  }
  return pi;
}

void warn_zero_pi_time_constant(const pi_model& pi) {
  if (RCmode == RCMODE_PIMODEL && pi.r * pi.cfar == 0.0)
    print_warning("WARNING: Pi-Model (Rpi x Cfar) time constant is 0.0!\n");
}

int report_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, REPORT_DELAY_USAGE);
  if (objc < 5 || objc > 7) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    if (!t->at_step(step)) init_delaygatepinhash(*t, step);
  // The corner is accepted for the usage's sake; the recomputation uses corner 0.
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  const bool successors = args.has("-successors"), ccs = args.has("-ccs");
  const std::string name = args.word(1);
  if ((longest && shortest) || name.empty() || name[0] == '-') return args.usage(), TCL_ERROR;
  TimingTable& table = shortest ? delayshortestgatepinhash : delaylongestgatepinhash;
  const DesignStep& d = design[step];
  hashref g;
  if (!d.gatepins.find(name, g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  hashref component, cell;
  const bool componentpin = get_component_from_gatepin(g, component, step) == 1;
  int portdirection = PORT_UNKNOWN;
  if (componentpin) {
    const int pin = get_gatepin_libindices(g, cell, step);
    const libcell_record* lc = pin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
    if (!lc || lc->pins[size_t(pin)].direction != LIBPIN_OUTPUT) {
      print_error("ERROR: Component Gatepins must correspond to Component Output Gatepins!\n");
      return TCL_ERROR;
    }
  } else if (get_topmoduleport_index_from_gatepin(g, step) >= 0) {
    portdirection = toplevel_port_direction(g, step);
  }

  TimingReportUnits units;
  print_divider_line();
  stored_values reported;
  reported.take(table, g);
  dump_delay_calculation(table, g, step);

  // Every pin of the reported gatepin's cell (the port itself) is made a start point that the
  // annotation reads; flags and links go back at the end.
  struct flagged {
    hashref g;
    int8_t flag;
    gatepinref previous_rise;
  };
  std::vector<flagged> flags;
  auto make_start = [&](hashref p) {
    delaygatepinhash_record& r = table[p];
    flags.push_back({p, r.constraint_flag, r.previous_rise_gatepin});
    r.constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
    r.previous_rise_gatepin = g;
    return int(flags.back().flag);
  };
  printf("DEBUG: isconstrained Gatepin Values:\n");
  if (componentpin) {
    const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
    for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
      // Supply pins have no gatepins and no timing.
      if (lc->pins[p].direction != LIBPIN_INPUT && lc->pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref pg;
      if (!component_pin_gatepin(component, int(p), pg, step)) {
        print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                      component_pin_name(component, int(p), step).c_str());
        continue;
      }
      const int before = make_start(pg);
      printf("DEBUG: Index %d, Gatepin %s (%lu, %d), current isconstrained value = %d\n", int(p),
             d.gatepins.name(pg).c_str(), (unsigned long)pg.bucket, pg.slot, before);
    }
  } else {
    const int before = make_start(g);
    printf("DEBUG: Index %d, Top-Level I/O Gatepin %s (%lu, %d), current isconstrained value = %d\n", 0, name.c_str(),
           (unsigned long)g.bucket, g.slot, before);
  }
  print_divider_line();
  // Put back, last change first, so that a pin changed twice ends with its first values.
  auto restore = [&] {
    for (auto it = flags.rbegin(); it != flags.rend(); ++it) {
      delaygatepinhash_record& r = table[it->g];
      r.constraint_flag = it->flag;
      r.previous_rise_gatepin = it->previous_rise;
    }
    reported.put_back(table, g);
  };
  if (shortest) {
    restore();
    return TCL_OK;
  }

  model_switches saved;
  driver_waveforms waveform(CCSTHRESHOLDNUM);
  waveform.zero();
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(g.bucket, g.slot, fanout, step);
  // The driver's annotation may write its receivers too: all of them go back at the end.
  std::vector<std::pair<hashref, stored_values>> receivers;
  for (size_t i = 0; fanout && i < fanout->gatepins.size(); ++i) {
    hashref r = fanout->gatepins[i];
    if (fanout->libpins[i] >= 0 && !component_pin_gatepin(r, fanout->libpins[i], r, step)) continue;
    receivers.emplace_back(r, stored_values{});
    receivers.back().second.copy(table, r);
    flags.push_back({r, table[r].constraint_flag, table[r].previous_rise_gatepin});
  }
  auto restore_receivers = [&] {
    for (auto& [r, values] : receivers) values.put_back(table, r);
  };
  if (componentpin)
    printf("DEBUG: Current (Component Output) Gatepin: %s (%ld, %d)\n", name.c_str(), (long)g.bucket, g.slot);
  pi_model pi = net_block(table, g, fanout, step, "DEBUG: Pi-Model Parameters: Cnear = %.12f, R = %.12f, Cfar = %.12f\n");
  get_total_output_capacitance(table, g, fanout, 0, step);
  printf("DEBUG: Total Capacitance = %.3f, Rise Capacitance = %.3f, Fall Capacitance = %.3f\n", table.loads(g).total_load,
         table.loads(g).rise_load, table.loads(g).fall_load);
  warn_zero_pi_time_constant(pi);
  auto use_model = [&] {
    timingmodel = ccs ? TIMINGMODEL_CCS : TIMINGMODEL_NLDM;
    waveform_points_for_model();
    waveform.points = ccs ? FWPpointsnum : NLDM_WAVEFORM_POINTS;
  };
  use_model();
  if (ccs)
    timing_annotate_CCS_output_gatepin(table, g, fanout, pi.cnear, pi.r, pi.cfar, 0, step, 0, waveform.risetimes.data(),
                                       waveform.risevalues.data(), waveform.points, waveform.falltimes.data(),
                                       waveform.fallvalues.data(), waveform.points);
  else
    timing_annotate_output_gatepin(table, g, 0, step, 0, waveform.risetimes.data(), pi.cnear, pi.r, pi.cfar,
                                   waveform.risevalues.data(), waveform.points, waveform.falltimes.data(),
                                   waveform.fallvalues.data(), waveform.points);
  dump_delay_calculation(table, g, step);
  timingmodel = saved.model;

  if (successors && portdirection != PORT_OUTPUT) {
    fanout = nullptr;
    get_gatepin_successors(g.bucket, g.slot, fanout, step);
    printf("DEBUG: Current (Component Output) Gatepin: %s (%ld, %d)\n", name.c_str(), (long)g.bucket, g.slot);
    pi = net_block(table, g, fanout, step, "DEBUG: Pi-Model Parameters: Cnear = %.3f, R = %.3f, Cfar = %.3f\n");
    for (size_t i = 0; fanout && i < fanout->gatepins.size(); ++i) {
      const int libpin = fanout->libpins[i];
      hashref r = fanout->gatepins[i];
      int sequential = 0;
      if (libpin < 0) {
        printf("DEBUG: Successor list Index %lu : Input Gatepin %s", (unsigned long)i, d.gatepins.name(r).c_str());
      } else {
        const hashref rc = fanout->gatepins[i];
        const std::string pinname = component_pin_name(rc, libpin, step);
        printf("DEBUG: Successor list Index %lu : Input Component Gatepin %s\n", (unsigned long)i, pinname.c_str());
        if (!component_pin_gatepin(rc, libpin, r, step)) {
          print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", pinname.c_str());
          continue;
        }
        const timinghash_slot* tc = timing_cell(d.components[rc].libcell.bucket, d.components[rc].libcell.slot);
        sequential = tc && tc->celltype == 1 ? 1 : 0;
      }
      if (table[r].constraint_flag < 0) {
        printf("DEBUG: Ignoring Current Input Gatepin is Clock or Asynchronous: %s\n", d.gatepins.name(r).c_str());
        continue;
      }
      dump_delay_calculation(table, r, step);
      stored_values receiver;
      receiver.take(table, r);
      const int8_t flag = table[r].constraint_flag;
      use_model();
      warn_zero_pi_time_constant(pi);
      timing_annotate_successor_input_gatepin(table, g, r, sequential, step, pi, 0, waveform);
      dump_delay_calculation(table, r, step);
      receiver.put_back(table, r);
      table[r].constraint_flag = flag;
      timingmodel = saved.model;
    }
  }
  restore_receivers();
  restore();
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"gatepin_delay_analysis", gatepin_delay_analysis_TCL},
    {"report_delay_calculation", report_delay_calculation_TCL},
    {"report_delay", report_delay_TCL},
    {"report_CCS_timing_arc_delay", report_CCS_timing_arc_delay_TCL},
    {"report_timing_arc_delay", report_timing_arc_delay_TCL},
    {"report_timing_arc_constraint", report_timing_arc_constraint_TCL},
});

}  // namespace
