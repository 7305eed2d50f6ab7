// The equivalent resistance with which a driving cell holds its output low (pull-down) or high
// (pull-up), from the CCS output current vectors of the timing library: how the voltage left
// across the driver falls with the current it carries at the end of a vector's transition,
// where the transistor conducts in its linear region.
#pragma once

#include <cstdint>

// kOhm for a load in pF; the largest over the pin's timing groups (those without a `when`
// condition only, with `unconditionalonly`), the group that gave it in *arc. 0 without a
// library, for a cell without timing data, a corner beyond the library's or a pin that is no
// output. The pull-down answers a result of 0 with its warning and 1 Ohm (0.001 kOhm).
double get_cell_equivalent_pulldown_resistance(uint64_t bucket, int slot, int corner, int pin, int unconditionalonly,
                                               int* arc, double load);
double get_cell_equivalent_pullup_resistance(uint64_t bucket, int slot, int corner, int pin, int unconditionalonly,
                                             int* arc, double load);
