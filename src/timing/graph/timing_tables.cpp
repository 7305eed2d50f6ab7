#include "timing/graph/timing_tables.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "timing/eventgraph/event_graph.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"
#include "timing/graph/lookahead.h"
#include "timing/interconnect/rc_net.h"

TimingTable delaylongestgatepinhash(ANALYSIS_LONGEST);
TimingTable delayshortestgatepinhash(ANALYSIS_SHORTEST);
int incrementaltimingoverwritemode = 3;

namespace {
std::vector<TimingTableListener>& listeners() {
  static std::vector<TimingTableListener> list;
  return list;
}

void tell(TimingTable& table, TimingTableEvent event, int step) {
  for (TimingTableListener f : listeners()) f(table, event, step);
}

// The used gatepin of a name: the used slots of its bucket, then the hierarchical names.
bool find_gatepin(const std::string& name, hashref& out, int step) {
  return get_gatepinhash_indices(name.c_str(), out, step) == 1;
}

bool module_is_declared_async(hashref module) {
  for (hashref m : asyncmodules)
    if (m == module) return true;
  return false;
}

// The flag of a clock-tree pin once an event graph exists: asynchronous control when no
// modules are declared asynchronous or the pin's module is one of them.
int8_t eventgraph_clocktree_flag(hashref g, int step) {
  if (asyncmodules.empty()) return CONSTRAINT_ASYNC_CONTROL;
  hashref module;
  if (get_gatepin_module(step, g, module) == 1 && module_is_declared_async(module)) return CONSTRAINT_ASYNC_CONTROL;
  return CONSTRAINT_NONE;
}

void reset_pin(TimingTable& table, hashref g, delaygatepinhash_record& r, int step) {
  const double none = table.none();
  if (table.clocksstate == 1) {
    if (!eventgraph) {
      // Propagated clocks stay: a clock-tree pin only loses its requirements.
      if (is_clocktree_flag(r.constraint_flag)) {
        r.rise_RAT = r.fall_RAT = none;
        r.rise_slack = r.fall_slack = none;
        return;
      }
    } else {
      if (!pessimisticcyclicslewsNOprevannotation) r.previous_rise_gatepin = r.previous_fall_gatepin = gatepinref{};
      if (is_clocktree_flag(r.constraint_flag))
        r.constraint_flag = eventgraph_clocktree_flag(g, step);
      else if (!is_async_flag(r.constraint_flag) && !r.has_sdc)
        r.constraint_flag = CONSTRAINT_NONE;
    }
  }
  const gatepin_sdc_record* sdc = table.sdc(g, r);
  const bool annotated = sdc && sdc->annotated;
  if (sdc && !annotated) table.clear_sdc(g);
  // A port's input or output delay constrains it again, as when the delay was set: a pass
  // since may have taken it out of the constrained set (nothing constrained behind it, or a
  // driver not yet timed in an incremental update).
  if (annotated && sdc->delay_edges && r.constraint_flag >= 0)
    r.constraint_flag = int8_t(r.constraint_flag | sdc->delay_edges);
  if (!annotated) {
    r.rise_RAT = r.fall_RAT = none;
    r.rise_transition = r.fall_transition = 0.0;
    r.rise_arrival = r.fall_arrival = 0.0;
  } else {
    // An annotated top-level input keeps its arrival and slew but not a required time; only a
    // pin with annotations needs its port looked up.
    const int direction = toplevel_port_direction(g, step);
    if (direction != PORT_UNKNOWN && direction != PORT_OUTPUT) r.rise_RAT = r.fall_RAT = none;
  }
  r.rise_slack = r.fall_slack = none;
  table.store_loads(g, driver_load_record{});
  r.rise_from_fall = r.fall_from_rise = 0;
  table.clear_fanouts(g);
  if (!r.has_sdc) r.false_path_bits = 0;
  r.constant_value = 'x';
}

// The clean-up of an error exit once its message is out.
void discard_analysis(TimingTable& table, int step) {
  tell(table, TimingTableEvent::ErrorExit, step);
  clear_delaygatepinhash(table, step);
  clear_gatepinhashv();
}

int vgatepin_error(TimingTable& table, int step, const char* format, va_list args) {
  if (!format) return 0;
  print_one_attr(0, COLOUR_ERROR);
  vprintf(format, args);
  print_one_attr(0, COLOUR_RESET);
  discard_analysis(table, step);
  return -1;
}

void print_names(const std::vector<hashref>& list, int step) {
  const DesignStep& d = design[step];
  for (size_t i = 0; i < list.size(); ++i)
    printf(i + 1 < list.size() ? "%s, " : "%s.\n", d.gatepins.name(list[i]).c_str());
}
}  // namespace

