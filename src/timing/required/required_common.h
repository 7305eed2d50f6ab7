// What the required-time engines share: the two transitions, the comparisons that differ
// between the setup and the hold analysis, and the clock-pair edge lookup with its messages.
#pragma once

#include <cfloat>
#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

namespace required {

enum transition { RISE = 0, FALL = 1 };
inline int bit(int t) { return t == RISE ? CONSTRAINT_RISE : CONSTRAINT_FALL; }

inline double& RAT(delaygatepinhash_record& r, int t) { return t == RISE ? r.rise_RAT : r.fall_RAT; }
inline double RAT(const delaygatepinhash_record& r, int t) { return t == RISE ? r.rise_RAT : r.fall_RAT; }
inline double& slack(delaygatepinhash_record& r, int t) { return t == RISE ? r.rise_slack : r.fall_slack; }
inline double slack(const delaygatepinhash_record& r, int t) { return t == RISE ? r.rise_slack : r.fall_slack; }
inline double arrival(const delaygatepinhash_record& r, int t) { return t == RISE ? r.rise_arrival : r.fall_arrival; }
inline double transition_time(const delaygatepinhash_record& r, int t) {
  return t == RISE ? r.rise_transition : r.fall_transition;
}
inline packed_hashref& next(delaygatepinhash_record& r, int t) { return t == RISE ? r.next_rise_gatepin : r.next_fall_gatepin; }
inline packed_hashref& previous(delaygatepinhash_record& r, int t) {
  return t == RISE ? r.previous_rise_gatepin : r.previous_fall_gatepin;
}

// Setup keeps the smallest required time, hold the largest: true when `candidate` is strictly
// tighter than `current`.
inline bool tighter(bool longest, double candidate, double current) {
  return longest ? candidate < current : candidate > current;
}
// The slack of a required time against an arrival: RAT - AT for setup, AT - RAT for hold.
inline double slack_of(bool longest, double rat, double at) { return longest ? rat - at : at - rat; }

// A capture clock's reference (clock_domains.h) taken from one more path: the required time is
// the capture edge less the reference for setup and plus it for hold, so the larger reference is
// the tighter in both analyses. `none` (the table's marker) is no reference; a candidate of none
// changes nothing.
inline void tighten_reference(double& ref, double candidate, double none) {
  if (candidate == none) return;
  if (ref == none || candidate > ref) ref = candidate;
}

// Clock pairs are told apart only with two or more clocks outside the latch iteration.
bool clock_pairs();

// The launch and capture edge times of a (capture, launch) clock pair in the relation of the
// analysis (longest: setup, else hold); both the largest double after the index message when an
// index lies outside the clock list or there is no pair table.
void pair_edges(long capture, long launch, bool longest, double& captureedge, double& launchedge);
// The same for a given edge of each clock (clock_edge_class: the first rising or the first falling
// edge of the clock's waveform): a flip-flop clocked on the falling edge captures on the capture
// clock's falling edge. Two rising edges are the pair above.
void pair_edges(long capture, int captureedge_class, long launch, int launchedge_class, bool longest,
                double& captureedge, double& launchedge);

// Adds the negative slacks of the flagged transitions of a pin to the table's sum over all
// constrained pins (sign -1 takes them out). Nothing while the sum is not computed.
void count_negative_slacks(TimingTable& table, const delaygatepinhash_record& r, int flag, int sign);

}  // namespace required
