#include "placement/detailed/rh_orders.h"

#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/detailed/rh_groups.h"
#include "placement/detailed/rh_halos.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/tolerant_compare.h"
#include "placement/legalise/tolerant_sort.h"

namespace {

const double GROUP_TOLERANCE = 1e-5;

enum class group_key { mean, min, max, none };

// The x key of the groups' runs for a selection order.
group_key key_for_order(int order) {
  return order == 1 ? group_key::min : order == 2 ? group_key::max : order == 3 ? group_key::mean : group_key::none;
}

double key_of(group_key k, size_t g, int step) {
  switch (k) {
    case group_key::mean: return find_RH_group_mean_x(g, step);
    case group_key::min: return find_RH_group_min_x(g, step);
    case group_key::max: return find_RH_group_max_x(g, step);
    default: return 0;
  }
}

void sort_groups_by(group_key k, uint64_t lo, uint64_t hi, int step) {
  if (k == group_key::none || lo >= hi) return;
  tolerant_quicksort(lo, hi, hi + 1, GROUP_TOLERANCE, [&](uint64_t i) { return key_of(k, size_t(i), step); },
                     [&](uint64_t i, uint64_t j) { std::swap(RHgroups[i], RHgroups[j]); });
}

// Appends a member with its position and footprint.
void append_member(int step, hashref c, std::vector<double>& xs, std::vector<double>& ys, std::vector<double>& ws,
                   std::vector<double>& hs, std::vector<hashref>& cs) {
  const ComponentRec& r = design[step].components[c];
  double w = 0, h = 0;
  rh_footprint(step, c, w, h);
  xs.push_back(r.x);
  ys.push_back(r.y);
  ws.push_back(w);
  hs.push_back(h);
  cs.push_back(c);
}

void lay_out(mrhc_vectors& v, std::vector<double>& xs, const std::vector<double>& ys, std::vector<double>& ws,
             const std::vector<double>& hs, std::vector<hashref>& cs) {
  v.positions = std::move(xs);
  v.positions.insert(v.positions.end(), ys.begin(), ys.end());
  v.sizes = std::move(ws);
  v.sizes.insert(v.sizes.end(), hs.begin(), hs.end());
  v.components = std::move(cs);
}

}  // namespace

double find_RH_group_mean_x(size_t group, int step) {
  const RHgroups_record& g = RHgroups[group];
  if (g.components.empty()) return 0;
  double s = 0;
  for (hashref c : g.components) s += design[step].components[c].x;
  return s / double(g.components.size());
}

double find_RH_group_min_x(size_t group, int step) {
  double m = DBL_MAX;
  for (hashref c : RHgroups[group].components) m = std::min(m, design[step].components[c].x);
  return m;
}

double find_RH_group_max_x(size_t group, int step) {
  double m = 0;
  for (hashref c : RHgroups[group].components) m = std::max(m, design[step].components[c].x);
  return m;
}

void quicksort_RH_groups_by_min_group_spacing_iterative(uint64_t lo, uint64_t hi, int step, int order) {
  if (RHgroups.empty()) return;
  // Exactly ascending: the runs below join neighbours within the tolerance, which a tolerant
  // order could leave apart (2.000008 between 2 and 2.000016 joins all three only when it stands
  // between them).
  tolerant_quicksort(lo, hi, hi + 1, 0.0, [&](uint64_t i) { return RHgroups[i].minspacing; },
                     [&](uint64_t i, uint64_t j) { std::swap(RHgroups[i], RHgroups[j]); });
  const group_key k = RHgroupsorttype == 0 ? group_key::mean : key_for_order(order);
  // Runs: each spacing within the tolerance of its neighbour's, so a run may span more.
  uint64_t first = 0;
  for (uint64_t i = 1; i <= RHgroups.size(); ++i) {
    if (i < RHgroups.size() && RHgroups[i].minspacing - RHgroups[i - 1].minspacing <= GROUP_TOLERANCE) continue;
    sort_groups_by(k, first, i - 1, step);
    first = i;
  }
}

void sort_RH_groups(int step, int order) {
  if (RHgroups.empty()) return;
  const uint64_t hi = RHgroups.size() - 1;
  if (RHgroupsorttype == 0 || RHgroupsorttype == 1)
    quicksort_RH_groups_by_min_group_spacing_iterative(0, hi, step, order);
  else if (RHgroupsorttype == 2)
    sort_groups_by(group_key::mean, 0, hi, step);
  else
    sort_groups_by(key_for_order(order), 0, hi, step);
}

