#include "placement/legalise/mrhc_legalisation.h"

#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legal_positions.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/legalisation_timing.h"
#include "placement/legalise/tolerant_compare.h"
#include "placement/legalise/tolerant_sort.h"
#include "placement/netmetrics/wirelength.h"
#include "shell/messages.h"

std::vector<double> tempXY, bestXY;

namespace {

void swap_objects(mrhc_vectors& v, uint64_t i, uint64_t j) {
  const uint64_t n = v.size();
  std::swap(v.positions[i], v.positions[j]);
  std::swap(v.positions[n + i], v.positions[n + j]);
  std::swap(v.sizes[i], v.sizes[j]);
  std::swap(v.sizes[n + i], v.sizes[n + j]);
  if (v.boxed())
    std::swap(v.boxes[i], v.boxes[j]);
  else
    std::swap(v.components[i], v.components[j]);
}

struct best_record {
  double cost = DBL_MAX, bound = DBL_MAX, displacement = DBL_MAX, THPWL = DBL_MAX, IOHPWL = DBL_MAX, x = 0;
  long row = -1;
  int direction = 0;
  int slot = -1;
  timing_best timing;
};

// How a search over a tier's subrows measures: on the first tier's row grid (its y offset),
// the tier's height adding to the displacement; the legal positions and timing are `step`'s.
struct tier_measure {
  double cy = 0, dz = 0;
  int step = 0;
};

bool costed_mode() { return lgtimingdrivenmodeflag != 0 || legalisation_weighted_mode(); }

// Whether the position of object i is costed over cells (by wirelength or timing) rather than by
// its displacement alone: a cell off the tiers, or a box that carries cells.
bool costs_cells(const mrhc_vectors& v, const tier_measure* tier) {
  if (!costed_mode()) return false;
  return v.boxed() ? v.boxcells != nullptr : tier == nullptr;
}

// The cells object i moves when its corner goes to (x, y): a cell itself, a box every cell it
// carries, from its legal position by the box's displacement.
void moved_cells(const mrhc_vectors& v, uint64_t i, double x, double y, int step, modifiedcomponents_list& out) {
  out.clear();
  if (!v.boxed()) {
    out.push(v.components[i], x, y);
    return;
  }
  const uint64_t id = v.boxes[i];
  if (!v.boxcells || id >= v.boxcells->size()) return;
  const auto& legal = *legalcomponenthash[size_t(step)];
  const double dx = x - v.positions[i], dy = y - v.positions[v.size() + i];
  for (const hashref c : (*v.boxcells)[id]) {
    const placement_position p = legal[c];
    out.push(c, p.x + dx, p.y + dy);
  }
}

// The total wirelength with the listed cells at their listed positions; the legal positions are
// as they were on return, THPWL and IOHPWL hold the new totals.
double tried_HPWL(const modifiedcomponents_list& list, int step) {
  auto& t = *legalcomponenthash[size_t(step)];
  static thread_local std::vector<double> oldx, oldy;
  oldx.resize(list.count());
  oldy.resize(list.count());
  for (size_t k = 0; k < list.count(); ++k) {
    const placement_position p = t[list.components[k]];
    oldx[k] = p.x;
    oldy[k] = p.y;
    t[list.components[k]] = placement_position{list.x[k], list.y[k]};
  }
  const double H = try_placement_connections_cost_HPWL_incremental(list.components, oldx, oldy, step);
  for (size_t k = 0; k < list.count(); ++k) t[list.components[k]] = placement_position{oldx[k], oldy[k]};
  // The measure goes back with the positions; its totals stay those of the try.
  undo_placement_connections_cost_HPWL_try();
  return H;
}

// The listed cells take their positions for good: the legal positions, the wirelength measure in
// weighted mode and the timing in timing-driven mode follow.
void commit_cells(const modifiedcomponents_list& list, int step) {
  if (list.count() == 0) return;
  if (legalisation_weighted_mode()) {
    auto& t = *legalcomponenthash[size_t(step)];
    std::vector<double> oldx(list.count()), oldy(list.count());
    for (size_t k = 0; k < list.count(); ++k) {
      const placement_position p = t[list.components[k]];
      oldx[k] = p.x;
      oldy[k] = p.y;
      t[list.components[k]] = placement_position{list.x[k], list.y[k]};
    }
    compute_placement_connections_cost_HPWL_incremental(list.components, oldx, oldy, step);
  } else {
    update_legalcomponenthash(step, list);
  }
  if (lgtimingdrivenmodeflag != 0) commit_timing(step, list.components);
}

// One position in subrow k of start row r (Algorithms 3): 1 when evaluated.
int try_position(const mrhc_vectors& v, uint64_t i, uint64_t r, size_t k, int direction, uint64_t h, uint64_t a,
                 double x0, best_record& best, int slot, const tier_measure* tier) {
  const uint64_t n = v.size();
  const double ox = v.positions[i], oy = v.positions[n + i], w = v.sizes[i];
  const double sh = plsite.height;
  const hyperrows_subrow_record& S = hyperrows[slot][r].subrows[k];
  const double F = S.x, G = S.width;
  double x;
  if (ox >= F + G || ox + w > F + G)
    x = F + G - w;
  else if (ox < F)
    x = F;
  else
    x = snap_to_site(ox, slot);
  if (h == 0) return 0;
  for (uint64_t q = 0; q < h; ++q) {
    const long rr = long(r) - direction * long(q);
    if (rr < 0 || uint64_t(rr) >= hyperrows[slot].size()) return 0;
    const long sub = find_subrow(uint64_t(rr), slot, x, w);
    if (sub < 0) return 0;
    if (lgdensitymodeflag == 1 &&
        !density_bin_has_room(slot, uint64_t(rr), a, hyperrows[slot][uint64_t(rr)].subrows[size_t(sub)].x, x0, w))
      return 0;
  }
  const uint64_t rb = direction == -1 ? r : r - h + 1;
  const int step = tier ? tier->step : slot;
  double ly, D;
  if (tier) {
    ly = std::round((double(rb) * sh + tier->cy) / sh) * sh;
    const double D2 = compute_Euclidean_distance_2D(x, ly, ox, oy);
    D = std::sqrt(D2 * D2 + tier->dz * tier->dz);
  } else {
    ly = double(rb) * sh + coreyoffset[slot];
    D = compute_Euclidean_distance_2D(x, ly, ox, oy);
  }
  double cost = D, bound = D;
  const double th = THPWL, io = IOHPWL;
  static thread_local modifiedcomponents_list moved;
  const bool costed = costs_cells(v, tier);
  // The candidate becomes the cell's best, with the wirelength totals its cost measured.
  auto take = [&](double c, bool totals) {
    best.cost = c;
    best.bound = bound;
    best.displacement = D;
    best.row = long(rb);
    best.x = x;
    best.direction = direction;
    best.slot = slot;
    if (totals) {
      best.THPWL = THPWL;
      best.IOHPWL = IOHPWL;
    }
  };
  if (costed) moved_cells(v, i, x, ly, step, moved);
  if (costed && lgtimingdrivenmodeflag != 0) {
    // No wirelength in timing mode: the all-pin negative slack after the try decides.
    const double tns = determine_timing_cost_2D(step, moved);
    const double wns = legalisation_worst_slack(step);
    rollback_timing_try(step);
    bound = boundweight * D;
    const bool better = MRHCtimingdrivenlegalisationcostfunction == 1 ? best.timing.accept(wns, tns)
                                                                      : (best.row < 0 || tns > best.cost);
    if (better) {
      best.timing = timing_best{wns, tns};
      take(tns, true);
    }
    return 1;
  }
  if (costed) {
    const double H = tried_HPWL(moved, step);
    cost = displacementweight * D + (1 - displacementweight) * H;
    bound = boundweight * D + (1 - boundweight) * std::fabs(H - th);
  }
  if (cost < best.cost) take(cost, costed || !tier);
  THPWL = th;
  IOHPWL = io;
  return 1;
}

// All subrows of start row r outward from the nearest one with room (Algorithms 2).
uint64_t find_legal_position_2D(const mrhc_vectors& v, uint64_t i, uint64_t r, int direction, uint64_t h, uint64_t a,
                                double x0, best_record& best, int slot, const tier_measure* tier = nullptr) {
  const double w = v.sizes[i];
  const long k = find_nearest_available_subrow(r, a, slot, v.positions[i], w, x0);
  if (k < 0 || hyperrows[slot][r].subrows.empty()) return 0;
  const auto& subs = hyperrows[slot][r].subrows;
  const double hs = plsite.width / 2.0;
  auto room = [&](size_t s) {
    if (!fgte(subs[s].width * subrowtargetdensity, subs[s].usedwidth + w, hs)) return false;
    return lgdensitymodeflag != 1 || density_bin_has_room(slot, r, a, subs[s].x, x0, w);
  };
  uint64_t evaluated = 0;
  for (size_t j = 0; j < subs.size(); ++j) {
    const size_t up = size_t(k) + j;
    if (up < subs.size() && room(up))
      evaluated += uint64_t(try_position(v, i, r, up, direction, h, a, x0, best, slot, tier));
    if (j >= 1 && j <= size_t(k) && room(size_t(k) - j))
      evaluated += uint64_t(try_position(v, i, r, size_t(k) - j, direction, h, a, x0, best, slot, tier));
  }
  return evaluated;
}

}  // namespace

