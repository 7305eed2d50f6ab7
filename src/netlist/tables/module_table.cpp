#include "netlist/tables/module_table.h"

#include <cstdio>
#include <cstdlib>

#include <climits>
#include <memory>
#include <vector>

#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/tables/parse_tables.h"
#include "shell/messages.h"

namespace {
std::string sv(std::string_view s) { return std::string(s); }

// The entry p that a port name designates, or -1 (with the port-table message when the
// table does not know the name).
long port_search(const ModuleRec& mod, std::string_view name) {
  if (name.empty()) {
    print_error("ERROR: Searching for Empty Port\n");
    return -1;
  }
  std::string_view base;
  long bit;
  if (mod.porttable && mod.porttable->built()) {
    hashref r;
    if (!mod.porttable->find(name, r)) {
      print_error("ERROR: Unable to find Module Port %s!\n", sv(name).c_str());
      return -1;
    }
    const uint64_t p = (*mod.porttable)[r].moduleportindex;
    if (p >= mod.ports.size()) return -1;
    split_busbit(mod.ports[p].name, base, bit);
    return base == name ? long(p) : -1;
  }
  for (size_t p = 0; p < mod.ports.size(); ++p) {
    split_busbit(mod.ports[p].name, base, bit);
    if (base == name) return long(p);
  }
  return -1;
}

// Length of the run of bus-bit entries from p whose base name is `name`.
size_t bus_run(const ModuleRec& mod, size_t p, std::string_view name) {
  size_t q = p;
  std::string_view base;
  long bit;
  while (q < mod.ports.size() && split_busbit(mod.ports[q].name, base, bit) && base == name) ++q;
  return q - p;
}
}  // namespace

ModuleRec* module_named(int step, std::string_view name) {
  hashref m;
  auto& t = design[step].modules;
  if (!t.find(name, m)) {
    print_error("ERROR: Unable to find Module %s!\n", sv(name).c_str());
    return nullptr;
  }
  return &t[m];
}

void init_modules(int step, uint64_t n) {
  design[step].modules.build(n, BucketDiscipline::Dynamic, 2);
  clear_hierarchymodulehash();
}

void clear_modules(int step) { design[step].modules.clear(); }

int get_hashdepth_modulehash(uint64_t b, int step) { return design[step].modules.depth(b); }

int insert_module(int step, std::string_view name, hashref& out) {
  switch (design[step].modules.insert(name, out, true)) {
    case InsertStatus::Inserted: return 0;
    case InsertStatus::Duplicate: return -1;
    case InsertStatus::Full: break;
  }
  return -2;
}

int insert_component_to_module(int step, std::string_view modulename, hashref component) {
  auto& t = design[step].modules;
  hashref m;
  if (!t.find(modulename, m)) {
    print_error("ERROR: Unable to find Module %s!\n", sv(modulename).c_str());
    return -1;
  }
  t[m].components.push_back(component);
  if (globalcrossreferencing == 1 && design[step].components.valid(component))
    design[step].components[component].module = m;
  return 0;
}

int insert_gatepin_to_module(int step, std::string_view modulename, hashref gatepin) {
  ModuleRec* mod = module_named(step, modulename);
  if (!mod) return -1;
  mod->gatepins.push_back(gatepin);
  return 0;
}

int insert_submodule_to_module(int step, std::string_view modulename, hashref submodule) {
  ModuleRec* mod = module_named(step, modulename);
  if (!mod) return -1;
  for (hashref s : mod->submodules) {
    if (s == submodule) {
      print_error("ERROR: Submodule %s already exists within Module %s.\n",
                  design[step].modules.name(submodule).c_str(), sv(modulename).c_str());
      return -1;
    }
  }
  mod->submodules.push_back(submodule);
  return 0;
}

