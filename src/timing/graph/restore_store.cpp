#include "timing/graph/restore_store.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/clocks.h"
#include "timing/library/timing_library.h"

IncrementalRestoreStore incrementalrestorehashlongest(SideTableKind::Gatepin);
IncrementalRestoreStore incrementalrestorehashshortest(SideTableKind::Gatepin);

namespace {
// The values a save copies (and a plain restore writes back), shared by both forms.
void copy_saved(const delaygatepinhash_record& from, const driver_load_record& loads, const fanout_counts& counts,
                incrementalrestorehash_record& to) {
  to.rise_RAT = from.rise_RAT;
  to.fall_RAT = from.fall_RAT;
  to.rise_transition = from.rise_transition;
  to.fall_transition = from.fall_transition;
  to.rise_arrival = from.rise_arrival;
  to.fall_arrival = from.fall_arrival;
  to.total_load = loads.total_load;
  to.rise_load = loads.rise_load;
  to.fall_load = loads.fall_load;
  to.constraint_flag = from.constraint_flag;
  to.constant_value = from.constant_value;
  to.false_path_bits = from.false_path_bits;
  to.previous_rise_gatepin = from.previous_rise_gatepin;
  to.previous_fall_gatepin = from.previous_fall_gatepin;
  to.next_rise_gatepin = from.next_rise_gatepin;
  to.next_fall_gatepin = from.next_fall_gatepin;
  to.processed_fanouts = counts.processed_fanouts;
  to.fanout_count = counts.fanout_count;
  to.net_hpwl = loads.net_hpwl;
}

// The fan-out counts a restore writes back.
void write_back_counts(const incrementalrestorehash_record& from, TimingTable& table, hashref g) {
  const fanout_counts counts{from.processed_fanouts, from.fanout_count};
  if (counts.zero())
    table.clear_fanouts(g);
  else
    table.write_fanouts(g) = counts;
}

// Timing values, loads and the pin's markings: what every restore writes back; the driven
// net's length too when `length`.
void write_back_values(const incrementalrestorehash_record& from, TimingTable& table, hashref g,
                       delaygatepinhash_record& to, bool length) {
  to.rise_RAT = from.rise_RAT;
  to.fall_RAT = from.fall_RAT;
  to.rise_transition = from.rise_transition;
  to.fall_transition = from.fall_transition;
  to.rise_arrival = from.rise_arrival;
  to.fall_arrival = from.fall_arrival;
  driver_load_record loads = table.loads(g);
  loads.total_load = from.total_load;
  loads.rise_load = from.rise_load;
  loads.fall_load = from.fall_load;
  if (length) loads.net_hpwl = from.net_hpwl;
  table.store_loads(g, loads);
  to.constraint_flag = int8_t(from.constraint_flag);
  to.constant_value = from.constant_value;
  to.false_path_bits = uint8_t(from.false_path_bits);
}

void write_back_links(const incrementalrestorehash_record& from, delaygatepinhash_record& to) {
  to.previous_rise_gatepin = from.previous_rise_gatepin;
  to.previous_fall_gatepin = from.previous_fall_gatepin;
  to.next_rise_gatepin = from.next_rise_gatepin;
  to.next_fall_gatepin = from.next_fall_gatepin;
}

// Adds (sign 1) or takes out (sign -1) a pin's negative slacks of its constrained edges.
void account(double& tns, const delaygatepinhash_record& r, double sign) {
  if (tns == DBL_MAX) return;  // not computed: nothing to keep up to date
  // -DBL_MAX: a pin that never had a required time, never counted (as the updates count).
  if ((r.constraint_flag & CONSTRAINT_RISE) && r.rise_slack < 0.0 && r.rise_slack != -DBL_MAX)
    tns += sign * r.rise_slack;
  if ((r.constraint_flag & CONSTRAINT_FALL) && r.fall_slack < 0.0 && r.fall_slack != -DBL_MAX)
    tns += sign * r.fall_slack;
}

// The store of the table's analysis when it holds saved values for the step's pins.
IncrementalRestoreStore* store_to_restore(const TimingTable& table, int step) {
  IncrementalRestoreStore& store = restore_store(table);
  if (!store.at_step(step) || !table.at_step(step)) {
    print_error("ERROR: Incremental Update Restoring Mechanism NOT Allocated!\n");
    return nullptr;
  }
  return &store;
}

bool cell_output_pin(hashref g, int step) {
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0) return false;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  return lc && size_t(pin) < lc->pins.size() && lc->pins[size_t(pin)].direction == LIBPIN_OUTPUT;
}

