#include "timing/required/required_propagation.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/side_table.h"
#include "netlist/connectivity/successors.h"
#include "shell/memory_accounts.h"
#include "shell/messages.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/graph/levels.h"
#include "timing/graph/lookahead.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/cell_facts.h"
#include "timing/propagation/launch_edges.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/fanout_required.h"
#include "timing/required/input_required.h"
#include "timing/required/required_common.h"
#include "timing/required/sequential_pins.h"

using namespace required;

int64_t maxllinverselevel = 0;
int64_t maxlsinverselevel = 0;
int propagateRATcomponentswithalloutputsunconnecteddetected = 0;

namespace {

// A pin tied to no constant (its value unknown or driven).
bool untied_pin(const delaygatepinhash_record& r) { return r.constant_value == 'x' || r.constant_value == 'd'; }

}  // namespace

bool counted_receiver(const TimingTable& table, hashref pin, int step) {
  const delaygatepinhash_record& r = table[pin];
  if (r.constraint_flag < 0) return false;
  if (design[step].gatepins[pin].kind & GATEPIN_COMPONENT) return untied_pin(r);
  return toplevel_port_direction(pin, step) == PORT_OUTPUT;
}

namespace {

// counted_receiver for a pin known to be a component pin: one found through the cross
// references is one, so its gatepin record need not be read.
bool counted_component_receiver(const TimingTable& table, hashref pin, int step) {
  if (globalcrossreferencing != 1) return counted_receiver(table, pin, step);
  const delaygatepinhash_record& r = table[pin];
  return r.constraint_flag >= 0 && untied_pin(r);
}

}  // namespace

namespace {

// The counted receivers among a driver's fan-out entries. component_receiver(r) says whether
// the component pin r counts (counted_component_receiver, or what a pass noted of it).
template <class ComponentReceiver>
int32_t count_fanout_entries(const TimingTable& table, const gatepinflatconns_record* fanout, int step,
                             ComponentReceiver component_receiver) {
  int32_t n = 0;
  for (size_t e = 0; fanout && e < fanout->gatepins.size(); ++e) {
    hashref r = flatconns_gatepin(*fanout, e, step);
    if (fanout->libpins[e] < 0) {
      if (counted_receiver(table, r, step)) ++n;
    } else if (!r.none()) {
      if (component_receiver(r)) ++n;
    }
  }
  return n;
}

}  // namespace

int32_t counted_fanouts(const TimingTable& table, hashref driver, int step) {
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(driver.bucket, driver.slot, fanout, step);
  return count_fanout_entries(table, fanout, step,
                              [&](hashref r) { return counted_component_receiver(table, r, step); });
}

namespace {

enum pass_mark : uint8_t { COUNTED = 1, COMPLETED = 2, QUEUED = 4, TAKEN = 8 };

// What the pass keeps per gatepin: its marks. A driver's counted fanouts and how many of them
// are finished are the table's fan-out counts, written in place: they are what a driver the walk
// does not finish keeps for the incremental updates, and a finished one has them cleared at its
// completion. The fold at a driver's completion reads the receivers from the driver's fan-out
// list, which the walk has just started to load (prefetch_ahead), rather than from a list of its
// own: one byte a gatepin instead of eight, and no receiver list of eight bytes a gatepin.
struct pass_pin {
  uint8_t marks = 0;
};
static_assert(sizeof(pass_pin) == 1, "the pass's per-gatepin entry is a byte");

// The per-gatepin table stays allocated from one pass to the next: a pass over a large design
// would otherwise fault in fresh pages for it every time.
struct PassScratch {
  SideTable<pass_pin> pins{SideTableKind::Gatepin};
  std::vector<uint8_t> receiving;    // by gatepin record number (see RequiredPropagation::note_receivers)
  bool busy = false;
};
PassScratch& shared_scratch() {
  static PassScratch scratch;
  return scratch;
}

// Kept between passes, so it is part of what a timed design holds.
void scratch_bytes(int, MemoryParts& parts) {
  const PassScratch& s = shared_scratch();
  parts.add("records", s.pins.value_bytes() + s.receiving.capacity());
}
[[maybe_unused]] const bool scratch_registered = add_memory_account(33, "required-time scratch", scratch_bytes);

// The shared scratch, or a pass's own when one pass runs inside another.
class ScratchLease {
 public:
  ScratchLease() : shared_(shared_scratch()), s_(shared_.busy ? own_ : shared_) { s_.busy = true; }
  ~ScratchLease() { s_.busy = false; }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  PassScratch& get() { return s_; }

