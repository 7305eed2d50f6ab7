// Path-based analysis: concrete paths from timing start points to end points, each timed stage
// by stage (its own slews, arrivals and directions) and checked at its end, collected sorted by
// slack (worst first). A stage with a second direction (non-unate, clock to output) is timed
// once per direction. The exhaustive engine follows every fan-out; the logic-cone engine only
// gatepins in the backward cones of the end points (and of the through pins).
#pragma once

#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/path_timing.h"

struct pba_request {
  const TimingTable* table = nullptr;  // none: made for `longest`, and no start point passes
  bool longest = true;
  std::vector<hashref> starts, throughs, ends;
  std::string file;   // created empty when given
  int corner = 0;
  int conemode = 0;   // logic cones: 0 one end point at a time, 1 all together
  int step = 0;
};

// Both append to `paths` and sort it by slack. 1, or -1 after their error line (the paths found
// before the error stay).
int get_timing_paths_exhaustive(const pba_request& request, std::vector<timing_path>& paths);
int get_timing_paths_using_logic_cones(const pba_request& request, std::vector<timing_path>& paths);

