// Console commands of the cell delay model: choosing NLDM or CCS, the CCS receiver capacitance
// options, and the CCS delay of one cell stage.
#include <tcl.h>

#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placement_state.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/delay/ccs_annotation.h"
#include "timing/delay/load_capacitance.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/interconnect/wire_timing.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"
#include "netlist/tables/flow_step.h"

namespace {

int set_timing_model_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<nldm | ccs>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const std::string model = args.word(1);
  if (model == "ccs") {
    print_info("INFO: Timing Model set to CCS.\n");
    timingmodel = TIMINGMODEL_CCS;
  } else if (model == "nldm") {
    print_info("INFO: Timing Model set to NLDM.\n");
    timingmodel = TIMINGMODEL_NLDM;
  } else {
    print_error("ERROR: Invalid Timing Model Specified. Must be \"nldm\" OR \"ccs\"\n");
    return TCL_ERROR;
  }
  init_FWPthresholds();
  return TCL_OK;
}

int report_timing_model_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "");
  if (!args.count_between(1, 1)) return TCL_ERROR;
  if (timingmodel == TIMINGMODEL_NLDM) {
    print_info("INFO: Timing Model is NLDM.\n");
  } else if (timingmodel == TIMINGMODEL_CCS) {
    print_info("INFO: Timing Model is CCS.\n");
  } else {
    print_error("ERROR: Unknown Timing Model!\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

// A 0 or 1 switch value into `target`.
int set_ccs_switch(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* range, const char* done,
                   int& target) {
  CommandArgs args(interp, objc, objv, "<method (0 (disabled) | 1 (enabled)>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int value = 0;
  if (!args.int_at(1, value, "ERROR: TCL Error reading value.\n")) return TCL_ERROR;
  if (value != 0 && value != 1) {
    print_error("%s", range);
    return TCL_ERROR;
  }
  print_info(done, value);
  target = value;
  return TCL_OK;
}

int set_ccs_receiver_capacitance_heuristic_method_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                      Tcl_Obj* const objv[]) {
  return set_ccs_switch(interp, objc, objv, "ERROR: CCS Receiver Capacitance heuristic method must be 0 or 1.\n",
                        "INFO: Setting the CCS Receiver Capacitance heuristic method to %d.\n",
                        ccsreceivercapheuristicmethodenable);
}

int set_ccs_receiver_capacitance_consider_unateness_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                        Tcl_Obj* const objv[]) {
  return set_ccs_switch(interp, objc, objv, "ERROR: Value must be 0 or 1.\n",
                        "INFO: Setting the CCS Receiver Capacitance consider unateness flag to %d.\n",
                        ccsreceivercapconsiderunateness);
}

bool is_component_pin(hashref g, int step, int& direction) {
  hashref cell, component;
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0 || get_component_from_gatepin(g, component, step) != 1) return false;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  direction = lc && size_t(pin) < lc->pins.size() ? lc->pins[size_t(pin)].direction : 0;
  return true;
}

int toplevel_direction(hashref g, int step) {
  if (get_topmoduleport_index_from_gatepin(g, step) < 0) return PORT_UNKNOWN;
  return toplevel_port_direction(g, step);
}

// The model in force while the stage is computed, put back on every exit.
struct model_guard {
  int saved = timingmodel;
  ~model_guard() { timingmodel = saved; }
};

