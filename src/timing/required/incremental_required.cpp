#include "timing/required/incremental_required.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/side_table.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/forward_flags.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/cell_facts.h"
#include "timing/propagation/launch_edges.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/fanout_required.h"
#include "timing/required/input_required.h"
#include "timing/required/required_common.h"
#include "timing/required/required_propagation.h"
#include "timing/required/sequential_pins.h"

using namespace required;

namespace {

// Which pins wait in a bucket or a wave, a byte per gatepin record. An update touches few pins
// of a large design: the bytes stay allocated between updates and every byte set is cleared
// when the update ends, however it ends, instead of a table being built and zeroed per update.
class ScheduleMarks {
 public:
  explicit ScheduleMarks(const KeyedTable<GatepinRec>& pins)
      : pins_(pins), marks_(depth() == 0 ? shared() : own_) {
    ++depth();
  }
  ~ScheduleMarks() {
    for (const uint32_t k : set_)
      if (k < marks_.size()) marks_[k] = 0;
    --depth();
  }
  ScheduleMarks(const ScheduleMarks&) = delete;
  ScheduleMarks& operator=(const ScheduleMarks&) = delete;

  bool get(hashref g) const {
    const uint32_t k = pins_.record_number(g);
    if (k == KeyedTable<GatepinRec>::NO_RECORD) return std::find(loose_.begin(), loose_.end(), g) != loose_.end();
    return k < marks_.size() && marks_[k] != 0;
  }
  void set(hashref g, bool on) {
    const uint32_t k = pins_.record_number(g);
    if (k == KeyedTable<GatepinRec>::NO_RECORD) {
      const auto at = std::find(loose_.begin(), loose_.end(), g);
      if (on && at == loose_.end()) loose_.push_back(g);
      if (!on && at != loose_.end()) loose_.erase(at);
      return;
    }
    if (k >= marks_.size()) {
      if (!on) return;
      marks_.resize(std::max<size_t>(size_t(k) + 1, pins_.record_numbers()), 0);
    }
    if (on && !marks_[k]) set_.push_back(k);
    marks_[k] = on ? 1 : 0;
  }

 private:
  // An update started inside another one keeps its own bytes.
  static std::vector<uint8_t>& shared() {
    static std::vector<uint8_t> marks;
    return marks;
  }
  static int& depth() {
    static int open = 0;
    return open;
  }
  const KeyedTable<GatepinRec>& pins_;
  std::vector<uint8_t> own_;
  std::vector<uint8_t>& marks_;
  std::vector<uint32_t> set_;   // record numbers set during this update (some maybe cleared since)
  std::vector<hashref> loose_;  // slots that never held a record
};

// LEVELISED: every queued pin seeded, then one walk through the inverse-level buckets.
// SORTED: queued pins by descending level, each seeded and followed by its own walk in waves.
// QUEUE: as SORTED without the total-negative-slack accounting.
enum update_form { LEVELISED, SORTED, QUEUE };

class RequiredUpdate {
 public:
  RequiredUpdate(TimingTable& table, int step, int corner, int propagate, uint8_t save, update_form form)
      : table_(table), step_(step), corner_(corner), propagate_(propagate), save_(save), form_(form),
        d_(design[step]), cells_(corner), longest_(table.longest()), scheduled_(d_.gatepins), folds_(d_.gatepins) {}

