#include "netlist/design/physical_containers.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_table.h"
#include "shell/messages.h"

namespace {

const char* const sidemarks[4] = {" [W]", " [S]", " [E]", " [N]"};

// "a, b, c.\n" of the module names of a list.
void print_module_names(const hashref_list& list, int step) {
  const auto& modules = design[step].modules;
  for (size_t i = 0; i < list.size(); ++i)
    printf("%s%s", modules.name(list[i]).c_str(), i + 1 < list.size() ? ", " : ".\n");
}

// The placed pin of every port, as the module reports print them.
void print_port_pins(hashref module, int step) {
  const ModuleRec& m = design[step].modules[module];
  const plmodule_record& p = plmodule(step, module);
  if (m.ports.empty() || p.portpinx.empty() || p.portpiny.empty()) return;
  printf("Module Port/Pin Placement:\n");
  for (size_t i = 0; i < m.ports.size(); ++i) {
    const double x = i < p.portpinx.size() ? p.portpinx[i] : 0.0;
    const double y = i < p.portpiny.size() ? p.portpiny[i] : 0.0;
    printf("%s (#%ld): (%.3f, %.3f)", m.ports[i].name.c_str(), (long)m.ports[i].order, x, y);
    const int side = i < p.portpinside.size() ? p.portpinside[i] : -1;
    if (side >= 0 && side < 4) printf("%s", sidemarks[side]);
    printf(i + 1 < m.ports.size() ? ", " : ".\n");
  }
}

// The utilisation of a container that takes in (moved > 0) or gives up (moved < 0) floorplan
// area; the old value when what is left is no area.
void adjust_container_utilisation(hashref container, double moved, int step) {
  plmodule_record& k = plmodule(step, container);
  const double before = k.area / k.utilisation;
  const double room = before + moved;
  // What is left must be an area, not the rounding residue of taking out all there was.
  if (!(room > 1e-9 * before)) {
    print_error("ERROR: Insufficient Area was Allocated to Physical Container %s - Unable to Subtract Toggled In "
                "Module Area - Leaving Container Utilisation intact as %.2f%%\n",
                design[step].modules.name(container).c_str(), shown_percent(100.0 * k.utilisation, 2));
    return;
  }
  k.utilisation = k.area / room;
}

hashref container_or_self(hashref module, int step) {
  hashref k = module;
  if (get_physicalcontainer(module, k, step) != 1) k = module;
  return k;
}

}  // namespace

void create_physicalcontainer_modules(int step) {
  if (!plmodulesexist[step]) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Create Physical Container Modules.\n");
    return;
  }
  if (!plmodulehierarchynames[step]) {
    print_error("ERROR: Global Hierarchy Names do not exist - Cannot Create Physical Container Modules.\n");
    return;
  }
  if (plphysicalcontainers[step]) {
    print_error("ERROR: Physical Container Modules were Previously Created - Nothing to do.\n");
    return;
  }
  print_info("INFO: Creating Physical Containers.\n");
  DesignStep& d = design[step];
  auto& modules = d.modules;
  // Indices, not iterators: the walk inserts into the table it walks (and meets the
  // containers it made, which have no submodules).
  for (uint64_t b = 0; b <= modules.bucketcount(); ++b) {
    for (int s = 0; s < modules.depth(b); ++s) {
      const hashref r{b, s};
      if (!modules.valid(r)) continue;
      const std::string name = modules.name(r);
      printf("Module: %s\n", name.c_str());
      const std::string global = plmodule(step, r).globalhierarchyname;
      printf("Global Hierarchy Name: %s\n", global.empty() ? "-" : global.c_str());
      const hashref_list& subs = modules[r].submodules;
      if (subs.empty()) continue;
      printf("Module Submodules: ");
      double remaining = plmodule(step, r).area;
      for (size_t i = 0; i < subs.size(); ++i) {
        printf("%s%s", modules.name(subs[i]).c_str(), i + 1 < subs.size() ? ", " : ".\n");
        remaining -= plmodule(step, subs[i]).area;
      }
      if ((remaining <= 0.0 && r != d.topmodule) || global.empty()) continue;
      hashref container;
      if (insert_module(step, global, container) != 0) {
        print_error("ERROR: Cannot Create Physical Container %s, as a Module with the same name exists!\n",
                    global.c_str());
        continue;
      }
      modules[container].physicalcontainer = 1;
      plmodule_record& c = plmodule(step, container);
      c = plmodule_record{};
      c.placeable = 1;
      c.floorplanmodule = plmodule(step, r).floorplanmodule;
      c.area = std::max(remaining, 0.001);
      insert_submodule_to_module(step, name, container);
    }
  }
  plphysicalcontainers[step] = 1;
  print_info("INFO: Physical Container Creation Complete.\n");
}