uint64_t create_MRHC_sorted_vectors_flat(int step, mrhc_vectors& v) { return create_MRHC_sorted_vectors_of(step, nullptr, v); }

uint64_t create_MRHC_sorted_vectors_of(int step, const std::vector<hashref>* modules, mrhc_vectors& v) {
  v = mrhc_vectors{};
  std::vector<double> xs, ys, ws, hs;
  std::vector<hashref> cs;
  DesignStep& d = design[step];
  auto take = [&](hashref c, const ComponentRec& r) {
    if (r.libcell.bucket == 0) return;
    const double h = placed_height(c, step);
    if (!(h > plsite.height) || legalised_flag(step, c)) return;
    const int state = cc_component_state(step, c);
    if (state == CC_FIXED || state == CC_TEMPORARILYFIXED) return;
    xs.push_back(r.x);
    ys.push_back(r.y);
    ws.push_back(placed_width(c, step));
    hs.push_back(h);
    cs.push_back(c);
  };
  if (modules) {
    // A component listed by two modules of the container is taken once.
    std::unordered_set<uint64_t> seen;
    for (const hashref m : *modules)
      for (const hashref c : d.modules[m].components)
        if (d.components.valid(c) && seen.insert(c.bucket * 1000003ull + uint64_t(c.slot)).second)
          take(c, d.components[c]);
  } else {
    d.components.for_each([&](hashref c, auto& s) { take(c, s.rec); });
  }
  const uint64_t n = cs.size();
  if (n == 0) return 0;
  v.positions = xs;
  v.positions.insert(v.positions.end(), ys.begin(), ys.end());
  v.sizes = ws;
  v.sizes.insert(v.sizes.end(), hs.begin(), hs.end());
  v.components = cs;
  if (componentsorttype == 0)
    quicksort_MRHC_iterative(0, n - 1, v);
  else if (componentsorttype == 1)
    quicksort_MRHC_by_area_iterative(0, n - 1, v);
  return n;
}