TimingTable::TimingTable(timing_analysis analysis)
    : analysis_(analysis), records_(SideTableKind::Gatepin), loads_(SideTableKind::Gatepin),
      dense_(SideTableKind::Gatepin) {
  initialise(initial_);
}

delaygatepinhash_record& TimingTable::make_record(hashref g) { return make_record_number(records_.number(g)); }

delaygatepinhash_record& TimingTable::make_record_number(uint32_t k) {
  // A record is made with every record of a lower number: the storage up to it is taken, and
  // its pages mapped, in one step rather than a page fault at a time.
  if (k != KeyedIndex::NO_RECORD) reserve_records(size_t(k) + 1);
  return records_.make_number(k, [this](delaygatepinhash_record& r) { initialise(r); });
}

void TimingTable::initialise(delaygatepinhash_record& r) const {
  r = delaygatepinhash_record{};
  r.rise_RAT = r.fall_RAT = none();
  r.rise_slack = r.fall_slack = none();
}

void TimingTable::dense_fanouts() {
  if (dense_.exists() || !exists()) return;
  dense_.build_like(design[step()].gatepins, step());
  for (const auto& [k, counts] : sparse_) dense_.by_number(k) = counts;
  std::unordered_map<uint32_t, fanout_counts>().swap(sparse_);
}

void TimingTable::sparse_fanouts() {
  if (!dense_.exists()) return;
  std::unordered_map<uint32_t, fanout_counts> kept;
  design[step()].gatepins.for_each_number([&](hashref, uint32_t k) {
    const fanout_counts& counts = dense_.by_number(k);
    if (!counts.zero()) kept.emplace(k, counts);
  });
  dense_.clear();
  sparse_.swap(kept);
}

gatepin_sdc_record* TimingTable::held_sdc(hashref g) const {
  const auto it = sdcs_.find(records_.number(g));
  return it == sdcs_.end() ? nullptr : it->second.get();
}

gatepin_sdc_record& TimingTable::make_sdc(hashref g) {
  const uint32_t k = records_.number(g);
  if (k == KeyedIndex::NO_RECORD) return sparesdc_ = gatepin_sdc_record{};
  delaygatepinhash_record& r = (*this)[g];
  sdc_handle& h = sdcs_[k];
  if (!r.has_sdc || !h) h.make();
  r.has_sdc = 1;
  return *h;
}

void TimingTable::clear_sdc(hashref g) {
  if (delaygatepinhash_record* r = records_.find(g)) r->has_sdc = 0;
  if (!sdcs_.empty()) sdcs_.erase(records_.number(g));
}

uint32_t TimingTable::counts_beyond(const delaygatepinhash_record& r) const {
  const auto it = arccounts_.find(r.arcdelays_first);
  return it == arccounts_.end() ? 0 : it->second;
}

void TimingTable::set_arcdelay_count(delaygatepinhash_record& r, uint32_t count) {
  if (count < delaygatepinhash_record::ARCDELAYS_BEYOND) {
    r.arcdelays_small = uint8_t(count) & 7u;
    return;
  }
  r.arcdelays_small = delaygatepinhash_record::ARCDELAYS_BEYOND;
  arccounts_[r.arcdelays_first] = count;
}

