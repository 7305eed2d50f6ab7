#include "netlist/connectivity/successors.h"

#include <omp.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_set>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/flatconns_pool.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/run_parts.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

// ---- gatepin cache -------------------------------------------------------------------------

namespace {

const libcell_record* component_cell(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

// Warns when a component pin (record gr) is asked against its own direction (the walk still runs).
void direction_warning(hashref g, const GatepinRec& gr, int direction, int step) {
  const DesignStep& d = design[step];
  int pindir = LIBPIN_UNKNOWN;
  if (globalcrossreferencing == 1) {
    const int kind = gr.kind;
    if (kind == GATEPIN_COMPONENT) pindir = LIBPIN_INPUT;
    if (kind == (GATEPIN_COMPONENT | GATEPIN_OUTPUT)) pindir = LIBPIN_OUTPUT;
  } else {
    ReachedPin r = classify_reached_gatepin(g, step, false);
    if (r.kind == ReachedPin::ComponentPin) {
      if (const libcell_record* cell = component_cell(r.owner, step))
        for (const auto& p : cell->pins)
          if (p.name == r.name) {
            pindir = p.direction;
            break;
          }
    }
  }
  if (direction == 1 && pindir == LIBPIN_INPUT)
    print_warning("WARNING: Component Input Gatepin %s Successors Requested!\n", d.gatepins.name(g).c_str());
  if (direction == 0 && pindir == LIBPIN_OUTPUT)
    print_warning("WARNING: Component Output Gatepin %s Predecessors Requested!\n", d.gatepins.name(g).c_str());
}

// The request of both getters and both unconnected tests.
const gatepinflatconns_record* request(hashref g, int direction, int step) {
  auto& pins = design[step].gatepins;
  if (!gatepinhashv.exists() && pins.valid(g)) init_gatepinhashv(step);
  // Asked for every pin of every pass: the record is found once.
  const GatepinRec* found = pins.find_record(g);
  if (!found) return nullptr;
  direction_warning(g, *found, direction, step);
  if (const gatepinflatconns_record* c = found->flatconns[direction].get()) return c;
  if (found->noflatconns >> direction & 1) return nullptr;
  GatepinRec& gr = pins[g];
  hashref_list entries;
  std::vector<int> libpins;
  reach_from_gatepin(global_reach_context(), ReachVariant::TopPorts, g, direction, 0, entries, &libpins, step);
  reinit_gatepinhashv(step);
  // An empty answer is remembered too: the timing walks ask again for every fan-out.
  if (entries.empty()) {
    gr.noflatconns |= uint8_t(1 << direction);
    return nullptr;
  }
  return insert_gatepin_flatconns(g.bucket, g.slot, entries, libpins, direction, step);
}

void get_lists(uint64_t b, int s, const gatepinflatconns_record*& out, int direction, int step, const char* what) {
  if (out) {
    print_error("ERROR: Specified %s List Pointer NOT Empty!\n", what);
    return;
  }
  out = request({b, s}, direction, step);
}

}  // namespace

void get_gatepin_successors(uint64_t b, int s, const gatepinflatconns_record*& out, int step) {
  get_lists(b, s, out, 1, step, "Successors");
}

void get_gatepin_predecessors(uint64_t b, int s, const gatepinflatconns_record*& out, int step) {
  get_lists(b, s, out, 0, step, "Predecessors");
}

namespace {

// The record and its three lists, laid out one after the other.
static_assert(std::is_trivially_destructible<gatepinflatconns_record>::value, "freed without a destructor");
static_assert(sizeof(gatepinflatconns_record) % alignof(compact_hashref) == 0 &&
                  sizeof(compact_hashref) % alignof(int) == 0,
              "the lists after the record stay aligned");

// Writes a record of n entries into `block` (FlatconnsPool::list_bytes(n) bytes).
gatepinflatconns_record* write_gatepinflatconns(void* block, const hashref* entries, const int* libpins,
                                                const hashref* pins, size_t n, int direction) {
  char* at = static_cast<char*>(block) + sizeof(gatepinflatconns_record);
  compact_hashref* e = reinterpret_cast<compact_hashref*>(at);
  compact_hashref* p = e + n;
  int* l = reinterpret_cast<int*>(p + n);
  std::copy(entries, entries + n, e);
  std::copy(pins, pins + n, p);
  std::memcpy(l, libpins, n * sizeof(int));
  auto* r = new (block) gatepinflatconns_record;
  r->count = uint32_t(n);
  r->direction = int8_t(direction);
  return r;
}

// A list of n entries in the step's pool: through a thread's share when one is given.
gatepinflatconns_ptr pooled_gatepinflatconns(int step, FlatconnsPool::Share* share, const hashref* entries,
                                             const int* libpins, const hashref* pins, size_t n, int direction) {
  if (n > UINT32_MAX) throw std::bad_alloc();
  void* block = share ? share->take(n) : flatconns_pool(step).take(n);
  return gatepinflatconns_ptr::pooled(write_gatepinflatconns(block, entries, libpins, pins, n, direction));
}

// Lets go of one list of a gatepin of the step, handing a pooled one back to the pool.
void drop_gatepinflatconns(gatepinflatconns_ptr& p, int step) {
  if (p.in_pool()) flatconns_pool(step).give_back(p.get());
  p.reset();
}

}  // namespace

gatepinflatconns_ptr make_gatepinflatconns(const hashref* entries, const int* libpins, const hashref* pins, size_t n,
                                           int direction) {
  if (n > UINT32_MAX) throw std::bad_alloc();
  void* block = std::malloc(FlatconnsPool::list_bytes(n));
  if (!block) throw std::bad_alloc();
  return gatepinflatconns_ptr::owning(write_gatepinflatconns(block, entries, libpins, pins, n, direction));
}

hashref flatconns_entry_gatepin(hashref entry, int libpin, int step) {
  if (libpin < 0) return entry;
  hashref g;
  return get_gatepin_from_component_or_moduleport(entry, libpin, g, 0, step) == 1 && design[step].gatepins.valid(g)
             ? g
             : hashref{};
}

hashref flatconns_gatepin(const gatepinflatconns_record& l, size_t i, int step) {
  if (l.libpins[i] < 0) return l.gatepins[i];
  const hashref g = l.pins[i];
  return !g.none() && design[step].gatepins.valid(g) ? g : flatconns_entry_gatepin(l.gatepins[i], l.libpins[i], step);
}

std::vector<hashref> gatepin_net_receivers(hashref driver, int step) {
  std::vector<hashref> receivers;
  if (!design[step].gatepins.valid(driver)) return receivers;
  if (!gatepinhashv.exists()) init_gatepinhashv(step);
  hashref_list entries;
  std::vector<int> libpins;
  reach_from_gatepin(global_reach_context(), ReachVariant::TopPorts, driver, REACH_FANOUT, 0, entries, &libpins, step);
  reinit_gatepinhashv(step);
  receivers.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const hashref g = flatconns_entry_gatepin(entries[i], libpins[i], step);
    if (!g.none()) receivers.push_back(g);
  }
  return receivers;
}

