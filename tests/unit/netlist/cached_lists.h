// Every gatepin's cached lists of a step, both directions, as the getters give them: what a
// fill of many lists at once must leave exactly as the walks alone do.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "netlist/connectivity/successors.h"
#include "netlist_test_util.h"

struct StepLists {
  std::vector<std::vector<std::tuple<hashref, int, hashref>>> lists;  // per gatepin and direction, in table order
  std::string printed;                                      // what the requests printed
  bool operator==(const StepLists& o) const { return lists == o.lists && printed == o.printed; }
};

inline StepLists step_lists(int step) {
  StepLists out;
  out.printed = captured([&] {
    design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      for (int direction : {0, 1}) {
        const gatepinflatconns_record* r = nullptr;
        if (direction == 0)
          get_gatepin_predecessors(g.bucket, g.slot, r, step);
        else
          get_gatepin_successors(g.bucket, g.slot, r, step);
        std::vector<std::tuple<hashref, int, hashref>> entries;
        for (size_t i = 0; r && i < r->gatepins.size(); ++i)
          entries.emplace_back(r->gatepins[i], r->libpins[i], r->pins[i]);
        out.lists.push_back(std::move(entries));
      }
    });
  });
  return out;
}

// The lists of the walks alone, then those after a fill from nothing; how many gatepin
// directions the fill answered (a list or a remembered empty one).
inline size_t compare_fill_with_walks(int step, StepLists& walked, StepLists& filled) {
  netlist_connectivity_changed(step);
  walked = step_lists(step);
  netlist_connectivity_changed(step);
  fill_gatepin_flatconns(step);
  size_t answered = 0;
  design[step].gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& sl) {
    for (int direction : {0, 1})
      if (sl.rec.flatconns[direction] || (sl.rec.noflatconns >> direction & 1)) ++answered;
  });
  filled = step_lists(step);
  return answered;
}

// The number of lists kept; adds a failure for each kept list that differs from what a fresh
// walk gives now (its entries, library pins and the gatepins they stand for).
inline size_t expect_kept_lists_fresh(int step) {
  std::vector<std::pair<hashref, int>> kept;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    for (int direction : {0, 1})
      if (sl.rec.flatconns[direction]) kept.emplace_back(g, direction);
  });
  init_gatepinhashv(step);
  for (const auto& [g, direction] : kept) {
    hashref_list entries;
    std::vector<int> libpins;
    captured([&] {
      reach_from_gatepin(global_reach_context(), ReachVariant::TopPorts, g, direction, 0, entries, &libpins, step);
    });
    reinit_gatepinhashv(step);
    const gatepinflatconns_record& r = *design[step].gatepins[g].flatconns[direction];
    bool same = r.gatepins.size() == entries.size();
    for (size_t i = 0; same && i < entries.size(); ++i)
      same = r.gatepins[i] == entries[i] && r.libpins[i] == libpins[i] &&
             r.pins[i] == flatconns_entry_gatepin(entries[i], libpins[i], step);
    EXPECT_TRUE(same) << "kept list of " << design[step].gatepins.name(g) << " direction " << direction;
  }
  clear_gatepinhashv();
  return kept.size();
}