void TimingTable::make_arcdelays(delaygatepinhash_record& r, uint32_t count) {
  if (count == 0) return;
  if (zero_entry(r)) {
    if (count == 1) return;  // one zeroed entry already
    r.arcdelays_first = 0, r.arcdelays_small = 0;
  }
  const uint32_t held = arcdelay_count(r);
  if (count <= held) {
    // Refilled in place; the entries beyond the new count are abandoned.
    arcabandoned_ += held - count;
    if (held >= delaygatepinhash_record::ARCDELAYS_BEYOND) arccounts_.erase(r.arcdelays_first);
    set_arcdelay_count(r, count);
    std::fill_n(arcdelay_entries(r), 2 * size_t(count), 0.0);
    return;
  }
  drop_arcdelays(r);
  const size_t live = arcstore_.size() / 2 - arcabandoned_;
  if (arcabandoned_ > 1024 && arcabandoned_ > live) {
    // Compacted in record order: the remaining entries keep their values.
    std::vector<double> kept;
    kept.reserve(2 * (live + count));
    std::unordered_map<uint32_t, uint32_t> keptcounts;
    records_.for_each([&](hashref, delaygatepinhash_record& x) {
      if (!x.arcdelays_small || zero_entry(x)) return;
      const uint32_t n = arcdelay_count(x);
      const double* from = arcdelay_entries(x);
      x.arcdelays_first = uint32_t(kept.size() / 2);
      if (n >= delaygatepinhash_record::ARCDELAYS_BEYOND) keptcounts.emplace(x.arcdelays_first, n);
      kept.insert(kept.end(), from, from + 2 * size_t(n));
    });
    arcstore_.swap(kept);
    arccounts_.swap(keptcounts);
    arcabandoned_ = 0;
  }
  if (arcstore_.size() / 2 + count > UINT32_MAX) return;  // beyond the store's reach: none
  r.arcdelays_first = uint32_t(arcstore_.size() / 2);
  set_arcdelay_count(r, count);
  const size_t need = arcstore_.size() + 2 * size_t(count);
  if (need > arcstore_.capacity()) {
    // About one entry per pin at first (a wire delay per input, a few per output), then
    // half as much again at a time: doubling would leave a third of the store unused. The
    // other analysis of the same netlist, when it has run, annotated the same pins: its live
    // entries are this store's size, taken at once (no growth, no copy, no spare room).
    size_t first = 2 * std::max(records_.count(), size_t(1024));
    if (arcstore_.empty()) {
      TimingTable& other = timing_table(longest() ? ANALYSIS_SHORTEST : ANALYSIS_LONGEST);
      if (&other != this && other.at_step(step()) && other.arclive() > 0) {
        first = 2 * other.arclive();
        // That analysis is done annotating: the room its store grew into beyond its entries
        // goes back before this one takes its own.
        std::vector<double>& theirs = other.arcstore_;
        if (other.arcabandoned_ == 0 && theirs.capacity() - theirs.size() > theirs.size() / 8) theirs.shrink_to_fit();
      }
    }
    arcstore_.reserve(std::max(need, arcstore_.empty() ? first : arcstore_.size() + arcstore_.size() / 2));
  }
  arcstore_.resize(need, 0.0);
}

void TimingTable::drop_arcdelays(delaygatepinhash_record& r) {
  if (!zero_entry(r)) {
    const uint32_t held = arcdelay_count(r);
    arcabandoned_ += held;
    if (held >= delaygatepinhash_record::ARCDELAYS_BEYOND) arccounts_.erase(r.arcdelays_first);
  }
  r.arcdelays_first = 0, r.arcdelays_small = 0;
}

void TimingTable::set_single_arcdelay(delaygatepinhash_record& r, double rise, double fall) {
  if ((r.arcdelays_small == 0 || zero_entry(r)) && plain_zeros(rise, fall)) {
    r.arcdelays_first = ZEROENTRY;
    r.arcdelays_small = 1;
    return;
  }
  make_arcdelays(r, 1);
  if (double* e = arcdelay_entries(r)) e[0] = rise, e[1] = fall;
}

int TimingTable::rcnet_side() const {
  return timing_rcnet_analysis(longest() ? RCNET_LONGEST : RCNET_SHORTEST, step());
}

spefnet_record* TimingTable::spefnet(hashref g) const {
  if (!exists()) return nullptr;
  return get_gatepin_spefnet(rcnet_side(), g, step());
}