 private:
  PassScratch& shared_;
  PassScratch own_;
  PassScratch& s_;
};

class RequiredPropagation {
 public:
  RequiredPropagation(TimingTable& table, int step, int corner)
      : table_(table), step_(step), corner_(corner), d_(design[step]), cells_(corner), longest_(table.longest()),
        pins_(lease_.get().pins), receiving_(lease_.get().receiving) {}

  double run() {
    if (!table_.at_step(step_) || table_.state <= TABLE_CYCLIC_SLEWS) {
      print_error("ERROR: Delay Information NOT Found!\n");
      return -DBL_MAX;
    }
    print_info("INFO: Top-Level Module is %s.\n",
               d_.modules.valid(d_.topmodule) ? d_.modules.name(d_.topmodule).c_str() : "none");
    if (!clock_pairs()) mark_launch_edges(table_, step_, corner_, true);
    std::unique_ptr<level_table>& levels = longest_ ? llgatepinhash : lsgatepinhash;
    if (!levels || !levels->at_step(step_)) {
      if (longest_)
        init_llgatepinhash(step_);
      else
        init_lsgatepinhash(step_);
    }
    levels_ = levels.get();
    maxinverse_ = 0;
    pins_.build_like(d_.gatepins, step_);
    numbered_ = pins_.follows(d_.gatepins) && levels_->follows(d_.gatepins) && table_.at_step(step_);
    // Nearly every driver is counted: an entry per pin while the pass runs.
    table_.dense_fanouts();
    for (const hashref g : bfsfrontiers.next) entry(g).marks |= QUEUED;
    table_.allpinsnegativeslack = 0.0;
    propagateRATcomponentswithalloutputsunconnecteddetected = 0;
    W_ = DBL_MAX;
    if (d_.gatepins.valid(table_.worstslack) && table_.in_range(table_.worstslack)) {
      const delaygatepinhash_record& w = table_[table_.worstslack];
      // A slack still at the table's marker is none: a pin that was never checked keeps it, and
      // the hold marker (the most negative double) would read as the failure of this pass.
      const double none = table_.none();
      if (w.constraint_flag > 0) {
        if ((w.constraint_flag & CONSTRAINT_RISE) && w.rise_slack != none) W_ = w.rise_slack;
        if ((w.constraint_flag & CONSTRAINT_FALL) && w.fall_slack != none) W_ = std::min(W_, w.fall_slack);
      }
    }
    // The pass asks for the fan-in list of nearly every receiver and the fan-out list of nearly
    // every driver: the lists not kept yet are made wire by wire, each wire read once, rather
    // than one walk per pin over its whole wire.
    fill_gatepin_flatconns(step_);
    // Fan-in lists not yet kept walk a high-fanout net once, not once per receiver.
    SpecialNetMemoScope memo(step_);
    note_receivers();
    seed();
    while (replace_current_with_successors_BFS_arrays() > 0) {
      ++frontiers_;
      uint64_t b;
      int s;
      while (get_currentoutputgatepin(b, s) == 1) {
        prefetch_ahead();
        if (!take(hashref{b, s})) {
          table_.sparse_fanouts();
          return -DBL_MAX;
        }
      }
    }
    // Only the drivers the walk did not finish, and the pins it never reached, keep counts.
    table_.sparse_fanouts();
    (longest_ ? maxllinverselevel : maxlsinverselevel) = maxinverse_;
    table_.state = TABLE_REQUIRED;
    return W_;
  }

