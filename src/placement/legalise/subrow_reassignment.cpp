#include "placement/legalise/subrow_reassignment.h"

#include <cmath>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/legalisation_timing.h"
#include "placement/legalise/subrow_assignment.h"
#include "placement/netmetrics/wirelength.h"
#include "shell/messages.h"

namespace {

// The largest single-precision value: the best cost of a search before any try.
constexpr double NO_COST = 3.4028234663852886e38;

bool takes(const hyperrows_subrow_record& s, double w, uint64_t row, uint64_t gridfirstrow, double gridxorigin,
           int slot) {
  if (get_subrow_full(w, s.width, s.usedwidth)) return false;
  return lgdensitymodeflag != 1 || density_bin_has_room(slot, row, gridfirstrow, s.x, gridxorigin, w);
}

double stored_x(hashref c, int step) { return design[step].components[c].x; }

void charge_bin(int slot, uint64_t row, uint64_t gridfirstrow, const hyperrows_subrow_record& s, double gridxorigin,
                double grown) {
  if (lgdensitymodeflag == 1 && grown != 0)
    lgdensitybin_at(slot, row, gridfirstrow, s.x, gridxorigin).freearea -= grown * plsite.height;
}

// Puts the cell at the wanted x into the subrow of the slot; its used width grows by the cell's.
void put_cell(int step, int slot, uint64_t row, size_t k, const hyperrows_cell& c, double wantedx, int ordertype) {
  place_row(row, k, step, rowcomponent_record{c.component, wantedx}, ordertype, slot);
  hyperrows[slot][row].subrows[k].usedwidth += c.width;
}

// The push of a group into subrow t and on into the previous subrows, on the subrows of
// `slot`. Without a pricing the row groups the group joined are measured against the legal
// positions (and listed); with one, each touched subrow costs what the pricing says.
double push_group(int step, int slot, uint64_t row, long t, const moving_group& g, hashref newcell,
                  double gridxorigin, int ordertype, uint64_t gridfirstrow, modifiedcomponents_list& list,
                  subrow_snapshot* snap, const srr_pricing* pricing) {
  auto& subs = hyperrows[slot][row].subrows;
  const long m = long(subs.size());
  if (t < 0 || t >= m) return -1.0;
  if (snap) snap->touch(size_t(t));
  const double u0 = subs[size_t(t)].usedwidth;
  const int64_t k =
      find_components_to_move_num(subs[size_t(t)], step, g, ordertype, row, gridfirstrow, gridxorigin, slot);
  double p = 0;
  size_t j = 0;
  if (k >= 1) {
    if ((ordertype == 1 && t == 0) || (ordertype == 2 && t == m - 1)) return -1.0;
    const moving_group next = create_movinggroup(step, subs[size_t(t)], k, g, ordertype);
    p = push_group(step, slot, row, ordertype == 1 ? t - 1 : t + 1, next, newcell, gridxorigin, ordertype,
                   gridfirstrow, list, snap, pricing);
    if (p < 0) return -1.0;
    // The members of g that went on with the pushed group.
    const hashref last = next.members.back().component;
    for (size_t q = 0; q < g.members.size(); ++q)
      if (g.members[q].component == last) j = q + 1;
  }
  const hyperrows_subrow_record& target = subs[size_t(t)];
  const double wanted = ordertype == 1 ? target.x + target.width : target.x;
  for (; j < g.members.size(); ++j) put_cell(step, slot, row, size_t(t), g.members[j], wanted, ordertype);
  charge_bin(slot, row, gridfirstrow, subs[size_t(t)], gridxorigin, subs[size_t(t)].usedwidth - u0);
  if (pricing) return (*pricing)(slot, row, t, ordertype, newcell) + p;
  return determine_displacement_cost_2D(step, row, t, ordertype, newcell, &g, list) + p;
}

}  // namespace

void subrow_snapshot::touch(size_t k) {
  for (const auto& p : saved)
    if (p.first == k) return;
  saved.emplace_back(k, hyperrows[slot][row].subrows[k]);
}

void subrow_snapshot::restore() {
  auto& subs = hyperrows[slot][row].subrows;
  for (auto& p : saved) subs[p.first] = std::move(p.second);
  saved.clear();
}

