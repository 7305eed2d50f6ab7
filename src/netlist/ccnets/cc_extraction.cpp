#include "netlist/ccnets/cc_extraction.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/plain_nets.h"
#include "netlist/connectivity/successors.h"
#include "netlist/ccnets/cc_duplicates.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_walks.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

// ---- list insertion ---------------------------------------------------------------------------

namespace {

template <class List, class Same>
bool present_in_short_list(const List& list, Same same) {
  if (list.size() >= CCsslowfiltersize) return false;
  for (const auto& e : list)
    if (same(e)) return true;
  return false;
}

}  // namespace

void insert_componenthash_connected_component(hashref target, int step, hashref entry) {
  if (entry == target) return;
  hashref_list& list = (*cccomponenthash[step])[target].cc;
  if (present_in_short_list(list, [&](hashref e) { return e == entry; })) return;
  list.push_back(entry);
}

void insert_componenthashp_connected_component(hashref target, int step, hashref entry, int libpin) {
  (*cccomponenthashp[step])[target].cc.push_back(ccpin_entry{entry, libpin});
}

void append_moduleport_entry(std::vector<ccport_entry>& list, hashref entry, int type, int direction,
                             uint64_t& appendedcomponents) {
  if (present_in_short_list(list, [&](const ccport_entry& e) { return e.ref == entry && e.type == type; })) return;
  list.push_back(ccport_entry{entry, type, direction});
  if (type == CC_ENTRY_COMPONENT) ++appendedcomponents;
}

void append_moduleportp_entry(std::vector<ccportp_entry>& list, hashref entry, int libpin, int type, int direction,
                              uint64_t& appendedcomponents) {
  if (present_in_short_list(list, [&](const ccportp_entry& e) {
        return e.ref == entry && e.libpin == libpin && e.type == type;
      }))
    return;
  list.push_back(ccportp_entry{entry, libpin, type, direction});
  if (type == CC_ENTRY_COMPONENT) ++appendedcomponents;
}

void insert_moduleportscc_connected_component(uint64_t port, int step, hashref entry, int type, int direction) {
  uint64_t appended = 0;
  append_moduleport_entry((*moduleportscc[step])[port].cc, entry, type, direction, appended);
  if (!topmodulecomponentshash[step].built()) topmodulecomponentshashsize[step] += appended;
}

void insert_moduleportsccp_connected_component(uint64_t port, int step, hashref entry, int libpin, int type,
                                               int direction) {
  uint64_t appended = 0;
  append_moduleportp_entry((*moduleportsccp[step])[port].cc, entry, libpin, type, direction, appended);
  if (!topmodulecomponentshash[step].built()) topmodulecomponentshashsize[step] += appended;
}

// ---- one component ------------------------------------------------------------------------------

void walk_component_cc_list(hashref c, int mode, const ReachContext& ctx, int step) {
  hashref_list found;
  for (int direction : {REACH_FANIN, REACH_FANOUT}) {
    if (direction == REACH_FANIN && mode == CC_GATEOUT) continue;
    if (direction == REACH_FANOUT && mode == CC_GATEIN) continue;
    component_connected_walk(ctx, ReachVariant::Components, c, direction, 0, 0, 0, found, nullptr, step);
    ctx.marks.reinit(step);
    for (hashref e : found) insert_componenthash_connected_component(c, step, e);
    found.clear();
  }
  if ((*cccomponenthash[step])[c].cc.size() >= CCsslowfiltersize)
    remove_cccomponenthash_connected_components_duplicates(c, step);
}

