#include "placement/legalise/tolerant_compare.h"
#include "placement/tiers/tier_legaliser.h"

#include <cfloat>
#include <cmath>
#include <ctime>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/container_modules.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legal_positions.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/mrhc_legalisation.h"
#include "placement/legalise/subrow_assignment.h"
#include "placement/legalise/subrow_reassignment.h"
#include "placement/tiers/tier_cut_size.h"
#include "placement/run_clock.h"
#include "shell/messages.h"

namespace {

struct best_entry {
  double x = 0, y = 0;
  int tier = 0;
};
// Where the cheapest order so far put each collected single-row-height cell.
SideTable<best_entry> bestSRHClegalisedtier{SideTableKind::Component};

// The tiers a run works on: their slots, the slot of the design's tables, and whether a cell
// may change tier.
struct tier_run {
  int fs = 0;
  int tiers = 1;
  bool threed = true;
  int method = 0;  // 1: subrow reassignment
  legal_region g;
  // The via budget of the order being run (only while a limit is set).
  bool limited = false;
  int64_t budget = 0;
  uint64_t step = 1, counted = 0;
  tier_cut_index cut;
};

int64_t via_limit() {
  const int64_t v = int64_t(verticalintegrationmaxviasnum);
  return v == -1 ? 0 : v;
}

// Everything a run may change, so that a failed run leaves the design as it found it.
struct tier_backup {
  struct corner {
    double x, y;
    int orientation, tier;
  };
  std::vector<std::vector<rows_record>> rowcontents;
  std::vector<corner> cells;
  int state = 0;
  void take(int fs, int tiers) {
    for (int t = 0; t < tiers; ++t) rowcontents.push_back(rows[fs + t]);
    state = placementstate[fs];
    design[fs].components.for_each([&](hashref c, auto& s) {
      cells.push_back(corner{s.rec.x, s.rec.y, s.rec.orientation, component_tier(c)});
    });
  }
  void restore(int fs) {
    for (size_t t = 0; t < rowcontents.size(); ++t) rows[fs + int(t)] = std::move(rowcontents[t]);
    placementstate[fs] = state;
    size_t k = 0;
    design[fs].components.for_each([&](hashref c, auto& s) {
      const corner& o = cells[k++];
      s.rec.x = o.x;
      s.rec.y = o.y;
      s.rec.orientation = o.orientation;
      if (componenttierhash.exists() && c.bucket < componenttierhash.bucketcount() &&
          c.slot < componenttierhash.depth(c.bucket))
        componenttierhash[c] = o.tier;
    });
  }
};

void set_tier(hashref c, int tier) {
  if (componenttierhash.exists() && c.bucket < componenttierhash.bucketcount() &&
      c.slot < componenttierhash.depth(c.bucket))
    componenttierhash[c] = tier;
}

double row_y(const tier_run& r, uint64_t row) {
  const double sh = plsite.height;
  return std::round((double(row) * sh + coreyoffset[r.fs]) / sh) * sh;
}

// The cost of the cell just put into subrow k of row `row` on tier t (its own displacement,
// or its row group's total or mean under the other cost functions).
double determine_cost_3D(const tier_run& r, uint64_t row, uint64_t k, int direction, hashref cell, int t) {
  const hyperrows_subrow_record& s = hyperrows[t][row].subrows[k];
  if (s.rowgroups.empty()) return 0;
  const hyperrows_rowgroup_record& g = direction == 1 ? s.rowgroups.back() : s.rowgroups.front();
  const double y = row_y(r, row);
  if (displacementcostfunction >= 2) {
    const long at = direction == 1 ? g.first + long(g.count) - 1 : g.first;
    const hyperrows_cell& c = s.cells.at_index(at);
    if (!(c.component == cell)) return 0;
    const double x = direction == 1 ? snap_to_site(g.x + g.w - c.width, t) : snap_to_site(g.x, t);
    return displacement_3D(r.fs, cell, x, y, t);
  }
  static thread_local std::vector<double> xs;
  rowgroup_member_positions(s, g, t, xs);
  double D = 0;
  for (uint64_t m = 0; m < g.count; ++m)
    D += displacement_3D(r.fs, s.cells.at_index(g.first + long(m)).component, xs[m], y, t);
  return displacementcostfunction == 1 ? D / double(g.count) : D;
}

struct candidate {
  double cost = DBL_MAX, x = 0;
  long row = -1, subrow = -1;
  int tier = 0;
};

// Tries every subrow with room of one row of tier t; the new search bound in rows when the
// cell found a cheaper place there, else -1. The subrows are left as they were.
long try_row(const tier_run& r, uint64_t row, int t, const sortedcomponents_record& cell, int direction,
             candidate& best) {
  if (row >= hyperrows[t].size()) return -1;
  static thread_local rowgroup_undo log;
  long result = -1;
  auto& subs = hyperrows[t][row].subrows;
  for (size_t k = 0; k < subs.size(); ++k) {
    hyperrows_subrow_record& s = subs[k];
    if (get_subrow_full(cell.width, s.width, s.usedwidth)) continue;
    if (lgdensitymodeflag == 1 && !density_bin_has_room(t, row, r.g.first, s.x, r.g.x0, cell.width)) continue;
    const double end = s.x + s.width;
    const double cx = cell.x > end ? end : std::max(s.x, cell.x);
    place_row(row, k, r.fs, rowcomponent_record{cell.component, cx}, direction, t, &log);
    const double cost = determine_cost_3D(r, row, k, direction, cell.component, t);
    undo_place_row(row, k, t, log);
    if (cost < best.cost) {
      best = candidate{cost, cx, long(row), long(k), t};
      result = long(std::ceil(cost / plsite.height - 1e-9));
      if (result < 0) result = 0;
    }
  }
  return result;
}

// Places sortedcomponents[i] on the cheapest row site of the tiers it may take (bit t of
// `tiers`), the row search bounded by the cheapest cost found, carried from tier to tier.
// 0 placed (its tier in `placed`), 1 after its ERROR line.
int bounded_SRA_3D(const tier_run& r, uint64_t i, int direction, unsigned tiers, int& placed) {
  const sortedcomponents_record& cell = sortedcomponents[i];
  const double sh = plsite.height, cy = coreyoffset[r.fs];
  const uint64_t first = r.g.first, count = r.g.count, last = first + count;
  const double r0 = cell.y > cy ? std::round((cell.y - cy) / sh) : 0;
  const uint64_t u = count == 0 || r0 < double(first) ? first : std::min<uint64_t>(uint64_t(r0), last - 1);
  candidate best;
  uint64_t N = last == 0 ? 0 : last - 1;
  auto clampbound = [&](long b) { N = uint64_t(b) > count ? (count == 0 ? 0 : count - 1) : uint64_t(b); };
  for (int t = 0; t < r.tiers; ++t) {
    if (!(tiers & (1u << t))) continue;
    if (u >= first && u < last) {
      const long b = try_row(r, u, t, cell, direction, best);
      if (b != -1) clampbound(b);
    }
    for (uint64_t d = 1; d <= N; ++d) {
      const bool below = u >= d && u - d >= first, above = u + d < last;
      if (!below && !above) break;
      long m = -1;
      if (below) m = try_row(r, u - d, t, cell, direction, best);
      if (above) {
        const long b = try_row(r, u + d, t, cell, direction, best);
        if (b != -1 && (m == -1 || b < m)) m = b;
      }
      if (m != -1) clampbound(m);
    }
  }
  if (best.row < 0) {
    print_error("ERROR: Component %s cannot be placed in the core!\n",
                design[r.fs].components.name(cell.component).c_str());
    return 1;
  }
  place_row(uint64_t(best.row), uint64_t(best.subrow), r.fs, rowcomponent_record{cell.component, best.x}, direction,
            best.tier);
  hyperrows_subrow_record& s = hyperrows[best.tier][uint64_t(best.row)].subrows[uint64_t(best.subrow)];
  s.usedwidth += cell.width;
  if (lgdensitymodeflag == 1)
    update_densitybins_density(best.tier, 1, uint64_t(best.row), first, cell.width, s.x, r.g.x0);
  placed = best.tier;
  return 0;
}

// One cell of an order: the tiers the via budget lets it take, its search, and the budget
// after its move.
int place_cell(tier_run& r, uint64_t i, int direction, unsigned owntiers) {
  unsigned tiers = owntiers;
  const hashref c = sortedcomponents[i].component;
  if (r.limited) {
    const int toward = r.cut.increment(c, 1);
    bool allowed = false;
    if (r.budget - toward >= 0) {
      ++r.counted;
      allowed = r.counted % r.step == 0;
    }
    // A tier the cell may take must fit the budget by its own increment, so that the cut never
    // passes the limit whatever the stack height.
    tiers = 1u;
    if (allowed)
      for (int t = 1; t < r.tiers; ++t)
        if (r.budget - r.cut.increment(c, t) >= 0) tiers |= 1u << t;
  }
  int placed = 0;
  int failed = 0;
  if (r.method == 1) {
    const srr_pricing price = [&r](int t, uint64_t row, long k, int dir, hashref cell) {
      return determine_cost_3D(r, row, uint64_t(k), dir, cell, t);
    };
    placed = bounded_SRR_slots(r.fs, tiers, r.g.first, r.g.count, i, direction, r.g.x0, price);
    failed = placed < 0 ? 1 : 0;
  } else {
    failed = bounded_SRA_3D(r, i, direction, tiers, placed);
  }
  if (failed == 0 && r.limited && placed != r.fs) {
    const int delta = r.cut.increment(c, placed);
    set_tier(c, placed);
    r.budget -= delta;
    r.step = via_index_step(sortedcomponents.size() - r.counted, r.budget);
  }
  return failed;
}

// One selection order over the collected cells; the number it could not place.
uint64_t run_order(tier_run& r, int order, unsigned tiers) {
  const uint64_t n = sortedcomponents.size();
  const int64_t limit = r.threed ? via_limit() : 0;
  r.limited = limit != 0 && n > 0;
  if (r.limited) {
    for (const sortedcomponents_record& s : sortedcomponents) set_tier(s.component, r.fs);
    if (!r.cut.built()) r.cut.build(r.fs);
    r.budget = limit - compute_cutsize(r.fs);
    r.counted = 0;
    r.step = via_index_step(n, r.budget);
  }
  uint64_t failed = 0;
  if (order == 1) {
    for (uint64_t i = 0; i < n; ++i) failed += uint64_t(place_cell(r, i, 1, tiers));
  } else if (order == 2) {
    for (uint64_t i = n; i-- > 0;) failed += uint64_t(place_cell(r, i, 2, tiers));
  } else if (n > 0) {
    // From the middle outwards, the nearer side first, ties to the left.
    const double hs = plsite.width / 2.0;
    const uint64_t m = n / 2;
    const double xm = sortedcomponents[m].x;
    uint64_t right = m, left = n == 1 ? m : m - 1;
    bool leftdone = false, rightdone = false;
    for (uint64_t k = 0; k < n; ++k) {
      const bool takeleft =
          (!leftdone && fgte(sortedcomponents[right].x - xm, xm - sortedcomponents[left].x, hs)) || rightdone;
      if (takeleft) {
        failed += uint64_t(place_cell(r, left, 2, tiers));
        if (left == 0)
          leftdone = true;
        else
          --left;
      } else {
        failed += uint64_t(place_cell(r, right, 1, tiers));
        if (right == n - 1)
          rightdone = true;
        else
          ++right;
      }
    }
  }
  // The order's tiers live on in its row groups only.
  if (r.limited)
    for (const sortedcomponents_record& s : sortedcomponents) set_tier(s.component, r.fs);
  return failed;
}

// f(component, x, y, tier) for every cell held in the row groups of the region's rows, at the
// place its row group gives it, tier by tier and row by row.
template <class F>
void for_each_rowgroup_member(const tier_run& r, F&& f) {
  std::vector<double> xs;
  for (int t = 0; t < r.tiers; ++t)
    for (uint64_t row = r.g.first; row < r.g.first + r.g.count && row < hyperrows[t].size(); ++row) {
      const double y = row_y(r, row);
      for (const hyperrows_subrow_record& s : hyperrows[t][row].subrows)
        for (size_t k = 0; k < s.rowgroups.size(); ++k) {
          rowgroup_member_positions(s, s.rowgroups[k], t, xs);
          for (uint64_t m = 0; m < s.rowgroups[k].count; ++m)
            f(s.cells.at_index(s.rowgroups[k].first + long(m)).component, xs[m], y, t);
        }
    }
}

// Every cell held in the row groups of the region's rows, measured from its global placement.
double total_displacement_3D(const tier_run& r) {
  double D = 0;
  for_each_rowgroup_member(r, [&](hashref c, double x, double y, int t) { D += displacement_3D(r.fs, c, x, y, t); });
  return D;
}

void store_best(const tier_run& r) {
  for_each_rowgroup_member(r, [](hashref c, double x, double y, int t) { bestSRHClegalisedtier[c] = best_entry{x, y, t}; });
}

// Writes the kept order: positions, tiers and each cell into its row on its tier.
uint64_t store_elements_to_rows_3D(const tier_run& r) {
  const double sh = plsite.height, cy = coreyoffset[r.fs];
  uint64_t n = 0;
  for (const sortedcomponents_record& s : sortedcomponents) {
    const best_entry& e = bestSRHClegalisedtier[s.component];
    ComponentRec& rec = design[r.fs].components[s.component];
    rec.x = e.x;
    rec.y = e.y;
    set_tier(s.component, e.tier);
    const double row = std::round((e.y - cy) / sh);
    if (row >= 0)
      insert_component_to_row(uint64_t(row), s.component.bucket, s.component.slot, ROWELEMENT_COMPONENT,
                              r.fs + e.tier, e.x, s.width, r.fs);
    ++n;
  }
  return n;
}

struct run_totals {
  double srhc = 0, mrhc = 0;
  uint64_t legalsrhc = 0, legalmrhc = 0;
  bool failed = false;
};

// The single-row-height cells collected into sortedcomponents over the region of every tier
// (`tiers`: the bit set of the tiers they may take), starting from the subrows in `start`.
// False when no order placed them all.
bool srhc_phase(tier_run& r, int order, unsigned tiers, const std::vector<std::vector<hyperrows_record>>& start,
                run_totals& totals) {
  const clock_t phasestart = clock();
  std::vector<std::vector<double>> bins(size_t(r.tiers));
  for (int t = 0; t < r.tiers; ++t) {
    hyperrows[t] = start[size_t(t)];
    if (lgdensitymodeflag == 1) {
      init_lgdensitybins(t, r.g.first, r.g.count, r.g.x0, r.g.width);
      bins[size_t(t)] = save_lgdensitybins(t);
    }
  }
  int best = 0;
  double bestcost = DBL_MAX;
  for (int o = 1; o <= 3; ++o) {
    if (order != 0 && order != o) continue;
    const clock_t ostart = clock();
    for (int t = 0; t < r.tiers; ++t) {
      if (lgdensitymodeflag == 1) reset_lgdensitybins(t, bins[size_t(t)]);
      clear_rowgroup(t, r.g.first, r.g.count);
    }
    const uint64_t failed = run_order(r, o, tiers);
    const double cost = total_displacement_3D(r);
    if (failed == 0) {
      print_info("INFO: SRHC %s Selection Order Legalisation Cost: %.3lf\n", legalisation_order_name(o), cost);
      // A tie keeps the earlier order.
      if (cost < bestcost) {
        store_best(r);
        best = o;
        bestcost = cost;
      }
    }
    for (int t = 0; t < r.tiers; ++t) clear_rowgroup(t, r.g.first, r.g.count);
    print_report("REPORT: CPU Time: %.3f sec\n", seconds_since(ostart));
  }
  if (best == 0) {
    print_error("ERROR: Single-Row Height Components (SRHC) Legalisation Failed.\n");
  } else {
    totals.legalsrhc += store_elements_to_rows_3D(r);
    totals.srhc += bestcost;
    print_info("INFO: Single Row Height Cells Best Displacement Cost: %.3lf\n", bestcost);
    print_info("INFO: Single Row Height Cells Selection Best Order: %s\n", legalisation_order_name(best));
    print_report("REPORT: Single Row Height Cells CPU Time: %.3f sec\n", seconds_since(phasestart));
  }
  print_optinfo("OPT-INFO: Single-Row Height Components (SRHC) Legalisation Complete.\n");
  print_divider_line();
  return best != 0;
}

// Fresh subrows of the region on every tier.
std::vector<std::vector<hyperrows_record>> fresh_subrows(const tier_run& r) {
  std::vector<std::vector<hyperrows_record>> out(size_t(r.tiers));
  for (int t = 0; t < r.tiers; ++t) {
    init_hyperrows(t, rownum(t));
    create_hyperrows(t, r.g.first, r.g.count, r.g.x0, r.g.width, r.fs);
    out[size_t(t)] = std::move(hyperrows[t]);
    std::vector<hyperrows_record>().swap(hyperrows[t]);
  }
  return out;
}

// The tiers object i of an order may take, with the via budget of the run (3D) or its own
// tier (2.5D).
unsigned mrhc_tiers(tier_run& r, hashref c) {
  if (!r.threed) return 1u << component_tier(c);
  if (!r.limited) return (1u << r.tiers) - 1;
  unsigned tiers = 1u;
  if (r.budget - r.cut.increment(c, 1) >= 0 && ++r.counted % r.step == 0)
    for (int t = 1; t < r.tiers; ++t)
      if (r.budget - r.cut.increment(c, t) >= 0) tiers |= 1u << t;
  return tiers;
}

// One selection order of the multi-row-height objects over the tiers: the sum of their
// displacements with their tiers in `temptier`, or -1.0 at the first object that fits
// nowhere (its index in `failed`).
double run_mrhc_order(tier_run& r, const mrhc_vectors& v, int o, uint64_t total, std::vector<int>& temptier,
                      uint64_t& failed) {
  const uint64_t n = v.size();
  const double dz = r.threed ? tiersdistance : 0.0;
  const int64_t limit = r.threed ? via_limit() : 0;
  r.limited = limit != 0;
  if (r.limited) {
    for (uint64_t i = 0; i < n; ++i) set_tier(v.components[i], r.fs);
    if (!r.cut.built()) r.cut.build(r.fs);
    r.budget = limit - compute_cutsize(r.fs);
    r.counted = 0;
    r.step = via_index_step(total, r.budget);
  }
  auto one = [&](uint64_t i) {
    const hashref c = v.components[i];
    int placed = 0;
    const double cost =
        legalise_MRHC_slots(v, r.g.first, r.g.count, r.g.x0, i, failed, r.fs, mrhc_tiers(r, c), dz, placed);
    if (cost == -1.0) return -1.0;
    temptier[i] = placed;
    if (r.limited && placed != r.fs) {
      r.budget -= r.cut.increment(c, placed);
      set_tier(c, placed);
      r.step = via_index_step(total > r.counted ? total - r.counted : 0, r.budget);
    }
    return cost;
  };
  double sum = 0;
  bool ok = true;
  if (o == 1) {
    print_info("INFO: Starting Increasing Order MRHCs Legalisation...:\n");
    for (uint64_t i = 0; ok && i < n; ++i) {
      const double c = one(i);
      ok = c != -1.0;
      sum += c;
    }
  } else if (o == 2) {
    print_info("INFO: Starting Decreasing Order MRHCs Legalisation...:\n");
    for (uint64_t i = n; ok && i-- > 0;) {
      const double c = one(i);
      ok = c != -1.0;
      sum += c;
    }
  } else if (n > 0) {
    print_info("INFO: Starting Centre-Outwards Order MRHCs Legalisation...:\n");
    for (const uint64_t i : centre_outwards_sequence(v)) {
      if (!ok) break;
      const double c = one(i);
      ok = c != -1.0;
      sum += c;
    }
  }
  // The order's tiers live on in temptier only.
  if (r.limited)
    for (uint64_t i = 0; i < n; ++i) set_tier(v.components[i], r.fs);
  return ok ? sum : -1.0;
}

// Writes the kept order of the multi-row-height objects: positions, tiers and every row they
// span on their tier.
void insert_MRHC_to_rows_3D(const tier_run& r, const mrhc_vectors& v, const std::vector<double>& xy,
                            const std::vector<int>& tiers) {
  const uint64_t n = v.size();
  const double sh = plsite.height, cy = coreyoffset[r.fs];
  for (uint64_t i = 0; i < n; ++i) {
    const hashref c = v.components[i];
    ComponentRec& rec = design[r.fs].components[c];
    rec.x = xy[i];
    rec.y = xy[n + i];
    set_tier(c, tiers[i]);
    const double first = std::round((rec.y - cy) / sh);
    const double count = std::round(placed_height(c, r.fs) / sh);
    for (double k = 0; k < count; ++k)
      if (first + k >= 0)
        insert_component_to_row(uint64_t(first + k), c.bucket, c.slot, ROWELEMENT_COMPONENT, r.fs + tiers[i], rec.x,
                                placed_width(c, r.fs), r.fs);
  }
}

// The multi-row-height objects of the region in the selected orders, each order on fresh
// subrows (`start`) of every tier; the cheapest written, its subrows left in `start` for the
// single-row-height cells. False after the ERROR lines when no order placed them all.
bool mrhc_phase_tiers(tier_run& r, int order, const mrhc_vectors& v, uint64_t total,
                      std::vector<std::vector<hyperrows_record>>& start, double& cost) {
  const uint64_t n = v.size();
  const clock_t phasestart = clock();
  int best = 0;
  double bestcost = DBL_MAX;
  std::vector<int> temptier(n), besttier;
  std::vector<double> bestxy;
  std::vector<std::vector<hyperrows_record>> bestrows;
  for (int o = 1; o <= 3; ++o) {
    if (order != 0 && order != o) continue;
    const clock_t ostart = clock();
    for (int t = 0; t < r.tiers; ++t) {
      hyperrows[t] = start[size_t(t)];
      if (lgdensitymodeflag == 1) init_lgdensitybins(t, r.g.first, r.g.count, r.g.x0, r.g.width);
    }
    tempXY = v.positions;
    std::fill(temptier.begin(), temptier.end(), r.fs);
    uint64_t failed = 0;
    const double D = run_mrhc_order(r, v, o, total, temptier, failed);
    if (D == -1.0) {
      print_error("ERROR: MRHC %s Selection Order Legalisation Failed!\n", legalisation_order_name(o));
      print_error("ERROR: Unable to Legalise MRHC Component %s!\n",
                  design[r.fs].components.name(v.components[failed]).c_str());
    } else {
      print_info("INFO: MRHC %s Selection Order Legalisation Cost: %.3lf\n", legalisation_order_name(o), D);
      // A tie keeps the earlier order.
      if (D < bestcost) {
        bestrows.assign(hyperrows.begin(), hyperrows.begin() + r.tiers);
        bestxy = tempXY;
        besttier = temptier;
        bestcost = D;
        best = o;
      }
    }
    std::vector<double>().swap(tempXY);
    for (int t = 0; t < r.tiers; ++t) {
      clear_hyperrows(t);
      free_lgdensitybins(t);
    }
    print_report("REPORT: CPU Time: %.3f sec\n", seconds_since(ostart));
  }
  if (best == 0) {
    print_error("ERROR: Multi-Row Height Components (MRHC) Legalisation Failed!\n");
    return false;
  }
  insert_MRHC_to_rows_3D(r, v, bestxy, besttier);
  for (int t = 0; t < r.tiers; ++t) start[size_t(t)] = std::move(bestrows[size_t(t)]);
  cost = bestcost;
  print_info("INFO: Multi Row Height Cells Best Displacement Cost: %.3lf\n", bestcost);
  print_info("INFO: Multi Row Height Cells Selection Best Order: %s\n", legalisation_order_name(best));
  print_report("REPORT: Multi Row Height Cells CPU Time: %.3f sec\n", seconds_since(phasestart));
  return true;
}

// Drops every working table of a region, on every path out of it.
void clean_region(const tier_run& r) {
  for (int t = 0; t < r.tiers; ++t) {
    clear_hyperrows(t);
    free_lgdensitybins(t);
  }
  clear_bestSRHClegalisedcoordinates();
  bestSRHClegalisedtier.clear();
  std::vector<sortedcomponents_record>().swap(sortedcomponents);
  clear_legalisedflag();
}

// Keeps the collected cells of one tier, in their order.
void keep_tier(int fs, int tier) {
  size_t k = 0;
  for (const sortedcomponents_record& s : sortedcomponents)
    if (component_tier(s.component) == tier) sortedcomponents[k++] = s;
  sortedcomponents.resize(k);
  (void)fs;
}

// One region: its multi-row-height cells on the first tier, then its single-row-height cells
// over the tiers (3D) or tier by tier (2.5D).
void legalise_region(tier_run& r, int order, const std::vector<hashref>* modules, bool mrhconly, run_totals& totals) {
  const int fs = r.fs;
  init_legalisedflag(fs);
  // Cells already in the region's rows of any tier stay where they are.
  for (int t = 0; t < r.tiers; ++t)
    for (uint64_t row = r.g.first; row < r.g.first + r.g.count && row < rows[fs + t].size(); ++row)
      for (const rows_element_record& e : rows[fs + t][row].elements) {
        if (e.kind != ROWELEMENT_COMPONENT) continue;
        const int st = cc_component_state(fs, hashref{e.bucket, e.slot});
        if (st != CC_FIXED && st != CC_TEMPORARILYFIXED) set_legalised_flag(hashref{e.bucket, e.slot});
      }
  if (lgdensitymodeflag == 1)
    set_lgdensitybins_dimensions(fs, r.g.width, double(r.g.count) * plsite.height);
  mrhc_vectors v;
  const uint64_t n = create_MRHC_sorted_vectors_of(fs, modules, v);
  print_info("INFO: Multi Row Height Cells (MRHC) Number: %lu\n", (unsigned long)n);
  std::vector<std::vector<hyperrows_record>> start = fresh_subrows(r);
  // The single-row-height cells are collected first: they share the via budget's spacing.
  init_bestSRHClegalisedcoordinates(fs);
  bestSRHClegalisedtier.build_like(design[fs].components, fs);
  const long collected = mrhconly ? 0 : create_SRHC_sortedcomponents_of(fs, modules);
  if (n > 0) {
    double displacement = 0;
    if (!mrhc_phase_tiers(r, order, v, n + uint64_t(std::max(0L, collected)), start, displacement)) {
      totals.failed = true;
      clean_region(r);
      return;
    }
    totals.mrhc += displacement;
    totals.legalmrhc += n;
  }
  print_optinfo("OPT-INFO: Multi-Row Height Cells (MRHC) Legalisation Complete.\n");
  print_divider_line();
  if (mrhconly) {
    clean_region(r);
    return;
  }
  print_optinfo("OPT-INFO: Starting Single-Row Height Components (SRHC) Legalisation...:\n");
  if (collected < 0) {
    print_info("INFO: Single Row Height Cells Number: %lu\n", 0ul);
    print_error("ERROR: Single-Row Height Components (SRHC) Legalisation Failed.\n");
    totals.failed = true;
  } else if (r.threed) {
    print_info("INFO: Single Row Height Cells Number: %lu\n", (unsigned long)collected);
    const unsigned all = (1u << r.tiers) - 1;
    if (collected > 0 && !srhc_phase(r, order, all, start, totals)) totals.failed = true;
  } else {
    const std::vector<sortedcomponents_record> everyone = sortedcomponents;
    for (int t = 0; t < r.tiers; ++t) {
      sortedcomponents = everyone;
      keep_tier(fs, t);
      print_info("INFO: Tier %d\n", t);
      print_info("INFO: Single Row Height Cells Number: %lu\n", (unsigned long)sortedcomponents.size());
      if (!sortedcomponents.empty() && !srhc_phase(r, order, 1u << t, start, totals)) totals.failed = true;
    }
  }
  clean_region(r);
}

bool legalise_tiers(int fs, int order, int method, bool threed, bool mrhconly) {
  const clock_t start = clock();
  tier_run r;
  r.fs = fs;
  r.method = method;
  r.tiers = std::max(1, std::min(tiersnum, MAXTIERSNUM));
  r.threed = threed;
  tier_backup backup;
  backup.take(fs, r.tiers);
  // The full legaliser places every movable cell afresh; the multi-row-height one leaves the
  // cells already in rows alone.
  if (!mrhconly) {
    warn_unplaced_movable_components(fs);
    for (int t = 0; t < r.tiers; ++t) remove_non_fixed_components_from_rows(fs + t, fs);
  }
  init_legalcomponenthash(fs);
  print_info(mrhconly ? "INFO: Starting Multi-Row Height Components (MRHC) Legalisation...:\n"
                      : "INFO: Starting Components Legalisation...:\n");
  const char* start_line = mrhconly ? "OPT-INFO: Starting 3D Multi-Row Height Components BB Legalisation...:\n"
                                    : "OPT-INFO: Starting Multi-Row Height Components BB Legalisation...:\n";
  run_totals totals;
  const bool hierarchical = fptreesize() != 2;
  if (!hierarchical) {
    print_divider_line();
    print_optinfo("%s", start_line);
    print_info("INFO: Physical Container: core\n");
    r.g = core_region(fs);
    legalise_region(r, order, nullptr, mrhconly, totals);
  } else {
    for (const container_region& c : containers_of(fs)) {
      const physicalcontainerverilogmodules_record mods = get_physicalcontainer_verilog_modules(fs, c.module);
      print_divider_line();
      print_optinfo("%s", start_line);
      print_info("INFO: Physical Container: %s \n", design[fs].modules.name(c.module).c_str());
      r.g = c.region;
      legalise_region(r, order, &mods.modules, mrhconly, totals);
    }
  }
  clear_legalcomponenthash(fs);
  if (mrhconly) {
    print_divider_line();
    print_info("INFO: Legalisation Complete.\n");
    print_info("INFO: Total Displacement Cost of Multi-Row Height Cells (MRHC): %.3lf\n", totals.mrhc);
    print_info("INFO: Legal MRHC Cells: %lu ", (unsigned long)totals.legalmrhc);
    print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(fs));
    print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));
    if (totals.failed) {
      backup.restore(fs);
      return false;
    }
    for (int t = 0; t < r.tiers; ++t) mark_row_components_placed(fs + t, fs);
    return true;
  }
  print_info("INFO: Legalisation Complete.\n");
  print_info("INFO: Total Displacement Cost of Single-Row Height Cells (SRHC): %.3lf\n", totals.srhc);
  print_info("INFO: Total Displacement Cost of Multi-Row Height Cells (MRHC): %.3lf\n", totals.mrhc);
  print_info("INFO: Total Displacement Cost: %.3lf\n", totals.srhc + totals.mrhc);
  print_info("INFO: Legal SRHC Cells: %lu\n", (unsigned long)totals.legalsrhc);
  const uint64_t all = totals.legalsrhc + totals.legalmrhc;
  print_info("INFO: Legal MRHC Cells: %lu (%lu%%)\n", (unsigned long)totals.legalmrhc,
             (unsigned long)(all ? 100 * totals.legalmrhc / all : 0));
  print_info("INFO: Total Legal Components: %lu\n", (unsigned long)all);
  print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(fs));
  print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));
  if (totals.failed) {
    backup.restore(fs);
    return false;
  }
  for (int t = 0; t < r.tiers; ++t) mark_row_components_placed(fs + t, fs);
  placementstate[fs] = PLACEMENT_FINALISED;
  return true;
}

}  // namespace

uint64_t via_index_step(uint64_t remaining, int64_t budget) {
  if (budget <= 0) return 1;
  const uint64_t b = uint64_t(budget);
  const uint64_t s = (remaining + b - 1) / b;
  return s < 1 ? 1 : s;
}

double displacement_3D(int fs, hashref c, double x, double y, int tier) {
  const ComponentRec& r = design[fs].components[c];
  const double z = currentvintegrationmode == VINTEGRATION_3D ? double(tier) * tiersdistance : 0.0;
  return std::sqrt((x - r.x) * (x - r.x) + (y - r.y) * (y - r.y) + z * z);
}

bool legalise_3D_components(int fs, int order, int method) { return legalise_tiers(fs, order, method, true, false); }

bool legalise_2_5D_components(int fs, int order, int method) {
  return legalise_tiers(fs, order, method, false, false);
}

bool legalise_MRHC_components_tiers(int fs, int order) {
  return legalise_tiers(fs, order, 0, currentvintegrationmode == VINTEGRATION_3D, true);
}
