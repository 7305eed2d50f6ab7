// Clock domains of gatepins: per gatepin, the clocks that launch the data arriving there (with
// the arrival per launch clock) and the clocks that capture it (with a required-time
// reference per capture clock). One table for the program, shaped like the gatepin table of
// the flow step it was built for; a gatepin without clock domains has no record.
#pragma once

#include <algorithm>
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

// An analysis' arrivals per launch entry kept with the entries they belong to (clock and
// LAUNCH_ bits), so that they outlive a new list of entries another analysis makes.
struct kept_launch_arrivals {
  std::vector<int32_t> clocks;
  std::vector<uint8_t> bits;  // empty, or one per entry
  std::vector<double> rise, fall;
  // The entry of a clock and edge (LAUNCH_FALLING_EDGE of bits), or -1.
  int entry(int32_t clock, uint8_t edgebit) const;
};

// What a record keeps out of itself until it is written (copied with the record): the hold
// analysis' capture side, the analyses' arrivals kept apart from the launch entries (the hold
// analysis' always, the setup one's while another analysis remakes the entries), and the launch
// edges of a pin whose launch entries need them.
class held_capture_side {
 public:
  held_capture_side() = default;
  held_capture_side(const held_capture_side& o) : held_(o.held_ ? new held(*o.held_) : nullptr) {}
  held_capture_side(held_capture_side&&) noexcept = default;
  held_capture_side& operator=(const held_capture_side& o) {
    if (this != &o) held_.reset(o.held_ ? new held(*o.held_) : nullptr);
    return *this;
  }
  held_capture_side& operator=(held_capture_side&&) noexcept = default;
  // The capture side, or nullptr before it is made.
  const clock_capture_side* get() const { return held_ && held_->made ? &held_->side : nullptr; }
  clock_capture_side& make() {
    if (!held_) held_.reset(new held);
    held_->made = true;
    return held_->side;
  }
  // Releases the capture side (the launch edges and kept arrivals stay).
  void reset() {
    if (!held_) return;
    if (held_->edges.empty() && !held_->kept[0] && !held_->kept[1]) {
      held_.reset();
    } else {
      held_->side = clock_capture_side();
      held_->made = false;
    }
  }
  // The launch edges, empty when none are kept.
  const std::vector<uint8_t>& edges() const {
    static const std::vector<uint8_t> none;
    return held_ ? held_->edges : none;
  }
  std::vector<uint8_t>& make_edges() {
    if (!held_) held_.reset(new held);
    return held_->edges;
  }
  void clear_edges() {
    if (!held_) return;
    if (!held_->made && !held_->kept[0] && !held_->kept[1])
      held_.reset();
    else
      std::vector<uint8_t>().swap(held_->edges);
  }
  // An analysis' (longest: setup) kept arrivals, or nullptr.
  const kept_launch_arrivals* kept(bool longest) const {
    return held_ && held_->kept[longest ? 1 : 0] ? &held_->arrivals[longest ? 1 : 0] : nullptr;
  }
  kept_launch_arrivals& make_kept(bool longest) {
    if (!held_) held_.reset(new held);
    held_->kept[longest ? 1 : 0] = true;
    return held_->arrivals[longest ? 1 : 0];
  }
  void clear_kept(bool longest) {
    if (!held_ || !held_->kept[longest ? 1 : 0]) return;
    held_->kept[longest ? 1 : 0] = false;
    held_->arrivals[longest ? 1 : 0] = kept_launch_arrivals();
    if (!held_->made && held_->edges.empty() && !held_->kept[0] && !held_->kept[1]) held_.reset();
  }

 private:
  struct held {
    clock_capture_side side;
    bool made = false;
    bool kept[2] = {false, false};  // hold, setup
    std::vector<uint8_t> edges;
    kept_launch_arrivals arrivals[2];
  };
  std::unique_ptr<held> held_;
};

bool table_is_longest(const TimingTable& table);

// Bits of a launch entry's edge: data of the entry reach the pin's rise, its fall; the entry is
// its clock's first falling edge (else its first rising one).
enum : uint8_t { LAUNCH_RISE_KNOWN = 1, LAUNCH_FALL_KNOWN = 2, LAUNCH_FALLING_EDGE = 4 };

