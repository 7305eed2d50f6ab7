#include "placement/legalise/subrow_assignment.h"

#include <cfloat>
#include <cmath>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_report.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/legalisation_timing.h"
#include "placement/legalise/subrow_reassignment.h"
#include "placement/legalise/tolerant_compare.h"
#include "placement/legalise/tolerant_sort.h"
#include "placement/netmetrics/wirelength.h"
#include "shell/messages.h"

std::vector<sortedcomponents_record> sortedcomponents;
thread_local std::vector<hashref>* deferredunplaceable = nullptr;

namespace {

struct best_store_entry {
  double x = 0, y = 0;
  int stored = 0;
};
SideTable<best_store_entry> bestSRHClegalisedcoordinates{SideTableKind::Component};

// Scratch of the tries, kept from one to the next for its room (a run tries millions).
std::vector<double>& scratch_x() {
  static thread_local std::vector<double> v;
  return v;
}
std::vector<double>& scratch_y() {
  static thread_local std::vector<double> v;
  return v;
}

// The wirelength after the listed cells took their new legal positions (the pin-level measure
// follows them); the positions go back before it returns, the measure is left at the new ones.

// How a try's wirelength is measured: the new totals; the totals and the part of the change on
// the focus cell's nets; or that part alone, the totals left as they are.
enum class try_measure { totals, totals_and_focus, focus_only };

double incremental_hpwl(const modifiedcomponents_list& list, int step, std::vector<placement_position>& old,
                        try_measure how, hashref focus, double& focuschange) {
  auto& t = *legalcomponenthash[size_t(step)];
  old.resize(list.count());
  std::vector<double>& ox = scratch_x();
  std::vector<double>& oy = scratch_y();
  // Only the cells that move: the measure follows the others where they stand already, and
  // most tries add a cell to a run of cells that stays.
  static thread_local std::vector<hashref> moved;
  moved.clear();
  ox.clear();
  oy.clear();
  for (size_t i = 0; i < list.count(); ++i) {
    placement_position& at = t[list.components[i]];
    old[i] = at;
    if (at.x == list.x[i] && at.y == list.y[i]) continue;
    moved.push_back(list.components[i]);
    ox.push_back(at.x);
    oy.push_back(at.y);
    at = placement_position{list.x[i], list.y[i]};
  }
  focuschange = 0;
  switch (how) {
    case try_measure::totals_and_focus:
      return try_placement_connections_cost_HPWL_incremental(moved, ox, oy, step, focus, focuschange);
    case try_measure::focus_only:
      focuschange = try_focus_HPWL_change(moved, ox, oy, step, focus);
      return THPWL + focuschange;
    default:
      return try_placement_connections_cost_HPWL_incremental(moved, ox, oy, step);
  }
}

// Whether the last try measured the focus cell's part of the change alone (the totals not).
thread_local bool lasttryfocusonly = false;

// Puts the listed cells back, and the measure's nets as they were before the try.
void undo_incremental_hpwl(const modifiedcomponents_list& list, int step, const std::vector<placement_position>& old) {
  auto& t = *legalcomponenthash[size_t(step)];
  for (size_t i = 0; i < list.count(); ++i) t[list.components[i]] = old[i];
  undo_placement_connections_cost_HPWL_try();
}

}  // namespace

void commit_try_list(int step, const modifiedcomponents_list& list, double* newTHPWL, double* newIOHPWL) {
  if (legalisation_weighted_mode()) {
    // The measure follows the committed cells for good.
    // Only the cells that move, as in the tries: a cell that stays changes no net.
    std::vector<double>& ox = scratch_x();
    std::vector<double>& oy = scratch_y();
    static thread_local std::vector<hashref> moved;
    moved.clear();
    ox.clear();
    oy.clear();
    auto& t = *legalcomponenthash[size_t(step)];
    for (size_t k = 0; k < list.count(); ++k) {
      const placement_position& at = t[list.components[k]];
      if (at.x == list.x[k] && at.y == list.y[k]) continue;
      moved.push_back(list.components[k]);
      ox.push_back(at.x);
      oy.push_back(at.y);
    }
    update_legalcomponenthash(step, list);
    const double th = THPWL, io = IOHPWL;
    compute_placement_connections_cost_HPWL_incremental(moved, ox, oy, step);
    if (newTHPWL) *newTHPWL = THPWL;
    if (newIOHPWL) *newIOHPWL = IOHPWL;
    THPWL = th;
    IOHPWL = io;
  } else {
    update_legalcomponenthash(step, list);
  }
  if (lgtimingdrivenmodeflag != 0) commit_timing(step, list.components);
}

