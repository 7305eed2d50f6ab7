#include <atomic>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <memory>
#include <algorithm>
#include <string>
#include <optional>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/run_parts.h"
#include "netlist/tables/side_table.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/displaylist/drawbuffer.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/hyperrows.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "placement/legalise/container_modules.h"
#include "placement/legalise/legal_positions.h"
#include "placement/legalise/legalisation_report.h"
#include "placement/legalise/legalisation_timing.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/mrhc_legalisation.h"
#include "placement/legalise/row_completion.h"
#include "placement/legalise/subrow_assignment.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/run_clock.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

std::function<void(int)> legalisation_commit_observer;

namespace {

SideTable<uint8_t> legalisedflag{SideTableKind::Component};
per_flow_step<std::vector<hyperrows_record>> besthyperrows;



// What a run may change, so that a run that keeps nothing leaves the step as it found it: the
// row contents and, in table order, every component's corner and orientation.
struct placement_backup {
  struct corner {
    double x, y;
    int orientation;
  };
  std::vector<rows_record> rowcontents;
  std::vector<corner> positions;
  int state = 0;
  void take(int step) {
    rowcontents = rows[step];
    state = placementstate[step];
    positions.reserve(design[step].components.count());
    design[step].components.for_each(
        [&](hashref, auto& s) { positions.push_back(corner{s.rec.x, s.rec.y, s.rec.orientation}); });
  }
  void restore(int step) {
    rows[step] = std::move(rowcontents);
    placementstate[step] = state;
    size_t k = 0;
    design[step].components.for_each([&](hashref, auto& s) {
      const corner& c = positions[k++];
      s.rec.x = c.x;
      s.rec.y = c.y;
      s.rec.orientation = c.orientation;
    });
  }
};

// Fresh subrows of the region for one order.
void build_subrows(int step, const legal_region& g) {
  init_hyperrows(step, rownum(step));
  create_hyperrows(step, g.first, g.count, g.x0, g.width);
  if (g.placed)
    for (const hashref c : *g.placed) {
      const ComponentRec& r = design[step].components[c];
      const double first = std::round((r.y - coreyoffset[step]) / plsite.height);
      const double count = std::round(placed_height(c, step) / plsite.height);
      if (first >= 0) update_row_subrows(uint64_t(count), uint64_t(first), step, r.x, placed_width(c, step));
    }
  // After the cut, so that the bins' budgets leave out the area the placed cells cover.
  if (lgdensitymodeflag == 1) init_lgdensitybins(step, g.first, g.count, g.x0, g.width);
}

// What the cost lines of an order say: the full flat legaliser names its measure, the
// hierarchical runs do not.
const char* cost_suffix(bool labelled) {
  if (!labelled) return "";
  return lgtimingdrivenmodeflag != 0 ? " (All-Pin Negative Slack)" : " (Weighted Displacement/HPWL cost)";
}

bool timing_mode() { return lgtimingdrivenmodeflag != 0; }

// The order is undone: the timing tables are re-timed in full from the positions now legal.
void retime_after_undo(int step) {
  if (!timing_mode()) return;
  clear_timing_rollback(step);
  legalisation_retime_design();
}

struct phase_result {
  int best = 0;  // the order kept, 0 none
  double cost = 0, displacement = 0, THPWL = 0, IOHPWL = 0;
};

// While no order of the single-row-height phase has placed every cell: the one that left the
// fewest without a subrow, its positions in the best-order store and the cells it placed, from
// which the last pass (complete_row_placement) starts.
struct fill_in_start {
  int order = 0;
  uint64_t unplaced = 0;
  std::vector<hashref> placed;  // sorted
};

// Takes the order now in the subrows as the start of the last pass when it left fewer cells
// over than the one taken before, and no order has placed them all.
void keep_fill_in_start(int step, const legal_region& g, int order, uint64_t unplaced, const phase_result& res,
                        fill_in_start& f) {
  if (unplaced == 0 || res.best != 0 || (f.order != 0 && unplaced >= f.unplaced)) return;
  store_to_bestSRHClegalisedcoordinates_2D(step, g.first, g.count, g.x0, g.width);
  f.order = order;
  f.unplaced = unplaced;
  f.placed.clear();
  for (uint64_t r = g.first; r < g.first + g.count && r < hyperrows[step].size(); ++r)
    for (const hyperrows_subrow_record& s : hyperrows[step][r].subrows)
      for (size_t k = 0; k < s.rowgroups.size(); ++k)
        for (uint64_t m = 0; m < s.rowgroups[k].count; ++m)
          f.placed.push_back(s.cells.at_index(s.rowgroups[k].first + long(m)).component);
  std::sort(f.placed.begin(), f.placed.end());
}

// The names of the first few cells of a list, and how many more there are.
std::string first_names(int step, const std::vector<hashref>& cells) {
  const size_t shown = 10;
  std::string out;
  for (size_t i = 0; i < cells.size() && i < shown; ++i) {
    if (i) out += ' ';
    out += design[step].components.name(cells[i]);
  }
  if (cells.size() > shown) out += " ... (" + std::to_string(cells.size() - shown) + " more)";
  return out;
}

// The last pass over the order kept in `f`: every cell gets a legal corner, the leftovers by
// making room for them (row_completion.h). On success the positions of every cell of the phase
// are in the best-order store, the order's record (cost and totals still to be taken once the
// cells stand there) is returned and the cells that needed the pass are named; on failure the
// reason is printed and the result keeps no order.
phase_result fill_in_leftovers(int step, const legal_region& g, const fill_in_start& f) {
  phase_result res;
  std::vector<completion_cell> cells;
  cells.reserve(sortedcomponents.size());
  for (const sortedcomponents_record& r : sortedcomponents) {
    completion_cell c;
    c.component = r.component;
    c.width = r.width;
    c.wantx = r.x;
    c.wanty = r.y;
    c.placed = std::binary_search(f.placed.begin(), f.placed.end(), r.component) &&
               bestSRHClegalisedcoordinate(r.component, c.x, c.y);
    cells.push_back(c);
  }
  const completion_result done = complete_row_placement(step, g, cells);
  if (!done.ok) {
    print_error("ERROR: %s.\n", done.error.c_str());
    return res;
  }
  double D = 0;
  for (const completion_cell& c : cells) {
    set_bestSRHClegalisedcoordinate(c.component, c.x, c.y);
    D += compute_Euclidean_distance_2D(c.x, c.y, c.wantx, c.wanty);
  }
  print_info("INFO: %s Selection Order left %lu Components without a subrow: room made for them in the rows, "
             "%lu other Components moved: %s\n",
             legalisation_order_name(f.order), (unsigned long)done.filled.size(), (unsigned long)done.moved,
             first_names(step, done.filled).c_str());
  res.best = f.order;
  res.displacement = D;
  return res;
}

// The multi-row-height cells of the vectors in the requested orders over the region, the best
// order written into the components and rows. With `mrhconly` the lines of the
// multi-row-height-only legaliser; with `keeprows` the best order's subrows stay in
// besthyperrows for the single-row-height phase.
phase_result mrhc_phase(int step, int order, const legal_region& g, const mrhc_vectors& v, bool labelled,
                        bool mrhconly, bool keeprows, clock_t phasestart) {
  phase_result res;
  const bool weighted = legalisation_weighted_mode();
  const DesignStep& d = design[step];
  double best = timing_mode() ? -DBL_MAX : DBL_MAX;
  // An order that fails is an error only when every order fails: the run keeps the best one.
  ErrorDeferral rejected;
  for (int o = 1; o <= 3; ++o) {
    if (order != 0 && order != o) continue;
    const clock_t ostart = clock();
    build_subrows(step, g);
    tempXY = v.positions;
    const double th = THPWL, io = IOHPWL;
    uint64_t failed = 0;
    const double D = o == 1   ? legalise_MRHC_2D_increasing_order(v, g.first, g.count, g.x0, failed, step)
                     : o == 2 ? legalise_MRHC_2D_decreasing_order(v, g.first, g.count, g.x0, failed, step)
                              : legalise_MRHC_2D_centre_outwards_order(v, g.first, g.count, g.x0, failed, step);
    if (D == -1.0) {
      print_error("ERROR: MRHC %s Selection Order Legalisation Failed!\n", legalisation_order_name(o));
      print_error("ERROR: Unable to Legalise MRHC Component %s!\n", d.components.name(v.components[failed]).c_str());
    } else {
      const double cost = timing_mode() ? legalisation_all_pins_negative_slack(step)
                                        : THPWL * (1 - displacementweight) + D * displacementweight;
      print_info("INFO: MRHC %s Selection Order Legalisation Cost: %.3lf%s\n", legalisation_order_name(o), cost,
                 cost_suffix(labelled));
      if (timing_mode() ? cost > best : cost < best) {
        if (keeprows) besthyperrows[step] = hyperrows[step];
        bestXY = tempXY;
        best = cost;
        res = phase_result{o, cost, D, THPWL, IOHPWL};
      }
    }
    restore_legalcomponenthash(step);
    if (weighted) follow_legal_positions(step, v.components);
    retime_after_undo(step);
    close_order_trial(step, th, io, ostart);
  }
  if (res.best == 0) {
    rejected.publish();
    print_error(mrhconly ? "ERROR: Multi-Row Height Components (MRHC) Legalisation Failed.\n"
                         : "ERROR: Multi-Row Height Components (MRHC) Legalisation Failed!\n");
    res = phase_result{};
    return res;
  }
  rejected.demote();
  insert_MRHC_to_rows_2D(v, bestXY, step);
  if (timing_mode()) {
    retime_after_undo(step);
    print_info("DEBUG: Best MRHC order All-Pin Negative Slack = %lf, Post-LG All-Pin Negative Slack: %lf\n", res.cost,
               legalisation_all_pins_negative_slack(step));
  }
  THPWL = res.THPWL;
  IOHPWL = res.IOHPWL;
  const char* lead = mrhconly ? "INFO: Multi Row" : "INFO: Multi Row Height Cells";
  print_info("%s Best Total Cost: %.3lf\n", lead, res.cost);
  print_info("%s Best Displacement Cost: %.3lf\n", lead, res.displacement);
  if (weighted) {
    print_info("INFO: Multi Row Height Cells Best HPWL : %.3lf\n", THPWL);
    print_info("INFO: Multi Row Height Cells Best IO HPWL: %.3lf\n", IOHPWL);
  }
  print_info("INFO: Multi Row Height Cells Selection Best Order: %s\n", legalisation_order_name(res.best));
  print_report("REPORT: Multi Row Height Cells CPU Time: %.3f sec\n", seconds_since(phasestart));
  return res;
}

// The line of an order of the single-row-height phase that placed every cell.
void print_srhc_order_cost(int order, double cost, bool labelled) {
  if (order == 3)
    print_info("INFO: SRHC Centre-Outwards Selection Order Legalisation Cost: %.3lf\n", cost);
  else
    print_info("INFO: SRHC %s Selection Order Legalisation Cost: %.3lf%s\n", legalisation_order_name(order), cost,
               cost_suffix(labelled));
}

// What an order of the single-row-height phase leaves undone for the next: the legal positions
// back to the components' (the multi-row-height cells at their best order's), the wirelength
// measure following them.
void undo_srhc_order(int step, const mrhc_vectors& v, const phase_result& mrhc, bool weighted) {
  restore_legalcomponenthash(step);
  if (mrhc.best != 0)
    for (uint64_t i = 0; i < v.size(); ++i) set_legal_position(step, v.components[i], bestXY[i], bestXY[v.size() + i]);
  if (weighted) {
    std::vector<hashref> moved(v.components);
    for (const sortedcomponents_record& r : sortedcomponents) moved.push_back(r.component);
    follow_legal_positions(step, moved);
  }
}

// Whether undo_srhc_order would leave everything as it stands: no multi-row-height cells to put
// back, every legal position the component's own and the measure following them (as when no
// order has run yet).
bool srhc_order_undone(int step, const phase_result& mrhc, bool weighted) {
  if (mrhc.best != 0) return false;
  const SideTable<placement_position>& legal = *legalcomponenthash[size_t(step)];
  bool same = true;
  design[step].components.for_each([&](hashref c, auto& s) {
    const placement_position& p = legal[c];
    same = same && p.x == s.rec.x && p.y == s.rec.y;
  });
  if (!same || !weighted) return same;
  std::vector<hashref> moved;
  moved.reserve(sortedcomponents.size());
  for (const sortedcomponents_record& r : sortedcomponents) moved.push_back(r.component);
  return hpwl_measure_follows(moved, step);
}

// The three orders of the single-row-height phase may run side by side, each on a thread of its
// own, when all three are asked for and more than one thread is allowed, and an order changes no
// more than the subrows, the legal positions and the wirelength measure (with its totals): each
// order then works on copies of those, made from the state it would have started from one after
// the other. The timing tables, the density bins, the reassignment search's marks and a commit
// observer are state the orders share; with any of them the orders run one at a time.
bool srhc_orders_side_by_side(int step, int order, int method, bool weighted) {
  if (order != 0 || maxthreads < 2 || timing_mode() || lgdensitymodeflag == 1 || method != 0 ||
      legalisation_commit_observer)
    return false;
  const auto& legal = legalcomponenthash[size_t(step)];
  return legal && legal->exists() && (!weighted || hpwl_private_measure::can_copy(step));
}

// One order tried beside the others: its copies of the state it changes, and what it came to.
struct srhc_trial {
  int order = 0;
  std::vector<hyperrows_record> rows;
  std::unique_ptr<SideTable<placement_position>> legal;
  std::unique_ptr<hpwl_private_measure> measure;
  std::vector<hashref> unplaceable;  // the cells no subrow took, in the order they were tried
  uint64_t unplaced = 0;
  double D = 0, THPWL = 0, IOHPWL = 0, seconds = 0;
};

// The trial's copies of the state as it stands on the calling thread (which owns it: the side
// tables are made here).
void take_trial_start(srhc_trial& t, int step, bool weighted) {
  const DesignStep& d = design[step];
  t.rows = hyperrows[step];
  const SideTable<placement_position>& legal = *legalcomponenthash[size_t(step)];
  t.legal = std::make_unique<SideTable<placement_position>>(SideTableKind::Component);
  t.legal->build_like(d.components, step);
  d.components.for_each([&](hashref c, auto&) { (*t.legal)[c] = legal[c]; });
  if (weighted) {
    t.measure = std::make_unique<hpwl_private_measure>();
    t.measure->copy_current(step);
  }
  t.THPWL = THPWL;
  t.IOHPWL = IOHPWL;
}

// Runs the trial's order on the calling thread, on the trial's copies.
void run_srhc_trial(srhc_trial& t, int step, const legal_region& g, int method) {
  const double start = thread_cpu_seconds();
  const uint64_t n = sortedcomponents.size();
  decltype(hyperrows)::private_slot rows(hyperrows, size_t(step), t.rows);
  decltype(legalcomponenthash)::private_slot legal(legalcomponenthash, size_t(step), t.legal);
  std::optional<hpwl_private_measure_scope> measure;
  if (t.measure) measure.emplace(*t.measure);
  THPWL = t.THPWL;
  IOHPWL = t.IOHPWL;
  deferredunplaceable = &t.unplaceable;
  t.unplaced = t.order == 1   ? legalise_SRHC_2D_increasing_order(step, n, g.first, g.count, method, g.x0)
               : t.order == 2 ? legalise_SRHC_2D_decreasing_order(step, n, g.first, g.count, method, g.x0)
                              : legalise_SRHC_2D_centre_outwards_order(step, n, g.first, g.count, method, g.x0);
  t.D = compute_total_displacement_cost_2D(step, g.first, g.count);
  deferredunplaceable = nullptr;
  t.THPWL = THPWL;
  t.IOHPWL = IOHPWL;
  t.seconds = thread_cpu_seconds() - start;
}

// The three orders side by side (srhc_orders_side_by_side), then their lines and the choice of
// the best in order, as one after the other would give them; the state of the calling thread is
// left as the last order's undo leaves it.
phase_result srhc_orders_in_parallel(int step, int method, const legal_region& g, const mrhc_vectors& v,
                                     const phase_result& mrhc, bool labelled, bool weighted, fill_in_start& fill) {
  std::vector<srhc_trial> trials(3);
  clear_rowgroup(step, g.first, g.count);
  const double th = THPWL, io = IOHPWL;
  for (int o = 1; o <= 3; ++o) {
    // The first order starts from the phase's state, the others from the undo of the one before
    // (which changes nothing when the phase starts from an undone state).
    if (o == 2 && !srhc_order_undone(step, mrhc, weighted)) {
      undo_srhc_order(step, v, mrhc, weighted);
      THPWL = th;
      IOHPWL = io;
      clear_rowgroup(step, g.first, g.count);
    }
    trials[size_t(o - 1)].order = o;
    take_trial_start(trials[size_t(o - 1)], step, weighted);
  }
  std::atomic<size_t> next{0};
  run_parts(std::min(maxthreads, int(trials.size())), [&](int) {
    for (size_t k = next++; k < trials.size(); k = next++) run_srhc_trial(trials[k], step, g, method);
  });
  phase_result res;
  double best = DBL_MAX;
  for (srhc_trial& t : trials) {
    t.legal.reset();
    t.measure.reset();
    for (const hashref c : t.unplaceable)
      print_error("ERROR: Component %s cannot be placed in the core!\n", design[step].components.name(c).c_str());
    const double cost = t.THPWL * (1 - displacementweight) + t.D * displacementweight;
    if (t.unplaced == 0) {
      print_srhc_order_cost(t.order, cost, labelled);
      if (cost < best) {
        decltype(hyperrows)::private_slot rows(hyperrows, size_t(step), t.rows);
        store_to_bestSRHClegalisedcoordinates_2D(step, g.first, g.count, g.x0, g.width);
        best = cost;
        res = phase_result{t.order, cost, t.D, t.THPWL, t.IOHPWL};
      }
    } else if (res.best == 0) {
      decltype(hyperrows)::private_slot rows(hyperrows, size_t(step), t.rows);
      keep_fill_in_start(step, g, t.order, t.unplaced, res, fill);
    }
    print_report("REPORT: CPU Time: %.3f sec\n", t.seconds);
  }
  return res;
}

// The single-row-height cells collected into sortedcomponents, in the requested orders over
// the region; the best order written into the components and rows (its cell count in
// `written`). `mrhc` is the multi-row-height phase that ran before it in the region.
phase_result srhc_phase(int step, int order, int method, const legal_region& g, const mrhc_vectors& v,
                        const phase_result& mrhc, bool labelled, FILE* report, clock_t phasestart, uint64_t& written) {
  phase_result res;
  written = 0;
  const bool weighted = legalisation_weighted_mode();
  const uint64_t n = sortedcomponents.size();
  if (mrhc.best != 0) {
    hyperrows[step] = std::move(besthyperrows[step]);
    std::vector<hyperrows_record>().swap(besthyperrows[step]);
    if (lgdensitymodeflag == 1) init_lgdensitybins(step, g.first, g.count, g.x0, g.width);
  } else {
    build_subrows(step, g);
  }
  // The bins after the multi-row-height cells took their area.
  std::vector<double> savedbins;
  if (lgdensitymodeflag == 1) {
    if (mrhc.best != 0)
      for (uint64_t i = 0; i < v.size(); ++i)
        update_densitybins_density(step, uint64_t(std::round(v.sizes[v.size() + i] / plsite.height)),
                                   uint64_t(std::round((bestXY[v.size() + i] - coreyoffset[step]) / plsite.height)),
                                   g.first, v.sizes[i], bestXY[i], g.x0);
    savedbins = save_lgdensitybins(step);
  }
  FILE* const previousreport = legalisation_htmlreport;
  legalisation_htmlreport = report;
  double best = timing_mode() ? -DBL_MAX : DBL_MAX;
  // A cell that an order leaves without a subrow is an error only when the run cannot place it.
  std::optional<ErrorDeferral> rejected;
  rejected.emplace();
  fill_in_start fill;
  const bool sidebyside = srhc_orders_side_by_side(step, order, method, weighted);
  if (sidebyside) res = srhc_orders_in_parallel(step, method, g, v, mrhc, labelled, weighted, fill);
  for (int o = 1; !sidebyside && o <= 3; ++o) {
    if (order != 0 && order != o) continue;
    const clock_t ostart = clock();
    if (lgdensitymodeflag == 1) reset_lgdensitybins(step, savedbins);
    clear_rowgroup(step, g.first, g.count);
    const double th = THPWL, io = IOHPWL;
    const uint64_t unplaced =
        o == 1   ? legalise_SRHC_2D_increasing_order(step, n, g.first, g.count, method, g.x0)
        : o == 2 ? legalise_SRHC_2D_decreasing_order(step, n, g.first, g.count, method, g.x0)
                 : legalise_SRHC_2D_centre_outwards_order(step, n, g.first, g.count, method, g.x0);
    const double D = compute_total_displacement_cost_2D(step, g.first, g.count);
    const double cost = timing_mode() ? legalisation_all_pins_negative_slack(step)
                                      : THPWL * (1 - displacementweight) + D * displacementweight;
    if (unplaced == 0) {
      print_srhc_order_cost(o, cost, labelled);
      if (timing_mode() ? cost > best : cost < best) {
        store_to_bestSRHClegalisedcoordinates_2D(step, g.first, g.count, g.x0, g.width);
        best = cost;
        res = phase_result{o, cost, D, THPWL, IOHPWL};
      }
    } else {
      keep_fill_in_start(step, g, o, unplaced, res, fill);
    }
    double wns = 0, tns = 0;
    if (timing_mode()) {
      wns = legalisation_worst_slack(step);
      tns = legalisation_all_pins_negative_slack(step);
    }
    undo_srhc_order(step, v, mrhc, weighted);
    retime_after_undo(step);
    THPWL = th;
    IOHPWL = io;
    clear_rowgroup(step, g.first, g.count);
    print_report("REPORT: CPU Time: %.3f sec\n", seconds_since(ostart));
    if (report && timing_mode()) htmlreport_order_close(report, wns, tns, seconds_since(ostart));
  }
  legalisation_htmlreport = previousreport;
  bool filled = false;
  if (res.best == 0 && fill.order != 0) {
    res = fill_in_leftovers(step, g, fill);
    filled = res.best != 0;
  }
  // The lines after this are printed as they come.
  if (res.best == 0)
    rejected->publish();
  else
    rejected->demote();
  rejected.reset();
  if (res.best == 0) {
    print_error("ERROR: Single-Row Height Components (SRHC) Legalisation Failed.\n");
    res = phase_result{};
  } else {
    written = store_elements_to_rows(step);
    clear_hyperrows(step);
    if (filled) {
      // The cells stand where the pass put them: the wirelength and the cost follow them.
      if (weighted) compute_placement_connections_cost_HPWL(step);
      res.THPWL = THPWL;
      res.IOHPWL = IOHPWL;
      if (timing_mode()) retime_after_undo(step);
      res.cost = timing_mode() ? legalisation_all_pins_negative_slack(step)
                               : THPWL * (1 - displacementweight) + res.displacement * displacementweight;
    }
    THPWL = res.THPWL;
    IOHPWL = res.IOHPWL;
    if (timing_mode()) {
      retime_after_undo(step);
      print_info("DEBUG: Best SRHC order All-Pin Negative Slack = %lf, Post-LG All-Pin Negative Slack: %lf\n", res.cost,
                 legalisation_all_pins_negative_slack(step));
    }
    print_info("INFO: Single Row Height Cells Best Total Cost: %.3lf\n", res.cost);
    print_info("INFO: Single Row Height Cells Best Displacement Cost: %.3lf\n", res.displacement);
    if (weighted) {
      print_info("INFO: Single Row Height Cells Best HPWL: %.3lf\n", THPWL);
      print_info("INFO: Single Row Height Cells Best IO HPWL: %.3lf\n", IOHPWL);
    }
    print_info("INFO: Single Row Height Cells Selection Best Order: %s\n", legalisation_order_name(res.best));
    print_report("REPORT: Single Row Height Cells CPU Time: %.3f sec\n", seconds_since(phasestart));
    if (report && timing_mode())
      htmlreport_summary(report, res.cost, res.displacement, res.best, seconds_since(phasestart));
    placementstate[step] = PLACEMENT_FINALISED;
  }
  print_optinfo("OPT-INFO: Single-Row Height Components (SRHC) Legalisation Complete.\n");
  print_divider_line();
  return res;
}

// Totals of a run over one or more regions.
struct run_totals {
  double srhccost = 0, srhcdisp = 0, mrhccost = 0, mrhcdisp = 0;
  uint64_t legalsrhc = 0, legalmrhc = 0;
  bool anykept = false;  // some region kept a single-row-height order (or had nothing to place)
  bool anyfailed = false;
};

// Both phases over one region: its multi-row-height cells, then its single-row-height cells.
// With `earlierfailed` an earlier phase kept nothing: both phases are skipped. With
// `keepflags` the legal marks of the earlier phase stay.
void legalise_region(int step, int order, int method, const legal_region& g, const std::vector<hashref>* modules,
                     bool labelled, FILE* report, run_totals& t, bool earlierfailed = false, bool keepflags = false) {
  const clock_t mrhcstart = clock();
  if (!keepflags) {
    init_legalisedflag(step);
    create_legalisedflag_2D(step, g.first, g.count);
  }
  if (lgdensitymodeflag == 1) set_lgdensitybins_dimensions(step, g.width, double(g.count) * plsite.height);
  mrhc_vectors v;
  const uint64_t n = create_MRHC_sorted_vectors_of(step, modules, v);
  print_info("INFO: Multi Row Height Cells (MRHC) Number: %lu\n", (unsigned long)n);
  phase_result mrhc;
  if (earlierfailed) {
    print_optinfo("OPT-INFO: Multi-Row Height Cells (MRHC) Legalisation Skipped.\n");
  } else if (n > 0) {
    mrhc = mrhc_phase(step, order, g, v, labelled, false, true, mrhcstart);
    if (mrhc.best != 0) {
      t.mrhccost += mrhc.cost;
      t.mrhcdisp += mrhc.displacement;
      t.legalmrhc += n;
    } else {
      t.anyfailed = true;
    }
  }
  print_optinfo("OPT-INFO: Multi-Row Height Cells (MRHC) Legalisation Complete.\n");
  print_divider_line();
  print_optinfo("OPT-INFO: Starting Single-Row Height Components (SRHC) Legalisation...:\n");
  const clock_t srhcstart = clock();
  init_bestSRHClegalisedcoordinates(step);
  const long collected = create_SRHC_sortedcomponents_of(step, modules);
  if (collected < 0) {
    print_error("ERROR: Single-Row Height Components (SRHC) Legalisation Failed.\n");
    t.anyfailed = true;
  } else if (earlierfailed || (n > 0 && mrhc.best == 0)) {
    print_optinfo("OPT-INFO: Single-Row Height Components (SRHC) Legalisation Skipped.\n");
  } else if (collected == 0) {
    print_info("INFO: Single Row Height Cells Number: %lu\n", 0ul);
    placementstate[step] = PLACEMENT_FINALISED;
    t.anykept = true;  // nothing to place: the multi-row-height result stands
  } else {
    print_info("INFO: Single Row Height Cells Number: %lu\n", (unsigned long)collected);
    uint64_t written = 0;
    const phase_result r = srhc_phase(step, order, method, g, v, mrhc, labelled, report, srhcstart, written);
    if (r.best != 0) {
      t.srhccost += r.cost;
      t.srhcdisp += r.displacement;
      t.legalsrhc += written;
      t.anykept = true;
    } else {
      t.anyfailed = true;
    }
  }
  free_lgdensitybins(step);
  clear_bestSRHClegalisedcoordinates();
  std::vector<sortedcomponents_record>().swap(sortedcomponents);
  clear_legalisedflag();
  clear_hyperrows(step);
  std::vector<hyperrows_record>().swap(besthyperrows[step]);
  std::vector<double>().swap(bestXY);
}

}  // namespace