void quicksort_MRHC_iterative(uint64_t lo, uint64_t hi, mrhc_vectors& v) {
  tolerant_quicksort(lo, hi, v.size(), 1e-6, [&](uint64_t i) { return v.positions[i]; },
                     [&](uint64_t i, uint64_t j) { swap_objects(v, i, j); });
}

void quicksort_MRHC_by_area_iterative(uint64_t lo, uint64_t hi, mrhc_vectors& v) {
  const uint64_t n = v.size();
  tolerant_quicksort(lo, hi, n, 0.5 * plsite.width, [&](uint64_t i) { return v.sizes[i] * v.sizes[n + i]; },
                     [&](uint64_t i, uint64_t j) { swap_objects(v, i, j); });
}

void insert_MRHC_to_rows_2D(const mrhc_vectors& v, const std::vector<double>& positions, int step) {
  const uint64_t n = v.size();
  DesignStep& d = design[step];
  for (uint64_t i = 0; i < n; ++i) {
    const hashref c = v.components[i];
    ComponentRec& r = d.components[c];
    r.x = positions[i];
    r.y = positions[n + i];
    set_legal_position(step, c, r.x, r.y);
    const double first = std::round((r.y - coreyoffset[step]) / plsite.height);
    const double count = std::round(placed_height(c, step) / plsite.height);
    for (double k = 0; k < count; ++k)
      if (first + k >= 0)
        insert_component_to_row(uint64_t(first + k), c.bucket, c.slot, ROWELEMENT_COMPONENT, step, r.x,
                                placed_width(c, step));
  }
}

