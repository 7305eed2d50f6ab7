// Saving the multi-level clusters of the current flow step as scripts: the replay script that
// rebuilds them, and the outside tool's instance groups of the top-level clusters.
#include <tcl.h>

#include <string>

#include "io/file_banner.h"
#include "io/output_file.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_pnr_scripts.h"
#include "placement/clustering/mlcluster_replay.h"
#include "placement/clustering/mlclusters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int save_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! Cannot Save Multi-Level Clusters.\n");
    return TCL_ERROR;
  }
  const std::string file = args.word(1);
  if (file.empty() || file[0] == '-') return args.usage(), TCL_ERROR;
  OutputFile out;
  if (!out.open(file)) {
    print_error("ERROR: Multi-Level Clusters file can not be created\n");
    return TCL_ERROR;
  }
  savetclheader(out.get(), fs);
  // A script that would not rebuild the hierarchy is not left behind.
  if (export_mlclusters(out.get(), fs) != 0) {
    out.discard();
    print_error("ERROR: Multi-Level Clusters saving Failed!\n");
    return TCL_ERROR;
  }
  if (!out.commit("Multi-Level Clusters")) return TCL_ERROR;
  print_info("INFO: Saving Multi-Level Clusters Complete.\n");
  return TCL_OK;
}

int save_group_instances_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-file <filename> \n?-grouptype <0 (Guide) | 1 (Fence) | 2 (Region) | 3 (Soft Guide)>? "
                   "\n?-create_hierarchy <partitioned_netlist_name>?");
  if (!args.count_between(5, 5)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Exporting "
                "Multi-Level Clusters as Innovus Groups.\n");
    return TCL_ERROR;
  }
  const int last = objc - 1, fileat = args.find("-file"), typeat = args.find("-grouptype"),
            hierat = args.find("-create_hierarchy");
  const int nameat = fileat > 0 ? fileat + 1 : 1;
  if (fileat == last || args.word(nameat)[0] == '-') {
    print_error("ERROR: TCL Error reading file parameter\n");
    return args.usage(), TCL_ERROR;
  }
  const std::string file = args.word(nameat);
  int grouptype = -1;
  if (typeat > 0) {
    if (typeat == last || read_number(args.obj(typeat + 1), grouptype) != number_read::ok) {
      print_error("ERROR: TCL Error reading grouptype parameter\n");
      return args.usage(), TCL_ERROR;
    }
    if (grouptype < 0 || grouptype > 3) {
      print_error("ERROR: Group Instances type must be 0 (Guide), 1 (Fence), 2 (Region) or 3 (Soft Guide)!\n");
      return TCL_ERROR;
    }
  }
  int hierarchy = -1;
  std::string netlist;
  if (hierat > 0) {
    if (hierat == last || args.word(hierat + 1)[0] == '-') {
      print_error("ERROR: TCL Error reading partitioned netlist name\n");
      return args.usage(), TCL_ERROR;
    }
    hierarchy = 1;
    netlist = args.word(hierat + 1);
  }
  print_info("INFO: Saving Top-Level (Top Level Only) Multi-Level Clusters as Innovus Group Instances TCL Script to "
             "File: %s\n",
             file.c_str());
  // A file that cannot be made is only warned about by the writer: the failure says so itself.
  const uint64_t errors = error_lines_printed();
  if (saveInnovusgroupinstancestoplevelmlclusterstcl(grouptype, hierarchy, file, netlist, fs) != 0) {
    if (error_lines_printed() == errors)
      print_error("ERROR: Saving Top-Level Multi-Level Clusters as Innovus Group Instances TCL Script Failed!\n");
    return TCL_ERROR;
  }
  print_info("INFO: Saving Top-Level Multi-Level Clusters as Innovus Group Instances TCL Script Complete.\n");
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"save_mlclusters", save_mlclusters_TCL},
    {"save_Innovus_group_instances_top_level_mlclusters_tcl", save_group_instances_TCL},
});

}  // namespace