// The wirelength measure takes the cells' legal positions as they now stand (after an order is
// undone), its totals left as they were.
void follow_legal_positions(int step, const std::vector<hashref>& cells) {
  const double th = THPWL, io = IOHPWL;
  compute_placement_connections_cost_HPWL_incremental(cells, std::vector<double>(cells.size()),
                                                      std::vector<double>(cells.size()), step);
  THPWL = th;
  IOHPWL = io;
}

void close_order_trial(int step, double thpwl, double iohpwl, clock_t start) {
  THPWL = thpwl;
  IOHPWL = iohpwl;
  std::vector<double>().swap(tempXY);
  clear_hyperrows(step);
  free_lgdensitybins(step);
  print_report("REPORT: CPU Time: %.3f sec\n", seconds_since(start));
}

// The start of every run: the wirelength measure in weighted mode and the legal positions.
void start_legalisation_run(int step, bool weighted) {
  const DesignStep& d = design[step];
  if (weighted) {
    extract_componenthash_connected_components(CC_GATEIN, 1, step);
    extract_componenthashp_connected_components(CC_GATEOUT, step);
    extract_componenthash_connected_components(CC_GATEOUT, 1, step);
    if (!moduleportsccp[step]) extract_moduleportsp_connected_components(d.topmodule, step);
  }
  init_legalcomponenthash(step);
  if (weighted) {
    compute_placement_connections_cost_HPWL(step);
    print_info("INFO: Initial Total HPWL: %lf\n", THPWL);
  }
}


