// The timing endpoints' checks: flip-flop data pins get their required times from the
// library's setup/recovery (hold/removal) constraint tables at the clock pin's and the data
// pin's slews, and output ports of the top module from their output delays and the capture
// clock. They record the worst-slack endpoint, and the port checks keep the table's total
// negative slack in step with the ports' slacks.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/component_derates.h"

class TimingTable;

// The capture and launch clocks of the worst multi-clock endpoint (shared by both analyses).
extern int32_t worstslackgatepinclockindex;
extern int32_t worstslacklaunchclockindex;

// ---- shared by the checks and the required-time propagation --------------------------------
// The capture period of a flip-flop with clock pin `clockpin` in single-clock mode: 0 when the
// clock pin is no clock-tree pin; the period of its one launch clock; else the event graph's
// period, or the first clock's (after "ERROR: Unable to determine Clock for Gatepin %s.").
// False (skip the data pin) after "ERROR: Unable to determine Clock for Gatepin %s, and no
// clock is defined!" or "ERROR: Invalid Period Value.".
bool ff_capture_period(const TimingTable& table, hashref clockpin, double& period, int step);
// The single-clock required times of a flip-flop input from its setup/recovery (hold/removal)
// arcs; each such arc starts from the none() marker. The check is against the capture edge after
// the launch edge of the data (launch_edges.h): a period after the clock pin's arrival when both
// are the same edge. For a pin that both edges reach, the slack is the worse of the two edges'
// and the required time the tighter. Writes the required times and slacks, lowers `worst`
// (recording the pin in `worstpin`) and returns the tables seen: bit 1 "rise_constraint", bit 2
// "fall_constraint"; -1 when the pin has no such arc.
int apply_ff_constraint_tables(TimingTable& table, hashref libcell, int datapin, hashref clockpin, hashref data,
                               double period, const componentderatehash_record& derates, int corner, double& worst,
                               hashref& worstpin, int step);
// The constraint derates of a gatepin's component for the table's analysis (1.0 without table).
componentderatehash_record constraint_derates(const TimingTable& table, hashref gatepin, int step);

// The endpoint rules of the required-time passes for a constrained flip-flop input `data`
// (library pin `datapin`) with clock pin `clockpin`: unclocked flip-flops leave the constrained
// set; with clock pairs the store function below, else the constraint tables, whose missing
// transitions leave the pin's flag. Lowers `worst` and records the worst endpoint in the table.
void ff_endpoint_required_times(TimingTable& table, hashref libcell, int datapin, hashref clockpin, hashref data,
                                int corner, int step, double& worst);

// ---- flip-flop checks ----------------------------------------------------------------------
// Every flip-flop's constrained inputs; the worst slack found (0 after "No constrained paths
// found."). Table state 4 once an endpoint was found.
double ff_check(TimingTable& table, int step, int corner);
double ff_setup_check(int step, int corner);
double ff_hold_check(int step, int corner);
// Multi-clock endpoint: the worst slack over the data pin's launch clocks against
// `captureclock`, writing its required times, slacks and capture record; `launchclock` gets the
// launch clock of the worst slack.
double store_worst_FF_slack_and_RAT_across_multiple_clock_domains(TimingTable& table, hashref clockpin, hashref data,
                                                                  int captureclock, int corner, int& launchclock,
                                                                  int step);
double store_worst_FF_slack_and_RAT_across_multiple_clock_domains_longest(uint64_t clockbucket, int clockslot,
                                                                          uint64_t databucket, int dataslot,
                                                                          int captureclock, int corner,
                                                                          int& launchclock, int step);
double store_worst_FF_slack_and_RAT_across_multiple_clock_domains_shortest(uint64_t clockbucket, int clockslot,
                                                                           uint64_t databucket, int dataslot,
                                                                           int captureclock, int corner,
                                                                           int& launchclock, int step);
// Marks every connected input of a sequential cell rise and fall constrained (not the clock
// network's or asynchronous pins). 1 when one was marked, else -1.
int constrain_all_connected_ff_input_gatepins_longest(int step);

// ---- top-level output ports ----------------------------------------------------------------
// Required times and slacks of the top module's output ports that carry output delays; with
// `frontier` 1 each output port is appended to the next frontier; the unconnected module ports
// always are.
void moduleports_check(TimingTable& table, hashref module, int frontier, int step);
// The same for one output port gatepin `port` (nothing without output delays); lowers `worst`.
void moduleport_required_times(TimingTable& table, hashref port, double& worst);
void moduleports_setup_check(uint64_t bucket, int slot, int frontier, int step);
void moduleports_hold_check(uint64_t bucket, int slot, int frontier, int step);
