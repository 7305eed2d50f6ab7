// What a round trip of a design (through DEF or a design directory) must keep, as text to
// compare line by line.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "../test_files.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"

// What a round trip must keep: every component's place, orientation and state, every gatepin's
// connections, the die, core and pins; numbers with `digits` significant digits (DEF rounds
// positions to its database units).
inline std::string design_snapshot(int step, int digits = 6) {
  std::ostringstream o;
  o.precision(digits);
  const DesignStep& d = design[step];
  std::map<std::string, std::string> lines;
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    std::ostringstream l;
    l.precision(digits);
    l << library.libhash.name(sl.rec.libcell) << " " << sl.rec.x << " " << sl.rec.y << " " << sl.rec.orientation << " "
      << cc_component_state(step, c);
    lines["C " + sl.name] = l.str();
  });
  // Unconnected constants of a Verilog netlist have no DEF form.
  d.gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& sl) {
    if (sl.rec.cons.empty()) return;
    std::set<std::string> cons;
    for (hashref g : sl.rec.cons) cons.insert(d.gatepins.name(g));
    std::string l;
    for (const std::string& c : cons) l += c + " ";
    lines["G " + sl.name] = l;
  });
  const plmodule_record& top = plmodule(step, d.topmodule);
  const auto& ports = d.modules[d.topmodule].ports;
  for (size_t p = 0; p < ports.size(); ++p) {
    std::ostringstream l;
    l.precision(digits);
    l << ports[p].direction << " ";
    if (p < top.portpinx.size()) l << top.portpinx[p] << " " << top.portpiny[p] << " " << top.portpinside[p];
    lines["P " + ports[p].name] = l.str();
  }
  for (const auto& [k, v] : lines) o << k << ": " << v << "\n";
  o << "die " << dieareax[step] << " " << dieareay[step] << " core " << corexoffset[step] << " " << coreyoffset[step]
    << " " << coreareax[step] << " " << coreareay[step] << " rows " << rownum(step) << "\n";
  return o.str();
}

// The first lines that differ, rather than two whole designs.
inline void expect_same_lines(const std::string& got, const std::string& want) {
  std::istringstream a(got), b(want);
  std::string la, lb;
  int shown = 0;
  while (shown < 5) {
    const bool ra = bool(std::getline(a, la)), rb = bool(std::getline(b, lb));
    if (!ra && !rb) break;
    if (la != lb || ra != rb) {
      ADD_FAILURE() << "got:  " << (ra ? la : "<end>") << "\nwant: " << (rb ? lb : "<end>");
      ++shown;
    }
  }
}