legal_region core_region(int step) {
  legal_region g;
  g.x0 = snap_to_site(corexoffset[step], step);
  g.width = coreareax[step];
  g.first = 0;
  const double rows = plsite.height > 0.0 ? std::max(0.0, std::round(coreareay[step] / plsite.height)) : 0.0;
  g.count = rows < double(rownum(step)) ? uint64_t(rows) : rownum(step);
  return g;
}

void build_region_subrows(int step, const legal_region& g) { build_subrows(step, g); }

std::vector<container_region> containers_of(int step) {
  std::vector<container_region> out;
  const double sw = plsite.width, sh = plsite.height;
  design[step].modules.for_each([&](hashref m, auto&) {
    const plmodule_record& p = plmodule(step, m);
    if (p.placeable != 1 || check_verilog_modules_existence_as_BB(step, m) != 1) return;
    legal_region g;
    g.width = p.width;
    // Before the placement site is set there are no sites or rows to snap to: the region keeps
    // its own x and holds no rows.
    g.x0 = sw > 0.0 ? std::round(p.x / sw) * sw : p.x;
    if (sh > 0.0) {
      const double first = std::max(0.0, std::round((p.y - coreyoffset[step]) / sh));
      g.first = first < double(rownum(step)) ? uint64_t(first) : rownum(step);
      const double count = std::max(0.0, std::round(p.height / sh));
      g.count = count < double(rownum(step) - g.first) ? uint64_t(count) : rownum(step) - g.first;
    }
    out.push_back(container_region{m, g});
  });
  return out;
}

