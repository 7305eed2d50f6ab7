#include "timing/latches/latch_graph.h"

#include <cfloat>
#include <cstdio>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/required/sequential_pins.h"

std::vector<std::vector<latch_record>> latchhash;
uint64_t latchhashsize = 0;
SideTable<std::vector<hashref>> latchlookup(SideTableKind::Gatepin);

namespace {

// A re-initialised timing table no longer matches the departures kept in the graph.
void on_timing_table(TimingTable&, TimingTableEvent event, int) {
  if (event == TimingTableEvent::Init) clear_latchhash();
}
const bool listening = add_timing_table_listener(on_timing_table);

latch_record* found_latch(uint64_t bucket, int slot) {
  if (!latchgraph_exists()) return nullptr;
  latch_record* l = latch_at(bucket, slot);
  if (!l) print_error("ERROR: Latch NOT Found!\n");
  return l;
}

const KeyName& component_name(hashref c, int step) { return design[step].components.name(c); }

}  // namespace

latch_record* latch_at(uint64_t bucket, int slot) {
  if (bucket == 0 || bucket >= latchhash.size() || slot < 0 || size_t(slot) >= latchhash[bucket].size())
    return nullptr;
  latch_record& l = latchhash[bucket][size_t(slot)];
  return l.used() ? &l : nullptr;
}

void init_latchhash(uint64_t n) {
  if (!latchhash.empty()) return;
  latchhash.assign(size_t(n) + 1, {});
  latchhashsize = n;
}

void reset_latchhash(uint64_t n) {
  for (uint64_t b = 0; b <= n && b < latchhash.size(); ++b)
    for (latch_record& l : latchhash[b]) l = latch_record{};
}

void clear_latchhash() {
  std::vector<std::vector<latch_record>>().swap(latchhash);
  latchhashsize = 0;
}

void init_latchlookup(int step) { latchlookup.build_like(design[step].gatepins, step); }
void clear_latchlookup() { latchlookup.clear(); }

bool find_gatepin_by_name(const std::string& name, hashref& out, int step) {
  if (get_gatepinhash_indices(name.c_str(), out, step) == 1 && design[step].gatepins.valid(out)) return true;
  if (get_gatepinhash_indices_from_hierarchy_name(name, out, step) == 1 && design[step].gatepins.valid(out))
    return true;
  out = hashref{};
  return false;
}

bool is_latch_cell(hashref libcell) {
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  return t && t->celltype == CELLTYPE_SEQUENTIAL && t->seqgroup.type == SEQ_LATCH;
}

const std::string* latch_group_attribute(hashref libcell, int code, bool last) {
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  if (!t) return nullptr;
  const timinghash_seqgroup_record& g = t->seqgroup;
  const std::string* found = nullptr;
  for (size_t k = 0; k < g.attributecodes.size() && k < g.attributevalues.size(); ++k) {
    if (g.attributecodes[k] != code) continue;
    found = &g.attributevalues[k];
    if (!last) break;
  }
  return found;
}

int libcell_pin_index(hashref libcell, const std::string& name, int direction) {
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  if (!cell) return -1;
  for (size_t p = 0; p < cell->pins.size(); ++p)
    if (cell->pins[p].name == name && (direction == 0 || cell->pins[p].direction == direction)) return int(p);
  return -1;
}

int first_output_pin(hashref libcell) {
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  if (!cell) return -1;
  for (size_t p = 0; p < cell->pins.size(); ++p)
    if (cell->pins[p].direction == LIBPIN_OUTPUT) return int(p);
  return -1;
}

hashref component_cell(hashref component, int step) {
  const auto& components = design[step].components;
  return components.valid(component) ? hashref(components[component].libcell) : hashref{};
}

