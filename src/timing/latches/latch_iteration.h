// Latch timing by iteration to a fixed point over the latch graph: each sweep recomputes every
// latch's latest departure from its latest arrival and, for each latch whose departure changed,
// re-times the paths from its outputs to the latches it reaches and raises their latest
// arrivals. A latch still changing in the last allowed sweep is flagged as a data error.
//
// Every iteration sets ICVactive while it runs and leaves it 0 (and the overwrite mode 3) on
// every exit. Results: 0 done; -1 ended at an unresolvable latch, pin or missing clocks (its
// ERROR line printed); -2 ended at a data overrun.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct latch_record;

// Queues every output of a latch for the incremental update with an arrival that cannot stay,
// so that the update re-times it (from the latch's departures while ICVactive is 1). The
// outputs queued; a missing one is warned of and passed over.
std::vector<hashref> queue_latch_outputs(const latch_record& l, int step);

// One connection, launching latch A to capturing latch B: A's outputs re-timed from its
// departures, B's latest arrivals raised (keep_larger 1) or overwritten (0) by the arrival at
// its data pin, the connection's maximum delays stored, and the setup table rolled back.
int update_latch_latest_arrival_time_ICV(uint64_t abucket, int aslot, uint64_t bbucket, int bslot, int keep_larger,
                                         int corner, int step);
// The exact iteration: at most latchhashsize + 1 sweeps, one re-timing per connection.
int update_latchgraph_delay_values_ICV(int corner, int step);
// The fast iteration: at most clocksnum squared sweeps, one pass per clock with one re-timing
// for all changed latches of that clock.
int update_latchgraph_delay_values_fast_ICV(int corner, int step);
