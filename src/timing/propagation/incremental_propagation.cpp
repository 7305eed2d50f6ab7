#include "timing/propagation/incremental_propagation.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/connectivity/successors.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/record_table.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/forward_flags.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/lowest_metal.h"
#include "timing/propagation/cell_facts.h"
#include "timing/propagation/driver_annotation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/propagation/receiver_annotation.h"
#include "timing/required/incremental_required.h"

namespace {

// What both updates do with one driver and its receivers.
class IncrementalUpdate {
 public:
  IncrementalUpdate(TimingTable& table, int step, int corner, uint8_t save)
      : table_(table), step_(step), corner_(corner), save_(save), d_(design[step]), cells_(corner),
        waveform_(NLDM_WAVEFORM_POINTS), annotator_(current_driver_annotator()) {
    waveform_.zero();
  }

  // The driver annotated again. 1 its values changed (or it is a top-level port, or it is
  // queued) and its receivers are to be visited; 0 it stopped the change (queued for the
  // required times); -1 the annotation failed. A queued driver always reaches its receivers:
  // an edit that rewired its net gave it receivers that were never annotated from it, and its
  // own values need not move for theirs to.
  int reannotate(hashref dp, const gatepinflatconns_record*& fanout) {
    fanout = nullptr;
    const gatepin_sdc_record* sdc = table_.sdc(dp);
    const bool queued = sdc && sdc->delay_queue_index != -1;
    get_gatepin_successors(dp.bucket, dp.slot, fanout, step_);
    // Kept before the wirelength and the load change, so that a roll-back gives them back too.
    if (save_) save_gatepin_in_incrementalrestorehash(table_, dp, step_);
    if (placementstate[step_] > 1) {
      if (annotator_.net_wirelength(table_, dp, fanout, step_) != 0) return -1;
      if (RCmode == RCMODE_PIMODEL && library.liblayerhash.built() && lowestmetalh != 0)
        pi_ = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, table_.loads(dp).net_hpwl);
    }
    const delaygatepinhash_record before = snapshot(dp);
    const gatepinclockdomainhash_record* cd =
        clocksnum() > 1 && ICVactive != 1 && gatepinclockdomainhash.exists() ? get_gatepin_clockdomains(dp) : nullptr;
    // This analysis' arrivals per launch entry, rise then fall.
    auto arrivals_of = [&](const gatepinclockdomainhash_record* rec) {
      std::vector<double> v;
      for (int k = 0; rec && k < rec->launchcount(); ++k)
        v.push_back(rec->launch_arrival(table_, true, k)), v.push_back(rec->launch_arrival(table_, false, k));
      return v;
    };
    const std::vector<double> cdarrivals = arrivals_of(cd);
    const std::vector<int32_t> cdclocks = cd ? cd->launchclocks : std::vector<int32_t>();
    const std::vector<uint8_t> cdedges = cd ? cd->launchedges() : std::vector<uint8_t>();
    // A cell output's per-clock arrivals are the worst over its arcs, taken from zero as a full
    // run starts them; kept, a move that speeds a path up could never lower them.
    if (cd && cd->launchcount() > 0 && (d_.gatepins[dp].kind & GATEPIN_COMPONENT)) {
      gatepinclockdomainhash_record* w = get_gatepin_clockdomains(dp);
      for (const bool rise : {true, false}) {
        std::vector<double>& v = w->write_arrivals(table_, rise);
        std::fill(v.begin(), v.end(), 0.0);
      }
    }
    const int flag = table_[dp].constraint_flag;
    if (annotator_.annotate(table_, dp, fanout, corner_, step_, save_, waveform_, pi_) != 0) return -1;
    delaygatepinhash_record& r = table_[dp];
    note_forward_flag(table_, dp);
    // A driver that entered or left the constrained set has its required time taken again, as a
    // full pass takes every pin's: a driver's is taken from its receivers, so they are queued.
    if (r.constraint_flag != flag) {
      queue_RAT(dp);
      for (size_t e = 0; fanout && e < fanout->gatepins.size(); ++e) {
        const hashref g = flatconns_gatepin(*fanout, e, step_);
        if (!g.none()) queue_RAT(g);
      }
    }
    if (gatepin_sdc_record* held = table_.sdc(dp, r)) held->delay_queue_index = -1;
    bool unchanged = r.fall_arrival == before.fall_arrival && r.rise_arrival == before.rise_arrival &&
                     r.fall_transition == before.fall_transition && r.rise_transition == before.rise_transition;
    cd = cd ? get_gatepin_clockdomains(dp) : nullptr;
    if (unchanged && cd && cd->launchcount() > 0)
      unchanged = arrivals_of(cd) == cdarrivals && cd->launchclocks == cdclocks && cd->launchedges() == cdedges;
    // An output whose launch clocks its inputs changed passes them on, its arrivals moved or not.
    if (newclocks_.erase(dp)) unchanged = false;
    if (unchanged && !queued && get_topmoduleport_index_from_gatepin(dp, step_) == -1) {
      queue_RAT(dp);
      return 0;
    }
    if (!fanout || fanout->gatepins.empty()) {
      queue_RAT(dp);
      return 0;
    }
    return 1;
  }