const gatepinflatconns_record* insert_gatepin_flatconns(uint64_t b, int s, const hashref_list& entries,
                                                        const std::vector<int>& libpins, int direction, int step) {
  auto& t = design[step].gatepins;
  const hashref g{b, s};
  if (!t.built() || !t.valid(g) || (direction != 0 && direction != 1) || entries.empty() ||
      libpins.size() != entries.size())
    return nullptr;
  auto& slot = t[g].flatconns[direction];
  if (slot) return nullptr;
  std::vector<hashref> pins(entries.size());
  for (size_t i = 0; i < pins.size(); ++i) pins[i] = flatconns_entry_gatepin(entries[i], libpins[i], step);
  slot = pooled_gatepinflatconns(step, nullptr, entries.items.data(), libpins.data(), pins.data(), entries.size(),
                                 direction);
  return slot.get();
}

namespace {

// Set by a fill over a whole step, dropped with any cached list: a later fill has nothing to
// add then. The table size guards against a step loaded again since.
struct FillMark {
  bool complete = false;
  uint64_t buckets = 0;
  size_t records = 0;
};
per_flow_step<FillMark> fillmarks;
per_flow_step<uint64_t> connectivitygenerations;

}  // namespace

void clear_gatepin_flatconns(uint64_t b, int s, int step) {
  auto& t = design[step].gatepins;
  const hashref g{b, s};
  if (step >= 0 && step < FLOWSTEPNUM) fillmarks[size_t(step)].complete = false;
  if (step >= 0 && step < FLOWSTEPNUM) ++connectivitygenerations[size_t(step)];
  if (!t.built() || !t.in_range(g)) return;
  GatepinRec& gr = t[g];
  drop_gatepinflatconns(gr.flatconns[0], step);
  drop_gatepinflatconns(gr.flatconns[1], step);
  gr.noflatconns = 0;
}

uint64_t netlist_connectivity_generation(int step) {
  return step >= 0 && step < FLOWSTEPNUM ? connectivitygenerations[size_t(step)] : 0;
}

int input_gatepin_is_unconnected(uint64_t b, int s, int step) { return request({b, s}, 0, step) ? 0 : 1; }
int output_gatepin_is_unconnected(uint64_t b, int s, int step) { return request({b, s}, 1, step) ? 0 : 1; }

void netlist_connectivity_changed(int step) {
  auto& t = design[step].gatepins;
  if (step >= 0 && step < FLOWSTEPNUM) fillmarks[size_t(step)].complete = false;
  if (step >= 0 && step < FLOWSTEPNUM) ++connectivitygenerations[size_t(step)];
  if (t.built())
    t.for_each([](hashref, KeyedSlot<GatepinRec>& sl) {
      sl.rec.flatconns[0].reset();
      sl.rec.flatconns[1].reset();
      sl.rec.noflatconns = 0;
    });
  // No gatepin holds a pooled list now (those that went with their gatepins never come back).
  if (step >= 0 && step < FLOWSTEPNUM) flatconns_pool(step).clear();
  clear_unconnectedmoduleports(step);
}

// ---- the lists of a whole step in one sweep -------------------------------------------------