void TimingTable::build(int step, bool records) {
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  records_.build_like(gatepins, step);
  std::unordered_map<uint32_t, sdc_handle>().swap(sdcs_);
  std::unordered_map<uint32_t, uint32_t>().swap(arccounts_);
  loads_.build_like(gatepins, step);
  dense_.clear();
  std::unordered_map<uint32_t, fanout_counts>().swap(sparse_);
  std::vector<double>().swap(arcstore_);
  arcabandoned_ = 0;
  if (!records) return;
  reserve_records(gatepins.record_numbers());
  // Records in walk order, so that walks over the table read memory in order. A gatepin's
  // use is told by the bucket index: reading each gatepin's record for it cost a cache miss
  // per gatepin on a large design.
  gatepins.for_each_number([&](hashref g, uint32_t) {
    if (gatepins.valid(g)) (*this)[g];
  });
}

// With cross references the gatepin's kind answers without a name look-up.
int toplevel_port_direction(hashref g, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(g)) return PORT_UNKNOWN;
  if (globalcrossreferencing == 1 && !(d.gatepins[g].kind & GATEPIN_TOPLEVEL)) return PORT_UNKNOWN;
  const long index = get_topmoduleport_index_from_gatepin(g, step);
  if (index < 0 || !d.modules.valid(d.topmodule)) return PORT_UNKNOWN;
  const auto& ports = d.modules[d.topmodule].ports;
  return size_t(index) < ports.size() ? ports[size_t(index)].direction : PORT_UNKNOWN;
}

bool add_timing_table_listener(TimingTableListener listener) {
  listeners().push_back(listener);
  return true;
}

void init_delaygatepinhash(TimingTable& table, int step, bool records) {
  if (table.exists()) clear_delaygatepinhash(table, step);
  table.build(step, records);
  table.state = TABLE_RESET;
  table.clocksstate = 0;
  table.clock_data_inputs.clear();
  table.full_delay_due = table.full_slack_due = false;
  table.allpinsnegativeslack = DBL_MAX;
  incrementaltimingoverwritemode = 3;
  tell(table, TimingTableEvent::Init, step);
}

void reset_delaygatepinhash(TimingTable& table, int step) {
  if (!table.exists()) return;
  // A table of another flow step holds nothing of this one's pins.
  if (table.step() != step) {
    init_delaygatepinhash(table, step);
    return;
  }
  // In bucket order, with the timing and load records of the pins a few places on started
  // before they are reset: the index entries first, then the records they point at. The
  // gatepin records themselves are read only for the few pins with annotations.
  const KeyedTable<GatepinRec>& pins = design[step].gatepins;
  // A table that the constraint commands made without records (they write a few pins only)
  // gets a record for every pin here: their storage is taken in one block.
  table.reserve_records(pins.record_numbers());
  // The timing records lie at the gatepins' record numbers, which the sweep has at hand.
  LookaheadWindow<std::pair<hashref, uint32_t>> window;
  auto start = [&](const std::pair<hashref, uint32_t>& p, int stage) {
    if (stage == 0) {
      table.prefetch_loads_index(p.first);
    } else {
      table.prefetch_number(p.second);
      table.prefetch_loads(p.first);
    }
  };
  auto reset = [&](const std::pair<hashref, uint32_t>& p) {
    const hashref g = p.first;
    // A record made now holds what the reset would give it; only the pin's loads remain.
    delaygatepinhash_record* r = table.find_number(p.second);
    if (!r) {
      table.at_number(p.second);
      table.store_loads(g, driver_load_record{});
      table.clear_fanouts(g);
      return;
    }
    reset_pin(table, g, *r, step);
  };
  // The first reset of a table the constraint commands made finds records for a few ports
  // only, and no loads: every other pin's record is made where the sweep meets it, without
  // the window's hints for records and loads that are not there.
  const bool noloads = table.loadcount() == 0;
  pins.for_each_number([&](hashref g, uint32_t k) {
    if (!pins.valid(g)) return;
    if (noloads && !table.find_number(k)) {
      table.at_number(k);
      table.clear_fanouts(g);
      return;
    }
    window.push({g, k}, start, reset);
  });
  window.finish(reset);
  // The clock network keeps its timing, and so do the flip-flop data pins the clock reaches.
  if (table.clocksstate == 1 && !eventgraph)
    for (const clock_data_input& c : table.clock_data_inputs)
      if (pins.valid(c.pin) && table.in_range(c.pin)) c.put(table[c.pin]);
  tell(table, TimingTableEvent::Reset, step);
  table.state = TABLE_RESET;
  table.boolconstantsstate = 0;
  table.allpinsnegativeslack = DBL_MAX;
}

