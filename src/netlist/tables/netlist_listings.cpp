#include "netlist/tables/netlist_listings.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"

namespace {
const char* const orientationnames[8] = {"N", "S", "FN", "FS", "W", "E", "FW", "FE"};

void print_orientation(int orientation) {
  if (orientation >= 0 && orientation < 8) printf("Component Orientation: %s\n", orientationnames[orientation]);
}

const libcell_record* cell_of(const ComponentRec& c) {
  return c.libcell.none() ? nullptr : get_libcell(c.libcell.bucket, c.libcell.slot);
}

const KeyName& gatepin_name(int step, hashref g) { return design[step].gatepins.name(g); }

// "a, b, c.\n": names of a list with ", " between them and ".\n" after the last.
template <class List, class NameOf>
void print_name_list(const List& list, NameOf nameof) {
  for (size_t i = 0; i < list.size(); ++i) printf("%s%s", nameof(list[i]).c_str(), i + 1 < list.size() ? ", " : ".\n");
}

// The partners of a gatepin, each with the delays of that connection when it has any.
void print_connections(int step, const GatepinRec& g) {
  if (g.cons.empty()) {
    printf("NONE.\n");
    return;
  }
  const gatepin_extras* extras = g.extras.get();
  const bool delays = extras && extras->delays.size() >= g.cons.size();
  for (size_t i = 0; i < g.cons.size(); ++i) {
    printf("%s", gatepin_name(step, g.cons[i]).c_str());
    if (delays) printf(" (%1.3f, %1.3f)\n", extras->delays[i].rise, extras->delays[i].fall);
    else printf(" (no delay info)\n");
  }
}

// The special net a gatepin belongs to, with its members, when it has one.
void print_specialnet_connection(int step, const GatepinRec& g) {
  const DesignStep& d = design[step];
  if (g.specialnet.none() || !d.specialnets.valid(g.specialnet)) return;
  printf("Special Net Connection: %s\n", d.specialnets.name(g.specialnet).c_str());
  dump_specialnet_connections(step, g.specialnet);
}

// The owner line of a cross-referenced gatepin, in the order component pin, module port,
// top-level I/O. `componentform` selects the forms of the single-gatepin report.
void print_owner(int step, hashref gr, const GatepinRec& g, bool componentform) {
  const DesignStep& d = design[step];
  if (g.kind & GATEPIN_COMPONENT) {
    if (!d.components.valid(g.owner)) return;
    const libcell_record* cell = cell_of(d.components[g.owner]);
    const char* pin = cell && g.pinindex >= 0 && size_t(g.pinindex) < cell->pins.size()
                          ? cell->pins[size_t(g.pinindex)].name.c_str() : "";
    printf(componentform ? "Corresponds to Component/Pin %s/%s.\n" : "Corresponds to Component %s, Pin %s.\n",
           d.components.name(g.owner).c_str(), pin);
  } else if (g.kind & GATEPIN_MODULEPORT) {
    if (!d.modules.valid(g.owner)) return;
    const auto& ports = d.modules[g.owner].ports;
    const char* port = g.pinindex >= 0 && size_t(g.pinindex) < ports.size() ? ports[size_t(g.pinindex)].name.c_str()
                                                                            : "";
    printf(componentform ? "Corresponds to Module Port/Pin %s/%s.\n" : "Corresponds to Module %s, Port %s.\n",
           d.modules.name(g.owner).c_str(), port);
  } else if (g.kind & GATEPIN_TOPLEVEL) {
    printf("Corresponds to Top-Level I/O %s.\n", d.gatepins.name(gr).c_str());
  }
}

template <class Rec>
void hashdepth_stats(const KeyedTable<Rec>& t, const char* format) {
  const uint64_t n = t.bucketcount();
  int maximum = -1;
  int minimum = INT_MAX;
  uint64_t empty = 0;
  uint64_t total = 0;
  int64_t depthsum = 0;
  if (t.built()) {
    for (uint64_t b = 0; b <= n; ++b) {
      const int depth = t.depth(b);
      if (depth > 0) total += uint64_t(depth);
      depthsum += depth - 1;
      for (int s = 0; s < depth; ++s) {
        if (t.valid(hashref{b, s})) {
          if (s > maximum) maximum = s;
          if (s < minimum) minimum = s;
        } else {
          ++empty;
        }
      }
    }
  }
  const double average = n ? double(depthsum) / double(n) : 0.0;
  const double share = total ? double(empty) * 100.0 / double(total) : 0.0;
  // A table without records has no deepest or shallowest slot.
  const std::string maxtext = maximum < 0 ? "n/a" : std::to_string(maximum);
  const std::string mintext = maximum < 0 ? "n/a" : std::to_string(minimum);
  print_info(format, (unsigned long)n, maxtext.c_str(), mintext.c_str(), average, (unsigned long)empty,
             (unsigned long)total, share);
}
}  // namespace