long find_subrow_of_component_phase1(uint64_t row, int ordertype, int slot, double x) {
  const auto& subs = hyperrows[slot][row].subrows;
  const long m = long(subs.size());
  if (m == 0) {
    print_error("ERROR: Row %lu doesn't have subrows\n", (unsigned long)row);
    return -1;
  }
  if (m == 1) return 0;
  auto right = [&](long i) { return subs[size_t(i)].x + subs[size_t(i)].width; };
  auto left = [&](long i) { return subs[size_t(i)].x; };
  auto gap = [](double a) { return std::fabs(std::trunc(a)); };
  if (ordertype == 1) {
    for (long i = m - 1; i >= 0; --i) {
      if (left(i) <= x && x <= right(i)) return i;
      if (subs[size_t(i)].usedwidth > 0) return i;
      if (i < m - 1 && x >= right(i)) return gap(x - left(i + 1)) > gap(x - right(i)) ? i : i + 1;
      if (i == 0 && x <= left(i)) return 0;
    }
  } else if (ordertype == 2) {
    for (long i = 0; i < m; ++i) {
      if (left(i) <= x && x <= right(i)) return i;
      if (subs[size_t(i)].usedwidth > 0) return i;
      if (i > 0 && x <= left(i)) return gap(x - right(i - 1)) > gap(x - left(i)) ? i : i - 1;
      if (i == m - 1 && x >= right(i)) return m - 1;
    }
  } else {
    return -1;
  }
  // Only a coordinate that is no number gets here: the cell cannot go into this row.
  print_error(ordertype == 1 ? "ERROR: Something wrong with component's subrow choose (IO) \n"
                             : "ERROR: Something wrong with component's subrow choose (DO) \n");
  return -1;
}

int find_subrow_of_component_phase2(int step, uint64_t row, int ordertype, long s, uint64_t gridfirstrow, int slot,
                                    double width, double gridxorigin) {
  (void)step;
  const auto& subs = hyperrows[slot][row].subrows;
  const long m = long(subs.size());
  if (m == 0) {
    print_error("ERROR: BB doesn't have any subrow\n");
    return -1;
  }
  if (m == 1) return -1;
  long candidate = -1;
  auto visit = [&](long h) -> int {  // 1: decided (candidate holds the answer)
    const hyperrows_subrow_record& r = subs[size_t(h)];
    const bool room = takes(r, width, row, gridfirstrow, gridxorigin, slot);
    if (r.usedwidth > 0) {
      candidate = room ? h : -1;
      return 1;
    }
    if (room) candidate = h;
    return 0;
  };
  if (ordertype == 1) {
    if (s >= m - 1) return -1;
    for (long h = m - 1; h > s; --h)
      if (visit(h)) break;
    return int(candidate);
  }
  if (ordertype == 2) {
    if (s <= 0) return -1;
    for (long h = 0; h < s; ++h)
      if (visit(h)) break;
    return int(candidate);
  }
  return -1;
}

double find_new_component_xcoordinate_phase1(const hyperrows_subrow_record& s, double x) {
  return std::min(std::max(x, s.x), s.x + s.width);
}

double find_new_component_xcoordinate_phase2(const hyperrows_subrow_record& s, int ordertype) {
  return ordertype == 1 ? s.x : s.x + s.width;
}

int64_t find_components_to_move_num(const hyperrows_subrow_record& s, int step, const moving_group& incoming,
                                    int ordertype, uint64_t row, uint64_t gridfirstrow, double gridxorigin, int slot) {
  (void)step;
  const double W = incoming.w;
  if (takes(s, W, row, gridfirstrow, gridxorigin, slot)) return 0;
  double excess = s.usedwidth + W - s.width * subrowtargetdensity;
  // Room within half a site counts as room, as in the capacity test: widths summed in floating
  // point must not ask one cell too many to leave.
  const double slack = plsite.width / 2.0;
  int64_t count = 0;
  const size_t n = s.cells.size();
  for (size_t j = 0; j < n; ++j) {
    excess -= s.cells[ordertype == 1 ? j : n - 1 - j].width;
    ++count;
    if (excess < slack) return count;
  }
  for (const hyperrows_cell& c : incoming.members) {
    if (excess < slack) break;
    excess -= c.width;
    ++count;
  }
  return count;
}