  int run() {
    if (!table_.at_step(step_) || table_.state <= TABLE_CYCLIC_SLEWS) {
      print_error("ERROR: Delay Information NOT Found!\n");
      return 0;
    }
    incremental_queue& queue = RAT_incremental_queue(table_);
    if (queue.empty()) {
      table_.state = TABLE_REQUIRED;
      return 0;
    }
    const ForwardFlagsScope flags(table_);
    if (!clock_pairs()) mark_launch_edges(table_, step_, corner_, false);
    levels_ = longest_ ? llgatepinhash.get() : lsgatepinhash.get();
    if (levels_ && !levels_->at_step(step_)) levels_ = nullptr;
    const int64_t maxinverse = std::max<int64_t>(0, longest_ ? maxllinverselevel : maxlsinverselevel);
    buckets_.assign(size_t(maxinverse) + 1, {});
    W_ = DBL_MAX;
    if (d_.gatepins.valid(table_.worstslack) && table_.in_range(table_.worstslack)) {
      const delaygatepinhash_record& w = table_[table_.worstslack];
      W_ = std::min(slack_of(longest_, w.rise_RAT, w.rise_arrival), slack_of(longest_, w.fall_RAT, w.fall_arrival));
    }
    if (form_ == LEVELISED) {
      // Pins queued while seeding are seeded too.
      for (size_t i = 0; i < queue.size(); ++i) seed(queue[i].gatepin);
      if (propagate_ && walk() < 0) return -1;
    } else {
      // Highest level first; pins queued while seeding stay for a later call. The seeds share
      // one walk: a driver that many queued pins reach (a buffer's receivers after its edit) is
      // then taken once in a wave rather than once per queued pin, each time across all its
      // fanouts. A pin treated before a later change reaches it is taken again, so the walk
      // ends where one walk per seed would.
      sort_RAT_incremental_queue(table_, 0, queue.size() - 1);
      for (size_t i = queue.size(); i-- > 0;) {
        const hashref P = queue[i].gatepin;
        seed(P);
        if (!propagate_) {
          for (const hashref g : next_) scheduled_.set(g, false);
          next_.clear();
        }
      }
      if (propagate_ && walk_waves() < 0) return -1;
    }
    fold_pending();
    for (const delayincrementalqueue_record& e : queue)
      if (gatepin_sdc_record* sdc = table_.in_range(e.gatepin) ? table_.sdc(e.gatepin) : nullptr)
        sdc->RAT_queue_index = -1;
    clear_RAT_incremental_update_queue(table_);
    clear_incremental_temp_memory(table_);
    table_.state = TABLE_REQUIRED;
    return 0;
  }

 private:
  int32_t inverse(hashref g) const {
    const llgatepinhash_record* e = levels_ ? level_entry(levels_, g) : nullptr;
    return e ? e->inverse_level : 0;
  }

  // Into the bucket of the pin's inverse level, or the one being walked when that was already
  // walked, or the last one beyond the last level.
  void schedule(hashref g) {
    if (scheduled_.get(g)) return;
    scheduled_.set(g, true);
    if (form_ != LEVELISED) {
      next_.push_back(g);
      return;
    }
    int64_t level = std::clamp<int64_t>(inverse(g), 0, int64_t(buckets_.size()) - 1);
    level = std::max(level, walking_);
    buckets_[size_t(level)].push_back(g);
  }

  void seed(hashref P) {
    if (!d_.gatepins.valid(P) || !table_.in_range(P)) return;
    if (is_clocktree_flag(table_[P].constraint_flag)) return;
    schedule(P);
    if (toplevel_port_direction(P, step_) == PORT_OUTPUT) {
      // Its output delay or its arrival changed: the port check again, before the walk.
      if (save_) save_gatepin_in_incrementalrestorehash(table_, P, step_);
      moduleport_required_times(table_, P, W_);
      return;
    }
    hashref component;
    if (!(d_.gatepins[P].kind & GATEPIN_COMPONENT) || get_component_from_gatepin(P, component, step_) != 1) return;
    const hashref libcell = d_.components[component].libcell;
    const libcell_record* lc = get_libcell(libcell.bucket, libcell.slot);
    if (!lc) return;
    if (is_flipflop_cell(libcell)) {
      hashref K;
      if (get_ff_clock_gatepin(component, libcell, K, corner_, step_) < 0) {
        print_error("ERROR: Inconsistent Lib Info. Cannot Find FF Clock Pin. %s.\n",
                    d_.components.name(component).c_str());
        return;
      }
      hashref cell;
      const int pin = get_gatepin_libindices(P, cell, step_);
      delaygatepinhash_record& p = table_[P];
      if (P == K || pin < 0 || lc->pins[size_t(pin)].direction != LIBPIN_INPUT) return;
      // Its check (the setup or hold time follows the data slew) is redone here, before the walk
      // saves it: kept first, so that a roll-back gives back the required time of before.
      if (save_) save_gatepin_in_incrementalrestorehash(table_, P, step_);
      // The check writes the pin's slacks: the total follows them.
      count(p, p.constraint_flag, -1);
      if (table_[K].constraint_flag >= 0 || p.constraint_flag < 0) p.constraint_flag = CONSTRAINT_NONE;
      if (p.constraint_flag > 0) ff_endpoint_required_times(table_, libcell, pin, K, P, corner_, step_, W_);
      count(p, p.constraint_flag, 1);
      return;
    }
    if (cells_.get(libcell).sequential()) return;
    for (size_t o = 0; o < lc->pins.size(); ++o) {
      if (lc->pins[o].direction != LIBPIN_OUTPUT) continue;
      hashref O;
      if (component_pin_gatepin(component, int(o), O, step_) && output_gatepin_is_unconnected(O.bucket, O.slot, step_) != 1)
        return;
    }
    // No output is connected: the cell's pins leave the constrained set; its inputs are seeded
    // later in this loop.
    for (size_t p = 0; p < lc->pins.size(); ++p) {
      hashref g;
      if (!component_pin_gatepin(component, int(p), g, step_)) continue;
      delaygatepinhash_record& r = table_[g];
      if (r.constraint_flag <= 0) continue;
      if (save_) save_gatepin_in_incrementalrestorehash(table_, g, step_);
      // Out of the constrained set, so out of the total (which holds no cell output).
      if (lc->pins[p].direction != LIBPIN_OUTPUT) count(r, r.constraint_flag, -1);
      r.constraint_flag = CONSTRAINT_NONE;
      if (lc->pins[p].direction == LIBPIN_INPUT) insert_RAT_incremental_queue_element(table_, g, 1, 1, 1, 1, 1, step_);
    }
  }