namespace {

// What the walk from a wire neighbour does with a member of the wire: records it going
// forward (an input), records it going backward (an output), passes over it, or walks on
// from it (a port, or a pin whose component is gone: left to the walk itself).
enum member_use : uint8_t { PASSED = 0, FORWARD = 1, BACKWARD = 2, WALKS_ON = 4 };

// `comp`: where a component pin's component record is left, for the caller to reuse.
uint8_t member_use_of(const DesignStep& d, const GatepinRec* nr, const ComponentRec** comp = nullptr) {
  if (!nr) return PASSED;
  if (!(nr->kind & GATEPIN_COMPONENT)) return nr->owner.none() ? PASSED : WALKS_ON;
  const ComponentRec* c = d.components.find_record(nr->owner);
  if (!c) return WALKS_ON;
  if (comp) *comp = c;
  const libcell_record* cell = c->libcell.none() ? nullptr : get_libcell(c->libcell.bucket, c->libcell.slot);
  if (!cell || nr->pinindex < 0 || size_t(nr->pinindex) >= cell->pins.size()) return PASSED;
  const libpin_record& pin = cell->pins[size_t(nr->pinindex)];
  if (is_scanpinname(pin.name)) return PASSED;
  uint8_t use = PASSED;
  if (nr->kind != (GATEPIN_COMPONENT | GATEPIN_OUTPUT) && pin.direction == LIBPIN_INPUT) use |= FORWARD;
  if (nr->kind != GATEPIN_COMPONENT && pin.direction == LIBPIN_OUTPUT) use |= BACKWARD;
  return use;
}

// True when the walk from g reads g's direct connections and nothing else.
bool wire_only(const GatepinRec& gr, hashref g, const std::unordered_set<hashref, hashref_hash>& keyed) {
  if (gr.cons.empty() || !gr.net.none()) return false;
  return reachablecomponentsusespecialnets != 1 || (gr.specialnet.none() && !keyed.count(g));
}

// A gatepin's connection list as the sweep reads it: in place, not copied out.
struct Wire {
  const compact_hashref* at;
  size_t n;
  explicit Wire(const compact_hashref_list& l) : at(l.items.data()), n(l.size()) {}
  hashref operator[](size_t i) const { return at[i]; }
};

bool has_duplicates(Wire w, std::vector<hashref>& scratch) {
  if (w.n <= 32) {
    for (size_t i = 1; i < w.n; ++i)
      if (std::find(w.at, w.at + i, w.at[i]) != w.at + i) return true;
    return false;
  }
  scratch.assign(w.at, w.at + w.n);
  std::sort(scratch.begin(), scratch.end());
  return std::adjacent_find(scratch.begin(), scratch.end()) != scratch.end();
}

// True when r's connections are the wire w (in which r stands at position at) with r replaced
// by the driver D: the wire as r sees it, in the same order.
bool same_wire(Wire rcons, Wire w, size_t at, hashref D) {
  if (rcons.n != w.n) return false;
  size_t a = 0;
  bool driver = false;
  for (size_t k = 0; k < rcons.n; ++k) {
    const hashref x = rcons[k];
    if (x == D) {
      if (driver) return false;
      driver = true;
      continue;
    }
    if (a == at) ++a;
    if (a >= w.n || w[a] != x) return false;
    ++a;
  }
  if (a == at) ++a;
  return driver && a == w.n;
}

// Keeps the n entries of one list of g (made by the sweep, so g's slot is free).
void store_lists(GatepinRec& gr, int direction, const hashref* entries, const int* libpins, const hashref* pins,
                 size_t n, FlatconnsPool::Share& share) {
  if (n == 0)
    gr.noflatconns |= uint8_t(1 << direction);
  else
    gr.flatconns[direction] = pooled_gatepinflatconns(-1, &share, entries, libpins, pins, n, direction);
}

bool missing(const GatepinRec& gr, int direction) {
  return !gr.flatconns[direction] && !(gr.noflatconns >> direction & 1);
}

// flatconns_entry_gatepin of a pin of component record c, with cross references on.
hashref cross_referenced_gatepin(const DesignStep& d, const ComponentRec& c, int libpin) {
  const hashref g = c.pingatepin(libpin);
  return !g.none() && d.gatepins.valid(g) ? g : hashref{};
}

// One thread's scratch lists and its share of the step's list pool.
struct SweepScratch {
  explicit SweepScratch(FlatconnsPool& pool) : share(pool) {}
  FlatconnsPool::Share share;
  std::vector<uint8_t> uses;
  std::vector<const ComponentRec*> comps;
  std::vector<hashref> entries, pins, sorted;
  std::vector<int> libpins;
};

// The lists of D's wire (see fill_gatepin_flatconns).
void sweep_wire(DesignStep& d, hashref D, GatepinRec& dr, const std::unordered_set<hashref, hashref_hash>& keyed,
                SweepScratch& s) {
  std::vector<uint8_t>& uses = s.uses;
  auto& t = d.gatepins;
  if (dr.kind != (GATEPIN_COMPONENT | GATEPIN_OUTPUT) || !wire_only(dr, D, keyed)) return;
  const ComponentRec* drivercomp = nullptr;
  const uint8_t own = member_use_of(d, &dr, &drivercomp);
  if (!(own & BACKWARD)) return;
  const Wire w(dr.cons);
  uses.resize(w.n);
  s.comps.resize(w.n);
  size_t forward = 0;
  for (size_t i = 0; i < w.n; ++i) {
    if (w[i] == D) return;
    uses[i] = member_use_of(d, t.find_record(w[i]), &s.comps[i]);
    if (uses[i] & (BACKWARD | WALKS_ON)) return;
    if (uses[i] & FORWARD) ++forward;
  }
  if (has_duplicates(w, s.sorted)) return;
  if (missing(dr, 1)) {
    s.entries.clear();
    s.libpins.clear();
    s.pins.clear();
    for (size_t i = 0; i < w.n; ++i)
      if (uses[i] & FORWARD) {
        const GatepinRec& nr = *t.find_record(w[i]);
        s.entries.push_back(nr.owner);
        s.libpins.push_back(nr.pinindex);
        s.pins.push_back(cross_referenced_gatepin(d, *s.comps[i], nr.pinindex));
      }
    store_lists(dr, 1, s.entries.data(), s.libpins.data(), s.pins.data(), forward, s.share);
  }
  const hashref driverpin = cross_referenced_gatepin(d, *drivercomp, dr.pinindex);
  for (size_t i = 0; i < w.n; ++i) {
    const GatepinRec* found = t.find_record(w[i]);
    if (!found) continue;
    GatepinRec& rr = t[w[i]];
    // Only this wire's driver gets past the wire checks (they read nothing the sweep writes),
    // so the lists of rr are read and written by this thread alone.
    if (!wire_only(rr, w[i], keyed) || !same_wire(Wire(rr.cons), w, i, D) || !missing(rr, 0)) continue;
    const hashref owner = dr.owner;
    store_lists(rr, 0, &owner, &dr.pinindex, &driverpin, 1, s.share);
  }
}

// The gatepins that may drive a wire (component outputs), in bucket order. The records are
// read in memory order to find them: in bucket order every record is a cache miss, and most
// gatepins drive nothing.
std::vector<hashref> wire_drivers(const KeyedTable<GatepinRec>& t) {
  std::vector<bool> driver(t.record_numbers(), false);
  size_t count = 0;
  t.for_each_record([&](uint32_t i, const KeyedSlot<GatepinRec>& sl) {
    if (sl.used == 1 && sl.rec.kind == (GATEPIN_COMPONENT | GATEPIN_OUTPUT)) {
      driver[i] = true;
      ++count;
    }
  });
  std::vector<hashref> drivers;
  drivers.reserve(count);
  t.for_each_number([&](hashref r, uint32_t i) {
    if (driver[i]) drivers.push_back(r);
  });
  return drivers;
}

// The sweep of a wire waits on memory at every step: the driver's record, its connection list,
// the members' slots and records, their components and connection lists, each found through
// the one before. Drivers some way ahead get each of those loads started in turn, so that
// the sweep of driver k finds them arrived. Only the first members of a large wire are hinted.
__attribute__((always_inline)) inline void prefetch_wires(const DesignStep& d, const std::vector<hashref>& drivers,
                                                          size_t k, size_t last) {
  constexpr size_t HINTED = 8;
  const auto& t = d.gatepins;
  auto members = [&](size_t ahead, auto&& hint) {
    if (k + ahead >= last) return;
    const GatepinRec* r = t.find_record(drivers[k + ahead]);
    if (!r) return;
    const size_t n = std::min(HINTED, r->cons.size());
    for (size_t i = 0; i < n; ++i) hint(hashref(r->cons[i]));
  };
  if (k + 16 < last) t.prefetch_slot(drivers[k + 16]);
  if (k + 12 < last)
    if (const GatepinRec* r = t.find_record(drivers[k + 12])) __builtin_prefetch(r->cons.items.data());
  members(8, [&](hashref m) { t.prefetch_bucket(m.bucket); });
  members(6, [&](hashref m) { t.prefetch_slot(m); });
  members(4, [&](hashref m) {
    if (const GatepinRec* mr = t.find_record(m)) {
      __builtin_prefetch(mr->cons.items.data());
      d.components.prefetch_bucket(hashref(mr->owner).bucket);
    }
  });
  members(2, [&](hashref m) {
    if (const GatepinRec* mr = t.find_record(m)) d.components.prefetch_slot(hashref(mr->owner));
  });
}

}  // namespace