void remove_needed_components_from_subrow_groups_IORDER(hyperrows_subrow_record& s, uint64_t m, int step) {
  uint64_t removed = 0;
  while (removed < m && !s.rowgroups.empty()) {
    hyperrows_rowgroup_record& g = s.rowgroups.front();
    if (g.count <= m - removed) {
      removed += g.count;
      s.usedwidth -= g.w;
      for (uint64_t k = 0; k < g.count; ++k) s.cells.pop_front();
      s.rowgroups.pop_front();
      continue;
    }
    for (; removed < m; ++removed) {
      const hyperrows_cell c = s.cells.front();
      g.w -= c.width;
      s.usedwidth -= c.width;
      g.x += c.width;
      g.e -= 1;
      g.q -= stored_x(c.component, step);
      g.first += 1;
      g.count -= 1;
      s.cells.pop_front();
    }
  }
  if (s.rowgroups.empty()) {
    s.cells.clear();
    s.usedwidth = 0;
  }
}

void remove_needed_components_from_subrow_groups_DORDER(hyperrows_subrow_record& s, uint64_t m, int step) {
  uint64_t removed = 0;
  while (removed < m && !s.rowgroups.empty()) {
    hyperrows_rowgroup_record& g = s.rowgroups.back();
    if (g.count <= m - removed) {
      removed += g.count;
      s.usedwidth -= g.w;
      for (uint64_t k = 0; k < g.count; ++k) s.cells.pop_back();
      s.rowgroups.pop_back();
      continue;
    }
    for (; removed < m; ++removed) {
      const hyperrows_cell c = s.cells.back();
      g.w -= c.width;
      s.usedwidth -= c.width;
      g.e -= 1;
      g.q -= stored_x(c.component, step);
      g.count -= 1;
      s.cells.pop_back();
    }
  }
  if (s.rowgroups.empty()) {
    s.cells.clear();
    s.usedwidth = 0;
  }
}

moving_group create_movinggroup(int step, hyperrows_subrow_record& s, int64_t k, const moving_group& incoming,
                                int ordertype) {
  moving_group g;
  const uint64_t want = k > 0 ? uint64_t(k) : 0;
  const uint64_t take = std::min<uint64_t>(want, s.cells.size());
  const size_t n = s.cells.size();
  g.members.reserve(want);
  for (uint64_t j = 0; j < take; ++j) {
    const hyperrows_cell& c = s.cells[ordertype == 1 ? j : n - 1 - j];
    g.members.push_back(c);
    g.w += c.width;
  }
  if (ordertype == 1)
    remove_needed_components_from_subrow_groups_IORDER(s, take, step);
  else
    remove_needed_components_from_subrow_groups_DORDER(s, take, step);
  for (size_t j = 0; g.members.size() < want && j < incoming.members.size(); ++j) {
    g.members.push_back(incoming.members[j]);
    g.w += incoming.members[j].width;
  }
  return g;
}

