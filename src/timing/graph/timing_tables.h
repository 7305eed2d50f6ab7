// The per-gatepin timing tables: one record per gatepin for the setup analysis ("longest",
// latest arrivals) and one for the hold analysis ("shortest", earliest arrivals), parallel to
// the gatepin table of the flow step they were built for and addressed by the gatepin's
// hashref; the analysis state kept beside each table; and the operations that create, reset
// and release them.
//
// Every operation is written once, taking the table; the named setup and hold twins are thin
// wrappers. A table grows with the gatepin table when an edit deepens a bucket; a gatepin
// added by an edit reads the table's initial values until something is written to it.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "timing/graph/gatepin_ref.h"
#include "timing/graph/sdc_records.h"

struct spefnet_record;  // RC network of a driver, owned by the interconnect analysis

enum timing_analysis { ANALYSIS_LONGEST = 0, ANALYSIS_SHORTEST = 1 };

// timing_table_state
enum timing_table_state {
  TABLE_RESET = 0,         // reset or empty
  TABLE_CYCLIC_SLEWS = 2,  // cyclic slews only
  TABLE_ARRIVALS = 3,      // arrivals and slews propagated
  TABLE_REQUIRED = 4       // required times and slacks present
};

// timing_constraint_flag: 0 unconstrained; bits 1 (rise) and 2 (fall) constrained; the
// special pins below are negative.
enum timing_constraint_flag {
  CONSTRAINT_NONE = 0,
  CONSTRAINT_RISE = 1,
  CONSTRAINT_FALL = 2,
  CONSTRAINT_CLOCK_TREE = -32,
  CONSTRAINT_ASYNC_CONTROL = -64,
  CONSTRAINT_ASYNC_GENERATED_CLOCK = -128
};
// A clock-tree pin: -32 to -1 (every bit from bit 5 upward set).
inline bool is_clocktree_flag(int flag) { return flag >= -32 && flag <= -1; }
// An asynchronous pin: -64 or -128.
inline bool is_async_flag(int flag) { return (flag & ~64) == -128; }
inline bool is_special_flag(int flag) { return flag < 0; }

// gatepin_constant_value: 'x' unknown, '0' and '1' case-analysis constants, 'd' don't care.


// The arc delays the last annotation stored for a pin (per timing group of an output's library
// pin; an input pin: entry 0, the wire delay), read in place in the table's arc-delay store:
// valid until the next arc-delay record is made in that table.
struct arcdelays_view {
  const double* entries = nullptr;  // rise and fall of each entry side by side
  size_t count = 0;                 // 0: the pin has none

  explicit operator bool() const { return count != 0; }
  size_t size() const { return count; }
  double rise(size_t k) const { return entries[2 * k]; }
  double fall(size_t k) const { return entries[2 * k + 1]; }
};

// What a driver of a net has beside its timing: the loads it sees and the length of the net
// it drives (capacitances in pF, lengths in microns). Kept out of the per-pin record, which
// every gatepin has in both analyses, since only about one pin in three drives a net; a pin
// without one reads zeroes.
struct driver_load_record {
  double total_load = 0.0;
  double rise_load = 0.0;
  double fall_load = 0.0;
  double net_hpwl = 0.0;  // half-perimeter wirelength of the driven net
};

// What the walks count at a gatepin: a driver's fan-outs (and how many of them are done), a cell
// output's live inputs (and how many have arrived); 1 in fanout_count marks an input counted.
// Kept beside the records rather than in them: only a walk counts, and once the required pass
// has finished nearly every pin is back at zero (see TimingTable::sparse_fanouts).
struct fanout_counts {
  int32_t processed_fanouts = 0;  // fan-outs (inputs) done so far
  int32_t fanout_count = 0;       // done once processed >= count
  bool zero() const { return processed_fanouts == 0 && fanout_count == 0; }
};