  int walk() {
    for (walking_ = 0; walking_ < int64_t(buckets_.size()); ++walking_) {
      std::vector<hashref>& bucket = buckets_[size_t(walking_)];
      for (size_t i = 0; i < bucket.size(); ++i)
        if (treat(bucket[i]) < 0) return -1;
      std::vector<hashref>().swap(bucket);
    }
    return 0;
  }

  // A pin may be taken again in a later wave when another of its outputs changes later; each
  // treatment starts from the current values of its outputs, so the last one stands.
  int walk_waves() {
    std::vector<hashref> current;
    while (!next_.empty()) {
      current.swap(next_);
      next_.clear();
      for (const hashref X : current)
        if (treat(X) < 0) return -1;
      current.clear();
    }
    return 0;
  }

  void count(const delaygatepinhash_record& r, int flag, int sign) {
    if (form_ != QUEUE) count_negative_slacks(table_, r, flag, sign);
  }

  // A driver takes its worst required time across its fanouts once all its receivers treated
  // so far are in: folded at each one, a driver of n changed receivers costs n times its n
  // fanouts. It is folded before its own cell's inputs (or itself) are treated, and at the end.
  void defer_fold(hashref D) {
    if (folds_.get(D)) return;
    folds_.set(D, true);
    pendingfolds_.push_back(D);
  }
  void fold_now(hashref D) {
    if (!folds_.get(D)) return;
    folds_.set(D, false);
    update_output_gatepin_worse_RAT_across_fanouts(table_, D, 0, step_);
  }
  void fold_cell_outputs(hashref X) {
    if (pendingfolds_.empty()) return;
    fold_now(X);
    hashref component;
    if (!(d_.gatepins[X].kind & GATEPIN_COMPONENT) || get_component_from_gatepin(X, component, step_) != 1) return;
    const hashref libcell = d_.components[component].libcell;
    const libcell_record* lc = get_libcell(libcell.bucket, libcell.slot);
    for (size_t o = 0; lc && o < lc->pins.size(); ++o) {
      if (lc->pins[o].direction != LIBPIN_OUTPUT) continue;
      hashref O;
      if (component_pin_gatepin(component, int(o), O, step_)) fold_now(O);
    }
  }
  void fold_pending() {
    for (const hashref D : pendingfolds_) fold_now(D);
    pendingfolds_.clear();
  }