struct gatepinclockdomainhash_record {
  std::vector<int32_t> launchclocks;  // clock indices, no duplicates, in insertion order
  // Per launch clock: the setup analysis' arrival from that clock's launching edge. The hold
  // analysis keeps its own apart (launch_arrival), made when it first writes one; read before,
  // they are the setup ones.
  std::vector<double> delayrise;
  std::vector<double> delayfall;
  double worsecdcslackarrivalrise = 0.0;  // at an endpoint: the arrival that gave the worst slack
  double worsecdcslackarrivalfall = 0.0;
  // The capture sides of the setup and the hold analysis: each analysis' checks and
  // required-time passes make and read their own, so that an update of one reads none of the
  // references the other left at the end points it does not check again. The hold side is made
  // when first written: a pin of a one-clock design (the clock network's) has none. Its holder
  // also keeps the launch edges.
  clock_capture_side setupcapture;
  held_capture_side holdcapture;
  int launchcount() const { return int(launchclocks.size()); }
  // Per launch entry, where a pin has two or more and some are launched on a falling edge: the
  // LAUNCH_ bits of its clock's edge and of the transitions its data reach. A clock whose data
  // come from both of its edges has an entry for each. Empty (the usual case): the edge is found
  // back along the pin's arrival.
  const std::vector<uint8_t>& launchedges() const { return holdcapture.edges(); }
  // The LAUNCH_ bits of entry k, 0 when the record keeps none for it.
  uint8_t launch_edge_bits(int k) const {
    const std::vector<uint8_t>& e = holdcapture.edges();
    return size_t(k) < e.size() ? e[size_t(k)] : uint8_t(0);
  }
  std::vector<uint8_t>& make_launchedges() { return holdcapture.make_edges(); }
  void clear_launchedges() { holdcapture.clear_edges(); }
  // The analysis' (longest: setup) arrival of launch entry k's rise (rise true) or fall.
  double launch_arrival(bool longest, bool rise, int k) const;
  double launch_arrival(const TimingTable& table, bool rise, int k) const {
    return launch_arrival(table_is_longest(table), rise, k);
  }
  // The analysis' arrivals for writing, one per launch entry, in the entries' order (made, the
  // hold ones from what it reads, when needed). Nothing is made for a record without entries.
  std::vector<double>& write_arrivals(bool longest, bool rise);
  std::vector<double>& write_arrivals(const TimingTable& table, bool rise) {
    return write_arrivals(table_is_longest(table), rise);
  }
  // Before the other analysis makes the launch entries again: the setup analysis' arrivals
  // (longest true) are kept apart with their entries. (The hold ones always are, once written.)
  void keep_arrivals_apart(bool longest);
  // Launch entry k of `from` appended (its clock and both analyses' arrivals).
  void append_launch_from(const gatepinclockdomainhash_record& from, int k);
  // The LAUNCH_FALLING_EDGE bit of entry k.
  uint8_t launch_edge_bit(int k) const { return uint8_t(launch_edge_bits(k) & LAUNCH_FALLING_EDGE); }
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

// The edge (clock_edge_class) of its one launch clock the rise (rise true) or fall at a pin is
// launched on, found back along the pin's arrival: clock_pair_launch_edge (launch_edges.h), which
// sets it; null before.
extern int (*clock_domain_arrival_edge)(const TimingTable& table, hashref pin, bool rise, int step);

// The edge (0 the clock's first rising edge, 1 its first falling one) launch entry k of pin's
// record `rec` brings the rise (rise true) or fall from, or -1 when none of the entry's data reach
// that transition: by the entry's bits where the record keeps them, else along the pin's arrival
// for the only entry of a record, else the rising edge.
int launch_entry_edge(const TimingTable& table, hashref pin, const gatepinclockdomainhash_record& rec, int k,
                      bool rise, int step);

// What one annotation of a cell output gathers from its inputs, arrival by arrival: per launch
// clock, its edge and the output's transition, the delay from that edge. store() then writes them
// into the output's record, each joined to what its entry holds by join(stored, delay). With data
// launched on a falling edge and two or more launch clocks, or a transition reached from both
// edges of the one clock, into an entry per clock and edge, each with its LAUNCH_ bits, made
// afresh (an entry starts at 0; a clock no arrival names keeps one); otherwise into one entry per
// clock as it stands, its edge found back along the arrival. Clocks the record does not list are
// left out.
class launch_arrivals {
 public:
  void clear() { items_.clear(); }
  void add(int32_t clock, int edge, bool rise, double delay) {
    items_.push_back(item{clock, uint8_t(edge), rise, delay});
  }
  // Into the setup analysis' arrivals.
  template <class Join>
  void store(gatepinclockdomainhash_record& r, Join&& join) const {
    store(r, true, join);
  }
  // Into the arrivals of the analysis (longest: setup's).
  template <class Join>
  void store(gatepinclockdomainhash_record& r, bool longest, Join&& join) const {
    const bool splits = split(r);
    // Hold arrivals made now are made from the setup ones, which are no start for the join.
    const bool fresh = !longest && !r.holdcapture.kept(false);
    if (!longest && (splits || !r.launchedges().empty())) r.keep_arrivals_apart(true);
    if (splits)
      rebuild(r);
    else
      collapse(r);
    if (r.launchcount() == 0) return;
    std::vector<double>& rise = r.write_arrivals(longest, true);
    std::vector<double>& fall = r.write_arrivals(longest, false);
    // Entries made afresh start at 0.
    if (splits || fresh) std::fill(rise.begin(), rise.end(), 0.0), std::fill(fall.begin(), fall.end(), 0.0);
    for (const item& i : items_) {
      const int k = entry_of(r, i.clock, splits ? int(i.edge) : -1);
      if (k < 0) continue;
      double& v = i.rise ? rise[size_t(k)] : fall[size_t(k)];
      v = join(v, i.delay);
    }
  }

