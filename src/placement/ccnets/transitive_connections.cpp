#include "placement/ccnets/transitive_connections.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/tables/side_table.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "shell/messages.h"

namespace {

// Built for one flow step at a time.
SideTable<int> vgatepinhash(SideTableKind::Gatepin, 0);
SideTable<uint64_t> lcomponenthash(SideTableKind::Component, CC_LEVEL_NONE);
std::vector<uint64_t> vgatepinhashmod, lcomponenthashmod;

bool is_flipflop(const std::string& cellname) {
  return !libffname.empty() && cellname.find(libffname) != std::string::npos;
}

void lower_level(hashref c, uint64_t level) {
  if (level < lcomponenthash[c]) {
    lcomponenthash[c] = level;
    modified_lcomponenthash(c.bucket);
  }
}

// The gatepins connected to g: its own connections, else the other gatepins of its net;
// with modulelocal, only those of g's module.
std::vector<hashref> connections_of(hashref g, int modulelocal, int step) {
  const DesignStep& d = design[step];
  const GatepinRec& gr = d.gatepins[g];
  std::vector<hashref> out;
  if (!gr.cons.empty()) {
    out.assign(gr.cons.begin(), gr.cons.end());
  } else {
    get_gatepin_net_gatepin_direct_connections(step, g);
    for (hashref h : netcons)
      if (h != g) out.push_back(h);
  }
  if (modulelocal == 1) {
    hashref own, other;
    get_gatepin_module(step, g, own);
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](hashref h) { return get_gatepin_module(step, h, other) != 1 || other != own; }),
              out.end());
  }
  return out;
}

}  // namespace

void init_vgatepinhash_lcomponenthash(int step) {
  vgatepinhash.build_like(design[step].gatepins, step);
  lcomponenthash.build_like(design[step].components, step);
  vgatepinhashmod.clear();
  lcomponenthashmod.clear();
}

void reinit_vgatepinhash_lcomponenthash(int /*step*/) {
  for (uint64_t b : vgatepinhashmod)
    for (int s = 0; s < vgatepinhash.depth(b); ++s) vgatepinhash[hashref{b, s}] = 0;
  for (uint64_t b : lcomponenthashmod)
    for (int s = 0; s < lcomponenthash.depth(b); ++s) lcomponenthash[hashref{b, s}] = CC_LEVEL_NONE;
  vgatepinhashmod.clear();
  lcomponenthashmod.clear();
}

void clear_vgatepinhash_lcomponenthash() {
  vgatepinhash.clear();
  lcomponenthash.clear();
  std::vector<uint64_t>().swap(vgatepinhashmod);
  std::vector<uint64_t>().swap(lcomponenthashmod);
}

void modified_vgatepinhash(uint64_t bucket) { vgatepinhashmod.push_back(bucket); }
void modified_lcomponenthash(uint64_t bucket) { lcomponenthashmod.push_back(bucket); }

uint64_t lcomponent_level(hashref component) {
  return lcomponenthash.exists() ? lcomponenthash[component] : CC_LEVEL_NONE;
}

int gatepin_traverse_to_component(hashref source, hashref g, hashref destination, int ffstop, int modulelocal,
                                  int netonly, int insert, uint64_t level, int step) {
  const DesignStep& d = design[step];
  const GatepinRec& gr = d.gatepins[g];
  if (!gr.cons.empty() && !gr.net.none()) {
    print_error("ERROR: Gatepin and Net Connections are not Mutually Exclusive for Gatepin %s (gpcons = %d, net = "
                "%d)\n",
                d.gatepins.name(g).c_str(), 1, int(gr.net.bucket));
    return -1;
  }
  if (gr.cons.empty() && gr.net.none()) return 0;
  const std::vector<hashref> connected = connections_of(g, modulelocal, step);
  if (vgatepinhash[g]) {
    // Met again: only the levels of the components on it may fall.
    for (hashref h : connected) {
      const auto& name = d.gatepins.name(h);
      const size_t cut = name.rfind('/');
      if (cut == std::string::npos) {
        print_error("ERROR: Could not determine Component name for Gatepin Connection (Visited) %s\n", name.c_str());
        return -1;
      }
      hashref c;
      if (d.components.find(std::string_view(name).substr(0, cut), c)) lower_level(c, level);
    }
    return 0;
  }
  vgatepinhash[g] = 1;
  modified_vgatepinhash(g.bucket);
  int result = 0;
  for (hashref h : connected) {
    const std::string name = d.gatepins.name(h);
    const size_t cut = name.rfind('/');
    if (cut == std::string::npos) {
      print_error("ERROR: Could not determine Component name for Gatepin Connection %s\n", name.c_str());
      return -1;
    }
    const std::string owner = name.substr(0, cut), pin = name.substr(cut + 1);
    hashref c, module;
    if (d.components.find(owner, c)) {
      if (is_scanpinname(pin)) continue;
      lower_level(c, level);
      if (insert == 1 && c != source && cccomponenthash[step]) insert_componenthash_connected_component(source, step, c);
      if (netonly == 1) continue;
      const hashref lc = d.components[c].libcell;
      const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
      if (!cell) {
        print_error("ERROR: Cannot Identify Library Cell for Component %s!\n", owner.c_str());
        continue;
      }
      const auto p = std::find_if(cell->pins.begin(), cell->pins.end(), [&](const auto& lp) { return lp.name == pin; });
      if (p == cell->pins.end()) {
        print_error("ERROR: Cannot Find Library Pin %s in Library Cell %s\n", pin.c_str(),
                    get_libcell_name(lc.bucket, lc.slot).c_str());
        return -1;
      }
      if (p->direction != LIBPIN_INPUT) continue;
      if (c == destination) return 1;
      if (ffstop == 1 && is_flipflop(get_libcell_name(lc.bucket, lc.slot))) continue;
      for (const auto& out : cell->pins) {
        hashref og;
        if (out.direction != LIBPIN_OUTPUT || !d.gatepins.find(owner + "/" + out.name, og)) continue;
        if (gatepin_traverse_to_component(source, og, destination, ffstop, modulelocal, netonly, insert, level + 1,
                                          step) == 1)
          result = 1;
      }
    } else if (modulelocal != 1 && check_gatepin_is_direct_moduleport(step, h, module) == 1) {
      if (find_module_moduleport(step, module, pin) != 0) {
        print_error("ERROR: Cannot Find Module Port %s in Verilog Module %s\n", pin.c_str(),
                    d.modules.name(module).c_str());
        return -1;
      }
      if (gatepin_traverse_to_component(source, h, destination, ffstop, modulelocal, netonly, insert, level + 1,
                                        step) == 1)
        result = 1;
    }
  }
  return result;
}

