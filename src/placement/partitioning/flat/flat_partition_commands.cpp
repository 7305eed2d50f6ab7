// The flat bipartition commands, whole and by bins, and their two parameters.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/partitioning/flat/flat_bipartition.h"
#include "placement/partitioning/partition_scripts.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"
#include "shell/shell_state.h"
#include "shell/switches.h"
#include "shell/table_limits.h"
#include "shell/temp_folder.h"

namespace {

const char* const BINS_USAGE = "-binsx <partitioningbinsxvalue> -binsy <partitioningbinsyvalue>";

bool check_partition_design(int s) {
  if (currentvintegrationmode != VINTEGRATION_2D && s != initialtierindex) {
    print_error("ERROR: Selected Vertical Integration Mode: 2.5D/3D - Partitioning allowed only on Tier: %d.\n",
                initialtierindex);
    return false;
  }
  if (!check_design_loaded()) return false;
  if (moduleportspmhash[s].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before "
                "Partitioning.\n");
    return false;
  }
  return true;
}

// Extracts what the engine reads, runs it and writes the result file and the tier scripts.
int run_and_write(int s, flat_partition_kind kind) {
  extract_componenthash_and_componenthashp_connected_components(CC_ALL, 1, CC_GATEOUT, s);
  if (!moduleportspmhash[s].none() && !moduleportsccp[s])
    extract_moduleportsp_connected_components(design[s].topmodule, s);
  flat_partition_result r;
  if (!run_flat_partition(s, kind, r)) return TCL_ERROR;
  // The scripts name the components as the result file does: named once, for both.
  std::vector<std::string> names;
  if (!dump_component_partitions(temp_output_directory() + "partitionfile.temp", r, s, &names)) return TCL_ERROR;
  const int status =
      save3DInnovuspartitioningtcl(temp_output_directory() + "auxiliaryInnovus3D", s, r.components, names, r.side);
  if (currentvintegrationmode != VINTEGRATION_2D) update_drawbuffer_3D();
  return status == 0 ? TCL_OK : TCL_ERROR;
}

int partition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 1) {
    Tcl_WrongNumArgs(interp, 1, objv, nullptr);
    return TCL_ERROR;
  }
  const int s = currentflowstep;
  if (!check_partition_design(s)) return TCL_ERROR;
  return run_and_write(s, flat_partition_kind::whole);
}

template <flat_partition_kind kind>
int bins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, BINS_USAGE);
  if (objc != 5) return args.usage(), TCL_ERROR;
  const int s = currentflowstep;
  if (!check_partition_design(s)) return TCL_ERROR;
  const int state = placementstate[s];
  if (state != 5 && state != 7 && state != 9 && state != 12) {
    print_one_attr(0, COLOUR_ERROR);
    print_plain("ERROR: Design is in Placement State: ");
    dump_placementstate(s);
    print_plain(".\n");
    print_one_attr(0, COLOUR_RESET);
    print_error("ERROR: Design is NOT in Global Clustered Placement State! Cannot Run Partitioning into Bins at this "
                "point.\n");
    return TCL_ERROR;
  }
  long bx = 0, by = 0;
  if (!args.has("-binsx")) return args.usage(), TCL_ERROR;
  if (!args.long_after("-binsx", bx, "ERROR: TCL Error reading horizontal parameter\n")) return TCL_ERROR;
  if (bx < 1) {
    print_error("ERROR: Invalid Horizontal Partitioning Bins Number, is Negative or Zero!.\n");
    return TCL_ERROR;
  }
  if (!args.has("-binsy")) return args.usage(), TCL_ERROR;
  if (!args.long_after("-binsy", by, "ERROR: TCL Error reading vertical parameter\n")) return TCL_ERROR;
  if (by < 1) {
    print_error("ERROR: Invalid Vertical Partitioning Bins Number, is Negative or Zero!.\n");
    return TCL_ERROR;
  }
  if (!user_table_fits(uint64_t(bx), uint64_t(by), "Partitioning Bins")) return TCL_ERROR;
  partbinsx = uint64_t(bx);
  partbinsy = uint64_t(by);
  return run_and_write(s, kind);
}

int report_partition_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: Area Balance is %.3f\n", areabalance);
  static const char* const types[3] = {
      "INFO: Random Area Balance Type is Even Component Counts across Partitions.",
      "INFO: Random Area Balance Type is Even Component Areas across Partitions.",
      "INFO: Random Area Balance Type is Area Bound Constraint across Partitions (LHS/RHS)."};
  if (randombalancetype >= 0 && randombalancetype <= 2) print_info("%s\n", types[randombalancetype]);
  return TCL_OK;
}

const std::vector<setter_row>& rows() {
  static const std::vector<setter_row> table = {
      setter_row{"set_partition_areabalance", "<areabalance (default: 0.4)>", value_type::f64, {&areabalance},
                 {"ERROR: TCL Error reading areabalancevalue.\n"},
                 {{refuse::outside, 0.0, 1.0, "ERROR: Invalid Partition Area Balance Value.\n"}},
                 "INFO: Setting the Partition Area Balance Value to %.3f.\n"},
      setter_row{"set_partition_randombalancetype",
                 "<0 (Even Component Counts) | 1 (Even Component Areas) | 2 (Area Balance Constraint)>",
                 value_type::i32, {&randombalancetype}, {"ERROR: TCL Error reading randombalancevalue.\n"},
                 {{refuse::outside, 0, 2, "ERROR: Invalid Partition Random Balance Type Value.\n"}},
                 "INFO: Setting the Random Balance Type to %d.\n"},
  };
  return table;
}

const CommandRegistrar setters(setter_bindings(rows()));
const CommandRegistrar commands({
    {"partition", partition_TCL, ""},
    {"bin_based_partition", bins_TCL<flat_partition_kind::bins>},
    {"greedy_bin_based_partition", bins_TCL<flat_partition_kind::greedy_bins>},
    {"report_partition_parameters", report_partition_parameters_TCL},
});

}  // namespace
