// Gate sizing by timing cost: a component tries the cells of its class of functionally
// identical cells (sorted by area, searched from the middle outward) and keeps the one whose
// one-level local timing gives the lowest cost. Each trial is rolled back, so the timing tables
// end as they were; the caller re-times after a change.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// sizing_cost_quantity, sizing_cost_edge, sizing_cost_target, sizing_cost_aggregate
enum sizing_cost_quantity { SIZING_DELAY = 1, SIZING_SLEW = 2 };
enum sizing_cost_edge { SIZING_RISE = 1, SIZING_FALL = 2, SIZING_MAX = 3 };
enum sizing_cost_target { SIZING_SELF = 1, SIZING_ENDPOINTS = 2 };
enum sizing_cost_aggregate { SIZING_DEFAULT = 1, SIZING_SUM = 2, SIZING_AVERAGE = 3 };

// The cost of the setup table's values: the gatepin's arrival or slew on one edge (or the
// larger), or over the endpoints (list ended by a none entry) the sum, or with SIZING_AVERAGE
// the mean, of their larger edge. Unknown parameters cost 0; an empty endpoint list costs 0.
double get_component_resizing_timing_cost(hashref gatepin, const hashref_list& endpoints, int quantity, int edge,
                                          int target, int aggregate);

// Drops the cached fan-out lists of every driver of the component's inputs, so that they are
// rebuilt with the pins of the component's current cell. 0, or -1 after an ERROR line.
int clear_gatepin_predecessor_successors_list_longest(hashref component, int step);

// Moves the component owning the gatepin to the cell of its class with the lowest cost. 0 when
// it has another cell now, -1 when it keeps its cell or after an ERROR line (its cell and the
// timing values as before the call).
int timing_optimise_component_size(uint64_t bucket, int slot, int quantity, int edge, int target, int aggregate,
                                   int step);
