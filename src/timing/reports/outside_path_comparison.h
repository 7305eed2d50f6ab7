// Comparison of the paths that path-based analysis found with an outside timer's path report,
// point by point: names, directions, transitions, incremental delays, arrivals and slacks.
//
// The report holds one section per path, opened by a line containing "Path:"; lines containing
// "Point " or "----" and blank lines are skipped; every other line is a point: name,
// transition, incremental delay, arrival, direction (its first letter 'r' or 'f') and slack,
// times in library units. The sections are matched with the own paths in order.
#pragma once

#include <string>
#include <vector>

#include "timing/reports/timing_endpoints.h"

// Prints the comparison; an error is reported when its percentage, cut to an integer, exceeds
// `threshold` in magnitude. Returns the number of paths with errors (-1 when the report could
// not be read).
int compare_PBA_to_primetime(const std::vector<timing_path>& paths, const std::string& file, int step,
                             double threshold);
