#include "timing/propagation/forward_propagation.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/forward_flags.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/latch_graph.h"
#include "timing/library/lowest_metal.h"
#include "timing/propagation/cell_facts.h"
#include "timing/propagation/driver_annotation.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/propagation/receiver_annotation.h"

uint64_t maxlllevel = 0;
uint64_t maxlslevel = 0;

namespace {

class ForwardPropagation {
 public:
  ForwardPropagation(TimingTable& table, int step, int corner)
      : table_(table), step_(step), corner_(corner), d_(design[step]), cells_(corner),
        waveform_(current_driver_annotator().waveform_points), annotator_(current_driver_annotator()) {}

  int64_t run() {
    const bool longest = table_.longest();
    print_info("INFO: Top-Level Module is %s.\n",
               d_.modules.valid(d_.topmodule) ? d_.modules.name(d_.topmodule).c_str() : "none");
    init_gatepinhashv(step_);
    clear_BFS_arrays();
    if (longest)
      init_llgatepinhash(step_);
    else
      init_lsgatepinhash(step_);
    levels_ = longest ? llgatepinhash.get() : lsgatepinhash.get();
    if (!table_.at_step(step_)) init_delaygatepinhash(table_, step_);
    // Every driver and nearly every input is counted: an entry per pin while the walks run.
    table_.dense_fanouts();
    gatepins_ = d_.gatepins.bucketcount();
    waveform_.zero();
    latchgraph_build_begin(step_);
    // The pass asks for the fan-out list of every driver and the fan-in list of every input it
    // reaches: the lists not kept yet are made in one sweep over the wires (on several threads
    // for a large design), not by one walk per pin.
    fill_gatepin_flatconns(step_);
    // The first run lists every pin's fan-in and fan-out; a receiver of a high-fanout net would
    // otherwise walk the whole net again for its one driver.
    SpecialNetMemoScope memo(step_);

    if (!seed()) return -1;
    while (replace_current_with_successors_BFS_arrays() > 0) {
      uint64_t b;
      int s;
      while (get_currentoutputgatepin(b, s) == 1) {
        prefetch_ahead();
        const int status = drive(hashref{b, s});
        if (status < 0) {
          if (status == -1) {  // the annotation failed: the table stays, unfinished
            clear_BFS_arrays();
            clear_gatepinhashv();
          }
          return -1;
        }
      }
    }
    clear_gatepinhashv();
    clear_BFS_arrays();
    const char* name = d_.gatepins.valid(deepest_) ? d_.gatepins.name(deepest_).c_str() : "none";
    print_info(longest ? "INFO: Longest Path Level = %lu, Gatepin = %s\n" : annotator_.shortest_level_line,
               (unsigned long)largest_, name);
    (longest ? maxlllevel : maxlslevel) = largest_;
    table_.state = TABLE_ARRIVALS;
    keep_forward_flags(table_, step_);
    return int64_t(largest_);
  }

 private:
  // Data timing is launched per clock only when there are clocks to tell apart.
  void copy_clock_domains(hashref from, hashref to) {
    if (clocksnum() > 1 && ICVactive != 1) extend_clock_domains_from_gatepin_to_gatepin(from, to, step_);
  }

  llgatepinhash_record& level(hashref g) { return (*levels_)[g]; }

  // The fan-out list a driver has kept, for the hints below (null when it has none yet).
  const gatepinflatconns_record* kept_fanout(hashref g) const {
    const GatepinRec* r = d_.gatepins.find_record(g);
    return r ? r->flatconns[1].get() : nullptr;
  }
  // The receivers of a kept fan-out list the hints look at: a few, for a large net.
  template <class F>
  static void for_hinted_receivers(const gatepinflatconns_record* fanout, F f) {
    const size_t n = fanout ? std::min<size_t>(fanout->gatepins.size(), 8) : 0;
    for (size_t k = 0; k < n; ++k) {
      const int libpin = fanout->libpins[k];
      const hashref r = libpin < 0 ? hashref(fanout->gatepins[k]) : hashref(fanout->pins[k]);
      if (!r.none()) f(r, libpin < 0 ? hashref{} : hashref(fanout->gatepins[k]));
    }
  }

