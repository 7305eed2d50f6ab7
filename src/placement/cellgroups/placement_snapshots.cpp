#include "placement/cellgroups/placement_snapshots.h"

#include <algorithm>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_clear.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/netmetrics/wirelength.h"
#include "shell/messages.h"

double placementcost = 0;
placement_snapshot tempplacementsnapshot;
placement_snapshot Bestplacementsnapshot;
placement_undo_log* activeundolog = nullptr;

void restore_cells(const std::vector<cellplacement_record>& stored, int step, bool states) {
  CCComponentTable* cc = states ? cccomponenthash[step].get() : nullptr;
  for (const cellplacement_record& c : stored) {
    if (!design[step].components.valid(c.component)) continue;
    ComponentRec& rec = design[step].components[c.component];
    rec.x = c.x;
    rec.y = c.y;
    rec.orientation = c.orientation;
    if (cc) (*cc)[c.component].state = c.state;
  }
}

namespace {

// The groups' organisations and member orders as a record holds them.
void restore_group_placements(const std::vector<groupplacement_record>& stored, int step) {
  for (const groupplacement_record& s : stored) {
    if (!plmodules_built(step)) break;
    std::vector<cellgroup_record>& groups = plmodule(step, s.module).cellgroups;
    if (s.group >= groups.size()) continue;
    cellgroup_record& g = groups[s.group];
    g.xstride = s.xstride;
    g.ystride = s.ystride;
    g.rows = s.rows;
    g.columns = s.columns;
    g.originx = s.originx;
    g.originy = s.originy;
    // Only the order changes between a store and a load (intra-cluster swaps).
    std::copy_n(s.members.begin(), std::min(s.members.size(), g.members.size()), g.members.begin());
  }
}

void clear_snapshot(placement_snapshot& p) {
  p.stored = p.hasgroups = false;
  std::vector<cellplacement_record>().swap(p.cells);
  std::vector<rows_record>().swap(p.rows);
  std::vector<groupplacement_record>().swap(p.groups);
}

void store_snapshot(placement_snapshot& p, int step) {
  clear_snapshot(p);
  p.stored = true;
  if (const CCComponentTable* cc = cccomponenthash[step].get())
    design[step].components.for_each([&](hashref c, auto& e) {
      if ((*cc)[c].state & CC_PLACED) p.cells.push_back({c, e.rec.x, e.rec.y, e.rec.orientation, (*cc)[c].state});
    });
  p.rows = rows[step];
  p.placementcost = placementcost;
  p.THPWL = THPWL;
  p.IOHPWL = IOHPWL;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
      const cellgroup_record& c = r.cellgroups[g];
      p.groups.push_back({m, g, c.members, c.xstride, c.ystride, c.rows, c.columns, c.originx, c.originy});
    }
  });
  p.hasgroups = !p.groups.empty();
}

void load_snapshot(const placement_snapshot& p, int step, const char* which) {
  if (!p.stored) {
    print_plain("ERROR: %s Placement Cells Structure is empty, cannot Load.\n", which);
    return;
  }
  restore_cells(p.cells, step);
  if (!p.hasgroups) {
    print_plain("ERROR: %s Group Placement Structure is empty, cannot Load.\n", which);
    return;
  }
  restore_group_placements(p.groups, step);
  placementcost = p.placementcost;
  THPWL = p.THPWL;
  IOHPWL = p.IOHPWL;
  std::vector<rows_record>& now = rows[step];
  for (size_t r = 0; r < now.size(); ++r) {
    now[r].elements.clear();
    if (r < p.rows.size()) now[r].elements = p.rows[r].elements;
  }
}

// Both snapshots name the step's components and groups, which a design clear frees.
const DesignClearer snapshots(design_clear_stage::clusters, 2, [](int) { clear_placement_snapshots(); });

}  // namespace

void store_temp_placement(int step) { store_snapshot(tempplacementsnapshot, step); }
void load_temp_placement(int step) { load_snapshot(tempplacementsnapshot, step, "temp"); }
void clear_temp_placement(int) { clear_snapshot(tempplacementsnapshot); }
void store_best_placement(int step) { store_snapshot(Bestplacementsnapshot, step); }
void load_best_placement(int step) { load_snapshot(Bestplacementsnapshot, step, "Best"); }
void clear_best_placement(int) { clear_snapshot(Bestplacementsnapshot); }

void clear_placement_snapshots() {
  clear_snapshot(tempplacementsnapshot);
  clear_snapshot(Bestplacementsnapshot);
}

void placement_undo_log::begin() {
  cells_.clear();
  cellseen_.clear();
  rows_.clear();
  rowseen_.clear();
  groups_.clear();
  groupseen_.clear();
  placementcost = ::placementcost;
  THPWL = ::THPWL;
  IOHPWL = ::IOHPWL;
}

void placement_undo_log::note_component(hashref c, int step) {
  if (!design[step].components.valid(c) || !cellseen_.insert(c).second) return;
  const ComponentRec& e = design[step].components[c];
  const CCComponentTable* cc = cccomponenthash[step].get();
  cells_.push_back({c, e.x, e.y, e.orientation, cc ? (*cc)[c].state : 0});
}

void placement_undo_log::note_row(uint64_t row, int step) {
  if (row >= rows[step].size() || !rowseen_.insert(row).second) return;
  rows_.emplace_back(row, rows[step][size_t(row)].elements);
}

void placement_undo_log::note_group(hashref module, uint64_t group, int step) {
  if (!plmodules_built(step)) return;
  const std::vector<cellgroup_record>& all = plmodule(step, module).cellgroups;
  if (group >= all.size() || !groupseen_.insert({module, group}).second) return;
  const cellgroup_record& c = all[group];
  groups_.push_back({module, group, c.members, c.xstride, c.ystride, c.rows, c.columns, c.originx, c.originy});
}

void placement_undo_log::undo(int step) const {
  restore_cells(cells_, step);
  for (const auto& [row, elements] : rows_)
    if (row < rows[step].size()) rows[step][size_t(row)].elements = elements;
  restore_group_placements(groups_, step);
  ::placementcost = placementcost;
  ::THPWL = THPWL;
  ::IOHPWL = IOHPWL;
}

void placement_undo_log::merge_into(placement_undo_log& older) const {
  for (const cellplacement_record& c : cells_)
    if (older.cellseen_.insert(c.component).second) older.cells_.push_back(c);
  for (const auto& r : rows_)
    if (older.rowseen_.insert(r.first).second) older.rows_.push_back(r);
  for (const groupplacement_record& g : groups_)
    if (older.groupseen_.insert({g.module, g.group}).second) older.groups_.push_back(g);
}

int run_undoable_move(const std::function<int()>& move, int step) {
  clear_temp_placement(step);
  placement_undo_log log;
  log.begin();
  int result = 0;
  {
    const undo_log_recording recording(log);
    result = move();
  }
  if (result == -1) log.undo(step);
  return result;
}
