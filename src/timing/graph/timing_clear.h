// Releasing the timing data: what belongs to the design of one flow step goes with that
// design; everything goes when all timing data are cleared.
#pragma once

// Releases the timing tables and the side tables built for `step` (with everything kept beside
// them: queues, path lists, clock domains, derates, restore stores, the latch graph), the
// clocks defined on its gatepins, and the state kept for one design whatever its step (the
// traversal frontiers, the event graph, the asynchronous modules). Harmless when nothing was
// built, and when called again.
void clear_timing_designdata(int step);
// Releases every timing table, side table and clock, whatever step they were built for.
void clear_all_timing_data();