std::vector<uint64_t> rh_centre_outwards(const std::vector<double>& keys) {
  std::vector<uint64_t> walk;
  const uint64_t k = keys.size();
  if (k == 0) return walk;
  const double hs = 0.5 * plsite.width;
  const uint64_t c = k / 2;
  const double centre = keys[c];
  uint64_t L = k == 1 ? c : c - 1, R = c;
  bool leftdone = false, rightdone = false;
  walk.reserve(k);
  for (uint64_t n = 0; n < k; ++n) {
    if ((!leftdone && fgte(keys[R] - centre, centre - keys[L], hs)) || rightdone) {
      walk.push_back(L);
      if (L == 0)
        leftdone = true;
      else
        --L;
    } else {
      walk.push_back(R);
      if (R >= k - 1)
        rightdone = true;
      else
        ++R;
    }
  }
  return walk;
}

std::vector<size_t> rh_centre_outwards_groups(int step) {
  std::vector<double> keys;
  keys.reserve(RHgroups.size());
  for (size_t g = 0; g < RHgroups.size(); ++g) keys.push_back(find_RH_group_mean_x(g, step));
  std::vector<size_t> out;
  for (uint64_t i : rh_centre_outwards(keys)) out.push_back(size_t(i));
  return out;
}

uint64_t create_RH_sorted_vectors_group_based(int step, int order, rh_member_vectors& out) {
  out = rh_member_vectors{};
  sort_RH_groups(step, order);
  std::vector<size_t> walk;
  if (order == 1) {
    for (size_t g = 0; g < RHgroups.size(); ++g) walk.push_back(g);
  } else if (order == 2) {
    for (size_t g = RHgroups.size(); g-- > 0;) walk.push_back(g);
  } else {
    walk = rh_centre_outwards_groups(step);
  }
  std::vector<double> xs, ys, ws, hs;
  std::vector<hashref> cs;
  for (size_t g : walk) {
    rh_block b{g, cs.size(), 0};
    for (hashref c : RHgroups[g].components)
      if (!RH_legalised(c)) append_member(step, c, xs, ys, ws, hs, cs);
    b.count = cs.size() - b.first;
    if (b.count == 0) continue;
    out.blocks.push_back(b);
    // The group's members are sorted among themselves only.
    if (b.count > 1 && (componentsorttype == 0 || componentsorttype == 1)) {
      const uint64_t lo = b.first, hi = b.first + b.count - 1;
      auto swap6 = [&](uint64_t i, uint64_t j) {
        std::swap(xs[i], xs[j]);
        std::swap(ys[i], ys[j]);
        std::swap(ws[i], ws[j]);
        std::swap(hs[i], hs[j]);
        std::swap(cs[i], cs[j]);
      };
      if (componentsorttype == 0)
        tolerant_quicksort(lo, hi, hi + 1, 0.5 * plsite.width, [&](uint64_t i) { return xs[i]; }, swap6);
      else
        tolerant_quicksort(lo, hi, hi + 1, 0.5 * plsite.width, [&](uint64_t i) { return ws[i] * hs[i]; }, swap6);
    }
  }
  const uint64_t n = cs.size();
  if (n == 0) {
    out.blocks.clear();
    return 0;
  }
  lay_out(out.v, xs, ys, ws, hs, cs);
  return n;
}

uint64_t create_RH_sorted_vectors_component_based(int step, rh_member_vectors& out) {
  out = rh_member_vectors{};
  std::vector<double> xs, ys, ws, hs;
  std::vector<hashref> cs;
  std::unordered_set<hashref, hashref_hash> seen;
  for (const RHgroups_record& g : RHgroups)
    for (hashref c : g.components)
      if (!RH_legalised(c) && seen.insert(c).second) append_member(step, c, xs, ys, ws, hs, cs);
  const uint64_t n = cs.size();
  if (n == 0) return 0;
  if (RHcomponentsorttype == 1 && n > 1) {
    auto count_of = [&](uint64_t i) {
      auto it = RHcomponentsmapping.find(cs[i]);
      return it == RHcomponentsmapping.end() ? 0.0 : double(it->second.groups.size());
    };
    tolerant_quicksort(0, n - 1, n, 0.0, count_of, [&](uint64_t i, uint64_t j) {
      std::swap(xs[i], xs[j]);
      std::swap(ys[i], ys[j]);
      std::swap(ws[i], ws[j]);
      std::swap(hs[i], hs[j]);
      std::swap(cs[i], cs[j]);
    });
  }
  lay_out(out.v, xs, ys, ws, hs, cs);
  return n;
}