const char* moduleport_direction_word(int direction) {
  switch (direction) {
    case PORT_INPUT: return "INPUT)";
    case PORT_OUTPUT: return "OUTPUT)";
    case PORT_INOUT: return "INOUT)";
    case PORT_UNKNOWN: return "UNKNOWN)";
  }
  return "";
}

int check_gatepin_is_direct_moduleport(int step, hashref gatepin, hashref& module) {
  const DesignStep& d = design[step];
  // Modules are looked up among the placeable ones (every module of a loaded design).
  if (!plmodules_built(step) || d.modules.bucketcount() == 0 || !d.gatepins.valid(gatepin)) return 0;
  auto placeable = [&](hashref m) { return plmodule(step, m).placeable != 0; };
  const auto& name = d.gatepins.name(gatepin);
  const size_t cut = name.rfind('/');
  if (cut == std::string::npos) {
    print_plain("ERROR: Could not determine the Module Port name for Gatepin %s\n", name.c_str());
    return 0;
  }
  hashref m;
  if (d.modules.find(std::string_view(name).substr(0, cut), m) && placeable(m)) {
    module = m;
    return 1;
  }
  // An escaped port name may itself hold "/": the module is named before the "/" that the port's
  // backslash follows (the module's own name may open with a backslash, as "\$paramod\..." does).
  const size_t cut2 = name.find("/\\");
  if (cut2 == std::string::npos) return 0;
  if (!d.modules.find(std::string_view(name).substr(0, cut2), m) || !placeable(m)) return 0;
  const std::string_view port = std::string_view(name).substr(cut2 + 1);
  const bool isport = m == d.topmodule ? get_topmoduleport_index_from_portname(name, step) >= 0
                                       : find_module_moduleport(step, m, port) == 0;
  if (!isport) return 0;
  module = m;
  return 1;
}

void dump_gatepinhash(int step) {
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping Gate Pins:\n");
  d.gatepins.for_each([&](hashref r, const auto& sl) {
    const GatepinRec& g = sl.rec;
    print_divider_line();
    printf("Gate Pin: %s\n", sl.name.c_str());
    printf("Connections: (%lu)\n", (unsigned long)g.conscount());
    hashref module;
    get_gatepin_module(step, r, module);
    if (globalcrossreferencing == 1) print_owner(step, r, g, false);
    print_connections(step, g);
    print_specialnet_connection(step, g);
    if (!g.net.none() && d.nets.valid(g.net)) {
      printf("Net Connection: %s\n", d.nets.name(g.net).c_str());
      dump_net_connections(step, g.net);
      get_gatepin_net_gatepin_direct_connections(step, r);
      printf("Complete Net Gatepin Connections (%lu):\n", (unsigned long)netcons.size());
      for (hashref h : netcons) {
        hashref other;
        const bool same = get_gatepin_module(step, h, other) == 1 && other == module;
        printf("%s%s\n", d.gatepins.name(h).c_str(), same ? "" : " *");
      }
      netcons.clear();
      netconssize = 0;
    }
  });
  print_divider_line();
}