int get_physicalcontainer(hashref module, hashref& container, int step) {
  const DesignStep& d = design[step];
  const plmodule_record& p = plmodule(step, module);
  if (p.globalhierarchyname.empty()) {
    if (d.modules[module].physicalcontainer) {
      container = module;
      return -1;
    }
    print_error("ERROR: Placeable Module's %s Global Hierarchy Name is NOT set - Unable to Identify its Physical "
                "Container.\n",
                d.modules.name(module).c_str());
    return -1;
  }
  if (p.floorplanmodule != 1) {
    // Down from the top through the floorplan modules that contain this one.
    const hashref m = deepest_floorplan_module_containing(d.topmodule, module, step);
    // The top module carries the flag whatever the toggles did; a damaged flag must not loop.
    if (m != module && plmodule(step, m).floorplanmodule == 1) return get_physicalcontainer(m, container, step);
  }
  for (hashref s : d.modules[module].submodules)
    if (d.modules.valid(s) && d.modules.name(s) == p.globalhierarchyname) {
      container = s;
      return 1;
    }
  if (d.modules[module].submodules.empty() && module == d.topmodule)
    print_warning("WARNING: Unable to identify Top-level Module's (%s) Physical Container. Flat Hierarchy?\n",
                  d.modules.name(module).c_str());
  else if (!d.modules[module].components.empty())
    print_error("ERROR: Unable to Identify Physical Container corresponding to Placeable Module: %s - Global Hierarchy "
                "Name: %s.\n",
                d.modules.name(module).c_str(), p.globalhierarchyname.c_str());
  container = module;
  return -1;
}

hashref get_physicalcontainer_or_module(hashref module, int step) {
  hashref container = module;
  if (!plphysicalcontainers[step] || get_physicalcontainer(module, container, step) != 1) container = module;
  return container;
}

int get_physicalcontainer_up(hashref a, hashref b, hashref& container, int step) {
  return get_physicalcontainer(deepest_floorplan_module_containing(a, b, step), container, step);
}

hashref deepest_floorplan_module_containing(hashref from, hashref module, int step) {
  const DesignStep& d = design[step];
  hashref m = from;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (hashref s : d.modules[m].submodules)
      if (d.modules.valid(s) && plmodule(step, s).floorplanmodule == 1 && is_transitive_submodule(s, module, step)) {
        m = s;
        deeper = true;
        break;
      }
  }
  return m;
}

void update_physicalcontainer_utilisation(hashref module, int toggle, int step) {
  const hashref k = container_or_self(module, step);
  const double m = plmodule_floorplan_area(step, module);
  adjust_container_utilisation(k, toggle == 0 ? m : -m, step);
}

void update_physicalcontainers_hierarchy(hashref module, int step) {
  const DesignStep& d = design[step];
  for (hashref s : d.modules[module].submodules) {
    if (!d.modules.valid(s)) continue;
    if (plmodule(step, s).floorplanmodule == 1) {
      update_physicalcontainers_hierarchy(s, step);
      continue;
    }
    // A module out of the floorplan is not descended into: its area holds everything below it.
    adjust_container_utilisation(container_or_self(s, step), plmodule_floorplan_area(step, s), step);
  }
}

