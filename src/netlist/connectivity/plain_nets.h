// Plain nets: every member of a gatepin's connection list is a cross-referenced component pin
// with no net record and no special net (when the walks follow special nets). The
// reachability walk from one member of such a net meets every other member once, in list
// order, and stops on each (component pins end a walk), so the members can be read straight
// from the list instead of walked.
#pragma once

#include <cstddef>

#include "netlist/connectivity/reachability.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/shell_state.h"

// True when the walk goes on from this gatepin through a net record or a special net.
inline bool gatepin_leaves_the_net(const GatepinRec& g) {
  return !g.net.none() || (reachablecomponentsusespecialnets == 1 && !g.specialnet.none());
}

// Calls f(component, library pin index, library pin) for every member of g's net but g itself
// and scan pins, in list order; false as soon as the net proves not plain (after some calls).
// cell_of(component) gives the component's library cell, or null. Needs cross references.
// Members of kind `passed` are passed over unread, as a walk passes over the pins facing away
// from it (-1: none).
template <class CellOf, class F>
bool for_each_plain_net_member(const DesignStep& d, hashref g, CellOf cell_of, F f, int passed = -1) {
  const GatepinRec& gr = d.gatepins[g];
  if (gatepin_leaves_the_net(gr)) return false;
  for (const hashref m : gr.cons) {
    if (m == g) continue;
    const GatepinRec* found = d.gatepins.find_record(m);
    if (!found) continue;
    const GatepinRec& mr = *found;
    if (mr.kind == passed) continue;
    if (gatepin_leaves_the_net(mr) || !(mr.kind & GATEPIN_COMPONENT) || !d.components.valid(mr.owner)) return false;
    const libcell_record* cell = cell_of(mr.owner);
    if (!cell || mr.pinindex < 0 || size_t(mr.pinindex) >= cell->pins.size()) return false;
    const libpin_record& pin = cell->pins[size_t(mr.pinindex)];
    if (is_scanpinname(pin.name)) continue;
    f(mr.owner, mr.pinindex, pin);
  }
  return true;
}