// One gatepin of a timing table. Times in ns. A missing required time or slack is the
// table's none() marker.
struct delaygatepinhash_record {
  double rise_transition = 0.0;  // slews
  double fall_transition = 0.0;
  double rise_arrival = 0.0;  // arrival times (printed as "Rise Delay")
  double fall_arrival = 0.0;
  double rise_RAT = DBL_MAX;  // required arrival times
  double fall_RAT = DBL_MAX;
  double rise_slack = DBL_MAX;
  double fall_slack = DBL_MAX;
  // Four bytes each (two records of every pin hold four): packed_hashref.
  packed_hashref previous_rise_gatepin;  // predecessors on the worst arrival paths
  packed_hashref previous_fall_gatepin;
  packed_hashref next_rise_gatepin;  // successors on the worst required-time paths
  packed_hashref next_fall_gatepin;
  // The pin's arc delays: entries [first, first + count) of the table's arc-delay store; they
  // stay through a reset, so that a rerun refills them in place. The count is read through the
  // table (TimingTable::arcdelay_count): a pin with more entries than arcdelays_small holds
  // keeps it beside the store.
  uint32_t arcdelays_first = 0;
  int8_t constraint_flag = CONSTRAINT_NONE;  // timing_constraint_flag
  uint8_t false_path_bits = 0;  // 1 false rise, 2 false fall; 4..0x80 candidate marks of one application
  char constant_value = 'x';    // gatepin_constant_value
  uint8_t rise_from_fall : 1;   // 1: the rise arrival came from the predecessor's fall
  uint8_t fall_from_rise : 1;   // 1: the fall arrival came from the predecessor's rise
  uint8_t launch_edges : 2;     // the clock edges whose signals reach the pin (launch_edges.h)
  // 1: the pin has user constraints, kept beside the records (TimingTable::sdc): only the
  // ports and the pins of the incremental queues have them, so most records have no room for them.
  uint8_t has_sdc : 1;
  // The arc-delay count, 0 for none; ARCDELAYS_BEYOND: the table keeps it.
  uint8_t arcdelays_small : 3;
  static constexpr uint32_t ARCDELAYS_BEYOND = 7;
  delaygatepinhash_record()
      : rise_from_fall(0), fall_from_rise(0), launch_edges(0), has_sdc(0), arcdelays_small(0) {}
};
// Eleven doubles' worth: two records of every gatepin, the largest block of an analysed design.
static_assert(sizeof(delaygatepinhash_record) <= 88, "one timing record per gatepin and analysis: keep it small");

// What a walk writes of a pin's record (its slews and arrivals, their links and flags), kept to be
// put back.
struct kept_pin_timing {
  hashref pin;
  double rise_transition = 0.0, fall_transition = 0.0, rise_arrival = 0.0, fall_arrival = 0.0;
  packed_hashref previous_rise_gatepin, previous_fall_gatepin;
  int8_t constraint_flag = CONSTRAINT_NONE;
  uint8_t rise_from_fall = 0, fall_from_rise = 0;

  static kept_pin_timing of(hashref g, const delaygatepinhash_record& r) {
    kept_pin_timing t;
    t.pin = g;
    t.rise_transition = r.rise_transition, t.fall_transition = r.fall_transition;
    t.rise_arrival = r.rise_arrival, t.fall_arrival = r.fall_arrival;
    t.previous_rise_gatepin = r.previous_rise_gatepin, t.previous_fall_gatepin = r.previous_fall_gatepin;
    t.constraint_flag = r.constraint_flag;
    t.rise_from_fall = r.rise_from_fall, t.fall_from_rise = r.fall_from_rise;
    return t;
  }
  void put(delaygatepinhash_record& r) const {
    r.rise_transition = rise_transition, r.fall_transition = fall_transition;
    r.rise_arrival = rise_arrival, r.fall_arrival = fall_arrival;
    r.previous_rise_gatepin = previous_rise_gatepin, r.previous_fall_gatepin = previous_fall_gatepin;
    r.constraint_flag = constraint_flag;
    r.rise_from_fall = rise_from_fall, r.fall_from_rise = fall_from_rise;
  }
};

// The data pin of a flip-flop that the clock walk reached (the clock used as data) and the timing
// that walk gave it: an end point the data walk does not start, whose clock arrival a reset that
// keeps the clock network puts back.
using clock_data_input = kept_pin_timing;

// One analysis: its table (absent until init) and the state kept beside it.
class TimingTable {
 public:
  explicit TimingTable(timing_analysis analysis);
  TimingTable(const TimingTable&) = delete;
  TimingTable& operator=(const TimingTable&) = delete;

