// The user's boundary constraints stored where the propagation reads them: input delays as the
// start arrivals of top-level inputs, output delays (with their clocks) on top-level outputs,
// and per-gatepin delay uncertainties. Each store is written once, taking the table; the named
// setup and hold twins are thin wrappers. A missing table of the step is built first, and only
// once the gatepin has passed its checks, so that a refusal leaves every table as it was.
#pragma once

#include <cfloat>

#include "netlist/tables/keyed_table.h"

class TimingTable;

// An omitted output-delay edge (any value at or below it).
constexpr double OUTPUT_DELAY_NOT_GIVEN = -DBL_MAX;

// Arrival rise / fall (ns; a negative value leaves that edge as it was) of a top-level input,
// constrained for the edges given when `clock` names a clock (or no clock exists); with two or
// more clocks the clock launches at the pin. 0, or -1 after the ERROR line of a pin that is no
// top-level input (nothing changed). `clock_fall`: the edges given are launched on the clock's
// falling edge (else on its rising edge).
int insert_input_gatepin_delay(TimingTable& table, hashref g, int clock, int step, double rise, double fall,
                               bool clock_fall = false);
// Output delays (ns; OUTPUT_DELAY_NOT_GIVEN leaves an edge as it was) of a top-level output:
// with clocks kept with their clock in the pin's constraint record (an index that names no
// clock warns and becomes 0), without clocks stored as the required times. The hold table
// stores the delays negated. 0, or -1 after the ERROR line of a pin that is no top-level output.
// `clock_fall`: the edges given are required from the clock's falling edge (else its rising one).
int insert_output_gatepin_delay(TimingTable& table, hashref g, int clock, int step, double rise, double fall,
                                bool clock_fall = false);
// Relative delay uncertainties (fractions; a negative value leaves that edge as it was). Any
// gatepin of the step. 0, or -1 for a hashref outside the table.
int insert_gatepin_uncertainty(TimingTable& table, hashref g, int step, double rise, double fall);

int insert_input_gatepin_delay_longest(hashref g, int clock, int step, double rise, double fall);
int insert_input_gatepin_delay_shortest(hashref g, int clock, int step, double rise, double fall);
int insert_output_gatepin_delay_longest(hashref g, int clock, int step, double rise, double fall);
int insert_output_gatepin_delay_shortest(hashref g, int clock, int step, double rise, double fall);
int insert_gatepin_uncertainty_longest(hashref g, int step, double rise, double fall);
int insert_gatepin_uncertainty_shortest(hashref g, int step, double rise, double fall);
