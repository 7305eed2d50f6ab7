// Placing single-row-height cells for good: the cost of a try (displacement, optionally mixed
// with the change of wirelength), the subrow-assignment search (SRA) that tries a cell in every
// subrow with room of the rows around it and commits the cheapest, and the three orders in
// which a region's cells are placed, with the store of the best order's positions.
#pragma once

#include <cstdint>
#include <vector>

#include "placement/legalise/legal_positions.h"

struct sortedcomponents_record {
  double x = 0, y = 0, width = 0, height = 0;
  hashref component;
};
extern std::vector<sortedcomponents_record> sortedcomponents;

// Cost of the cell just put into the subrow by place_row; fills the list with the moved
// group's members and their legal positions when `fill` (always in weighted and timing mode).
// With `listonly` the list is filled and the displacement returned, nothing is costed.
// Without `totals` a try may leave THPWL/IOHPWL as they were when its cost needs only part of
// the change.
double determine_cost_2D(modifiedcomponents_list& list, double& bound, int step, uint64_t row, uint64_t subrow,
                         int ordertype, hashref placed, bool fill, bool listonly = false, bool totals = true);
// The cost of a try from the displacement D of the cells it moved (listed with their legal
// positions; n divides under the mean measure): D, optionally mixed with the wirelength after
// the try, or in timing mode the all-pin negative slack after timing it (the caller rolls the
// timing back). The new wirelength totals stay in THPWL/IOHPWL for the caller to record and put
// back. The wirelength is evaluated only for a try that moved something unless `alwayswirelength`.
// With `placed` the list index of the cell just placed, under the single-cell displacement measure
// the wirelength term is the total as it would be had only that cell's nets (and its drivers'
// other nets) changed; with -1 it is the total after the whole try.
double legalisation_try_cost(const modifiedcomponents_list& list, double D, double n, double& bound, int step,
                             bool alwayswirelength, long placed = -1, bool totals = true);
// Writes a committed try's cells into the legal positions; the wirelength measure follows them
// (its totals left to the caller) and in timing mode they are timed for good.
// In weighted mode the new totals after the commit go to newTHPWL/newIOHPWL when given.
void commit_try_list(int step, const modifiedcomponents_list& list, double* newTHPWL = nullptr,
                     double* newIOHPWL = nullptr);

// Places sortedcomponents[i]: 0 when placed, 1 (after its ERROR line) when no subrow took it.
// While the calling thread has a list in deferredunplaceable, the cell goes there instead of the
// ERROR line (an order tried beside the others prints its lines after the orders before it).
extern thread_local std::vector<hashref>* deferredunplaceable;
int bounded_SRA_2D(int step, uint64_t firstrow, uint64_t rowcount, uint64_t i, int ordertype, double binxorigin);

// Collects the movable single-row-height cells of the step, sorted by x; their number, or -1.
long create_SRHC_sortedcomponents_flat(int step);
// The same restricted to the components of the listed netlist modules (a physical container).
long create_SRHC_sortedcomponents_of(int step, const std::vector<hashref>* modules);
// The tolerant iterative quicksort of sortedcomponents by x: 1 when sorted.
int quicksort_SRHC_iterative(uint64_t lo, uint64_t hi, uint64_t n);
// The three orders: the number of cells left unplaced.
uint64_t legalise_SRHC_2D_increasing_order(int step, uint64_t count, uint64_t firstrow, uint64_t rowcount,
                                           int method, double binxorigin);
uint64_t legalise_SRHC_2D_decreasing_order(int step, uint64_t count, uint64_t firstrow, uint64_t rowcount,
                                           int method, double binxorigin);
uint64_t legalise_SRHC_2D_centre_outwards_order(int step, uint64_t count, uint64_t firstrow, uint64_t rowcount,
                                                int method, double binxorigin);
double compute_total_displacement_cost_2D(int step, uint64_t firstrow, uint64_t rowcount);

// Best positions of the single-row-height cells while the orders run.
void init_bestSRHClegalisedcoordinates(int step);
void clear_bestSRHClegalisedcoordinates();
void store_to_bestSRHClegalisedcoordinates_2D(int step, uint64_t firstrow, uint64_t rowcount, double x, double width);
// A cell's stored position (false when none is stored), and a position stored for it or
// taken back (the cells a last pass placed, or those an order left without a subrow).
bool bestSRHClegalisedcoordinate(hashref c, double& x, double& y);
void set_bestSRHClegalisedcoordinate(hashref c, double x, double y);
void forget_bestSRHClegalisedcoordinate(hashref c);
// Writes the stored positions into the component table and the rows; the number written.
uint64_t store_elements_to_rows(int step);