void fill_gatepin_flatconns(int step) {
  if (step < 0 || step >= FLOWSTEPNUM || globalcrossreferencing != 1) return;
  DesignStep& d = design[step];
  auto& t = d.gatepins;
  if (!t.built()) return;
  FillMark& mark = fillmarks[size_t(step)];
  if (mark.complete && mark.buckets == t.bucketcount() && mark.records == t.count()) return;
  // The gatepins named like a special net: their walks start with that net.
  std::unordered_set<hashref, hashref_hash> keyed;
  if (reachablecomponentsusespecialnets == 1 && specialnetnum(step) != 0 && d.specialnets.built())
    d.specialnets.for_each([&](hashref, const KeyedSlot<NetRec>& sl) {
      hashref g;
      if (t.find(sl.name, g)) keyed.insert(g);
    });
  // Each wire is swept from its one driver: its members are classified once, and the lists
  // of the driver (forward) and of every member (backward) follow from that. A wire with a
  // second driver, a port, a repeated member, or a member whose own walk reads more than the
  // wire is left to the walks. A member belongs to the wire of one driver only, so the
  // drivers can be split into ranges over the threads: each record is written by one thread.
  const std::vector<hashref> drivers = wire_drivers(t);
  const int parts = t.count() < 50000 ? 1 : std::max(1, maxthreads);
  run_parts(parts, [&](int part) {
    SweepScratch scratch(flatconns_pool(step));
    const size_t last = size_t(part_begin(drivers.size(), part + 1, parts));
    for (size_t k = size_t(part_begin(drivers.size(), part, parts)); k < last; ++k) {
      prefetch_wires(d, drivers, k, last);
      const hashref D = drivers[k];
      sweep_wire(d, D, t[D], keyed, scratch);
    }
  });
  mark = FillMark{true, t.bucketcount(), t.count()};
}

