// The last pass of a single-row-height phase whose orders each left some cells without a subrow
// (wide cells in nearly full rows, where the free length is there but cut into pieces narrower
// than the cell): every cell left over goes to the free segment nearest to where global
// placement put it, and when no segment has room enough, room is made in one by moving some of
// its cells to the nearest segments (other rows) that have room for them, or, in rows filled to
// within a few sites, by trading some of its cells for narrower ones of the rows nearby. The
// cells of a segment that took a cell are then laid out again in their row order, each pushed
// left or right only as far as its neighbours need. Fixed cells, blockages and the cells of
// earlier phases are never moved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/legalise/legalisation_run.h"

// A single-row-height cell of the phase: where global placement put it (`wantx`, `wanty`), and
// for a cell an order placed, its legal corner there (`x`, `y`, `placed`).
struct completion_cell {
  hashref component;
  double width = 0;
  double wantx = 0, wanty = 0;
  double x = 0, y = 0;
  bool placed = false;
};

struct completion_result {
  bool ok = false;
  std::vector<hashref> filled;  // the cells that were left over, all placed when ok
  uint64_t moved = 0;           // other cells of the phase that moved to make room
  std::string error;            // when not ok: why (the figures), without "ERROR: " and line end
};

// Gives every cell of the list a legal corner in the region of the step's rows (written back into
// x, y, placed on success; nothing changes on failure). The rows hold the obstacles: blockages,
// fixed cells and cells placed by earlier phases; the cells of the list are not in them.
completion_result complete_row_placement(int step, const legal_region& g, std::vector<completion_cell>& cells);
