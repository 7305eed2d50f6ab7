#include "placement/cellgroups/cellgroup_runs.h"

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/flow_step.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_constraints.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cellgroup_extraction.h"
#include "placement/cellgroups/cellgroup_growth.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_strong_seeds.h"
#include "placement/cellgroups/cellgroup_tree_growth.h"
#include "shell/messages.h"

void choose_growth(const cellgroup_growth_choice& s) {
  const char* algorithm = s.iso ? "Isomorphism" : "Greedy";
  if (s.across) {
    print_info("INFO: Enabling %s Algorithm Module Crossing.\n", algorithm);
    growcellgroupstopatmodules = 0;
  } else {
    print_info("INFO: Disabling %s Algorithm Module Crossing.\n", algorithm);
    growcellgroupstopatmodules = 1;
  }
  if (s.iso) print_info("INFO: Setting Algorithm Type to %s.\n", s.isoname);
  else print_info("INFO: Setting Algorithm Type to Greedy.\n");
}

namespace {

// The growth of every seed group by the chosen algorithm.
bool grow_all(const cellgroup_growth_choice& s, int step) {
  return s.iso ? grow_module_cellgroups_forests_and_trees_isomorphism(step) : grow_module_cellgroups(step);
}

// What every growth ends with: the list and the table freed, fresh constraint records, and in
// 2.5D/3D the tier of every group.
void finish_growth(int step) {
  clear_commoncomponents();
  clear_cellgrouplookuphash();
  init_module_cellgroups_constraints(step);
  if (currentvintegrationmode != 0) {
    clear_plcellgrouptier();
    init_plcellgrouptier(get_total_cellgroups(step));
  }
}

}  // namespace

bool save_common_components(const cellgroup_growth_choice& s, int step) {
  return !s.save || savecommoncomponentslist(commoncomponents_file(), step) == 0;
}

void build_growth_lookup(int step) {
  init_cellgrouplookuphash(step);
  append_plfixedcomponents_pldontclustercomponents_to_cellgrouplookuphash(step);
  append_module_cellgroups_to_cellgrouplookuphash(step);
}

bool extract_and_grow_cellgroups(int step, const cellgroup_growth_choice& s) {
  if (plmodulecellgroups[step] == 1) {
    print_info("INFO: Cell Groups already exist in Memory - Clearing Existing Cell Groups\n");
    clear_module_cellgroups_constraints(step);
    clear_module_cellgroups_preplacementBBs(step);
    clear_module_cellgroups(step);
  }
  clear_commoncomponents();
  init_cellgrouplookuphash(step);
  append_plfixedcomponents_pldontclustercomponents_to_cellgrouplookuphash(step);
  const bool modules = plmodulesexist[step] != 0 && plmodules_built(step);
  extract_module_cellgroups(step);
  if (!modules) {
    clear_cellgrouplookuphash();
    return false;
  }
  if (groupsmaxsize != -1 && plmodulecellgroups[step] == 1) divide_module_cellgroups(step);
  if (s.samecells) {
    print_info("INFO: Enabling Identical Cells Constraint for Cell Groups.\n");
    growcellgroupsidenticalcells = 1;
    if (s.iso)
      print_warning("WARNING: Isomorphism Algorithm does NOT support Identical Cells. Results will not be affected.\n");
  } else {
    print_info("INFO: Disabling Identical Cells Constraint for Cell Groups.\n");
    growcellgroupsidenticalcells = 0;
  }
  choose_growth(s);
  // Without seeds there is nothing to grow (the warning of the extraction said why).
  bool grown = true;
  if (plmodulecellgroups[step] == 1) grown = grow_all(s, step) && save_common_components(s, step);
  finish_growth(step);
  return grown;
}

bool grow_existing_seed_cellgroups(int step, const cellgroup_growth_choice& s) {
  clear_commoncomponents();
  build_growth_lookup(step);
  clear_module_cellgroups_constraints(step);
  choose_growth(s);
  const bool grown = grow_all(s, step) && save_common_components(s, step);
  finish_growth(step);
  return grown;
}

bool extract_strongly_connected_seeds(int step) {
  const int internal = enableinternalgroupconnections, intra = enableintragroupconnections;
  enableinternalgroupconnections = 0;
  enableintragroupconnections = 1;
  // A model held in intra-group mode may have been built with other connection switches (the
  // group-internal links would cut every cluster into its bits): it is built again, placement
  // states kept, from the intra-cluster connections alone.
  if (CCstate[step] == CC_INTRAGROUP) CCstate[step] = CC_NOCCS;
  extract_group_connected_components(CC_INTRAGROUP, 1, step);
  print_info("INFO: Cell Groups Connectivity Mode set to Intra.\n");
  print_info("INFO: Cell Groups already exist in Memory - Clearing Existing Cell Groups\n");
  clear_module_cellgroups_constraints(step);
  clear_module_cellgroups_preplacementBBs(step);
  const bool done = extract_strongly_connected_cellgroups_from_intra_cluster_connections(step);
  if (done && groupsmaxsize != -1 && plmodulecellgroups[step] == 1) divide_module_cellgroups(step);
  enableinternalgroupconnections = internal;
  enableintragroupconnections = intra;
  init_module_cellgroups_constraints(step);
  return done;
}

void remove_all_cellgroups(int step) {
  clear_module_cellgroups_constraints(step);
  // Boxes and the component table name groups by index: neither outlives the groups.
  clear_module_cellgroups_preplacementBBs(step);
  clear_cellgrouplookuphash();
  clear_module_cellgroups(step);
  if (currentvintegrationmode != 0) clear_plcellgrouptier();
  print_info("INFO: Stored Cell Groups Removed.\n");
  clear_componentccBBshash(step);
}
