#include "timing/propagation/forward_propagation.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "timing/delay/arc_delays.h"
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
#include "timing/propagation/launch_edges.h"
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
    numbered_ = levels_->follows(d_.gatepins) && table_.at_step(step_);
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
      ++frontiers_;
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
    table_.clock_gate_data = !clockentries_.empty() && ICVactive != 1;
    table_.clock_gate_data_edges.clear();
    if (table_.clock_gate_data && clock_network_data() < 0) {
      clear_gatepinhashv();
      clear_BFS_arrays();
      return -1;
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
  static bool per_clock() { return clocksnum() > 1 && ICVactive != 1; }
  void copy_clock_domains(hashref from, hashref to) {
    if (per_clock()) extend_clock_domains_from_gatepin_to_gatepin(from, to, step_);
  }

  llgatepinhash_record& level(hashref g) { return (*levels_)[g]; }
  // By g's record number k when it has one (else NO_RECORD).
  llgatepinhash_record& level(hashref g, uint32_t k) {
    return k != KeyedIndex::NO_RECORD ? levels_->by_number(k) : level(g);
  }

  // The fan-out list a driver has kept, for the hints below (null when it has none yet).
  const gatepinflatconns_record* kept_fanout(KeyedTable<GatepinRec>::Place at) const {
    const GatepinRec* r = d_.gatepins.find_record(at);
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

  // What the hints have found of one frontier place: its driver's fan-out list and the records
  // of its hinted receivers' components, looked up once for the steps that come back to it.
  struct hinted_place {
    uint64_t frontier = 0;  // frontiers_ when found; 0 none
    size_t at = 0;
    const gatepinflatconns_record* fanout = nullptr;
    bool cells = false;  // cellrecords found
    const ComponentRec* cellrecords[8] = {};
  };
  // at: the driver's slot, when the caller has read it.
  hinted_place& place(size_t k, const KeyedTable<GatepinRec>::Place* at = nullptr) const {
    hinted_place& p = places_[k % PLACES];
    if (p.frontier != frontiers_ || p.at != k) {
      p.frontier = frontiers_;
      p.at = k;
      p.fanout = kept_fanout(at ? *at : d_.gatepins.place(bfsfrontiers.current[k]));
      p.cells = false;
    }
    return p;
  }
  // The component records of the place's hinted receivers (null for a port).
  const ComponentRec* const* cell_records(hinted_place& p) const {
    if (!p.cells) {
      size_t i = 0;
      for_hinted_receivers(p.fanout, [&](hashref, hashref c) {
        p.cellrecords[i++] = c.none() ? nullptr : d_.components.find_record(c);
      });
      p.cells = true;
    }
    return p.cellrecords;
  }

  // What a drive reads lies scattered over a large design, and each load waits on the one
  // before it: the driver's bucket, its gatepin and timing records, its fan-out list, each
  // receiver's bucket, index entries and records, its cell's record. The loads are started
  // for the drivers a few places further on in the frontier, one link of the chain per place,
  // so that each link has arrived by the time the next one is started. The records of the
  // receivers' cells' other pins are left to the drive: hinting every pin of every hinted cell
  // cost more than the waits it saved.
  void prefetch_ahead() const {
    const std::vector<hashref>& frontier = bfsfrontiers.current;
    const size_t now = bfsfrontiers.currentindex - 1;  // the driver about to be driven
    const size_t n = frontier.size();
    const auto& pins = d_.gatepins;
    const auto& components = d_.components;
    const TimingTable& table = table_;
    if (now + 7 < n) pins.prefetch_bucket(frontier[now + 7].bucket);
    // A driver's slot is read once for the hints of one step: its level and timing record
    // lie at its record number.
    if (now + 6 < n) {
      const auto g = pins.place(frontier[now + 6]);
      pins.prefetch_slot(g);
      levels_->prefetch_number(g.number);
    }
    if (now + 5 < n) {
      const auto g = pins.place(frontier[now + 5]);
      table.prefetch_number(g.number);
      prefetch_flatconns_head(place(now + 5, &g).fanout);
    }
    if (now + 4 < n)
      for_hinted_receivers(place(now + 4).fanout, [&](hashref r, hashref c) {
        pins.prefetch_bucket(r.bucket);
        if (!c.none()) components.prefetch_bucket(c.bucket);
      });
    if (now + 3 < n) {
      hinted_place& p = place(now + 3);
      const ComponentRec* const* cells = cell_records(p);
      size_t i = 0;
      for_hinted_receivers(p.fanout, [&](hashref r, hashref) {
        table.prefetch_index(r);
        levels_->prefetch(r);
        if (const ComponentRec* cr = cells[i++]) {
          const char* q = reinterpret_cast<const char*>(&cr->pingatepins);
          __builtin_prefetch(&cr->libcell);
          __builtin_prefetch(q);
          __builtin_prefetch(q + sizeof(cr->pingatepins) - 1);
        }
      });
    }
    if (now + 2 < n) for_hinted_receivers(place(now + 2).fanout, [&](hashref r, hashref) { table.prefetch(r); });
  }

  // g's record number when the levels and the timing records are kept by it, else NO_RECORD.
  uint32_t number(hashref g) const { return numbered_ ? d_.gatepins.record_number(g) : KeyedIndex::NO_RECORD; }

  void reach(hashref g, hashref from, uint64_t lvl) { reach(level(g), g, from, lvl); }
  // e: g's level record.
  void reach(llgatepinhash_record& e, hashref g, hashref from, uint64_t lvl) {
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
    // The driver's timing record and level lie at its gatepin's record number, as do each
    // receiver's: one number a pin finds both.
    const uint32_t kd = number(dp);
    if (table_.at(dp, kd).constraint_flag < 0) return 0;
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
    const uint64_t dlevel = level(dp, kd).level;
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
      const uint32_t kr = number(r);
      delaygatepinhash_record& rr = table_.at(r, kr);
      if (rr.constraint_flag < 0 || (rr.constant_value != 'x' && rr.constant_value != 'd')) continue;
      reach(level(r, kr), r, dp, dlevel + 1);
      const gatepin_sdc_record* sdc = table_.sdc(r, rr);
      if (sdc && sdc->annotated != 1) rr.rise_RAT = rr.fall_RAT = table_.none();
      copy_clock_domains(dp, r);
      // The latch graph: which latches reach this pin, and the latch inputs they reach.
      if (latchgraph_exists())
        latchgraph_reach_receiver(dp, r, libpin >= 0 && cells_.get(d_.components[c].libcell).latch(), step_);
      // Both records are at hand when both pins have numbers (and so lie in the table).
      auto annotate = [&](int sequential, bool component) {
        if (kd != KeyedIndex::NO_RECORD && kr != KeyedIndex::NO_RECORD)
          timing_annotate_successor_input_records(table_, dp, table_.at_number(kd), r, rr, sequential, step_, pi_, 0,
                                                  waveform_, component);
        else
          timing_annotate_successor_input_gatepin(table_, dp, r, sequential, step_, pi_, 0, waveform_, component);
      };
      if (libpin < 0) {
        annotate(0, false);
      } else {
        const ComponentRec& component = d_.components[c];
        const cell_facts& cell = cells_.get(component.libcell);
        if (cell.sequential()) {
          annotate(1, true);
        } else {
          annotate(0, true);
          enter_cell(c, component, cell, r, dlevel);
        }
      }
      ++live;
    }
    fanout_counts& dc = table_.write_fanouts(dp, kd);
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
      // The input's counts and timing record by one record number.
      const uint32_t k = number(g);
      fanout_counts& counted = table_.write_fanouts(g, k);
      if (counted.fanout_count == 1) break;  // counted at an earlier arrival
      const TimingTable& table = table_;
      if (input_gatepin_is_unconnected(g.bucket, g.slot, step_) != 1 &&
          gatepin_can_switch(table, g, table.at(g, k))) {
        ++expected;
        counted.fanout_count = 1;
      }
    }
    // An input whose data the output's annotation leaves out (a false path's) gives the outputs
    // no launch clock: with that clock's only data gone, its check would read an arrival no path
    // has.
    const bool rdata = has_constrained_bit(table_[r].constraint_flag, CONSTRAINT_RISE | CONSTRAINT_FALL);
    for (const int o : cell.outputs) {
      hashref g;
      if (!pin_gatepin(o, g)) {
        warn_missing_gatepin("Output", component_pin_name(c, o, step_), "Floating Output?");
        continue;
      }
      // Data into a gate of the clock network: carried on after this walk (clock_network_data),
      // which gives the gate's output the data's launch clocks while it times them. Kept in its
      // record, they would launch data at the flip-flops the clock network clocks.
      const uint32_t k = number(g);
      const bool atnumber = k != KeyedIndex::NO_RECORD;
      if (table_.at(g, k).constraint_flag == CONSTRAINT_CLOCK_TREE) {
        if (!is_clock_source(g) && clockentryset_.insert(g).second) clockentries_.push_back(g);
      } else if (rdata) {
        copy_clock_domains(r, g);
      }
      fanout_counts& out = table_.write_fanouts(g, k);
      if (out.fanout_count == 0) out.fanout_count = expected;
      if (++out.processed_fanouts == out.fanout_count) {
        if (latchgraph_exists()) insert_latchlookup_predecessors_to_gatepin(g.bucket, g.slot, step_);
        reach(atnumber ? levels_->by_number(k) : level(g), g, r, dlevel + 2);
        insert_successoroutputgatepin(g.bucket, g.slot);
      }
    }
  }

  // Data on the clock network. A gate of the clock network (a clock ANDed with an enable, a
  // clock multiplexer's select) passes the arrivals of its data inputs on as well as the
  // clock's. The table keeps the clock's arrivals on the clock network, which the flip-flops
  // behind it are clocked by; the data's are worked out here apart, from the gates whose data
  // inputs the walk reached, through the clock network to the top-level outputs it drives, where
  // the worse of the clock's and the data's arrival is the output's. The clock pins of the
  // flip-flops end the data's paths.
  static bool is_clock_source(hashref g) {
    for (const clocksarray_record& c : clocksarray)
      if (c.source == g) return true;
    return false;
  }

  // What the annotations write of a pin's record, kept to be put back.
  struct pin_timing : kept_pin_timing {
    std::vector<std::pair<double, double>> arcdelays;  // rise, fall
    bool domains = false;
    gatepinclockdomainhash_record clockdomains;
  };
  pin_timing timing_of(hashref g) const {
    pin_timing t;
    static_cast<kept_pin_timing&>(t) = kept_pin_timing::of(g, table_[g]);
    return t;
  }
  // With its arc delays and clock domains too.
  pin_timing whole_timing_of(hashref g) const {
    pin_timing t = timing_of(g);
    const int n = get_gatepin_arcdelays_count(table_, g);
    for (int k = 0; k < n; ++k)
      t.arcdelays.emplace_back(get_gatepin_arcdelay(table_, g, k, 1), get_gatepin_arcdelay(table_, g, k, 0));
    if (const gatepinclockdomainhash_record* cd = get_gatepin_clockdomains(g)) t.domains = true, t.clockdomains = *cd;
    return t;
  }
  void put_timing(const pin_timing& t) {
    t.put(table_[t.pin]);
  }
  // The whole timing with several clocks (the arrivals per launch clock with it), else the arrivals.
  void put_some_timing(const pin_timing& t) {
    if (per_clock()) put_whole_timing(t);
    else put_timing(t);
  }
  // The launch edges (DATA_EDGE_ bits, rise and fall known) of the data's arrivals at a gate's
  // output just annotated: of the input each transition came from, a data input's by its path,
  // a clock-network input's as the data brought it there.
  uint8_t data_launch_edges(const pin_timing& t) const {
    uint8_t bits = 0;
    for (const bool rise : {true, false}) {
      const hashref from = rise ? t.previous_rise_gatepin : t.previous_fall_gatepin;
      if (from.none()) continue;
      const bool inrise = rise ? !t.rise_from_fall : bool(t.fall_from_rise);
      int edge;
      const auto found = dataedges_.find(from);
      if (found != dataedges_.end())
        edge = data_launch_edge(found->second, inrise);
      else
        edge = clock_pair_launch_edge(table_, from, inrise, step_);
      if (edge == EDGE_FALLING) bits |= rise ? DATA_EDGE_RISE_FALLING : DATA_EDGE_FALL_FALLING;
    }
    return bits;
  }
  void put_whole_timing(const pin_timing& t) {
    put_timing(t);
    for (size_t k = 0; k < t.arcdelays.size(); ++k)
      insert_gatepin_arcdelay(table_, t.pin, int(k), t.arcdelays[k].first, t.arcdelays[k].second);
    if (t.domains) {
      if (gatepinclockdomainhash_record* cd = get_gatepin_clockdomains(t.pin)) *cd = t.clockdomains;
    } else if (get_gatepin_clockdomains(t.pin)) {
      gatepinclockdomainhash.erase(t.pin);
    }
  }

  // The clock-network outputs a clock-network output's data reach through one gate.
  void clock_data_successors(hashref o, std::vector<hashref>& next) {
    next.clear();
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(o.bucket, o.slot, fanout, step_);
    const size_t n = fanout ? fanout->gatepins.size() : 0;
    for (size_t k = 0; k < n; ++k) {
      const int libpin = fanout->libpins[k];
      if (libpin < 0) continue;
      const hashref r = flatconns_gatepin(*fanout, k, step_);
      if (r.none() || !table_.in_range(r) || table_[r].constraint_flag != CONSTRAINT_CLOCK_TREE) continue;
      const hashref c = fanout->gatepins[k];
      for (const int q : cells_.get(d_.components[c].libcell).outputs) {
        hashref g;
        if (component_pin_gatepin(c, q, g, step_) && table_.in_range(g) &&
            table_[g].constraint_flag == CONSTRAINT_CLOCK_TREE && !is_clock_source(g))
          next.push_back(g);
      }
    }
  }

  // The clock-network outputs the data reach, each after those that feed its gate (a loop of
  // the clock network is broken where it closes).
  std::vector<hashref> clock_data_order() {
    std::unordered_map<hashref, uint8_t, hashref_hash> state;  // 1 open, 2 done
    std::vector<hashref> done;
    struct frame {
      hashref pin;
      std::vector<hashref> next;
      size_t at = 0;
    };
    std::vector<frame> stack;
    for (const hashref entry : clockentries_) {
      if (state[entry] != 0) continue;
      state[entry] = 1;
      stack.push_back(frame{entry, {}, 0});
      clock_data_successors(entry, stack.back().next);
      while (!stack.empty()) {
        frame& f = stack.back();
        if (f.at == f.next.size()) {
          state[f.pin] = 2;
          done.push_back(f.pin);
          stack.pop_back();
          continue;
        }
        const hashref g = f.next[f.at++];
        uint8_t& s = state[g];
        if (s != 0) continue;
        s = 1;
        stack.push_back(frame{g, {}, 0});
        clock_data_successors(g, stack.back().next);
      }
    }
    return std::vector<hashref>(done.rbegin(), done.rend());
  }

  int clock_network_data() {
    for (const hashref o : clock_data_order())
      if (drive_clock_data(o) < 0) return -1;
    clockdata_.clear();
    dataedges_.clear();
    return 0;
  }

  // The worse of the clock's arrival (c) and the data's (t) at a top-level output, edge by edge,
  // of those constrained.
  // Returns the edges (1 rise, 2 fall) the clock's arrival is kept for.
  // shift: per edge (rise, fall), the clock's launch edge's time less the data's, where both are
  // launched by one clock (0 otherwise), so that the two arrivals are compared from one origin.
  // clockedge: per edge, the clock's launch edge there.
  int keep_worse(const pin_timing& c, pin_timing& t, const double shift[2], const int clockedge[2]) const {
    int fromclock = 0;
    const bool longest = table_.longest();
    auto worse = [&](double a, double than) { return longest ? a > than : a < than; };
    auto has = [](int flag, int bit) { return flag > 0 && (flag & bit) != 0; };
    if (has(c.constraint_flag, CONSTRAINT_RISE) &&
        (!has(t.constraint_flag, CONSTRAINT_RISE) || worse(c.rise_arrival + shift[0], t.rise_arrival))) {
      t.rise_arrival = c.rise_arrival, t.rise_transition = c.rise_transition;
      t.previous_rise_gatepin = c.previous_rise_gatepin, t.rise_from_fall = c.rise_from_fall;
      fromclock |= 1;
      if (!t.arcdelays.empty() && !c.arcdelays.empty()) t.arcdelays[0].first = c.arcdelays[0].first;
    }
    if (has(c.constraint_flag, CONSTRAINT_FALL) &&
        (!has(t.constraint_flag, CONSTRAINT_FALL) || worse(c.fall_arrival + shift[1], t.fall_arrival))) {
      t.fall_arrival = c.fall_arrival, t.fall_transition = c.fall_transition;
      t.previous_fall_gatepin = c.previous_fall_gatepin, t.fall_from_rise = c.fall_from_rise;
      fromclock |= 2;
      if (!t.arcdelays.empty() && !c.arcdelays.empty()) t.arcdelays[0].second = c.arcdelays[0].second;
    }
    if (c.constraint_flag > 0) t.constraint_flag = int8_t(t.constraint_flag | c.constraint_flag);
    if (!c.domains || !t.domains) return fromclock;
    // Per launch clock: a clock both carry keeps the arrivals of the edge's worse one above (whose
    // path the launch edge is found back along); a clock only the clock's path carries, its own.
    gatepinclockdomainhash_record& td = t.clockdomains;
    const gatepinclockdomainhash_record& cd = c.clockdomains;
    if (!td.launchedges().empty()) {
      keep_worse_per_edge(c, td, clockedge);
      return fromclock;
    }
    for (int k = 0; k < cd.launchcount(); ++k) {
      const int32_t clock = cd.launchclocks[size_t(k)];
      const auto at = std::find(td.launchclocks.begin(), td.launchclocks.end(), clock);
      if (at == td.launchclocks.end()) {
        td.append_launch_from(cd, k);
        continue;
      }
      const size_t j = size_t(at - td.launchclocks.begin());
      if (fromclock & 1) td.write_arrivals(table_, true)[j] = cd.launch_arrival(table_, true, k);
      if (fromclock & 2) td.write_arrivals(table_, false)[j] = cd.launch_arrival(table_, false, k);
    }
    return fromclock;
  }

  // keep_worse's arrivals per launch clock where the data's entries are per clock and edge: the
  // clock's arrival of each constrained transition joins the entry of its clock and launch edge
  // (the worse of the two stays), or a new one, so that it is paired from its own edge and
  // not from that of the data of the other edge.
  void keep_worse_per_edge(const pin_timing& c, gatepinclockdomainhash_record& td, const int clockedge[2]) const {
    const bool longest = table_.longest();
    auto worse = [&](double a, double than) { return longest ? a > than : a < than; };
    const gatepinclockdomainhash_record& cd = c.clockdomains;
    for (int k = 0; k < cd.launchcount(); ++k) {
      const int32_t clock = cd.launchclocks[size_t(k)];
      for (const bool rise : {true, false}) {
        if (c.constraint_flag <= 0 || !(c.constraint_flag & (rise ? CONSTRAINT_RISE : CONSTRAINT_FALL))) continue;
        const uint8_t falling = clockedge[rise ? 0 : 1] == EDGE_FALLING ? LAUNCH_FALLING_EDGE : 0;
        const uint8_t known = rise ? LAUNCH_RISE_KNOWN : LAUNCH_FALL_KNOWN;
        const double a = cd.launch_arrival(longest, rise, k);
        int j = -1;
        for (int e = 0; e < td.launchcount() && j < 0; ++e)
          if (td.launchclocks[size_t(e)] == clock && (td.launch_edge_bits(e) & LAUNCH_FALLING_EDGE) == falling) j = e;
        if (j < 0) {
          td.append_launch_from(cd, k);
          j = td.launchcount() - 1;
          std::vector<uint8_t>& bits = td.make_launchedges();
          bits.resize(size_t(td.launchcount()), 0);
          bits[size_t(j)] = falling;
          // Only this transition is the clock's there.
          td.write_arrivals(longest, !rise)[size_t(j)] = 0.0;
        }
        uint8_t& bits = td.make_launchedges()[size_t(j)];
        double& v = td.write_arrivals(longest, rise)[size_t(j)];
        if (!(bits & known) || worse(a, v)) v = a;
        bits = uint8_t(bits | known);
      }
    }
  }

  // The data's arrival at clock-network output o, from its gate's data inputs and the data on
  // its clock-network inputs, and on to o's receivers; the clock's timing of every pin stays.
  int drive_clock_data(hashref o) {
    hashref c;
    if (get_component_from_gatepin(o, c, step_) != 1) return 0;
    const cell_facts& cell = cells_.get(d_.components[c].libcell);
    // The clock's timing of o, put back when the data's is done.
    const pin_timing clock = whole_timing_of(o);
    // The gate's clock-network inputs offer the data they carry, or nothing.
    std::vector<pin_timing> inputs;
    bool data = false;
    for (const int p : cell.inputs) {
      hashref g;
      if (!component_pin_gatepin(c, p, g, step_) || !table_.in_range(g)) continue;
      delaygatepinhash_record& in = table_[g];
      if (!is_clocktree_flag(in.constraint_flag)) {
        if (in.constraint_flag > 0 && !in.previous_rise_gatepin.none()) {
          data = true;
          copy_clock_domains(g, o);
        }
        continue;
      }
      inputs.push_back(per_clock() ? whole_timing_of(g) : timing_of(g));
      const auto found = clockdata_.find(g);
      if (found != clockdata_.end()) {
        put_some_timing(found->second);
        copy_clock_domains(g, o);
        data = true;
      } else {
        in.previous_rise_gatepin = in.previous_fall_gatepin = packed_hashref{};
      }
    }
    auto put_inputs_back = [&] {
      for (const pin_timing& t : inputs) put_some_timing(t);
    };
    if (!data) return put_inputs_back(), put_whole_timing(clock), 0;

    {
      delaygatepinhash_record& r = table_[o];
      r.rise_transition = r.fall_transition = r.rise_arrival = r.fall_arrival = 0.0;
      r.previous_rise_gatepin = r.previous_fall_gatepin = packed_hashref{};
      r.rise_from_fall = r.fall_from_rise = 0;
      r.constraint_flag = CONSTRAINT_NONE;
      // The data's arrivals per launch clock are made afresh (the annotation keeps the worse of
      // what it finds there and its own).
      gatepinclockdomainhash_record* cd = per_clock() ? get_gatepin_clockdomains(o) : nullptr;
      if (cd && cd->launchcount() > 0) {
        for (const bool rise : {true, false}) {
          std::vector<double>& v = cd->write_arrivals(table_, rise);
          std::fill(v.begin(), v.end(), 0.0);
        }
      }
    }
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(o.bucket, o.slot, fanout, step_);
    int status = 0;
    if (placementstate[step_] > 1) {
      if (annotator_.net_wirelength(table_, o, fanout, step_) != 0) status = -1;
      if (RCmode == RCMODE_PIMODEL && library.liblayerhash.built() && lowestmetalh != 0)
        pi_ = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, table_.loads(o).net_hpwl);
    }
    if (status == 0 && annotator_.annotate(table_, o, fanout, corner_, step_, 0, waveform_, pi_) != 0) status = -1;
    const pin_timing timed = timing_of(o);
    const uint8_t edges = per_clock() ? data_launch_edges(timed) : 0;
    put_inputs_back();
    if (status == 0 && timed.constraint_flag > 0) {
      const size_t n = fanout ? fanout->gatepins.size() : 0;
      for (size_t k = 0; k < n; ++k) {
        const int libpin = fanout->libpins[k];
        const hashref r = flatconns_gatepin(*fanout, k, step_);
        if (r.none() || !table_.in_range(r)) continue;
        const int flag = table_[r].constraint_flag;
        if (libpin >= 0 && flag < 0) {
          // A gate of the clock network takes the data on; a sequential cell's clock pin ends it.
          if (flag != CONSTRAINT_CLOCK_TREE) continue;
          const pin_timing before = whole_timing_of(r);
          copy_clock_domains(o, r);
          timing_annotate_successor_input_gatepin(table_, o, r, 0, step_, pi_, 0, waveform_);
          clockdata_[r] = per_clock() ? whole_timing_of(r) : timing_of(r);
          dataedges_[r] = edges;
          put_whole_timing(before);
        } else if (flag >= 0 && table_[r].constant_value == 'x') {
          // A top-level output, or a flip-flop's data pin (the clock walk marks every other input
          // it reaches): the clock's arrival there as the clock walk gives it, then the data's;
          // the worse of each edge stays.
          const pin_timing data = per_clock() ? whole_timing_of(o) : timing_of(o);
          put_some_timing(clock);
          // The clock's launch clocks there, which its arrivals per launch clock are kept for.
          copy_clock_domains(o, r);
          timing_annotate_successor_input_gatepin(table_, o, r, 0, step_, pi_model{}, 0, waveform_);
          constrain_clock_as_data_output(table_, r);
          const pin_timing fromclock = whole_timing_of(r);
          // The clock's launch edges there, its path back through the clock network.
          int clockedge[2] = {EDGE_RISING, EDGE_RISING};
          if (per_clock())
            for (const int e : {0, 1}) clockedge[e] = clock_pair_launch_edge(table_, r, e == 0, step_);
          put_some_timing(data);
          copy_clock_domains(o, r);
          timing_annotate_successor_input_gatepin(table_, o, r, 0, step_, pi_, 0, waveform_);
          pin_timing fromdata = whole_timing_of(r);
          if (fromdata.constraint_flag > 0) {
            double shift[2] = {0.0, 0.0};
            if (per_clock() && fromdata.domains && fromdata.clockdomains.launchcount() == 1) {
              const int32_t k = fromdata.clockdomains.launchclocks[0];
              if (k >= 0 && size_t(k) < clocksarray.size()) {
                const clocksarray_record& clock = clocksarray[size_t(k)];
                auto at = [&](int edge) { return clock.first_edge(edge == EDGE_FALLING); };
                const int dataedge[2] = {data_launch_edge(edges, true), data_launch_edge(edges, false)};
                for (const int e : {0, 1}) shift[e] = at(clockedge[e]) - at(dataedge[e]);
              }
            }
            const int fromclockedges = keep_worse(fromclock, fromdata, shift, clockedge);
            put_whole_timing(fromdata);
            // The launch edge of each transition the data's arrival stays for: the data's, not
            // the clock's the pin's path back through the clock network would give.
            if (per_clock()) {
              uint8_t kept = 0;
              if (!(fromclockedges & 1)) kept |= uint8_t(DATA_EDGE_RISE_KNOWN | (edges & DATA_EDGE_RISE_FALLING));
              if (!(fromclockedges & 2)) kept |= uint8_t(DATA_EDGE_FALL_KNOWN | (edges & DATA_EDGE_FALL_FALLING));
              if (kept) table_.clock_gate_data_edges[r] = kept;
              else table_.clock_gate_data_edges.erase(r);
            }
          } else {
            put_whole_timing(fromclock);
          }
        }
      }
    }
    put_whole_timing(clock);
    return status;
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
  bool numbered_ = false;  // the levels and the timing records kept by the gatepins' record numbers
  // The look-ahead's places, by frontier place modulo their count (more than the places it
  // looks ahead), and the frontier they belong to.
  static constexpr size_t PLACES = 8;
  mutable hinted_place places_[PLACES];
  uint64_t frontiers_ = 0;
  uint64_t gatepins_ = 0;
  uint64_t visited_ = 0;
  uint64_t sinceline_ = 0;
  uint64_t largest_ = 0;
  hashref deepest_;
  // Clock-network outputs that data reached, in the order reached, and the data's timing of the
  // clock-network pins it reaches behind them.
  std::vector<hashref> clockentries_;
  std::unordered_set<hashref, hashref_hash> clockentryset_;
  std::unordered_map<hashref, pin_timing, hashref_hash> clockdata_;
  // With several clocks: the launch edges (DATA_EDGE_ bits) of the data at those pins.
  std::unordered_map<hashref, uint8_t, hashref_hash> dataedges_;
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
