#include "placement/cellgroups/cluster_intersection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/run_cache.h"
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

// Centre x in steps of 2^-20: whole numbers, so that sums of distances are exact in any order.
constexpr double kStepsPerUnit = 1048576.0;
constexpr double kUnitRoundoff = 1.1102230246251565e-16;  // 2^-53

// Sums of |a - key| over a multiset of whole-number keys: whole buckets by two Fenwick trees
// (count, sum of keys), the query's own bucket key by key (keys outside the range go to the end
// buckets).
class abs_sum_index {
 public:
  void reset(int64_t lo, int64_t width, size_t buckets) {
    lo_ = lo;
    width_ = std::max<int64_t>(1, width);
    count_.assign(buckets + 1, 0);
    sum_.assign(buckets + 1, 0);
    keys_.assign(buckets, {});
  }
  void add(int64_t key, int64_t n) {
    const size_t b = bucket(key);
    int64_t& k = keys_[b][key];
    k += n;
    if (k == 0) keys_[b].erase(key);
    for (size_t i = b + 1; i < count_.size(); i += i & (~i + 1)) {
      count_[i] += n;
      sum_[i] += n * key;
    }
  }
  int64_t sum(int64_t a) const {
    const size_t b = bucket(a);
    int64_t cl = 0, sl = 0, ct = 0, st = 0;
    prefix(b, cl, sl);
    prefix(count_.size() - 1, ct, st);
    int64_t cb = 0, sb = 0;
    for (const auto& [key, n] : keys_[b]) {
      cb += n;
      sb += n * key;
    }
    int64_t out = a * cl - sl + (st - sl - sb) - a * (ct - cl - cb);
    for (const auto& [key, n] : keys_[b]) out += n * (a > key ? a - key : key - a);
    return out;
  }

 private:
  size_t bucket(int64_t key) const {
    if (key < lo_) return 0;
    const int64_t b = (key - lo_) / width_;
    return size_t(std::min<int64_t>(b, int64_t(keys_.size()) - 1));
  }
  void prefix(size_t n, int64_t& c, int64_t& s) const {
    c = s = 0;
    for (size_t i = n; i > 0; i -= i & (~i + 1)) {
      c += count_[i];
      s += sum_[i];
    }
  }
  int64_t lo_ = 0, width_ = 1;
  std::vector<int64_t> count_, sum_;
  std::vector<std::map<int64_t, int64_t>> keys_;
};

// Every costed group's block of a module for one Phase I run, on a grid of cells (the cells a
// block's extent spans hold it), and its centre in the distance indices. Blocks and centres
// follow the records: the run notes every group it places.
struct block_index {
  bool built = false;
  bool exact = true;  // false when a record gives a block no grid cell holds (then the full cost)
  std::vector<block> blocks;
  std::vector<char> costed;  // groups with members
  std::vector<int64_t> xkey;
  std::vector<std::vector<uint64_t>> cluster;  // the groups of each root
  std::vector<uint64_t> pending;               // not yet checked for a partial placement
  double cellwidth = 1;
  int cellrows = 4, nx = 1, ny = 1;
  std::vector<std::vector<uint32_t>> cells;
  std::vector<uint32_t> stamp;
  uint32_t tick = 0;
  abs_sum_index xs, rows;
  uint64_t terms = 0;
};

// A module's groups as the cost reads them: fixed for a run.
struct module_extents {
  block_index index;
  std::vector<int64_t> roots;
  std::vector<double> widest, clusterwidest, clustertallest;
  std::vector<char> checked;
  // The costed group's own figures, by the look-ups the uncached cost makes: taken when first
  // asked for.
  std::vector<int64_t> ownroot;
  std::vector<double> owncluster;
  std::vector<char> ownknown;
};

run_cache<std::unordered_map<hashref, module_extents, hashref_hash>> cache;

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

// The costed group's own cluster width and root, by the look-ups the uncached cost makes.
void learn_own_figures(module_extents& e, hashref module, uint64_t group, int step) {
  if (e.ownknown[group]) return;
  double h = 0, average = 0;
  uint64_t size = 0;
  e.owncluster[group] =
      get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(group, module, h, average, size, step);
  e.ownroot[group] = get_cellgroup_cluster_parent(group, module, step);
  e.ownknown[group] = 1;
}

}  // namespace

group_extent_cache_scope::group_extent_cache_scope(int step) : owner_(cache.open(step)) {}

group_extent_cache_scope::~group_extent_cache_scope() { cache.close(owner_); }

