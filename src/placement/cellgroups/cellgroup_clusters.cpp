#include "placement/cellgroups/cellgroup_clusters.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/run_cache.h"
#include "shell/messages.h"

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

namespace {

run_cache<std::unordered_map<hashref, std::vector<int64_t>, hashref_hash>> parents;

// The first holder in array order of each group, as the search below finds it.
const std::vector<int64_t>& parents_of(hashref module, const std::vector<cellgroup_record>& groups) {
  std::vector<int64_t>& p = parents.modules[module];
  if (p.size() == groups.size()) return p;
  p.assign(groups.size(), -1);
  for (uint64_t g = 0; g < groups.size(); ++g)
    for (uint64_t r : groups[g].relatives)
      if (r < groups.size() && r != g && p[r] < 0) p[r] = int64_t(g);
  return p;
}

}  // namespace

cellgroup_parent_scope::cellgroup_parent_scope(int step) : owner_(parents.open(step)) {}

cellgroup_parent_scope::~cellgroup_parent_scope() { parents.close(owner_); }

int64_t get_cellgroup_holder(uint64_t group, hashref module, int fs) {
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  if (group >= groups.size()) return -1;
  if (parents.serves(fs)) return parents_of(module, groups)[group];
  for (uint64_t g = 0; g < groups.size(); ++g)
    for (uint64_t r : groups[g].relatives)
      if (r == group && g != group) return int64_t(g);
  return -1;
}

int64_t get_cellgroup_cluster_parent(uint64_t group, hashref module, int fs) {
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  // A relative list may name a group more than once or form a loop: a bounded climb.
  for (size_t steps = 0; group < groups.size() && steps <= groups.size(); ++steps) {
    if (groups[group].level == 0) return int64_t(group);
    const int64_t parent = get_cellgroup_holder(group, module, fs);
    if (parent < 0) return -1;
    group = uint64_t(parent);
  }
  return -1;
}

std::vector<int64_t> get_cellgroup_cluster_roots(const std::vector<cellgroup_record>& groups) {
  std::vector<int64_t> roots(groups.size(), -1);
  std::vector<uint64_t> stack;
  // Roots in array order, each group taken by the first root that reaches it (a child always
  // lies after its parent, and the parent look-up also takes the first holder).
  for (uint64_t r = 0; r < groups.size(); ++r) {
    if (groups[r].level != 0) continue;
    roots[r] = int64_t(r);
    stack.assign(1, r);
    while (!stack.empty()) {
      const uint64_t g = stack.back();
      stack.pop_back();
      for (uint64_t c : groups[g].relatives)
        if (c < groups.size() && roots[c] < 0 && groups[c].level != 0) {
          roots[c] = int64_t(r);
          stack.push_back(c);
        }
    }
  }
  return roots;
}

namespace {

bool has_children(const cellgroup_record& g) { return !g.relatives.empty(); }

// The group's own widest member by the member rule, its tallest member and its size.
double own_figures(const cellgroup_record& g, double& height, uint64_t& size, int fs) {
  size = g.members.size();
  return cellgroup_column_width(g, height, fs);
}

}  // namespace

double get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(uint64_t group, hashref module,
                                                                          double& maxheight, double& averagemaxwidth,
                                                                          uint64_t& treesize, uint64_t& groupsize,
                                                                          int fs) {
  const std::vector<cellgroup_record>& all = plmodule(fs, module).cellgroups;
  if (group >= all.size()) {
    maxheight = averagemaxwidth = 0;
    treesize = groupsize = 0;
    return 0;
  }
  const cellgroup_record& g = all[group];
  double h0 = 0;
  uint64_t S0 = 0;
  const double w0 = own_figures(g, h0, S0, fs);
  if (!has_children(g)) {
    maxheight = h0;
    averagemaxwidth = w0;
    treesize = 1;
    groupsize = S0;
    return w0;
  }
  double M = w0, H = h0, A = 0;
  uint64_t N = 0;
  for (uint64_t child : g.relatives) {
    if (child >= all.size()) continue;
    double Hc = 0, Ac = 0;
    uint64_t Nc = 0, nc = 0;
    const double Mc =
        get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(child, module, Hc, Ac, Nc, nc, fs);
    M = std::max(M, Mc);
    H = std::max(H, Hc);
    if (N + Nc > 0) A = (double(N) * A + double(Nc) * Ac) / double(N + Nc);
    N += Nc;
    if (nc != S0) {
      print_error("ERROR: Inconsistency in Cluster Group Sizes for Group %lu and Relative Group %lu\n",
                  (unsigned long)group, (unsigned long)child);
      groupsize = S0;
      maxheight = H;
      return M;
    }
  }
  treesize = N + 1;
  averagemaxwidth = (w0 + double(N) * A) / double(N + 1);
  maxheight = H;
  groupsize = S0;
  return M;
}