latch_pins resolve_latch_pins(hashref component, int step, bool lastdata) {
  latch_pins p;
  p.cell = component_cell(component, step);
  const auto& name = component_name(component, step);
  const libcell_record* cell = get_libcell(p.cell.bucket, p.cell.slot);
  p.outpin = first_output_pin(p.cell);
  if (cell && p.outpin >= 0) {
    p.qname = name + "/" + cell->pins[size_t(p.outpin)].name;
    p.hasq = find_gatepin_by_name(p.qname, p.Q, step);
  }
  if (const std::string* d = latch_group_attribute(p.cell, SEQATTR_DATA_IN, lastdata)) {
    p.dname = name + "/" + *d;
    p.dattr = libcell_pin_index(p.cell, *d) >= 0;
    p.hasd = p.dattr && find_gatepin_by_name(p.dname, p.D, step);
  } else {
    p.dname = name + "/";
  }
  if (const std::string* e = latch_group_attribute(p.cell, SEQATTR_CLOCKED_ON)) {
    p.enname = name + "/" + *e;
    p.enattr = libcell_pin_index(p.cell, *e) >= 0;
    p.hasen = p.enattr && find_gatepin_by_name(p.enname, p.EN, step);
  } else {
    p.enname = name + "/";
  }
  return p;
}

int get_latchhash_indices(const char* name, uint64_t& bucket, int& slot, int step) {
  bucket = 0;
  slot = -1;
  if (!name || !latchgraph_exists()) return -1;
  const uint64_t b = hashstring(name, latchhashsize);
  const auto& components = design[step].components;
  for (size_t s = 0; s < latchhash[b].size(); ++s) {
    const latch_record& l = latchhash[b][s];
    if (!l.used() || !components.valid(l.component) || components.name(l.component) != name) continue;
    if (!is_latch_cell(components[l.component].libcell)) continue;
    bucket = b;
    slot = int(s);
    return 1;
  }
  return -1;
}

int get_latchhash_indices(const std::string& name, hashref& out, int step) {
  uint64_t b = 0;
  int s = -1;
  const int r = get_latchhash_indices(name.c_str(), b, s, step);
  out = hashref{b, s};
  return r;
}

std::string connection_component_name(hashref gatepin, int step) {
  const auto& gatepins = design[step].gatepins;
  if (!gatepins.valid(gatepin)) return std::string();
  const auto& n = gatepins.name(gatepin);
  const size_t cut = n.rfind('/');
  return cut == std::string::npos ? n : n.substr(0, cut);
}

int get_latchhash_successor_latches(uint64_t bucket, int slot, std::vector<hashref>& out, int step) {
  out.clear();
  latch_record* l = latchgraph_exists() ? latch_at(bucket, slot) : nullptr;
  if (!l) {
    print_error("ERROR: Latch NOT Found!\n");
    return -1;
  }
  if (l->successor_connections.empty()) {
    print_warning("WARNING: No Latch Connections Found for Latch %s.\n", component_name(l->component, step).c_str());
    return -1;
  }
  for (const hashref g : l->successor_connections) {
    const std::string name = connection_component_name(g, step);
    hashref k;
    if (get_latchhash_indices(name, k, step) != 1) {
      print_error("ERROR: Cannot Find Latch %s.\n", name.c_str());
      out.clear();
      return -1;
    }
    out.push_back(k);
  }
  return int(out.size());
}

// ---- graph building ----

void latchgraph_build_begin(int step) {
  clear_latchhash();
  clear_latchlookup();
  DesignStep& d = design[step];
  std::vector<hashref> latches;
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (is_latch_cell(sl.rec.libcell)) latches.push_back(c);
  });
  if (latches.empty()) return;
  init_latchhash(latches.size());
  init_latchlookup(step);
  for (const hashref c : latches) {
    const uint64_t b = hashstring(d.components.name(c), latchhashsize);
    latch_record l;
    l.component = c;
    latchhash[b].push_back(std::move(l));
    const hashref self{b, int(latchhash[b].size() - 1)};
    const hashref cell = d.components[c].libcell;
    const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
    for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
      if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref q;
      if (find_gatepin_by_name(d.components.name(c) + "/" + lc->pins[p].name, q, step)) latchlookup[q].push_back(self);
    }
  }
}

