// Saved timing values of gatepins, so that a rejected tentative change (a cell moved, resized,
// a transient injected) can be rolled back exactly. Two forms:
//   - a store per analysis, one optional saved record per gatepin: whoever overwrites a pin
//     during an incremental update saves it first, and only the first save after a reset is
//     kept, so the store holds the values from before the change. The saved pins are listed in
//     save order, so that a restore and a reset cost what the change touched, not the design;
//   - a caller-owned list of saved records (setup table only), restored by the caller.
// The store form keeps a pin's arc delays too: the required times of its cell's inputs are
// derived from them, so a roll-back that left the tried ones would skew later updates; and, once
// data are timed per clock, the pin's clock-domain record (arrivals per launch clock, required
// references per capture clock), which the updates rewrite beside the table. The constraint
// record and RC network of a pin are never saved.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "timing/graph/clock_domains.h"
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
  uint32_t arcdelays_first = 0, arcdelays_count = 0;  // the store form only: its saved arc delays
};

// A saved pin's clock-domain record as it was; `present` false: the pin had none.
struct saved_clockdomains {
  hashref gatepin;
  bool present = false;
  gatepinclockdomainhash_record record;
};

class IncrementalRestoreStore : public SideRecords<incrementalrestorehash_record> {
 public:
  using SideRecords<incrementalrestorehash_record>::SideRecords;
  // The pins saved since the last reset, in save order.
  const std::vector<hashref>& saved() const { return saved_; }
  // Rise and fall of each saved arc delay side by side; records point into it.
  std::vector<double>& arcdelays() { return arcdelays_; }
  // The clock-domain records of the saved pins, in save order (store form, per-clock timing).
  std::vector<saved_clockdomains>& clockdomains() { return clockdomains_; }
  // Lists a newly saved pin.
  void note_saved(hashref g) { saved_.push_back(g); }
  // Drops every saved record; what was saved since the last reset is erased one by one, so a
  // small change costs little in a large design.
  void reset();
  void clear();

 private:
  std::vector<hashref> saved_;
  std::vector<double> arcdelays_;
  std::vector<saved_clockdomains> clockdomains_;
};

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
// Writes every saved record back into the table (the records stay): values, slacks, edge
// flags, fan-out counters, arc delays and clock-domain records as they were, keeping the table's
// sum of the constrained pins' negative slacks up to date.
// -1 after "ERROR: Incremental Update Restoring Mechanism NOT Allocated!" without a store.
int restore_delaygatepinhash_values(TimingTable& table, int step);
// The latch-graph roll-back: pins of sequential cells are skipped; the others get their saved
// values back (no slacks, negative-slack sum, wirelength, arc delays or successor links), lose their
// predecessor links and have their fan-out counters zeroed. -1 without a store, as above.
int restore_delaygatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(TimingTable& table, int step);

// List form, setup table: appends a copy of every field of the gatepin's record (slacks and
// edge flags included) to the caller's list.
void incrementalrestore_longest_queue_insert(std::vector<incrementalrestorehash_record>& list, hashref g);
// Writes the records back verbatim into the setup table, position by position up to the 0
// bucket that ends the gatepin list (or the end of either list); no slack is recomputed and
// the pins' negative-slack sum is not touched. Returns 0.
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