double determine_displacement_cost_2D(int step, uint64_t row, long t, int ordertype, hashref newcell,
                                      const moving_group* ref, modifiedcomponents_list& list) {
  const hyperrows_subrow_record& s = hyperrows[step][row].subrows[size_t(t)];
  const size_t n = s.rowgroups.size();
  if (n == 0 || (ordertype != 1 && ordertype != 2)) return 0;
  size_t from = 0, to = 0;  // the measured groups [from, to]
  if (n == 1 || !ref || ref->members.empty()) {
    from = to = ordertype == 1 ? n - 1 : 0;
  } else {
    const hashref first = ref->members.front().component;
    auto holds = [&](size_t gi) {
      const hyperrows_rowgroup_record& g = s.rowgroups[gi];
      for (uint64_t k = 0; k < g.count; ++k)
        if (s.cells.at_index(g.first + long(k)).component == first) return true;
      return false;
    };
    bool found = false;
    if (ordertype == 1) {
      for (size_t gi = n; gi-- > 0;)
        if (holds(gi)) {
          from = gi, to = n - 1, found = true;
          break;
        }
    } else {
      for (size_t gi = 0; gi < n; ++gi)
        if (holds(gi)) {
          from = 0, to = gi, found = true;
          break;
        }
    }
    if (!found) return 0;
  }
  const DesignStep& d = design[step];
  const double y = double(row) * plsite.height + coreyoffset[step];
  static thread_local std::vector<double> xs;
  double D = 0;
  for (size_t step_i = 0; step_i <= to - from; ++step_i) {
    const size_t gi = ordertype == 1 ? from + step_i : to - step_i;
    const hyperrows_rowgroup_record& g = s.rowgroups[gi];
    rowgroup_member_positions(s, g, step, xs);
    if (displacementcostfunction == 0 || displacementcostfunction == 1) {
      for (uint64_t k = 0; k < g.count; ++k) {
        const ComponentRec& r = d.components[s.cells.at_index(g.first + long(k)).component];
        D += compute_Euclidean_distance_2D(xs[k], y, r.x, r.y);
      }
    } else {
      const hyperrows_cell& end = s.cells.at_index(ordertype == 1 ? g.first + long(g.count) - 1 : g.first);
      if (end.component == newcell) {
        const double lx = ordertype == 1 ? snap_to_site(g.x + g.w - end.width, step) : snap_to_site(g.x, step);
        const ComponentRec& r = d.components[newcell];
        D = compute_Euclidean_distance_2D(lx, y, r.x, r.y);
      }
    }
    for (uint64_t k = 0; k < g.count; ++k) list.push(s.cells.at_index(g.first + long(k)).component, xs[k], y);
  }
  return D;
}

double move_iteratively_components_to_previous_subrows_2D(int step, uint64_t row, long t, const moving_group& g,
                                                          hashref newcell, double gridxorigin, int ordertype,
                                                          uint64_t gridfirstrow, modifiedcomponents_list& list,
                                                          subrow_snapshot* snap) {
  return push_group(step, step, row, t, g, newcell, gridxorigin, ordertype, gridfirstrow, list, snap, nullptr);
}

namespace {

// What the best try of a search was, to be done again for good at the commit.
struct srr_best {
  double cost = NO_COST, THPWL = NO_COST, IOHPWL = NO_COST;
  long row = -1, subrow = -1;
  int slot = 0;
  bool phase2 = false;
};

struct srr_search {
  int step;
  int slot;  // the subrows being tried
  uint64_t gridfirstrow;
  double gridxorigin;
  int ordertype;
  const sortedcomponents_record& cell;
  const srr_pricing* pricing;
  moving_group own;
  srr_best best;
  timing_best tbest;
  modifiedcomponents_list list;
  subrow_snapshot snap;
  rowgroup_undo log;
  bool committing = false;

  // The cost of the try that put the cell into subrow k by place_row (its list filled).
  double cost_of_place_row(uint64_t r, size_t k, double& bound) {
    if (pricing) return bound = (*pricing)(slot, r, long(k), ordertype, cell.component);
    if (committing) return determine_cost_2D(list, bound, step, r, k, ordertype, cell.component, true, true);
    return determine_cost_2D(list, bound, step, r, k, ordertype, cell.component, false);
  }