namespace {

// The closing summary of a component legalisation run.
void print_summary(int step, const run_totals& t, bool labelled, bool weighted, clock_t start) {
  const char* suffix = labelled ? cost_suffix(true) : "";
  print_info("INFO: Legalisation Complete.\n");
  print_info("INFO: Total Cost of Single-Row Height Cells (SRHC): %.3lf%s\n", t.srhccost, suffix);
  print_info("INFO: Total Displacement Cost of Single-Row Height Cells (SRHC): %.3lf\n", t.srhcdisp);
  if (labelled) print_info("INFO: As calculated in the Multi-Row Height Cell Legalisation segment above.\n");
  print_info("INFO: Total Cost of Multi-Row Height Cells (MRHC): %.3lf%s\n", t.mrhccost,
             labelled ? (timing_mode() ? " (All-Pin Negative Slack prior to SRHC legalisation)" : suffix) : "");
  print_info("INFO: Total Displacement Cost of Multi-Row Height Cells (MRHC): %.3lf\n", t.mrhcdisp);
  if (!timing_mode()) print_info("INFO: Total Cost: %.3lf%s\n", t.srhccost + t.mrhccost, suffix);
  print_info("INFO: Total Displacement Cost: %.3lf\n", t.srhcdisp + t.mrhcdisp);
  if (weighted) {
    if (labelled) print_info("INFO: Total IO HPWL: %.3lf\n", IOHPWL);
    print_info("INFO: Total HPWL: %.3lf\n", THPWL);
  }
  print_info("INFO: Legal SRHC Cells: %lu\n", (unsigned long)t.legalsrhc);
  // Only the cells of multi-row-height orders that were kept count as legal.
  const uint64_t all = t.legalsrhc + t.legalmrhc;
  print_info("INFO: Legal MRHC Cells: %lu (%lu%%)\n", (unsigned long)t.legalmrhc,
             (unsigned long)(all ? 100 * t.legalmrhc / all : 0));
  print_info("INFO: Total Legal Components: %lu\n", (unsigned long)all);
  print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(step));
  print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));
}