bool sequential_cell_pin(hashref g, int step) {
  hashref cell;
  if (get_gatepin_libindices(g, cell, step) < 0) return false;
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  return t && t->celltype == CELLTYPE_SEQUENTIAL;
}
}  // namespace

void IncrementalRestoreStore::reset() {
  for (const hashref g : saved_) erase(g);
  std::vector<hashref>().swap(saved_);
  std::vector<double>().swap(arcdelays_);
  std::vector<saved_clockdomains>().swap(clockdomains_);
}

void IncrementalRestoreStore::clear() {
  SideRecords<incrementalrestorehash_record>::clear();
  std::vector<hashref>().swap(saved_);
  std::vector<double>().swap(arcdelays_);
  std::vector<saved_clockdomains>().swap(clockdomains_);
}

void init_incrementalrestorehash(IncrementalRestoreStore& store, int step) {
  store.clear();
  store.build_like(design[step].gatepins, step);
}

void clear_incrementalrestorehash(IncrementalRestoreStore& store) { store.clear(); }

void reset_incrementalrestorehash(IncrementalRestoreStore& store) {
  if (store.exists()) store.reset();
}

void save_gatepin_in_incrementalrestorehash(const TimingTable& table, hashref g, int step) {
  IncrementalRestoreStore& store = restore_store(table);
  if (!store.at_step(step)) init_incrementalrestorehash(store, step);
  if (!design[step].gatepins.valid(g) || !store.in_range(g) || store.find(g)) return;
  if (!table.at_step(step) || !table.in_range(g)) return;
  const delaygatepinhash_record& r = table[g];
  incrementalrestorehash_record& saved = store.make(g);
  copy_saved(r, table.loads(g), table.fanouts(g), saved);
  saved.rise_slack = r.rise_slack;
  saved.fall_slack = r.fall_slack;
  saved.rise_from_fall = r.rise_from_fall;
  saved.fall_from_rise = r.fall_from_rise;
  const arcdelays_view arcs = table.arcdelays(r);
  std::vector<double>& pool = store.arcdelays();
  saved.arcdelays_first = uint32_t(pool.size() / 2);
  saved.arcdelays_count = uint32_t(arcs.size());
  if (arcs.size()) pool.insert(pool.end(), arcs.entries, arcs.entries + 2 * arcs.size());
  // With one clock the updates write no clock-domain record, and a copy per pin would only
  // cost; a record already there (clock tree) is kept all the same.
  if (gatepinclockdomainhash.at_step(step)) {
    const gatepinclockdomainhash_record* cd = get_gatepin_clockdomains(g);
    if (cd || clocksnum() > 1) {
      saved_clockdomains s;
      s.gatepin = g;
      s.present = cd != nullptr;
      if (cd) s.record = *cd;
      store.clockdomains().push_back(std::move(s));
    }
  }
  store.note_saved(g);
}

int restore_delaygatepinhash_values(TimingTable& table, int step) {
  IncrementalRestoreStore* store = store_to_restore(table, step);
  if (!store) return -1;
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  const std::vector<double>& arcs = store->arcdelays();
  for (const hashref g : store->saved()) {
    const incrementalrestorehash_record* saved = store->find(g);
    if (!saved || !gatepins.valid(g) || !table.in_range(g)) continue;
    delaygatepinhash_record& r = table[g];
    // The total holds no cell output's slack (as the analyses sum it).
    const bool counted = !cell_output_pin(g, step);
    if (counted) account(table.allpinsnegativeslack, r, -1.0);
    write_back_values(*saved, table, g, r, true);
    // The slacks as analysed, not recomputed: an endpoint's slack need not be its required
    // time less its arrival (launch edges of other clocks).
    r.rise_slack = saved->rise_slack;
    r.fall_slack = saved->fall_slack;
    r.rise_from_fall = uint8_t(saved->rise_from_fall);
    r.fall_from_rise = uint8_t(saved->fall_from_rise);
    write_back_links(*saved, r);
    write_back_counts(*saved, table, g);
    if (saved->arcdelays_count == 0) {
      if (table.arcdelay_count(r)) table.drop_arcdelays(r);
    } else {
      if (table.arcdelay_count(r) != saved->arcdelays_count) table.make_arcdelays(r, saved->arcdelays_count);
      const double* from = &arcs[2 * size_t(saved->arcdelays_first)];
      std::copy(from, from + 2 * size_t(saved->arcdelays_count), table.arcdelay_entries(r));
    }
    if (counted) account(table.allpinsnegativeslack, r, 1.0);
  }
  if (gatepinclockdomainhash.at_step(step)) {
    for (const saved_clockdomains& s : store->clockdomains()) {
      if (!gatepins.valid(s.gatepin) || !gatepinclockdomainhash.in_range(s.gatepin)) continue;
      if (s.present)
        gatepinclockdomainhash.make(s.gatepin) = s.record;
      else if (gatepinclockdomainhash.find(s.gatepin))
        gatepinclockdomainhash.erase(s.gatepin);
    }
  }
  return 0;
}