void walk_component_ccp_list(hashref c, int mode, const ReachContext& ctx, int step) {
  const DesignStep& d = design[step];
  hashref_list found;
  std::vector<int> pins;
  for (int direction : {REACH_FANIN, REACH_FANOUT}) {
    if (direction == REACH_FANIN && mode == CC_GATEOUT) continue;
    if (direction == REACH_FANOUT && mode == CC_GATEIN) continue;
    component_connected_walk(ctx, ReachVariant::Pins, c, direction, 0, 0, 0, found, &pins, step);
    ctx.marks.reinit(step);
    for (size_t i = 0; i < found.size(); ++i) {
      const hashref lc = d.components[found[i]].libcell;
      const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
      if (!cell || pins[i] < 0 || size_t(pins[i]) >= cell->pins.size())
        print_plain("ERROR: Invalid Library Pin stored for CC %s!\n", d.components.name(found[i]).c_str());
      insert_componenthashp_connected_component(c, step, found[i], pins[i]);
    }
    found.clear();
    pins.clear();
  }
  // A list of nothing but the component's own pins is no list.
  std::vector<ccpin_entry>& list = (*cccomponenthashp[step])[c].cc;
  if (std::all_of(list.begin(), list.end(), [&](const ccpin_entry& e) { return e.component == c; }))
    std::vector<ccpin_entry>().swap(list);
}

// ---- whole tables ---------------------------------------------------------------------------

// Steps shared by every whole-table extraction before its walks: false when the table already
// holds the mode.
bool prepare_component_table(int mode, int preserve, int step) {
  if (CCstate[step] == mode) {
    if (cccomponenthash[step]) return false;
    init_cccomponenthash(step);
    return true;
  }
  if (!cccomponenthash[step]) {
    init_cccomponenthash(step);
  } else if (preserve == 0) {
    print_info("INFO: Clearing Existing Component Interconnections.\n");
    clear_cccomponenthash(step);
    init_cccomponenthash(step);
  } else {
    print_info("INFO: Clearing Existing Component Interconnections, while Preserving Placed/Fixed Component State.\n");
    CCComponentTable& t = *cccomponenthash[step];
    for (uint64_t b = 0; b < t.bucketcount(); ++b)
      for (int s = 0; s < t.depth(b); ++s) t[hashref{b, s}].cc.clear();
  }
  return true;
}


