// Clock domains of gatepins: per gatepin, the clocks that launch the data arriving there (with
// the arrival per launch clock) and the clocks that capture it (with a required-time
// reference per capture clock). One table for the program, shaped like the gatepin table of
// the flow step it was built for; a gatepin without clock domains has no record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

class TimingTable;

// The capture side of one analysis: the clocks that capture the data behind a gatepin, with a
// required-time reference per capture clock's edge.
struct clock_capture_side {
  std::vector<int32_t> captureclocks;
  std::vector<double> RATreferencerise;  // per capture clock
  std::vector<double> RATreferencefall;
  // Per capture clock: the edge of it the reference is from (clock_edge_class, 0 the first
  // rising edge, 1 the first falling one). A clock that captures on both edges behind a pin has
  // an entry for each.
  std::vector<uint8_t> captureedges;
  int capturecount() const { return int(captureclocks.size()); }
  // The edge of capture entry i (the rising one for an entry made without an edge).
  int capture_edge(int i) const { return size_t(i) < captureedges.size() ? captureedges[size_t(i)] : 0; }
  // The entry of a capture clock's edge, or -1.
  int capture_entry(int clock, int edge) const;
  // The entry of a capture clock's edge, made with both references at `none` when there is none.
  int add_capture(int clock, int edge, double none);
  void clear_capture();
};

// A capture side kept out of the record until it is written (copied with the record).
class held_capture_side {
 public:
  held_capture_side() = default;
  held_capture_side(const held_capture_side& o) : side_(o.side_ ? new clock_capture_side(*o.side_) : nullptr) {}
  held_capture_side(held_capture_side&&) noexcept = default;
  held_capture_side& operator=(const held_capture_side& o) {
    if (this != &o) side_.reset(o.side_ ? new clock_capture_side(*o.side_) : nullptr);
    return *this;
  }
  held_capture_side& operator=(held_capture_side&&) noexcept = default;
  const clock_capture_side* get() const { return side_.get(); }
  clock_capture_side& make() {
    if (!side_) side_.reset(new clock_capture_side);
    return *side_;
  }
  void reset() { side_.reset(); }

 private:
  std::unique_ptr<clock_capture_side> side_;
};

bool table_is_longest(const TimingTable& table);

struct gatepinclockdomainhash_record {
  std::vector<int32_t> launchclocks;  // clock indices, no duplicates, in insertion order
  std::vector<double> delayrise;      // per launch clock: arrival from that clock's launching edge
  std::vector<double> delayfall;
  double worsecdcslackarrivalrise = 0.0;  // at an endpoint: the arrival that gave the worst slack
  double worsecdcslackarrivalfall = 0.0;
  // The capture sides of the setup and the hold analysis: each analysis' checks and
  // required-time passes make and read their own, so that an update of one reads none of the
  // references the other left at the end points it does not check again. The hold side is made
  // when first written: a pin of a one-clock design (the clock network's) has none.
  clock_capture_side setupcapture;
  held_capture_side holdcapture;
  int launchcount() const { return int(launchclocks.size()); }
  clock_capture_side& capture(const TimingTable& table) { return capture_of(table_is_longest(table)); }
  const clock_capture_side& capture(const TimingTable& table) const { return capture_of(table_is_longest(table)); }
  clock_capture_side& capture_of(bool longest);
  const clock_capture_side& capture_of(bool longest) const;
  // The side the reports show: the setup analysis', else the hold one's.
  const clock_capture_side& shown_capture() const {
    return setupcapture.capturecount() > 0 ? setupcapture : capture_of(false);
  }
  // Both analyses' capture sides.
  void clear_capture();
};

extern SideRecords<gatepinclockdomainhash_record> gatepinclockdomainhash;

// Releases an existing table and builds an empty one for the step's gatepins.
void init_gatepinclockdomainhash(int step);
// Releases every record and the table; nothing without a table.
void clear_gatepinclockdomainhash(int step);
// Before a new timing run: clock-tree pins keep their records; every other pin loses its
// capture side, and its launch side too unless it is a top-level input (whose launch clocks come
// from input delays) or, when `resetting` (the table whose reset this follows) keeps its clock
// network's timing, a pin the clock network feeds. Run by the timing-table resets.
void reset_gatepinclockdomainhash(int step, const TimingTable* resetting = nullptr);
// Adds a launch clock (with zero delays) to a gatepin, building the table and the record when
// needed; a new launch clock empties the record's capture side. Nothing for a clock already there.
void insert_clock_domain_to_gatepin(hashref g, int clock, int step);
// Adds every launch clock of `from` to `to`; nothing when `from` has no record.
void extend_clock_domains_from_gatepin_to_gatepin(hashref from, hashref to, int step);
// 1 when the clock launches data at the gatepin, else -1 (also without table or record).
int check_clock_domain_exists_in_gatepin(hashref g, int clock);
// The clock's position among the gatepin's launch clocks (selector 0) or capture clocks
// (selector 1); -1 when absent, without table or record, or for another selector.
int get_clock_index_from_gatepin_clockdomainhash(hashref g, int clock, int selector);
// The gatepin's record, or nullptr.
gatepinclockdomainhash_record* get_gatepin_clockdomains(hashref g);
void dump_gatepinclockdomainhash(int step);
// One gatepin's record: its launch clocks with their delays, the capture clocks with their
// references, each pair's edges and the worst CDC arrivals, then a divider; a clock index outside
// the list is named `unknownclock`.
void print_gatepin_clock_domains(const gatepinclockdomainhash_record& r, const char* unknownclock);
void dump_component_pins_clock_domains(int step);
