// Wire-aware refinement of a legal placement: moves that keep every cell on its sites and priced
// by the half-perimeter wirelength of the cells' pins (each pin at the centre of its library
// shapes, top-level pins left out). A pass tries, cell by cell, a swap with a cell of the same
// width or a move into a free gap near the cell's optimal region (the median box of its nets),
// the cells moved mirrored about their vertical axis or not;
// then, row by row, every order of each run of three neighbouring cells, the gaps between them
// kept where they were; then for each cell the best place within the free space around it; then
// each cell mirrored about its vertical axis (N and FN, FS and S: the rows allow either).
// Only moves that shorten the wire are taken. The cells go over in one fixed order on one
// thread, so the placement is the same at any thread count.
//
// Cells that never move: fixed ones, multi-row-height ones and radiation-hardened group members;
// in a floorplan of several modules a cell only trades places with a cell of its own module and
// takes no gap (which might lie in another module's box).
#pragma once

#include <cstdint>

struct row_refinement_result {
  double before = 0, after = 0;  // the wirelength the moves are priced by
  uint64_t passes = 0, swaps = 0, reorders = 0, shifts = 0, gapmoves = 0, flips = 0;
};

// Runs passes over the legal placement of the step until a pass shortens the wire by less than
// `stop` (a share of the wirelength) or `maxpasses` passes have run; the components and the row
// contents follow. The rows must hold every movable cell where it stands.
row_refinement_result refine_legal_placement(int step, int maxpasses, double stop);