  void queue_RAT(hashref g) { insert_RAT_incremental_queue_element(table_, g, 1, 1, 1, 1, 1, step_); }

  // A receiver of a changed driver. Returns the combinational cell it enters (none for a
  // port or a sequential input), or -1 in `status` when its gatepin is missing (the analysis
  // is discarded).
  hashref receive(hashref dp, const gatepinflatconns_record& fanout, size_t k, bool markreceiver, int& status,
                  const cell_facts*& cellout) {
    status = 0;
    cellout = nullptr;
    const int libpin = fanout.libpins[k];
    const hashref c = fanout.gatepins[k];
    // (Not into the clock network, nor to a pin held at a constant: a full run stops there.)
    auto perclock_into = [&](hashref g) {
      const delaygatepinhash_record& t = table_[g];
      return clocksnum() > 1 && ICVactive != 1 && t.constraint_flag >= 0 &&
             (t.constant_value == 'x' || t.constant_value == 'd');
    };
    // The receiver's mark is set before its annotation saves it: it is kept first, so that a
    // roll-back gives back its counter too.
    if (libpin < 0) {
      if (markreceiver && save_) save_gatepin_in_incrementalrestorehash(table_, c, step_);
      if (markreceiver) table_.write_fanouts(c).fanout_count = 1;
      if (perclock_into(c)) take_driver_clocks(dp, c);
      timing_annotate_successor_input_gatepin(table_, dp, c, 0, step_, pi_, save_, waveform_);
      note_forward_flag(table_, c);
      queue_RAT(c);
      return hashref{};
    }
    hashref r;
    if (!component_pin_gatepin(c, libpin, r, step_)) {
      gatepin_error(table_, step_, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                    component_pin_name(c, libpin, step_).c_str());
      status = -1;
      return hashref{};
    }
    if (markreceiver && save_) save_gatepin_in_incrementalrestorehash(table_, r, step_);
    if (markreceiver) table_.write_fanouts(r).fanout_count = 1;
    const cell_facts& cell = cells_.get(d_.components[c].libcell);
    // The launch clocks of the driver go on to the receiver, and through a gate to its outputs,
    // as a full run carries them: a pin an edit added (a buffer's) has none of its own yet.
    if (perclock_into(r)) take_driver_clocks(dp, r);
    if (cell.sequential()) {
      timing_annotate_successor_input_gatepin(table_, dp, r, 1, step_, pi_, save_, waveform_);
      note_forward_flag(table_, r);
      table_.write_fanouts(r).fanout_count = 1;
      queue_RAT(r);
      return hashref{};
    }
    const int flag = table_[r].constraint_flag;
    timing_annotate_successor_input_gatepin(table_, dp, r, 0, step_, pi_, save_, waveform_);
    note_forward_flag(table_, r);
    if (table_[r].constraint_flag != flag) queue_RAT(r);
    if (perclock_into(r)) {
      // The outputs' launch clocks are those of all the cell's inputs whose data they take (not
      // a false path's): made again, so that a clock an edit took away from this input's fan-in
      // leaves them too. (A gate of the clock network keeps the clock walk's: the data take
      // theirs through it only while timed.)
      std::vector<int32_t> clocks;
      for (const int p : cell.inputs) {
        hashref in;
        if (!component_pin_gatepin(c, p, in, step_) || !perclock_into(in) ||
            !has_constrained_bit(forward_flag(table_, in), CONSTRAINT_RISE | CONSTRAINT_FALL))
          continue;
        if (const gatepinclockdomainhash_record* e = get_gatepin_clockdomains(in))
          for (const int32_t k : e->launchclocks)
            if (std::find(clocks.begin(), clocks.end(), k) == clocks.end()) clocks.push_back(k);
      }
      for (const int o : cell.outputs) {
        hashref g;
        if (component_pin_gatepin(c, o, g, step_) && table_[g].constraint_flag != CONSTRAINT_CLOCK_TREE &&
            set_clock_domains_of_gatepin(g, clocks, step_))
          newclocks_.insert(g);
      }
    }
    cellout = &cell;
    return c;
  }

