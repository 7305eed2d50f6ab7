// An independent breadth-first search over the raw design tables: what the reachability
// walks must find. Wires, special nets and module ports are crossed; component pins end a
// path; scan pins and the constant gatepins are skipped.
#pragma once

#include <algorithm>
#include <unordered_set>
#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/parse_tables.h"
#include "shell/shell_state.h"

// The gatepins reached from `start` in fan-out (direction 1: component input pins and
// top-level outputs) or fan-in (0: component output pins and top-level inputs), in search order.
inline std::vector<hashref> reference_reached_gatepins(hashref start, int direction, int step) {
  const DesignStep& d = design[step];
  std::unordered_set<hashref, hashref_hash> visited{start};
  std::vector<hashref> queue{start};
  std::vector<hashref> found;
  auto neighbours = [&](hashref x) {
    std::vector<hashref> out(d.gatepins[x].cons.begin(), d.gatepins[x].cons.end());
    auto specialnet = [&](hashref s) {
      for (hashref m : d.specialnets[s].gatepins) out.push_back(m);
      hashref g;
      if (d.gatepins.find(d.specialnets.name(s), g)) out.push_back(g);
    };
    if (reachablecomponentsusespecialnets == 1) {
      hashref s;
      if (d.specialnets.bucketcount() > 0 && d.specialnets.find(d.gatepins.name(x), s)) specialnet(s);
      if (!d.gatepins[x].specialnet.none()) specialnet(d.gatepins[x].specialnet);
    }
    return out;
  };
  for (size_t q = 0; q < queue.size(); ++q) {
    for (hashref n : neighbours(queue[q])) {
      if (!visited.insert(n).second) continue;
      const GatepinRec& gr = d.gatepins[n];
      if (gr.kind & GATEPIN_COMPONENT) {
        const auto& pin = library.libhash[d.components[gr.owner].libcell].pins[size_t(gr.pinindex)];
        if (std::find(scanpinnames.begin(), scanpinnames.end(), pin.name) != scanpinnames.end()) continue;
        if ((direction == 1 && pin.direction == LIBPIN_INPUT) || (direction == 0 && pin.direction == LIBPIN_OUTPUT))
          found.push_back(n);
      } else if (!gr.owner.none()) {
        const auto& key = d.gatepins.name(n);
        if (key.size() >= 4 && (key.compare(key.size() - 4, 4, "1'b0") == 0 || key.compare(key.size() - 4, 4, "1'b1") == 0))
          continue;
        if (gr.owner == d.topmodule) {
          const int dir = d.modules[gr.owner].ports[size_t(gr.pinindex)].direction;
          if ((direction == 1 && dir == PORT_OUTPUT) || (direction == 0 && dir == PORT_INPUT)) found.push_back(n);
        }
        queue.push_back(n);
      }
    }
  }
  return found;
}

// The same as "component (/pin)" or the top-level port's name, sorted.
inline std::vector<std::string> reference_reach(hashref start, int direction, int step) {
  const DesignStep& d = design[step];
  std::vector<std::string> found;
  for (hashref n : reference_reached_gatepins(start, direction, step)) {
    const GatepinRec& gr = d.gatepins[n];
    if (gr.kind & GATEPIN_COMPONENT)
      found.push_back(d.components.name(gr.owner) + " (/" +
                      library.libhash[d.components[gr.owner].libcell].pins[size_t(gr.pinindex)].name + ")");
    else
      found.push_back(d.gatepins.name(n));
  }
  std::sort(found.begin(), found.end());
  return found;
}