void insert_module_moduleport(std::string_view portname, hashref module, int bus, int msb, int lsb, int type,
                              int& position, int step) {
  ModuleRec& mod = design[step].modules[module];
  const int direction = type == 1 ? PORT_INPUT : type == 2 ? PORT_OUTPUT : type == 4 ? PORT_INOUT : PORT_UNKNOWN;
  position = int(mod.ports.size());
  if (!bus) {
    ModulePortEntry e;
    e.name = sv(portname);
    e.direction = direction;
    e.order = get_orderedmoduleport_index(portname);
    mod.ports.push_back(std::move(e));
    return;
  }
  const int64_t order = get_orderedmoduleport_index(portname);
  const int width = msb >= lsb ? msb - lsb : lsb - msb;
  mod.ports.reserve(mod.ports.size() + size_t(width) + 1);
  for (int j = 0; j <= width; ++j) {
    const int bit = msb >= lsb ? msb - j : msb + j;
    ModulePortEntry e;
    e.name = sv(portname);
    e.name.append("|").append(std::to_string(bit));
    e.direction = direction;
    e.order = order;
    mod.ports.push_back(std::move(e));
  }
}

bool rebuild_module_porttable(ModuleRec& m) {
  m.porttable.reset();
  std::vector<long> first;    // per header position, its first entry
  std::vector<size_t> width;  // and its number of entries
  for (size_t i = 0; i < m.ports.size(); ++i) {
    const int64_t order = m.ports[i].order;
    if (order < 0) continue;
    // Every position holds at least one entry, so none lies beyond the entry count.
    if (uint64_t(order) >= m.ports.size()) return false;
    if (size_t(order) >= first.size()) {
      first.resize(size_t(order) + 1, -1);
      width.resize(size_t(order) + 1, 0);
    }
    if (first[size_t(order)] < 0) first[size_t(order)] = long(i);
    ++width[size_t(order)];
  }
  if (first.empty()) return true;
  auto table = std::make_unique<PortTable>();
  table->build(first.size(), BucketDiscipline::Fixed);
  for (size_t order = 0; order < first.size(); ++order) {
    if (first[order] < 0) return false;
    std::string_view name = m.ports[size_t(first[order])].name;
    std::string_view base;
    long bit = 0;
    if (width[order] > 1 && split_busbit(name, base, bit)) name = base;
    hashref r;
    if (table->insert(name, r, true) != InsertStatus::Inserted) return false;
    (*table)[r].orderindex = order;
    (*table)[r].moduleportindex = uint64_t(first[order]);
  }
  m.porttable = std::move(table);
  return true;
}

int find_module_moduleport(int step, hashref module, std::string_view name) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(module)) return -1;
  if (module == d.topmodule && d.topmoduleports.built()) {
    std::string key = d.modules.name(module);
    key.append("/").append(name);
    return get_topmoduleport_index_from_portname(key, step) >= 0 ? 0 : -1;
  }
  for (const auto& e : d.modules[module].ports)
    if (e.name == name) return 0;
  return -1;
}

long moduleport_find(hashref module, int step, std::string_view name, uint64_t& index, int& firstbit, int& lastbit) {
  firstbit = lastbit = 0;
  const ModuleRec& mod = design[step].modules[module];
  const long p = port_search(mod, name);
  if (p < 0) return 0;
  std::string_view base;
  long bit;
  index = uint64_t(p);
  if (!split_busbit(mod.ports[size_t(p)].name, base, bit)) return 1;
  const size_t run = bus_run(mod, size_t(p), name);
  firstbit = int(bit);
  split_busbit(mod.ports[size_t(p) + run - 1].name, base, bit);
  lastbit = int(bit);
  return long(run);
}

long moduleport_replace_porttype(hashref module, int step, std::string_view name, int direction) {
  ModuleRec& mod = design[step].modules[module];
  const long p = port_search(mod, name);
  if (p < 0) return 0;
  std::string_view base;
  long bit;
  if (!split_busbit(mod.ports[size_t(p)].name, base, bit)) {
    mod.ports[size_t(p)].direction = direction;
    return 1;
  }
  const int old = mod.ports[size_t(p)].direction;
  mod.ports[size_t(p)].direction = direction;
  const size_t run = bus_run(mod, size_t(p), name);
  for (size_t q = size_t(p); q < size_t(p) + run; ++q) {
    if (old != 0 && old != mod.ports[q].direction)
      print_plain("ERROR: Inconsistent Port Types for Port %s, Module %s!\n", sv(name).c_str(),
             design[step].modules.name(module).c_str());
    mod.ports[q].direction = direction;
  }
  return long(run);
}

