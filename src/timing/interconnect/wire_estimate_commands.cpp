// Commands of the interconnect model and the layer RC settings: the RC mode, the layer RC
// parameters, the via resistance, and a stand-alone estimate for one layer and length.
#include <cstring>
#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/named_layer.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"

namespace {

int set_timing_RC_mode_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<lumpedRC | pimodelRC | detailedRC>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  static const char* const names[] = {"lumpedRC", "pimodelRC", "detailedRC"};
  for (int mode = RCMODE_LUMPED; mode <= RCMODE_DETAILED; ++mode) {
    if (strcmp(args.word(1), names[mode]) == 0) {
      if (RCmode != mode) forget_clock_network_timing();
      RCmode = mode;
      print_info("INFO: Timing RC Mode set to %s.\n", names[mode]);
      return TCL_OK;
    }
  }
  print_error("ERROR: Invalid Timing RC Mode Specified. Must be one of lumpedRC, pimodelRC or detailedRC.\n");
  return TCL_ERROR;
}

int report_timing_RC_mode_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  switch (RCmode) {
    case RCMODE_LUMPED: print_info("INFO: Timing RC Mode is Elmore, Lumped RC.\n"); return TCL_OK;
    case RCMODE_PIMODEL: print_info("INFO: Timing RC Mode is Pi-Model.\n"); return TCL_OK;
    case RCMODE_DETAILED: print_info("INFO: Timing RC Mode is Detailed RC (SPEF-based).\n"); return TCL_OK;
    default: print_error("ERROR: Unknown Timing RC Mode.\n"); return TCL_ERROR;
  }
}

// The three layer setters: "<layername> <value>" writes one field of an existing layer.
int set_layer_parameter(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, const char* what,
                        double liblayer_record::*field, const char* valueerror) {
  CommandArgs args(interp, objc, objv, usage);
  if (!args.count_between(3, 3)) return TCL_ERROR;
  if (!check_lef_loaded_short()) return TCL_ERROR;
  const char* name = args.word(1);
  if (name[0] == '-') return args.usage(), TCL_ERROR;
  hashref layer;
  if (!find_named_layer(name, layer)) return TCL_ERROR;
  double value = 0.0;
  if (!args.double_at(2, value, valueerror)) return TCL_ERROR;
  library.liblayerhash[layer].*field = value;
  print_info("INFO: Overwritting Layer %s %s parameter as %e.\n", name, what, value);
  return TCL_OK;
}

int set_layer_rpersq_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_layer_parameter(interp, objc, objv, "<layername> <rpersqvalue>", "RperSQ", &liblayer_record::RperSQ,
                             "ERROR: TCL Error reading rpersqvalue!\n");
}

int set_layer_cpersqdist_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_layer_parameter(interp, objc, objv, "<layername> <cpersqdistvalue>", "CperSQDIST",
                             &liblayer_record::CperSQDIST, "ERROR: TCL Error reading cpersqdistvalue!\n");
}

int set_layer_edgecapacitance_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_layer_parameter(interp, objc, objv, "<layername> <edgecapacitancevalue>", "EdgeCperDIST",
                             &liblayer_record::EdgeCperDIST, "ERROR: TCL Error reading edgecapacitancevalue!\n");
}

int set_lowestviaresistance_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<lowestviaresistancevalue>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  double value = 0.0;
  if (!args.double_at(1, value, "ERROR: TCL Error reading lowestviaresistancevalue.\n")) return TCL_ERROR;
  lowestviaresistance = value;
  print_info("INFO: Setting the Lowest Via Resistance to %e.\n", value);
  return TCL_OK;
}

// "<layername> -length <um> ?-width <um>? ?-space <um>?". Without -width and -space the
// layer's own width and minimum spacing are used.
int estimate_lef_layer_RC_delay_slew_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<layername> -length <um> ?-width <um>? ?-space <um>?");
  if (objc != 4 && objc != 6 && objc != 8) return args.usage(), TCL_ERROR;
  if (!check_lef_loaded_short()) return TCL_ERROR;
  if (strcmp(args.word(2), "-length") != 0) return args.usage(), TCL_ERROR;
  double length = 0.0;
  if (!args.double_at(3, length, "ERROR: TCL Error reading lengthvalue\n")) return TCL_ERROR;
  const int wi = args.find("-width"), si = args.find("-space");
  if ((wi > 0 && wi + 1 >= objc) || (si > 0 && si + 1 >= objc)) return args.usage(), TCL_ERROR;
  double width = 0.0, space = 0.0;
  if (wi > 0 && !args.double_at(wi + 1, width, "ERROR: TCL Error reading widthvalue\n")) return TCL_ERROR;
  if (si > 0 && !args.double_at(si + 1, space, "ERROR: TCL Error reading spacevalue\n")) return TCL_ERROR;
  const char* name = args.word(1);
  if (name[0] == '-') return args.usage(), TCL_ERROR;
  hashref layer;
  if (!find_named_layer(name, layer)) return TCL_ERROR;
  const liblayer_record& l = library.liblayerhash[layer];
  if (wi == 0) width = l.width;
  if (si == 0) space = l.minimumspace;

  if (!l.captable.empty()) {
    // The via resistance of the technology is taken from LEF before a first estimate.
    if (lowestviaresistance == 0.0) get_lef_lowest_metal();
    const double c = get_interconnect_captable_capacitance(layer.bucket, layer.slot, length, width, space);
    const double c0 = get_net_BB_captable_capacitance(layer.bucket, layer.slot, length);
    const double r = width > 0.0 ? 2.0 * lowestviaresistance + l.resistance * length / width : 0.0;
    printf("DEBUG: captableR = %.7fOhms, captableC = %.7fpF\n", r, c);
    printf("DEBUG: defaultparameterscaptableC = %.7fpF\n", c0);
    print_info("INFO: Captable Parameters Delay = %ens, Slew = %ens\n", 0.69 * r * (c / 1000.0),
               2.2 * r * (c / 1000.0));
  }
  const double c = get_net_BB_capacitance_LEF(layer.bucket, layer.slot, length);
  const double r = get_net_BB_resistance_LEF(layer.bucket, layer.slot, length);
  printf("DEBUG: leflayerR = %.7fOhms, leflayerC = %.7fpF\n", r, c);
  print_info("INFO: LEF Parameters Delay = %ens, Slew = %ens\n", 0.69 * r * (c / 1000.0), 2.2 * r * (c / 1000.0));
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"set_layer_rpersq", set_layer_rpersq_TCL},
    {"set_layer_cpersqdist", set_layer_cpersqdist_TCL},
    {"set_layer_edgecapacitance", set_layer_edgecapacitance_TCL},
    {"set_lowestviaresistance", set_lowestviaresistance_TCL},
    {"estimate_lef_layer_RC_delay_slew", estimate_lef_layer_RC_delay_slew_TCL},
    {"set_timing_RC_mode", set_timing_RC_mode_TCL},
    {"report_timing_RC_mode", report_timing_RC_mode_TCL},
});

}  // namespace
