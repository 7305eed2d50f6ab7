// Saved timing values of gatepins, so that a rejected tentative change (a cell moved, resized,
// a transient injected) can be rolled back exactly. Two forms:
//   - a store per analysis, one optional saved record per gatepin: whoever overwrites a pin
//     during an incremental update saves it first, and only the first save after a reset is
//     kept, so the store holds the values from before the change;
//   - a caller-owned list of saved records (setup table only), restored by the caller.
// The constraint record, RC network and arc delays of a pin are never saved.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "timing/graph/timing_tables.h"

struct incrementalrestorehash_record {
  double rise_RAT = 0.0, fall_RAT = 0.0;
  double rise_slack = 0.0, fall_slack = 0.0;  // the list form only
  double rise_transition = 0.0, fall_transition = 0.0;
  double rise_arrival = 0.0, fall_arrival = 0.0;
  int32_t rise_from_fall = 0, fall_from_rise = 0;  // the list form only
  double total_load = 0.0, rise_load = 0.0, fall_load = 0.0;
  int32_t constraint_flag = 0;
  char constant_value = 0;
  int32_t false_path_bits = 0;
  gatepinref previous_rise_gatepin, previous_fall_gatepin;
  int32_t processed_fanouts = 0, fanout_count = 0;
  gatepinref next_rise_gatepin, next_fall_gatepin;
  double net_hpwl = 0.0;
};

using IncrementalRestoreStore = SideRecords<incrementalrestorehash_record>;
extern IncrementalRestoreStore incrementalrestorehashlongest;   // for delaylongestgatepinhash
extern IncrementalRestoreStore incrementalrestorehashshortest;  // for delayshortestgatepinhash

// The store of a timing table's analysis.
inline IncrementalRestoreStore& restore_store(const TimingTable& table) {
  return table.longest() ? incrementalrestorehashlongest : incrementalrestorehashshortest;
}

// (Re)builds the store empty for the step's gatepins.
void init_incrementalrestorehash(IncrementalRestoreStore& store, int step);
// Releases the store; nothing without one.
void clear_incrementalrestorehash(IncrementalRestoreStore& store);
// Drops every saved record, keeping the store; nothing without one.
void reset_incrementalrestorehash(IncrementalRestoreStore& store);
// Saves a used gatepin's values from the table, once: a pin already saved keeps its record.
// Builds the store for the step when it has none (or has one of another step).
void save_gatepin_in_incrementalrestorehash(const TimingTable& table, hashref g, int step);
// Writes every saved record back into the table (the records stay), recomputing each pin's
// slacks from the restored values and keeping the table's total negative slack the sum of
// the constrained pins' negative slacks. The fan-out counters are left as they are.
// -1 after "ERROR: Incremental Update Restoring Mechanism NOT Allocated!" without a store.
int restore_delaygatepinhash_values(TimingTable& table, int step);
// The latch-graph roll-back: pins of sequential cells are skipped; the others get their saved
// values back (no slacks, TNS, wirelength or successor links), lose their predecessor links
// and have their fan-out counters zeroed. -1 without a store, as above.
int restore_delaygatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(TimingTable& table, int step);

// List form, setup table: appends a copy of every field of the gatepin's record (slacks and
// edge flags included) to the caller's list.
void incrementalrestore_longest_queue_insert(std::vector<incrementalrestorehash_record>& list, hashref g);
// Writes the records back verbatim into the setup table, position by position up to the 0
// bucket that ends the gatepin list (or the end of either list); no slack is recomputed and
// TNS is not touched. Returns 0.
int restore_gatepins_timing_values_longest(const hashref_list& gatepins,
                                           const std::vector<incrementalrestorehash_record>& list);
// Prints one saved record.
void dump_incrementalrestorevalues(hashref g, int step, const incrementalrestorehash_record& r);

inline void init_incrementalrestorehashlongest(int step) { init_incrementalrestorehash(incrementalrestorehashlongest, step); }
inline void init_incrementalrestorehashshortest(int step) {
  init_incrementalrestorehash(incrementalrestorehashshortest, step);
}
inline void clear_incrementalrestorehashlongest(int) { clear_incrementalrestorehash(incrementalrestorehashlongest); }
inline void clear_incrementalrestorehashshortest(int) { clear_incrementalrestorehash(incrementalrestorehashshortest); }
inline void reset_incrementalrestorehashlongest(int) { reset_incrementalrestorehash(incrementalrestorehashlongest); }
inline void reset_incrementalrestorehashshortest(int) { reset_incrementalrestorehash(incrementalrestorehashshortest); }
inline void save_gatepin_in_incrementalrestorehashlongest(hashref g, int step) {
  save_gatepin_in_incrementalrestorehash(delaylongestgatepinhash, g, step);
}
inline void save_gatepin_in_incrementalrestorehashshortest(hashref g, int step) {
  save_gatepin_in_incrementalrestorehash(delayshortestgatepinhash, g, step);
}
inline int restore_delaylongestgatepinhash_values(int step) {
  return restore_delaygatepinhash_values(delaylongestgatepinhash, step);
}
inline int restore_delayshortestgatepinhash_values(int step) {
  return restore_delaygatepinhash_values(delayshortestgatepinhash, step);
}
inline int restore_delaylongestgatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(int step) {
  return restore_delaygatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(delaylongestgatepinhash, step);
}
inline int restore_delayshortestgatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(int step) {
  return restore_delaygatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(delayshortestgatepinhash,
                                                                                          step);
}