bool cellgroup_run_cluster_figures(hashref module, uint64_t group, int step, int64_t& root, double& widest,
                                   double& tallest) {
  if (!cache.serves(step)) return false;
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
  const bool cached = cache.serves(step);
  module_extents* mine = cached ? &extents_of(module, own, step) : nullptr;
  double h = 0, average = 0;
  uint64_t size = 0;
  if (mine) learn_own_figures(*mine, module, group, step);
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

namespace {

bool block_index_active = false;

int64_t centre_steps(double x) { return std::llround(x * kStepsPerUnit); }

bool finite_block(const block& b) { return std::isfinite(b.left) && std::isfinite(b.right); }

void cell_span(const block_index& x, const block& b, int& ix0, int& ix1, int& iy0, int& iy1) {
  auto col = [&](double v) {
    return int(std::clamp(std::floor(v / x.cellwidth), 0.0, double(x.nx - 1)));
  };
  auto row = [&](int v) { return std::clamp(v < 0 ? 0 : v / x.cellrows, 0, x.ny - 1); };
  ix0 = col(std::min(b.left, b.right) - 2 * EDGE_TOLERANCE);
  ix1 = col(std::max(b.left, b.right) + 2 * EDGE_TOLERANCE);
  iy0 = row(std::min(b.bottom, b.top));
  iy1 = row(std::max(b.bottom, b.top));
}

void index_block(block_index& x, uint64_t k, int64_t n) {
  const block& b = x.blocks[k];
  if (!finite_block(b)) {
    if (n > 0) x.exact = false;
    return;
  }
  int ix0, ix1, iy0, iy1;
  cell_span(x, b, ix0, ix1, iy0, iy1);
  for (int iy = iy0; iy <= iy1; ++iy)
    for (int ix = ix0; ix <= ix1; ++ix) {
      std::vector<uint32_t>& c = x.cells[size_t(iy) * size_t(x.nx) + size_t(ix)];
      if (n > 0)
        c.push_back(uint32_t(k));
      else
        c.erase(std::find(c.begin(), c.end(), uint32_t(k)));
    }
  x.xs.add(x.xkey[k], n);
  x.rows.add(b.rowcentre, n);
}

block record_block(const module_extents& e, const cellgroup_record& r, uint64_t k) {
  return block_of(cellgroup_block_shape{r.rows, r.columns, r.ystride, r.xstride, r.originx, r.originy}, e.widest[k],
                  e.clusterwidest[k]);
}

block_index& built_index(hashref m, const std::vector<cellgroup_record>& groups, int step) {
  module_extents& e = extents_of(m, groups, step);
  block_index& x = e.index;
  if (x.built) return x;
  x = block_index{};
  x.built = true;
  const uint64_t n = groups.size();
  // The grid spans the module's own rectangle (its container's box, where the blocks are
  // measured from, is looked up with warnings for a flat design): a block outside it goes to the
  // edge cells, which only costs time.
  const plmodule_record& rect = plmodule(step, m);
  const double sw = plsite.width > 0 ? plsite.width : 1;
  const double boxwidth = std::isfinite(rect.width) ? rect.width : 0;
  const int boxrows = plsite.height > 0 && std::isfinite(rect.height)
                          ? int(std::clamp(std::ceil(rect.height / plsite.height), 0.0, 1e7))
                          : 0;
  x.cellwidth = 16 * sw;
  x.nx = int(std::clamp(std::ceil(boxwidth / x.cellwidth), 1.0, 65536.0));
  x.ny = std::clamp((boxrows + x.cellrows - 1) / x.cellrows, 1, 65536);
  x.cells.assign(size_t(x.nx) * size_t(x.ny), {});
  x.xs.reset(0, centre_steps(sw), size_t(x.nx) * 16 + 1);
  x.rows.reset(0, 1, size_t(std::max(boxrows, 1)) + 1);
  x.blocks.resize(n);
  x.costed.assign(n, 0);
  x.xkey.assign(n, 0);
  x.stamp.assign(n, 0);
  x.cluster.assign(n, {});
  for (uint64_t k = 0; k < n; ++k) {
    if (e.roots[k] >= 0 && uint64_t(e.roots[k]) < n) x.cluster[size_t(e.roots[k])].push_back(k);
    if (groups[k].members.empty()) continue;
    x.costed[k] = 1;
    ++x.terms;
    if (!e.checked[k]) x.pending.push_back(k);
    x.blocks[k] = record_block(e, groups[k], k);
    x.xkey[k] = finite_block(x.blocks[k]) ? centre_steps(x.blocks[k].xcentre) : 0;
    index_block(x, k, 1);
  }
  return x;
}

// The blocks and the distance steps of one module for a candidate block `g` of group `group`
// (costed against module `m`; the group's own cluster is left out in its own module).
bool probe_module(hashref m, const std::vector<cellgroup_record>& groups, hashref module, uint64_t group,
                  int64_t ownroot, const block& g, int step, uint64_t& count, int64_t& steps, uint64_t& terms) {
  module_extents& e = extents_of(m, groups, step);
  block_index& x = built_index(m, groups, step);
  if (!x.exact) return false;
  const bool own = m == module;
  // The partial-placement check of every group, once a run, as the full cost makes it.
  if (!x.pending.empty()) {
    std::vector<uint64_t> left;
    for (uint64_t k : x.pending) {
      if (own && k == group) {
        left.push_back(k);
        continue;
      }
      check_partial_placement(groups[k], step);
      e.checked[k] = 1;
    }
    x.pending.swap(left);
  }
  auto excluded = [&](uint64_t k) {
    return own && (k == group || (ownroot >= 0 && e.roots[k] == ownroot));
  };
  if (++x.tick == 0) {
    std::fill(x.stamp.begin(), x.stamp.end(), 0);
    x.tick = 1;
  }
  int ix0, ix1, iy0, iy1;
  cell_span(x, g, ix0, ix1, iy0, iy1);
  for (int iy = iy0; iy <= iy1; ++iy)
    for (int ix = ix0; ix <= ix1; ++ix)
      for (uint32_t k : x.cells[size_t(iy) * size_t(x.nx) + size_t(ix)]) {
        if (x.stamp[k] == x.tick) continue;
        x.stamp[k] = x.tick;
        if (!excluded(k) && overlap(g, x.blocks[k])) ++count;
      }
  const int64_t gx = centre_steps(g.xcentre);
  int64_t s = x.xs.sum(gx) + int64_t(x.rows.sum(g.rowcentre)) * int64_t(kStepsPerUnit);
  uint64_t t = x.terms;
  auto drop = [&](uint64_t k) {
    if (!x.costed[k]) return;
    s -= std::llabs(gx - x.xkey[k]) + int64_t(std::abs(g.rowcentre - x.blocks[k].rowcentre)) * int64_t(kStepsPerUnit);
    --t;
  };
  if (own) {
    if (ownroot >= 0 && uint64_t(ownroot) < groups.size()) {
      for (uint64_t k : x.cluster[size_t(ownroot)]) drop(k);
      if (e.roots[group] != ownroot) drop(group);
    } else {
      drop(group);
    }
  }
  steps += s;
  terms += t;
  return true;
}

void measure(intersection_probe& p) {
  if (p.measured) return;
  p.count = compute_group_intersection_cost(p.module, p.group, p.shape, p.distance, p.allmodules, p.step);
  p.measured = true;
}

}  // namespace

group_block_index_scope::group_block_index_scope() : owner_(!block_index_active) { block_index_active = true; }

group_block_index_scope::~group_block_index_scope() {
  if (!owner_) return;
  block_index_active = false;
  for (auto& [m, e] : cache.modules) e.index = block_index{};
}

void note_group_block_changed(hashref module, uint64_t group, int step) {
  if (!block_index_active || !cache.serves(step)) return;
  auto it = cache.modules.find(module);
  if (it == cache.modules.end() || !it->second.index.built) return;
  module_extents& e = it->second;
  block_index& x = e.index;
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  if (group >= groups.size() || group >= x.costed.size() || !x.costed[group]) return;
  index_block(x, group, -1);
  x.blocks[group] = record_block(e, groups[group], group);
  x.xkey[group] = finite_block(x.blocks[group]) ? centre_steps(x.blocks[group].xcentre) : 0;
  index_block(x, group, 1);
}

intersection_probe probe_group_intersection(hashref module, uint64_t group, const cellgroup_block_shape& shape,
                                            int allmodules, int step) {
  intersection_probe p;
  p.module = module;
  p.group = group;
  p.shape = shape;
  p.allmodules = allmodules;
  p.step = step;
  const std::vector<cellgroup_record>& own = plmodule(step, module).cellgroups;
  const bool indexed =
      block_index_active && cache.serves(step) && group < own.size() && cccomponenthash_exists(step);
  if (indexed) {
    module_extents& mine = extents_of(module, own, step);
    learn_own_figures(mine, module, group, step);
    const block g = block_of(shape, mine.widest[group], mine.owncluster[group]);
    const int64_t ownroot = mine.ownroot[group];
    bool ok = finite_block(g);
    uint64_t count = 0, terms = 0;
    int64_t steps = 0;
    if (ok && allmodules == 0)
      ok = probe_module(module, own, module, group, ownroot, g, step, count, steps, terms);
    else if (ok)
      for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
        if (ok) ok = probe_module(m, r.cellgroups, module, group, ownroot, g, step, count, steps, terms);
      });
    if (ok) {
      p.count = count;
      p.steps = steps;
      // Each centre is within half a step of its double, so each term within a step of the exact
      // distance; the doubles' sum in group order is within (terms + 2) roundings of it.
      const double quantisation = double(terms + 1) / kStepsPerUnit;
      p.bound = quantisation + 2.0 * double(terms + 2) * kUnitRoundoff * (double(steps) / kStepsPerUnit + quantisation);
      return p;
    }
  }
  measure(p);
  return p;
}

bool intersection_distance_exceeds(intersection_probe& a, intersection_probe& b) {
  if (!a.measured && !b.measured) {
    const double diff = double(a.steps - b.steps) / kStepsPerUnit;
    if (diff > a.bound + b.bound) return true;
    if (diff < -(a.bound + b.bound)) return false;
  }
  measure(a);
  measure(b);
  return a.distance > b.distance;
}