  timing_analysis analysis() const { return analysis_; }
  bool longest() const { return analysis_ == ANALYSIS_LONGEST; }
  // The marker of a missing required time or slack: the largest double in the setup table,
  // its negative in the hold table.
  double none() const { return longest() ? DBL_MAX : -DBL_MAX; }

  bool exists() const { return records_.exists(); }
  int step() const { return records_.step(); }  // the flow step the table was built for
  bool at_step(int step) const { return records_.at_step(step); }  // built, for that flow step
  // True for a hashref inside the table (used gatepin or not).
  bool in_range(hashref g) const { return records_.in_range(g); }
  // The record of a gatepin of an existing table (in_range). A slot that has no record yet (a
  // gatepin added by an edit) gets one with the initial values when written through the
  // non-const form; the const form reads the initial values.
  delaygatepinhash_record& operator[](hashref g) {
    // The walks read and write a few records per pin: the look-up of a record that exists
    // stays inline, the making of one does not.
    if (delaygatepinhash_record* r = records_.find(g)) return *r;
    return make_record(g);
  }
  const delaygatepinhash_record& operator[](hashref g) const {
    const delaygatepinhash_record* r = records_.find(g);
    return r ? *r : initial_;
  }
  // The same by the gatepin's record number k, for the sweeps over the gatepin table's numbers.
  delaygatepinhash_record& at_number(uint32_t k) {
    if (delaygatepinhash_record* r = records_.find_number(k)) return *r;
    return make_record_number(k);
  }
  const delaygatepinhash_record& at_number(uint32_t k) const {
    const delaygatepinhash_record* r = records_.find_number(k);
    return r ? *r : initial_;
  }
  // g's record by its number k when the walk has it (else NO_RECORD: found from g).
  delaygatepinhash_record& at(hashref g, uint32_t k) { return k != KeyedIndex::NO_RECORD ? at_number(k) : (*this)[g]; }
  const delaygatepinhash_record& at(hashref g, uint32_t k) const {
    return k != KeyedIndex::NO_RECORD ? at_number(k) : (*this)[g];
  }
  // The record of number k, or null.
  delaygatepinhash_record* find_number(uint32_t k) { return records_.find_number(k); }
  __attribute__((always_inline)) void prefetch_number(uint32_t k) const { records_.prefetch_number(k); }
  // Hints for the walks, which know the pins they will reach some steps ahead (see the side
  // records' hints): the pin's record, once the gatepin table's bucket has arrived. The records
  // lie at the gatepins' record numbers, so there is no index entry to start before it: the
  // first hint does nothing (the walks give it a step of their own). Neither changes anything.
  __attribute__((always_inline)) void prefetch_index(hashref) const {}
  __attribute__((always_inline)) void prefetch(hashref g) const { records_.prefetch(g); }
  // The same for the pin's driver loads.
  __attribute__((always_inline)) void prefetch_loads_index(hashref g) const { loads_.prefetch_index(g); }
  __attribute__((always_inline)) void prefetch_loads(hashref g) const { loads_.prefetch(g); }
  // The loads and net length of a driver (zeroes for a pin that has none), and the record to
  // write them to, made on first write. A gatepin added by an edit is written like any other.
  const driver_load_record& loads(hashref g) const {
    const driver_load_record* r = loads_.find(g);
    return r ? *r : noloads_;
  }
  driver_load_record& write_loads(hashref g) { return loads_.make(g); }
  // Sets a pin's loads, making no record to hold zeroes.
  void store_loads(hashref g, const driver_load_record& v) {
    if (driver_load_record* r = loads_.find(g))
      *r = v;
    else if (v.total_load != 0.0 || v.rise_load != 0.0 || v.fall_load != 0.0 || v.net_hpwl != 0.0)
      loads_.make(g) = v;
  }
  // Records of driver loads, and the bytes of their index.
  size_t loadcount() const { return loads_.count(); }
  size_t loads_index_bytes() const { return loads_.index_bytes(); }
  // The values of a new record of this analysis.
  const delaygatepinhash_record& initial() const { return initial_; }
  // Gives a record the initial values of this analysis (owned records released).
  void initialise(delaygatepinhash_record& r) const;
  size_t recordcount() const { return records_.count(); }
  // True for a pin whose record has been made (a pin without one reads the initial values).
  bool has_record(hashref g) const { return records_.find(g) != nullptr; }
  // Room for the records of the gatepin numbers below n, taken at once (see SideRecords::reserve).
  void reserve_records(size_t n) { records_.reserve(n); }
  // Bytes of the index from gatepin records to timing records.
  size_t index_bytes() const { return records_.index_bytes(); }