  // A receiver's launch clocks are its driver's, as the wire carries them: those an edit took
  // from the driver's fan-in (or the receiver's former driver had) go.
  void take_driver_clocks(hashref driver, hashref receiver) {
    const gatepinclockdomainhash_record* e = get_gatepin_clockdomains(driver);
    set_clock_domains_of_gatepin(receiver, e ? e->launchclocks : std::vector<int32_t>(), step_);
  }

  // The cell's live inputs marked as the full run marks them.
  void mark_inputs(hashref c, const cell_facts& cell) {
    for (const int p : cell.inputs) {
      hashref g;
      if (!component_pin_gatepin(c, p, g, step_)) {
        print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", component_pin_name(c, p, step_).c_str());
        continue;
      }
      if (table_.fanouts(g).fanout_count == 1) break;
      if (input_gatepin_is_unconnected(g.bucket, g.slot, step_) != 1 && gatepin_can_switch(table_, g))
        table_.write_fanouts(g).fanout_count = 1;
    }
  }

  // The output gatepins of a cell; missing ones are warned about and left out.
  template <class F>
  void for_outputs(hashref c, const cell_facts& cell, F f) {
    for (const int o : cell.outputs) {
      hashref g;
      if (!component_pin_gatepin(c, o, g, step_)) {
        warn_missing_gatepin("Output", component_pin_name(c, o, step_), "Floating Output?");
        continue;
      }
      f(g);
    }
  }

  void finish() {
    clear_delay_incremental_update_queue(table_);
    table_.state = TABLE_ARRIVALS;
  }

  TimingTable& table_;
  int step_;

 private:
  delaygatepinhash_record snapshot(hashref g) const {
    const delaygatepinhash_record& r = table_[g];
    delaygatepinhash_record s;
    s.rise_arrival = r.rise_arrival;
    s.fall_arrival = r.fall_arrival;
    s.rise_transition = r.rise_transition;
    s.fall_transition = r.fall_transition;
    return s;
  }

  int corner_;
  uint8_t save_;
  const DesignStep& d_;
  cell_facts_cache cells_;
  // Cell outputs given other launch clocks by their inputs since their last annotation.
  std::unordered_set<hashref, hashref_hash> newclocks_;
  driver_waveforms waveform_;
  const driver_annotator& annotator_;
  pi_model pi_;
};

}  // namespace

namespace {

// The drivers waiting for their annotation, taken lowest key first (in the order they came
// for equal keys). A driver's key is its level of the last full run; one the walk reaches
// at or below the key being taken (a pin added by an edit since, a level the edit made stale)
// comes right after it. A driver waits once however many of its cell's inputs change before
// its turn: it is annotated after them all, where one walk per queued pin in waves would take
// it once per changed input (a buffer on a wide net: each receiver's cone once per wave that
// crosses it). One that is reached again after its turn waits again, so that the last
// annotation of every driver follows the last change of its inputs.
class DriverSchedule {
 public:
  explicit DriverSchedule(level_table* levels) : levels_(levels) {}

  void push(hashref g, uint64_t key) {
    const auto at = waiting_.find(g);
    if (at != waiting_.end() && at->second <= key) return;
    waiting_[g] = key;
    heap_.push_back(entry{key, order_++, g});
    std::push_heap(heap_.begin(), heap_.end(), later);
  }
  // A driver reached by the walk from the driver of key `current`.
  void reach(hashref g, uint64_t current) {
    const llgatepinhash_record* e = level_entry(levels_, g);
    push(g, std::max<uint64_t>(e ? e->level : 0, current + 1));
  }
  // A queued driver: at its level.
  void seed(hashref g) {
    const llgatepinhash_record* e = level_entry(levels_, g);
    push(g, e ? uint64_t(e->level) : 0);
  }
  bool pop(hashref& g, uint64_t& key) {
    while (!heap_.empty()) {
      std::pop_heap(heap_.begin(), heap_.end(), later);
      const entry e = heap_.back();
      heap_.pop_back();
      const auto at = waiting_.find(e.g);
      if (at == waiting_.end() || at->second != e.key) continue;  // taken earlier at a lower key
      waiting_.erase(at);
      g = e.g;
      key = e.key;
      return true;
    }
    return false;
  }

