// The pin-level nets one component drives, as the pin-level measures count them: its list in the
// pin-level table holds one net per output pin (the pin's entry, then the pin's loads); a net that
// reaches a top-level output is left to that port's net.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/library_tables.h"

// Whether entry e of c's list opens one of c's nets: c's own output pin (every self entry when
// c's library cell is not known). c met on a net it drives itself, an output fed back to one of
// its inputs, is a point of that net: taken for a net of its own it would cut the net in two.
inline bool opens_pin_net(hashref c, const ccpin_entry& e, const libcell_record* cell) {
  if (!(e.component == c)) return false;
  if (!cell || e.libpin < 0 || size_t(e.libpin) >= cell->pins.size()) return true;
  return cell->pins[size_t(e.libpin)].direction == LIBPIN_OUTPUT;
}

inline const libcell_record* pin_net_libcell(const ComponentRec& r) {
  const hashref lc = r.libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}
inline const libcell_record* pin_net_libcell(hashref c, int step) {
  return pin_net_libcell(design[step].components[c]);
}

// The sum of the boxes of c's nets, c standing at (x, y); `at`(member, mx, my) gives a member's
// point or false when the member adds none. `reverse`: the reverse port table exists, so that
// nets reaching a top-level output can be told.
template <class MemberPoint>
double pin_source_nets_hpwl(hashref c, const std::vector<ccpin_entry>& list, double x, double y, bool reverse,
                            int step, MemberPoint&& at) {
  double total = 0, xmin = x, xmax = x, ymin = y, ymax = y;
  bool skipping = false;
  std::vector<uint64_t> ports;
  const libcell_record* cell = pin_net_libcell(c, step);
  for (size_t i = 0; i < list.size(); ++i) {
    const ccpin_entry& e = list[i];
    if (e.component == c && !opens_pin_net(c, e, cell)) continue;  // at c's own point
    if (e.component == c) {
      if (i > 0 && !skipping) total += (xmax - xmin) + (ymax - ymin);
      xmin = xmax = x;
      ymin = ymax = y;
      ports.clear();
      skipping = reverse && get_component_toplevel_pins_to_component_pin(c, e.libpin, PORT_OUTPUT, LIBPIN_OUTPUT,
                                                                         ports, step) != 0;
      continue;
    }
    double mx = 0, my = 0;
    if (skipping || !at(e.component, mx, my)) continue;
    xmin = std::min(xmin, mx);
    xmax = std::max(xmax, mx);
    ymin = std::min(ymin, my);
    ymax = std::max(ymax, my);
  }
  if (!list.empty() && !skipping) total += (xmax - xmin) + (ymax - ymin);
  return total;
}