  // What a drive reads lies scattered over a large design, and each load waits on the one
  // before it: the driver's bucket, its gatepin and timing records, its fan-out list, each
  // receiver's bucket, index entries and records, its cell's record, and the records of the
  // cell's other pins. The loads are started for the drivers a few places further on in the
  // frontier, one link of the chain per place, so that each link has arrived by the time the
  // next one is started.
  void prefetch_ahead() const {
    const std::vector<hashref>& frontier = bfsfrontiers.current;
    const size_t now = bfsfrontiers.currentindex - 1;  // the driver about to be driven
    const size_t n = frontier.size();
    const auto& pins = d_.gatepins;
    const auto& components = d_.components;
    const TimingTable& table = table_;
    // The pins of the cells a driver's receivers belong to.
    auto for_cell_pins = [&](size_t k, auto f) {
      for_hinted_receivers(kept_fanout(frontier[k]), [&](hashref, hashref c) {
        if (c.none()) return;
        if (const ComponentRec* cr = components.find_record(c))
          for (size_t p = 0; p < cr->pingatepins.size(); ++p)
            if (!cr->pingatepins[p].none()) f(cr->pingatepins[p]);
      });
    };
    if (now + 7 < n) pins.prefetch_bucket(frontier[now + 7].bucket);
    if (now + 6 < n) {
      const hashref g = frontier[now + 6];
      pins.prefetch_slot(g);
      table.prefetch_index(g);
      levels_->prefetch(g);
    }
    if (now + 5 < n) {
      const hashref g = frontier[now + 5];
      table.prefetch(g);
      prefetch_flatconns_head(kept_fanout(g));
    }
    if (now + 4 < n)
      for_hinted_receivers(kept_fanout(frontier[now + 4]), [&](hashref r, hashref c) {
        pins.prefetch_bucket(r.bucket);
        if (!c.none()) components.prefetch_bucket(c.bucket);
      });
    if (now + 3 < n)
      for_hinted_receivers(kept_fanout(frontier[now + 3]), [&](hashref r, hashref c) {
        table.prefetch_index(r);
        levels_->prefetch(r);
        if (c.none()) return;
        if (const ComponentRec* cr = components.find_record(c)) {
          const char* p = reinterpret_cast<const char*>(&cr->pingatepins);
          __builtin_prefetch(&cr->libcell);
          __builtin_prefetch(p);
          __builtin_prefetch(p + sizeof(cr->pingatepins) - 1);
        }
      });
    if (now + 2 < n) {
      for_hinted_receivers(kept_fanout(frontier[now + 2]), [&](hashref r, hashref) { table.prefetch(r); });
      for_cell_pins(now + 2, [&](hashref g) { pins.prefetch_bucket(g.bucket); });
    }
    if (now + 1 < n) for_cell_pins(now + 1, [&](hashref g) { table.prefetch_index(g); });
    for_cell_pins(now, [&](hashref g) { table.prefetch(g); });
  }

  void reach(hashref g, hashref from, uint64_t lvl) {
    llgatepinhash_record& e = level(g);
    e.level = lvl;
    e.previous_gatepin = from;
    if (lvl > largest_) {
      largest_ = lvl;
      deepest_ = g;
    }
  }

