// From-through-to path enumeration: every simple gatepin path from a timing start point to a
// timing end point, optionally only those through at least one of a list of gatepins. The
// paths are structural (no timing is computed). The exhaustive search follows every successor;
// the fast search first marks the backward cones of the end point and of the through pins
// (by levels, so it needs the level table of the analysis) and follows only gatepins in them.
#pragma once

#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

using gatepin_path = std::vector<hashref>;

struct path_search_request {
  const TimingTable* table = nullptr;  // for the start-point test; none: created for `longest`
  bool longest = true;                 // the analysis of a table created for a missing one
  hashref from, to;
  std::vector<hashref> through;
  std::string file;  // also write each path here (the file is emptied first); empty: none
  int step = 0;
};

// Each path found is printed ("INFO: Path %lu: (%s -> %s)"), appended to `paths` and, with a
// file, written to it. 1 when the search ran to its end, -1 on an error (its line printed;
// the paths found before it stay in `paths`).
int get_from_through_to_gatepin_paths_full(const path_search_request& request, std::vector<gatepin_path>& paths);
int get_from_through_to_gatepin_paths(const path_search_request& request, std::vector<gatepin_path>& paths);

// Cone bits of the fast search.
enum pba_traversal_bits {
  PBA_END_CONE = 0x01,      // in the backward cone of the end point
  PBA_THROUGH_CONE = 0x02,  // in the backward cone of a through pin inside the end point's cone
  PBA_END_POINT = 0x10,
  PBA_THROUGH_POINT = 0x20
};