namespace {

bool valid_component_mode(int mode) {
  if (mode >= CC_GATEIN && mode <= CC_ALL) return true;
  print_error("ERROR: Invalid Component CC Extraction Parameter.\n");
  return false;
}

bool prepare_pin_table(int mode, int step) {
  if (CCstatep[step] == mode && cccomponenthashp[step]) return false;
  if (CCstatep[step] != mode && cccomponenthashp[step]) {
    print_info("INFO: Clearing Existing Component Interconnections.\n");
    clear_cccomponenthashp(step);
  }
  cccomponenthashp[step].reset();
  init_cccomponenthashp(step);
  return true;
}

// Per-thread walk state, made on the calling thread; a thread sizes its marks the first time it
// walks, inside the parallel region.
struct ThreadWalkers {
  std::vector<std::unique_ptr<VisitMarks>> marks;
  std::vector<std::unique_ptr<SpecialNetMemo>> memos;
  std::vector<int> flags;
  int step;
  ThreadWalkers(int threads, int s) : flags(size_t(threads), 0), step(s) {
    for (int i = 0; i < threads; ++i) {
      marks.push_back(std::make_unique<VisitMarks>());
      memos.push_back(std::make_unique<SpecialNetMemo>(s));
    }
  }
  ~ThreadWalkers() {
    for (auto& m : marks)
      m->clear();
  }
  ReachContext context(int tid) {
    VisitMarks& m = *marks[size_t(tid)];
    if (!m.exists()) init_gatepinhashv_MT(step, m);
    return ReachContext{m, flags[size_t(tid)], memos[size_t(tid)].get()};
  }
};

// ---- plain nets ----------------------------------------------------------------------------
//
// Walking every component in turn meets each net once per pin on it: the nets of n pins cost
// n squared. Most nets are plain: an ordinary connection list of component pins, none of
// which leads on into a special net or a hierarchical net. A walk from any pin of a plain
// net meets exactly the other pins of that list, so one scan from its driver tells the
// driver its loads and every load its driver. The whole-table extractions take what the
// scans give for plain nets and walk the rest; the lists come out as the walks would make
// them.

struct PlainLoad {
  int pin;  // the driver's output pin
  hashref component;
  int libpin;
};
struct PlainDriver {
  int pin;  // the load's input pin
  hashref component;
  int libpin;
  int drivers;  // output pins on the net
};
// The loads and drivers themselves lie in per-thread arrays, a record holding where its own
// run starts: no allocation per component.
struct PlainRecord {
  const libcell_record* cell = nullptr;  // the component's library cell, looked up once
  char successorsplain = 0;  // 1 when every output pin's net is plain
  uint16_t loadsthread = 0, driversthread = 0;
  uint32_t loadscount = 0;  // loads in pin order, then list order
  uint32_t driverscount = 0;
  size_t loadsfirst = 0, driversfirst = 0;
};

const libcell_record* cell_of(const ComponentRec& rec) {
  return rec.libcell.none() ? nullptr : get_libcell(rec.libcell.bucket, rec.libcell.slot);
}
const libcell_record* cell_of(hashref c, int step) { return cell_of(design[step].components[c]); }

hashref pin_gatepin(const ComponentRec& rec, size_t pin, int step) {
  const auto& pg = rec.pingatepins;
  return pin < pg.size() && design[step].gatepins.valid(pg[pin]) ? hashref(pg[pin]) : hashref{};
}
hashref pin_gatepin(hashref c, size_t pin, int step) { return pin_gatepin(design[step].components[c], pin, step); }

// The walks' lists, kept from one component to the next, so that a component costs an
// allocation only for the list it keeps.
struct WalkScratch {
  hashref_list found, fanout;
  std::vector<int> pins;
  void clear() {
    found.items.clear();
    fanout.items.clear();
    pins.clear();
  }
};

class PlainNets {
 public:
  struct Visit {
    hashref c;
    const ComponentRec* rec = nullptr;  // null: a record number no used component holds
  };
  // Scans from every driver pin on `threads` threads. Without cross references (the owners
  // of the gatepins) nothing is known and every list is walked. The loads' drivers are handed
  // over only when `fanin` (a walk of input pins will ask for them).
  PlainNets(int step, int threads, bool fanin)
      : step_(step), fanin_(fanin), table_(SideTableKind::Component, PlainRecord{}, step),
        walks_(size_t(std::max(1, threads))), scans_(size_t(std::max(1, threads))) {
    if (globalcrossreferencing != 1) return;
    usable_ = true;
    auto& components = design[step].components;
    table_.build_like(components);
    const long buckets = long(components.bucketcount()) + 1;
    // The records lie in memory in load order, not in table order: both passes visit them in
    // load order, so that what a component's scan reads (its record, pins and nets, made
    // together when it was loaded) comes mostly from memory already fetched.
    std::vector<Visit>& order = order_;
    // The numbers from the index, then the records in number order: a visit of the records in
    // bucket order would read them at random.
    order.resize(components.record_numbers());
    components.for_each_number([&](hashref c, uint32_t i) { order[i].c = c; });
    components.for_each_record([&](uint32_t i, const auto& sl) {
      if (sl.used == 1 && !order[i].c.none()) order[i].rec = &sl.rec;
    });
    const long records = long(order.size());
    // The scans read the cells of other components at random: each is looked up once first.
#pragma omp parallel for schedule(static, 4096) num_threads(threads) if (threads > 1)
    for (long i = 0; i < records; ++i)
      if (order[size_t(i)].rec) table_[order[size_t(i)].c].cell = cell_of(*order[size_t(i)].rec);
    std::vector<std::vector<std::pair<hashref, PlainDriver>>> found;
    found.resize(static_cast<size_t>(threads));
    loads_.resize(static_cast<size_t>(threads));
    drivers_.resize(static_cast<size_t>(threads));
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads) if (threads > 1)
    for (long i = 0; i < records; ++i) {
      const int t = omp_get_thread_num();
      if (order[size_t(i)].rec) scan(order[size_t(i)].c, *order[size_t(i)].rec, t, found[size_t(t)]);
    }
    if (!fanin_) return;
    // Each thread hands the drivers to the loads of its own range of buckets: counted, given
    // their places in the thread's array, then stored.
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
      const int t = omp_get_thread_num(), n = omp_get_num_threads();
      const uint64_t lo = uint64_t(buckets) * uint64_t(t) / uint64_t(n);
      const uint64_t hi = uint64_t(buckets) * uint64_t(t + 1) / uint64_t(n);
      for (const auto& list : found)
        for (const auto& entry : list)
          if (entry.first.bucket >= lo && entry.first.bucket < hi) ++table_[entry.first].driverscount;
      size_t at = 0;
      components.for_each_in(lo, hi, [&](hashref c, auto&) {
        PlainRecord& r = table_[c];
        r.driversthread = uint16_t(t);
        r.driversfirst = at;
        at += r.driverscount;
        r.driverscount = 0;
      });
      std::vector<PlainDriver>& mine = drivers_[size_t(t)];
      mine.resize(at);
      for (const auto& list : found)
        for (const auto& [load, driver] : list)
          if (load.bucket >= lo && load.bucket < hi) {
            PlainRecord& r = table_[load];
            mine[r.driversfirst + r.driverscount++] = driver;
          }
    }
  }
  PlainNets(const PlainNets&) = delete;
  PlainNets& operator=(const PlainNets&) = delete;

  bool usable() const { return usable_; }
  // The calling thread's walk lists, emptied (one-thread builds may run inside another team).
  WalkScratch& walk() const {
    WalkScratch& w = walks_.size() == 1 ? walks_[0] : walks_[size_t(omp_get_thread_num())];
    w.clear();
    return w;
  }
  // The used components in load order (with gaps where no used component is); empty when not usable.
  const std::vector<Visit>& load_order() const { return order_; }
  // The component's library cell (null when it has none).
  const libcell_record* cell(hashref c, int step) const { return usable_ ? table_[c].cell : cell_of(c, step); }
  bool successors_plain(hashref c) const { return usable_ && table_[c].successorsplain == 1; }
  // The loads of output pin p, from the first not taken yet (the loads are in pin order).
  template <class F>
  void loads(hashref c, int p, size_t& next, F f) const {
    const PlainRecord& r = table_[c];
    if (r.loadscount == 0) return;
    const PlainLoad* l = loads_[r.loadsthread].data() + r.loadsfirst;
    for (; next < r.loadscount && l[next].pin == p; ++next) f(l[next].component, l[next].libpin);
  }
  // The one driver of input pin p's net when that net is plain and has one; null otherwise.
  const PlainDriver* driver(hashref c, int p) const {
    const PlainDriver* found = nullptr;
    const PlainRecord& r = table_[c];
    if (r.driverscount == 0) return nullptr;
    const PlainDriver* first = drivers_[r.driversthread].data() + r.driversfirst;
    for (const PlainDriver* dr = first; dr != first + r.driverscount; ++dr) {
      const PlainDriver& d = *dr;
      if (d.pin == p) {
        if (found || d.drivers != 1) return nullptr;
        found = &d;
      }
    }
    return found;
  }

 private:
  // The loads of every output pin of c, when all its nets are plain.
  void scan(hashref c, const ComponentRec& rec, int thread, std::vector<std::pair<hashref, PlainDriver>>& found) {
    const DesignStep& d = design[step_];
    PlainRecord& r = table_[c];
    const libcell_record* cell = r.cell;
    if (!cell) return;
    // Scratch lists kept from one component to the next: a scan allocates only what it keeps.
    // They belong to the object, not to the thread, so that they go with it (pool threads outlive it).
    std::vector<PlainLoad>& loads = scans_[size_t(thread)].loads;
    std::vector<std::pair<hashref, PlainDriver>>& drivers = scans_[size_t(thread)].drivers;
    loads.clear();
    drivers.clear();
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
      const hashref g = pin_gatepin(rec, p, step_);
      if (g.none() || is_scanpinname(cell->pins[p].name)) continue;
      const size_t first = loads.size();
      int outputs = 1;
      // A member is read from its cross references, as the walks classify it.
      const bool plain = for_each_plain_net_member(
          d, g, [&](hashref owner) { return table_[owner].cell; },
          [&](hashref owner, int libpin, const libpin_record& pin) {
            if (pin.direction == LIBPIN_OUTPUT) ++outputs;
            if (pin.direction == LIBPIN_INPUT) loads.push_back(PlainLoad{int(p), owner, libpin});
          });
      if (!plain) return;
      if (fanin_)
        for (size_t k = first; k < loads.size(); ++k)
          drivers.push_back({loads[k].component, PlainDriver{loads[k].libpin, c, int(p), outputs}});
    }
    r.successorsplain = 1;
    std::vector<PlainLoad>& mine = loads_[size_t(thread)];
    r.loadsthread = uint16_t(thread);
    r.loadsfirst = mine.size();
    r.loadscount = uint32_t(loads.size());
    mine.insert(mine.end(), loads.begin(), loads.end());
    found.insert(found.end(), drivers.begin(), drivers.end());
  }

  int step_;
  bool fanin_;
  bool usable_ = false;
  SideTable<PlainRecord> table_;
  std::vector<Visit> order_;
  std::vector<std::vector<PlainLoad>> loads_;  // by the thread that scanned the driver
  std::vector<std::vector<PlainDriver>> drivers_;  // by the thread that owns the load's bucket
  struct ScanScratch {
    std::vector<PlainLoad> loads;
    std::vector<std::pair<hashref, PlainDriver>> drivers;
  };
  mutable std::vector<WalkScratch> walks_;  // by thread
  std::vector<ScanScratch> scans_;          // by thread
};

