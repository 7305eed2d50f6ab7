#include "placement/legalise/abacus_rows.h"

#include <cmath>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"

namespace {

using group = hyperrows_rowgroup_record;

// Saves a group before its first change, so that the log holds the originals.
struct change_log {
  rowgroup_undo* log;
  void before_change(end_vector<group>& gs, size_t index) {
    if (!log) return;
    // Originals still in place are the ones at the far end from the growing end.
    if (log->ordertype == 1) {
      if (index < log->groupsbefore - log->saved.size() && index + 1 == log->groupsbefore - log->saved.size())
        log->saved.push_back(gs[index]);
    } else {
      const long shift = long(gs.size()) - long(log->groupsbefore);
      const long original = long(index) - shift;
      if (original >= 0 && size_t(original) == log->saved.size()) log->saved.push_back(gs[index]);
    }
  }
};

// The merged group's numerator: the members of the group that ends up on the right sit a whole
// left group's width further from the merged group's left edge than from their own.
void merge_into(group& t, const group& g, int ordertype) {
  if (ordertype == 1) {
    t.q += g.q - g.e * t.w;
  } else {
    t.q += g.q - t.e * g.w;
    t.first = g.first;
  }
  t.e += g.e;
  t.w += g.w;
  t.count += g.count;
}

void collapse_groups(hyperrows_subrow_record& s, int ordertype, int slot, change_log& cl) {
  const double hs = plsite.width / 2.0;
  const double L = s.x, R = s.x + s.width;
  auto& gs = s.rowgroups;
  for (;;) {
    group& g = ordertype == 1 ? gs.back() : gs.front();
    double x = snap_to_site(g.q / g.e, slot);
    if (L - x > hs) x = snap_to_site(L, slot);
    if (R - x - g.w < hs) x = snap_to_site(R - g.w, slot);
    g.x = x;
    if (gs.size() < 2) return;
    if (ordertype == 1) {
      const size_t i = gs.size() - 1;
      group& p = gs[i - 1];
      if (p.x + p.w - g.x < hs) return;
      cl.before_change(gs, i - 1);
      const group moved = g;
      gs.pop_back();
      merge_into(gs.back(), moved, 1);
    } else {
      group& n = gs[1];
      if (g.x + g.w - n.x < hs) return;
      cl.before_change(gs, 1);
      const group moved = g;
      gs.pop_front();
      merge_into(gs.front(), moved, 2);
    }
  }
}

}  // namespace

double placed_width(hashref c, int step) {
  const ComponentRec& r = design[step].components[c];
  const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot);
  if (!cell) return 0;
  return r.orientation > 3 ? cell->height : cell->width;
}

double placed_height(hashref c, int step) {
  const ComponentRec& r = design[step].components[c];
  const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot);
  if (!cell) return 0;
  return r.orientation > 3 ? cell->width : cell->height;
}

void place_row(uint64_t row, uint64_t subrow, int step, const rowcomponent_record& cell, int ordertype, int slot,
               rowgroup_undo* log) {
  hyperrows_subrow_record& s = hyperrows[slot][row].subrows[subrow];
  auto& gs = s.rowgroups;
  const double hs = plsite.width / 2.0;
  const double cw = placed_width(cell.component, step);
  const double y = double(row) * plsite.height + coreyoffset[step];
  if (log) {
    log->ordertype = ordertype;
    log->groupsbefore = gs.size();
    log->saved.clear();
  }
  change_log cl{log};
  if (ordertype == 1) {
    s.cells.push_back(hyperrows_cell{cell.component, cw});
    const long at = s.cells.front_index() + long(s.cells.size()) - 1;
    if (gs.empty() || gs.back().x + gs.back().w - cell.x < hs) {
      group g;
      g.x = cell.x;
      g.y = y;
      g.first = at;
      gs.push_back(g);
    } else {
      cl.before_change(gs, gs.size() - 1);
    }
    group& g = gs.back();
    g.e += 1;
    g.q += cell.x - g.w;
    g.w += cw;
    g.count += 1;
  } else {
    s.cells.push_front(hyperrows_cell{cell.component, cw});
    const long at = s.cells.front_index();
    if (gs.empty() || cell.x + cw - gs.front().x < hs) {
      group g;
      g.x = cell.x;
      g.y = y;
      g.first = at;
      gs.push_front(g);
    } else {
      cl.before_change(gs, 0);
    }
    group& g = gs.front();
    // The cell becomes the first member: every member already there moves one cell width further
    // from the group's left edge.
    g.q += cell.x - g.e * cw;
    g.w += cw;
    g.e += 1;
    g.first = at;
    g.count += 1;
  }
  collapse_groups(s, ordertype, slot, cl);
}

void undo_place_row(uint64_t row, uint64_t subrow, int slot, const rowgroup_undo& log) {
  hyperrows_subrow_record& s = hyperrows[slot][row].subrows[subrow];
  auto& gs = s.rowgroups;
  const size_t keep = log.groupsbefore - log.saved.size();
  if (log.ordertype == 1) {
    s.cells.pop_back();
    while (gs.size() > keep) gs.pop_back();
    for (size_t i = log.saved.size(); i-- > 0;) gs.push_back(log.saved[i]);
  } else {
    s.cells.pop_front();
    while (gs.size() > keep) gs.pop_front();
    for (size_t i = log.saved.size(); i-- > 0;) gs.push_front(log.saved[i]);
  }
}

void clear_rowgroup(int slot, uint64_t first, uint64_t count) {
  for (uint64_t r = first; r < first + count && r < hyperrows[slot].size(); ++r)
    for (hyperrows_subrow_record& s : hyperrows[slot][r].subrows) {
      s.cells.clear();
      s.rowgroups.clear();
      s.usedwidth = 0;
    }
}

void rowgroup_member_positions(const hyperrows_subrow_record& s, const hyperrows_rowgroup_record& g, int slot,
                               std::vector<double>& xs) {
  xs.resize(g.count);
  double x = snap_to_site(g.x, slot);
  for (uint64_t k = 0; k < g.count; ++k) {
    xs[k] = x;
    x = snap_to_site(x + s.cells.at_index(g.first + long(k)).width, slot);
  }
}
