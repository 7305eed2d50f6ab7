// Full required-time propagation: after a full arrival-time propagation, one backward walk
// from the timing endpoints (flip-flop inputs with their library checks, and the top-level
// output ports that the port check queued) gives every constrained pin its required times and
// slacks. A driver is finished once all of its counted fanouts are; a combinational cell's
// inputs are released for annotation once all of its live outputs are finished. The walk sums
// the negative slacks of every constrained pin, tracks the worst endpoint and raises the inverse
// levels.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

class TimingTable;

// The largest inverse level (distance in pins from an endpoint) of the last full pass.
extern int64_t maxllinverselevel;
extern int64_t maxlsinverselevel;
// 1 when the last full pass met a component with no connected output.
extern int propagateRATcomponentswithalloutputsunconnecteddetected;

// The worst endpoint slack found; the negative largest double when the table holds no
// arrivals ("ERROR: Delay Information NOT Found!") or the pass was abandoned (a driver without
// gatepin: the analysis is then discarded and the caller must not touch the table). Table
// state 4 afterwards.
double propagate_RAT(TimingTable& table, int step, int corner);
double propagate_RAT_longest(int step, int corner);
double propagate_RAT_shortest(int step, int corner);

// The arrivals of a clock source port from the clock pairs its fanouts see (one clock: its
// first edges). 1, or -1 after "ERROR: Unable to Find Clock Gatepin %s".
int update_clock_input_gatepin_worst_arrival_time(TimingTable& table, hashref port, int step);
int update_clock_input_gatepin_worst_arrival_time_longest(uint64_t bucket, int slot, int step);
int update_clock_input_gatepin_worst_arrival_time_shortest(uint64_t bucket, int slot, int step);

// ---- shared with the incremental updates -----------------------------------------------------
// The live outputs of a combinational cell whose inputs are released once they are finished.
// The number of a driver's fanouts the backward walks count: receivers outside the clock
// network that are not tied to a constant, and top-level output ports.
int32_t counted_fanouts(const TimingTable& table, hashref driver, int step);
// True for a pin whose drivers the backward walks visit (and that its drivers count).
bool counted_receiver(const TimingTable& table, hashref pin, int step);
