// The console reports of the cell groups of the current flow step: the listings in flat sorted
// order, the tables, the clusters, one group, and the connections the groups make.
#include <tcl.h>

#include <string>

#include "netlist/ccnets/cc_listings.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_guards.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_constraints.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_reports.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int report_cellgroups_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  dump_plmodulehash_total_sortedcellgroups(currentflowstep);
  return TCL_OK;
}

int report_cellgroups_summary_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  dump_plmodulehash_total_sortedcellgroups_list(0, currentflowstep);
  return TCL_OK;
}

int report_cellgroups_parameters_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  dump_plmodulehash_total_sortedcellgroups_list(1, currentflowstep);
  return TCL_OK;
}

int report_cellgroups_details_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  dump_plmodulehash_cellgroups_details(currentflowstep);
  return TCL_OK;
}

int report_clusters_cellgroups_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  dump_plmodulehash_cluster_cellgroups(currentflowstep);
  return TCL_OK;
}

// report_cellgroup and report_cellgroup_parameters: one group, found by a member or by name.
int report_one_cellgroup(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool parameters) {
  CommandArgs args(interp, objc, objv, "<componentname> | <groupname>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (plmodulecellgroups[step] != 1) {
    print_error(
        "ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based "
        "Clustered Placement.\n");
    return TCL_ERROR;
  }
  const std::string name = args.word(1);
  hashref module, component;
  uint64_t group = 0, member = 0;
  bool found = design[step].components.find(name, component) &&
               get_cellgroup_of_component(component, module, group, member, step) == 1;
  if (!found) found = get_cellgroup_by_cellgroup_name(name, module, group, step) == 1;
  if (!found) {
    print_error("ERROR: Specified Cell Group %s does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  const plmodule_record& r = plmodule(step, module);
  const int64_t root = get_cellgroup_cluster_parent(group, module, step);
  const uint64_t shown = root >= 0 ? uint64_t(root) : group;
  print_info("INFO: Component %s, Associated Cluster %lu - Group Name %s.\n", name.c_str(), (unsigned long)(shown + 1),
             r.cellgroups[shown].name.c_str());
  const cellgroup_record& g = r.cellgroups[group];
  printf("Module: %s, ", design[step].modules.name(module).c_str());
  if (!r.globalhierarchyname.empty()) printf("Global Hierarchy Name: %s, ", r.globalhierarchyname.c_str());
  // The group's position in its module counted from 0, unlike the other listings.
  printf("Group %lu - Group Name: %s, Level: %d, Size: %lu\n", (unsigned long)group, g.name.c_str(), g.level,
         (unsigned long)g.members.size());
  print_cellgroup_members(module, group, step);
  if (!parameters) return TCL_OK;
  print_cellgroup_parameters(module, group, "Group Physical Parameters:", step);
  dump_plmodulehash_cellgroup_preplacementBBs(module, group, step);
  return TCL_OK;
}

int report_cellgroup_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return report_one_cellgroup(interp, objc, objv, false);
}

int report_cellgroup_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return report_one_cellgroup(interp, objc, objv, true);
}

int list_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-details? | ?-total_sort_list?");
  if (objc > 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (plmodulesexist[step] == 0 || !plmodules_built(step)) {
    print_error("ERROR: Placeable Modules do not exist For the Current Flow Step.\n");
    return TCL_ERROR;
  }
  const std::string sw = objc == 2 ? args.word(1) : "";
  if (sw.empty())
    dump_plmodulehash_cellgroups(step);
  else if (sw == "-details")
    dump_plmodulehash_cellgroups_details(step);
  else if (sw == "-total_sort_list")
    dump_plmodulehash_total_sortedcellgroups_list(0, step);
  else
    return args.usage(), TCL_ERROR;
  return TCL_OK;
}

int list_group_CCs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-intragroupCCs?");
  if (objc > 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups to inspect Group CCs.\n");
    return TCL_ERROR;
  }
  if (objc == 2 && std::string(args.word(1)) != "-intragroupCCs") return args.usage(), TCL_ERROR;
  // A listing must not unplace the cells: the placement states are kept, as a reset of the
  // group connections keeps them.
  extract_group_connected_components(objc == 2 ? CC_INTRAGROUP : CC_ALLGROUP, 1, step);
  print_cc_state_line(false, step);
  dump_cccomponenthash(step);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_cellgroups", report_cellgroups_TCL, ""},
    {"report_cellgroups_summary", report_cellgroups_summary_TCL, ""},
    {"report_cellgroups_parameters", report_cellgroups_parameters_TCL, ""},
    {"report_cellgroups_constraints", report_cellgroups_parameters_TCL, ""},
    {"report_cellgroups_details", report_cellgroups_details_TCL, ""},
    {"report_clusters_cellgroups", report_clusters_cellgroups_TCL, ""},
    {"report_cellgroup", report_cellgroup_TCL},
    {"report_cellgroup_parameters", report_cellgroup_parameters_TCL},
    {"report_cellgroup_constraints", report_cellgroup_parameters_TCL},
    {"list_cellgroups", list_cellgroups_TCL},
    {"list_group_CCs", list_group_CCs_TCL},
});

}  // namespace