double legalisation_try_cost(const modifiedcomponents_list& list, double D, double n, double& bound, int step,
                             bool alwayswirelength, long placed, bool totals) {
  double H = 0, delta = 0, H2 = 0, lastchange = 0;
  // The single-cell measure prices the wirelength as if only the placed cell's nets had changed,
  // as its displacement counts that cell alone.
  const bool single = placed >= 0 && size_t(placed) < list.count() && displacementcostfunction == 2 &&
                      lgtimingdrivenmodeflag == 0;
  lasttryfocusonly = false;
  if (legalisation_weighted_mode() && (D > 0 || alwayswirelength)) {
    const double T0 = THPWL;
    static thread_local std::vector<placement_position> old;
    const try_measure how = !single ? try_measure::totals : totals ? try_measure::totals_and_focus : try_measure::focus_only;
    H = incremental_hpwl(list, step, old, how, single ? list.components[size_t(placed)] : hashref{}, lastchange);
    delta = std::fabs(H - T0);
    H2 = T0 + lastchange;
    undo_incremental_hpwl(list, step, old);
    // The new totals stay, as the callers expect; they restore them after the try. A try that
    // measured the focus alone leaves them as they were.
    if (how != try_measure::focus_only) THPWL = H;
    lasttryfocusonly = how == try_measure::focus_only;
  }
  const double dw = displacementweight, bw = boundweight;
  if (lgtimingdrivenmodeflag != 0) {
    bound = bw * D + (1 - bw) * delta;
    return determine_timing_cost_2D(step, list);
  }
  if (displacementcostfunction == 1) {
    bound = (bw * D + (1 - bw) * delta) / n;
    return dw * D / n + (1 - dw) * H;
  }
  if (single) {
    bound = bw * D + (1 - bw) * std::fabs(lastchange);
    return dw * D + (1 - dw) * H2;
  }
  bound = bw * D + (1 - bw) * delta;
  return dw * D + (1 - dw) * H;
}

double determine_cost_2D(modifiedcomponents_list& list, double& bound, int step, uint64_t row, uint64_t subrow,
                         int ordertype, hashref placed, bool fill, bool listonly, bool totals) {
  list.clear();
  const bool weighted = legalisation_weighted_mode();
  fill = fill || weighted || lgtimingdrivenmodeflag != 0;
  const hyperrows_subrow_record& s = hyperrows[step][row].subrows[subrow];
  double D = 0;
  uint64_t n = 1;
  if (!s.rowgroups.empty() && (ordertype == 1 || ordertype == 2)) {
    const hyperrows_rowgroup_record& g = ordertype == 1 ? s.rowgroups.back() : s.rowgroups.front();
    const double yrow = double(row) * plsite.height + coreyoffset[step];
    const DesignStep& d = design[step];
    n = g.count;
    static thread_local std::vector<double> xs;
    if (fill || displacementcostfunction != 2) rowgroup_member_positions(s, g, step, xs);
    if (displacementcostfunction == 2) {
      const long at = ordertype == 1 ? g.first + long(g.count) - 1 : g.first;
      const hyperrows_cell& c = s.cells.at_index(at);
      if (c.component == placed) {
        const double lx = ordertype == 1 ? snap_to_site(g.x + g.w - c.width, step) : snap_to_site(g.x, step);
        const ComponentRec& r = d.components[placed];
        D = compute_Euclidean_distance_2D(lx, yrow, r.x, r.y);
      }
    } else {
      for (uint64_t k = 0; k < g.count; ++k) {
        const ComponentRec& r = d.components[s.cells.at_index(g.first + long(k)).component];
        D += compute_Euclidean_distance_2D(xs[k], yrow, r.x, r.y);
      }
    }
    if (fill)
      for (uint64_t k = 0; k < g.count; ++k) list.push(s.cells.at_index(g.first + long(k)).component, xs[k], yrow);
  }
  if (listonly) return D;
  // The cell just placed is the last member of the last group when cells arrive in increasing x,
  // the first of the first when they arrive in decreasing x.
  const long at = ordertype == 2 ? 0 : long(list.count()) - 1;
  return legalisation_try_cost(list, D, double(n), bound, step, false, at, totals);
}