void set_floorplanmodule_flag_down(hashref module, char value, int step) {
  const DesignStep& d = design[step];
  std::vector<hashref> stack{module};
  while (!stack.empty()) {
    const hashref m = stack.back();
    stack.pop_back();
    if (!d.modules.valid(m)) continue;
    plmodule(step, m).floorplanmodule = value;
    for (hashref s : d.modules[m].submodules) stack.push_back(s);
  }
}

void toggle_all_floorplan_modules(int value, int step) {
  if (!plmodulesexist[step]) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Toggle All Floorplan Modules On/Off.\n");
    return;
  }
  if (value != 0 && value != 1) return;
  DesignStep& d = design[step];
  hashref topcontainer;
  if (get_physicalcontainer(d.topmodule, topcontainer, step) != 1) topcontainer = hashref{};
  d.modules.for_each([&](hashref r, auto&) {
    if (r == d.topmodule || r == topcontainer) return;
    plmodule(step, r).floorplanmodule = char(value);
  });
}

void filter_floorplan_modules(int nogroups, int bysize, uint64_t minimum, int step) {
  if (!plmodulesexist[step]) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Filter Floorplan Modules.\n");
    return;
  }
  DesignStep& d = design[step];
  d.modules.for_each([&](hashref r, auto& sl) {
    if (sl.rec.physicalcontainer || r == d.topmodule || plmodule(step, r).floorplanmodule != 1) return;
    // No cell groups exist without the clustered placer: every module counts 0 grouped cells.
    const uint64_t grouped = 0;
    const uint64_t cells = sl.rec.totalcomponents;
    if ((bysize && cells < minimum) || (nogroups && grouped == 0)) {
      print_info("INFO: Toggling Floorplanning Module Status to OFF for Module %s, based on Module Filtering "
                 "Criteria.\n",
                 sl.name.c_str());
      set_floorplanmodule_flag_down(r, 0, step);
      update_physicalcontainer_utilisation(r, 0, step);
    }
  });
}

void get_top_floorplan_modules_size_constraint(hashref module, uint64_t max, uint64_t min,
                                               std::vector<hashref>& modules, int step) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(module)) return;
  const uint64_t n = d.modules[module].totalcomponents;
  if (min < n && n < max) {
    modules.push_back(module);
    return;
  }
  if (n < min && n < max) return;
  for (hashref s : d.modules[module].submodules) get_top_floorplan_modules_size_constraint(s, max, min, modules, step);
}

void get_module_all_cells_down(hashref module, std::vector<hashref>& components, int step) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(module)) return;
  const ModuleRec& m = d.modules[module];
  components.insert(components.end(), m.components.begin(), m.components.end());
  for (hashref s : m.submodules) get_module_all_cells_down(s, components, step);
}

uint64_t get_floorplan_toggled_on_modules_components(hashref module, std::vector<hashref>& components, int step) {
  DesignStep& d = design[step];
  components.clear();
  d.modules.for_each([&](hashref r, auto& sl) {
    if (sl.rec.components.empty()) return;
    if (container_or_self(r, step) != module) return;
    components.insert(components.end(), sl.rec.components.begin(), sl.rec.components.end());
  });
  return components.size();
}

void dump_floorplan_toggled_on_modules_components(int step) {
  DesignStep& d = design[step];
  std::vector<hashref> placeable;
  d.modules.for_each([&](hashref r, auto&) {
    if (plmodule(step, r).placeable) placeable.push_back(r);
  });
  for (hashref p : placeable) {
    std::vector<hashref> components;
    if (get_floorplan_toggled_on_modules_components(p, components, step) == 0) continue;
    printf("Placeable Module: %s Contains:\n", d.modules.name(p).c_str());
    for (hashref c : components) printf("Component: %s\n", d.components.name(c).c_str());
    print_divider_line();
  }
}

