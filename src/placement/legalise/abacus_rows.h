// Packing single-row-height cells into a subrow: runs of abutting cells (row groups) placed at
// the weighted mean of their members' wanted positions, snapped to the site grid, merged with
// their neighbour while they overlap. Order type 1 grows a subrow at its right end (cells
// arrive in increasing x), 2 at its left end.
#pragma once

#include <cstdint>
#include <vector>

#include "placement/legalise/hyperrows.h"

struct rowcomponent_record {
  hashref component;
  double x = 0;  // the wanted left edge
};

// What a tentative place_row changed, so that it can be taken back exactly.
struct rowgroup_undo {
  int ordertype = 0;
  size_t groupsbefore = 0;
  std::vector<hyperrows_rowgroup_record> saved;  // originals, from the growing end inward
};

// Adds the cell to the subrow's groups and collapses them. With a log, what it changes is
// recorded there for undo_place_row.
void place_row(uint64_t row, uint64_t subrow, int step, const rowcomponent_record& cell, int ordertype, int slot,
               rowgroup_undo* log = nullptr);
// Takes back the place_row recorded in the log.
void undo_place_row(uint64_t row, uint64_t subrow, int slot, const rowgroup_undo& log);
// Every group of the rows dropped; each subrow's used width 0.
void clear_rowgroup(int slot, uint64_t first, uint64_t count);
// The legal left edges of a group's members, left to right.
void rowgroup_member_positions(const hyperrows_subrow_record& s, const hyperrows_rowgroup_record& g, int slot,
                               std::vector<double>& xs);
// Placed width of a component (library height for the orientations W, E, FW, FE) and height.
double placed_width(hashref c, int step);
double placed_height(hashref c, int step);