// The closing summary of a run with a first phase: each phase's best cost and displacement, 0
// for a phase that did not run, failed or was skipped.
void print_prephase_summary(int step, const run_totals& t, const legalisation_prephase_result& rh, bool weighted,
                            clock_t start) {
  const double rhcost = rh.kept ? rh.cost : 0, rhdisp = rh.kept ? rh.displacement : 0;
  const uint64_t n = rh.kept ? rh.cells : 0;
  print_info("INFO: Legalisation Complete.\n");
  print_info("INFO: Total Cost of Single-Row Height Cells (SRHC): %.3lf\n", t.srhccost);
  print_info("INFO: Total Cost of Multi-Row Height Cells (MRHC): %.3lf\n", t.mrhccost);
  print_info("INFO: Total Cost of RADHARD Cells (RH): %.3lf\n", rhcost);
  print_info("INFO: Total Cost: %.3lf\n", t.srhccost + t.mrhccost + rhcost);
  print_info("INFO: Total Displacement Cost of Single-Row Height Cells (SRHC): %.3lf\n", t.srhcdisp);
  print_info("INFO: Total Displacement Cost of Multi-Row Height Cells (MRHC): %.3lf\n", t.mrhcdisp);
  print_info("INFO: Total Displacement Cost of RADHARD Cells (RH): %.3lf\n", rhdisp);
  print_info("INFO: Total Displacement Cost: %.3lf\n", t.srhcdisp + t.mrhcdisp + rhdisp);
  if (weighted) {
    print_info("INFO: Total IO HPWL: %.3lf\n", IOHPWL);
    print_info("INFO: Total HPWL: %.3lf\n", THPWL);
  }
  const uint64_t all = t.legalsrhc + t.legalmrhc + n;
  print_info("INFO: Legal SRHC Cells: %lu\n", (unsigned long)t.legalsrhc);
  print_info("INFO: Legal MRHC Cells: %lu (%lu%%)\n", (unsigned long)t.legalmrhc,
             (unsigned long)(all ? 100 * t.legalmrhc / all : 0));
  print_info("INFO: Legal RH Cells: %lu (%lu%%)\n", (unsigned long)rh.cells, (unsigned long)(all ? 100 * n / all : 0));
  print_info("INFO: Total Legal Components: %lu\n", (unsigned long)all);
  print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(step));
  print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));
}

}  // namespace