void print_plmodule_heading(hashref module, const char* floorplanlabel, int step) {
  DesignStep& d = design[step];
  const plmodule_record& p = plmodule(step, module);
  printf("Module: %s", d.modules.name(module).c_str());
  printf(d.modules[module].physicalcontainer ? " (*)\n" : "\n");
  if (!p.globalhierarchyname.empty()) printf("Global Hierarchy Name: %s\n", p.globalhierarchyname.c_str());
  printf("%s%s\n", floorplanlabel, p.floorplanmodule == 1 ? "True" : "False");
  hashref container;
  if (get_physicalcontainer(module, container, step) == 1)
    printf("Physical Container: %s\n", d.modules.name(container).c_str());
  else
    printf("Physical Container: - (selfsame)\n");
}

void print_plmodule_tail(hashref module, int utilisationdecimals, int step) {
  const plmodule_record& p = plmodule(step, module);
  printf("Module Floorplan Rectangle: (%.3f, %.3f)-(%.3f, %.3f)\n", p.x, p.y, p.width, p.height);
  printf("Module Area: %.3fum^2, Utilisation: %.*f%%\n", p.area, utilisationdecimals,
         shown_percent(100.0 * p.utilisation, utilisationdecimals));
  print_port_pins(module, step);
}

void dump_plmodulehash(int step) {
  print_divider_line();
  printf("Dumping Placeable Modules:\n");
  design[step].modules.for_each([&](hashref r, auto&) {
    if (!plmodule(step, r).placeable) return;
    print_divider_line();
    print_plmodule_heading(r, "Floorplan Placeable: ", step);
    print_plmodule_tail(r, 2, step);
  });
  print_divider_line();
}

void dump_plmodule_information(hashref module, int step) {
  DesignStep& d = design[step];
  const ModuleRec& m = d.modules[module];
  const plmodule_record& p = plmodule(step, module);
  print_divider_line();
  printf("Module: ");
  print_coloured(COLOUR_INFO, "%s", d.modules.name(module).c_str());
  printf(", Type (VM/PC): ");
  if (m.physicalcontainer)
    print_coloured(COLOUR_ERROR, "Physical Container");
  else
    print_coloured(COLOUR_SUCCESS, "Verilog Netlist Module");
  if (!m.hierarchyname.empty()) {
    printf(", Hierarchical Name: ");
    print_coloured(COLOUR_INFO, "%s\n", m.hierarchyname.c_str());
  } else {
    printf("\n");
  }
  unsigned long inputs = 0, outputs = 0, unknown = 0;
  for (const ModulePortEntry& e : m.ports) {
    inputs += e.direction == PORT_INPUT;
    outputs += e.direction == PORT_OUTPUT;
    unknown += e.direction == PORT_UNKNOWN;
  }
  printf("%lu Total Ports, %lu Inputs, %lu Outputs", (unsigned long)m.ports.size(), inputs, outputs);
  if (unknown > 0)
    printf(", %lu Unknown Ports\n", unknown);
  else
    printf("\n");
  if (!m.submodules.empty()) {
    printf("Submodules: ");
    print_module_names(m.submodules, step);
  }
  printf("%lu Module Components, %lu Total Hierarchical Components\n", (unsigned long)m.components.size(),
         (unsigned long)m.totalcomponents);
  print_divider_line();
  print_coloured(COLOUR_INFO, "Placeable Module Physical Information:\n");
  printf("Floorplan Placeable (T/F): ");
  if (p.floorplanmodule == 1)
    print_coloured(COLOUR_SUCCESS, "True\n");
  else
    print_coloured(COLOUR_ERROR, "False\n");
  hashref container;
  const bool hascontainer = get_physicalcontainer(module, container, step) == 1;
  printf("Physical Container: ");
  if (hascontainer)
    print_coloured(COLOUR_SUCCESS, "%s\n", d.modules.name(container).c_str());
  else
    print_coloured(COLOUR_ERROR, "- (selfsame)\n");
  printf("Floorplan Rectangle: (%.3f, %.3f)-(%.3f, %.3f)\n", p.x, p.y, p.width, p.height);
  printf("Module Area: ");
  print_coloured(COLOUR_INFO, "%.3fum^2", p.area);
  printf(", Utilisation: ");
  print_coloured(COLOUR_ERROR, "%.2f%%\n", shown_percent(100.0 * p.utilisation, 2));
  print_port_pins(module, step);
  print_divider_line();
}
