// Summary questions to the timing tables once required times are known: the slack of a
// gatepin or a component, the total negative slack, and the worst-slack endpoint.
#pragma once

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

// The slack of a gatepin: the smaller of its rise slack (constraint bit 1) and fall slack
// (bit 2). The largest double when the table holds no required times (state 2 or lower), the
// gatepin is not a used one of the step, or it is not constrained (flag 0 or negative).
double get_gatepin_slack(const TimingTable& table, hashref g, int step);
// The component's worst slack over its input and output pins when negative, else 0. A pin whose
// rise or fall slack is missing is skipped; a pin without gatepin prints
// "ERROR: Gatepin %s does not exist." and is skipped.
double get_component_slack(const TimingTable& table, hashref component, int step);
// The total negative slack, rounded to 1e-7 ns: over the timing endpoints (flip-flop and latch
// data pins, top-level output ports; timing_endpoint_pins) that the table constrains, each
// endpoint's slack (the smaller of its constrained rise and fall slacks) when negative. An
// endpoint without a slack counts nothing. Read from the slacks as they stand, so it follows
// every incremental update and restore. The largest double after an ERROR line when the table
// holds no required times (state below 4).
double get_total_negative_slack(const TimingTable& table, int step);
// Whether the table holds the slacks of the step (a required-time pass ran on it), asked quietly.
bool table_has_slacks(const TimingTable& table, int step);
// The timing-driven engines' cost, rounded to 1e-7 ns: the negative rise and fall slacks of every
// constrained pin, summed (each violation counted once per pin of its path), as the required-time
// pass accumulated it; when none was (with a WARNING line), the same sum from the pins' required
// times and arrivals. The largest double after the same ERROR line as the total negative slack.
double get_all_pins_negative_slack(const TimingTable& table, int step);
// Finds the worst endpoint (flip-flop inputs with a positive constraint flag, then the
// top-level outputs; a missing slack is no candidate) and stores it in the table (bucket 0 when none). The corner is not used.
// 0, or -1 after "ERROR: Cannot Find Module Port Gatepin ..." (nothing stored).
int update_worstslack_gatepin(TimingTable& table, int step, int corner);

inline double get_gatepin_slack_longest(hashref g, int step) {
  return get_gatepin_slack(delaylongestgatepinhash, g, step);
}
inline double get_gatepin_slack_shortest(hashref g, int step) {
  return get_gatepin_slack(delayshortestgatepinhash, g, step);
}
inline double get_component_slack_longest(hashref component, int step) {
  return get_component_slack(delaylongestgatepinhash, component, step);
}
inline double get_total_negative_slack_longest(int step) {
  return get_total_negative_slack(delaylongestgatepinhash, step);
}
inline double get_total_negative_slack_shortest(int step) {
  return get_total_negative_slack(delayshortestgatepinhash, step);
}
inline double get_all_pins_negative_slack_longest(int step) {
  return get_all_pins_negative_slack(delaylongestgatepinhash, step);
}