 private:
  struct entry {
    uint64_t key, order;
    hashref g;
  };
  static bool later(const entry& a, const entry& b) { return a.key != b.key ? a.key > b.key : a.order > b.order; }
  level_table* levels_;
  std::vector<entry> heap_;
  std::unordered_map<hashref, uint64_t, hashref_hash> waiting_;
  uint64_t order_ = 0;
};

// The inputs whose launch entries the other analysis made again in its shape are walked from,
// as a changed input is: their pins read this analysis' arrivals by those entries.
void queue_inputs_of_remade_entries(TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  for (const hashref g : take_launch_entries_remade(table.longest()))
    if (design[step].gatepins.valid(g) && table.in_range(g))
      insert_delay_incremental_queue_element(table, g, -1, -1, -1, -1, 1, -1, step);
}

}  // namespace

int incremental_update_delay_prepare_RAT_TopoSort(TimingTable& table, int step, int corner, uint8_t save) {
  queue_inputs_of_remade_entries(table, step);
  incremental_queue& queue = delay_incremental_queue(table);
  if (queue.empty()) return 0;
  if (!table.at_step(step)) return 0;
  std::unique_ptr<level_table>& levels = table.longest() ? llgatepinhash : lsgatepinhash;
  if (!levels) {
    if (table.longest())
      init_llgatepinhash(step);
    else
      init_lsgatepinhash(step);
  }
  sort_delay_incremental_queue(table, 0, queue.size() - 1);
  init_gatepinhashv(step);
  // A changed receiver of a high-fanout net asks for its fan-in (its cell's inputs are marked):
  // the net's members are walked once for all of them, not once per receiver.
  const SpecialNetMemoScope memo(step);
  const ForwardFlagsScope flags(table);
  IncrementalUpdate u(table, step, corner, save);
  DriverSchedule schedule(levels.get());
  for (const delayincrementalqueue_record& q : queue) {
    const delaygatepinhash_record& r = table[q.gatepin];
    const gatepin_sdc_record* sdc = table.sdc(q.gatepin, r);
    if (sdc && sdc->delay_queue_index != -1) schedule.seed(q.gatepin);
  }
  hashref dp;
  uint64_t key;
  while (schedule.pop(dp, key)) {
    if (table[dp].constraint_flag < 0) continue;
    const gatepinflatconns_record* fanout = nullptr;
    const int changed = u.reannotate(dp, fanout);
    if (changed < 0) {
      clear_BFS_arrays();
      return -1;
    }
    if (changed == 0) continue;
    for (size_t k = 0; k < fanout->gatepins.size(); ++k) {
      int status;
      const cell_facts* cell;
      const hashref c = u.receive(dp, *fanout, k, false, status, cell);
      if (status < 0) return -1;
      if (!cell) continue;
      u.mark_inputs(c, *cell);
      u.for_outputs(c, *cell, [&](hashref g) { schedule.reach(g, key); });
    }
    table.write_fanouts(dp).fanout_count = int32_t(fanout->gatepins.size());
  }
  clear_BFS_arrays();
  u.finish();
  return 0;
}

int incremental_update_delay_levelised(TimingTable& table, int step, int corner, uint8_t save) {
  queue_inputs_of_remade_entries(table, step);
  incremental_queue& queue = delay_incremental_queue(table);
  level_table* levels = (table.longest() ? llgatepinhash : lsgatepinhash).get();
  if (queue.empty() || !levels || !table.at_step(step)) return 0;
  init_gatepinhashv(step);
  if (save == 1 && !restore_store(table).exists()) init_incrementalrestorehash(restore_store(table), step);
  const uint64_t deepest = table.longest() ? maxlllevel : maxlslevel;
  std::vector<std::vector<hashref>> buckets(size_t(deepest) + 1);
  // A pin outside the last full run's levels waits in the last bucket; one not above the
  // bucket being processed (an edit since that run) in the current one.
  auto list = [&](hashref g, uint64_t current) {
    const llgatepinhash_record* e = level_entry(levels, g);
    uint64_t lvl = e ? e->level : deepest;
    lvl = std::min(std::max(lvl, current), deepest);
    buckets[size_t(lvl)].push_back(g);
    // Kept before its listing mark, as every counter a roll-back gives back.
    if (save == 1) save_gatepin_in_incrementalrestorehash(table, g, step);
    table.write_fanouts(g).processed_fanouts = 1;
  };
  for (const delayincrementalqueue_record& q : queue) list(q.gatepin, 0);
  const ForwardFlagsScope flags(table);
  IncrementalUpdate u(table, step, corner, save);
  for (uint64_t lvl = 0; lvl <= deepest; ++lvl) {
    std::vector<hashref>& current = buckets[size_t(lvl)];
    for (size_t i = 0; i < current.size(); ++i) {
      const hashref dp = current[i];
      table.write_fanouts(dp).processed_fanouts = 0;
      if (table[dp].constraint_flag < 0) continue;
      const gatepinflatconns_record* fanout = nullptr;
      const int changed = u.reannotate(dp, fanout);
      if (changed < 0) return -1;
      if (changed == 0) continue;
      for (size_t k = 0; k < fanout->gatepins.size(); ++k) {
        int status;
        const cell_facts* cell;
        const hashref c = u.receive(dp, *fanout, k, true, status, cell);
        if (status < 0) return -1;
        if (!cell) continue;
        u.for_outputs(c, *cell, [&](hashref g) {
          if (table.fanouts(g).processed_fanouts == 0) list(g, lvl);
        });
      }
      table.write_fanouts(dp).fanout_count = int32_t(fanout->gatepins.size());
    }
    std::vector<hashref>().swap(buckets[size_t(lvl)]);
  }
  u.finish();
  return 0;
}