int restore_delaygatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(TimingTable& table, int step) {
  IncrementalRestoreStore* store = store_to_restore(table, step);
  if (!store) return -1;
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  for (const hashref g : store->saved()) {
    const incrementalrestorehash_record* saved = store->find(g);
    if (!saved || !gatepins.valid(g) || !table.in_range(g) || sequential_cell_pin(g, step)) continue;
    delaygatepinhash_record& r = table[g];
    write_back_values(*saved, table, g, r, false);
    r.previous_rise_gatepin = r.previous_fall_gatepin = gatepinref{};
    table.clear_fanouts(g);
  }
  return 0;
}

void incrementalrestore_longest_queue_insert(std::vector<incrementalrestorehash_record>& list, hashref g) {
  const TimingTable& table = delaylongestgatepinhash;
  incrementalrestorehash_record saved;
  if (table.exists() && table.in_range(g)) {
    const delaygatepinhash_record& r = table[g];
    copy_saved(r, table.loads(g), table.fanouts(g), saved);
    saved.rise_slack = r.rise_slack;
    saved.fall_slack = r.fall_slack;
    saved.rise_from_fall = r.rise_from_fall;
    saved.fall_from_rise = r.fall_from_rise;
  }
  list.push_back(saved);
}

int restore_gatepins_timing_values_longest(const hashref_list& gatepins,
                                           const std::vector<incrementalrestorehash_record>& list) {
  TimingTable& table = delaylongestgatepinhash;
  if (!table.exists()) return 0;
  for (size_t i = 0; i < gatepins.size() && i < list.size(); ++i) {
    const hashref g = gatepins[i];
    if (g.none()) break;
    if (!table.in_range(g)) continue;
    const incrementalrestorehash_record& saved = list[i];
    delaygatepinhash_record& r = table[g];
    write_back_values(saved, table, g, r, true);
    write_back_links(saved, r);
    r.rise_slack = saved.rise_slack;
    r.fall_slack = saved.fall_slack;
    r.rise_from_fall = uint8_t(saved.rise_from_fall);
    r.fall_from_rise = uint8_t(saved.fall_from_rise);
    write_back_counts(saved, table, g);
  }
  return 0;
}

void dump_incrementalrestorevalues(hashref g, int step, const incrementalrestorehash_record& r) {
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  auto name = [&](gatepinref p) { return gatepins.name(hashref(p)).c_str(); };
  print_divider_line();
  printf("Gatepin: %s (%ld, %d), Stored Timing Values:\n", gatepins.name(g).c_str(), long(g.bucket), g.slot);
  printf("Rise Delay: %.19lf\n", r.rise_arrival);
  printf("Fall Delay: %.19lf\n", r.fall_arrival);
  printf("Rise Transition: %.19lf\n", r.rise_transition);
  printf("Fall Transition: %.19lf\n", r.fall_transition);
  if (!r.previous_rise_gatepin.none()) printf("Previous Rise Gatepin is %s\n", name(r.previous_rise_gatepin));
  if (!r.previous_fall_gatepin.none()) printf("Previous Fall Gatepin is %s\n", name(r.previous_fall_gatepin));
  if (!r.next_rise_gatepin.none()) printf("Next Rise Gatepin is %s\n", name(r.next_rise_gatepin));
  if (!r.next_fall_gatepin.none()) printf("Next Fall Gatepin is %s\n", name(r.next_fall_gatepin));
  printf("HPWL: %.19lf\n", r.net_hpwl);
  printf("Capacitance: %.19lf\n", r.total_load);
  printf("Rise Capacitance: %.19lf\n", r.rise_load);
  printf("Fall Capacitance: %.19lf\n", r.fall_load);
  printf("Rise RAT: %.19lf\n", r.rise_RAT);
  printf("Fall RAT: %.19lf\n", r.fall_RAT);
  printf("Is Constrained Flag: %d\n", r.constraint_flag);
  print_divider_line();
}