int bounded_SRA_2D(int step, uint64_t firstrow, uint64_t rowcount, uint64_t i, int ordertype, double binxorigin) {
  const sortedcomponents_record& cell = sortedcomponents[i];
  const double sh = plsite.height, cy = coreyoffset[step];
  const double r0 = cell.y > cy ? std::round((cell.y - cy) / sh) : 0;
  uint64_t n = r0 < double(firstrow) ? firstrow : std::min<uint64_t>(uint64_t(r0), firstrow + rowcount - 1);
  if (rowcount == 0) n = firstrow;

  double bestcost = DBL_MAX, bestTHPWL = DBL_MAX, bestIOHPWL = DBL_MAX, bestx = 0;
  bool bestfocusonly = false;
  long bestrow = -1, bestsubrow = -1;
  const bool timing = lgtimingdrivenmodeflag != 0;
  timing_best tbest;
  static thread_local modifiedcomponents_list trylist;
  static thread_local rowgroup_undo log;

  // One row: every subrow with room; the bound in rows of the last accepted try, or -1.
  auto try_row = [&](uint64_t r) -> long {
    long result = -1;
    if (r >= hyperrows[step].size()) return -1;
    auto& subs = hyperrows[step][r].subrows;
    for (size_t k = 0; k < subs.size(); ++k) {
      hyperrows_subrow_record& s = subs[k];
      if (get_subrow_full(cell.width, s.width, s.usedwidth)) continue;
      if (lgdensitymodeflag == 1 && !density_bin_has_room(step, r, firstrow, s.x, binxorigin, cell.width)) continue;
      const double end = s.x + s.width;
      const double cx = cell.x > end ? end : std::max(s.x, cell.x);
      place_row(r, k, step, rowcomponent_record{cell.component, cx}, ordertype, step, &log);
      const double th = THPWL, io = IOHPWL;
      double bound = 0;
      // The totals come from the commit (the same sums): the tries need only their cost.
      const double cost = determine_cost_2D(trylist, bound, step, r, k, ordertype, cell.component, false, false,
                                            false);
      bool better = cost < bestcost;
      if (timing) {
        const double wns = legalisation_worst_slack(step);
        better = tbest.accept(wns, cost);
        if (better) tbest = timing_best{wns, cost};
        rollback_timing_try(step);
      }
      if (better) {
        bestcost = cost;
        bestrow = long(r);
        bestsubrow = long(k);
        bestx = cx;
        bestTHPWL = THPWL;
        bestIOHPWL = IOHPWL;
        bestfocusonly = lasttryfocusonly;
        result = long(std::ceil(bound / sh - 1e-9));
        if (result < 0) result = 0;
      }
      THPWL = th;
      IOHPWL = io;
      undo_place_row(r, k, step, log);
    }
    return result;
  };

  const uint64_t last = firstrow + rowcount;
  uint64_t A = firstrow + rowcount == 0 ? 0 : firstrow + rowcount - 1;
  const long b0 = try_row(n);
  if (b0 != -1) A = uint64_t(b0) <= rowcount ? uint64_t(b0) : rowcount - 1;
  if (A > 0)
    for (uint64_t d = 1; (n >= d && n - d >= firstrow) || n + d <= last; ++d) {
      long m = -1;
      if (n >= d && n - d >= firstrow) m = try_row(n - d);
      if (n + d < last) {
        const long b = try_row(n + d);
        if (b != -1 && (m == -1 || b < m)) m = b;
      }
      if (m != -1) A = uint64_t(m) <= rowcount ? uint64_t(m) : rowcount - 1;
      if (A < d + 1) break;
    }
  if (bestrow < 0) {
    if (deferredunplaceable)
      deferredunplaceable->push_back(cell.component);
    else
      print_error("ERROR: Component %s cannot be placed in the core!\n",
                  design[step].components.name(cell.component).c_str());
    return 1;
  }
  place_row(uint64_t(bestrow), uint64_t(bestsubrow), step, rowcomponent_record{cell.component, bestx}, ordertype,
            step);
  double bound = 0;
  determine_cost_2D(trylist, bound, step, uint64_t(bestrow), uint64_t(bestsubrow), ordertype, cell.component, true,
                    true);
  double committedTHPWL = THPWL, committedIOHPWL = IOHPWL;
  commit_try_list(step, trylist, &committedTHPWL, &committedIOHPWL);
  if (bestfocusonly) {
    // The totals the best try would have left: the commit follows the same cells in the same order.
    THPWL = committedTHPWL;
    IOHPWL = committedIOHPWL;
  } else if (bestTHPWL != DBL_MAX && bestIOHPWL != DBL_MAX) {
    THPWL = bestTHPWL;
    IOHPWL = bestIOHPWL;
  }
  hyperrows_subrow_record& s = hyperrows[step][uint64_t(bestrow)].subrows[uint64_t(bestsubrow)];
  s.usedwidth += cell.width;
  if (lgdensitymodeflag == 1) update_densitybins_density(step, 1, uint64_t(bestrow), firstrow, cell.width, s.x, binxorigin);
  legalisation_note_commit(step);
  return 0;
}

