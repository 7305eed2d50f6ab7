#include "placement/cellgroups/cluster_intersection.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "shell/messages.h"

namespace {

// Blocks whose edges lie this close touch without overlapping.
constexpr double EDGE_TOLERANCE = 1.0 / 1024.0;

struct block {
  double left = 0, right = 0;
  int bottom = 0, top = 0;
  double xcentre = 0;
  int rowcentre = 0;
};

// The block of a group of widest member `wg` in a cluster whose widest member is `tw`.
block block_of(const cellgroup_block_shape& s, double wg, double tw) {
  block b;
  b.left = s.originx;
  b.right = s.originx + s.columns * wg + (s.columns - 1) * (s.xstride - tw);
  b.bottom = s.originy;
  b.top = s.originy + s.ystride * s.rows;
  b.xcentre = b.left + (b.right - b.left) / 2;
  b.rowcentre = s.originy + (s.ystride * s.rows) / 2;
  return b;
}

bool apart(double a, double edge) { return a > edge || std::fabs(a - edge) <= EDGE_TOLERANCE; }

bool overlap(const block& g, const block& h) {
  if (apart(h.left, g.right) || apart(g.left, h.right)) return false;
  return h.bottom <= g.top && g.bottom <= h.top;
}

// Reports a member left unplaced after a placed one: a group is placed whole or not at all.
void check_partial_placement(const cellgroup_record& h, int step) {
  const hashref* placed = nullptr;
  for (const hashref& m : h.members) {
    if (cc_component_state(step, m) != CC_NOTPLACED) {
      placed = &m;
    } else if (placed) {
      print_error("ERROR: Group Placement Inconsistency - Group Components Partially Placed.\n");
      print_error("ERROR: Component %s is Placed, but Component %s is NOT placed!\n",
                  design[step].components.name(*placed).c_str(), design[step].components.name(m).c_str());
    }
  }
}

// The widest and the tallest member of a cluster (its root's figures), computed once per root.
std::pair<double, double> cluster_figures(hashref module, uint64_t root,
                                          std::unordered_map<uint64_t, std::pair<double, double>>& cache, int step) {
  const auto it = cache.find(root);
  if (it != cache.end()) return it->second;
  double h = 0, average = 0;
  uint64_t size = 0;
  const double tw =
      get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(root, module, h, average, size, step);
  cache.emplace(root, std::make_pair(tw, h));
  return {tw, h};
}

double cluster_width(hashref module, uint64_t root, std::unordered_map<uint64_t, std::pair<double, double>>& cache,
                     int step) {
  return cluster_figures(module, root, cache, step).first;
}

// A module's groups as the cost reads them: fixed for a run.
struct module_extents {
  std::vector<int64_t> roots;
  std::vector<double> widest, clusterwidest, clustertallest;
  std::vector<char> checked;
  // The costed group's own figures, by the look-ups the uncached cost makes: taken when first
  // asked for.
  std::vector<int64_t> ownroot;
  std::vector<double> owncluster;
  std::vector<char> ownknown;
};

struct extent_cache {
  bool active = false;
  int step = 0;
  std::unordered_map<hashref, module_extents, hashref_hash> modules;
};
extent_cache cache;

module_extents& extents_of(hashref m, const std::vector<cellgroup_record>& groups, int step) {
  auto [it, fresh] = cache.modules.try_emplace(m);
  module_extents& e = it->second;
  if (!fresh) return e;
  e.roots = get_cellgroup_cluster_roots(groups);
  e.widest.resize(groups.size());
  e.clusterwidest.resize(groups.size());
  e.clustertallest.resize(groups.size());
  e.checked.assign(groups.size(), 0);
  e.ownroot.assign(groups.size(), -1);
  e.owncluster.assign(groups.size(), 0.0);
  e.ownknown.assign(groups.size(), 0);
  std::unordered_map<uint64_t, std::pair<double, double>> figures;
  for (uint64_t k = 0; k < groups.size(); ++k) {
    double h = 0;
    uint64_t n = 0;
    e.widest[k] = get_group_maxcellwidth_maxcellheight_and_size(k, m, h, n, step);
    const std::pair<double, double> c =
        e.roots[k] >= 0 ? cluster_figures(m, uint64_t(e.roots[k]), figures, step) : std::make_pair(0.0, 0.0);
    e.clusterwidest[k] = c.first;
    e.clustertallest[k] = c.second;
  }
  return e;
}

}  // namespace

