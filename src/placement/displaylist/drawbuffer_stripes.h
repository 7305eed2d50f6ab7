// Sorted stripes of the display list's cell region: the cell entries sorted by y, cut into
// horizontal stripes over the core, each stripe sorted by x, so a point or region query is a
// binary search plus a walk over the cells of the stripes up to the query's stripe.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct ystripesy_record {
  uint64_t first = 0, last = 0;  // the stripe's cells, sorted by x; first = last when empty
  double ylow = 0, yhigh = 0;
};

extern std::vector<ystripesy_record> ystripesy;
extern uint64_t ystripesnum;
extern double ystripesize;
extern int ystripesbacktosearch;  // stripes a lookup looks back to reach the tallest cell's top
extern int drawbufferystripesperc;  // stripe height in percent of the core height (10)

// Sorts the n cell entries and builds the stripe index over the core of step fs.
void quicksort_placed_cells_drawbuffer(uint64_t n, int fs);

// The sorts and the check over entries lo to hi (inclusive). The tolerance of the keys is
// the site width / 1000 of the step whose stripe index is being built.
void quicksort_drawbuffer_placed_cells_by_y_iterative(uint64_t lo, uint64_t hi, uint64_t capacity);
void quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative(uint64_t lo, uint64_t hi, uint64_t capacity);
uint64_t quicksort_partition_drawbuffer_placed_cells_by_y(uint64_t lo, uint64_t hi);
uint64_t quicksort_partition_drawbuffer_placed_cells_by_x_per_ystripe(uint64_t lo, uint64_t hi);
int check_drawbuffer_placed_cells_is_sorted(uint64_t a, uint64_t b);
// One stripe's check and sort (k = last - first + 1), in eight parallel chunks when
// k > threads x 1000.
int check_drawbuffer_placed_cells_is_sorted_MT(uint64_t first, uint64_t last, uint64_t k, int threads);
void quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative_MT(uint64_t first, uint64_t last, uint64_t k,
                                                                    int threads);
void mergesort_drawbuffer_placed_cells_by_x_per_ystripe(uint64_t start1, uint64_t end1, uint64_t count1,
                                                        uint64_t start2, uint64_t end2, uint64_t count2);
// The tolerance the sorts use (set by quicksort_placed_cells_drawbuffer; tests may set it).
extern double drawbuffersorttolerance;

// The first stripe whose upper edge is not below y (ystripesnum for a y beyond the core);
// lo = hi = 0 means all stripes.
uint64_t get_nearest_drawable_ystripe(uint64_t lo, uint64_t hi, double y);
// The first index of the stripe (lo = hi = 0: its whole range) whose x is not below x, or
// hi + 1.
uint64_t get_nearest_drawable_in_ystripe(uint64_t stripe, uint64_t lo, uint64_t hi, double x);

// The cell entries whose centre lies in the closed region (w or h not 0), or whose rectangle
// strictly contains the point (w = h = 0): their indices are appended to list and count set.
// 1, or -1 after its ERROR line (list and count untouched).
int get_components_within_region_using_drawbuffer(std::vector<uint64_t>& list, uint64_t& count, double x, double y,
                                                  double w, double h);
// The same from the component table of step fs, placed or not (closed bounds for a point).
void get_components_within_region_using_componenthash(std::vector<hashref>& components, uint64_t& count, int fs,
                                                      double x, double y, double w, double h);

// The stripe index as DEBUG lines: every stripe with its cells, then for each of the first
// `placed` entries the stripe and in-stripe index a point query finds for it, also in the
// stripes a lookup looks back to.
void dump_drawbuffer_ystripes(uint64_t placed);
