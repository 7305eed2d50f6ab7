// The lookup behind the pin getters (get_pin_slack, get_pin_RAT, get_pin_AT,
// get_pin_transition, get_pin_capacitance): one field of one gatepin of a timing table.
#pragma once

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

enum pin_value_field { PIN_SLACK, PIN_RAT, PIN_ARRIVAL, PIN_TRANSITION, PIN_CAPACITANCE };
// pin_value_select: the larger (-max) or smaller (-min) of the rise and fall values, or one edge.
enum pin_value_select { PIN_MAX = 0, PIN_MIN = 1, PIN_RISE = 2, PIN_FALL = 3 };

// Plain comparisons of the two stored values; the capacitance answers -max and -min with the
// total load. An edge without a slack is the largest double in both tables (the hold table
// stores the lowest). An unknown field or select gives the largest double.
double pin_timing_value(const TimingTable& table, hashref g, pin_value_field field, pin_value_select select);
