// The path records of the STA report reader looked at across flow steps: listed, taken apart
// point by point (positions, sizes, directions, stage delays and wirelength steps, for the path
// view), matched against the paths of another step by similarity, and aligned point by point
// with one path of another step. Paths of different steps live in different gatepin tables, so
// they are compared by gatepin name. Beside them: the area summary printed after a DEF load.
#pragma once

#include <cstdint>
#include <vector>

// Prints every record of the step: its points, arrival, required time and slack.
void dump_paths(int step);

// Per point of a path, in order.
struct path_point_data {
  std::vector<int> component;       // 1 a component pin, 0 a top-level port
  std::vector<int> direction;       // 1 an output pin, -1 any other point
  std::vector<double> x, y;         // the component's corner
  std::vector<double> width, height;  // its cell's size (0.2 by 0.2 for a port)
  std::vector<double> delay;        // the stage delay to the next point (0 for the last)
  std::vector<double> wirelength;   // Manhattan step from the previous point (0 for outputs)
  double total = 0.0;               // the sum of the wirelength steps
};

// Record `index` (from 0) of the step: the number of points, or -1 after its error line (what
// `data` holds then covers the points done). print is 0 in every call.
int64_t path_extract_data(int step, uint64_t index, path_point_data& data, int print);

// The index (from 0) of the path of step2 most similar to record `index` of step (the first of
// equal maxima), or -1 after its error line. Prints every candidate's similarity index.
int64_t find_critical_path(int step, uint64_t index, int step2);

// Aligns record `index` of step (A) with record `index2` of step2 (B) over a grid of
// (lenA + 1) x (lenB + 1) nodes (node = row * (lenA + 1) + column; a row consumes a point of B,
// a column a point of A): `successor` receives, per node, the next node of the cheapest chain
// from the first node to the last (-1 off the chain). A step right leaves a point of A
// unmatched, a step down one of B, a diagonal step pairs the two. The node count, or all bits
// set after its error line.
uint32_t path_diff(int step, uint64_t index, int step2, uint64_t index2, std::vector<int>& successor);

// The die, core and standard cell areas of the step and the utilisations.
void area_report(int step);
