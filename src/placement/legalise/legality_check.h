// The legality of a placement against its row contents: a placed component must sit in every
// row its height spans without overlapping its neighbours there. Also the table of illegal
// components and the row-element searches behind the region listings.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

struct illegalcomponent_entry {
  std::string name;
  int flag = 0;
  double x = 0, y = 0;
};
extern per_flow_step<std::unique_ptr<SideTable<illegalcomponent_entry>>> illegalcomponenthash;

// 1 = illegal, 0 = legal, over rows [first, first + count).
int check_cell_row_legality(int step, hashref c, long first, long count);
int is_cell_legal(int step, hashref c);
// 1 when no used component of the step is illegal; rebuilds the illegal table.
int is_placement_legal(int step);
void init_illegalcomponenthash(int step);
void add_cell_to_illegalcomponenthash(int step, hashref c);
void clear_illegalcomponenthash(int step);
void dump_illegalcomponenthash(int step);

uint64_t find_closest_greater_row_element_index(uint64_t row, int step, double x);
// Row positions compared with a tolerance (half a site).
inline bool row_fgte(double a, double b, double tol) { return a > b || a == b || std::fabs(a - b) < tol; }
inline bool row_feq(double a, double b, double tol) { return a == b || std::fabs(a - b) < tol; }
// The search of find_closest_greater_row_element_index over a view of a row of c > 0 elements:
// left(i) an element's left edge, end(i) its right edge (the left edge plus the width), and
// reaches(i, v) whether end(i) >= v, which a view may answer without reading the element.
template <class Left, class End, class Reaches>
uint64_t closest_greater_row_element_index(uint64_t c, double x, double t, Left left, End end, Reaches reaches) {
  if (row_fgte(left(0), x, t)) return 0;
  if (row_fgte(x, end(c - 1), t)) return c;
  uint64_t lo = 0, hi = c;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (row_feq(left(mid), x, t)) return mid;
    if (reaches(mid, x + t))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}
uint64_t find_closest_lesser_row_element_index(uint64_t row, int step, double x);
// Lists the row elements inside the rectangle (clipped to the core); rows from y and height
// unless given.
void list_placed_components_inside_region(int step, double x, double width, double y, double height,
                                          uint64_t startrow, uint64_t rowcount);
