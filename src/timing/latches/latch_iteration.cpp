#include "timing/latches/latch_iteration.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/output_annotation.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/cyclic_slews.h"
#include "timing/latches/latch_departures.h"
#include "timing/latches/latch_graph.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/incremental_propagation.h"

namespace {

const KeyName& component_name(hashref c, int step) { return design[step].components.name(c); }

// While an iteration runs ICVactive is 1; every way out leaves it 0 and the overwrite mode 3.
struct iteration_scope {
  iteration_scope() { ICVactive = 1; }
  ~iteration_scope() {
    incrementaltimingoverwritemode = 3;
    ICVactive = 0;
  }
};

// The slews around cycles first (transitions only), then the delays.
void retime(const std::vector<hashref>& start, int corner, int step, uint8_t save) {
  if (latchcyclicslews == 1) {
    incrementaltimingoverwritemode = 1;
    if (incremental_async_propagate_transition_iterative_BFS_longest(step, start, corner) != 1)
      print_error("ERROR: Cyclic Slew Incremental Update Failed.\n");
  }
  incrementaltimingoverwritemode = latchcyclicslews == 1 ? 2 : 3;
  incremental_update_delay_longest_prepare_RAT_TopoSort(step, corner, save);
}

// The connection updates roll the setup table back to what it held before the iteration: the
// store starts empty (no record of an earlier, unrelated update) and is emptied at the end.
struct restore_scope {
  explicit restore_scope(int step) {
    if (incrementalrestorehashlongest.exists())
      reset_incrementalrestorehashlongest(step);
    else
      init_incrementalrestorehashlongest(step);
  }
  ~restore_scope() { reset_incrementalrestorehashlongest(0); }
};

bool departures_unchanged(const latch_record& l) {
  return l.latest_departure_rise_time == l.old_latest_departure_rise_time &&
         l.latest_departure_fall_time == l.old_latest_departure_fall_time;
}

// After a departure change: remembered as the old one before the last sweep, a data error in it.
void settle_or_flag(latch_record& l, bool lastsweep, int step) {
  if (!lastsweep) {
    l.old_latest_departure_rise_time = l.latest_departure_rise_time;
    l.old_latest_departure_fall_time = l.latest_departure_fall_time;
    return;
  }
  l.data_error_flag = '1';
  print_error("ERROR: SETUP Constraint Violation (Data Error) at Latch %s!\n", component_name(l.component, step).c_str());
}

}  // namespace

std::vector<hashref> queue_latch_outputs(const latch_record& l, int step) {
  std::vector<hashref> outputs;
  const hashref cell = component_cell(l.component, step);
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  const auto& name = component_name(l.component, step);
  for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
    if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
    hashref q;
    if (!find_gatepin_by_name(name + "/" + lc->pins[p].name, q, step)) {
      print_warning("WARNING: Cannot Find Latch Output Gatepin %s, Floating Output?\n",
                    (name + "/" + lc->pins[p].name).c_str());
      continue;
    }
    insert_delay_incremental_queue_element_longest(q.bucket, q.slot, 1, 1, 1, 1, 1, 0, step);
    delaygatepinhash_record& r = delaylongestgatepinhash[q];
    r.rise_arrival = r.fall_arrival = DBL_MAX;
    outputs.push_back(q);
  }
  return outputs;
}

int update_latch_latest_arrival_time_ICV(uint64_t abucket, int aslot, uint64_t bbucket, int bslot, int keep_larger,
                                         int corner, int step) {
  if (!latchgraph_exists()) return 0;
  if (!incrementalrestorehashlongest.exists()) init_incrementalrestorehashlongest(step);
  latch_record* A = latch_at(abucket, aslot);
  latch_record* B = latch_at(bbucket, bslot);
  if (!A || !B) {
    print_error("ERROR: Latch NOT Found!\n");
    return -1;
  }
  TimingTable& setup = delaylongestgatepinhash;
  if (!setup.at_step(step)) {
    print_error("ERROR: Delay Information NOT Found!\n");
    return -1;
  }
  const std::vector<hashref> start = queue_latch_outputs(*A, step);
  retime(start, corner, step, 1);
  const hashref bcell = component_cell(B->component, step);
  const timinghash_slot* t = timing_cell(bcell.bucket, bcell.slot);
  if (!t || t->seqgroup.type == SEQ_NONE) {
    print_error("ERROR: Cell %s is NOT Sequential!\n", get_libcell_name(bcell.bucket, bcell.slot).c_str());
    return -1;
  }
  const latch_pins p = resolve_latch_pins(B->component, step, true);
  if (!p.hasd) {
    print_warning("WARNING: Cannot Find Latch Input Gatepin %s\n", p.dname.c_str());
    return -1;
  }
  // Read before the roll-back puts the data pin back.
  struct {
    double rise_arrival, fall_arrival, rise_transition, fall_transition;
  } D{setup[p.D].rise_arrival, setup[p.D].fall_arrival, setup[p.D].rise_transition, setup[p.D].fall_transition};
  int gr = 1, gf = 0;
  latch_to_latch_longest_path_unateness(p.D, 1, gr, step);
  latch_to_latch_longest_path_unateness(p.D, 0, gf, step);
  restore_delaylongestgatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(step);
  const double risedelay = D.rise_arrival - (gr == 1 ? A->latest_departure_rise_time : A->latest_departure_fall_time);
  const double falldelay = D.fall_arrival - (gf != 0 ? A->latest_departure_rise_time : A->latest_departure_fall_time);
  if (keep_larger == 1) {
    B->latest_arrival_rise_time = std::max(B->latest_arrival_rise_time, D.rise_arrival);
    B->latest_arrival_fall_time = std::max(B->latest_arrival_fall_time, D.fall_arrival);
  } else {
    B->latest_arrival_rise_time = D.rise_arrival;
    B->latest_arrival_fall_time = D.fall_arrival;
  }
  B->incoming_rise_transition = std::max(B->incoming_rise_transition, D.rise_transition);
  B->incoming_fall_transition = std::max(B->incoming_fall_transition, D.fall_transition);
  printf("DEBUG: %s slews, rise slew = %.19lf, fall slew = %.19lf\n", design[step].gatepins.name(p.D).c_str(),
         B->incoming_rise_transition, B->incoming_fall_transition);
  insert_latch_connection_maximum_rise_delay(abucket, aslot, p.D, step, risedelay);
  insert_latch_connection_maximum_fall_delay(abucket, aslot, p.D, step, falldelay);
  return 0;
}