// ---- component walks -------------------------------------------------------------------------

namespace {

// The gatepin of a component's library pin, by cross reference or by name.
hashref component_pin_gatepin(hashref c, size_t pin, const libcell_record& cell, int step) {
  const DesignStep& d = design[step];
  if (globalcrossreferencing == 1) {
    const auto& pg = d.components[c].pingatepins;
    return pin < pg.size() && d.gatepins.valid(pg[pin]) ? hashref(pg[pin]) : hashref{};
  }
  hashref g;
  std::string name = d.components.name(c);
  name.append("/").append(cell.pins[pin].name);
  return d.gatepins.built() && d.gatepins.bucketcount() > 0 && d.gatepins.find(name, g) ? g : hashref{};
}

bool module_of_port(hashref g, const ReachedPin& r, int step, hashref& module) {
  if (globalcrossreferencing == 1) {
    module = r.owner;
    return !module.none();
  }
  return gatepin_direct_moduleport(g, step, module);
}

}  // namespace

void component_connected_walk(const ReachContext& ctx, ReachVariant v, hashref c, int direction, int ffflag,
                              int samemodule, int allios, hashref_list& entries, std::vector<int>* pins, int step) {
  const DesignStep& d = design[step];
  if (!entries.empty()) {
    print_error("ERROR: Component List is non-empty - Cannot Get Component Connected Successors.\n");
    return;
  }
  if (gatepinnum(step) == 0) {
    print_error("ERROR: Components Connectivity is Missing - Cannot Get Component Connected Successors.\n");
    return;
  }
  if (!d.components.valid(c)) return;
  const hashref lc = d.components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (!cell) {
    print_error("ERROR: Cannot Identify Library Cell for Specified Component %s!\n", d.components.name(c).c_str());
    return;
  }
  if (ffflag == 1 && libcell_is_flipflop(lc)) return;
  const bool pinvariant = v != ReachVariant::Components;
  auto record = [&](hashref r, int pin) {
    if (pinvariant)
      insert_chashlist_chashdepthlist_clibpinlist(r, pin, entries, *pins);
    else
      insert_chashlist_chashdepthlist(r, entries);
  };

  for (size_t p = 0; p < cell->pins.size(); ++p) {
    const int pdir = cell->pins[p].direction;
    if (!((direction == 1 && pdir == LIBPIN_OUTPUT) || (direction == 0 && pdir == LIBPIN_INPUT))) continue;
    if (pinvariant) {
      record(c, int(p));
      ctx.marks.reinit(step);
    }
    const hashref g = component_pin_gatepin(c, p, *cell, step);
    if (g.none()) continue;
    if (is_scanpinname(cell->pins[p].name)) continue;
    const GatepinRec& gr = d.gatepins[g];
    compact_hashref_list netmembers;
    const compact_hashref_list* members = nullptr;
    bool fromnet = false;
    hashref pinmodule;
    if (!gr.cons.empty()) {
      if (!gr.net.none()) {
        print_error(
            "ERROR: Gatepin and Net Connections are not Mutually Exclusive for Gatepin %s (gpcons = %d, net = %d)\n",
            d.gatepins.name(g).c_str(), 1, 1);
        continue;
      }
      members = &gr.cons;
    } else if (!gr.net.none()) {
      net_members_of(g, step, netmembers);
      members = &netmembers;
      fromnet = true;
      get_gatepin_module(step, g, pinmodule);
    }
    if (members) {
      for (size_t i = 0; i < members->size(); ++i) {
        const hashref m = (*members)[i];
        if (!d.gatepins.valid(m)) continue;
        if (fromnet) {
          if (m == g) continue;
          if (samemodule == 1) {
            hashref mm;
            get_gatepin_module(step, m, mm);
            if (mm != pinmodule) continue;
          }
        }
        ReachedPin r = classify_reached_gatepin(m, step, true);
        if (r.kind == ReachedPin::Stop) return;  // the whole walk ends
        if (r.kind == ReachedPin::ComponentPin) {
          if (is_scanpinname(r.name)) continue;
          if (globalcrossreferencing != 1) {
            const libcell_record* mc = component_cell(r.owner, step);
            if (!mc) {
              print_error("ERROR: Cannot Identify Library Cell for Component %s!\n",
                          d.components.name(r.owner).c_str());
              continue;
            }
            r.index = -1;
            for (size_t k = 0; k < mc->pins.size(); ++k)
              if (mc->pins[k].name == r.name) {
                r.index = int(k);
                break;
              }
            if (r.index < 0) {
              const hashref ml = d.components[r.owner].libcell;
              print_error("ERROR: Cannot Find Library Pin %s in Library Cell %s\n", std::string(r.name).c_str(),
                          get_libcell_name(ml.bucket, ml.slot).c_str());
              continue;
            }
          }
          const libcell_record* mc = component_cell(r.owner, step);
          const int mdir = mc && r.index >= 0 && size_t(r.index) < mc->pins.size()
                               ? mc->pins[size_t(r.index)].direction
                               : LIBPIN_UNKNOWN;
          if (((direction == 1 && mdir == LIBPIN_INPUT) || (direction == 0 && mdir == LIBPIN_OUTPUT)) &&
              !ctx.marks.get(m)) {
            record(r.owner, r.index);
            ctx.marks.mark(m);
          }
        } else if (r.kind == ReachedPin::ModulePort) {
          // A constant is not a wire: tied pins do not reach each other through it.
          if (is_constant_gatepin(m, r.name, step)) continue;
          if (v == ReachVariant::TopPorts) {
            hashref mod;
            if (module_of_port(m, r, step, mod) && mod == d.topmodule && !ctx.marks.get(m)) {
              const long idx = get_topmoduleport_index_from_portname(d.gatepins.name(m), step);
              if (idx >= 0 && d.modules.valid(d.topmodule) && size_t(idx) < d.modules[d.topmodule].ports.size()) {
                const int portdir = d.modules[d.topmodule].ports[size_t(idx)].direction;
                if (allios == 1 || (portdir == PORT_OUTPUT && direction == 1) ||
                    (portdir == PORT_INPUT && direction == 0))
                  record(m, -1);
              }
            }
          }
          if (samemodule != 1) reach_from_gatepin(ctx, v, m, direction, allios, entries, pins, step);
        }
      }
    }
    if (reachablecomponentsusespecialnets == 1 && !gr.specialnet.none())
      reach_from_specialnet(ctx, v, gr.specialnet, direction, allios, entries, pins, step);
  }
}