void latchgraph_reach_receiver(hashref driver, hashref receiver, bool latchinput, int step) {
  if (!latchgraph_exists() || !latchlookup.exists()) return;
  const std::vector<hashref>& from = latchlookup[driver];
  std::vector<hashref>& to = latchlookup[receiver];
  for (const hashref l : to)
    if (latch_record* r = latch_at(l)) r->visited = 1;
  for (const hashref l : from) {
    latch_record* r = latch_at(l);
    if (!r || r->visited) continue;
    r->visited = 1;
    to.push_back(l);
  }
  for (const hashref l : to)
    if (latch_record* r = latch_at(l)) r->visited = 0;
  (void)step;
  if (latchinput) insert_latchlookup_successors_to_latchhash(receiver.bucket, receiver.slot);
}

void insert_latchlookup_predecessors_to_gatepin(uint64_t bucket, int slot, int step) {
  if (!latchgraph_exists() || !latchlookup.exists()) return;
  const hashref out{bucket, slot};
  hashref cell;
  if (get_gatepin_libindices(out, cell, step) < 0) return;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  if (!lc) return;
  const auto& name = design[step].gatepins.name(out);
  const size_t cut = name.rfind('/');
  const std::string prefix = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  std::vector<hashref>& own = latchlookup[out];
  for (const hashref l : own)
    if (latch_record* r = latch_at(l)) r->visited = 1;
  for (const libpin_record& p : lc->pins) {
    if (p.direction != LIBPIN_INPUT) continue;
    hashref in;
    if (!find_gatepin_by_name(prefix + p.name, in, step)) {
      print_error("ERROR: Gatepin %s does NOT Exist!\n", (prefix + p.name).c_str());
      break;
    }
    for (const hashref l : latchlookup[in]) {
      latch_record* r = latch_at(l);
      if (!r || r->visited) continue;
      r->visited = 1;
      own.push_back(l);
    }
  }
  for (const hashref l : own)
    if (latch_record* r = latch_at(l)) r->visited = 0;
}

void insert_latchlookup_successors_to_latchhash(uint64_t bucket, int slot) {
  if (!latchgraph_exists() || !latchlookup.exists()) return;
  const hashref g{bucket, slot};
  for (const hashref l : latchlookup[g])
    if (latch_record* r = latch_at(l)) r->successor_connections.push_back(g);
}

// ---- setters ----

double* latch_value(latch_record& l, latch_value_field field) {
  switch (field) {
    case LATCH_LATEST_DEPARTURE_RISE: return &l.latest_departure_rise_time;
    case LATCH_LATEST_DEPARTURE_FALL: return &l.latest_departure_fall_time;
    case LATCH_LATEST_ARRIVAL_RISE: return &l.latest_arrival_rise_time;
    case LATCH_LATEST_ARRIVAL_FALL: return &l.latest_arrival_fall_time;
    case LATCH_EARLIEST_DEPARTURE_RISE: return &l.earliest_departure_rise_time;
    case LATCH_EARLIEST_DEPARTURE_FALL: return &l.earliest_departure_fall_time;
    case LATCH_EARLIEST_ARRIVAL_RISE: return &l.earliest_arrival_rise_time;
    case LATCH_EARLIEST_ARRIVAL_FALL: return &l.earliest_arrival_fall_time;
    case LATCH_ENABLING_CLOCK_EDGE: return &l.enabling_clock_edge;
    case LATCH_OLD_LATEST_DEPARTURE_RISE: return &l.old_latest_departure_rise_time;
    case LATCH_OLD_LATEST_DEPARTURE_FALL: return &l.old_latest_departure_fall_time;
    case LATCH_PROPAGATED_RISE_TRANSITION: return &l.propagated_rise_transition;
    case LATCH_PROPAGATED_FALL_TRANSITION: return &l.propagated_fall_transition;
    case LATCH_INCOMING_RISE_TRANSITION: return &l.incoming_rise_transition;
    case LATCH_INCOMING_FALL_TRANSITION: return &l.incoming_fall_transition;
  }
  return nullptr;
}

