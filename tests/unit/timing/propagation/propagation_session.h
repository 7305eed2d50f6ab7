// A session for the propagation tests: the OSU 0.18 um cells with their Liberty data, and a
// stand-in for the cell delay calculation whose delays the test sets per component, so that
// every arrival can be computed by hand: a cell output arrives `delay` after its latest input
// (1 ns unless set), with slew delay / 10 and one arc delay per timing arc; a port keeps its
// arrival.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/clocks.h"
#include "timing/graph/levelisation.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/delay/arc_delays.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/driver_annotation.h"

inline std::map<std::string, double>& stand_in_delays() {
  static std::map<std::string, double> delays;
  return delays;
}

inline int stand_in_annotate(TimingTable& table, hashref g, const gatepinflatconns_record*, int, int step,
                             uint8_t save, driver_waveforms&, const pi_model&) {
  if (save) save_gatepin_in_incrementalrestorehash(table, g, step);
  hashref c, cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0 || get_component_from_gatepin(g, c, step) != 1) return 0;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  const auto it = stand_in_delays().find(design[step].components.name(c));
  const double delay = it == stand_in_delays().end() ? 1.0 : it->second;
  double latest = 0.0;
  for (size_t p = 0; p < lc->pins.size(); ++p) {
    if (lc->pins[p].direction != LIBPIN_INPUT) continue;
    hashref in;
    if (get_gatepin_from_component_pin(c, int(p), in, step) != 1) continue;
    latest = std::max({latest, table[in].rise_arrival, table[in].fall_arrival});
  }
  delaygatepinhash_record& r = table[g];
  r.rise_arrival = r.fall_arrival = latest + delay;
  r.rise_transition = r.fall_transition = delay / 10;
  const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, 0, pin);
  init_gatepin_arcdelays(table, g, tp ? tp->containercount() : 0);
  for (int k = 0; tp && k < tp->containercount(); ++k)
    insert_gatepin_arcdelay(table, g, k, delay + 0.001 * k, delay + 0.002 * k);
  return 0;
}

// A delay calculation that fails at the first driver.
inline int failing_annotate(TimingTable&, hashref, const gatepinflatconns_record*, int, int, uint8_t, driver_waveforms&,
                            const pi_model&) {
  printf("ERROR: stand-in failure.\n");
  return -1;
}

inline int stand_in_wirelength(TimingTable&, hashref, const gatepinflatconns_record*, int) { return 0; }

class PropagationSession : public TimingSession {
 protected:
  void SetUp() override {
    clear_all_timing_data();
    TimingSession::SetUp();
    use_osu(true);
    previous_ = set_driver_annotator({stand_in_wirelength, stand_in_annotate});
    stand_in_delays().clear();
  }
  void TearDown() override {
    set_driver_annotator(previous_);
    clear_all_timing_data();
    clear_clocks();
    clear_levelisation_data();
    TimingSession::TearDown();
  }
  const delaygatepinhash_record& rec(const std::string& pin) { return delaylongestgatepinhash[gatepin(pin)]; }
  const fanout_counts& counts(const std::string& pin) { return delaylongestgatepinhash.fanouts(gatepin(pin)); }
  arcdelays_view arcs(const std::string& pin) { return get_gatepin_arcdelays(delaylongestgatepinhash, gatepin(pin)); }

  // Arrivals and slews of every used gatepin of step 0, in table order.
  static std::vector<double> timing_values(const TimingTable& table) {
    std::vector<double> v;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      const delaygatepinhash_record& r = table[g];
      v.insert(v.end(), {r.rise_arrival, r.fall_arrival, r.rise_transition, r.fall_transition});
    });
    return v;
  }

  driver_annotator previous_{};
};
