#include "netlist/tables/design_checks.h"

#include <climits>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"

per_flow_step<std::vector<unconnectedmoduleports_record>> unconnectedmoduleports;
per_flow_step<int> unconnectedmoduleportsstate{};

// ---- unconnected module ports ----------------------------------------------------------------

namespace {

bool find_gatepin(int step, const std::string& name, hashref& out) {
  const auto& t = design[step].gatepins;
  return t.built() && t.bucketcount() > 0 && t.find(name, out);
}

const libcell_record* cell_of(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

}  // namespace

void insert_gatepin_to_unconnectedmoduleports(uint64_t b, int s, int direction, int step) {
  unconnectedmoduleports[step].push_back({hashref{b, s}, direction});
}

void clear_unconnectedmoduleports(int step) {
  std::vector<unconnectedmoduleports_record>().swap(unconnectedmoduleports[step]);
  unconnectedmoduleportsstate[step] = 0;
}

void create_unconnectedmoduleports(int mode, int follow, int step) {
  if (mode < 1 || mode > 3) {
    print_error("ERROR: Invalid type specified for Module Ports Connectivity Analysis.\n");
    return;
  }
  clear_unconnectedmoduleports(step);
  const bool ownmarks = !gatepinhashv.exists();
  if (ownmarks) init_gatepinhashv(step);
  const DesignStep& d = design[step];
  d.modules.for_each([&](hashref m, const KeyedSlot<ModuleRec>& sl) {
    if (m == d.topmodule) return;
    for (const ModulePortEntry& p : sl.rec.ports) {
      if (p.direction == PORT_INPUT ? !(mode & 1) : p.direction == PORT_OUTPUT ? !(mode & 2) : true) continue;
      const int dir = p.direction;
      const std::string name = sl.name + "/" + p.name;
      hashref g;
      if (!find_gatepin(step, name, g)) {
        print_error("ERROR: Cannot Find Gatepin %s.\n", name.c_str());
        continue;
      }
      hashref_list drivers;
      std::vector<int> pins;
      gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, 0, 1, drivers, pins, step);
      reinit_gatepinhashv(step);
      if (!drivers.empty() || gatepin_is_connected_to_constant(g, step)) continue;
      insert_gatepin_to_unconnectedmoduleports(g.bucket, g.slot, dir, step);
      if (follow == 0) continue;
      hashref_list loads;
      std::vector<int> loadpins;
      gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, 1, 1, loads, loadpins, step);
      reinit_gatepinhashv(step);
      for (size_t i = 0; i < loads.size(); ++i) {
        if (loadpins[i] == -1) continue;
        const libcell_record* cell = cell_of(loads[i], step);
        if (!cell || loadpins[i] < 0 || size_t(loadpins[i]) >= cell->pins.size()) continue;
        const auto& pin = cell->pins[size_t(loadpins[i])].name;
        printf("DEBUG: %s (/%s).\n", d.components.name(loads[i]).c_str(), pin.c_str());
        const std::string gname = d.components.name(loads[i]) + "/" + pin;
        hashref lg;
        if (!find_gatepin(step, gname, lg)) {
          print_error("ERROR: Cannot Find Connected Component Gatepin %s.\n", gname.c_str());
          continue;
        }
        insert_gatepin_to_unconnectedmoduleports(lg.bucket, lg.slot, dir, step);
      }
    }
  });
  if (ownmarks) clear_gatepinhashv();
  unconnectedmoduleportsstate[step] = mode;
}

void dump_unconnectedmoduleports(int step) {
  const int state = unconnectedmoduleportsstate[step];
  if (state == 0) {
    print_error("ERROR: Unconnected Hierarchical Verilog Module Port Gate Pins are Empty!");
    return;
  }
  static const char* const modes[] = {"", "Inputs", "Outputs", "Inputs and Outputs"};
  printf("Unconnected Hierarchical Verilog Module Port Gate Pins Mode is %s.\n", modes[state]);
  print_divider_line();
  printf("Dumping Unconnected Hierarchical Verilog Module Port Gate Pins:\n");
  for (const auto& r : unconnectedmoduleports[step]) {
    const auto& name = design[step].gatepins.name(r.gatepin);
    if (r.direction == 1)
      printf("Gate Pin: %s is an Unconnected Moduleport Input, or connected gatepin to Unconnected Moduleport Input.\n",
             name.c_str());
    else if (r.direction == 2)
      printf("Gate Pin: %s is Unconnected Moduleport Output, or connected gatepin to Unconnected Moduleport Output.\n",
             name.c_str());
  }
  print_divider_line();
}

// ---- design check ------------------------------------------------------------------------------

int print_check_design_message(int index, const char* name) {
  static const char* const formats[] = {"Undriven Component Input %s. (%s)\n", "Dangling Component Output %s. (%s)\n",
                                        "Undriven Input Module Port %s. (%s)\n",
                                        "Dangling Output Module Port %s. (%s)\n"};
  static const char* const codes[] = {"VER-01", "VER-02", "VER-03", "VER-04"};
  static const int severities[] = {0, -1, 0, 0};
  if (index < 0 || index > 3) return 1;
  printf(formats[index], name, codes[index]);
  return severities[index];
}

namespace {

// The gatepin of a port or pin: by cross reference, else by its formed name.
hashref port_or_pin_gatepin(hashref stored, const std::string& formed, int step) {
  if (globalcrossreferencing == 1) return design[step].gatepins.valid(stored) ? stored : hashref{};
  hashref g;
  return find_gatepin(step, formed, g) ? g : hashref{};
}

bool has_lists(hashref g, int direction, int step) {
  const gatepinflatconns_record* r = nullptr;
  if (direction == 1)
    get_gatepin_successors(g.bucket, g.slot, r, step);
  else
    get_gatepin_predecessors(g.bucket, g.slot, r, step);
  return r != nullptr;
}

}  // namespace

