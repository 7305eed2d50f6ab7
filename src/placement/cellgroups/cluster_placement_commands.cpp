// The clustered placement commands of the current flow step: the initial (Phase I) placement of
// every cluster, and the queries and removal of one cluster named by its address.
#include <tcl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_address.h"
#include "placement/cellgroups/cluster_move_selection.h"
#include "placement/cellgroups/cluster_phase1.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/floorplan/floorplan_init.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

const char* const ADDRESS_USAGE =
    "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)";
const char* const NEAREST_USAGE =
    "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)\n"
    "-coordinate {<x> <y>}";

void print_state_line(int step) {
  printf("Design is in Placement State: ");
  dump_placementstate(step);
  printf(".\n");
}

void refresh_view() {
  if (showgui == 1) eco_update_drawbuffer();
}

int cluster_initial_place_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-trials <trials> ?-non-incremental?");
  if (!args.count_between(3, 4)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running Initial Clustered "
                "Placement.\n");
    return TCL_ERROR;
  }
  if (Fptree.empty()) {
    print_error("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before Initial Clustered "
                "Placement.\n");
    return TCL_ERROR;
  }
  const int state = placementstate[step];
  if (state != 0 && state != 3 && state != 5 && state != 12) {
    print_error("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_error(".\nERROR: Design is NOT in no Placement data or in Global Clustered Placement state! Cannot Run "
                "Initial Clustered Placement at this point.\n");
    return TCL_ERROR;
  }
  if (!args.has("-trials")) {
    args.usage();
    return TCL_ERROR;
  }
  int trials = 0;
  if (!args.int_after("-trials", trials, "ERROR: TCL Error reading trials parameter\n")) return TCL_ERROR;
  if (trials <= 0) {
    print_info("INFO: Specified Number of Trials is Negative or Zero!\n");
    return TCL_ERROR;
  }
  bool incremental = true;
  if (objc == 4) {
    if (std::string(args.word(3)) != "-non-incremental" && std::string(args.word(1)) != "-non-incremental") {
      args.usage();
      return TCL_ERROR;
    }
    incremental = false;
  }
  print_state_line(step);
  if (!moduleportspmhash[step].none() && !incremental) {
    reset_placed_pins(step);
    refresh_view();
  }
  print_info("INFO: Attempting to run Initial Clustered Placement\n");
  if (incremental && state != 5 && state != 12) {
    print_warning("WARNING: Incremental Initial Clustered Placement will not be performed, as Placement State does "
                  "not include GP data.\n");
    incremental = false;
  }
  const bool snapshot = state != 0;
  if (snapshot) store_temp_placement(step);
  extract_group_connected_components(2, incremental ? 1 : 0, step);
  for (int t = 0; t < trials; ++t) {
    print_info("INFO: Initial Clustered Placement Trial %d\n", t);
    reset_cccomponenthash_placed_flag_grouped_cells(step);
    if (rownum(step) != 0) {
      clear_row_contents(step);
      clear_defrows(step);
    }
    check_placement_site(step);
    if (create_placement_rows(step) != 0) break;
    insert_plblockages_to_rows(step);
    insert_plfixedcomponents_to_rows(step);
    if (init_PhaseI_placement(step) == 0) {
      print_state_line(step);
      refresh_view();
      clear_temp_placement(step);
      print_info("INFO: Initial Clustered Placement Complete.\n");
      return TCL_OK;
    }
  }
  print_state_line(step);
  // Every trial failed: the prior placement comes back, and the command fails in every state.
  if (snapshot) {
    load_temp_placement(step);
    placementstate[step] = state;
    print_info("INFO: Reverting to Prior Placement Data.\n");
    clear_temp_placement(step);
    refresh_view();
  }
  return TCL_ERROR;
}

// The address of a cluster command, resolved: false after the usage answer.
bool cluster_address(const CommandArgs& args, hashref& module, uint64_t& group, int step) {
  if (!get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(args, module,
                                                                                                   group, step, true))
    return args.usage();
  return true;
}

// The common checks of the one-cluster commands: a level-0 group of existing groups.
bool level0_cluster(const CommandArgs& args, const char* nogroups, const char* notcluster, hashref& module,
                    uint64_t& group) {
  const int step = currentflowstep;
  if (!args.count_between(3, INT32_MAX)) return false;
  if (!check_design_loaded()) return false;
  if (plmodulecellgroups[step] != 1) {
    print_error("%s", nogroups);
    return false;
  }
  if (!cluster_address(args, module, group, step)) return false;
  const cellgroup_record& g = plmodule(step, module).cellgroups[group];
  if (g.level != 0) {
    print_error(notcluster, g.name.c_str());
    return false;
  }
  return true;
}