// The walk of one direction of one component, as the pin-level walk lists it (the component
// itself on each walked pin first when `pinlevel`). Pins on plain nets take what the scans
// found; the others are walked one by one, which meets what the walk of all pins meets: a
// component level list keeps each component once, and the pin level starts every pin afresh.
void reach_component(const PlainNets& nets, hashref c, int direction, bool pinlevel, const ReachContext& ctx,
                     hashref_list& found, std::vector<int>& pins, int step) {
  const libcell_record* cell = nets.cell(c, step);
  const ReachVariant variant = pinlevel ? ReachVariant::Pins : ReachVariant::Components;
  if (!nets.usable() || !cell || (direction == REACH_FANOUT && !nets.successors_plain(c))) {
    component_connected_walk(ctx, variant, c, direction, 0, 0, 0, found, pinlevel ? &pins : nullptr, step);
    ctx.marks.reinit(step);
    return;
  }
  auto take = [&](hashref e, int pin) {
    found.push_back(e);
    pins.push_back(pin);
  };
  size_t next = 0;
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != (direction == REACH_FANOUT ? LIBPIN_OUTPUT : LIBPIN_INPUT)) continue;
    if (pinlevel) take(c, int(p));
    // The scan kept no load for an unconnected or scan pin: the loads need no pin look-up.
    if (direction == REACH_FANOUT) {
      nets.loads(c, int(p), next, take);
      continue;
    }
    if (is_scanpinname(cell->pins[p].name)) continue;
    // A pin the scans gave a driver is connected: its gatepin is read only to walk it.
    if (const PlainDriver* d = nets.driver(c, int(p))) {
      take(d->component, d->libpin);
      continue;
    }
    const hashref g = pin_gatepin(c, p, step);
    if (g.none()) continue;
    reach_from_gatepin(ctx, variant, g, direction, 0, found, pinlevel ? &pins : nullptr, step);
    ctx.marks.reinit(step);
  }
}


