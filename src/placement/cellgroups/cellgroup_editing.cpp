#include "placement/cellgroups/cellgroup_editing.h"

#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "netlist/design/blockages.h"
#include "placement/displaylist/drawbuffer.h"
#include "netlist/design/placeable_modules.h"
#include "shell/messages.h"
#include "shell/shell_state.h"


void init_module_cellgroups_constraints(int step) {
  bool refused = false;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) {
    if (refused) return;
    if (r.cellgroupconstraints) {
      print_error("ERROR: Cell Group Constraints already exist.\n");
      refused = true;
      return;
    }
    // A module without groups has no array to mirror.
    if (r.cellgroups.empty()) return;
    r.cellgroupconstraints.emplace(r.cellgroups.size());
  });
}

void clear_module_cellgroups_constraints(int step) {
  if (!plmodules_built(step)) return;
  design[step].modules.for_each([&](hashref m, auto&) { plmodule(step, m).cellgroupconstraints.reset(); });
}

int remove_cluster_from_cellgroups(uint64_t group, hashref module, int step) {
  plmodule_record& r = plmodule(step, module);
  if (group >= r.cellgroups.size()) {
    print_plain("ERROR: Invalid group %lu - Cannot Remove Group %lu from Cell Groups.\n", (unsigned long)group,
                (unsigned long)group);
    return -1;
  }
  if (!r.cellgroupconstraints) {
    print_plain("ERROR: Module %s does not have Cell Group Constraints - Cannot Remove Group %lu from Cell Groups.\n",
                design[step].modules.name(module).c_str(), (unsigned long)group);
    return -1;
  }
  // The cluster breadth first; a relative met twice (a malformed tree) is listed once.
  std::vector<uint64_t> listed{group};
  for (size_t i = 0; i < listed.size(); ++i)
    for (uint64_t rel : r.cellgroups[listed[i]].relatives) {
      bool known = rel >= r.cellgroups.size();
      for (uint64_t l : listed) known = known || l == rel;
      if (!known) listed.push_back(rel);
    }
  const uint64_t removedcells = uint64_t(listed.size()) * uint64_t(r.cellgroups[group].members.size());
  const bool boxes = plmodulecellgroupspreplacementBBs[step] == 1;
  std::vector<cellgroup_constraint_record>& constraints = *r.cellgroupconstraints;
  for (size_t i = 0; i < listed.size(); ++i) {
    const uint64_t e = listed[i];
    print_info("INFO: Removing Group %s (%lu).\n", r.cellgroups[e].name.c_str(), (unsigned long)(e + 1));
    r.cellgroups.erase(r.cellgroups.begin() + long(e));
    if (e < constraints.size()) constraints.erase(constraints.begin() + long(e));
    if (boxes && e < r.cellgrouppreplacementBBs.size())
      r.cellgrouppreplacementBBs.erase(r.cellgrouppreplacementBBs.begin() + long(e));
    for (size_t j = i + 1; j < listed.size(); ++j)
      if (listed[j] > e) --listed[j];
    for (cellgroup_record& g : r.cellgroups)
      for (uint64_t& rel : g.relatives)
        if (rel > e) --rel;
  }
  if (r.cellgroups.empty()) {
    r.cellgroupconstraints.reset();
    if (boxes) r.cellgrouppreplacementBBs.clear();
  }
  totalgroupedcells = removedcells < totalgroupedcells ? totalgroupedcells - removedcells : 0;
  cellgroups_changed();
  // The grouped-cell total serves every step: whether this step has groups left is its own count.
  if (get_total_cellgroups(step) == 0) {
    plmodulecellgroups[step] = 0;
    plmodulecellgroupspreplacementBBs[step] = 0;
  }
  return 0;
}

int filter_plfixedcomponents_pldontclustercomponents_module_cellgroups(int step) {
  const std::vector<plfixedcomponents_record>& fixed = plfixedcomponents[step];
  const std::vector<hashref>& dontcluster = pldontclustercomponents[step];
  if (fixed.empty() && dontcluster.empty()) return 0;
  int removed = 0;
  bool stopped = false;
  for_each_placeable_module(step, [&](hashref module, plmodule_record& r) {
    if (stopped) return;
    // After a removal the groups close up: the slot is examined again from its first group.
    for (bool again = true; again && !r.cellgroups.empty();) {
      again = false;
      for (uint64_t g = 0; g < r.cellgroups.size() && !again; ++g)
        for (const hashref c : r.cellgroups[g].members) {
          const char* kind = nullptr;
          for (const plfixedcomponents_record& f : fixed)
            if (f.component == c) {
              kind = "Fixed";
              break;
            }
          if (!kind)
            for (const hashref d : dontcluster)
              if (d == c) {
                kind = "Don't Cluster";
                break;
              }
          if (!kind) continue;
          const auto& name = design[step].components.name(c);
          print_warning("WARNING: %s Component/Macro %s is a member of Cell Group %s!\n", kind, name.c_str(),
                        r.cellgroups[g].name.c_str());
          const int64_t root = get_cellgroup_cluster_parent(g, module, step);
          const uint64_t at = root >= 0 ? uint64_t(root) : g;
          print_warning("WARNING: Removing Cluster %s, as it contains %s Component/Macro %s!\n",
                        r.cellgroups[at].name.c_str(), kind, name.c_str());
          // A refused removal (constraints cleared meanwhile) would meet the same cluster forever.
          if (remove_cluster_from_cellgroups(at, module, step) != 0) {
            stopped = true;
            return;
          }
          removed = 1;
          again = true;
          break;
        }
    }
  });
  return stopped ? -1 : removed;
}

int filter_unmovable_cellgroups(int step) {
  const int hadboxes = plmodulecellgroupspreplacementBBs[step];
  const int removed = filter_plfixedcomponents_pldontclustercomponents_module_cellgroups(step);
  if (hadboxes == 1) refresh_view();
  return removed;
}

bool filter_cellgroups_for_placement(int step) {
  const int removed = filter_unmovable_cellgroups(step);
  if (removed == -1) return false;
  if (removed != 1) return true;
  clear_module_cellgroups_constraints(step);
  init_module_cellgroups_constraints(step);
  print_info("INFO: Stored Cell Group Placement Constraints Removed, due to Cluster Filtering.\n");
  return true;
}