  int treat(hashref X) {
    scheduled_.set(X, false);
    fold_cell_outputs(X);
    // A combinational cell's input taken out of the constrained set for want of a constrained
    // endpoint behind it comes back with the flag the forward pass gave it; its required time
    // puts it out again if it still has none. (A driver is decided by its receivers, in
    // upstream; an endpoint by its check.)
    if (table_[X].constraint_flag == CONSTRAINT_NONE && is_combinational_input(X))
      table_[X].constraint_flag = int8_t(forward_flag(table_, X));
    const int flag = table_[X].constraint_flag;
    if (flag < 0) return 0;
    // An unconstrained pin (an endpoint whose check no longer applies, a pin behind it) may
    // leave its drivers without any constrained fanout: they are looked at again, as a full
    // pass would clear them.
    if (flag == 0) return upstream(X, false);
    const double rise = table_[X].rise_RAT, fall = table_[X].fall_RAT;
    // With two clocks or more, a capture clock's reference can move while the pin's worst
    // required time stays: the drivers fold those references too, so they follow either change.
    const gatepinclockdomainhash_record* domains = clock_pairs() ? get_gatepin_clockdomains(X) : nullptr;
    for (const int t : {RISE, FALL}) {
      if (!domains) {
        references_[t].clear();
      } else {
        const clock_capture_side& captures = domains->capture(table_);
        references_[t] = t == RISE ? captures.RATreferencerise : captures.RATreferencefall;
      }
    }
    if (save_) save_gatepin_in_incrementalrestorehash(table_, X, step_);
    hashref libcell;
    const int pin = get_gatepin_libindices(X, libcell, step_);
    const bool sequential = pin >= 0 && cells_.get(libcell).sequential();
    const int portdirection = toplevel_port_direction(X, step_);
    const bool outputport = portdirection == PORT_OUTPUT;
    // The total holds the slacks of inputs, ports and endpoints only, as the full pass sums
    // them: a cell output's slack stays out of it.
    const libcell_record* lc = pin >= 0 ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
    const bool celloutput = lc && size_t(pin) < lc->pins.size() && lc->pins[size_t(pin)].direction == LIBPIN_OUTPUT;
    delaygatepinhash_record& x = table_[X];
    if (!outputport && !sequential) x.rise_RAT = x.fall_RAT = table_.none();
    if (!celloutput) count(x, flag, -1);
    // Endpoints (output ports, flip-flop inputs) keep the required times their checks gave
    // them and only take their slacks from them; the incremental rule would put back the
    // empty value of a pin without successors.
    const int mode = outputport || sequential ? 0 : 1;
    double rat;
    if (portdirection == PORT_INPUT) {
      // A top-level input drives its net: its required time is the worst across its fanouts, as
      // the full pass gives it (the input rule leaves a pin without a cell none).
      folds_.set(X, false);
      update_output_gatepin_worse_RAT_across_fanouts(table_, X, 0, step_);
    } else if (annotate_input_required_times(table_, X, corner_, mode, step_, timingmodel == TIMINGMODEL_CCS, rat) <
               0) {
      return -1;
    }
    if (!celloutput) count(table_[X], table_[X].constraint_flag, 1);
    if (outputport) {
      const delaygatepinhash_record& o = table_[X];
      double s = DBL_MAX;
      if (o.constraint_flag & CONSTRAINT_RISE) s = o.rise_slack;
      if (o.constraint_flag & CONSTRAINT_FALL) s = std::min(s, o.fall_slack);
      if (s < W_) {
        W_ = s;
        table_.worstslack = X;
      }
    }
    const delaygatepinhash_record& after = table_[X];
    // Out of the constrained set now: its drivers may have lost their last constrained fanout.
    const bool out = after.constraint_flag == CONSTRAINT_NONE && !outputport && !sequential;
    if (!out && !outputport && !sequential && after.rise_RAT == rise && after.fall_RAT == fall &&
        table_.fanouts(X).fanout_count == 0 && !references_moved(X))
      return 0;
    // The forward update's mark (the pin's wire or arcs changed) is used up here, as the full
    // pass clears it: left set, every later update would walk on through the pin unchanged.
    if (!outputport && !sequential && table_.fanouts(X).fanout_count != 0) table_.write_fanouts(X).fanout_count = 0;
    return upstream(X, !out);
  }

  bool is_combinational_input(hashref X) {
    hashref libcell;
    const int pin = get_gatepin_libindices(X, libcell, step_);
    const libcell_record* lc = pin >= 0 ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
    return lc && size_t(pin) < lc->pins.size() && lc->pins[size_t(pin)].direction == LIBPIN_INPUT &&
           !cells_.get(libcell).sequential();
  }

  bool references_moved(hashref X) const {
    if (!clock_pairs()) return false;
    const gatepinclockdomainhash_record* domains = get_gatepin_clockdomains(X);
    if (!domains) return !references_[RISE].empty();
    const clock_capture_side& captures = domains->capture(table_);
    return captures.RATreferencerise != references_[RISE] || captures.RATreferencefall != references_[FALL];
  }