int update_latchgraph_delay_values_ICV(int corner, int step) {
  if (!latchgraph_exists()) return 0;
  iteration_scope scope;
  restore_scope store(step);
  const uint64_t n = latchhashsize;
  // Per latch slot the latch that last raised its arrival (bucket 0: none yet).
  std::vector<std::vector<hashref>> lastupdater(latchhash.size());
  for (size_t b = 0; b < latchhash.size(); ++b) lastupdater[b].assign(latchhash[b].size(), hashref{});
  for (uint64_t r = 0; r <= n; ++r) {
    print_divider_line();
    bool changed = false;
    for (uint64_t b = 1; b <= n; ++b) {
      for (size_t s = 0; s < latchhash[b].size(); ++s) {
        latch_record& l = latchhash[b][s];
        if (!l.used()) continue;
        const int rc = update_latch_latest_departure_time_propagate_slews_ICV(b, int(s), corner, step);
        if (rc < 0) return rc;
        if (departures_unchanged(l)) continue;
        settle_or_flag(l, r == n, step);
        if (l.successor_connections.empty())
          print_warning("WARNING: No Latch Connections Found for Latch %s.\n", component_name(l.component, step).c_str());
        const hashref self{b, int(s)};
        // A copy: the connection update may not change the list, but the loop must not depend on it.
        const std::vector<hashref> connections = latchhash[b][s].successor_connections;
        for (const hashref g : connections) {
          const std::string name = connection_component_name(g, step);
          hashref k;
          if (get_latchhash_indices(name, k, step) != 1) {
            print_error("ERROR: Cannot Find Latch %s.\n", name.c_str());
            return -1;
          }
          hashref& last = lastupdater[k.bucket][size_t(k.slot)];
          const int keep = last == self ? 0 : 1;
          if (update_latch_latest_arrival_time_ICV(b, int(s), k.bucket, k.slot, keep, corner, step) < 0) return -1;
          last = self;
        }
        changed = true;
      }
    }
    if (!changed) break;
  }
  return 0;
}

int update_latchgraph_delay_values_fast_ICV(int corner, int step) {
  if (!latchgraph_exists()) return 0;
  if (!incrementalrestorehashlongest.exists()) init_incrementalrestorehashlongest(step);
  iteration_scope scope;
  const uint64_t clocks = clocksnum();
  if (clocks == 0) return 0;
  const uint64_t sweeps = clocks * clocks;
  for (uint64_t r = 0; r < sweeps; ++r) {
    print_divider_line();
    printf("DEBUG: Iteration %lu.\n", (unsigned long)r);
    bool passchanged = false;
    for (uint64_t c = 0; c < clocks; ++c) {
      passchanged = false;
      std::vector<hashref> changedlatches, start;
      for (uint64_t b = 1; b <= latchhashsize; ++b) {
        for (size_t s = 0; s < latchhash[b].size(); ++s) {
          latch_record& l = latchhash[b][s];
          if (!l.used() || !is_latch_cell(component_cell(l.component, step))) continue;
          const latch_pins p = resolve_latch_pins(l.component, step);
          if (!p.hasen) {
            print_error("ERROR: Cannot Identify Latch Enable Gatepin %s!\n", p.enname.c_str());
            return -1;
          }
          if (clocks < 2) {
            print_error("ERROR: No Clocks Found!\n");
            return -1;
          }
          const gatepinclockdomainhash_record* cd =
              gatepinclockdomainhash.exists() ? get_gatepin_clockdomains(p.EN) : nullptr;
          if (!cd || cd->launchcount() == 0 || uint64_t(cd->launchclocks[0]) != c) continue;
          const int rc = update_latch_latest_departure_time_propagate_slews_ICV(b, int(s), corner, step);
          if (rc < 0) return rc;
          if (departures_unchanged(l)) continue;
          settle_or_flag(l, r == sweeps - 1, step);
          if (!l.successor_connections.empty()) {
            changedlatches.push_back(hashref{b, int(s)});
            const std::vector<hashref> outs = queue_latch_outputs(l, step);
            start.insert(start.end(), outs.begin(), outs.end());
          } else {
            print_warning("WARNING: No Latch Connections Found for Latch %s.\n",
                          component_name(l.component, step).c_str());
          }
          passchanged = true;
        }
      }
      if (!passchanged) continue;
      retime(start, corner, step, 0);
      if (update_latch_latest_arrival_time_fast_ICV(changedlatches, corner, step) < 0) return -1;
    }
    // As built: the sweep ends the iteration when its last clock pass changed nothing.
    if (!passchanged) break;
  }
  return 0;
}