void get_component_connected_successors_or_predecessors(uint64_t b, int s, int direction, int ffflag,
                                                        int samemodule, hashref_list& components, int step) {
  component_connected_walk(global_reach_context(), ReachVariant::Components, {b, s}, direction, ffflag, samemodule, 0,
                           components, nullptr, step);
}
void get_component_connected_successors_or_predecessors_pins(uint64_t b, int s, int direction, int ffflag,
                                                             int samemodule, hashref_list& components,
                                                             std::vector<int>& pins, int step) {
  component_connected_walk(global_reach_context(), ReachVariant::Pins, {b, s}, direction, ffflag, samemodule, 0,
                           components, &pins, step);
}
void get_component_connected_successors_or_predecessors_topmodulemoduleports_pins(
    uint64_t b, int s, int direction, int ffflag, int samemodule, int allios, hashref_list& entries,
    std::vector<int>& pins, int step) {
  component_connected_walk(global_reach_context(), ReachVariant::TopPorts, {b, s}, direction, ffflag, samemodule,
                           allios, entries, &pins, step);
}
void get_component_connected_successors_or_predecessors_MT(uint64_t b, int s, int direction, int ffflag,
                                                           int samemodule, hashref_list& components, int step,
                                                           VisitMarks& marks, int& flag) {
  component_connected_walk(ReachContext{marks, flag, nullptr}, ReachVariant::Components, {b, s}, direction, ffflag,
                           samemodule, 0, components, nullptr, step);
}
void get_component_connected_successors_or_predecessors_pins_MT(uint64_t b, int s, int direction, int ffflag,
                                                                int samemodule, hashref_list& components,
                                                                std::vector<int>& pins, int step,
                                                                VisitMarks& marks, int& flag) {
  component_connected_walk(ReachContext{marks, flag, nullptr}, ReachVariant::Pins, {b, s}, direction, ffflag,
                           samemodule, 0, components, &pins, step);
}
void get_component_connected_successors_or_predecessors_topmodulemoduleports_pins_MT(
    uint64_t b, int s, int direction, int ffflag, int samemodule, int allios, hashref_list& entries,
    std::vector<int>& pins, int step, VisitMarks& marks, int& flag) {
  component_connected_walk(ReachContext{marks, flag, nullptr}, ReachVariant::TopPorts, {b, s}, direction, ffflag,
                           samemodule, allios, entries, &pins, step);
}

// ---- listings -------------------------------------------------------------------------------------

namespace {

template <class Ref>
void print_entries(const Ref* entries, const int* pins, size_t count, int step) {
  const DesignStep& d = design[step];
  for (size_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    const int pin = pins ? pins[i] : 0;
    if (pins && pin == -1) {
      printf(last ? "%s.\n" : "%s, ", d.gatepins.name(entries[i]).c_str());
      continue;
    }
    const auto& cname = d.components.name(entries[i]);
    if (!pins) {
      printf(last ? "%s.\n" : "%s, ", cname.c_str());
      continue;
    }
    const libcell_record* cell = component_cell(entries[i], step);
    if (!cell || pin < 0 || size_t(pin) >= cell->pins.size()) {
      print_error("ERROR: Invalid Library Pin stored for CC %s!\n", cname.c_str());
      continue;
    }
    printf(last ? "%s (/%s).\n" : "%s (/%s), ", cname.c_str(), cell->pins[size_t(pin)].name.c_str());
  }
}

}  // namespace