int quicksort_SRHC_iterative(uint64_t lo, uint64_t hi, uint64_t n) {
  return tolerant_quicksort(
      lo, hi, n, 0.5 * plsite.width, [](uint64_t i) { return sortedcomponents[i].x; },
      [](uint64_t i, uint64_t j) { std::swap(sortedcomponents[i], sortedcomponents[j]); });
}

long create_SRHC_sortedcomponents_flat(int step) { return create_SRHC_sortedcomponents_of(step, nullptr); }

long create_SRHC_sortedcomponents_of(int step, const std::vector<hashref>* modules) {
  sortedcomponents.clear();
  const double sh = plsite.height;
  DesignStep& d = design[step];
  auto take = [&](hashref c, const ComponentRec& r) {
    if (r.libcell.bucket == 0) return;
    const double h = placed_height(c, step);
    if (h > sh || legalised_flag(step, c)) return;
    const int state = cc_component_state(step, c);
    if (state == CC_FIXED || state == CC_TEMPORARILYFIXED) return;
    if (bestSRHClegalisedcoordinates[c].stored == 1) return;  // listed by two modules of a container
    sortedcomponents.push_back(sortedcomponents_record{r.x, r.y, placed_width(c, step), h, c});
    bestSRHClegalisedcoordinates[c].stored = 1;
  };
  if (modules) {
    for (const hashref m : *modules)
      for (const hashref c : d.modules[m].components)
        if (d.components.valid(c)) take(c, d.components[c]);
  } else {
    d.components.for_each([&](hashref c, auto& slotrec) { take(c, slotrec.rec); });
  }
  const uint64_t n = sortedcomponents.size();
  if (n > 1 && quicksort_SRHC_iterative(0, n - 1, n) != 1) return -1;
  return long(n);
}

namespace {

// Places cell i by the chosen search (0 SRA, 1 SRR); with a report in timing mode, the cell's
// row of the order's table follows.
int place_cell(int step, uint64_t firstrow, uint64_t rowcount, uint64_t i, int ordertype, int method,
               double binxorigin) {
  const int r = method == 1 ? bounded_SRR_2D(step, firstrow, rowcount, i, ordertype, binxorigin)
                            : bounded_SRA_2D(step, firstrow, rowcount, i, ordertype, binxorigin);
  if (legalisation_htmlreport && lgtimingdrivenmodeflag != 0)
    htmlreport_cell_row(legalisation_htmlreport, design[step].components.name(sortedcomponents[i].component).c_str(),
                        i, legalisation_worst_slack(step), legalisation_all_pins_negative_slack(step));
  return r;
}

void report_order_head(int step, int order) {
  if (legalisation_htmlreport && lgtimingdrivenmodeflag != 0)
    htmlreport_order_head(legalisation_htmlreport, order, legalisation_worst_slack(step),
                          legalisation_all_pins_negative_slack(step));
}

}  // namespace

uint64_t legalise_SRHC_2D_increasing_order(int step, uint64_t count, uint64_t firstrow, uint64_t rowcount, int method,
                                           double binxorigin) {
  report_order_head(step, 1);
  uint64_t failed = 0;
  for (uint64_t i = 0; i < count; ++i)
    failed += uint64_t(place_cell(step, firstrow, rowcount, i, 1, method, binxorigin));
  return failed;
}

uint64_t legalise_SRHC_2D_decreasing_order(int step, uint64_t count, uint64_t firstrow, uint64_t rowcount, int method,
                                           double binxorigin) {
  report_order_head(step, 2);
  uint64_t failed = 0;
  for (uint64_t i = count; i-- > 0;) failed += uint64_t(place_cell(step, firstrow, rowcount, i, 2, method, binxorigin));
  return failed;
}

