// Walks over the clusters of cell groups of one placeable module: a level-0 group and its
// relative groups, recursively, form a cluster. The clustered placer fills the groups; the
// layout builders and reports read them through these walks.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/design_tables.h"

struct cellgroup_record;

// visit(g) for the groups of the cluster of `root`, the root first, depth first with the
// relatives in list order, each once (a relative list may repeat a group or name an ancestor,
// where a recursion would never end); an index past the array is passed over. A visit that
// answers true ends the walk, which then answers true.
template <class Groups, class Visit>
bool walk_cluster_groups(const Groups& groups, uint64_t root, Visit&& visit) {
  std::vector<char> seen(groups.size(), 0);
  std::vector<uint64_t> stack{root};
  while (!stack.empty()) {
    const uint64_t g = stack.back();
    stack.pop_back();
    if (g >= groups.size() || seen[g]) continue;
    seen[g] = 1;
    if (visit(g)) return true;
    const auto& relatives = groups[g].relatives;
    for (auto it = relatives.rbegin(); it != relatives.rend(); ++it) stack.push_back(*it);
  }
  return false;
}

// A group's column width: its widest member, a member replacing the width when the width is
// below the member's width plus the row spacing; the tallest member goes to `maxheight`.
double cellgroup_column_width(const cellgroup_record& group, double& maxheight, int fs);

// The index of the level-0 root of the group's cluster (a level-0 group is its own root); -1
// when the index names no group or no root holds it.
int64_t get_cellgroup_cluster_parent(uint64_t group, hashref module, int fs);
// The group's parent: the first group in array order, other than itself, whose relatives name
// it; -1 for none.
int64_t get_cellgroup_holder(uint64_t group, hashref module, int fs);
// While one lives, the two above read every group's parent from a table made once per module
// instead of searching every group at each step: a cluster optimiser moves, reshapes and
// reorders groups but never changes which group holds which.
class cellgroup_parent_scope {
 public:
  explicit cellgroup_parent_scope(int step);
  ~cellgroup_parent_scope();
  cellgroup_parent_scope(const cellgroup_parent_scope&) = delete;
  cellgroup_parent_scope& operator=(const cellgroup_parent_scope&) = delete;

 private:
  bool owner_;
};
// The root of every group of the array at once (what get_cellgroup_cluster_parent answers for
// each, -1 for a group no root holds), in one walk over the clusters: for reports and costs that
// need the root of many groups.
std::vector<int64_t> get_cellgroup_cluster_roots(const std::vector<cellgroup_record>& groups);

// Over the group and its relatives (its subtree): returns the largest of the groups' widest
// members; the tallest member, the mean of the groups' widest members, the number of groups and
// the given group's size go out. A relative whose size differs from the group's prints the
// inconsistency line and ends the walk with the average and tree size unwritten.
double get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(uint64_t group, hashref module,
                                                                          double& maxheight, double& averagemaxwidth,
                                                                          uint64_t& treesize, uint64_t& groupsize,
                                                                          int fs);
// The same figures for the whole cluster the group belongs to (its root's); 0 with zero outputs
// when the group has no root.
double get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(uint64_t group, hashref module,
                                                                                 double& maxheight,
                                                                                 double& averagemaxwidth,
                                                                                 uint64_t& groupsize, int fs);
// Groups of the subtree (at least 1), its levels (1 without relatives), its cell area with the
// row spacing added to every width.
uint64_t get_cluster_tree_size(uint64_t group, hashref module, int fs);
uint64_t get_cluster_tree_depth(uint64_t group, hashref module, int fs);
double get_cluster_tree_area(uint64_t group, hashref module, int fs);
// The mean over the subtree's groups of the centre of each group's first member; returns the
// group count. Without the CC table: its ERROR line, (0, 0) and 0.
uint64_t get_cluster_tree_centroid(uint64_t group, hashref module, double& x, double& y, int fs);
// Appends the group and, depth first in relative order, every group below it, each once.
void get_cluster_cellgroups(uint64_t group, hashref module, std::vector<uint64_t>& out, int fs);