void dump_componenthash(int step) {
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping DEF Rows:\n");
  for (const defrows_record& row : d.rows)
    printf("Row: %s, Type: %s, Layout Location: (%.3f, %.3f), Width and Height: (%.3f, %.3f)\n", row.name.c_str(),
           row.site.c_str(), row.x, row.y, row.width, row.height);
  print_divider_line();
  printf("Dumping Components:\n");
  d.components.for_each([&](hashref, const auto& sl) {
    const ComponentRec& c = sl.rec;
    print_divider_line();
    printf("Component: %s\n", sl.name.c_str());
    const libcell_record* cell = cell_of(c);
    double width = 0.0, height = 0.0;
    if (cell) {
      printf("Library Cell Type: %s\n", get_libcell_name(c.libcell.bucket, c.libcell.slot).c_str());
      width = cell->width;
      height = cell->height;
      if (globalcrossreferencing == 1) {
        auto pinlines = [&](const auto& refs, const char* what) {
          for (size_t j = 0; j < cell->pins.size(); ++j) {
            const bool connected = j < refs.size() && d.gatepins.valid(refs[j]);
            if (connected)
              printf("Pin: %s, Corresponding %s: %s\n", cell->pins[j].name.c_str(), what,
                     d.gatepins.name(refs[j]).c_str());
            else
              printf("Pin: %s, Corresponding %s: NONE (Unconnected)\n", cell->pins[j].name.c_str(), what);
          }
        };
        pinlines(c.pingatepins, "Gatepin");
        if (!c.mlpingatepins.empty()) pinlines(c.mlpingatepins, "Multi-Level Gatepin");
      }
    } else {
      printf("Component is IO Pin\n");
    }
    print_orientation(c.orientation);
    printf("Width = %.3fum, Height = %.3fum, Area = %.3fum^2, Layout Location: (%.3f, %.3f)\n", width, height,
           width * height, c.x, c.y);
  });
  print_divider_line();
}

namespace {
void print_module_heading(const KeyedTable<ModuleRec>& modules, hashref r) {
  const ModuleRec& m = modules[r];
  printf("Module: %s", modules.name(r).c_str());
  if (m.physicalcontainer) printf(" (*)");
  if (!m.hierarchyname.empty()) printf(", Hierarchical Name: %s\n", m.hierarchyname.c_str());
  else printf("\n");
}

void print_module_pins(int step, const ModuleRec& m, bool crossref) {
  if (m.ports.empty()) return;
  printf("Module Pins (%lu):\n", (unsigned long)m.ports.size());
  for (size_t i = 0; i < m.ports.size(); ++i) {
    const ModulePortEntry& p = m.ports[i];
    printf("%s (#%ld, %s", p.name.c_str(), (long)p.order, moduleport_direction_word(p.direction));
    if (crossref)
      printf("[Corresponding Gatepin: %s]",
             design[step].gatepins.valid(p.gatepin) ? design[step].gatepins.name(p.gatepin).c_str() : "NONE");
    printf("%s", i + 1 < m.ports.size() ? ", " : ".\n");
  }
  print_divider_line();
}

void print_module_porttable(const ModuleRec& m) {
  if (!m.porttable || !m.porttable->built()) return;
  const PortTable& t = *m.porttable;
  const uint64_t size = t.bucketcount();
  printf("Module Ports (%lu):\n", (unsigned long)size);
  uint64_t printed = 0;
  t.for_each([&](hashref, const auto& sl) {
    ++printed;
    printf("%s (Order Index: %lu, Port Index: %lu)%s", sl.name.c_str(), (unsigned long)sl.rec.orderindex,
           (unsigned long)sl.rec.moduleportindex, printed == size ? ".\n" : ", ");
  });
  // A table holding fewer entries than its size still ends its line.
  if (printed != size) printf(".\n");
  print_divider_line();
}

void print_module_lists(int step, const ModuleRec& m) {
  const DesignStep& d = design[step];
  if (!m.submodules.empty()) {
    printf("Module Submodules: ");
    print_name_list(m.submodules, [&](hashref s) -> const KeyName& { return d.modules.name(s); });
    print_divider_line();
  }
  if (!m.components.empty()) {
    printf("Module Components (%lu):\n", (unsigned long)m.components.size());
    print_name_list(m.components, [&](hashref c) -> const KeyName& { return d.components.name(c); });
    print_divider_line();
  }
  if (!m.gatepins.empty()) {
    printf("Module Gate Pins (%lu):\n", (unsigned long)m.gatepins.size());
    print_name_list(m.gatepins, [&](hashref g) -> const KeyName& { return d.gatepins.name(g); });
    print_divider_line();
  }
}

void print_module_totals(const ModuleRec& m) {
  printf("Module Component Size: %lu\n", (unsigned long)m.totalcomponents);
  printf("Module Connections Size: %lu\n", (unsigned long)m.totalgatepins);
}
}  // namespace