int check_design_moduleports(int step) {
  int result = 1;
  print_info("Check Design Module Ports Report:\n");
  const DesignStep& d = design[step];
  d.modules.for_each([&](hashref m, const KeyedSlot<ModuleRec>& sl) {
    if (m == d.topmodule) return;
    for (const ModulePortEntry& p : sl.rec.ports) {
      if (p.direction != PORT_INPUT && p.direction != PORT_OUTPUT) continue;
      const std::string formed = sl.name + "/" + p.name;
      const hashref g = port_or_pin_gatepin(p.gatepin, formed, step);
      const int msg = p.direction == PORT_OUTPUT ? 3 : 2;
      if (g.none())
        result = std::min(result, print_check_design_message(msg, formed.c_str()));
      else if (!has_lists(g, p.direction == PORT_OUTPUT ? 1 : 0, step))
        result = std::min(result, print_check_design_message(msg, d.gatepins.name(g).c_str()));
    }
  });
  print_divider_line();
  return result;
}

int check_design_component_pins(int step) {
  int result = 1;
  print_info("Check Design Component Pins Report:\n");
  const DesignStep& d = design[step];
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    const libcell_record* cell = cell_of(c, step);
    if (!cell) return;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      const int dir = cell->pins[p].direction;
      if (dir != LIBPIN_INPUT && dir != LIBPIN_OUTPUT) continue;
      const std::string formed = sl.name + "/" + cell->pins[p].name;
      const hashref stored = p < sl.rec.pingatepins.size() ? hashref(sl.rec.pingatepins[p]) : hashref{};
      const hashref g = port_or_pin_gatepin(stored, formed, step);
      const int msg = dir == LIBPIN_OUTPUT ? 1 : 0;
      if (g.none())
        result = std::min(result, print_check_design_message(msg, formed.c_str()));
      else if (!has_lists(g, dir == LIBPIN_OUTPUT ? 1 : 0, step))
        result = std::min(result, print_check_design_message(msg, d.gatepins.name(g).c_str()));
    }
  });
  print_divider_line();
  return result;
}

int check_design(int step) {
  // The sinks of one special net share what the net reaches.
  SpecialNetMemoScope memo(step);
  int result = 1;
  result = std::min(result, check_design_moduleports(step));
  result = std::min(result, check_design_component_pins(step));
  return result;
}

// ---- verification -----------------------------------------------------------------------------

void verify_gatepinhash_componenthash_modulehash_crossreferencing(int step) {
  const DesignStep& d = design[step];
  d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    const GatepinRec& gr = sl.rec;
    if (!(gr.kind & (GATEPIN_COMPONENT | GATEPIN_MODULEPORT))) return;
    hashref owner;
    int index = -1;
    get_gatepin_parent_indices(g, owner, index, step);
    if (owner != hashref(gr.owner) || index != gr.pinindex) {
      printf("DEBUG: Gatepinhash Cross Referencing Error at Gatepin %s\n", sl.name.c_str());
      return;
    }
    if (gr.kind & GATEPIN_COMPONENT) {
      const auto& pg = d.components[owner].pingatepins;
      if (size_t(index) >= pg.size() || pg[size_t(index)] != g) {
        const libcell_record* cell = cell_of(owner, step);
        printf("DEBUG: Componenthash Gatepin Cross Referencing Error! Component %s, Pin %s\n",
               d.components.name(owner).c_str(), cell ? cell->pins[size_t(index)].name.c_str() : "");
      }
    } else {
      const auto& ports = d.modules[owner].ports;
      if (ports[size_t(index)].gatepin != g)
        printf("DEBUG: Modulehash Gatepin Cross Referencing Error! Module %s, Port %s\n", d.modules.name(owner).c_str(),
               ports[size_t(index)].name.c_str());
    }
  });
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    int flattened = 0;
    uint64_t cut = 0;
    hashref m;
    get_component_module(step, c, flattened, cut, m);
    if (m != sl.rec.module)
      printf("DEBUG: Componenthash Module Cross Referencing Error at Component %s\n", sl.name.c_str());
  });
}


void verify_module_ports_component_pins_lookup(int step) {
  const DesignStep& d = design[step];
  printf("DEBUG: Part 1 - Checking Module Ports Lookup\n");
  d.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
    for (const ModulePortEntry& p : sl.rec.ports) {
      hashref g, owner;
      if (!find_gatepin(step, sl.name + "/" + p.name, g)) continue;
      if (check_gatepin_is_direct_moduleport(step, g, owner) != 1)
        print_error("ERROR: Inconsistency Detected for Module %s, Port %s, and Corresponding Gatepin %s\n",
                    sl.name.c_str(), p.name.c_str(), d.gatepins.name(g).c_str());
    }
  });
  printf("DEBUG: Part 2 - Checking Component Pins Lookup\n");
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    const libcell_record* cell = cell_of(c, step);
    if (!cell) return;
    for (const auto& pin : cell->pins) {
      // The pin-name lookups cut a gatepin name at its last "/": a pin name holding one would
      // lead them to a component that is not this one.
      const std::string formed = sl.name + "/" + pin.name;
      const size_t cut = formed.rfind('/');
      if (cut == std::string::npos || cut != sl.name.size())
        print_error("ERROR: Could not determine Component name for Gatepin %s\n", formed.c_str());
    }
  });
}