const char* const NO_GROUPS_TO_FILTER =
    "ERROR: Module Groups do NOT exist! You must Extract Groups before running Cell Group Filtering.\n";

int report_cluster_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ADDRESS_USAGE);
  hashref module;
  uint64_t group = 0;
  if (!level0_cluster(args, NO_GROUPS_TO_FILTER,
                      "ERROR: Only Clusters, i.e. Level 0 Groups are to be reported. Group %s is not a Cluster!\n",
                      module, group))
    return TCL_ERROR;
  const int step = currentflowstep;
  const cellgroup_record& g = plmodule(step, module).cellgroups[group];
  print_info("INFO: Reporting Module %s, Cluster %s Cell Groups:\n", design[step].modules.name(module).c_str(),
             g.name.c_str());
  const uint64_t tree = get_cluster_tree_size(group, module, step);
  printf("Level 0 Group %lu - Group Name: %s, Group Size: %lu, Total Cluster Size: %lu:\n",
         (unsigned long)(group + 1), g.name.c_str(), (unsigned long)g.members.size(),
         (unsigned long)(tree * g.members.size()));
  std::vector<uint64_t> cluster;
  get_cluster_cellgroups(group, module, cluster, step);
  for (size_t i = 0; i < cluster.size(); ++i)
    printf("Group Index %lu : %s (%lu)\n", (unsigned long)(i + 1),
           plmodule(step, module).cellgroups[cluster[i]].name.c_str(), (unsigned long)(cluster[i] + 1));
  return TCL_OK;
}

int remove_cellgroup_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ADDRESS_USAGE);
  hashref module;
  uint64_t group = 0;
  if (!level0_cluster(args, NO_GROUPS_TO_FILTER,
                      "ERROR: Only entire Clusters, specified by Level 0 Groups may be removed. Group %s is not a "
                      "Cluster!\n",
                      module, group))
    return TCL_ERROR;
  const int step = currentflowstep;
  const int hadboxes = plmodulecellgroupspreplacementBBs[step];
  print_info("INFO: Removing Module %s, Cluster %s\n", design[step].modules.name(module).c_str(),
             plmodule(step, module).cellgroups[group].name.c_str());
  // The snapshots name the groups about to go.
  clear_placement_snapshots();
  if (remove_cluster_from_cellgroups(group, module, step) == -1) return TCL_ERROR;
  if (hadboxes == 1) refresh_view();
  return TCL_OK;
}

int compute_nearest_cellgroup_member_to_x_y_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, NEAREST_USAGE);
  if (!args.count_between(5, INT32_MAX)) return TCL_ERROR;
  const int step = currentflowstep;
  // The address resolves against existing groups: without them it is a usage error as well.
  hashref module;
  uint64_t group = 0;
  const int c = args.find("-coordinate");
  if (c == 0 || c == objc - 1) {
    args.usage();
    return TCL_ERROR;
  }
  int n = 0;
  Tcl_Obj** xy = nullptr;
  if (Tcl_ListObjGetElements(nullptr, args.obj(c + 1), &n, &xy) != TCL_OK || n != 2) {
    args.usage();
    return TCL_ERROR;
  }
  if (!plmodules_built(step) || !cluster_address(args, module, group, step)) return TCL_ERROR;
  double x = 0, y = 0;
  if (read_number(xy[0], x) != number_read::ok) {
    print_error("ERROR: TCL Error reading x coordinate.\n");
    return TCL_ERROR;
  }
  if (read_number(xy[1], y) != number_read::ok) {
    print_error("ERROR: TCL Error reading y coordinate.\n");
    return TCL_ERROR;
  }
  if (!(x > 0) || !(y > 0)) {
    print_error("ERROR: Specified x and y coordinates must be positive!\n");
    return TCL_ERROR;
  }
  const cellgroup_record& g = plmodule(step, module).cellgroups[group];
  printf("Nearest Member Index of Group %s to Coordinates: (%.3f, %.3f)\n", g.name.c_str(), x, y);
  printf("Module: %s, Group %lu - Group Name: %s, Member Index %lu.\n", design[step].modules.name(module).c_str(),
         (unsigned long)(group + 1), g.name.c_str(),
         (unsigned long)get_nearest_plmodule_cellgroup_member_to_x_y(module, group, step, x, y));
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"cluster_initial_place", cluster_initial_place_TCL},
    {"report_cluster_cellgroups", report_cluster_cellgroups_TCL},
    {"remove_cellgroup", remove_cellgroup_TCL},
    {"remove_cluster", remove_cellgroup_TCL},
    {"compute_nearest_cellgroup_member_to_x_y", compute_nearest_cellgroup_member_to_x_y_TCL},
});

}  // namespace