long moduleport_bynumber(hashref module, int step, int64_t order, uint64_t& index, int& firstbit, int& lastbit,
                         std::string& name) {
  firstbit = lastbit = 0;
  const auto& t = design[step].modules;
  if (!t.valid(module)) {
    print_error("ERROR: Module %lu(%d) does not Exist!\n", (unsigned long)module.bucket, module.slot);
    return 0;
  }
  const ModuleRec& mod = t[module];
  if (mod.ports.empty()) {
    print_error("ERROR: Module has no Ports!\n");
    return 0;
  }
  size_t p = 0;
  while (p < mod.ports.size() && mod.ports[p].order != order) ++p;
  if (p == mod.ports.size()) return -1;
  index = p;
  std::string_view base;
  long bit;
  if (!split_busbit(mod.ports[p].name, base, bit)) {
    name = mod.ports[p].name;
    return 1;
  }
  name = sv(base);
  firstbit = int(bit);
  size_t q = p;
  while (q < mod.ports.size() && mod.ports[q].order == order) ++q;
  split_busbit(mod.ports[q - 1].name, base, bit);
  lastbit = int(bit);
  return long(q - p);
}

long libcellport_find(hashref libcell, std::string_view name, int& highbit, int& lowbit) {
  if (name.empty()) {
    print_error("ERROR: Searching for Empty Port\n");
    return 0;
  }
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  if (!cell) {
    print_error("ERROR: Library Cell %lu(%d) does not Exist!\n", (unsigned long)libcell.bucket, libcell.slot);
    return 0;
  }
  if (name[0] == '\\') {
    std::string plain(name.substr(1));
    convert_busexpansion(plain);
    for (const auto& pin : cell->pins) {
      if (pin.name != plain) continue;
      const size_t bar = plain.find('|');
      if (bar != std::string::npos) {
        highbit = lowbit = std::atoi(plain.c_str() + bar + 1);
      } else {
        lowbit = 0;
      }
      return 1;
    }
    return 0;
  }
  // Negative bit numbers are kept, so the bounds start outside every int.
  highbit = INT_MIN;
  lowbit = INT_MAX;
  bool bus = false;
  for (const auto& pin : cell->pins) {
    std::string_view base;
    long bit;
    if (split_busbit(pin.name, base, bit)) {
      if (base != name) continue;
      bus = true;
      if (bit > highbit) highbit = int(bit);
      if (bit < lowbit) lowbit = int(bit);
    } else if (pin.name == name) {
      highbit = 0;
      lowbit = 0;
      return 1;
    }
  }
  if (!bus) {
    highbit = 0;
    return 0;
  }
  return long(highbit) - long(lowbit) + 1;
}

void extract_total_module_component_gatepin_counts(int step) {
  auto& t = design[step].modules;
  bool changed = true;
  // A hierarchy is at most as deep as it has modules; the bound keeps a cyclic
  // instantiation from sweeping for ever.
  size_t sweeps = 0;
  while (changed && sweeps++ <= t.count()) {
    changed = false;
    t.for_each([&](hashref, KeyedSlot<ModuleRec>& sl) {
      ModuleRec& m = sl.rec;
      if (m.submodules.empty()) return;
      uint64_t comps = m.owncomponents, pins = m.owngatepins;
      for (hashref s : m.submodules) {
        if (!t.valid(s)) continue;
        comps += t[s].totalcomponents;
        pins += t[s].totalgatepins;
      }
      if (comps != m.totalcomponents || pins != m.totalgatepins) {
        m.totalcomponents = comps;
        m.totalgatepins = pins;
        changed = true;
      }
    });
  }
}
