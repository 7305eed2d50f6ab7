// The partitions of the step written for other tools: in the node order of a reference
// netlist's id file, and as the place-and-route script of the tier assignment.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlpartitions.h"
#include "placement/partitioning/outside/tilos_ids.h"
#include "placement/partitioning/partition_scripts.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

int save_TILOS_hmetis_format_mlpartitions_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<reference_netlist_file> <output_file>", SwitchCheck::none);
  if (args.count() != 3) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (mlclusters[fs].empty() && !mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Clusters and Partitions do NOT exist! Cannot write hMETIS format partitions.\n");
    return TCL_ERROR;
  }
  std::vector<tilos_node> nodes;
  if (!load_TILOS_HMETIS_IDs(args.word(1), nodes, fs)) return TCL_ERROR;
  if (!write_TILOS_hmetis_format_partitions(args.word(2), nodes, fs)) return TCL_ERROR;
  print_success("INFO: Tilos hMETIS format Partition created successfully\n");
  return TCL_OK;
}

int save_Innovus_components_partition_to_file_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-filename <name>");
  std::string file;
  if (args.count() != 3 || !args.has("-filename")) return args.usage(), TCL_ERROR;
  if (!args.string_after("-filename", file)) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  return save3DInnovustierassignmenttcl(file, currentflowstep) == 0 ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"save_TILOS_hmetis_format_mlpartitions", save_TILOS_hmetis_format_mlpartitions_TCL},
    {"save_Innovus_components_partition_to_file", save_Innovus_components_partition_to_file_TCL},
});

}  // namespace
