// Timing one concrete path point by point, as path-based analysis needs it: a stage from the
// previous point (wire or cell arc), the endpoint check that turns the last arrival into the
// path's slack, the design's start and end points, and the columned printout of a path.
#pragma once

#include <string>
#include <vector>

#include "netlist/keyed_table.h"
#include "timing/graph/timing_tables.h"

namespace path_timing {

struct point {
  hashref gatepin;
  double arrival = 0;     // ns
  double transition = 0;  // ns
  double slack = 0;       // of the whole path, written by the endpoint check
  char direction = 0;     // 'r', 'f', 0 none
};
using path = std::vector<point>;

// Times `target` (its gatepin set) from `source`. `nonunate` becomes 1 when the stage has a
// second direction worth timing with mode 1 (a non-unate arc, or clock to output), else -1.
// -1 after "ERROR: Gatepins %s and %s are NOT Related!", else 1.
int annotate_stage(const TimingTable& table, point& target, int& nonunate, int mode, int corner, int step,
                   const point& source);
// Writes the slack of the path's last point into every point: the setup check with the setup
// table, else the hold check. -1 (after its red line) when it cannot be computed.
int check_path_setup_hold(const TimingTable& table, path& p, int corner, int step);
// The design's start points (top-level inputs, then flip-flop clock pins in the table's clock
// network) and end points (top-level outputs, then constrained flip-flop inputs).
std::vector<hashref> timing_startpoints(const TimingTable& table, int step);
std::vector<hashref> timing_endpoints(const TimingTable& table, int step);
// The path as aligned columns: point, (capacitance,) transition, increment, arrival, edge, slack.
void dump_path_columns(const TimingTable& table, const path& p, bool capacitance, int digits, int step);

}  // namespace path_timing
