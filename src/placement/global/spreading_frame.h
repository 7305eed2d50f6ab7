// Where a spreading run spreads and what: the rectangle its bins cover and its objects stay in,
// how many rows it has and which of them are single cells, and (for a step that does not number
// the component table as a whole) the sizes and start points of its rows. The flat and clustered
// runs spread over the core of their flow step; a multi-level step over its level's core or its
// cluster's box. Every kernel of the loop takes the frame as a parameter, so that runs over
// different frames (one per thread later) are the same code.
#pragma once

#include <cstdint>
#include <vector>

struct mlscopetables_record;

struct spreading_frame {
  double x = 0, y = 0, width = 0, height = 0;
  uint64_t objects = 0;
  // Rows [0, components) are single cells (demand factor 1); each later row k has the factor
  // KW2clusterBButil[k - components], the share of its box that its cells fill.
  uint64_t components = 0;
  // The step's blockages (and fillers) lie in the frame: false while a cluster's box is spread.
  bool obstacles = true;
  // The numbering of a multi-level step; null for the flat and clustered runs.
  const mlscopetables_record* scope = nullptr;
  // A multi-level step's row sizes (widths, then heights) and start points; empty otherwise (the
  // set-up takes them from the library cells, the cell-group blocks and the initial solution).
  std::vector<double> sizes, startx, starty, fill;
};

// The core of `step` over totalindexedcomponents + totalindexedgroups rows.
spreading_frame core_spreading_frame(int step);