int report_local_delay_calculation_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-from <inputpinname> -to <outputpinname> ?-upto <successorinputpinname>? -longest | -shortest "
                   "?-riseslew <slewvalue> -fallslew <slewvalue>? ?-ccs?");
  if (!args.count_between(5, 10)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (args.has("-longest") && args.has("-shortest")) return args.usage(), TCL_ERROR;
  const int from = args.find("-from"), to = args.find("-to"), upto = args.find("-upto");
  if (!from) return print_error("ERROR: -from Component Pin NOT Specified.\n"), TCL_ERROR;
  if (!to) return print_error("ERROR: -to Component Pin NOT Specified.\n"), TCL_ERROR;
  if (from == objc - 1 || to == objc - 1 || (upto && upto == objc - 1))
    return print_error("ERROR: No Gatepin Name Specified!\n"), TCL_ERROR;
  hashref in, out, succ;
  for (auto [pos, ref] : {std::pair<int, hashref*>{from, &in}, {to, &out}, {upto, &succ}}) {
    if (!pos) continue;
    if (get_gatepinhash_indices(args.word(pos + 1), *ref, step) != 1) {
      print_error("ERROR: Pin %s Not Found.\n", args.word(pos + 1));
      return TCL_ERROR;
    }
  }
  double riseslew = 0.0, fallslew = 0.0;
  if (args.has("-riseslew") && !args.has("-fallslew"))
    return print_error("ERROR: Fall Slew NOT Specified.\n"), TCL_ERROR;
  if (args.has("-fallslew") && !args.has("-riseslew"))
    return print_error("ERROR: Rise Slew NOT Specified.\n"), TCL_ERROR;
  if (args.has("-riseslew")) {
    if (!args.double_after("-riseslew", riseslew, "ERROR: Invalid Rise Slew.\n")) return TCL_ERROR;
    if (!args.double_after("-fallslew", fallslew, "ERROR: Invalid Fall Slew.\n")) return TCL_ERROR;
  }
  int dir = 0;
  if (toplevel_direction(in, step) == PORT_OUTPUT)
    return print_error("ERROR: -from gatepin must NOT be a Top-Level Output.\n"), TCL_ERROR;
  if (is_component_pin(in, step, dir) && dir == LIBPIN_OUTPUT)
    return print_error("ERROR: -from gatepin must be a Component Input, but is a Component Output instead!\n"),
           TCL_ERROR;
  if (!is_component_pin(out, step, dir)) return print_error("ERROR: -to gatepin must be a Component Output.\n"), TCL_ERROR;
  if (dir == LIBPIN_INPUT)
    return print_error("ERROR: -to gatepin must be a Component Output, but is a Component Input instead!\n"),
           TCL_ERROR;
  if (upto) {
    if (toplevel_direction(succ, step) == PORT_INPUT)
      return print_error("ERROR: -upto gatepin must NOT be a Top-Level Input.\n"), TCL_ERROR;
    if (is_component_pin(succ, step, dir) && dir == LIBPIN_OUTPUT)
      return print_error(
                 "ERROR: -upto gatepin must be a Component Input or Top-Level Output, but is a Component Output "
                 "instead!\n"),
             TCL_ERROR;
  }
  pi_model pi;
  const DesignStep& d = design[size_t(step)];
  if (upto) {
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(out.bucket, out.slot, fanout, step);
    if (!fanout || fanout->gatepins.empty())
      return print_error("ERROR: -to gatepin does NOT reach -upto gatepin!\n"), TCL_ERROR;
    bool found = false;
    for (size_t i = 0; i < fanout->gatepins.size() && !found; ++i) {
      hashref r = fanout->gatepins[i];
      const int libpin = fanout->libpins[i];
      if (libpin < 0) {
        printf("DEBUG: Successor list Index %lu : Input Gatepin %s", (unsigned long)i, d.gatepins.name(r).c_str());
      } else {
        const ComponentRec& c = d.components[r];
        const libcell_record* lc = get_libcell(c.libcell.bucket, c.libcell.slot);
        const std::string pin = lc && size_t(libpin) < lc->pins.size() ? lc->pins[size_t(libpin)].name : "";
        printf("DEBUG: Successor list Index %lu : Input Component Gatepin %s/%s\n", (unsigned long)i,
               d.components.name(r).c_str(), pin.c_str());
        if (!find_component_pin_gatepin(fanout->gatepins[i], libpin, r, step)) {
          print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                      (d.components.name(fanout->gatepins[i]) + "/" + pin).c_str());
          continue;
        }
      }
      found = r == succ;
    }
    if (!found) return print_error("ERROR: -upto gatepin is NOT a successor of -to gatepin!\n"), TCL_ERROR;
    double hpwl = 0.0;
    if (placementstate[size_t(step)] >= 2) hpwl = get_total_net_BB_HPWL(out, fanout, step);
    if (RCmode == RCMODE_PIMODEL && lowestmetalh != 0)
      pi = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, hpwl);
  }
  if (!args.has("-ccs")) return TCL_OK;  // the stage report exists for CCS only
  model_guard guard;
  timingmodel = TIMINGMODEL_CCS;
  if (FWPpointsnum != CCSTHRESHOLDNUM || FWPthresholds.size() < 2 || FWPthresholds[1] == 0.0) init_FWPthresholds();
  if (RCmode == RCMODE_PIMODEL && pi.r * pi.cfar == 0.0)
    print_warning("WARNING: Pi-Model (Rpi x Cfar) time constant is 0.0!\n");
  if (args.has("-shortest") && !args.has("-longest")) return TCL_OK;
  if (!delaylongestgatepinhash.exists()) return print_error("ERROR: Worst Case Delay Data Not Found.\n"), TCL_ERROR;
  std::vector<double> rt(CCSTHRESHOLDNUM, 0.0), rv(rt), ft(rt), fv(rt);
  double rs = 0.0, fs = 0.0, ra = 0.0, fa = 0.0;
  if (dump_local_delay_calculation(delaylongestgatepinhash, in, out, 0, pi.cnear, pi.r, pi.cfar, step, rt.data(),
                                   rv.data(), FWPpointsnum, ft.data(), fv.data(), FWPpointsnum, rs, fs, ra,
                                   fa) != 0)
    return TCL_ERROR;
  if (upto) {
    const wire_timing w = calculate_interconnect_timing_from_output_to_input_gatepin(
        out, succ, step, pi, rt.data(), rv.data(), FWPpointsnum, ft.data(), fv.data(), FWPpointsnum);
    print_info("INFO: Wire Rise Delay: %.19lf, Fall Delay: %.19lf, Rise Transition: %.19lf, Fall Transition: %.19lf.\n",
               w.risedelay, w.falldelay, w.riseslew, w.fallslew);
    print_info(
        "INFO: Total Rise Delay: %.19lf, Fall Delay: %.19lf, Rise Transition: %.19lf, Fall Transition: %.19lf.\n",
        ra + w.risedelay, fa + w.falldelay, w.riseslew, w.fallslew);
  }
  (void)riseslew, (void)fallslew;
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"set_timing_model", set_timing_model_TCL},
    {"report_timing_model", report_timing_model_TCL},
    {"set_ccs_receiver_capacitance_heuristic_method", set_ccs_receiver_capacitance_heuristic_method_TCL},
    {"set_ccs_receiver_capacitance_consider_unateness", set_ccs_receiver_capacitance_consider_unateness_TCL},
    {"report_local_delay_calculation", report_local_delay_calculation_TCL},
});

}  // namespace