uint64_t legalise_SRHC_2D_centre_outwards_order(int step, uint64_t count, uint64_t firstrow, uint64_t rowcount,
                                                int method, double binxorigin) {
  report_order_head(step, 3);
  if (count == 0) return 0;
  const double hs = plsite.width / 2.0;
  const uint64_t m = count / 2;
  const double xm = sortedcomponents[m].x;
  uint64_t r = m, l = count == 1 ? m : m - 1;
  bool leftdone = false, rightdone = false;
  uint64_t fails = 0;
  for (uint64_t k = 0; k < count; ++k) {
    const bool takeleft =
        (!leftdone && fgte(sortedcomponents[r].x - xm, xm - sortedcomponents[l].x, hs)) || rightdone;
    if (takeleft) {
      fails += uint64_t(place_cell(step, firstrow, rowcount, l, 2, method, binxorigin));
      if (l == 0)
        leftdone = true;
      else
        --l;
    } else {
      fails += uint64_t(place_cell(step, firstrow, rowcount, r, 1, method, binxorigin));
      if (r == count - 1)
        rightdone = true;
      else
        ++r;
    }
  }
  return fails;
}

double compute_total_displacement_cost_2D(int step, uint64_t firstrow, uint64_t rowcount) {
  double D = 0;
  std::vector<double> xs;
  const DesignStep& d = design[step];
  for (uint64_t r = firstrow; r < firstrow + rowcount && r < hyperrows[step].size(); ++r) {
    const double y = double(r) * plsite.height + coreyoffset[step];
    for (const hyperrows_subrow_record& s : hyperrows[step][r].subrows)
      for (size_t g = 0; g < s.rowgroups.size(); ++g) {
        rowgroup_member_positions(s, s.rowgroups[g], step, xs);
        for (uint64_t k = 0; k < s.rowgroups[g].count; ++k) {
          const ComponentRec& c = d.components[s.cells.at_index(s.rowgroups[g].first + long(k)).component];
          D += compute_Euclidean_distance_2D(xs[k], y, c.x, c.y);
        }
      }
  }
  return D;
}

void init_bestSRHClegalisedcoordinates(int step) {
  bestSRHClegalisedcoordinates.build_like(design[step].components, step);
  design[step].components.for_each([&](hashref c, auto& s) {
    bestSRHClegalisedcoordinates[c] = best_store_entry{s.rec.x, s.rec.y, 0};
  });
}

void clear_bestSRHClegalisedcoordinates() { bestSRHClegalisedcoordinates.clear(); }

void store_to_bestSRHClegalisedcoordinates_2D(int step, uint64_t firstrow, uint64_t rowcount, double x, double width) {
  const double hs = plsite.width / 2.0;
  std::vector<double> xs;
  for (uint64_t r = firstrow; r < firstrow + rowcount && r < hyperrows[step].size(); ++r) {
    const double y = double(r) * plsite.height + coreyoffset[step];
    for (const hyperrows_subrow_record& s : hyperrows[step][r].subrows) {
      if (!fgte(s.x, x, hs) || !fgte(x + width, s.x + s.width, hs)) continue;
      for (size_t g = 0; g < s.rowgroups.size(); ++g) {
        rowgroup_member_positions(s, s.rowgroups[g], step, xs);
        for (uint64_t k = 0; k < s.rowgroups[g].count; ++k) {
          best_store_entry& e = bestSRHClegalisedcoordinates[s.cells.at_index(s.rowgroups[g].first + long(k)).component];
          e.x = xs[k];
          e.y = y;
        }
      }
    }
  }
}

bool bestSRHClegalisedcoordinate(hashref c, double& x, double& y) {
  const best_store_entry& e = bestSRHClegalisedcoordinates[c];
  x = e.x;
  y = e.y;
  return e.stored == 1;
}

void set_bestSRHClegalisedcoordinate(hashref c, double x, double y) {
  bestSRHClegalisedcoordinates[c] = best_store_entry{x, y, 1};
}

void forget_bestSRHClegalisedcoordinate(hashref c) { bestSRHClegalisedcoordinates[c].stored = 0; }

uint64_t store_elements_to_rows(int step) {
  uint64_t n = 0;
  DesignStep& d = design[step];
  const double sh = plsite.height, cy = coreyoffset[step];
  d.components.for_each([&](hashref c, auto& s) {
    const best_store_entry& e = bestSRHClegalisedcoordinates[c];
    if (e.stored != 1) return;
    const double row = std::round((e.y - cy) / sh);
    s.rec.x = e.x;
    s.rec.y = e.y;
    set_legal_position(step, c, e.x, e.y);
    if (row >= 0) insert_component_to_row(uint64_t(row), c.bucket, c.slot, ROWELEMENT_COMPONENT, step, e.x,
                                          placed_width(c, step));
    ++n;
  });
  return n;
}