void clear_clock_network_marks(TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  design[step].gatepins.for_each([&](hashref g, const auto&) {
    if (!table.in_range(g)) return;
    delaygatepinhash_record& r = table[g];
    if (is_clocktree_flag(r.constraint_flag)) r.constraint_flag = CONSTRAINT_NONE;
  });
}

void forget_data_walk_links(TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  design[step].gatepins.for_each([&](hashref g, const auto&) {
    if (!table.has_record(g)) return;
    delaygatepinhash_record& r = table[g];
    const gatepin_sdc_record* sdc = table.sdc(g, r);
    if (r.constraint_flag < 0 || (sdc && sdc->annotated)) return;
    r.constraint_flag = CONSTRAINT_NONE;
    r.previous_rise_gatepin = r.previous_fall_gatepin = gatepinref{};
  });
}

void forget_clock_network_timing() {
  for (TimingTable* table : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    // The clock walk expands only pins not yet marked as clock network.
    if (table->exists() && table->clocksstate == 1) clear_clock_network_marks(*table, table->step());
    table->clocksstate = 0;
    if (!table->exists()) continue;
    // Every wire may have changed: the data walk starts again from the clocks, and the clock
    // walk times the gates of the clock network from the clock alone, as on a fresh table.
    forget_data_walk_links(*table, table->step());
    table->full_delay_due = table->full_slack_due = true;
  }
}

void clear_delaygatepinhash(TimingTable& table, int step) {
  if (table.exists()) {
    table.release();
    table.state = TABLE_RESET;
    table.clocksstate = 0;
    table.clock_data_inputs.clear();
    table.worstslack = hashref{};
  }
  tell(table, TimingTableEvent::Clear, step);
  table.allpinsnegativeslack = DBL_MAX;
}

void reset_delaygatepinhash_delays_slews(TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  design[step].gatepins.for_each([&](hashref g, const auto&) {
    delaygatepinhash_record& r = table[g];
    if (r.constraint_flag < 0) return;
    r.rise_arrival = r.fall_arrival = 0.0;
    r.rise_from_fall = r.fall_from_rise = 0;
    r.rise_transition = r.fall_transition = 0.0;
    table.clear_fanouts(g);
  });
}

int insert_toplevel_POs_to_delaygatepinhash(TimingTable& table, int step) {
  if (!table.at_step(step)) return -1;
  const DesignStep& d = design[step];
  if (!d.modules.valid(d.topmodule)) return 0;
  const auto& topname = d.modules.name(d.topmodule);
  const auto& ports = d.modules[d.topmodule].ports;
  std::string portname, drivername;
  for (const ModulePortEntry& port : ports) {
    if (port.direction != PORT_OUTPUT) continue;
    portname.assign(topname).append("/").append(port.name);
    hashref pg;
    if (!find_gatepin(portname, pg, step)) {
      print_error("ERROR: Cannot Find Module Port Gatepin %s!\n", portname.c_str());
      return -1;
    }
    // The port's drivers: the component output pins reached backwards from it.
    const gatepinflatconns_record* drivers = nullptr;
    get_gatepin_predecessors(pg.bucket, pg.slot, drivers, step);
    if (!drivers) {
      printf("No Connected Components stored.\n");
      continue;
    }
    for (size_t i = 0; i < drivers->gatepins.size(); ++i) {
      const int libpin = drivers->libpins[i];
      const hashref component = drivers->gatepins[i];
      if (libpin < 0 || !d.components.valid(component)) continue;
      const hashref cell = d.components[component].libcell;
      if (!library.libhash.valid(cell)) continue;
      const auto& pins = library.libhash[cell].pins;
      if (size_t(libpin) >= pins.size() || pins[size_t(libpin)].direction != LIBPIN_OUTPUT) continue;
      drivername.assign(d.components.name(component)).append("/").append(pins[size_t(libpin)].name);
      hashref dg;
      if (!find_gatepin(drivername, dg, step)) {
        print_error("ERROR: Cannot Find Output Gatepin %s!\n", drivername.c_str());
        return -1;
      }
      const delaygatepinhash_record& from = table[dg];
      delaygatepinhash_record& to = table[pg];
      to.rise_arrival = from.rise_arrival;
      to.fall_arrival = from.fall_arrival;
      to.rise_transition = from.rise_transition;
      to.fall_transition = from.fall_transition;
      to.previous_rise_gatepin = to.previous_fall_gatepin = dg;
      to.rise_from_fall = to.fall_from_rise = 0;
      to.constraint_flag = (to.constraint_flag == 1 && from.constraint_flag == 1) ? 1 : 0;
    }
  }
  return 0;
}