 private:
  pass_pin& entry(hashref g) { return pins_[g]; }

  // Which pins carry no constant, and which component pins the pass counts as receivers,
  // noted once for every pin in the order the timing records lie: a driver's count then reads
  // a byte a receiver, not the receiver's scattered timing record. Nothing the pass does moves
  // a pin across either line: it clears constraints (a flag of 0 counts as one of 1 or 2),
  // never marks a pin special, and writes no constant.
  enum : uint8_t { NOTED = 1, UNTIED = 2, RECEIVING = 4 };
  void note_receivers() {
    receiving_.assign(d_.gatepins.record_numbers(), 0);
    const TimingTable& table = table_;
    // In bucket order the timing records lie scattered: each is started a few pins before it
    // is read.
    LookaheadWindow<std::pair<hashref, uint32_t>> window;
    auto start = [&](const std::pair<hashref, uint32_t>& p, int stage) {
      if (stage == 1) table.prefetch_number(p.second);
    };
    auto note = [&](const std::pair<hashref, uint32_t>& p) {
      const delaygatepinhash_record& r = table.at_number(p.second);
      const bool untied = untied_pin(r);
      receiving_[p.second] =
          uint8_t(NOTED | (untied ? UNTIED : 0) | (untied && r.constraint_flag >= 0 ? RECEIVING : 0));
    };
    d_.gatepins.for_each_number([&](hashref g, uint32_t k) { window.push({g, k}, start, note); });
    window.finish(note);
  }
  uint8_t noted(hashref g) const {
    const uint32_t k = d_.gatepins.record_number(g);
    return k < receiving_.size() ? receiving_[k] : 0;
  }
  bool receiving(hashref g) const {
    if (globalcrossreferencing != 1) return counted_receiver(table_, g, step_);
    const uint8_t n = noted(g);
    return n ? (n & RECEIVING) != 0 : counted_component_receiver(table_, g, step_);
  }
  bool untied(hashref g) const { return untied(g, d_.gatepins.record_number(g)); }
  // k: g's record number in the gatepin table.
  bool untied(hashref g, uint32_t k) const {
    const uint8_t n = k < receiving_.size() ? receiving_[k] : 0;
    return n ? (n & UNTIED) != 0 : untied_pin(table_[g]);
  }