group_extent_cache_scope::group_extent_cache_scope(int step) : owner_(!cache.active) {
  if (!owner_) return;
  cache.active = true;
  cache.step = step;
  cache.modules.clear();
}

group_extent_cache_scope::~group_extent_cache_scope() {
  if (!owner_) return;
  cache.active = false;
  cache.modules.clear();
}

bool cellgroup_run_cluster_figures(hashref module, uint64_t group, int step, int64_t& root, double& widest,
                                   double& tallest) {
  if (!cache.active || cache.step != step) return false;
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  if (group >= groups.size()) return false;
  const module_extents& e = extents_of(module, groups, step);
  root = e.roots[group];
  widest = e.clusterwidest[group];
  tallest = e.clustertallest[group];
  return true;
}

uint64_t compute_group_intersection_cost(hashref module, uint64_t group, const cellgroup_block_shape& shape,
                                         double& distance, int allmodules, int step) {
  distance = 0;
  const std::vector<cellgroup_record>& own = plmodule(step, module).cellgroups;
  if (group >= own.size()) return 0;
  const bool cached = cache.active && cache.step == step;
  module_extents* mine = cached ? &extents_of(module, own, step) : nullptr;
  double h = 0, average = 0;
  uint64_t size = 0;
  if (mine && !mine->ownknown[group]) {
    mine->owncluster[group] = get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(
        group, module, h, average, size, step);
    mine->ownroot[group] = get_cellgroup_cluster_parent(group, module, step);
    mine->ownknown[group] = 1;
  }
  const double tw = mine ? mine->owncluster[group]
                         : get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(
                               group, module, h, average, size, step);
  const double wg =
      mine ? mine->widest[group] : get_group_maxcellwidth_maxcellheight_and_size(group, module, h, size, step);
  const block g = block_of(shape, wg, tw);
  if (!cccomponenthash_exists(step)) {
    print_error("ERROR: CCs are Empty - Unable to Compute Group Intersection Cost.\n");
    return 0;
  }
  const int64_t ownroot = mine ? mine->ownroot[group] : get_cellgroup_cluster_parent(group, module, step);
  uint64_t count = 0;
  auto cost_module = [&](hashref m, const std::vector<cellgroup_record>& groups) {
    module_extents* e = cached ? &extents_of(m, groups, step) : nullptr;
    const std::vector<int64_t> roots = e ? std::vector<int64_t>() : get_cellgroup_cluster_roots(groups);
    const std::vector<int64_t>& rootof = e ? e->roots : roots;
    std::unordered_map<uint64_t, std::pair<double, double>> widths;
    for (uint64_t k = 0; k < groups.size(); ++k) {
      const cellgroup_record& r = groups[k];
      if ((m == module && k == group) || r.members.empty()) continue;
      if (!e || !e->checked[k]) check_partial_placement(r, step);
      if (e) e->checked[k] = 1;
      if (m == module && ownroot >= 0 && rootof[k] == ownroot) continue;
      double hh = 0;
      uint64_t n = 0;
      const double hwg = e ? e->widest[k] : get_group_maxcellwidth_maxcellheight_and_size(k, m, hh, n, step);
      const double htw = e ? e->clusterwidest[k]
                           : rootof[k] >= 0 ? cluster_width(m, uint64_t(rootof[k]), widths, step) : 0.0;
      const cellgroup_block_shape hs{r.rows, r.columns, r.ystride, r.xstride, r.originx, r.originy};
      const block b = block_of(hs, hwg, htw);
      if (overlap(g, b)) ++count;
      distance += std::fabs(g.xcentre - b.xcentre) + double(std::abs(g.rowcentre - b.rowcentre));
    }
  };
  if (allmodules == 0)
    cost_module(module, own);
  else
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) { cost_module(m, r.cellgroups); });
  return count;
}
