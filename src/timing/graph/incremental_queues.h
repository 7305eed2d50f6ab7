// Incremental update queues: after a local change the gatepins whose arrival times (delay queue)
// or required times (RAT queue) must be recomputed are queued with flags saying what is dirty,
// sorted by logic level and consumed by the incremental engines. Each analysis has one queue of
// each kind. A gatepin is in a queue at most once: its constraint record in the table of the
// same analysis holds its position there (or -1), and every operation keeps the two in step.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

class TimingTable;

struct delayincrementalqueue_record {
  hashref gatepin;
  int rise_delay_dirty = 0;  // 1: the rise arrival has to be recomputed
  int fall_delay_dirty = 0;
  int rise_transition_dirty = 0;
  int fall_transition_dirty = 0;
  int capacitance_dirty = 0;  // 1: the load has to be recomputed
};
using incremental_queue = std::vector<delayincrementalqueue_record>;  // count = size()

extern incremental_queue delayincrementalqueuelongest;
extern incremental_queue RATincrementalqueuelongest;
extern incremental_queue delayincrementalqueueshortest;
extern incremental_queue RATincrementalqueueshortest;
// The gatepins whose constraint records a queue insertion created (the records belong to the
// timing table; the list only names them).
extern std::vector<hashref> incrementalallocmemorylongest;
extern std::vector<hashref> incrementalallocmemoryshortest;

// The queues of a table's analysis.
incremental_queue& delay_incremental_queue(const TimingTable& table);
incremental_queue& RAT_incremental_queue(const TimingTable& table);
std::vector<hashref>& incremental_alloc_memory(const TimingTable& table);

// Queues the pins whose arrival times a change at `gatepin` affects: a cell input queues the
// outputs of its cell (library order), anything else itself. Each flag is -1 (leave the entry's
// flag as it is) or the value to store; `annotated` is -1 or the value for a new entry's record.
// 0, or -1 after an ERROR line (nothing queued) or without a table of this step.
int insert_delay_incremental_queue_element(TimingTable& table, hashref gatepin, int risedelaydirty, int falldelaydirty,
                                           int risetransitiondirty, int falltransitiondirty, int capacitancedirty,
                                           int annotated, int step);
// The same for required times: a cell output queues the inputs of its cell, anything else itself.
int insert_RAT_incremental_queue_element(TimingTable& table, hashref gatepin, int risedelaydirty, int falldelaydirty,
                                         int risetransitiondirty, int falltransitiondirty, int capacitancedirty,
                                         int step);
// Sorts entries first..last (inclusive) by ascending level in the level table of the analysis
// (equal levels keep their order), then rewrites every moved pin's queue position.
void sort_delay_incremental_queue(TimingTable& table, uint64_t first, uint64_t last);
void sort_RAT_incremental_queue(TimingTable& table, uint64_t first, uint64_t last);
// Empty a queue; the queued pins' positions become -1.
void clear_delay_incremental_update_queue(TimingTable& table);
void clear_RAT_incremental_update_queue(TimingTable& table);
// Takes a gatepin out of both queues of the table's analysis (the entries behind it move up).
void drop_gatepin_from_incremental_queues(TimingTable& table, hashref gatepin);
// Releases the list of created records (the records stay with their pins).
void clear_incremental_temp_memory(TimingTable& table);
void dump_delay_incremental_queue(const TimingTable& table, int step);
void dump_RAT_incremental_queue(const TimingTable& table, int step);

// ---- the named twins ----------------------------------------------------------------------
int insert_delay_incremental_queue_element_longest(uint64_t bucket, int slot, int risedelaydirty, int falldelaydirty,
                                                   int risetransitiondirty, int falltransitiondirty,
                                                   int capacitancedirty, int annotated, int step);
int insert_delay_incremental_queue_element_shortest(uint64_t bucket, int slot, int risedelaydirty, int falldelaydirty,
                                                    int risetransitiondirty, int falltransitiondirty,
                                                    int capacitancedirty, int annotated, int step);
int insert_RAT_incremental_queue_element_longest(uint64_t bucket, int slot, int risedelaydirty, int falldelaydirty,
                                                 int risetransitiondirty, int falltransitiondirty, int capacitancedirty,
                                                 int step);
int insert_RAT_incremental_queue_element_shortest(uint64_t bucket, int slot, int risedelaydirty, int falldelaydirty,
                                                  int risetransitiondirty, int falltransitiondirty,
                                                  int capacitancedirty, int step);
void quicksort_delay_incremental_queue_longest(uint64_t first, uint64_t last);
void quicksort_delay_incremental_queue_shortest(uint64_t first, uint64_t last);
void quicksort_RAT_incremental_queue_longest(uint64_t first, uint64_t last);
void quicksort_RAT_incremental_queue_shortest(uint64_t first, uint64_t last);
void clear_delay_incremental_update_queue_longest(int step);
void clear_delay_incremental_update_queue_shortest(int step);
void clear_RAT_incremental_update_queue_longest();
void clear_RAT_incremental_update_queue_shortest();
void clear_incremental_temp_memory_longest();
void clear_incremental_temp_memory_shortest();
void dump_delay_incremental_queue_longest(int step);
void dump_delay_incremental_queue_shortest(int step);
void dump_RAT_incremental_queue_longest(int step);
void dump_RAT_incremental_queue_shortest(int step);
