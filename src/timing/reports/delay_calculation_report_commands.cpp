// Delay calculations for inspection, outside any timing run: one NLDM arc of a library cell at
// a given input transition and load (or a pi-model load), one constraint table, delay curves of
// an arc for gnuplot, and the stored delay calculation of a gatepin.
#include <tcl.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/design_guards.h"
#include "netlist/design_tables.h"
#include "netlist/flow_step.h"
#include "netlist/keyed_table.h"
#include "netlist/library_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/delay/delay_analysis_files.h"
#include "timing/delay/interpolation.h"
#include "timing/graph/timing_tables.h"
#include "timing/delay/nldm_delay.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/timing_library.h"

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

// A capacitance typed by the user: with a scale letter ("8f") converted to pF, else in pF.
double capacitance_word(const std::string& w) {
  if (!w.empty() && std::isalpha(static_cast<unsigned char>(w.back()))) return spice_string_value_to_double(w) / 1e-12;
  return std::atof(w.c_str());
}
// A resistance typed in ohms (with an optional scale letter), used in kOhm.
double resistance_word(const std::string& w) { return spice_string_value_to_double(w) / 1000.0; }

// The word after a switch as a plain number; a word that is none reads 0.
double number_after(const CommandArgs& args, const char* sw) {
  return std::atof(args.word(args.find(sw) + 1));
}

// The corner after "-corner" (a word that is no integer reads 0); false after its refusal.
bool corner_after(const CommandArgs& args, int& corner) {
  corner = 0;
  Tcl_GetIntFromObj(nullptr, args.obj(args.find("-corner") + 1), &corner);
  if (corner >= 0 && corner < int(libcornerscount)) return true;
  print_error("ERROR: Invalid Corner Number.\n");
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
  double load = 0, cnear = 0, r = 0, cfar = 0;
  if (loadform) {
    load = capacitance_word(args.word(args.find("-output_load") + 1));
  } else {
    const int at = args.find("-pimodel");
    cnear = capacitance_word(args.word(at + 1));
    r = resistance_word(args.word(at + 2));
    cfar = capacitance_word(args.word(at + 3));
  }
  const double slew = number_after(args, "-input_transition");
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
  const double relatedslew = number_after(args, "-relatedpintransition");
  const double constrainedslew = number_after(args, "-constrainedpintransition");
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
          Tcl_GetIntFromObj(nullptr, words[0], &corner) != TCL_OK || corner >= int(libcornerscount)) {
        print_error("ERROR: TCL Error reading .lib corners\n");
        return TCL_ERROR;
      }
      if (corner < 0) {
        print_error("ERROR: Invalid Corner Number.\n");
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
  if (!table.exists() || table.step() != step) {
    print_error(shortest ? "ERROR: Best Case Delay Data Not Found.\n" : "ERROR: Worst Case Delay Data Not Found.\n");
    return TCL_ERROR;
  }
  if (shortest)
    dump_delay_calculation_shortest(g.bucket, g.slot, step);
  else
    dump_delay_calculation_longest(g.bucket, g.slot, step);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"gatepin_delay_analysis", gatepin_delay_analysis_TCL},
    {"report_delay_calculation", report_delay_calculation_TCL},
    {"report_timing_arc_delay", report_timing_arc_delay_TCL},
    {"report_timing_arc_constraint", report_timing_arc_constraint_TCL},
});

}  // namespace
