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
  bool unplaced = false;  // a movable cell without a placement
  bool moved = false;     // a fixed cell away from where it was fixed
};
extern per_flow_step<std::unique_ptr<SideTable<illegalcomponent_entry>>> illegalcomponenthash;

// 1 = illegal, 0 = legal, over rows [first, first + count). `x`: where the cell should stand,
// where its elements are looked up first (a row is searched whole only when it is not there).
int check_cell_row_legality(int step, hashref c, long first, long count, double x = NAN);
int is_cell_legal(int step, hashref c);
// 1 when no used component of the step is illegal; rebuilds the illegal table. A movable cell
// that is not marked placed is illegal wherever the rows hold it: the writers, the wirelength
// and every later step take it for a cell without a position. A fixed cell away from where it
// was fixed is illegal however well it stands in the rows: no step may move it.
int is_placement_legal(int step);
void init_illegalcomponenthash(int step);
void add_cell_to_illegalcomponenthash(int step, hashref c);
void clear_illegalcomponenthash(int step);
// Lists the illegal components, then their count, how many of them are not placed and how
// many are fixed cells that moved.
void dump_illegalcomponenthash(int step);

uint64_t find_closest_greater_row_element_index(uint64_t row, int step, double x);
uint64_t find_closest_lesser_row_element_index(uint64_t row, int step, double x);
// Lists the row elements inside the rectangle (clipped to the core); rows from y and height
// unless given.
void list_placed_components_inside_region(int step, double x, double width, double y, double height,
                                          uint64_t startrow, uint64_t rowcount);