// A movable cell another tool's file turned a quarter (W, E, FW, FE) is stood upright (N, or FN
// where it was mirrored) before it is legalised into rows that hold their cells upright: the row
// gives it its mirroring, and it takes its upright width, where kept turned it was packed at one
// width and checked at the other, overlapping a neighbour or running past its row's end.
static void stand_turned_cells_upright(int step) {
  if (rows[step].empty()) return;
  for (const rows_record& r : rows[step])
    if (r.orientation > 3) return;
  uint64_t turned = 0;
  design[step].components.for_each([&](hashref h, KeyedSlot<ComponentRec>& s) {
    if (s.rec.orientation < 4 || s.rec.orientation > 7) return;
    if (cc_state_is_fixed(cc_component_state(step, h))) return;
    s.rec.orientation = s.rec.orientation < 6 ? 0 : 2;
    ++turned;
  });
  if (turned != 0)
    print_warning("WARNING: %lu Movable Components stand turned a quarter (W, E, FW or FE): they are legalised "
                  "upright, in their rows' orientations.\n",
                  (unsigned long)turned);
}

bool legalise_components_after_prephase_2D(int step, int order, int method, const legalisation_prephase& prephase) {
  placement_backup backup;
  backup.take(step);
  warn_unplaced_movable_components(step);
  // Every movable cell is placed afresh, as by the flat legaliser.
  remove_non_fixed_components_from_rows(step);
  stand_turned_cells_upright(step);
  // Costs are displacement and wirelength only; the timing mode of an earlier command comes back after.
  const int timingmode = lgtimingdrivenmodeflag;
  lgtimingdrivenmodeflag = 0;
  const clock_t start = clock();
  const bool weighted = legalisation_weighted_mode();
  start_legalisation_run(step, weighted);
  legal_region g = core_region(step);
  init_legalisedflag(step);
  create_legalisedflag_2D(step, g.first, g.count);
  legalisation_prephase_context ctx;
  ctx.x0 = g.x0;
  ctx.width = g.width;
  ctx.first = g.first;
  ctx.count = g.count;
  ctx.fresh_subrows = [&]() { build_subrows(step, g); };
  ctx.undo_order = [&](const std::vector<hashref>& cells) {
    restore_legalcomponenthash(step);
    if (weighted) follow_legal_positions(step, cells);
  };
  const legalisation_prephase_result rh = prephase(step, order, ctx);
  const bool rhfailed = rh.cells > 0 && !rh.kept;
  g.placed = &rh.placed;
  run_totals t;
  print_divider_line();
  print_optinfo("OPT-INFO: Starting Multi-Row Height Components (MRHC) Legalisation...:\n");
  legalise_region(step, order, method, g, nullptr, true, nullptr, t, rhfailed, true);
  clear_legalcomponenthash(step);
  print_prephase_summary(step, t, rh, weighted, start);
  lgtimingdrivenmodeflag = timingmode;
  if (rhfailed || !t.anykept || t.anyfailed) {
    backup.restore(step);
    if (weighted) compute_placement_connections_cost_HPWL(step);
    return false;
  }
  mark_row_components_placed(step, step);
  return true;
}