void build_component_cc_list(const PlainNets& nets, hashref c, int mode, const ReachContext& ctx, int step) {
  WalkScratch& w = nets.walk();
  // Each direction walked into a list of its own, as when walked alone, and both before the
  // insertions: the component's list grows once.
  if (mode != CC_GATEOUT) reach_component(nets, c, REACH_FANIN, false, ctx, w.found, w.pins, step);
  w.pins.clear();
  if (mode != CC_GATEIN) reach_component(nets, c, REACH_FANOUT, false, ctx, w.fanout, w.pins, step);
  hashref_list& list = (*cccomponenthash[step])[c].cc;
  list.items.reserve(list.size() + w.found.size() + w.fanout.size());
  for (const hashref_list* found : {&w.found, &w.fanout})
    for (hashref e : *found) insert_componenthash_connected_component(c, step, e);
  w.clear();
  if ((*cccomponenthash[step])[c].cc.size() >= CCsslowfiltersize)
    remove_cccomponenthash_connected_components_duplicates(c, step);
}

void build_component_ccp_list(const PlainNets& nets, hashref c, int mode, const ReachContext& ctx, int step) {
  const DesignStep& d = design[step];
  WalkScratch& w = nets.walk();
  hashref_list& found = w.found;
  std::vector<int>& pins = w.pins;
  for (int direction : {REACH_FANIN, REACH_FANOUT}) {
    if (direction == REACH_FANIN && mode == CC_GATEOUT) continue;
    if (direction == REACH_FANOUT && mode == CC_GATEIN) continue;
    reach_component(nets, c, direction, true, ctx, found, pins, step);
    std::vector<ccpin_entry>& list = (*cccomponenthashp[step])[c].cc;
    list.reserve(list.size() + found.size());
    for (size_t i = 0; i < found.size(); ++i) {
      const libcell_record* cell = nets.cell(found[i], step);
      if (!cell || pins[i] < 0 || size_t(pins[i]) >= cell->pins.size())
        print_plain("ERROR: Invalid Library Pin stored for CC %s!\n", d.components.name(found[i]).c_str());
      insert_componenthashp_connected_component(c, step, found[i], pins[i]);
    }
    w.clear();
  }
  std::vector<ccpin_entry>& list = (*cccomponenthashp[step])[c].cc;
  if (std::all_of(list.begin(), list.end(), [&](const ccpin_entry& e) { return e.component == c; }))
    std::vector<ccpin_entry>().swap(list);
}

