#include "placement/ccnets/cc_extraction.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "netlist/library_tables.h"
#include "netlist/successors.h"
#include "placement/ccnets/cc_duplicates.h"
#include "placement/ccnets/cc_model.h"
#include "placement/ccnets/cc_walks.h"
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
        printf("ERROR: Invalid Library Pin stored for CC %s!\n", d.components.name(found[i]).c_str());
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

namespace {

bool valid_component_mode(int mode) {
  if (mode >= CC_GATEIN && mode <= CC_ALL) return true;
  print_error("ERROR: Invalid Component CC Extraction Parameter.\n");
  return false;
}

// Steps shared by both twins before the walks: false when the table already holds the mode.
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

// Per-thread walk state, made on the calling thread (mark sets register with the
// side-table registry) and freed after the parallel region.
struct ThreadWalkers {
  std::vector<std::unique_ptr<VisitMarks>> marks;
  std::vector<std::unique_ptr<SpecialNetMemo>> memos;
  std::vector<int> flags;
  ThreadWalkers(int threads, int step) : flags(size_t(threads), 0) {
    for (int i = 0; i < threads; ++i) {
      marks.push_back(std::make_unique<VisitMarks>());
      init_gatepinhashv_MT(step, *marks.back());
      memos.push_back(std::make_unique<SpecialNetMemo>(step));
    }
  }
  ~ThreadWalkers() {
    for (auto& m : marks) clear_gatepinhashv_MT(*m);
  }
  ReachContext context(int tid) { return ReachContext{*marks[size_t(tid)], flags[size_t(tid)], memos[size_t(tid)].get()}; }
};

template <class Walk>
void walk_components_single(int step, Walk walk) {
  init_gatepinhashv(step);
  {
    SpecialNetMemoScope memo(step);
    const ReachContext ctx = global_reach_context();
    design[step].components.for_each([&](hashref c, auto&) { walk(c, ctx); });
  }
  clear_gatepinhashv();
}

// Each worker takes one bucket of the component table at a time and writes only the lists
// of that bucket's components.
template <class Walk>
void walk_components_parallel(int step, Walk walk) {
  const int threads = std::max(1, maxthreads);
  ThreadWalkers walkers(threads, step);
  auto& components = design[step].components;
  const long buckets = long(components.bucketcount()) + 1;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (long b = 0; b < buckets; ++b) {
    const ReachContext ctx = walkers.context(omp_get_thread_num());
    components.for_each_in(uint64_t(b), uint64_t(b) + 1, [&](hashref c, auto&) { walk(c, ctx); });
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
  walk_components_single(step, [&](hashref c, const ReachContext& ctx) { walk_component_cc_list(c, mode, ctx, step); });
  CCstate[step] = mode;
}

void extract_componenthash_connected_components_MT(int mode, int preserve, int step) {
  if (!valid_component_mode(mode)) return;
  if (!prepare_component_table(mode, preserve, step)) return;
  walk_components_parallel(step,
                           [&](hashref c, const ReachContext& ctx) { walk_component_cc_list(c, mode, ctx, step); });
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
  walk_components_single(step,
                         [&](hashref c, const ReachContext& ctx) { walk_component_ccp_list(c, mode, ctx, step); });
  CCstatep[step] = mode;
}

void extract_componenthashp_connected_components_MT(int mode, int step) {
  if (!valid_component_mode(mode)) return;
  if (!prepare_pin_table(mode, step)) return;
  walk_components_parallel(step,
                           [&](hashref c, const ReachContext& ctx) { walk_component_ccp_list(c, mode, ctx, step); });
  CCstatep[step] = mode;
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
