// The cell-group commands that build, grow, cut down and check the groups of the current flow
// step, and keep the list of components that are never clustered.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_constraints.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cellgroup_extraction.h"
#include "placement/cellgroups/cellgroup_growth.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_reports.h"
#include "placement/cellgroups/cellgroup_runs.h"
#include "placement/cellgroups/cellgroup_strong_seeds.h"
#include "placement/ccnets/group_connections.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/cellgroups/cellgroup_tree_growth.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

const char* const EXTRACT_USAGE =
    "-ffname <namesubstring> ?-greedy (default) | -isomorphism? ?-acrossmoduleboundaries? ?-samecells? "
    "?-savecommoncomponents?";
const char* const GROW_USAGE = "?-greedy (default) | -isomorphism ?-acrossmoduleboundaries? ?-savecommoncomponents?";
const char* const GROW_ONE_USAGE =
    "?-greedy (default) | -isomorphism ?-acrossmoduleboundaries? ?-savecommoncomponents? <componentname> | "
    "<groupname>";
const char* const CREATE_USAGE =
    "-module <modulename> -groupid <groupid>\n-groupname <groupname>\n?-parentgroupid <parentgroupid>?\n{<member1> "
    "<member2> ... <membern>};\n";
const char* const FILTER_USAGE =
    "?-mingroupsize <mingroupsizevalue>?\n?-mintreesize <mintreesizevalue>?\n?-mintreedepth <mintreedepthvalue>?";

const char* const NO_SEEDS =
    "ERROR: Module Groups do NOT exist! You must Specify Seed Groups (Level 0) to Grow Cell Groups.\n";
const char* const NOT_PREPARED =
    "ERROR: You must run command prepare_grow_individual_seed_cellgroup before this command.\n";
const char* const NO_GROUPS_TO_FILTER =
    "ERROR: Module Groups do NOT exist! You must Extract Groups before running Cell Group Filtering.\n";

// The growth switches of a command, checked: every word from `first` to `last` (exclusive)
// must be one of `allowed`; the first that is not gets "Invalid Parameter" and the usage.
using growth_switches = cellgroup_growth_choice;

bool read_growth_switches(const CommandArgs& args, int first, int last, const std::vector<const char*>& allowed,
                          growth_switches& s) {
  for (int i = first; i < last; ++i) {
    const std::string w = args.word(i);
    bool known = false;
    for (const char* a : allowed) known = known || w == a;
    if (!known) {
      print_plain("Invalid Parameter %s\n", w.c_str());
      return args.usage();
    }
  }
  s.iso = args.has("-isomorphism");
  s.across = args.has("-acrossmoduleboundaries");
  s.samecells = args.has("-samecells");
  s.save = args.has("-savecommoncomponents");
  if (s.iso && args.has("-greedy")) return args.usage();
  return true;
}

int extract_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, EXTRACT_USAGE);
  if (objc - 1 < 2) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (currentvintegrationmode != 0 && step != initialtierindex) {
    print_error("ERROR: Selected Vertical Integration Mode: 2.5D/3D - Extracting Cell Groups allowed only on Tier: "
                "%d.\n",
                initialtierindex);
    return TCL_ERROR;
  }
  if (!check_design_loaded()) return TCL_ERROR;
  const int at = args.find("-ffname");
  if (at == 0 || at + 1 >= objc || args.word(at + 1)[0] == '-') return args.usage(), TCL_ERROR;
  // Every word but -ffname and its value is one of the growth switches.
  growth_switches s;
  std::vector<Tcl_Obj*> rest;
  for (int i = 1; i < objc; ++i)
    if (i != at && i != at + 1) rest.push_back(objv[i]);
  for (Tcl_Obj* w : rest) {
    const std::string word = Tcl_GetString(w);
    if (word != "-greedy" && word != "-isomorphism" && word != "-acrossmoduleboundaries" && word != "-samecells" &&
        word != "-savecommoncomponents") {
      print_plain("Invalid Parameter %s\n", word.c_str());
      return args.usage(), TCL_ERROR;
    }
  }
  if (!read_growth_switches(args, objc, objc, {}, s)) return TCL_ERROR;
  const std::string ffname = args.word(at + 1);
  if (set_libffname(ffname) != 0) return TCL_ERROR;
  print_info("INFO: Setting Flip-Flop Cell Name Substring to %s.\n", ffname.c_str());
  return extract_and_grow_cellgroups(step, s) ? TCL_OK : TCL_ERROR;
}

