// Giving a component another library cell of the same function: named explicitly, or the
// next larger or smaller cell of its class; and the sort of a sizing cell pool by cost.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"

// Overlaps method: 0 nothing; 1 overlapped placed components leave their rows as illegal;
// 2 those and the resized component; 3 only the resized component, when it overlaps any.
// 0, or -1 after an ERROR line (nothing changed).
int set_component_libcell_type(uint64_t b, int s, uint64_t cellb, int cells, int overlapsmethod, int step);

// For each cell the library gives no output function (none is interchangeable with it), an
// ERROR line that says so: the cause of a refused or failed resize.
void explain_cells_without_function(std::initializer_list<hashref> cells);

// 0 changed, 1 no larger (smaller) cell, -1 error.
int upsize_component(uint64_t b, int s, int overlapsmethod, int step);
int downsize_component(uint64_t b, int s, int overlapsmethod, int step);
// 0 set, -2 the candidate's largest output max capacitance is not greater, -1 setting failed.
int compare_cells_by_max_capacitance(uint64_t b, int s, uint64_t cellb, int cells, int overlapsmethod, int step);

// One entry of a sizing cell pool.
struct cellpool_record {
  hashref component;
  double cost = 0.0;
  int status = 0;
};
// Sorts pool[first..last] by ascending cost (costs within 1e-5 count as equal); returns 1.
int quicksort_cellpool_components_iterative(int first, int last, uint64_t length, std::vector<cellpool_record>& pool);
// Partition step: the pivot (the range's first entry) moves to its final place, returned.
int quicksort_partition_cellpool_components(int first, int last, std::vector<cellpool_record>& pool, double tolerance);

// 1 when the cell has exactly one input and one output pin and the output is that input.
int check_cell_is_buffer(const char* cellname, int corner);