void dump_modulehash(int step) {
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping VERILOG Modules:\n");
  d.modules.for_each([&](hashref r, const auto& sl) {
    print_divider_line();
    print_module_heading(d.modules, r);
    print_module_pins(step, sl.rec, globalcrossreferencing == 1);
    print_module_porttable(sl.rec);
    print_module_lists(step, sl.rec);
    print_module_totals(sl.rec);
  });
  // The modules outside the design: their ports, whose listings end with a divider line.
  bool divided = false;
  for (const auto& [name, m] : d.outsidemodules) {
    print_divider_line();
    printf("Module: %s (not Instantiated under Top-level Module %s)\n", name.c_str(),
           d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule).c_str() : "-");
    print_module_pins(step, m, false);
    print_module_porttable(m);
    divided = !m.ports.empty() || (m.porttable && m.porttable->built());
  }
  if (!divided) print_divider_line();
}

void print_module_info(int step, hashref r, module_report what) {
  const DesignStep& d = design[step];
  const ModuleRec& m = d.modules[r];
  print_divider_line();
  print_module_heading(d.modules, r);
  switch (what) {
    case module_report::full:
      print_module_pins(step, m, globalcrossreferencing == 1);
      print_module_porttable(m);
      print_module_lists(step, m);
      print_module_totals(m);
      print_divider_line();
      break;
    case module_report::submodules:
      if (!m.submodules.empty()) {
        printf("Module Submodules: ");
        for (size_t i = 0; i < m.submodules.size(); ++i) {
          const hashref s = m.submodules[i];
          printf("%s (%lu)%s", d.modules.name(s).c_str(), (unsigned long)d.modules[s].totalcomponents,
                 i + 1 < m.submodules.size() ? ", " : ".\n");
        }
        print_divider_line();
      }
      print_module_totals(m);
      print_divider_line();
      break;
    case module_report::pins:
      print_module_pins(step, m, false);
      print_module_porttable(m);
      break;
  }
}

void dump_topmodulemoduleportshash(int step) {
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping Top-Level I/O Pins:\n");
  const ModuleRec* top = d.modules.valid(d.topmodule) ? &d.modules[d.topmodule] : nullptr;
  d.topmoduleports.for_each([&](hashref, const auto& sl) {
    print_divider_line();
    const uint64_t index = sl.rec.orderindex;
    printf("Top-Level Pin: %s, Module Port Index: %lu\n", sl.name.c_str(), (unsigned long)index);
    if (top && index < top->ports.size()) {
      const ModulePortEntry& p = top->ports[index];
      const char* word = moduleport_direction_word(p.direction);
      printf("Module Port: %s (#%ld), Type: %.*s\n", p.name.c_str(), (long)p.order, *word ? int(strlen(word)) - 1 : 0,
             word);
    }
  });
  print_divider_line();
}

void dump_dynamic_hashdepth_stats(int step) {
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping Dynamic Hash Depth Stats:\n");
  print_divider_line();
  hashdepth_stats(d.components, "INFO: Component Hash Table: size = %lu, maximum depth = %s, minimum depth = %s, "
                                "average depth = %.2lf, empty entries: %lu of %lu total (%.2lf%%)\n");
  hashdepth_stats(d.gatepins, "INFO: Gatepin Hash Table: size = %lu, maximum depth = %s, minimum depth = %s, "
                              "average depth = %.2lf, # of empty entries: %lu of %lu total (%.2lf%%)\n");
  hashdepth_stats(d.modules, "INFO: Module Hash Table: size = %lu, maximum depth = %s, minimum depth = %s, "
                             "average depth = %.2lf, # of empty entries: %lu of %lu total (%.2lf%%)\n");
  hashdepth_stats(d.specialnets, "INFO: Specialnethash: size = %lu, maximum depth = %s, minimum depth = %s, "
                                 "average depth = %.2lf, empty entries: %lu of %lu total (%.2lf%%)\n");
  hashdepth_stats(d.nets, "INFO: Nethash: size = %lu, maximum depth = %s, minimum depth = %s, average depth = %.2lf, "
                          "# of empty entries: %lu of %lu total (%.2lf%%)\n");
  print_divider_line();
}