int grow_seed_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GROW_USAGE);
  if (objc > 4) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("%s", NO_SEEDS);
    return TCL_ERROR;
  }
  growth_switches s;
  if (!read_growth_switches(args, 1, objc,
                            {"-greedy", "-isomorphism", "-acrossmoduleboundaries", "-savecommoncomponents"}, s))
    return TCL_ERROR;
  if (get_total_level0_cellgroups(step) != get_total_cellgroups(step)) {
    print_error("ERROR: Non Level 0 Groups Present! Design must only Contain Seed Groups (Level 0) to Grow Cell "
                "Groups.\n");
    return TCL_ERROR;
  }
  return grow_existing_seed_cellgroups(step, s) ? TCL_OK : TCL_ERROR;
}

int prepare_grow_individual_seed_cellgroup_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (cellgrouplookuphash.exists()) {
    print_warning("WARNING: Stored Cell Groups Exist and will NOT be cleared by command "
                  "prepare_grow_individual_seed_cellgroup. You may use remove_cellgroups command to remove them.\n");
    return TCL_OK;
  }
  build_growth_lookup(step);
  clear_module_cellgroups_constraints(step);
  return TCL_OK;
}

int grow_seed_cellgroup_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GROW_ONE_USAGE);
  if (objc < 2 || objc > 5) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("%s", NO_SEEDS);
    return TCL_ERROR;
  }
  if (args.has("-greedy") && args.has("-isomorphism")) return args.usage(), TCL_ERROR;
  const std::string name = args.word(objc - 1);
  if (name[0] == '-') return args.usage(), TCL_ERROR;
  hashref module;
  uint64_t group = 0;
  if (!find_cellgroup_by_member_or_name(name, module, group, step)) return TCL_ERROR;
  growth_switches s;
  if (!read_growth_switches(args, 1, objc - 1,
                            {"-greedy", "-isomorphism", "-acrossmoduleboundaries", "-savecommoncomponents"}, s))
    return TCL_ERROR;
  if (!cellgrouplookuphash.exists()) {
    print_error("%s", NOT_PREPARED);
    return TCL_ERROR;
  }
  clear_commoncomponents();
  choose_growth(s);
  const bool grown = (s.iso ? grow_level0_cellgroup_forests_of_trees_with_matched_common_nodes(module, group, step)
                            : grow_cellgroup(module, group, step)) &&
                     save_common_components(s, step);
  clear_commoncomponents();
  return grown ? TCL_OK : TCL_ERROR;
}

int complete_grow_individual_seed_cellgroup_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must run command grow_seed_cellgroup before this command .\n");
    return TCL_ERROR;
  }
  // Without a growth in progress (begun by prepare_grow_individual_seed_cellgroup, or the seeds of
  // an extraction) there is nothing to complete: the groups were finished by the run that made
  // them, constraint records included.
  if (!cellgrouplookuphash.exists()) {
    print_error("%s", NOT_PREPARED);
    return TCL_ERROR;
  }
  print_info("INFO: Verifying Clustering Result.\n");
  const bool unique = check_cellgroup_components_are_unique(step) == 1;
  if (unique) {
    print_info("INFO: Clustering Result Verified OK.\n");
    print_grouped_area_line(step);
  } else {
    print_error("ERROR: Clustering Result Verification FAILED - Cell Group Component Duplicates Identified!\n");
  }
  clear_cellgrouplookuphash();
  // The growth changed the groups: their constraint records are made afresh for the new array,
  // as the run that made the seeds made them for its own.
  clear_module_cellgroups_constraints(step);
  init_module_cellgroups_constraints(step);
  return unique ? TCL_OK : TCL_ERROR;
}

// Refreshes the view after a change of the clusters when boxes were drawn.
void refresh_after_filter(int hadboxes) {
  if (hadboxes == 1 && showgui == 1) eco_update_drawbuffer();
}

int divide_clusters_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("%s", NO_GROUPS_TO_FILTER);
    return TCL_ERROR;
  }
  // Without a bound (set_clustermaxsize) no cluster is too large.
  if (clustermaxsize < 0) {
    print_info("INFO: No clustermaxsize is set - No Cluster to Divide.\n");
    return TCL_OK;
  }
  const int hadboxes = plmodulecellgroupspreplacementBBs[step];
  print_info("INFO: Dividing All Module Clusters by clustermaxsize = %ld\n", (long)clustermaxsize);
  // A group at or above the bound refuses the division, whose ERROR lines then fail the command.
  const uint64_t errors = error_lines_printed();
  const bool divided = divide_module_clusters(step);
  refresh_after_filter(hadboxes);
  return divided && error_lines_printed() == errors ? TCL_OK : TCL_ERROR;
}

