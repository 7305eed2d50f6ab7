// Gate-to-gate path tracing: every simple gatepin path between two gatepins, each timed on the
// spot from arrival 0 at its first gatepin (NLDM tables for the cells, a lumped RC estimate of
// the net's bounding box for the wires), for a rising and/or falling launch. Timing works in
// place on the setup table and puts slews, arrivals and direction markers back afterwards;
// loads it had to compute stay.
#pragma once

#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

// transition_select: 0 fall, 1 rise, 2 both (a start) or any (an end).
enum transition_select { TRANSITION_FALL = 0, TRANSITION_RISE = 1, TRANSITION_ANY = 2 };

struct traced_point {
  hashref gatepin;
  double arrival = 0;     // ns, of the point's own direction
  double transition = 0;  // ns
  char direction = 'r';   // 'r' or 'f'
};

struct traced_path {
  std::vector<traced_point> points;
  double delay = 0;  // arrival at the last point
  int launch = TRANSITION_RISE;
};

struct trace_request {
  hashref from, to;
  int fromtransition = TRANSITION_ANY;
  int totransition = TRANSITION_ANY;
  bool stopatsequential = true;  // a path may not cross a sequential cell after its start
  int corner = 0;
  bool largest = true;  // combine arrivals by the larger (else the smaller)
  bool longest = true;  // the analysis of a table made when none exists
  std::string file;     // emptied at the start when given
  int step = 0;
};

// Appends every path found whose end transition matches. 1 when the enumeration ran to its
// end, -1 after an error (its line printed; the paths recorded before it stay).
int trace_from_gatepin_to_gatepin_path(const trace_request& request, std::vector<traced_path>& paths);