// Every used component of the step, on one thread (the program's marks, special-net
// results kept for the batch) or on `threads` (each worker takes a run of components, in load
// order when the scans gave it, else one bucket at a time, and writes only their lists).
template <class Build>
void build_all_lists(int step, int threads, bool fanin, Build build) {
  auto& components = design[step].components;
  const PlainNets nets(step, threads, fanin);
  if (threads <= 1) {
    init_gatepinhashv(step);
    {
      SpecialNetMemoScope memo(step);
      const ReachContext ctx = global_reach_context();
      components.for_each([&](hashref c, auto&) { build(nets, c, ctx); });
    }
    clear_gatepinhashv();
    return;
  }
  ThreadWalkers walkers(threads, step);
  // In load order when known, for the reason the scans are.
  if (nets.usable()) {
    const auto& order = nets.load_order();
    const long records = long(order.size());
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads)
    for (long i = 0; i < records; ++i) {
      if (!order[size_t(i)].rec) continue;
      const ReachContext ctx = walkers.context(omp_get_thread_num());
      build(nets, order[size_t(i)].c, ctx);
    }
    return;
  }
  const long buckets = long(components.bucketcount()) + 1;
#pragma omp parallel for schedule(dynamic, 64) num_threads(threads)
  for (long b = 0; b < buckets; ++b) {
    const ReachContext ctx = walkers.context(omp_get_thread_num());
    components.for_each_in(uint64_t(b), uint64_t(b) + 1, [&](hashref c, auto&) { build(nets, c, ctx); });
  }
}

}  // namespace

void extract_componenthash_connected_components(int mode, int preserve, int step) {
  if (maxthreads > 1)
    extract_componenthash_connected_components_MT(mode, preserve, step);
  else
    extract_componenthash_connected_components_1T(mode, preserve, step);
}

void extract_componenthash_connected_components_1T(int mode, int preserve, int step) {
  if (!valid_component_mode(mode)) return;
  if (!prepare_component_table(mode, preserve, step)) return;
  build_all_lists(step, 1, mode != CC_GATEOUT, [&](const PlainNets& nets, hashref c, const ReachContext& ctx) {
    build_component_cc_list(nets, c, mode, ctx, step);
  });
  CCstate[step] = mode;
}

