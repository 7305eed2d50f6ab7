#include "placement/cellgroups/cellgroup_clusters.h"

#include <algorithm>
#include <vector>

#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"

namespace {

const libcell_record* member_cell(int fs, hashref component) {
  if (!design[fs].components.valid(component)) return nullptr;
  const hashref lc = design[fs].components[component].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

}  // namespace

double cellgroup_column_width(const cellgroup_record& group, double& maxheight, int fs) {
  double width = 0;
  maxheight = 0;
  for (hashref m : group.members) {
    const libcell_record* cell = member_cell(fs, m);
    if (!cell) continue;
    if (width < cell->width + minimumcellspacinginrow) width = cell->width;
    if (cell->height > maxheight) maxheight = cell->height;
  }
  return width;
}

int64_t get_cellgroup_cluster_parent(uint64_t group, hashref module, int fs) {
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  // A relative list may name a group more than once or form a loop: a bounded climb.
  for (size_t steps = 0; group < groups.size() && steps <= groups.size(); ++steps) {
    if (groups[group].level == 0) return int64_t(group);
    uint64_t parent = groups.size();
    for (uint64_t g = 0; g < groups.size() && parent == groups.size(); ++g)
      for (uint64_t r : groups[g].relatives)
        if (r == group && g != group) {
          parent = g;
          break;
        }
    group = parent;
  }
  return -1;
}

double get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(uint64_t group, hashref module,
                                                                          double& maxheight, double& averagemaxwidth,
                                                                          uint64_t& groups, uint64_t& members, int fs) {
  maxheight = averagemaxwidth = 0;
  groups = members = 0;
  const std::vector<cellgroup_record>& all = plmodule(fs, module).cellgroups;
  if (group >= all.size()) return 0;
  double maxwidth = 0, sumofwidths = 0;
  std::vector<char> seen(all.size(), 0);
  std::vector<uint64_t> stack{group};
  while (!stack.empty()) {
    const uint64_t g = stack.back();
    stack.pop_back();
    if (g >= all.size() || seen[g]) continue;
    seen[g] = 1;
    double groupheight = 0;
    const double groupwidth = cellgroup_column_width(all[g], groupheight, fs);
    // The cluster's width runs the member rule over every member in turn, not over the groups'
    // widths: a group's later narrow member can undo an earlier wide one.
    for (hashref m : all[g].members) {
      const libcell_record* cell = member_cell(fs, m);
      if (!cell) continue;
      if (maxwidth < cell->width + minimumcellspacinginrow) maxwidth = cell->width;
      ++members;
    }
    maxheight = std::max(maxheight, groupheight);
    sumofwidths += groupwidth;
    ++groups;
    for (uint64_t r : all[g].relatives) stack.push_back(r);
  }
  averagemaxwidth = groups ? sumofwidths / double(groups) : 0;
  return maxwidth;
}