void print_component_info(int step, hashref r, bool showgatepins) {
  const DesignStep& d = design[step];
  const ComponentRec& c = d.components[r];
  const libcell_record* cell = cell_of(c);
  print_divider_line();
  printf("Component: %s (%ld, %d)\n", d.components.name(r).c_str(), (long)r.bucket, r.slot);
  if (cell) {
    printf("Library Cell Type: %s\n", get_libcell_name(c.libcell.bucket, c.libcell.slot).c_str());
    printf("Library Cell Pins: ");
    for (size_t j = 0; j < cell->pins.size(); ++j) {
      printf("%s", cell->pins[j].name.c_str());
      if (showgatepins) {
        const bool connected = j < c.pingatepins.size() && d.gatepins.valid(c.pingatepins[j]);
        printf(" (Corresponding Gatepin %s)", connected ? d.gatepins.name(c.pingatepins[j]).c_str() : "NONE");
      }
      if (j + 1 < cell->pins.size()) printf(", ");
    }
    printf("\n");
  } else {
    printf("Component is IO Pin\n");
  }
  print_orientation(c.orientation);
  const double width = cell ? cell->width : 0.0;
  const double height = cell ? cell->height : 0.0;
  printf("Width = %.3fum, Height = %.3fum, Area = %.3fum^2, Layout Location: (%.3f, %.3f)\n", width, height,
         width * height, c.x, c.y);
}

void print_gatepin_info(int step, hashref r, const std::string& typedname, const std::string& shownname) {
  const DesignStep& d = design[step];
  const GatepinRec& g = d.gatepins[r];
  print_divider_line();
  printf("Gate Pin: %s (%ld, %d)\n", shownname.c_str(), (long)r.bucket, r.slot);
  printf("Connections: (%lu)\n", (unsigned long)g.conscount());
  hashref module;
  bool hasmodule = false;
  if (get_gatepin_module(step, r, module) == 1) {
    printf("(Module %s)\n", d.modules.name(module).c_str());
    hasmodule = true;
  }
  hashref portmodule;
  if (check_gatepin_is_direct_moduleport(step, r, portmodule) == 1) {
    printf("(Module %s, Gatepin Validated as a Moduleport)\n", d.modules.name(portmodule).c_str());
    module = portmodule;
    hasmodule = true;
  }
  if (globalcrossreferencing == 1) print_owner(step, r, g, true);
  if (gatepin_is_connected_to_constant(r, step))
    printf("Gatepin %s is Connected to a Constant Value (1'b1 or 1'b0).\n", typedname.c_str());
  print_connections(step, g);
  print_specialnet_connection(step, g);
  if (!g.net.none() && d.nets.valid(g.net)) {
    printf("Net Connection: %s\n", d.nets.name(g.net).c_str());
    dump_net_connections(step, g.net);
    get_gatepin_net_gatepin_direct_connections(step, r);
    printf("Complete Net Gatepin Connections (%lu):\n", (unsigned long)(netconssize ? netconssize - 1 : 0));
    // A member whose module is not found is compared with the previous member's module.
    hashref previous = hasmodule ? module : hashref{};
    for (hashref h : netcons) {
      printf("%s", d.gatepins.name(h).c_str());
      hashref other;
      if (get_gatepin_module(step, h, other) == 1) {
        printf("\n(Module %s)", d.modules.name(other).c_str());
        previous = other;
      }
      printf("%s\n", previous == module && hasmodule ? "" : " *");
    }
    netcons.clear();
    netconssize = 0;
  }
  print_divider_line();
}