void insert_latch_value(uint64_t bucket, int slot, latch_value_field field, double value) {
  if (latch_record* l = found_latch(bucket, slot)) *latch_value(*l, field) = value;
}

void insert_latch_connection_delay(uint64_t bucket, int slot, hashref gatepin, int step, latch_connection_field field,
                                   double delay) {
  latch_record* l = found_latch(bucket, slot);
  if (!l) return;
  if (l->successor_connections.empty()) {
    if (field == LATCH_CONNECTION_MINIMUM_FALL)
      print_info("INFO: No Latch Connections Found for Latch %s .\n", component_name(l->component, step).c_str());
    else
      print_warning("WARNING: No Latch Connections Found for Latch %s.\n", component_name(l->component, step).c_str());
    return;
  }
  std::vector<double>& a = field == LATCH_CONNECTION_MAXIMUM_RISE   ? l->connection_maximum_rise_delay
                           : field == LATCH_CONNECTION_MAXIMUM_FALL ? l->connection_maximum_fall_delay
                           : field == LATCH_CONNECTION_MINIMUM_RISE ? l->connection_minimum_rise_delay
                                                                    : l->connection_minimum_fall_delay;
  if (a.size() != l->successor_connections.size()) a.assign(l->successor_connections.size(), 0.0);
  for (size_t k = 0; k < l->successor_connections.size(); ++k) {
    if (l->successor_connections[k] != gatepin) continue;
    a[k] = delay;
    return;
  }
}

void init_latch_delay_values(uint64_t bucket, int slot, double edge) {
  latch_record* l = latch_at(bucket, slot);
  if (!l) {
    print_error("ERROR: Latch NOT Found!\n");
    return;
  }
  l->data_error_flag = '0';
  l->latest_arrival_rise_time = l->latest_arrival_fall_time = -1.0;
  l->latest_departure_rise_time = l->latest_departure_fall_time = edge;
  l->enabling_clock_edge = edge;
  // No sweep has run yet: the first departure update always counts as a change, also when
  // the graph was iterated before with the same result.
  l->old_latest_departure_rise_time = l->old_latest_departure_fall_time = -DBL_MAX;
  l->incoming_rise_transition = l->incoming_fall_transition = 0.0;
}

// ---- initialisation ----

int init_latchgraph_delay_values(int corner, int step) {
  if (!latchgraph_exists()) return 0;
  const auto& gatepins = design[step].gatepins;
  for (uint64_t b = 1; b <= latchhashsize; ++b) {
    for (size_t s = 0; s < latchhash[b].size(); ++s) {
      latch_record& l = latchhash[b][s];
      if (!l.used() || !is_latch_cell(component_cell(l.component, step))) continue;
      const latch_pins p = resolve_latch_pins(l.component, step);
      if (!p.hasen) {
        print_error("ERROR: Cannot Identify Latch Enable Gatepin %s!\n", p.enname.c_str());
        return -1;
      }
      if (!p.hasd) {
        print_error("ERROR: Cannot Find Input Gatepin %s!\n", p.dname.c_str());
        return -1;
      }
      if (clocksnum() < 2) {
        print_error("ERROR: No Clocks Found!\n");
        return -1;
      }
      const gatepinclockdomainhash_record* cd =
          gatepinclockdomainhash.exists() ? get_gatepin_clockdomains(p.EN) : nullptr;
      if (!cd || cd->launchcount() == 0) continue;
      const int clock = cd->launchclocks[0];
      printf("DEBUG: Gatepin %s, Clock Index = %d\n", gatepins.name(p.EN).c_str(), clock);
      if (clock < 0 || uint64_t(clock) >= clocksnum()) return -1;
      const clock_waveform_record& w = clocksarray[size_t(clock)].waveform;
      const int type = get_latch_type(p.cell.bucket, p.cell.slot, uint8_t(corner), p.outpin < 0 ? 0 : p.outpin);
      if (type != 0 && type != 1) return -1;
      const std::vector<double>& edges = type == 1 ? w.rising : w.falling;
      init_latch_delay_values(b, int(s), edges.empty() ? 0.0 : edges[0]);
    }
  }
  return 0;
}