int incremental_update_delay_longest_prepare_RAT_TopoSort(int step, int corner, uint8_t save) {
  return incremental_update_delay_prepare_RAT_TopoSort(delaylongestgatepinhash, step, corner, save);
}
int incremental_update_delay_shortest_prepare_RAT_TopoSort(int step, int corner, uint8_t save) {
  return incremental_update_delay_prepare_RAT_TopoSort(delayshortestgatepinhash, step, corner, save);
}
int incremental_update_delay_levelised_longest(int step, int corner, uint8_t save) {
  return incremental_update_delay_levelised(delaylongestgatepinhash, step, corner, save);
}
int incremental_update_delay_levelised_shortest(int step, int corner, uint8_t save) {
  return incremental_update_delay_levelised(delayshortestgatepinhash, step, corner, save);
}

int update_timing(TimingTable* table, int step, int corner, int ratflag, uint8_t saveflag) {
  if (table != &delaylongestgatepinhash && table != &delayshortestgatepinhash) return 0;
  // The required-time update runs also after a failed forward update: it finds the discarded
  // table, says so and changes nothing.
  const int forward = incremental_update_delay_levelised(*table, step, corner, saveflag);
  const int backward = incremental_update_RAT_levelised(*table, step, corner, ratflag, saveflag);
  return forward < 0 || backward < 0 ? -1 : 0;
}

bool incremental_cone_exceeds(const TimingTable& table, int step, int corner, double share, size_t minimum) {
  const DesignStep& d = design[step];
  const incremental_queue& queue = delay_incremental_queue(table);
  // A design of no more pins than the minimum has no cone above it: nothing to walk.
  if (queue.empty() || !table.at_step(step) || d.gatepins.count() <= minimum) return false;
  const size_t limit = std::max(minimum, size_t(share * double(d.gatepins.count())));
  RecordTable<uint8_t, GatepinRec> seen;
  seen.build_like(d.gatepins);
  cell_facts_cache cells(corner);
  std::vector<hashref> pending;
  size_t count = 0;
  auto visit = [&](hashref g) {
    if (!seen.has(g) || seen[g]) return;
    seen[g] = 1;
    ++count;
    pending.push_back(g);
  };
  for (const delayincrementalqueue_record& e : queue)
    if (d.gatepins.valid(e.gatepin)) visit(e.gatepin);
  // Drivers carry the change to their receivers, and a combinational cell's inputs to its
  // outputs; a sequential cell's inputs end it (they are end points).
  while (!pending.empty() && count <= limit) {
    const hashref g = pending.back();
    pending.pop_back();
    hashref component;
    if (get_component_from_gatepin(g, component, step) == 1 && component_pin_direction(step, g) != LIBPIN_OUTPUT) {
      const cell_facts& cell = cells.get(d.components[component].libcell);
      if (cell.sequential()) continue;
      for (const int q : cell.outputs) {
        hashref out;
        if (component_pin_gatepin(component, q, out, step)) visit(out);
      }
      continue;
    }
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(g.bucket, g.slot, fanout, step);
    for (size_t k = 0; fanout && k < fanout->gatepins.size(); ++k) {
      const hashref r = flatconns_gatepin(*fanout, k, step);
      if (!r.none() && d.gatepins.valid(r)) visit(r);
    }
  }
  return count > limit;
}