uint64_t warn_unplaced_movable_components(int step) {
  const unplaced_cells_count n = count_unplaced_cells(step);
  if (n.unplaced != 0)
    print_warning("WARNING: %lu of %lu Movable Components are NOT Placed - Legalising them from their present "
                  "Coordinates.\n",
                  (unsigned long)n.unplaced, (unsigned long)n.movable);
  return n.unplaced;
}

void mark_row_components_placed(int rowstep, int componentstep) {
  CCComponentTable* cc = cccomponenthash[componentstep].get();
  if (!cc) return;
  for (const rows_record& row : rows[rowstep])
    for (const rows_element_record& e : row.elements) {
      if (e.kind != ROWELEMENT_COMPONENT) continue;
      const hashref c{e.bucket, e.slot};
      if (c.bucket >= cc->bucketcount() || c.slot < 0 || c.slot >= cc->depth(c.bucket)) continue;
      int& state = (*cc)[c].state;
      if (state == CC_NOTPLACED) state = CC_PLACED;
    }
}

bool legalised_flag(int step, hashref c) {
  (void)step;
  return legalisedflag.exists() && c.slot < legalisedflag.depth(c.bucket) && legalisedflag[c] != 0;
}

void init_legalisedflag(int step) { legalisedflag.build_like(design[step].components, step); }

void create_legalisedflag_2D(int step, uint64_t firstrow, uint64_t rowcount) {
  for (uint64_t r = firstrow; r < firstrow + rowcount && r < rows[step].size(); ++r)
    for (const rows_element_record& e : rows[step][r].elements) {
      if (e.kind != ROWELEMENT_COMPONENT) continue;
      const hashref c{e.bucket, e.slot};
      const int s = cc_component_state(step, c);
      if (s != CC_FIXED && s != CC_TEMPORARILYFIXED) legalisedflag[c] = 1;
    }
}

void set_legalised_flag(hashref c) {
  if (legalisedflag.exists() && c.slot < legalisedflag.depth(c.bucket)) legalisedflag[c] = 1;
}

void clear_legalisedflag() { legalisedflag.clear(); }

void legalisation_note_commit(int step) {
  if (legalisation_commit_observer) legalisation_commit_observer(step);
}