  // The records a take reads lie scattered over a large design and each waits on the one
  // before it (the pin's bucket, its gatepin and timing records, its fan-in list, then each
  // driver's bucket, records and fan-out list, and the buckets of that list's receivers):
  // start them for the pins a few places further on in the frontier, one link of the chain
  // per place, so that each link has arrived by the time the next one is started.
  void prefetch_ahead() const {
    const std::vector<hashref>& frontier = bfsfrontiers.current;
    const size_t at = bfsfrontiers.currentindex;  // the pin after the one about to be taken
    const size_t n = frontier.size();
    const auto& pins = d_.gatepins;
    const TimingTable& table = table_;
    // A pin's slot is read once for all the hints of one step: the pass's entries, the levels
    // and the timing records lie at the gatepin's record number.
    using Place = KeyedTable<GatepinRec>::Place;
    auto kept = [&](Place at, int direction) -> const gatepinflatconns_record* {
      const GatepinRec* r = pins.find_record(at);
      return r ? r->flatconns[direction].get() : nullptr;
    };
    // A place's kept fan-in list, found once for the steps that come back to it.
    auto kept_fanin = [&](size_t k, Place at) {
      hinted_place& p = places_[k % PLACES];
      if (p.frontier != frontiers_ || p.at != k) {
        p.frontier = frontiers_;
        p.at = k;
        p.fanin = kept(at, 0);
      }
      return p.fanin;
    };
    auto kept_fanin_of = [&](size_t k) {
      const hinted_place& p = places_[k % PLACES];
      return p.frontier == frontiers_ && p.at == k ? p.fanin : kept_fanin(k, pins.place(frontier[k]));
    };
    // The drivers of a pin's kept fan-in list: a few, for a wide one.
    auto for_drivers = [&](size_t k, auto f) {
      const gatepinflatconns_record* fanin = kept_fanin_of(k);
      const size_t m = fanin ? std::min<size_t>(fanin->gatepins.size(), 4) : 0;
      for (size_t e = 0; e < m; ++e) {
        const hashref D = fanin->libpins[e] < 0 ? hashref(fanin->gatepins[e]) : hashref(fanin->pins[e]);
        if (!D.none()) f(D);
      }
    };
    if (at + 10 < n) pins.prefetch_bucket(frontier[at + 10].bucket);
    if (at + 8 < n) {
      const Place g = pins.place(frontier[at + 8]);
      pins.prefetch_slot(g);
      pins_.prefetch_number(g.number);
      levels_->prefetch_number(g.number);
    }
    if (at + 6 < n) {
      const Place g = pins.place(frontier[at + 6]);
      table.prefetch_number(g.number);
      prefetch_flatconns_head(kept_fanin(at + 6, g));
    }
    if (at + 4 < n) for_drivers(at + 4, [&](hashref D) { pins.prefetch_bucket(D.bucket); });
    if (at + 3 < n)
      for_drivers(at + 3, [&](hashref D) {
        const Place d = pins.place(D);
        pins.prefetch_slot(d);
        pins_.prefetch_number(d.number);
        levels_->prefetch_number(d.number);
      });
    if (at + 2 < n)
      for_drivers(at + 2, [&](hashref D) {
        const Place d = pins.place(D);
        table.prefetch_number(d.number);
        prefetch_flatconns_head(kept(d, 1));
      });
  }
  int32_t& inverse(hashref g) {
    int32_t& l = (*levels_)[g].inverse_level;
    return l;
  }
  // By g's record number k when it has one (else NO_RECORD).
  int32_t& inverse(hashref g, uint32_t k) {
    return k != KeyedIndex::NO_RECORD ? levels_->by_number(k).inverse_level : inverse(g);
  }
  pass_pin& pass(hashref g, uint32_t k) { return k != KeyedIndex::NO_RECORD ? pins_.by_number(k) : pins_[g]; }
  // counted_receiver of X, whose timing record x the caller holds.
  bool counted_receiver_record(hashref X, const delaygatepinhash_record& x) const {
    if (x.constraint_flag < 0) return false;
    if (d_.gatepins[X].kind & GATEPIN_COMPONENT) return untied_pin(x);
    return toplevel_port_direction(X, step_) == PORT_OUTPUT;
  }
  void raise(hashref g, int32_t level) { raise(inverse(g), level); }
  void raise(int32_t& l, int32_t level) {
    if (l < level) l = level;
    if (l > maxinverse_) maxinverse_ = l;
  }

  // g: a component pin, or with `component` false a top-level port.
  void queue(hashref g, bool component = true) {
    if (entry(g).marks & QUEUED) return;
    const TimingTable& table = table_;
    if (!(component ? counted_component_receiver(table, g, step_) : counted_receiver(table, g, step_))) return;
    entry(g).marks |= QUEUED;
    insert_successoroutputgatepin(g.bucket, g.slot);
  }