int reinit_successors_list_visited_flags(TimingTable& table, const hashref_list& components,
                                         const std::vector<int>& pins, int step) {
  if (!table.at_step(step)) return -1;
  const DesignStep& d = design[step];
  std::string name;
  for (size_t i = 0; i < components.size() && i < pins.size(); ++i) {
    const hashref c = components[i];
    if (c.none()) break;
    const int pin = pins[i];
    name.assign(d.components.name(c)).append("/");
    const hashref cell = d.components.valid(c) ? hashref(d.components[c].libcell) : hashref{};
    if (library.libhash.valid(cell) && pin >= 0 && size_t(pin) < library.libhash[cell].pins.size())
      name.append(library.libhash[cell].pins[size_t(pin)].name);
    hashref g;
    if (!find_gatepin(name, g, step)) {
      print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", name.c_str());
      discard_analysis(table, step);
      return -1;
    }
    table.write_fanouts(g).processed_fanouts = 0;
  }
  return 0;
}

int gatepin_error(TimingTable& table, int step, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int rc = vgatepin_error(table, step, format, args);
  va_end(args);
  return rc;
}

int gatepin_error_longest(int step, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int rc = vgatepin_error(delaylongestgatepinhash, step, format, args);
  va_end(args);
  return rc;
}

int gatepin_error_shortest(int step, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int rc = vgatepin_error(delayshortestgatepinhash, step, format, args);
  va_end(args);
  return rc;
}

void dump_gatepins_isconstrained_flag(const TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  std::vector<hashref> generated, async, clocktree, unconstrained, constrained;
  design[step].gatepins.for_each([&](hashref g, const auto&) {
    switch (table[g].constraint_flag) {
      case CONSTRAINT_NONE: unconstrained.push_back(g); break;
      case CONSTRAINT_ASYNC_GENERATED_CLOCK: generated.push_back(g); break;
      case CONSTRAINT_ASYNC_CONTROL: async.push_back(g); break;
      case CONSTRAINT_CLOCK_TREE: clocktree.push_back(g); break;
      default: constrained.push_back(g); break;
    }
  });
  print_divider_line();
  printf("Dumping gatepins, classified by their isconstrained flag:\n");
  print_divider_line();
  const struct {
    const std::vector<hashref>& list;
    const char* header;
  } groups[] = {{generated, "Asynchronous Generated Clock Gatepins (%lu):\n"},
                {async, "Asynchronous Control (ASTA) Gatepins (%lu):\n"},
                {clocktree, "Clock Tree Gatepins (%lu):\n"},
                {unconstrained, "Unconstrained Gatepins (%lu):\n"},
                {constrained, "Constrained Gatepins (Rise/Fall or Both) (%lu):\n"}};
  for (const auto& group : groups) {
    if (group.list.empty()) continue;
    print_divider_line();
    printf(group.header, (unsigned long)group.list.size());
    print_divider_line();
    print_names(group.list, step);
  }
}