  // Try A in subrow s of the row (k cells must leave it first); the try's cost, or false when
  // the cells could not be accommodated. The row is left as the try made it.
  bool try_phase1(uint64_t r, long s, int64_t k, double& cost, double& bound) {
    auto& subs = hyperrows[slot][r].subrows;
    list.clear();
    hyperrows_subrow_record& S = subs[size_t(s)];
    const double u0 = S.usedwidth;
    const hyperrows_cell c{cell.component, cell.width};
    if (k <= 0) {
      const double wanted = find_new_component_xcoordinate_phase1(S, cell.x);
      place_row(r, size_t(s), step, rowcomponent_record{c.component, wanted}, ordertype, slot, &log);
      S.usedwidth += c.width;
      charge_bin(slot, r, gridfirstrow, S, gridxorigin, S.usedwidth - u0);
      cost = cost_of_place_row(r, size_t(s), bound);
      return true;
    }
    if ((ordertype == 1 && s == 0) || (ordertype == 2 && s == long(subs.size()) - 1)) return false;
    snap.touch(size_t(s));
    const moving_group moving = create_movinggroup(step, S, k, own, ordertype);
    const double p = push_group(step, slot, r, ordertype == 1 ? s - 1 : s + 1, moving, c.component, gridxorigin,
                                ordertype, gridfirstrow, list, &snap, pricing);
    if (p < 0) return false;
    double D = 0;
    // A cell pushed on with the moving group is costed by the push alone.
    if (moving.members.back().component != c.component) {
      hyperrows_subrow_record& T = hyperrows[slot][r].subrows[size_t(s)];
      const double wanted = find_new_component_xcoordinate_phase1(T, cell.x);
      const double before = T.usedwidth;
      put_cell(step, slot, r, size_t(s), c, wanted, ordertype);
      charge_bin(slot, r, gridfirstrow, T, gridxorigin, T.usedwidth - before);
      D = pricing ? (*pricing)(slot, r, s, ordertype, c.component)
                  : determine_displacement_cost_2D(step, r, s, ordertype, c.component, &own, list);
    }
    const double J = p + D;
    if (committing) return true;
    if (pricing) {
      cost = bound = J;
      return true;
    }
    cost = legalisation_try_cost(list, J, double(std::max<size_t>(list.count(), 1)), bound, step, true);
    return true;
  }

  // Try B: the cell at the near end of the downstream subrow s2.
  void try_phase2(uint64_t r, long s2, double& cost, double& bound) {
    list.clear();
    hyperrows_subrow_record& S = hyperrows[slot][r].subrows[size_t(s2)];
    const double wanted = find_new_component_xcoordinate_phase2(S, ordertype);
    place_row(r, size_t(s2), step, rowcomponent_record{cell.component, wanted}, ordertype, slot, &log);
    S.usedwidth += cell.width;
    charge_bin(slot, r, gridfirstrow, S, gridxorigin, cell.width);
    cost = cost_of_place_row(r, size_t(s2), bound);
  }

  // Keeps the try when it beats the best so far; the row bound it gives, else -1.
  long judge(uint64_t r, long s, bool phase2, double cost, double bound) {
    bool better = cost < best.cost;
    if (!pricing && lgtimingdrivenmodeflag != 0) {
      const double wns = legalisation_worst_slack(step);
      better = tbest.accept(wns, cost);
      if (better) tbest = timing_best{wns, cost};
      rollback_timing_try(step);
    }
    if (!better) return -1;
    best.cost = cost;
    best.row = long(r);
    best.subrow = s;
    best.slot = slot;
    best.phase2 = phase2;
    best.THPWL = THPWL;
    best.IOHPWL = IOHPWL;
    const long b = long(std::ceil(bound / plsite.height - 1e-9));
    return b < 0 ? 0 : b;
  }

  long evaluate_row(uint64_t r) {
    if (r >= hyperrows[slot].size()) return -1;
    const long s = find_subrow_of_component_phase1(r, ordertype, slot, cell.x);
    if (s < 0) return -1;
    auto& subs = hyperrows[slot][r].subrows;
    const int64_t k = find_components_to_move_num(subs[size_t(s)], step, own, ordertype, r, gridfirstrow,
                                                  gridxorigin, slot);
    long result = -1;
    const bool density = lgdensitymodeflag == 1;
    std::vector<double> bins;
    const double th = THPWL, io = IOHPWL;
    // Try A.
    if (density) bins = save_lgdensitybins_row(slot, r, gridfirstrow);
    snap.begin(slot, r);
    double cost = 0, bound = 0;
    if (try_phase1(r, s, k, cost, bound)) {
      const long b = judge(r, s, false, cost, bound);
      if (b != -1) result = b;
    }
    THPWL = th;
    IOHPWL = io;
    if (k <= 0)
      undo_place_row(r, size_t(s), slot, log), subs[size_t(s)].usedwidth -= cell.width;
    snap.restore();
    if (density) reset_lgdensitybins_row(slot, r, gridfirstrow, bins);
    if (k <= 0) return result;
    // Try B.
    const int s2 = find_subrow_of_component_phase2(step, r, ordertype, s, gridfirstrow, slot, cell.width, gridxorigin);
    if (s2 < 0) return result;
    try_phase2(r, s2, cost, bound);
    const long b = judge(r, s2, true, cost, bound);
    if (b != -1) result = b;
    THPWL = th;
    IOHPWL = io;
    undo_place_row(r, size_t(s2), slot, log);
    hyperrows[slot][r].subrows[size_t(s2)].usedwidth -= cell.width;
    if (density) reset_lgdensitybins_row(slot, r, gridfirstrow, bins);
    return result;
  }

