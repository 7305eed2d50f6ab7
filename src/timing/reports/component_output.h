// Questions about one output pin of one component: how many component pins its net drives
// (from the pin-level CC lists), and its arrival time and slack in a timing table.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

class TimingTable;

// The answer of a delay or slack query that has nothing to read.
constexpr double kNoTimingValue = 1.7976931348623157e308;

// The component pins on the net of library pin `libpin` of the component; 0 without a group.
uint64_t get_component_output_pin_fanout(hashref component, int libpin, int step);
// The same for a gatepin; 0 after its ERROR line (no pin-level lists, no such component or
// pin, not an output).
long get_component_output_gatepin_fanout(hashref gatepin, int step);

// The gatepin named component "/" library pin; false after the floating-output WARNING line
// when there is none (or, with `within`, when that table has no record of it).
bool find_component_pin_gatepin(hashref component, int libpin, int step, hashref& gatepin,
                                const TimingTable* within = nullptr);

// Setup table: the later arrival / the smaller slack; hold table: the earlier / the larger.
// A null or unbuilt table: its ERROR line and kNoTimingValue.
double get_component_output_gatepin_delay(const TimingTable* table, hashref gatepin);
double get_component_output_gatepin_slack(const TimingTable* table, hashref gatepin);
// The gatepin named component "/" pin; a missing one warns (floating output) and gives
// kNoTimingValue.
double get_component_output_pin_delay(const TimingTable* table, hashref component, int libpin, int step);
double get_component_output_pin_slack(const TimingTable* table, hashref component, int libpin, int step);