  // The fan-out counts of a pin (zeroes for one that has none), and the counts to write. Kept
  // one entry per pin while the full walks run (dense_fanouts) and only the pins that are not at
  // zero between them (sparse_fanouts); either way a pin reads what was last written to it. A
  // reference written to stays valid until the next dense_fanouts or sparse_fanouts.
  const fanout_counts& fanouts(hashref g) const {
    return dense_.exists() ? dense_[g] : fanouts_number(records_.number(g));
  }
  fanout_counts& write_fanouts(hashref g) {
    return dense_.exists() ? dense_[g] : write_fanouts_number(records_.number(g));
  }
  void clear_fanouts(hashref g) {
    if (dense_.exists())
      dense_[g] = fanout_counts{};
    else
      clear_fanouts_number(records_.number(g));
  }
  // By g's record number k when the walk has it (else NO_RECORD: found from g).
  const fanout_counts& fanouts(hashref g, uint32_t k) const {
    return k != KeyedIndex::NO_RECORD ? fanouts_number(k) : fanouts(g);
  }
  fanout_counts& write_fanouts(hashref g, uint32_t k) {
    return k != KeyedIndex::NO_RECORD ? write_fanouts_number(k) : write_fanouts(g);
  }
  void clear_fanouts(hashref g, uint32_t k) {
    if (k != KeyedIndex::NO_RECORD)
      clear_fanouts_number(k);
    else
      clear_fanouts(g);
  }
  // The same by the gatepin's record number k, for walks that have it at hand.
  const fanout_counts& fanouts_number(uint32_t k) const {
    if (dense_.exists()) return dense_.by_number(k);
    if (sparse_.empty()) return nofanouts_;
    const auto it = sparse_.find(k);
    return it == sparse_.end() ? nofanouts_ : it->second;
  }
  fanout_counts& write_fanouts_number(uint32_t k) {
    if (dense_.exists()) return dense_.by_number(k);
    if (k == KeyedIndex::NO_RECORD) return sparefanouts_ = fanout_counts{};
    return sparse_[k];
  }
  void clear_fanouts_number(uint32_t k) {
    if (dense_.exists())
      dense_.by_number(k) = fanout_counts{};
    else if (!sparse_.empty())
      sparse_.erase(k);
  }
  // An entry per pin, for a walk that counts at nearly every pin; the counts stay as they are.
  void dense_fanouts();
  // Only the pins whose counts are not zero keep an entry; the counts stay as they are.
  void sparse_fanouts();
  // Bytes of the fan-out counts.
  size_t fanouts_bytes() const {
    return dense_.value_bytes() + sparse_.size() * (sizeof(uint32_t) + sizeof(fanout_counts) + 2 * sizeof(void*));
  }

  // Arc delays, kept flat for the whole table rather than in two lists per pin: most pins
  // hold one entry, and per-pin lists cost several times the values. A record's entries are
  // remade in place when they fit; the store is compacted when its abandoned entries
  // outnumber the live ones.
  arcdelays_view arcdelays(const delaygatepinhash_record& r) const {
    if (zero_entry(r)) return arcdelays_view{ZEROS, 1};
    const uint32_t n = arcdelay_count(r);
    return n ? arcdelays_view{&arcstore_[2 * size_t(r.arcdelays_first)], n} : arcdelays_view{};
  }
  // The number of the record's arc delays; 0: none.
  uint32_t arcdelay_count(const delaygatepinhash_record& r) const {
    return r.arcdelays_small != delaygatepinhash_record::ARCDELAYS_BEYOND ? r.arcdelays_small : counts_beyond(r);
  }
  // The record's rise and fall entries side by side, to write (null without any); valid until
  // the next make_arcdelays of the table. A zero entry held in no room gets its room here.
  double* arcdelay_entries(delaygatepinhash_record& r) {
    if (zero_entry(r)) {
      r.arcdelays_first = 0, r.arcdelays_small = 0;
      make_arcdelays(r, 1);
    }
    return r.arcdelays_small ? &arcstore_[2 * size_t(r.arcdelays_first)] : nullptr;
  }
  // A pin whose only entry is zero for both edges holds it in no room of the store: the wire
  // delay of nearly every receiver of a run without parasitics or placement, about half the
  // entries of such a run. The entry reads as zeroes and gets room when a value is written.
  static bool zero_entry(const delaygatepinhash_record& r) { return r.arcdelays_first == ZEROENTRY; }
  // Delays such an entry holds: both zero, neither a negative zero (which is a value of its own).
  static bool plain_zeros(double rise, double fall) {
    return rise == 0.0 && !std::signbit(rise) && fall == 0.0 && !std::signbit(fall);
  }
  // Gives the record one entry holding these delays; a record without entries of its own in
  // the store keeps a zero entry in no room (a negative zero is a value and takes room).
  void set_single_arcdelay(delaygatepinhash_record& r, double rise, double fall);
  // The RC network of a driver that has one, for this table's analysis and flow step: the
  // interconnect analysis owns and stores the networks (a SPEF read for the hold analysis goes
  // to the hold table's side). Null without a table.
  spefnet_record* spefnet(hashref g) const;
  // The store of RC nets this table's analysis times with (timing_rcnet_analysis).
  int rcnet_side() const;