  // Does the best try again, for good: the same steps on the same row give the same row and
  // list; nothing is costed or timed again.
  void commit() {
    const uint64_t r = uint64_t(best.row);
    double cost = 0, bound = 0;
    committing = true;
    slot = best.slot;
    if (best.phase2) {
      try_phase2(r, best.subrow, cost, bound);
    } else {
      const int64_t k = find_components_to_move_num(hyperrows[slot][r].subrows[size_t(best.subrow)], step, own,
                                                    ordertype, r, gridfirstrow, gridxorigin, slot);
      snap.begin(slot, r);
      try_phase1(r, best.subrow, k, cost, bound);
      snap.saved.clear();
    }
    if (pricing) return;
    commit_try_list(step, list);
    if (best.THPWL != NO_COST && best.IOHPWL != NO_COST) {
      THPWL = best.THPWL;
      IOHPWL = best.IOHPWL;
    }
  }
};

// The bounded search of srr_search over the rows around the cell's, on each slot of `slots`
// in turn, the row bound carried from slot to slot; the slot of the best try, or -1 after the
// cell's ERROR line.
int search_slots(int step, unsigned slots, uint64_t firstrow, uint64_t rowcount, uint64_t i, int ordertype,
                 double gridxorigin, const srr_pricing* pricing) {
  const sortedcomponents_record& cell = sortedcomponents[i];
  srr_search search{step, 0, firstrow, gridxorigin, ordertype, cell, pricing, {}, {}, {}, {}, {}, {}, false};
  search.own.members.push_back(hyperrows_cell{cell.component, cell.width});
  search.own.w = cell.width;
  const double sh = plsite.height, cy = coreyoffset[step];
  const double r0 = cell.y > cy ? std::round((cell.y - cy) / sh) : 0;
  const uint64_t last = firstrow + rowcount;
  const uint64_t n = rowcount == 0 || r0 < double(firstrow) ? firstrow : std::min<uint64_t>(uint64_t(r0), last - 1);
  uint64_t A = rowcount == 0 ? 0 : last - 1;
  for (int t = 0; rowcount > 0 && t < int(8 * sizeof(unsigned)); ++t) {
    if (!(slots & (1u << t))) continue;
    search.slot = t;
    for (uint64_t d = 0;; ++d) {
      const bool low = d <= n && n - d >= firstrow;
      const bool high = n + d < last;
      if (!low && !high) break;
      long m = -1;
      if (low) m = search.evaluate_row(n - d);
      if (d >= 1 && high) {
        const long b = search.evaluate_row(n + d);
        if (b != -1 && (m == -1 || b < m)) m = b;
      }
      if (m != -1) A = uint64_t(m) <= rowcount ? uint64_t(m) : rowcount - 1;
      if (A < d + 1) break;
    }
  }
  if (search.best.row < 0) {
    print_error("ERROR: Component %s cannot be placed in the core!\n",
                design[step].components.name(cell.component).c_str());
    return -1;
  }
  search.commit();
  return search.best.slot;
}

}  // namespace

int bounded_SRR_2D(int step, uint64_t firstrow, uint64_t rowcount, uint64_t i, int ordertype, double gridxorigin) {
  if (search_slots(step, 1u << step, firstrow, rowcount, i, ordertype, gridxorigin, nullptr) < 0) return 1;
  legalisation_note_commit(step);
  return 0;
}

int bounded_SRR_slots(int step, unsigned slots, uint64_t firstrow, uint64_t rowcount, uint64_t i, int ordertype,
                      double gridxorigin, const srr_pricing& pricing) {
  return search_slots(step, slots, firstrow, rowcount, i, ordertype, gridxorigin, &pricing);
}