  void seed() {
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      const hashref libcell = sl.rec.libcell;
      const cell_facts& cell = cells_.get(libcell);
      const libcell_record* lc = get_libcell(libcell.bucket, libcell.slot);
      if (!lc) return;
      if (is_flipflop_cell(libcell)) {
        flipflop(c, libcell, *lc);
      } else if (cell.sequential()) {
        // A latch is an endpoint of this pass without a check of its own.
        for_inputs(c, *lc, [&](hashref g) {
          if (table_[g].constraint_flag > 0) table_[g].constraint_flag = CONSTRAINT_NONE;
          queue(g);
        });
      } else {
        combinational(c, *lc);
      }
    });
    if (d_.modules.valid(d_.topmodule)) {
      const ModuleRec& top = d_.modules[d_.topmodule];
      for (size_t p = 0; p < top.ports.size(); ++p) {
        hashref g;
        if (top.ports[p].direction == PORT_OUTPUT &&
            get_gatepin_from_component_or_moduleport(d_.topmodule, int(p), g, 1, step_) == 1 && d_.gatepins.valid(g))
          queue(g, false);
      }
    }
  }

  // component_pin_gatepin, reading the component's record once for the run of look-ups the
  // pass makes of one component's pins.
  bool pin_gatepin(hashref c, int libpin, hashref& out) {
    if (globalcrossreferencing != 1) return component_pin_gatepin(c, libpin, out, step_);
    if (c != lastcomponent_) {
      lastcomponent_ = c;
      lastrecord_ = d_.components.find_record(c);
    }
    out = lastrecord_ ? lastrecord_->pingatepin(libpin) : hashref{};
    return !out.none() && d_.gatepins.valid(out);
  }

  template <class F>
  void for_inputs(hashref c, const libcell_record& lc, F f) {
    for (size_t p = 0; p < lc.pins.size(); ++p) {
      if (lc.pins[p].direction != LIBPIN_INPUT) continue;
      hashref g;
      if (!pin_gatepin(c, int(p), g)) {
        warn_missing_gatepin("Input", component_pin_name(c, int(p), step_), "Floating Input?");
        continue;
      }
      f(g);
    }
  }

  void flipflop(hashref c, hashref libcell, const libcell_record& lc) {
    hashref K;
    if (get_ff_clock_gatepin(c, libcell, K, corner_, step_) < 0) {
      print_error("ERROR: Inconsistent Lib Info. Cannot Find FF Clock Pin. %s.\n", d_.components.name(c).c_str());
      for_inputs(c, lc, [&](hashref g) {
        if (table_[g].constraint_flag > 0) table_[g].constraint_flag = CONSTRAINT_NONE;
        queue(g);
      });
      return;
    }
    for (size_t p = 0; p < lc.pins.size(); ++p) {
      if (lc.pins[p].direction != LIBPIN_INPUT) continue;
      hashref T;
      if (!pin_gatepin(c, int(p), T)) continue;
      const int flag = table_[T].constraint_flag;
      if (flag < 0) continue;
      if (flag > 0) ff_endpoint_required_times(table_, libcell, int(p), K, T, corner_, step_, W_);
      queue(T);
    }
  }

  // A combinational cell: the counts of its outputs; a cell none of whose outputs will be
  // finished by the walk hands its inputs to the walk now.
  void combinational(hashref c, const libcell_record& lc) {
    bool connected = false;
    int live = 0;
    for (size_t p = 0; p < lc.pins.size(); ++p) {
      if (lc.pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref O;
      if (!pin_gatepin(c, int(p), O)) {
        warn_missing_gatepin("Output", component_pin_name(c, int(p), step_), "Floating Output?");
        continue;
      }
      // The fan-out list is asked for once: its absence is what "unconnected" means.
      const gatepinflatconns_record* fanout = nullptr;
      get_gatepin_successors(O.bucket, O.slot, fanout, step_);
      if (fanout) connected = true;
      if (live_output(c, int(p), O, fanout)) ++live;
    }
    if (!connected) {
      print_warning("WARNING: Component %s has all Outputs Unconnected!\n", d_.components.name(c).c_str());
      propagateRATcomponentswithalloutputsunconnecteddetected = 1;
      for (size_t p = 0; p < lc.pins.size(); ++p) {
        hashref g;
        if (!pin_gatepin(c, int(p), g)) continue;
        delaygatepinhash_record& r = table_[g];
        if (lc.pins[p].direction == LIBPIN_OUTPUT && r.constraint_flag > 0) {
          r.constraint_flag = CONSTRAINT_NONE;
          table_.write_fanouts(g).processed_fanouts = 0;
        } else if (lc.pins[p].direction == LIBPIN_INPUT && r.constraint_flag > 0) {
          r.constraint_flag = CONSTRAINT_NONE;
        }
      }
    }
    if (live == 0) for_inputs(c, lc, [&](hashref g) { queue(g); });
  }

  // An output the walk finishes: it has timing data, and fanouts that the walk counts.
  // `fanout`: O's fan-out list when the caller has it already.
  bool live_output(hashref c, int pin, hashref O, const gatepinflatconns_record* fanout = nullptr) {
    const hashref libcell = d_.components[c].libcell;
    if (!timing_pin(libcell.bucket, libcell.slot, corner_, pin)) return false;
    // O's note, entry and counts by one record number.
    const uint32_t n = d_.gatepins.record_number(O);
    if (!untied(O, n)) return false;
    const uint32_t k = numbered_ ? n : KeyedIndex::NO_RECORD;
    count(O, pass(O, k), fanout, k);
    return table_.fanouts(O, k).fanout_count > 0;
  }

  // The pass's entry of a pin is looked up once where it is used several times, and handed on.
  pass_pin& count(hashref D, const gatepinflatconns_record* fanout = nullptr) { return count(D, pins_[D], fanout); }
  // k: D's record number when the caller has it (NO_RECORD: none).
  pass_pin& count(hashref D, pass_pin& p, const gatepinflatconns_record* fanout = nullptr,
                  uint32_t k = KeyedIndex::NO_RECORD) {
    if (!(p.marks & COUNTED)) {
      p.marks |= COUNTED;
      if (!fanout) get_gatepin_successors(D.bucket, D.slot, fanout, step_);
      const int32_t n = count_fanout_entries(table_, fanout, step_, [this](hashref r) { return receiving(r); });
      fanout_counts& c = table_.write_fanouts(D, k);
      c.fanout_count = n;
      c.processed_fanouts = 0;
    }
    return p;
  }

  bool take(hashref X) {
    // X's entry, timing record and level lie at its gatepin's record number, read once.
    const uint32_t k = numbered_ ? d_.gatepins.record_number(X) : KeyedIndex::NO_RECORD;
    pass_pin& xp = pass(X, k);
    if (xp.marks & TAKEN) return true;
    xp.marks |= TAKEN;
    // Timing records never move, so x stays X's record through the calls below.
    delaygatepinhash_record& x = table_.at(X, k);
    if (x.constraint_flag < 0) return true;
    if (x.constraint_flag > 0) {
      double rat;
      if (annotate_input_required_times(table_, X, x, corner_, 0, step_, timingmodel == TIMINGMODEL_CCS, rat) < 0)
        return false;
      count_negative_slacks(table_, x, x.constraint_flag, 1);
    }
    if (!counted_receiver_record(X, x)) return true;
    const int32_t L = inverse(X, k);
    const gatepinflatconns_record* fanin = nullptr;
    get_gatepin_predecessors(X.bucket, X.slot, fanin, step_);
    for (size_t e = 0; fanin && e < fanin->gatepins.size(); ++e) {
      const int libpin = fanin->libpins[e];
      const hashref D = flatconns_gatepin(*fanin, e, step_);
      if (libpin >= 0) {
        if (D.none()) {
          gatepin_error(table_, step_, "ERROR: Cannot Find Reachable Component Output Gatepin %s.\n",
                        component_pin_name(fanin->gatepins[e], libpin, step_).c_str());
          return false;
        }
      } else {
        if (is_clocktree_flag(table_[D].constraint_flag)) {
          if (clock_pairs()) update_clock_input_gatepin_worst_arrival_time(table_, D, step_);
          continue;
        }
        if (toplevel_port_direction(D, step_) == PORT_OUTPUT) continue;
      }
      const uint32_t kd = numbered_ ? d_.gatepins.record_number(D) : KeyedIndex::NO_RECORD;
      pass_pin& p = pass(D, kd);
      raise(inverse(D, kd), L + 1);
      if (p.marks & COMPLETED) continue;
      count(D, p, nullptr, kd);
      fanout_counts& c = table_.write_fanouts(D, kd);
      if (++c.processed_fanouts >= c.fanout_count)
        complete(D, p, libpin >= 0 ? hashref(fanin->gatepins[e]) : hashref{}, kd);
    }
    table_.clear_fanouts(X, k);
    return true;
  }

  // A driver all of whose counted fanouts are finished. k: D's record number, or NO_RECORD.
  void complete(hashref D, pass_pin& p, hashref component, uint32_t k = KeyedIndex::NO_RECORD) {
    p.marks |= COMPLETED;
    update_output_gatepin_worse_RAT_across_fanouts(table_, D, 0, step_);
    table_.clear_fanouts(D, k);
    if (component.none()) return;
    const hashref libcell = d_.components[component].libcell;
    const cell_facts& cell = cells_.get(libcell);
    if (cell.sequential()) return;
    const libcell_record* lc = get_libcell(libcell.bucket, libcell.slot);
    if (!lc) return;
    // With one output (D itself, counted already) the inputs are released now whatever it counts.
    // With more, they wait for every other output the walk finishes: an input's required time is
    // the tightest over all the cell's outputs. A finished output has had its counts cleared, so
    // it is known by its mark, not by live_output.
    for (size_t k = 0; cell.outputs.size() > 1 && k < cell.outputs.size(); ++k) {
      const int o = cell.outputs[k];
      hashref O;
      if (!pin_gatepin(component, o, O) || O == D || (entry(O).marks & COMPLETED)) continue;
      if (live_output(component, o, O)) return;
    }
    const int32_t L = inverse(D);
    for_inputs(component, *lc, [&](hashref g) {
      if (entry(g).marks & QUEUED) return;
      raise(g, L + 1);
      queue(g);
    });
  }

  TimingTable& table_;
  const int step_, corner_;
  const DesignStep& d_;
  cell_facts_cache cells_;
  const bool longest_;
  ScratchLease lease_;
  SideTable<pass_pin>& pins_;
  std::vector<uint8_t>& receiving_;
  level_table* levels_ = nullptr;
  // The pass's entries and the levels are kept by the gatepin table's record numbers, as the
  // timing records are: a pin's three are found by one number.
  bool numbered_ = false;
  // The look-ahead's places, by frontier place modulo their count (more than the places it
  // comes back to), and the frontier they belong to.
  struct hinted_place {
    uint64_t frontier = 0;  // frontiers_ when found; 0 none
    size_t at = 0;
    const gatepinflatconns_record* fanin = nullptr;
  };
  static constexpr size_t PLACES = 8;
  mutable hinted_place places_[PLACES];
  uint64_t frontiers_ = 0;
  int32_t maxinverse_ = 0;
  double W_ = DBL_MAX;
  // The pass adds no component, so a record found stays where it is.
  hashref lastcomponent_{~uint64_t(0), -1};
  const ComponentRec* lastrecord_ = nullptr;
};

}  // namespace