void extract_componenthash_connected_components_MT(int mode, int preserve, int step) {
  if (!valid_component_mode(mode)) return;
  if (!prepare_component_table(mode, preserve, step)) return;
  const int threads = std::max(1, maxthreads);
  build_all_lists(step, threads, mode != CC_GATEOUT, [&](const PlainNets& nets, hashref c, const ReachContext& ctx) {
    build_component_cc_list(nets, c, mode, ctx, step);
  });
  CCstate[step] = mode;
}

void extract_componenthashp_connected_components(int mode, int step) {
  if (maxthreads > 1)
    extract_componenthashp_connected_components_MT(mode, step);
  else
    extract_componenthashp_connected_components_1T(mode, step);
}

void extract_componenthashp_connected_components_1T(int mode, int step) {
  if (!valid_component_mode(mode)) return;
  if (!prepare_pin_table(mode, step)) return;
  build_all_lists(step, 1, mode != CC_GATEOUT, [&](const PlainNets& nets, hashref c, const ReachContext& ctx) {
    build_component_ccp_list(nets, c, mode, ctx, step);
  });
  CCstatep[step] = mode;
}

void extract_componenthashp_connected_components_MT(int mode, int step) {
  if (!valid_component_mode(mode)) return;
  if (!prepare_pin_table(mode, step)) return;
  const int threads = std::max(1, maxthreads);
  build_all_lists(step, threads, mode != CC_GATEOUT, [&](const PlainNets& nets, hashref c, const ReachContext& ctx) {
    build_component_ccp_list(nets, c, mode, ctx, step);
  });
  CCstatep[step] = mode;
}

void extract_componenthash_and_componenthashp_connected_components(int mode, int preserve, int modep, int step) {
  const bool lists = valid_component_mode(mode) && prepare_component_table(mode, preserve, step);
  const bool pinlists = valid_component_mode(modep) && prepare_pin_table(modep, step);
  if (!lists && !pinlists) return;
  // The scans serve both tables: made once, with the drivers when either walks input pins.
  const bool fanin = (lists && mode != CC_GATEOUT) || (pinlists && modep != CC_GATEOUT);
  build_all_lists(step, std::max(1, maxthreads), fanin, [&](const PlainNets& nets, hashref c, const ReachContext& ctx) {
    if (lists) build_component_cc_list(nets, c, mode, ctx, step);
    if (pinlists) build_component_ccp_list(nets, c, modep, ctx, step);
  });
  if (lists) CCstate[step] = mode;
  if (pinlists) CCstatep[step] = modep;
}

// ---- placement states ---------------------------------------------------------------------------

namespace {
template <class F>
void for_every_slot(CCComponentTable& t, F f) {
  for (uint64_t b = 0; b < t.bucketcount(); ++b)
    for (int s = 0; s < t.depth(b); ++s) f(t[hashref{b, s}]);
}
}  // namespace

void reset_cccomponenthash_placed_flag(int step) {
  if (!cccomponenthash[step]) {
    print_error("ERROR: CCs are Empty - Cannot Reset Placed Flag.\n");
    return;
  }
  for_every_slot(*cccomponenthash[step], [](cccomponent_record& r) {
    if ((r.state & ~8) == CC_PLACED) r.state = CC_NOTPLACED;
  });
}

void set_cccomponenthash_placed_flag(int step) {
  if (!cccomponenthash[step]) {
    print_error("ERROR: CCs are Empty - Cannot Set Placed Flag.\n");
    return;
  }
  for_every_slot(*cccomponenthash[step], [](cccomponent_record& r) { r.state = CC_PLACED; });
}

void reset_cccomponenthash_placed_flag_grouped_cells(int step) {
  if (!cccomponenthash[step]) {
    print_error("ERROR: CCs are Empty - Cannot Reset Placed Flag of Grouped Components.\n");
    return;
  }
  // Cell groups are made by the clustered placer; without them no component is grouped.
}
