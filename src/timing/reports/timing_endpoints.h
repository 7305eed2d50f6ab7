// Timing start and end points, as single-pin tests and as the lists of a design; the record of
// one point of a timed path and the list of timed paths that the path enumerators share.
#pragma once

#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

// 1 / -1. A component pin starts a path when its flag in the table is in the clock network (a
// flip-flop clock pin once the clocks are propagated); a top-level input always. No table: -1.
// A gatepin that is neither prints "ERROR: Cannot Find Gatepin!" in yellow and gives -1.
int check_gatepin_is_timingpath_startpoint(const TimingTable* table, hashref g, int step);
// 1 / -1. Every input pin of a sequential cell (whatever its flag) and every top-level output.
int check_gatepin_is_timingpath_endpoint(hashref g, int step);

// The start points (top-level inputs in port order, then the clock-network input pins of the
// flip-flops bucket by bucket) or the end points (top-level outputs, then the constrained
// flip-flop inputs) of the step, by the flags of `table`. No table: nothing. A port or pin
// without gatepin is passed over with its yellow WARNING line.
void get_timing_startpoints(const TimingTable* table, std::vector<hashref>& points, int step);
void get_timing_endpoints(const TimingTable* table, std::vector<hashref>& points, int step);

// One point of a timed path.
struct timingpath_point_record {
  hashref gatepin;
  double arrival = 0.0;
  double transition = 0.0;
  double slack = 0.0;  // of the whole path: the endpoint check writes it into every point
  char direction = 0;  // 'r', 'f', or 0 for none
};
using timing_path = std::vector<timingpath_point_record>;

// Timed paths, kept in the order they were appended until sorted.
struct timing_paths_list {
  std::vector<timing_path> paths;
  void append(const timing_path& path) { paths.push_back(path); }
  void clear() { std::vector<timing_path>().swap(paths); }
  size_t size() const { return paths.size(); }
};
// Worst (most negative) slack of the last point first. Paths of equal slack keep their order.
void sort_timing_paths_list_by_slack(timing_paths_list& list);

// Columns "Point Trans Incr Path (r/f) Slack" (with `capacitance`, the point's total load of the
// table after the name), every number with `digits` decimals; the increment of the first point is
// its arrival. No points: the header alone.
void dump_timing_path_column_formatted(const TimingTable& table, const timing_path& path, bool capacitance,
                                       int digits, int step);