  // Bytes of the arc-delay store, abandoned and spare entries included.
  size_t arcstore_bytes() const { return arcstore_.capacity() * sizeof(double); }
  // Entries that records refer to.
  size_t arclive() const { return arcstore_.size() / 2 - arcabandoned_; }

  // Gives the record `count` zeroed entries (count > 0).
  void make_arcdelays(delaygatepinhash_record& r, uint32_t count);
  // The record keeps no arc delays.
  void drop_arcdelays(delaygatepinhash_record& r);

  // Built for the gatepins of `step`, every used gatepin with the initial values (with
  // `records` false, no record is made until a pin is written: reads give the same initial
  // values); and released. Only init_delaygatepinhash and clear_delaygatepinhash call them.
  void build(int step, bool records = true);
  void release() {
    records_.clear();
    std::unordered_map<uint32_t, sdc_handle>().swap(sdcs_);
    std::unordered_map<uint32_t, uint32_t>().swap(arccounts_);
    loads_.clear();
    dense_.clear();
    std::unordered_map<uint32_t, fanout_counts>().swap(sparse_);
    std::vector<double>().swap(arcstore_);
    arcabandoned_ = 0;
  }

  // The user constraints of a pin (set_load, input and output delays, the incremental queues'
  // positions, ...); null for a pin without them. Passing the pin's record saves looking it up.
  gatepin_sdc_record* sdc(hashref g, const delaygatepinhash_record& r) const {
    return r.has_sdc ? held_sdc(g) : nullptr;
  }
  gatepin_sdc_record* sdc(hashref g) const {
    const delaygatepinhash_record* r = records_.find(g);
    return r && r->has_sdc ? held_sdc(g) : nullptr;
  }
  // The pin's constraints, made with the defaults when it has none (g in range).
  gatepin_sdc_record& make_sdc(hashref g);
  // Releases the pin's constraints, if any.
  void clear_sdc(hashref g);

  // Beside the table:
  int state = TABLE_RESET;     // timing_table_state
  int clocksstate = 0;         // 1 once clock propagation has marked the clock network
  int boolconstantsstate = 0;  // case-analysis state
  // An edit of the clock network reset the analysis and left the clocks to be propagated again:
  // the incremental updates have no values to start from, and the next delay (slack) update,
  // incremental or not, is a full one.
  bool full_delay_due = false, full_slack_due = false;
  // The last full forward pass carried data through gates of the clock network to the outputs
  // behind them, which the incremental updates do not: a delay update is then a full one.
  bool clock_gate_data = false;
  // With several clocks, the outputs behind such gates whose arrival of a transition is the
  // data's: the edge of its launch clock each is launched on (DATA_EDGE_ bits, launch_edges.h),
  // where the path back through the clock network would give the clock's edge. Made by that pass.
  std::unordered_map<hashref, uint8_t, hashref_hash> clock_gate_data_edges;
  // The negative rise and fall slacks of every constrained pin, summed: a violation counts once
  // per pin of its path. The timing-driven engines minimise it as their cost; it is not the total
  // negative slack (get_total_negative_slack). DBL_MAX = not computed.
  double allpinsnegativeslack = DBL_MAX;
  hashref worstslack;          // worst-slack endpoint; bucket 0 = none
  // The records' launch_edges stand: some path of the one clock is launched or captured on its
  // falling edge (mark_launch_edges).
  bool falling_edges = false;
  // The flip-flop data pins the last clock walk reached, with the timing it gave them.
  std::vector<clock_data_input> clock_data_inputs;

