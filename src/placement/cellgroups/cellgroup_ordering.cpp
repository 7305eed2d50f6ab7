#include "placement/cellgroups/cellgroup_ordering.h"

#include <algorithm>

#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/quadratic/qp_index.h"

namespace {

struct flat_order {
  uint64_t generation = 0;
  int step = -1;
  std::vector<cellgroup_ref> groups;
};
flat_order cached;

}  // namespace

std::vector<uint64_t> sort_plmodule_cellgroups_by_size(hashref module, int step) {
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  std::vector<uint64_t> order(groups.size());
  for (uint64_t g = 0; g < order.size(); ++g) order[g] = g;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint64_t a, uint64_t b) { return groups[a].members.size() > groups[b].members.size(); });
  return order;
}

int get_plmodule_and_group_by_flatsortedgroupid(uint64_t id, hashref& module, uint64_t& group, int step) {
  // The generation moves with every change the engine makes; the count catches groups made
  // behind its back.
  const uint64_t total = get_total_cellgroups(step);
  if (cached.generation != cellgroups_generation() || cached.step != step || cached.groups.size() != total) {
    cached.groups = sort_total_cellgroups_by_size(step);
    cached.generation = cellgroups_generation();
    cached.step = step;
  }
  if (id >= cached.groups.size()) return 0;
  module = cached.groups[id].module;
  group = cached.groups[id].group;
  return 1;
}

std::vector<std::vector<uint64_t>> physically_sort_plmodule_cellgroup(hashref module, uint64_t root, int step) {
  std::vector<std::vector<uint64_t>> rows;
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  if (root >= groups.size()) return rows;
  std::vector<uint64_t> cluster;
  get_cluster_cellgroups(root, module, cluster, step);
  int64_t lowest = INT64_MAX;
  for (uint64_t g : cluster) lowest = std::min<int64_t>(lowest, groups[g].originy);
  for (uint64_t g : cluster) {
    const size_t r = size_t(groups[g].originy - lowest);
    if (r >= rows.size()) rows.resize(r + 1);
    rows[r].push_back(g);
  }
  for (std::vector<uint64_t>& row : rows)
    std::stable_sort(row.begin(), row.end(),
                     [&](uint64_t a, uint64_t b) { return groups[a].originx < groups[b].originx; });
  return rows;
}