int filter_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, FILTER_USAGE);
  if (objc - 1 < 2) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("%s", NO_GROUPS_TO_FILTER);
    return TCL_ERROR;
  }
  const char* switches[3] = {"-mingroupsize", "-mintreesize", "-mintreedepth"};
  const char* errors[3] = {"ERROR: TCL Error reading mingroupsizevalue.\n", "ERROR: TCL Error reading mintreesizevalue.\n",
                           "ERROR: TCL Error reading mintreedepthvalue.\n"};
  long values[3] = {0, 0, 0};
  bool any = false;
  for (int k = 0; k < 3; ++k) {
    const int at = args.find(switches[k]);
    if (at == 0) continue;
    any = true;
    if (at + 1 >= objc) return args.usage(), TCL_ERROR;
    if (!args.long_at(at + 1, values[k], errors[k])) return TCL_ERROR;
  }
  if (!any) return args.usage(), TCL_ERROR;
  const int hadboxes = plmodulecellgroupspreplacementBBs[step];
  print_info("INFO: Filtering All Module Clusters by mingroupsize = %lu, mintreesize = %lu, mintreedepth = %lu\n",
             (unsigned long)values[0], (unsigned long)values[1], (unsigned long)values[2]);
  filter_module_cellgroups(uint64_t(values[0]), uint64_t(values[1]), uint64_t(values[2]), step);
  refresh_after_filter(hadboxes);
  return TCL_OK;
}

int filter_fixed_dont_cluster_components_cellgroups_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("%s", NO_GROUPS_TO_FILTER);
    return TCL_ERROR;
  }
  return filter_cellgroups_for_placement(step) ? TCL_OK : TCL_ERROR;
}

int check_cellgroups_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (get_total_cellgroups(step) == 0) {
    print_error("ERROR: No Cell Groups exist in the Design. Cannot Check Cell Groups.\n");
    return TCL_ERROR;
  }
  if (check_cellgroup_components_are_unique(step) == 1) {
    print_info("INFO: Stored Groups Verified OK.\n");
    return TCL_OK;
  }
  print_error("ERROR: Stored Groups Verification FAILED - Cell Group Component Duplicates Identified!\n");
  return TCL_ERROR;
}

int create_cellgroup_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, CREATE_USAGE);
  if (objc != 8 && objc != 10) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  const int atmodule = args.find("-module"), atname = args.find("-groupname"), atid = args.find("-groupid");
  if (atmodule == 0 || atname == 0 || atid == 0) return args.usage(), TCL_ERROR;
  if (atmodule + 1 >= objc) {
    print_error("ERROR: Invalid, or Unspecified Module Name!\n");
    return args.usage(), TCL_ERROR;
  }
  if (args.word(atmodule + 1)[0] == '-') return args.usage(), TCL_ERROR;
  if (atid + 1 >= objc) {
    print_error("ERROR: Unspecified Group ID!\n");
    return args.usage(), TCL_ERROR;
  }
  long id = 0;
  if (!args.long_at(atid + 1, id, "ERROR: TCL Error reading -groupid argument\n")) return TCL_ERROR;
  if (id == 0) {
    print_error("ERROR: Invalid Group ID (0)\n");
    return TCL_ERROR;
  }
  if (atname + 1 >= objc) {
    print_error("ERROR: Invalid, or Unspecified Group Name!\n");
    return TCL_ERROR;
  }
  const std::string groupname = args.word(atname + 1);
  if (groupname[0] == '-') return args.usage(), TCL_ERROR;
  long parent = 0;
  const int atparent = args.find("-parentgroupid");
  if (atparent > 0 && atparent + 1 < objc) {
    if (!args.long_at(atparent + 1, parent, "ERROR: TCL Error reading -parentgroupid argument\n")) return TCL_ERROR;
    if (parent == 0) {
      print_error("ERROR: Invalid Parent Group ID (0)\n");
      return TCL_ERROR;
    }
  }
  const std::string modulename = args.word(atmodule + 1);
  hashref module;
  uint64_t unused = 0;
  get_plmodule_and_group_by_name_groupid(modulename, nullptr, 0, module, unused, step);
  if (module.none()) {
    print_error("ERROR: Specified Module %s, does not exist!\n", modulename.c_str());
    return TCL_ERROR;
  }
  plmodule_record& r = plmodule(step, module);
  const uint64_t n = r.cellgroups.size();
  if (id != long(n + 1)) {
    print_error("ERROR: Inconsistent Group ID (%ld)! Group ID must be %lu.\n", id, (unsigned long)(n + 1));
    return args.usage(), TCL_ERROR;
  }
  if (atparent > 0 && (parent < 0 || uint64_t(parent) > n)) {
    print_error("ERROR: Inconsistent Parent Group ID (%ld)! Expected Parent Group ID must be less than %lu.\n", parent,
                (unsigned long)(n + 1));
    return args.usage(), TCL_ERROR;
  }
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[objc - 1], &count, &items) != TCL_OK) return args.usage(), TCL_ERROR;
  cellgroup_record g;
  g.name = groupname;
  for (int k = 0; k < count; ++k) {
    Tcl_Obj* first = nullptr;
    if (Tcl_ListObjIndex(nullptr, items[k], 0, &first) != TCL_OK || !first) {
      print_error("ERROR: TCL Error reading Cell Name\n");
      return TCL_ERROR;
    }
    hashref c;
    if (!find_component_by_user_name(step, Tcl_GetString(items[k]), c)) {
      print_error("ERROR: Specified Cell Name %s does not exist!\n", Tcl_GetString(items[k]));
      return TCL_ERROR;
    }
    g.members.push_back(c);
  }
  if (atparent > 0) g.level = r.cellgroups[uint64_t(parent - 1)].level + 1;
  const uint64_t size = g.members.size();
  r.cellgroups.push_back(std::move(g));
  if (atparent > 0) r.cellgroups[uint64_t(parent - 1)].relatives.push_back(n);
  // A module with records keeps one per group: the new group's is unconstrained.
  if (r.cellgroupconstraints && r.cellgroupconstraints->size() == n) r.cellgroupconstraints->emplace_back();
  if (plmodulecellgroupspreplacementBBs[step] == 1 && r.cellgrouppreplacementBBs.size() == n)
    r.cellgrouppreplacementBBs.emplace_back();
  cellgroups_changed();
  totalgroupedcells += size;
  print_added_group_line(size, step);
  plmodulecellgroups[step] = 1;
  return TCL_OK;
}

