// Builds small hierarchical netlists straight into the tables of a flow step, with the
// cross references a loaded design carries, for the connectivity tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/parse_tables.h"

class NetlistBuilder {
 public:
  explicit NetlistBuilder(int step = 0, uint64_t buckets = 64) : step_(step) {
    clear_librarydata();
    library.init_libhash(64);
    init_gatepinhash(step, buckets);
    init_componenthash(step, buckets);
    init_modules(step, 8);
    init_specialnets(step, SPECIALNETNUM);
    init_nets(step, 0);
  }

  // A library cell; pins as (name, libpin_direction).
  void cell(const std::string& name, const std::vector<std::pair<std::string, int>>& pins) {
    uint64_t b = 0;
    int s = 0;
    insert_libhash_component(name.c_str(), &b, &s);
    for (const auto& p : pins) {
      const int i = insert_libhash_pin(p.first.c_str(), b, s);
      library.libhash[hashref{b, s}].pins[size_t(i)].direction = p.second;
    }
  }

  hashref module(const std::string& name, const std::string& parent = "") {
    hashref m;
    insert_module(step_, name, m);
    if (!parent.empty()) {
      insert_submodule_to_module(step_, parent, m);
      d()[m].instancename = "u_" + name;
    }
    return m;
  }

  // A port of a module and its gatepin "module/port".
  hashref port(const std::string& module, const std::string& name, int direction) {
    hashref m = find(d(), module);
    auto& ports = d()[m].ports;
    ModulePortEntry e;
    e.name = name;
    e.direction = direction;
    e.order = int64_t(ports.size());
    const int index = int(ports.size());
    ports.push_back(e);
    hashref g = gatepin(module + "/" + name);
    GatepinRec& gr = design[step_].gatepins[g];
    gr.owner = m;
    gr.pinindex = index;
    gr.kind = GATEPIN_MODULEPORT | (direction == PORT_OUTPUT ? GATEPIN_OUTPUT : 0);
    ports[size_t(index)].gatepin = g;
    insert_gatepin_to_module(step_, module, g);
    d()[m].owngatepins++;
    return g;
  }

  // A component "module/instance" of a cell, with one gatepin per library pin.
  hashref component(const std::string& module, const std::string& instance, const std::string& cellname) {
    uint64_t b = 0;
    int s = 0;
    get_libhash_indices(cellname.c_str(), &b, &s);
    const std::string name = module + "/" + instance;
    hashref c;
    insert_component(step_, name, hashref{b, s}, c);
    hashref m = find(d(), module);
    insert_component_to_module(step_, module, c);
    d()[m].owncomponents++;
    ComponentRec& cr = design[step_].components[c];
    cr.module = m;
    const auto& pins = library.libhash[hashref{b, s}].pins;
    cr.pingatepins.resize(pins.size());
    for (size_t i = 0; i < pins.size(); ++i) {
      hashref g = gatepin(name + "/" + pins[i].name);
      GatepinRec& gr = design[step_].gatepins[g];
      gr.owner = c;
      gr.pinindex = int(i);
      gr.kind = GATEPIN_COMPONENT | (pins[i].direction == LIBPIN_INPUT ? 0 : GATEPIN_OUTPUT);
      design[step_].components[c].pingatepins[i] = g;
      insert_gatepin_to_module(step_, module, g);
      d()[m].owngatepins++;
    }
    return c;
  }

  // From now on wires below 128 members become nets, as a design read from a snapshot holds
  // them, instead of connections between every pair.
  void use_nets(uint64_t buckets = 64) {
    init_nets(step_, buckets);
    nets_ = true;
  }

  // One wire over the named gatepins: every pair connected (or one net "module/wire") below
  // 128 members, else a special net "module/wire".
  void wire(const std::string& module, const std::string& name, const std::vector<std::string>& members) {
    std::vector<hashref> gs;
    for (const auto& n : members) gs.push_back(g(n));
    if (gs.size() < HIGHFANOUT && nets_) {
      const std::string netname = module + "/" + name;
      hashref net;
      design[step_].nets.insert(netname, net, true);
      for (size_t i = 0; i < gs.size(); ++i) {
        GatepinRec& gr = design[step_].gatepins[gs[i]];
        // The port named like the wire carries it out of its module: the net finds it by that
        // name, and it belongs to the net outside (a top-level port has none but this one).
        if (members[i] == netname) {
          if (gr.net.none()) gr.net = net;
          continue;
        }
        design[step_].nets[net].gatepins.push_back(gs[i]);
        gr.net = net;
      }
      return;
    }
    if (gs.size() < HIGHFANOUT) {
      for (hashref a : gs)
        for (hashref b : gs)
          if (a != b) design[step_].gatepins[a].cons.push_back(b);
      return;
    }
    hashref sn;
    design[step_].specialnets.insert(module + "/" + name, sn, true);
    for (hashref a : gs) {
      design[step_].specialnets[sn].gatepins.push_back(a);
      design[step_].gatepins[a].specialnet = sn;
    }
  }

  // Pins tied to a constant gatepin: each connected to the constant only.
  void tie(const std::string& constant, const std::vector<std::string>& pins) {
    for (const auto& n : pins) {
      design[step_].gatepins[g(constant)].cons.push_back(g(n));
      design[step_].gatepins[g(n)].cons.push_back(g(constant));
    }
  }

  // Counts, the top module and its port table.
  void finish() {
    extract_total_module_component_gatepin_counts(step_);
    design[step_].allcomponentnum = design[step_].components.count();
    design[step_].allgatepinnum = design[step_].gatepins.count();
    derive_topmodule(step_);
  }

  hashref g(const std::string& name) const { return find(design[step_].gatepins, name); }
  hashref c(const std::string& name) const { return find(design[step_].components, name); }

 private:
  KeyedTable<ModuleRec>& d() { return design[step_].modules; }
  template <class Rec>
  static hashref find(const KeyedTable<Rec>& t, const std::string& name) {
    hashref r;
    t.find(name, r);
    return r;
  }
  hashref gatepin(const std::string& name) {
    hashref r;
    insert_gatepin(step_, name, r, 1);
    return r;
  }
  int step_;
  bool nets_ = false;
};

// A clock: top-level port clk -> BUF drv -> net clk_buf driving the CK pins of
// `sinks` DFFs ff0, ff1, ...; with `chained`, each flip-flop's Q also feeds the next one's D
// (ordinary wires beside the clock). The builder's tables must be sized for about 4 * sinks.
inline void build_clock_net(NetlistBuilder& b, int sinks, bool chained) {
  b.cell("BUF", {{"A", LIBPIN_INPUT}, {"Z", LIBPIN_OUTPUT}});
  b.cell("DFF", {{"D", LIBPIN_INPUT}, {"CK", LIBPIN_INPUT}, {"Q", LIBPIN_OUTPUT}});
  b.module("top");
  b.port("top", "clk", PORT_INPUT);
  b.component("top", "drv", "BUF");
  b.wire("top", "clkin", {"top/clk", "top/drv/A"});
  std::vector<std::string> members{"top/drv/Z"};
  for (int i = 0; i < sinks; ++i) {
    const std::string ff = "ff" + std::to_string(i);
    b.component("top", ff, "DFF");
    members.push_back("top/" + ff + "/CK");
    if (chained && i > 0)
      b.wire("top", "d" + std::to_string(i), {"top/ff" + std::to_string(i - 1) + "/Q", "top/" + ff + "/D"});
  }
  b.wire("top", "clk_buf", members);
  b.finish();
}