double get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(uint64_t group, hashref module,
                                                                                 double& maxheight,
                                                                                 double& averagemaxwidth,
                                                                                 uint64_t& groupsize, int fs) {
  const int64_t root = get_cellgroup_cluster_parent(group, module, fs);
  if (root < 0) {
    // A group outside every cluster has no cluster figures.
    maxheight = averagemaxwidth = 0;
    groupsize = 0;
    return 0;
  }
  uint64_t treesize = 0;
  return get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(uint64_t(root), module, maxheight,
                                                                            averagemaxwidth, treesize, groupsize, fs);
}

uint64_t get_cluster_tree_size(uint64_t group, hashref module, int fs) {
  const std::vector<cellgroup_record>& all = plmodule(fs, module).cellgroups;
  uint64_t n = 1;
  if (group < all.size())
    for (uint64_t child : all[group].relatives)
      if (child < all.size()) n += get_cluster_tree_size(child, module, fs);
  return n;
}

namespace {

// The tree walks below visit a group once: a relative list that repeats a group or names an
// ancestor would otherwise recurse for ever. On a true tree nothing is skipped, so the sums keep
// their order.
bool first_visit(uint64_t group, const std::vector<cellgroup_record>& all, std::vector<char>& seen) {
  if (group >= all.size() || seen[group]) return false;
  seen[group] = 1;
  return true;
}

uint64_t tree_depth(uint64_t group, const std::vector<cellgroup_record>& all, std::vector<char>& seen) {
  uint64_t deepest = 0;
  for (uint64_t child : all[group].relatives)
    if (first_visit(child, all, seen)) deepest = std::max(deepest, tree_depth(child, all, seen));
  return deepest + 1;
}

double tree_area(uint64_t group, const std::vector<cellgroup_record>& all, std::vector<char>& seen, int fs) {
  double area = 0;
  for (hashref m : all[group].members)
    if (const libcell_record* cell = member_cell(fs, m)) area += (cell->width + minimumcellspacinginrow) * cell->height;
  for (uint64_t child : all[group].relatives)
    if (first_visit(child, all, seen)) area += tree_area(child, all, seen, fs);
  return area;
}

uint64_t tree_centroid(uint64_t group, const std::vector<cellgroup_record>& all, std::vector<char>& seen, double& x,
                       double& y, int fs) {
  x = y = 0;
  double px = 0, py = 0;
  if (!all[group].members.empty()) {
    const hashref first = all[group].members[0];
    const ComponentRec& c = design[fs].components[first];
    const libcell_record* cell = member_cell(fs, first);
    px = c.x + (cell ? cell->width / 2 : 0);
    py = c.y + (cell ? cell->height / 2 : 0);
  }
  double qx = 0, qy = 0;
  uint64_t N = 0;
  for (uint64_t child : all[group].relatives) {
    if (!first_visit(child, all, seen)) continue;
    double cx = 0, cy = 0;
    const uint64_t Nc = tree_centroid(child, all, seen, cx, cy, fs);
    if (N == 0) {
      qx = cx;
      qy = cy;
    } else if (N + Nc > 0) {
      qx = (cx * double(Nc) + qx * double(N)) / double(N + Nc);
      qy = (cy * double(Nc) + qy * double(N)) / double(N + Nc);
    }
    N += Nc;
  }
  x = (double(N) * qx + px) / double(N + 1);
  y = (double(N) * qy + py) / double(N + 1);
  return N + 1;
}

}  // namespace

uint64_t get_cluster_tree_depth(uint64_t group, hashref module, int fs) {
  const std::vector<cellgroup_record>& all = plmodule(fs, module).cellgroups;
  std::vector<char> seen(all.size(), 0);
  return first_visit(group, all, seen) ? tree_depth(group, all, seen) : 1;
}

double get_cluster_tree_area(uint64_t group, hashref module, int fs) {
  const std::vector<cellgroup_record>& all = plmodule(fs, module).cellgroups;
  std::vector<char> seen(all.size(), 0);
  return first_visit(group, all, seen) ? tree_area(group, all, seen, fs) : 0;
}

uint64_t get_cluster_tree_centroid(uint64_t group, hashref module, double& x, double& y, int fs) {
  if (!cccomponenthash_exists(fs)) {
    print_error("ERROR: CCs are Empty - Unable to Compute Cluster Tree Centroid.\n");
    x = y = 0;
    return 0;
  }
  const std::vector<cellgroup_record>& all = plmodule(fs, module).cellgroups;
  x = y = 0;
  std::vector<char> seen(all.size(), 0);
  return first_visit(group, all, seen) ? tree_centroid(group, all, seen, x, y, fs) : 0;
}

void get_cluster_cellgroups(uint64_t group, hashref module, std::vector<uint64_t>& out, int fs) {
  walk_cluster_groups(plmodule(fs, module).cellgroups, group, [&](uint64_t g) {
    out.push_back(g);
    return false;
  });
}