  // The drivers of X take their worst required time across their fanouts again and their
  // cells' inputs are scheduled. `constrained` false: X is out of the constrained set, so every
  // still constrained driver is looked at (it may have lost its last constrained fanout).
  int upstream(hashref X, bool constrained) {
    const gatepinflatconns_record* fanin = nullptr;
    get_gatepin_predecessors(X.bucket, X.slot, fanin, step_);
    for (size_t e = 0; fanin && e < fanin->gatepins.size(); ++e) {
      const int libpin = fanin->libpins[e];
      const hashref D = flatconns_gatepin(*fanin, e, step_);
      if (libpin < 0) {
        if (is_clocktree_flag(table_[D].constraint_flag)) {
          if (clock_pairs()) update_clock_input_gatepin_worst_arrival_time(table_, D, step_);
          continue;
        }
        if (toplevel_port_direction(D, step_) == PORT_OUTPUT) continue;
      } else if (D.none()) {
        gatepin_error(table_, step_, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                      component_pin_name(fanin->gatepins[e], libpin, step_).c_str());
        return -1;
      }
      if (save_) save_gatepin_in_incrementalrestorehash(table_, D, step_);
      // A driver out of the constrained set whose receiver is constrained again is back in it.
      if (constrained && table_[X].constraint_flag > 0 && table_[D].constraint_flag == CONSTRAINT_NONE)
        table_[D].constraint_flag = int8_t(forward_flag(table_, D));
      const int dflag = table_[D].constraint_flag;
      if (constrained ? !(table_[X].constraint_flag & dflag & (CONSTRAINT_RISE | CONSTRAINT_FALL)) : dflag <= 0) continue;
      defer_fold(D);
      if (libpin < 0) continue;
      const hashref component = fanin->gatepins[e];
      const hashref dcell = d_.components[component].libcell;
      if (cells_.get(dcell).sequential()) continue;
      const libcell_record* lc = get_libcell(dcell.bucket, dcell.slot);
      for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
        if (lc->pins[p].direction != LIBPIN_INPUT) continue;
        hashref I;
        if (!component_pin_gatepin(component, int(p), I, step_)) {
          warn_missing_gatepin("Input", component_pin_name(component, int(p), step_), "Floating Input?");
          continue;
        }
        schedule(I);
      }
    }
    return 0;
  }

  TimingTable& table_;
  const int step_, corner_, propagate_;
  const uint8_t save_;
  const update_form form_;
  const DesignStep& d_;
  cell_facts_cache cells_;
  const bool longest_;
  ScheduleMarks scheduled_;
  ScheduleMarks folds_;                // drivers whose fold waits
  std::vector<hashref> pendingfolds_;  // every driver deferred in this update (some folded since)
  level_table* levels_ = nullptr;
  std::vector<std::vector<hashref>> buckets_;
  std::vector<hashref> next_;
  int64_t walking_ = 0;
  double W_ = DBL_MAX;
  std::vector<double> references_[2];  // the treated pin's per-clock references before its treatment
};

}  // namespace

int incremental_update_RAT_levelised(TimingTable& table, int step, int corner, int propagate, uint8_t save) {
  return RequiredUpdate(table, step, corner, propagate, save, LEVELISED).run();
}
int incremental_update_RAT_TopoSort(TimingTable& table, int step, int corner, int propagate, uint8_t save) {
  return RequiredUpdate(table, step, corner, propagate, save, SORTED).run();
}
int incremental_update_RAT(TimingTable& table, int step, int corner, int propagate, uint8_t save) {
  return RequiredUpdate(table, step, corner, propagate, save, QUEUE).run();
}
void incremental_update_RAT_longest_TopoSort(int step, int corner, int propagate, uint8_t save) {
  incremental_update_RAT_TopoSort(delaylongestgatepinhash, step, corner, propagate, save);
}
void incremental_update_RAT_shortest_TopoSort(int step, int corner, int propagate, uint8_t save) {
  incremental_update_RAT_TopoSort(delayshortestgatepinhash, step, corner, propagate, save);
}
void incremental_update_RAT_longest(int step, int corner, int propagate, uint8_t save) {
  incremental_update_RAT(delaylongestgatepinhash, step, corner, propagate, save);
}
void incremental_update_RAT_shortest(int step, int corner, int propagate, uint8_t save) {
  incremental_update_RAT(delayshortestgatepinhash, step, corner, propagate, save);
}
void incremental_update_RAT_levelised_longest(int step, int corner, int propagate, uint8_t save) {
  incremental_update_RAT_levelised(delaylongestgatepinhash, step, corner, propagate, save);
}
void incremental_update_RAT_levelised_shortest(int step, int corner, int propagate, uint8_t save) {
  incremental_update_RAT_levelised(delayshortestgatepinhash, step, corner, propagate, save);
}
