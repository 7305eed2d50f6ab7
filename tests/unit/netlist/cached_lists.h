// Every gatepin's cached lists of a step, both directions, as the getters give them: what a
// fill of many lists at once must leave exactly as the walks alone do.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "netlist/successors.h"
#include "netlist_test_util.h"

struct StepLists {
  std::vector<std::vector<std::pair<hashref, int>>> lists;  // per gatepin and direction, in table order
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
        std::vector<std::pair<hashref, int>> entries;
        for (size_t i = 0; r && i < r->gatepins.size(); ++i) entries.emplace_back(r->gatepins[i], r->libpins[i]);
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
