// Required times of one driver (a cell output or a top-level input) from the pins it drives:
// each fanout's required time less the wire delay to it is a candidate and the tightest
// becomes the driver's, with that fanout as its successor on the worst path. With clock pairs
// the fold is done per (launch, capture) pair and the driver's per-capture-clock references
// grow and tighten.
#pragma once

#include <cstddef>
#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/gatepin_ref.h"

class TimingTable;

// Mode 0 computes and stores; mode 1 only folds the capture-clock references (clock pairs) and
// stores nothing else. A component fanout whose gatepin cannot be found prints "ERROR: Cannot
// Find Reachable Component Input Gatepin %s." and is passed over.
void update_output_gatepin_worse_RAT_across_fanouts(TimingTable& table, hashref driver, int mode, int step);

void update_output_gatepin_worse_RAT_across_fanouts_longest(uint64_t bucket, int slot, int mode, int step);
void update_output_gatepin_worse_RAT_across_fanouts_longest_verbose(uint64_t bucket, int slot, int mode, int step);
void update_output_gatepin_worse_RAT_across_fanouts_shortest(uint64_t bucket, int slot, int mode, int step);
// The hold fold with DEBUG lines per fanout and the upper bounds reached.
void update_output_gatepin_worse_RAT_across_fanouts_shortest_verbose(uint64_t bucket, int slot, int mode, int step);