int check_component_transitive_connection(hashref source, hashref destination, int ffstop, int modulelocal,
                                          int netonly, int insert, uint64_t& level, int step) {
  level = CC_LEVEL_NONE;
  if (plmodulesexist[step] != 1) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Perform Transitive Connectivity Analysis.\n");
    return -1;
  }
  if (plmodulehierarchynames[step] != 1) {
    print_error("ERROR: Global Hierarchy Names do not exist - Cannot Perform Transitive Connectivity Analysis.\n");
    return -1;
  }
  if (!vgatepinhash.exists() || !lcomponenthash.exists()) init_vgatepinhash_lcomponenthash(step);
  const DesignStep& d = design[step];
  const auto& name = d.components.name(source);
  const hashref lc = d.components[source].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (!cell) {
    print_error("ERROR: Cannot Identify Library Cell for Source Component %s!\n", name.c_str());
    return 0;
  }
  bool reached = false, failed = false;
  for (const auto& pin : cell->pins) {
    if (pin.direction != LIBPIN_INPUT && pin.direction != LIBPIN_OUTPUT) continue;
    hashref g;
    if (is_scanpinname(pin.name) || !d.gatepins.find(name + "/" + pin.name, g)) continue;
    const int r = gatepin_traverse_to_component(source, g, destination, ffstop, modulelocal, netonly, insert, 0, step);
    reached = reached || r == 1;
    failed = failed || r == -1;
    level = std::min(level, lcomponenthash[destination]);
    reinit_vgatepinhash_lcomponenthash(step);
  }
  return reached ? 1 : (failed ? -1 : 0);
}

void dump_component_transitive_connections(int ffstop, int modulelocal, int netonly, int step) {
  auto& components = design[step].components;
  print_divider_line();
  printf("Dumping Inter-Component Transitive Connections:\n");
  components.for_each([&](hashref s, auto&) {
    components.for_each([&](hashref t, auto&) {
      if (s == t) return;
      print_divider_line();
      printf("Source Component: %s, Destination Component: %s\n", components.name(s).c_str(),
             components.name(t).c_str());
      uint64_t level = CC_LEVEL_NONE;
      const int r = check_component_transitive_connection(s, t, ffstop, modulelocal, netonly, 0, level, step);
      printf("Connection Result = %d, Level(s) = %lu\n", r, (unsigned long)level);
    });
  });
  print_divider_line();
}

void dump_lcomponenthash(int step) {
  if (!lcomponenthash.exists()) {
    print_error("ERROR: Component Levels are Empty!\n");
    return;
  }
  auto& components = design[step].components;
  print_divider_line();
  printf("Dumping Component Levels:\n");
  components.for_each([&](hashref c, auto&) {
    print_divider_line();
    printf("Component: %s\n", components.name(c).c_str());
    printf("Level: %lu\n", (unsigned long)lcomponenthash[c]);
  });
  print_divider_line();
}

void dump_vgatepinhashmod_lcomponenthashmod() {
  auto list = [](const char* label, const std::vector<uint64_t>& l) {
    if (l.empty()) return;
    printf("%s", label);
    for (size_t i = 0; i < l.size(); ++i) printf(i + 1 < l.size() ? "%lu, " : "%lu.\n", (unsigned long)l[i]);
  };
  print_divider_line();
  list("vgatepinhashmod: ", vgatepinhashmod);
  list("lcomponenthashmod: ", lcomponenthashmod);
  print_divider_line();
}