 private:
  struct item {
    int32_t clock;
    uint8_t edge;
    bool rise;
    double delay;
  };
  // True when the arrivals need an entry per clock and edge.
  bool split(const gatepinclockdomainhash_record& r) const;
  // One entry per clock (the first of each kept), without edges.
  static void collapse(gatepinclockdomainhash_record& r);
  // An entry per clock and edge of the arrivals, at 0, with their bits.
  void rebuild(gatepinclockdomainhash_record& r) const;
  // The entry of the clock's edge (any edge: -1), or -1.
  static int entry_of(const gatepinclockdomainhash_record& r, int32_t clock, int edge);
  std::vector<item> items_;
};

// Releases an existing table and builds an empty one for the step's gatepins.
void init_gatepinclockdomainhash(int step);
// Releases every record and the table; nothing without a table.
void clear_gatepinclockdomainhash(int step);
// Before a new timing run: clock-tree pins keep their records; every other pin loses its
// capture side, and its launch side too unless it is a top-level input (whose launch clocks come
// from input delays) or, when `resetting` (the table whose reset this follows) keeps its clock
// network's timing, a pin the clock network feeds. Run by the timing-table resets.
void reset_gatepinclockdomainhash(int step, const TimingTable* resetting = nullptr);
// The two analyses share a top-level input's launch entries, and each makes them in its own shape
// (an input delay from a clock's falling edge in one analysis only): once one has made them again,
// the other's next incremental update walks from the input, so that its pins get entries in its
// shape again. Noted by the analysis (longest: setup) that made them; taken, and forgotten, by
// the other's update; forgotten for an analysis by its timing reset (a full run makes every
// pin's entries) and by the table's release.
void note_launch_entries_remade(hashref port, bool longest);
std::vector<hashref> take_launch_entries_remade(bool longest);
// Adds a launch clock (with zero delays) to a gatepin, building the table and the record when
// needed; a new launch clock empties the record's capture side. Nothing for a clock already there.
void insert_clock_domain_to_gatepin(hashref g, int clock, int step);
// Adds every launch clock of `from` to `to`; nothing when `from` has no record.
void extend_clock_domains_from_gatepin_to_gatepin(hashref from, hashref to, int step);
// Gives `g` exactly the launch clocks `clocks` lists: entries of clocks outside it go (with
// their edges), the missing ones are added as insert_clock_domain_to_gatepin adds them, the
// others keep their arrivals. Nothing for a pin without a record and no clocks to give. True
// when the pin's launch clocks changed.
bool set_clock_domains_of_gatepin(hashref g, const std::vector<int32_t>& clocks, int step);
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