int extract_strongly_connected_seed_cellgroups_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  // Nothing to rebuild from is a failure of the command, not only a message.
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before Extracting Strongly-Connected Seed "
                "Cell Groups.\n");
    return TCL_ERROR;
  }
  return extract_strongly_connected_seeds(step) ? TCL_OK : TCL_ERROR;
}

// The component a don't-cluster command names; false after its refusal.
bool dont_cluster_component(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], hashref& component) {
  CommandArgs args(interp, objc, objv, "<componentname>");
  if (objc != 2) return args.usage();
  if (!check_design_loaded()) return false;
  const std::string name = args.word(1);
  if (name[0] == '-') return args.usage();
  if (!design[currentflowstep].components.find(name, component)) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    return false;
  }
  return true;
}

int set_component_dont_cluster_constraint_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  hashref c;
  if (!dont_cluster_component(interp, objc, objv, c)) return TCL_ERROR;
  return insert_pldontclustercomponent(c, currentflowstep) == 1 ? TCL_OK : TCL_ERROR;
}

int remove_component_dont_cluster_constraint_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  hashref c;
  if (!dont_cluster_component(interp, objc, objv, c)) return TCL_ERROR;
  return remove_pldontclustercomponent(c, currentflowstep) == 1 ? TCL_OK : TCL_ERROR;
}

int list_dont_cluster_components_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  dump_pldontclustercomponents(currentflowstep);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"extract_cellgroups", extract_cellgroups_TCL},
    {"grow_seed_cellgroups", grow_seed_cellgroups_TCL},
    {"prepare_grow_individual_seed_cellgroup", prepare_grow_individual_seed_cellgroup_TCL, ""},
    {"grow_seed_cellgroup", grow_seed_cellgroup_TCL},
    {"complete_grow_individual_seed_cellgroup", complete_grow_individual_seed_cellgroup_TCL, ""},
    {"divide_clusters", divide_clusters_TCL, ""},
    {"filter_cellgroups", filter_cellgroups_TCL},
    {"filter_fixed_dont_cluster_components_cellgroups", filter_fixed_dont_cluster_components_cellgroups_TCL, ""},
    {"check_cellgroups", check_cellgroups_TCL, ""},
    {"verify_cellgroups", check_cellgroups_TCL, ""},
    {"create_cellgroup", create_cellgroup_TCL},
    {"set_component_dont_cluster_constraint", set_component_dont_cluster_constraint_TCL},
    {"remove_component_dont_cluster_constraint", remove_component_dont_cluster_constraint_TCL},
    {"list_dont_cluster_components", list_dont_cluster_components_TCL, ""},
    {"extract_strongly_connected_seed_cellgroups", extract_strongly_connected_seed_cellgroups_TCL, ""},
});

}  // namespace
