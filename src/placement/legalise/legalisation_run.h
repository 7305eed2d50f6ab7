// One run of the row legaliser over a flow step: the flat legaliser (multi-row-height cells,
// then single-row-height cells, each phase in one or all three orders keeping the cheapest)
// and the marks of the cells already legal in the run.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/mrhc_legalisation.h"

// The rows and x-range one legalisation works on: the core, or a physical container's box.
struct legal_region {
  double x0 = 0, width = 0;
  uint64_t first = 0, count = 0;
  // Cells an earlier phase placed (at their corners in the component table): the subrows are
  // built from blockages and fixed cells only, so these are cut out of every fresh set.
  const std::vector<hashref>* placed = nullptr;
};
legal_region core_region(int step);
// The containers of a floorplan of several modules, in module-table order, with their regions.
struct container_region {
  hashref module;
  legal_region region;
};
std::vector<container_region> containers_of(int step);
// Fresh subrows of the region on the step's rows for one order (and its density bins in
// density mode), cut around the region's already placed cells.
void build_region_subrows(int step, const legal_region& g);

// The start of a run: in weighted mode the wirelength measure of the step (printed as the
// initial total), then the legal positions from the components.
void start_legalisation_run(int step, bool weighted);
// The wirelength measure takes the cells' legal positions as they now stand (after an order is
// undone), its totals left as they were.
void follow_legal_positions(int step, const std::vector<hashref>& cells);

// The close of one multi-row order's trial, after its undo: the wirelength totals it started
// from back, its positions, subrows and density bins dropped, its CPU time reported.
void close_order_trial(int step, double thpwl, double iohpwl, clock_t start);

// 1 when the cell is already legal in this run (not collected again).
bool legalised_flag(int step, hashref c);
void set_legalised_flag(hashref c);
void init_legalisedflag(int step);
// Marks every movable component found in the row contents of the rows.
void create_legalisedflag_2D(int step, uint64_t firstrow, uint64_t rowcount);
void clear_legalisedflag();

// Called after every committed single-row-height cell (tests check the running measures there).
extern std::function<void(int)> legalisation_commit_observer;
void legalisation_note_commit(int step);

// A run legalises every movable cell, with a position or not: the movable cells of the step
// that are not marked placed, counted in a WARNING line that says so before the run (0 and no
// line when every one is placed, or the step has no placement states).
uint64_t warn_unplaced_movable_components(int step);
// After a kept run: every movable cell the rows of `rowstep` hold is marked placed in the
// states of `componentstep` (the legaliser gave each one a legal position).
void mark_row_components_placed(int rowstep, int componentstep);

// Legalises the movable cells of the step on its rows (a floorplan of several modules
// container by container). True when the single-row-height phase kept an order (placement
// state 13); otherwise every position and the row contents are as they were and the failure
// has been printed. In timing-driven mode the orders' slacks go to the report when given.
bool legalise_components_2D(int step, int order, int method, FILE* report = nullptr);
// The multi-row-height cells of the vectors over a region of the step's rows, in the requested
// orders, the cheapest written into the components and rows. With `keptrows` the subrows that
// order left go there for the cells placed after them. False (after its ERROR lines) when no
// order placed them all.
bool legalise_MRHC_region(int step, int order, const legal_region& g, const mrhc_vectors& v,
                          std::vector<hyperrows_record>* keptrows, double& displacement);
// Legalises only the multi-row-height cells (over the core, or per container). False when a
// region kept none of its orders.
bool legalise_MRHC_components_2D(int step, int order);

// A phase that places cells of its own over the core before the multi-row-height cells (the
// members of the radiation-hardened groups). The legaliser gives it the region and the means to
// try and undo orders with the same subrows, density bins and wirelength measure as its own.
struct legalisation_prephase_context {
  double x0 = 0, width = 0;
  uint64_t first = 0, count = 0;
  std::function<void()> fresh_subrows;  // the region's subrows (and bins) for one order
  std::function<void(const std::vector<hashref>&)> undo_order;  // legal positions and wirelength back
};
// What the phase kept: its cells written into the components, legal positions and rows, and
// marked legal, so that the later phases work around them.
struct legalisation_prephase_result {
  uint64_t cells = 0;
  bool kept = false;  // false with cells: no order succeeded, the later phases are skipped
  double cost = 0, displacement = 0;
  std::vector<hashref> placed;
};
using legalisation_prephase =
    std::function<legalisation_prephase_result(int step, int order, const legalisation_prephase_context&)>;

// The flat legaliser over the core with the phase first, without timing: every order of the
// later phases sees the phase's cells as obstacles. False, with every position, the rows and
// the placement state as they were, when a phase kept nothing.
bool legalise_components_after_prephase_2D(int step, int order, int method, const legalisation_prephase& prephase);