  // Start points in their order: the top-level inputs in port order (not those of the clock
  // network), the undriven module ports, the outputs of sequential cells.
  bool seed() {
    const bool inputs = for_each_top_input_gatepin(step_, [&](size_t p, hashref g, bool found) {
      if (!found) {
        gatepin_error(table_, step_, "ERROR: Cannot Find PI Gatepin %s.\n",
                      join_name(d_.modules.name(d_.topmodule), d_.modules[d_.topmodule].ports[p].name).c_str());
        return false;
      }
      if (table_[g].constraint_flag != CONSTRAINT_CLOCK_TREE) insert_successoroutputgatepin(g.bucket, g.slot);
      return true;
    });
    if (!inputs) return false;
    for (const unconnectedmoduleports_record& u : unconnectedmoduleports[step_])
      insert_successoroutputgatepin(u.gatepin.bucket, u.gatepin.slot);
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      const cell_facts& cell = cells_.get(sl.rec.libcell);
      if (!cell.sequential()) return;
      for (const int o : cell.outputs) {
        hashref g;
        if (!component_pin_gatepin(c, o, g, step_)) {
          warn_missing_gatepin("Output", component_pin_name(c, o, step_), "Floating Output?");
          continue;
        }
        // The clock pin the clock walk recorded on the output launches its data.
        const gatepinref clockpin = table_[g].previous_rise_gatepin;
        if (!clockpin.none()) copy_clock_domains(clockpin, g);
        insert_successoroutputgatepin(g.bucket, g.slot);
      }
    });
    return true;
  }

  // One driver: its annotation, then its live receivers, and through each combinational input
  // the cell outputs whose inputs have all arrived. 0; -1 the annotation failed; -2 the
  // analysis was discarded.
  int drive(hashref dp) {
    if (table_[dp].constraint_flag < 0) return 0;
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(dp.bucket, dp.slot, fanout, step_);
    if (placementstate[step_] > 1) {
      if (annotator_.net_wirelength(table_, dp, fanout, step_) != 0) return -1;
      if (RCmode == RCMODE_PIMODEL && library.liblayerhash.built() && lowestmetalh != 0)
        pi_ = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, table_.loads(dp).net_hpwl);
    }
    if (annotator_.annotate(table_, dp, fanout, corner_, step_, 0, waveform_, pi_) != 0) return -1;
    ++visited_;
    if (++sinceline_ > gatepins_ / 50) {
      print_progress(false, "STA Progress: %.2f%%", double(visited_) / double(gatepins_) * 100.0);
      sinceline_ = 0;
    }
    const uint64_t dlevel = level(dp).level;
    int32_t live = 0;
    const size_t n = fanout ? fanout->gatepins.size() : 0;
    for (size_t k = 0; k < n; ++k) {
      const int libpin = fanout->libpins[k];
      const hashref c = fanout->gatepins[k];
      const hashref r = flatconns_gatepin(*fanout, k, step_);
      if (r.none()) {
        gatepin_error(table_, step_, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                      component_pin_name(c, libpin, step_).c_str());
        return -2;
      }
      ++visited_;
      ++sinceline_;
      delaygatepinhash_record& rr = table_[r];
      if (rr.constraint_flag < 0 || (rr.constant_value != 'x' && rr.constant_value != 'd')) continue;
      reach(r, dp, dlevel + 1);
      if (rr.sdc && rr.sdc->annotated != 1) rr.rise_RAT = rr.fall_RAT = table_.none();
      copy_clock_domains(dp, r);
      // The latch graph: which latches reach this pin, and the latch inputs they reach.
      if (latchgraph_exists())
        latchgraph_reach_receiver(dp, r, libpin >= 0 && cells_.get(d_.components[c].libcell).latch(), step_);
      if (libpin < 0) {
        timing_annotate_successor_input_gatepin(table_, dp, r, 0, step_, pi_, 0, waveform_);
      } else {
        const ComponentRec& component = d_.components[c];
        const cell_facts& cell = cells_.get(component.libcell);
        if (cell.sequential()) {
          timing_annotate_successor_input_gatepin(table_, dp, r, 1, step_, pi_, 0, waveform_);
        } else {
          timing_annotate_successor_input_gatepin(table_, dp, r, 0, step_, pi_, 0, waveform_);
          enter_cell(c, component, cell, r, dlevel);
        }
      }
      ++live;
    }
    fanout_counts& dc = table_.write_fanouts(dp);
    dc.fanout_count = live;
    dc.processed_fanouts = 0;
    return 0;
  }

  // An arrival at input r of combinational cell c. The cell's live inputs are counted at its
  // first arrival (the count is kept on each output, the mark on each input); an output is
  // released as a driver when the last of them has arrived.
  void enter_cell(hashref c, const ComponentRec& component, const cell_facts& cell, hashref r, uint64_t dlevel) {
    // component_pin_gatepin, the component's record found once for all its pins.
    auto pin_gatepin = [&](int p, hashref& g) {
      if (globalcrossreferencing != 1) return component_pin_gatepin(c, p, g, step_);
      g = component.pingatepin(p);
      return !g.none() && d_.gatepins.valid(g);
    };
    int32_t expected = 0;
    for (const int p : cell.inputs) {
      hashref g;
      if (!pin_gatepin(p, g)) {
        print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", component_pin_name(c, p, step_).c_str());
        continue;
      }
      fanout_counts& counted = table_.write_fanouts(g);
      if (counted.fanout_count == 1) break;  // counted at an earlier arrival
      if (input_gatepin_is_unconnected(g.bucket, g.slot, step_) != 1 && gatepin_can_switch(table_, g)) {
        ++expected;
        counted.fanout_count = 1;
      }
    }
    for (const int o : cell.outputs) {
      hashref g;
      if (!pin_gatepin(o, g)) {
        warn_missing_gatepin("Output", component_pin_name(c, o, step_), "Floating Output?");
        continue;
      }
      copy_clock_domains(r, g);
      fanout_counts& out = table_.write_fanouts(g);
      if (out.fanout_count == 0) out.fanout_count = expected;
      if (++out.processed_fanouts == out.fanout_count) {
        if (latchgraph_exists()) insert_latchlookup_predecessors_to_gatepin(g.bucket, g.slot, step_);
        reach(g, r, dlevel + 2);
        insert_successoroutputgatepin(g.bucket, g.slot);
      }
    }
  }

  TimingTable& table_;
  int step_;
  int corner_;
  const DesignStep& d_;
  cell_facts_cache cells_;
  driver_waveforms waveform_;
  const driver_annotator& annotator_;
  pi_model pi_;
  level_table* levels_ = nullptr;
  uint64_t gatepins_ = 0;
  uint64_t visited_ = 0;
  uint64_t sinceline_ = 0;
  uint64_t largest_ = 0;
  hashref deepest_;
};

}  // namespace

int64_t propagate_delay_BFS(TimingTable& table, int step, int corner) {
  return ForwardPropagation(table, step, corner).run();
}
int64_t propagate_delay_longest_BFS(int step, int corner) {
  return propagate_delay_BFS(delaylongestgatepinhash, step, corner);
}
int64_t propagate_delay_shortest_BFS(int step, int corner) {
  return propagate_delay_BFS(delayshortestgatepinhash, step, corner);
}
