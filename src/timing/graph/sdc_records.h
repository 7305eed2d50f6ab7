// The user constraints of one gatepin in one analysis (input transitions, loads, output delays
// with their clocks, uncertainties) and its positions in the incremental queues: a small
// record hung from the pin's timing record, made on first need. `annotated` decides what a
// timing reset keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "netlist/tables/keyed_table.h"

class TimingTable;

struct gatepin_sdc_record {
  double wire_load = 0.0;  // set_load -wire_load, pF
  double pin_load = 0.0;   // set_load -pin_load, pF
  int32_t rise_clock_index = -1;  // clock constraining the rise output delay; -1 none
  int32_t fall_clock_index = -1;
  int32_t rise_clock_falling_index = -1;
  int32_t fall_clock_falling_index = -1;
  int32_t level_sensitive = 0;
  int32_t delay_queue_index = -1;  // position in the analysis's delay queue; -1 not queued
  int32_t RAT_queue_index = -1;    // position in the analysis's required-time queue; -1 not queued
  uint8_t annotated = 0;  // 1: user constraints that a timing reset keeps
  // The edges (CONSTRAINT_RISE, CONSTRAINT_FALL) an input or output delay constrains: the pin's
  // flag as the constraint gave it, which the timing passes may have cleared since.
  uint8_t delay_edges = 0;
  double rise_uncertainty = 0.0;  // relative: values are scaled by 1 + uncertainty
  double fall_uncertainty = 0.0;
  double rise_output_delay = 0.0;  // ns; stored negated in the hold table
  double fall_output_delay = 0.0;
};

// The constraints of a pin: an owning 4-byte handle into the pool of these records, which every
// timing table shares and keeps for the few pins that have constraints (TimingTable::sdc). It
// behaves as a unique pointer: empty until made, moved not copied, its record released with
// reset() or with the handle. The records never move while others are made. Making and
// releasing may run on several threads.
class sdc_handle {
 public:
  sdc_handle() = default;
  sdc_handle(const sdc_handle&) = delete;
  sdc_handle& operator=(const sdc_handle&) = delete;
  sdc_handle(sdc_handle&& o) noexcept : index_(o.index_) { o.index_ = 0; }
  sdc_handle& operator=(sdc_handle&& o) noexcept {
    if (this != &o) {
      reset();
      index_ = o.index_;
      o.index_ = 0;
    }
    return *this;
  }
  ~sdc_handle() { reset(); }

  explicit operator bool() const { return index_ != 0; }
  friend bool operator==(const sdc_handle& h, std::nullptr_t) { return !h; }
  friend bool operator!=(const sdc_handle& h, std::nullptr_t) { return bool(h); }
  friend bool operator==(std::nullptr_t, const sdc_handle& h) { return !h; }
  friend bool operator!=(std::nullptr_t, const sdc_handle& h) { return bool(h); }
  gatepin_sdc_record* get() const { return index_ ? &record(index_) : nullptr; }
  gatepin_sdc_record* operator->() const { return get(); }
  gatepin_sdc_record& operator*() const { return record(index_); }
  // Holds a new record with the defaults (the one held before is released).
  void make();
  void reset() {
    if (index_) release();
  }

  // The pool: chunks of CHUNK records, made as needed and kept for reuse.
  static constexpr uint32_t CHUNKBITS = 12, CHUNK = 1u << CHUNKBITS, CHUNKS = 1u << 16;

 private:
  static gatepin_sdc_record& record(uint32_t index) {
    const uint32_t k = index - 1;
    return chunks_[k >> CHUNKBITS][k & (CHUNK - 1)];
  }
  void release();

  static gatepin_sdc_record* chunks_[CHUNKS];
  uint32_t index_ = 0;  // 0: none; else the record's number in the pool plus one
};
static_assert(sizeof(sdc_handle) == 4, "the handle takes the room of an index");

// Each operation works on a gatepin of an existing table and returns 0, or -1 (doing nothing)
// when the table does not exist or the hashref lies outside it. Stores overwrite; values are
// not checked here (the commands check them).

// The pin's record, made with the defaults when it has none; nullptr as above.
gatepin_sdc_record* init_gatepin_SDC(TimingTable& table, hashref g);
// Releases the pin's record, if any.
void clear_gatepin_SDC(TimingTable& table, hashref g);
int insert_gatepin_SDC_wireload(TimingTable& table, hashref g, double value);
int insert_gatepin_SDC_pinload(TimingTable& table, hashref g, double value);
// Input transitions (ns) of a pin: stored in the timing record, the pin marked annotated.
int insert_delaygatepinhash_rise_transition(TimingTable& table, hashref g, double value);
int insert_delaygatepinhash_fall_transition(TimingTable& table, hashref g, double value);

// The setup (longest) and hold (shortest) twins.
gatepin_sdc_record* init_gatepin_SDC_longest(hashref g);
gatepin_sdc_record* init_gatepin_SDC_shortest(hashref g);
void clear_gatepin_SDC_longest(hashref g);
void clear_gatepin_SDC_shortest(hashref g);
int insert_gatepin_SDC_wireload_longest(hashref g, double value);
int insert_gatepin_SDC_wireload_shortest(hashref g, double value);
int insert_gatepin_SDC_pinload_longest(hashref g, double value);
int insert_gatepin_SDC_pinload_shortest(hashref g, double value);
int insert_delaylongestgatepinhash_rise_transition(hashref g, double value);
int insert_delaylongestgatepinhash_fall_transition(hashref g, double value);
int insert_delayshortestgatepinhash_rise_transition(hashref g, double value);
int insert_delayshortestgatepinhash_fall_transition(hashref g, double value);