int init_latchgraph_cyclic_slews_values(int, int step) {
  if (!latchgraph_exists()) return 0;
  for (uint64_t b = 1; b <= latchhashsize; ++b) {
    for (latch_record& l : latchhash[b]) {
      if (!l.used()) continue;
      const latch_pins p = resolve_latch_pins(l.component, step);
      if (!p.hasd) {
        print_error("ERROR: Cannot Find Input Gatepin %s!\n", p.dname.c_str());
        return -1;
      }
      const delaygatepinhash_record& r = delaylongestgatepinhash[p.D];
      l.incoming_rise_transition = r.rise_transition;
      l.incoming_fall_transition = r.fall_transition;
    }
  }
  return 0;
}

// ---- reports ----

void dump_latchhash(int step) {
  if (!latchgraph_exists()) return;
  const auto& gatepins = design[step].gatepins;
  const TimingTable& setup = delaylongestgatepinhash;
  const TimingTable& hold = delayshortestgatepinhash;
  const bool hassetup = setup.exists() && setup.state > 2, hashold = hold.exists() && hold.state > 2;
  print_divider_line();
  for (uint64_t b = 1; b <= latchhashsize; ++b) {
    for (const latch_record& l : latchhash[b]) {
      if (!l.used()) break;
      const auto& name = component_name(l.component, step);
      print_divider_line();
      printf("%s :\n", name.c_str());
      const hashref cell = component_cell(l.component, step);
      const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
      double sr = 0, sf = 0, hr = 0, hf = 0;
      for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
        if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
        hashref q;
        if (!find_gatepin_by_name(name + "/" + lc->pins[p].name, q, step)) {
          print_error("ERROR: Gatepin %s does NOT Exist!\n", (name + "/" + lc->pins[p].name).c_str());
          return;
        }
        if (hassetup) sr = setup[q].rise_arrival, sf = setup[q].fall_arrival;
        if (hashold) hr = hold[q].rise_arrival, hf = hold[q].fall_arrival;
      }
      for (const hashref g : l.successor_connections) {
        printf("\n\t%s\n", gatepins.name(g).c_str());
        if (hassetup) {
          printf("\t\t----------------------\n\t\tLongest Path Analysis:\n");
          printf("\t\t\tRise Delay: %lf\n", setup[g].rise_arrival - sr);
          printf("\t\t\tFall Delay: %lf\n", setup[g].fall_arrival - sf);
        }
        if (hashold) {
          printf("\t-----------------------\n\tShortest Path Analysis:\n");
          printf("\t\tRise Delay: %lf\n", hold[g].rise_arrival - hr);
          printf("\t\tFall Delay: %lf\n", hold[g].fall_arrival - hf);
        }
      }
    }
  }
  print_divider_line();
}

void dump_latchlookup(int step) {
  if (!latchlookup.exists()) return;
  const DesignStep& d = design[step];
  d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    printf("%s: ", d.gatepins.name(g).c_str());
    for (const hashref l : latchlookup[g])
      if (const latch_record* r = latch_at(l)) printf("%s ", d.components.name(r->component).c_str());
    printf("\n");
  });
}

void dump_latch_latchhash_connections(uint64_t bucket, int slot, int step) {
  latch_record* l = found_latch(bucket, slot);
  if (!l) return;
  if (l->successor_connections.empty()) {
    print_warning("WARNING: No Latch Connections Found for Latch %s.\n", component_name(l->component, step).c_str());
    return;
  }
  print_info("INFO: Latch %s Connections:\n", component_name(l->component, step).c_str());
  print_divider_line();
  for (const hashref g : l->successor_connections) print_info("\t%s\n", design[step].gatepins.name(g).c_str());
}