double propagate_RAT(TimingTable& table, int step, int corner) {
  return RequiredPropagation(table, step, corner).run();
}
double propagate_RAT_longest(int step, int corner) { return propagate_RAT(delaylongestgatepinhash, step, corner); }
double propagate_RAT_shortest(int step, int corner) { return propagate_RAT(delayshortestgatepinhash, step, corner); }

int update_clock_input_gatepin_worst_arrival_time(TimingTable& table, hashref Q, int step) {
  delaygatepinhash_record& q = table[Q];
  if (clocksnum() == 1) {
    const clock_waveform_record& w = clocksarray[0].waveform;
    q.rise_arrival = w.rising.empty() ? 0.0 : w.rising[0];
    q.fall_arrival = w.falling.empty() ? 0.0 : w.falling[0];
    return 1;
  }
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(Q.bucket, Q.slot, fanout, step);
  if (!fanout || fanout->gatepins.empty()) return 1;
  const bool longest = table.longest();
  double pulse = 0.0;
  if (!longest) {
    const long own = find_clock_by_indices(Q);
    // A port that is the source of no clock takes the first clock's pulse width.
    const long c = own >= 0 ? own : (clocksnum() > 0 ? 0 : -1);
    if (c >= 0) {
      const clock_waveform_record& w = clocksarray[size_t(c)].waveform;
      if (!w.rising.empty() && !w.falling.empty()) pulse = w.falling[0] - w.rising[0];
    }
  }
  double bestdistance = DBL_MAX, bestfanout = 0.0, besthold = DBL_MAX;
  for (size_t e = 0; e < fanout->gatepins.size(); ++e) {
    hashref F = fanout->gatepins[e];
    if (fanout->libpins[e] >= 0 && !component_pin_gatepin(fanout->gatepins[e], fanout->libpins[e], F, step)) {
      print_plain("ERROR: Unable to Find Clock Gatepin %s\n",
                  component_pin_name(fanout->gatepins[e], fanout->libpins[e], step).c_str());
      return -1;
    }
    const gatepinclockdomainhash_record* frec = get_gatepin_clockdomains(F);
    if (!frec) continue;
    const clock_capture_side& fcaptures = frec->capture(table);
    for (int k = 0; k < frec->launchcount(); ++k) {
      const int La = frec->launchclocks[size_t(k)];
      for (int j = 0; j < fcaptures.capturecount(); ++j) {
        const int Ca = fcaptures.captureclocks[size_t(j)];
        const int captureclass = fcaptures.capture_edge(j);
        const gatepinclockdomainhash_record* known = get_gatepin_clockdomains(Q);
        if (!known || known->capture(table).capture_entry(Ca, captureclass) < 0) {
          insert_clock_domain_to_gatepin(Q, La, step);
          if (gatepinclockdomainhash_record* qrec = get_gatepin_clockdomains(Q))
            qrec->capture(table).add_capture(Ca, captureclass, table.none());
        }
        double CE, LE;
        pair_edges(Ca, captureclass, La, EDGE_RISING, longest, CE, LE);
        if (longest) {
          const double distance = CE == DBL_MAX ? 0.0 : CE - LE;
          const double halfperiod = La >= 0 && uint64_t(La) < clocksnum() ? clocksarray[size_t(La)].period / 2 : 0.0;
          const double fanoutarrival = std::max(table[F].rise_arrival, table[F].fall_arrival);
          if (distance < bestdistance) {
            bestdistance = distance;
            q.rise_arrival = LE;
            q.fall_arrival = LE + halfperiod;
          } else if (distance == bestdistance && fanoutarrival > bestfanout) {
            bestfanout = fanoutarrival;
            q.rise_arrival = LE;
            q.fall_arrival = LE + halfperiod;
          }
        } else {
          const double rise = frec->launch_arrival(table, true, k) + LE - (fcaptures.RATreferencerise[size_t(j)] + CE);
          const double fall = frec->launch_arrival(table, false, k) + LE - (fcaptures.RATreferencefall[size_t(j)] + CE);
          const double s = std::min(rise, fall);
          if (s < besthold) {
            besthold = s;
            q.rise_arrival = LE;
            q.fall_arrival = LE + pulse;
          }
        }
      }
    }
  }
  return 1;
}

int update_clock_input_gatepin_worst_arrival_time_longest(uint64_t bucket, int slot, int step) {
  return update_clock_input_gatepin_worst_arrival_time(delaylongestgatepinhash, hashref{bucket, slot}, step);
}
int update_clock_input_gatepin_worst_arrival_time_shortest(uint64_t bucket, int slot, int step) {
  return update_clock_input_gatepin_worst_arrival_time(delayshortestgatepinhash, hashref{bucket, slot}, step);
}