 private:
  delaygatepinhash_record& make_record(hashref g);
  delaygatepinhash_record& make_record_number(uint32_t k);
  gatepin_sdc_record* held_sdc(hashref g) const;
  uint32_t counts_beyond(const delaygatepinhash_record& r) const;
  // Gives the record `count` entries' count; its entries' first number is set already.
  void set_arcdelay_count(delaygatepinhash_record& r, uint32_t count);

  timing_analysis analysis_;
  delaygatepinhash_record initial_;
  NumberedRecords<delaygatepinhash_record> records_;
  SideRecords<driver_load_record> loads_;
  driver_load_record noloads_;
  SideTable<fanout_counts> dense_;                       // while the full walks run
  std::unordered_map<uint32_t, fanout_counts> sparse_;  // between them: by gatepin record number
  fanout_counts nofanouts_, sparefanouts_;
  // arcdelays_first of a zero entry held in no room (the store never reaches it: its entries
  // are numbered below 2^32 - 1).
  static constexpr uint32_t ZEROENTRY = UINT32_MAX;
  static constexpr double ZEROS[2] = {0.0, 0.0};
  std::vector<double> arcstore_;  // arc-delay entries of every record, two doubles each
  // The counts of the records with ARCDELAYS_BEYOND entries or more (cells with many timing
  // groups on an output), by their first entry's number.
  std::unordered_map<uint32_t, uint32_t> arccounts_;
  // The constraints of the pins that have them, by gatepin record number; an entry of a pin
  // whose record says it has none is left over from an edit and is made afresh when written.
  std::unordered_map<uint32_t, sdc_handle> sdcs_;
  gatepin_sdc_record sparesdc_;  // the constraints of a slot that never held a record
  size_t arcabandoned_ = 0;       // entries no record refers to any more
};

extern TimingTable delaylongestgatepinhash;   // setup
extern TimingTable delayshortestgatepinhash;  // hold
inline TimingTable& timing_table(timing_analysis analysis) {
  return analysis == ANALYSIS_LONGEST ? delaylongestgatepinhash : delayshortestgatepinhash;
}

// incremental_overwrite_mode: 1 transitions, 2 delays, 3 both (set to 3 by init of either table).
extern int incrementaltimingoverwritemode;

// ---- structures kept beside the tables --------------------------------------------------
// Queues, false-path requests, clock domains, level tables and the latch graph live in their
// own modules; each registers once to be told when a table is built, reset, cleared, or
// discarded by an error exit, and empties or releases what it keeps for that analysis.
//   Init:      after the table was built (the latch graph is released, the queues emptied);
//   Reset:     after the pins were reset, before the state is set back;
//   Clear:     after the table was released, also when no table existed;
//   ErrorExit: before the table is cleared by an error exit (level tables, frontiers).
enum class TimingTableEvent { Init, Reset, Clear, ErrorExit };
using TimingTableListener = void (*)(TimingTable& table, TimingTableEvent event, int step);
// Listeners run in registration order. Returns true, for registration by a static initialiser.
bool add_timing_table_listener(TimingTableListener listener);

// The moduleport_direction of a top-level port gatepin; PORT_UNKNOWN for any other gatepin.
int toplevel_port_direction(hashref g, int step);