void print_reach_entries(const hashref* entries, const int* pins, size_t count, int step) {
  print_entries(entries, pins, count, step);
}

void print_reach_entries(const compact_hashref* entries, const int* pins, size_t count, int step) {
  print_entries(entries, pins, count, step);
}

namespace {

// A whole-step listing: per used record a walk, then its printed block. The walks of a
// block of records run on the workers (each with its own marks, flag and kept special-net
// results); the blocks print in table order, so every thread count prints the same text.
struct Listing {
  // Prints the record's first lines (before its walk on the sequential path).
  std::function<void(hashref)> head;
  // Walks one record into the lists.
  std::function<void(const ReachContext&, hashref, hashref_list&, std::vector<int>&)> walk;
  // Prints one record's block.
  std::function<void(hashref, const hashref_list&, const std::vector<int>&)> print;
};

template <class Rec>
void run_listing_sequential(const KeyedTable<Rec>& t, const ReachContext& ctx, const Listing& l, int step) {
  t.for_each([&](hashref r, const KeyedSlot<Rec>&) {
    hashref_list entries;
    std::vector<int> pins;
    l.head(r);
    l.walk(ctx, r, entries, pins);
    ctx.marks.reinit(step);
    l.print(r, entries, pins);
  });
}

template <class Rec>
void run_listing_parallel(const KeyedTable<Rec>& t, VisitMarks& callermarks, int& callerflag, const Listing& l,
                          int step) {
  const int threads = std::max(1, maxthreads);
  // Mark sets register with the side-table registry: make them all on this thread.
  std::vector<std::unique_ptr<VisitMarks>> marks;
  std::vector<std::unique_ptr<SpecialNetMemo>> memos;
  std::vector<int> flags(size_t(threads), 0);
  init_gatepinhashv_MT(step, callermarks);
  for (int i = 0; i < threads; ++i) {
    if (i > 0) {
      marks.push_back(std::make_unique<VisitMarks>());
      init_gatepinhashv_MT(step, *marks.back());
    }
    memos.push_back(std::make_unique<SpecialNetMemo>(step));
  }
  std::vector<hashref> records;
  t.for_each([&](hashref r, const KeyedSlot<Rec>&) { records.push_back(r); });
  const size_t block = 4096;
  std::vector<hashref_list> entries(block);
  std::vector<std::vector<int>> pins(block);
  for (size_t first = 0; first < records.size(); first += block) {
    const long n = long(std::min(block, records.size() - first));
#pragma omp parallel for schedule(dynamic, 16) num_threads(threads)
    for (long i = 0; i < n; ++i) {
      const int tid = omp_get_thread_num();
      VisitMarks& m = tid == 0 ? callermarks : *marks[size_t(tid - 1)];
      int& flag = tid == 0 ? callerflag : flags[size_t(tid)];
      const ReachContext ctx{m, flag, memos[size_t(tid)].get()};
      l.walk(ctx, records[first + size_t(i)], entries[size_t(i)], pins[size_t(i)]);
      reinit_gatepinhashv_MT(step, m);
    }
    for (long i = 0; i < n; ++i) {
      l.head(records[first + size_t(i)]);
      l.print(records[first + size_t(i)], entries[size_t(i)], pins[size_t(i)]);
      entries[size_t(i)].clear();
      std::vector<int>().swap(pins[size_t(i)]);
    }
  }
  for (auto& m : marks) clear_gatepinhashv_MT(*m);
  clear_gatepinhashv_MT(callermarks);
}

Listing gatepin_listing(int direction, int allios, int step) {
  print_divider_line();
  printf(direction == 1 ? "Dumping Gatepin Successors per Gatepin:\n" : "Dumping Gatepin Predecessors per Gatepin:\n");
  Listing l;
  l.walk = [=](const ReachContext& ctx, hashref g, hashref_list& entries, std::vector<int>& pins) {
    reach_from_gatepin(ctx, ReachVariant::TopPorts, g, direction, allios, entries, &pins, step);
  };
  l.head = [=](hashref g) {
    print_divider_line();
    printf("Gatepin: %s\n", design[step].gatepins.name(g).c_str());
  };
  l.print = [=](hashref, const hashref_list& entries, const std::vector<int>& pins) {
    printf(direction == 1 ? "Connected Successor Gatepins: " : "Connected Predecessor Gatepins: ");
    if (entries.empty())
      printf("No Connected Gatepins stored.\n");
    else
      print_reach_entries(entries, &pins, step);
  };
  return l;
}

Listing component_listing(ReachVariant v, int direction, int ffflag, int samemodule, int allios, int step) {
  const bool pinvariant = v != ReachVariant::Components;
  print_divider_line();
  if (pinvariant)
    printf(direction == 1 ? "Dumping Component Successors with pin information per Component:\n"
                          : "Dumping Component Predecessors with pin information per Component:\n");
  else
    printf(direction == 1 ? "Dumping Component Successors per Component:\n"
                          : "Dumping Component Predecessors per Component:\n");
  Listing l;
  // A component without a cell (an I/O stand-in) is answered in its head, so that the
  // parallel path prints its message in the same place as the sequential one.
  l.head = [=](hashref c) {
    print_divider_line();
    printf("Component: %s\n", design[step].components.name(c).c_str());
    if (!component_cell(c, step))
      print_error("ERROR: Cannot Identify Library Cell for Specified Component %s!\n",
                  design[step].components.name(c).c_str());
  };
  l.walk = [=](const ReachContext& ctx, hashref c, hashref_list& entries, std::vector<int>& pins) {
    if (component_cell(c, step))
      component_connected_walk(ctx, v, c, direction, ffflag, samemodule, allios, entries, &pins, step);
  };
  l.print = [=](hashref, const hashref_list& entries, const std::vector<int>& pins) {
    if (pinvariant)
      printf(direction == 1 ? "Connected Successor Components (pins): " : "Connected Predecessor Components (pins): ");
    else
      printf(direction == 1 ? "Connected Successor Components: " : "Connected Predecessor Components: ");
    if (entries.empty())
      printf("No Connected Components stored.\n");
    else
      print_reach_entries(entries, pinvariant ? &pins : nullptr, step);
  };
  return l;
}

void listing_single(int step, const Listing& l, bool components) {
  init_gatepinhashv(step);
  {
    SpecialNetMemoScope memo(step);
    if (components)
      run_listing_sequential(design[step].components, global_reach_context(), l, step);
    else
      run_listing_sequential(design[step].gatepins, global_reach_context(), l, step);
  }
  clear_gatepinhashv();
}

void listing_twin(int step, const Listing& l, bool components, VisitMarks& marks, int& flag) {
  if (components)
    run_listing_parallel(design[step].components, marks, flag, l, step);
  else
    run_listing_parallel(design[step].gatepins, marks, flag, l, step);
}

}  // namespace