bool legalise_components_2D(int step, int order, int method, FILE* report) {
  placement_backup backup;
  backup.take(step);
  warn_unplaced_movable_components(step);
  remove_non_fixed_components_from_rows(step);
  stand_turned_cells_upright(step);
  // A floorplan of several modules is legalised container by container, without timing.
  const bool hierarchical = fptreesize() != 2;
  const int timingmode = lgtimingdrivenmodeflag;
  if (hierarchical && timingmode > 0) {
    print_warning("WARNING: Timing-Driven Legalisation is not yet supported for Hierarchical 2D Legalisation!\n");
    print_warning("WARNING: Continuing with the default Weighted Displacement/HPWL cost Legalisation.\n");
    lgtimingdrivenmodeflag = 0;
  }

  const clock_t start = clock();
  const bool weighted = legalisation_weighted_mode();
  start_legalisation_run(step, weighted);
  print_info("INFO: Starting Components Legalisation...:\n");
  run_totals t;
  if (!hierarchical) {
    print_divider_line();
    print_optinfo("OPT-INFO: Starting Multi-Row Height Components BB Legalisation...:\n");
    print_info("INFO: Physical Container: core\n");
    legalise_region(step, order, method, core_region(step), nullptr, true, report, t);
  } else {
    for (const container_region& c : containers_of(step)) {
      const physicalcontainerverilogmodules_record mods = get_physicalcontainer_verilog_modules(step, c.module);
      print_divider_line();
      print_optinfo("OPT-INFO: Starting Multi-Row Height Components BB Legalisation...:\n");
      print_info("INFO: Physical Container: %s \n", design[step].modules.name(c.module).c_str());
      legalise_region(step, order, method, c.region, &mods.modules, false, nullptr, t);
    }
  }
  clear_legalcomponenthash(step);
  print_summary(step, t, !hierarchical, weighted, start);
  lgtimingdrivenmodeflag = timingmode;

  if (!t.anykept || (!hierarchical && t.anyfailed)) {
    backup.restore(step);
    if (weighted) compute_placement_connections_cost_HPWL(step);
    return false;
  }
  mark_row_components_placed(step, step);
  eco_update_drawbuffer();
  return true;
}

bool legalise_MRHC_components_2D(int step, int order) {
  const bool hierarchical = fptreesize() != 2;
  const int timingmode = lgtimingdrivenmodeflag;
  if (hierarchical && timingmode > 0) {
    print_warning("WARNING: Timing-Driven Legalisation is not yet supported for Hierarchical 2D MRHC Legalisation!\n");
    print_warning("WARNING: Continuing with the default Weighted Displacement/HPWL cost Legalisation.\n");
    lgtimingdrivenmodeflag = 0;
  }
  const clock_t start = clock();
  const bool weighted = legalisation_weighted_mode();
  start_legalisation_run(step, weighted);
  print_info("INFO: Starting Multi-Row Height Components (MRHC) Legalisation...:\n");
  std::vector<container_region> regions;
  if (hierarchical)
    regions = containers_of(step);
  else
    regions.push_back(container_region{hashref{}, core_region(step)});
  double cost = 0, displacement = 0;
  uint64_t legal = 0;
  bool failed = false;
  for (const container_region& c : regions) {
    physicalcontainerverilogmodules_record mods;
    if (hierarchical) mods = get_physicalcontainer_verilog_modules(step, c.module);
    const clock_t mrhcstart = clock();
    init_legalisedflag(step);
    create_legalisedflag_2D(step, c.region.first, c.region.count);
    print_divider_line();
    print_optinfo("OPT-INFO: Starting Multi-Row Height Components BB Legalisation...:\n");
    if (hierarchical)
      print_info("INFO: Physical Container: %s \n", design[step].modules.name(c.module).c_str());
    else
      print_info("INFO: Physical Container: core\n");
    if (lgdensitymodeflag == 1)
      set_lgdensitybins_dimensions(step, c.region.width, double(c.region.count) * plsite.height);
    mrhc_vectors v;
    const uint64_t n = create_MRHC_sorted_vectors_of(step, hierarchical ? &mods.modules : nullptr, v);
    print_info("INFO: Multi Row Height Cells (MRHC) Number: %lu\n", (unsigned long)n);
    if (n > 0) {
      const phase_result r = mrhc_phase(step, order, c.region, v, !hierarchical, true, false, mrhcstart);
      if (r.best != 0) {
        cost += r.cost;
        displacement += r.displacement;
        legal += n;
      } else {
        failed = true;
      }
    }
    std::vector<double>().swap(bestXY);
    clear_legalisedflag();
    print_optinfo("OPT-INFO: Multi-Row Height Components (MRHC) Legalisation Complete.\n");
    print_divider_line();
  }
  clear_legalcomponenthash(step);
  print_divider_line();
  print_info("INFO: Legalisation Complete.\n");
  print_info("INFO: Total Cost of Multi-Row Height Cells (MRHC): %.3lf%s\n", cost,
             hierarchical ? "" : (timing_mode() ? " (All-Pin Negative Slack)" : " (Weighted Displacement/HPWL cost)"));
  print_info("INFO: Total Displacement Cost of Multi-Row Height Cells (MRHC): %.3lf\n", displacement);
  if (weighted) print_info("INFO: Total HPWL: %.3lf\n", THPWL);
  print_info("INFO: Total HPWL of Multi-Row Height Cells (MRHC): %.3lf\n", THPWL);
  print_info("INFO: Legal MRHC Cells: %lu \n", (unsigned long)legal);
  print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(step));
  print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));
  lgtimingdrivenmodeflag = timingmode;
  if (!failed) mark_row_components_placed(step, step);
  if (legal > 0) eco_update_drawbuffer();
  return !failed;
}

bool legalise_MRHC_region(int step, int order, const legal_region& g, const mrhc_vectors& v,
                          std::vector<hyperrows_record>* keptrows, double& displacement) {
  const phase_result r = mrhc_phase(step, order, g, v, false, false, keptrows != nullptr, clock());
  std::vector<double>().swap(bestXY);
  if (keptrows) {
    *keptrows = std::move(besthyperrows[step]);
    std::vector<hyperrows_record>().swap(besthyperrows[step]);
  }
  displacement = r.displacement;
  return r.best != 0;
}