namespace {

// The rows of the region tried for object i on the subrows of `slot`, outward from its own
// (both anchorings of each span), within the row bound L, which a cheaper span narrows.
uint64_t search_rows(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0, uint64_t i, best_record& best, int slot,
                     double cy, bool radhard, long& L, const tier_measure* tier) {
  const uint64_t n = v.size();
  const double y = v.positions[n + i], ht = v.sizes[n + i];
  const double sh = plsite.height;
  const long r0 = y > cy ? long(std::round((y - cy) / sh)) : 0;
  const long h = long(std::round(ht / sh));
  long s0 = r0;
  if (r0 < long(a))
    s0 = long(a);
  else if (r0 + h - 1 > long(a + I) - 1)
    s0 = long(a + I) - h;
  const long t0 = s0 + h - 1;
  uint64_t evaluated = 0;
  auto inside = [&](long bottom) { return bottom >= long(a) && bottom + h - 1 <= long(a + I) - 1; };
  const bool below = !radhard || h > 1;
  if (I == 0 || h <= 0) return 0;
  for (long d = 0; d < L; ++d) {
    if (inside(s0 + d))
      evaluated += find_legal_position_2D(v, i, uint64_t(s0 + d), -1, uint64_t(h), a, x0, best, slot, tier);
    if (d > 0 && d <= s0 && inside(s0 - d))
      evaluated += find_legal_position_2D(v, i, uint64_t(s0 - d), -1, uint64_t(h), a, x0, best, slot, tier);
    if (below && inside(t0 + d - h + 1))
      evaluated += find_legal_position_2D(v, i, uint64_t(t0 + d), 1, uint64_t(h), a, x0, best, slot, tier);
    if (below && d > 0 && d <= t0 && inside(t0 - d - h + 1))
      evaluated += find_legal_position_2D(v, i, uint64_t(t0 - d), 1, uint64_t(h), a, x0, best, slot, tier);
    if (best.row >= 0) L = long(std::ceil(best.bound / sh - 1e-9));
  }
  return evaluated;
}

}  // namespace

double legalise_MRHC_2D(const mrhc_vectors& v, uint64_t a, double& displacement, uint64_t I, double x0, uint64_t i,
                        uint64_t& failed, int slot, const mrhc_search_mode* mode) {
  const bool radhard = mode && mode->radhard;
  const uint64_t n = v.size();
  const double ht = v.sizes[n + i], w = v.sizes[i];
  const double sh = plsite.height, cy = coreyoffset[slot];
  best_record best;
  displacement = DBL_MAX;
  const long h = long(std::round(ht / sh));
  long L = long(I);
  const uint64_t evaluated = search_rows(v, a, I, x0, i, best, slot, cy, radhard, L, nullptr);
  if (mode && mode->after_search) mode->after_search();
  if (evaluated == 0 || best.row < 0) {
    if (radhard)
      print_error("ERROR: Could not find for RADHARD component %lu a legal position satisfying min spacing constraint. "
                  "Please set a lower one in order to find a legal position.\n",
                  (unsigned long)i);
    else
      print_error("ERROR: MRHC Object %lu Cannot Be Legalised!\n", (unsigned long)i);
    failed = i;
    return -1.0;
  }
  tempXY[i] = best.x;
  tempXY[n + i] = double(best.row) * sh + cy;
  if (!update_row_subrows(uint64_t(h), uint64_t(best.row), slot, best.x, w)) {
    failed = i;
    return -1.0;
  }
  if (!v.boxed()) {
    // A cell's legal position follows its committed place in every mode.
    if (!costs_cells(v, nullptr)) set_legal_position(slot, v.components[i], best.x, tempXY[n + i]);
  }
  if (costs_cells(v, nullptr)) {
    modifiedcomponents_list moved;
    moved_cells(v, i, best.x, tempXY[n + i], slot, moved);
    commit_cells(moved, slot);
  }
  if (lgdensitymodeflag == 1) update_densitybins_density(slot, uint64_t(h), uint64_t(best.row), a, w, best.x, x0);
  if (best.THPWL != DBL_MAX && best.IOHPWL != DBL_MAX) {
    THPWL = best.THPWL;
    IOHPWL = best.IOHPWL;
  }
  displacement = best.displacement;
  return best.cost;
}

