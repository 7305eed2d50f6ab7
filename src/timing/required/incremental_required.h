// Incremental required-time updates after a local change: the pins listed in the required-time
// queue of the analysis (by the incremental arrival updates or the constraint edits) get their
// required times again, and with `propagate` the change is carried backwards through their
// fan-in until a pin's required times come out as before. Slacks, the pins' negative-slack sum
// and the worst endpoint follow; with `save` every pin is kept in the restore store first.
#pragma once

#include <cstdint>

class TimingTable;

// Levelised form: pins in buckets by inverse level (of the last full pass), each bucket walked
// once from the endpoints back, so that a pin is recomputed once, after everything between it
// and the endpoints. A pin whose inverse level is below the bucket being walked is treated in
// that bucket; one beyond the last level goes to the last bucket. Returns 0, or -1 when a
// driver's gatepin is missing (the analysis is then discarded). The queue is emptied and the
// table left in state 4.
int incremental_update_RAT_levelised(TimingTable& table, int step, int corner, int propagate, uint8_t save);
void incremental_update_RAT_levelised_longest(int step, int corner, int propagate, uint8_t save);
void incremental_update_RAT_levelised_shortest(int step, int corner, int propagate, uint8_t save);

// Sorted form: the queued pins by descending level, each seeded as above and, with
// `propagate`, followed by one backward walk in waves from them all (a pin is taken again when
// a later change reaches it), the pins' negative-slack sum corrected pin by pin. Pins queued during the
// seeding are left for a later call. Returns as the levelised form.
int incremental_update_RAT_TopoSort(TimingTable& table, int step, int corner, int propagate, uint8_t save);
void incremental_update_RAT_longest_TopoSort(int step, int corner, int propagate, uint8_t save);
void incremental_update_RAT_shortest_TopoSort(int step, int corner, int propagate, uint8_t save);
// Queue-driven form: as the sorted form, without the negative-slack-sum accounting.
int incremental_update_RAT(TimingTable& table, int step, int corner, int propagate, uint8_t save);
void incremental_update_RAT_longest(int step, int corner, int propagate, uint8_t save);
void incremental_update_RAT_shortest(int step, int corner, int propagate, uint8_t save);