void dump_gatepin_connected_successors_or_predecessors(int direction, int allios, int step) {
  listing_single(step, gatepin_listing(direction, allios, step), false);
}
void dump_component_connected_successors_or_predecessors(int direction, int ffflag, int samemodule, int step) {
  listing_single(step, component_listing(ReachVariant::Components, direction, ffflag, samemodule, 0, step), true);
}
void dump_component_connected_successors_or_predecessors_pins(int direction, int ffflag, int samemodule, int step) {
  listing_single(step, component_listing(ReachVariant::Pins, direction, ffflag, samemodule, 0, step), true);
}
void dump_component_connected_successors_or_predecessors_topmodulemoduleports_pins(int direction, int ffflag,
                                                                                   int samemodule, int allios,
                                                                                   int step) {
  listing_single(step, component_listing(ReachVariant::TopPorts, direction, ffflag, samemodule, allios, step), true);
}
void dump_gatepin_connected_successors_or_predecessors_MT(int direction, int allios, int step, VisitMarks& marks,
                                                          int& flag) {
  listing_twin(step, gatepin_listing(direction, allios, step), false, marks, flag);
}
void dump_component_connected_successors_or_predecessors_MT(int direction, int ffflag, int samemodule, int step,
                                                            VisitMarks& marks, int& flag) {
  listing_twin(step, component_listing(ReachVariant::Components, direction, ffflag, samemodule, 0, step), true, marks,
               flag);
}
void dump_component_connected_successors_or_predecessors_pins_MT(int direction, int ffflag, int samemodule, int step,
                                                                 VisitMarks& marks, int& flag) {
  listing_twin(step, component_listing(ReachVariant::Pins, direction, ffflag, samemodule, 0, step), true, marks, flag);
}
void dump_component_connected_successors_or_predecessors_topmodulemoduleports_pins_MT(
    int direction, int ffflag, int samemodule, int allios, int step, VisitMarks& marks, int& flag) {
  listing_twin(step, component_listing(ReachVariant::TopPorts, direction, ffflag, samemodule, allios, step), true,
               marks, flag);
}

// ---- predicates -----------------------------------------------------------------------------

namespace {
bool is_port_gatepin(hashref g, int step) {
  hashref module;
  return check_gatepin_is_direct_moduleport(step, g, module) == 1 || get_topmoduleport_index_from_gatepin(g, step) >= 0;
}
}  // namespace

int check_gatepin_is_successor(hashref candidate, hashref driver, int step) {
  if (gatepinhashv.exists())
    reinit_gatepinhashv(step);
  else
    init_gatepinhashv(step);
  const DesignStep& d = design[step];
  hashref component;
  if (get_component_from_gatepin(driver, component, step) != 1 && !is_port_gatepin(driver, step)) {
    print_error("ERROR: Did not find gatepin %s!\n", d.gatepins.name(driver).c_str());
    return 0;
  }
  hashref candcomponent, libcell;
  int candpin = -1;
  if (get_component_from_gatepin(candidate, candcomponent, step) == 1) {
    candpin = get_gatepin_libindices(candidate, libcell, step);
  } else if (!is_port_gatepin(candidate, step)) {
    print_error("ERROR: Did not find gatepin %s!\n", d.gatepins.name(candidate).c_str());
    return 0;
  }
  const gatepinflatconns_record* succ = nullptr;
  get_gatepin_successors(driver.bucket, driver.slot, succ, step);
  if (!succ) return 0;
  for (size_t i = 0; i < succ->gatepins.size(); ++i) {
    const int pin = succ->libpins[i];
    if (pin < 0 ? succ->gatepins[i] == candidate : (succ->gatepins[i] == candcomponent && pin == candpin && candpin >= 0))
      return 1;
  }
  return 0;
}
