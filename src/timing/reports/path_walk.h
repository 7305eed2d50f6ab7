// The backward path walk: how the path readers follow a timing path from a gatepin back to its
// start through the previous links of a timing table, keeping the transition being followed.
#pragma once

#include "netlist/keyed_table.h"
#include "timing/graph/timing_tables.h"

struct path_walk_step {
  hashref next;  // bucket 0: the path starts here
  bool rise;     // the transition followed at `next`
};

// One step back from g, followed on `rise`: an inverting arrival (the marker of that edge set)
// continues on the other edge of its own link, any other on the same edge through the other
// edge's link.
inline path_walk_step step_back_along_path(const TimingTable& table, hashref g, bool rise) {
  const delaygatepinhash_record& r = table[g];
  if (rise) return r.rise_from_fall == 1 ? path_walk_step{r.previous_rise_gatepin, false}
                                         : path_walk_step{r.previous_fall_gatepin, true};
  return r.fall_from_rise == 1 ? path_walk_step{r.previous_fall_gatepin, true}
                               : path_walk_step{r.previous_rise_gatepin, false};
}

// The clock edge a storage cell's pin continues on: 1 rise, 0 fall (its first rising_edge or
// falling_edge timing group at the first corner); -1 for a pin of any other cell or without one.
int storage_pin_clock_edge(hashref g, int step);

// The edge a setup path into g starts on: rise when its rise slack (RAT - AT) is the worse one;
// equal slacks start on fall.
inline bool setup_start_rise(const TimingTable& table, hashref g) {
  const delaygatepinhash_record& r = table[g];
  return (r.fall_RAT - r.fall_arrival) > (r.rise_RAT - r.rise_arrival);
}
