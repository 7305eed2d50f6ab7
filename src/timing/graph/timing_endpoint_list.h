// The timing endpoints of a design, the pins where a path's slack is decided once: the data pins
// of flip-flops and latches (the input pins that their library cell checks against the clock:
// setup, hold, recovery or removal) and the output ports of the top module. Which of them count
// in an analysis is read from its table (a positive constraint flag and a slack).
//
// The list is made once for a netlist and library and kept: the slack summaries ask for it after
// every analysis, and a walk over every component each time would cost more than the sum.
#pragma once

#include <vector>

#include "netlist/tables/keyed_table.h"

// The endpoint gatepins of the step: flip-flop and latch data pins in component order, then the
// top module's output ports in port order. Made again when the step, the netlist's tables, the
// library or the timing tables (built or released) have changed since it was made.
const std::vector<hashref>& timing_endpoint_pins(int step);

// Drops the kept list: the next request makes it again.
void clear_timing_endpoint_pins();