// ---- operations --------------------------------------------------------------------------
// (Re)creates the table for `step`: every gatepin with the initial values, state and clocks
// state 0, the pins' negative-slack sum not computed, incrementaltimingoverwritemode 3. With
// `records` false the records are made as pins are written (a reset makes them all, in table
// order): for a table that constraint commands create and that may never be analysed.
void init_delaygatepinhash(TimingTable& table, int step, bool records = true);
// Back to the state before propagation, keeping user constraints and, once clocks have been
// propagated, the clock network. Nothing without a table.
void reset_delaygatepinhash(TimingTable& table, int step);
// The interconnect the clock network was timed on changed (parasitics loaded or cleared, another RC
// mode): the next run of either analysis, incremental or not, is a full one that times the clock
// network again from the clocks alone instead of keeping it.
void forget_clock_network_timing();
// Takes the marks of the last clock propagation off the clock network (its pins become ordinary
// pins), so that the next propagation walks the network as it stands now; for a table whose
// clock network an edit changed.
void clear_clock_network_marks(TimingTable& table, int step);
// Takes off the data pins (not the clock network's, not annotated ports) the marks and the links
// to the pins their arrivals came from that the last data walk left, as on a fresh table: the
// clock walk times a gate of the clock network from every input that has a link, so that an
// enable or a select left from the last analysis would set the clock's arrival behind the gate.
// For a table whose clocks are to be walked again after an edit of the clock network.
void forget_data_walk_links(TimingTable& table, int step);
// Releases the table and what it owns; whether or not it existed, the structures kept beside
// it are released and the pins' negative-slack sum is set to not computed.
void clear_delaygatepinhash(TimingTable& table, int step);
// Zeroes arrivals, edge flags, slews and fan-out counts of every used gatepin that is not
// special (flag 0 or more).
void reset_delaygatepinhash_delays_slews(TimingTable& table, int step);
// Copies the timing of each cell output that drives a top-level output onto the port's
// gatepin. 0, or -1 after "ERROR: Cannot Find Output Gatepin ..." / "... Module Port Gatepin".
int insert_toplevel_POs_to_delaygatepinhash(TimingTable& table, int step);
// Zeroes processed_fanouts of the listed component pins (components and library pin indices,
// as the reachability walks give them). 0, or -1 when a pin is not found: the error line is
// printed and the analysis discarded as by gatepin_error.
int reinit_successors_list_visited_flags(TimingTable& table, const hashref_list& components,
                                         const std::vector<int>& pins, int step);
// Error exit of a traversal: prints the message in red and discards the analysis (level
// table, the timing table with all it owns, the visit marks, the frontiers). The caller must
// not touch the table afterwards and passes the returned -1 up to its command. A null format
// does nothing and returns 0.
int gatepin_error(TimingTable& table, int step, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Prints the used gatepins by their constraint flag; nothing without a table.
void dump_gatepins_isconstrained_flag(const TimingTable& table, int step);

// ---- the named twins ---------------------------------------------------------------------------
inline void init_delaylongestgatepinhash(int step) { init_delaygatepinhash(delaylongestgatepinhash, step); }
inline void init_delayshortestgatepinhash(int step) { init_delaygatepinhash(delayshortestgatepinhash, step); }
inline void reset_delaylongestgatepinhash(int step) { reset_delaygatepinhash(delaylongestgatepinhash, step); }
inline void reset_delayshortestgatepinhash(int step) { reset_delaygatepinhash(delayshortestgatepinhash, step); }
inline void clear_delaylongestgatepinhash(int step) { clear_delaygatepinhash(delaylongestgatepinhash, step); }
inline void clear_delayshortestgatepinhash(int step) { clear_delaygatepinhash(delayshortestgatepinhash, step); }
inline void reset_delaylongestgatepinhash_delays_slews(int step) {
  reset_delaygatepinhash_delays_slews(delaylongestgatepinhash, step);
}
inline int insert_toplevel_POs_to_delaylongestgatepinhash(int step) {
  return insert_toplevel_POs_to_delaygatepinhash(delaylongestgatepinhash, step);
}
inline int insert_toplevel_POs_to_delayshortestgatepinhash(int step) {
  return insert_toplevel_POs_to_delaygatepinhash(delayshortestgatepinhash, step);
}
inline int reinit_successors_list_visited_flags_longest(const hashref_list& components, const std::vector<int>& pins,
                                                        int step) {
  return reinit_successors_list_visited_flags(delaylongestgatepinhash, components, pins, step);
}
inline int reinit_successors_list_visited_flags_shortest(const hashref_list& components, const std::vector<int>& pins,
                                                         int step) {
  return reinit_successors_list_visited_flags(delayshortestgatepinhash, components, pins, step);
}
int gatepin_error_longest(int step, const char* format, ...) __attribute__((format(printf, 2, 3)));
int gatepin_error_shortest(int step, const char* format, ...) __attribute__((format(printf, 2, 3)));