double legalise_MRHC_2D_increasing_order(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0, uint64_t& failed,
                                         int slot) {
  print_info("INFO: Starting Increasing Order MRHCs Legalisation...:\n");
  double total = 0, d = 0;
  for (uint64_t i = 0; i < v.size(); ++i) {
    if (legalise_MRHC_2D(v, a, d, I, x0, i, failed, slot) == -1.0) return -1.0;
    total += d;
  }
  return total;
}

double legalise_MRHC_2D_decreasing_order(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0, uint64_t& failed,
                                         int slot) {
  print_info("INFO: Starting Decreasing Order MRHCs Legalisation...:\n");
  double total = 0, d = 0;
  for (uint64_t i = v.size(); i-- > 0;) {
    if (legalise_MRHC_2D(v, a, d, I, x0, i, failed, slot) == -1.0) return -1.0;
    total += d;
  }
  return total;
}

std::vector<uint64_t> centre_outwards_sequence(const mrhc_vectors& v) {
  const uint64_t n = v.size();
  std::vector<uint64_t> out;
  if (n == 0) return out;
  out.reserve(n);
  const double hs = plsite.width / 2.0;
  const uint64_t c = n / 2;
  const double xc = v.positions[c];
  uint64_t R = c, L = n == 1 ? c : c - 1;
  bool leftdone = false, rightdone = false;
  for (uint64_t k = 0; k < n; ++k) {
    if ((!leftdone && fgte(v.positions[R] - xc, xc - v.positions[L], hs)) || rightdone) {
      out.push_back(L);
      if (L == 0)
        leftdone = true;
      else
        --L;
    } else {
      out.push_back(R);
      if (R == n - 1)
        rightdone = true;
      else
        ++R;
    }
  }
  return out;
}

double legalise_MRHC_2D_centre_outwards_order(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0,
                                              uint64_t& failed, int slot) {
  print_info("INFO: Starting Centre-Outwards Order MRHCs Legalisation...:\n");
  double total = 0, d = 0;
  for (const uint64_t i : centre_outwards_sequence(v)) {
    if (legalise_MRHC_2D(v, a, d, I, x0, i, failed, slot) == -1.0) return -1.0;
    total += d;
  }
  return total;
}

double legalise_MRHC_slots(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0, uint64_t i, uint64_t& failed,
                           int step, unsigned slots, double dz, int& placedslot, double* displacement) {
  const uint64_t n = v.size();
  const double sh = plsite.height, cy = coreyoffset[step];
  best_record best;
  long L = long(I);
  uint64_t evaluated = 0;
  for (int t = 0; t < int(8 * sizeof(unsigned)); ++t) {
    if (!(slots & (1u << t))) continue;
    if (L <= 0) break;
    const tier_measure tier{cy, double(t) * dz, step};
    evaluated += search_rows(v, a, I, x0, i, best, t, cy, false, L, &tier);
  }
  if (evaluated == 0 || best.row < 0) {
    print_error("ERROR: MRHC Object %lu Cannot Be Legalised!\n", (unsigned long)i);
    failed = i;
    return -1.0;
  }
  const double w = v.sizes[i];
  const uint64_t h = uint64_t(std::round(v.sizes[n + i] / sh));
  tempXY[i] = best.x;
  tempXY[n + i] = std::round((double(best.row) * sh + cy) / sh) * sh;
  if (!update_row_subrows(h, uint64_t(best.row), best.slot, best.x, w)) {
    failed = i;
    return -1.0;
  }
  if (lgdensitymodeflag == 1) update_densitybins_density(best.slot, h, uint64_t(best.row), a, w, best.x, x0);
  const tier_measure any{cy, 0, step};
  if (costs_cells(v, &any)) {
    modifiedcomponents_list moved;
    moved_cells(v, i, best.x, tempXY[n + i], step, moved);
    commit_cells(moved, step);
  }
  if (best.THPWL != DBL_MAX && best.IOHPWL != DBL_MAX) {
    THPWL = best.THPWL;
    IOHPWL = best.IOHPWL;
  }
  placedslot = best.slot;
  if (displacement) *displacement = best.displacement;
  return best.cost;
}
