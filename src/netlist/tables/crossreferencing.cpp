#include "netlist/tables/crossreferencing.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/tables/run_parts.h"
#include "timing/library/timing_library.h"

void link_component_pin_gatepin(int step, hashref component, int libpin, hashref gatepin) {
  DesignStep& d = design[step];
  ComponentRec& cr = d.components[component];
  const libcell_record* cell = get_libcell(cr.libcell.bucket, cr.libcell.slot);
  GatepinRec& gr = d.gatepins[gatepin];
  gr.owner = component;
  gr.pinindex = libpin;
  gr.kind = cell->pins[size_t(libpin)].direction == LIBPIN_INPUT ? 2 : 3;
  cr.pingatepins[size_t(libpin)] = gatepin;
}

bool fill_component_pins_from_gatepins(int step) {
  DesignStep& d = design[step];
  // Both tables are walked in the order their records lie in memory, not bucket by bucket:
  // the loader made each component's gatepins right after it, so the walk over the gatepins
  // reads the components in their order too. Each entry is set once, so the order of the
  // walk does not show in the result.
  d.components.for_each_record([&](uint32_t, KeyedSlot<ComponentRec>& sl) {
    if (sl.used != 1) return;
    const libcell_record* cell = get_libcell(sl.rec.libcell.bucket, sl.rec.libcell.slot);
    sl.rec.pingatepins.assign(cell ? cell->pins.size() : 0, hashref{});
  });
  const std::vector<hashref> refs = d.gatepins.refs_by_number();
  bool filled = true;
  d.gatepins.for_each_record([&](uint32_t i, KeyedSlot<GatepinRec>& sl) {
    const GatepinRec& gr = sl.rec;
    if (!filled || sl.used != 1 || (gr.kind != 2 && gr.kind != 3)) return;
    auto& entries = d.components[gr.owner].pingatepins;
    compact_hashref& entry = entries[size_t(gr.pinindex)];
    if (!entry.none()) filled = false;
    entry = refs[i];
  });
  return filled;
}

void forget_component_pin_links(int step) {
  design[step].gatepins.for_each([](hashref, KeyedSlot<GatepinRec>& sl) {
    sl.rec.owner = hashref{};
    sl.rec.pinindex = 0;
    sl.rec.kind = 0;
  });
}

void create_crossreferencing_for_components_gatepins_and_modules(int step, int threads, bool componentslinked) {
  DesignStep& d = design[step];
  if (!d.gatepins.built()) return;
  globalcrossreferencing = 0;
  d.modules.for_each([&](hashref m, KeyedSlot<ModuleRec>& sl) {
    const bool top = m == d.topmodule;
    for (size_t p = 0; p < sl.rec.ports.size(); ++p) {
      ModulePortEntry& e = sl.rec.ports[p];
      hashref g;
      e.gatepin = hashref{};
      if (!d.gatepins.find(join_name(sl.name, e.name), g)) continue;
      GatepinRec& gr = d.gatepins[g];
      gr.owner = m;
      gr.pinindex = int(p);
      if (e.direction == PORT_INPUT)
        gr.kind = top ? 12 : 4;
      else if (e.direction == PORT_OUTPUT)
        gr.kind = top ? 13 : 5;
      e.gatepin = g;
    }
  });
  if (componentslinked) {
    globalcrossreferencing = 1;
    return;
  }
  // Every component names its own gatepins, so components in disjoint bucket ranges
  // write disjoint records and the ranges can be linked side by side. A component whose
  // module is not found is looked up again afterwards, in table order, for its message.
  const uint64_t buckets = d.components.bucketcount() + 1;
  const int parts = int(std::max<uint64_t>(1, std::min<uint64_t>(uint64_t(std::max(1, threads)), buckets / 4096 + 1)));
  std::vector<std::vector<hashref>> unplaced(static_cast<size_t>(parts));
  const uint64_t gatepinbuckets = d.gatepins.bucketcount();
  auto link = [&](int part) {
    const uint64_t first = part_begin(buckets, part, parts);
    const uint64_t last = part_begin(buckets, part + 1, parts);
    // The "component/pin" keys of a batch of components are made first and looked up
    // afterwards, so that each look-up's bucket and record can be loaded some steps ahead:
    // one by one, every look-up waited on its own cache misses.
    struct Probe {
      hashref component;
      compact_hashref* target;  // the component's pingatepins entry
      uint64_t bucket;
      uint32_t keyend;  // the key runs from the previous probe's keyend
      int pin;
      int kind;
    };
    std::vector<Probe> probes;
    std::string keys;
    constexpr size_t BATCH = 4096;
    constexpr size_t AHEAD = 8;  // steps between a record's load and its use
    probes.reserve(BATCH + 64);
    auto key_of = [&](size_t x) {
      const uint32_t from = x == 0 ? 0 : probes[x - 1].keyend;
      return std::string_view(keys).substr(from, probes[x].keyend - from);
    };
    auto flush = [&] {
      const size_t n = probes.size();
      for (size_t x = 0; x < n && x < 2 * AHEAD; ++x) d.gatepins.prefetch_bucket(probes[x].bucket);
      for (size_t x = 0; x < n; ++x) {
        if (x + 2 * AHEAD < n) d.gatepins.prefetch_bucket(probes[x + 2 * AHEAD].bucket);
        if (x + AHEAD < n) d.gatepins.prefetch_record(key_of(x + AHEAD), probes[x + AHEAD].bucket);
        const Probe& p = probes[x];
        hashref g;
        if (!d.gatepins.find_hashed(key_of(x), p.bucket, g)) continue;
        GatepinRec& gr = d.gatepins[g];
        gr.owner = p.component;
        gr.pinindex = p.pin;
        gr.kind = p.kind;
        *p.target = g;
      }
      probes.clear();
      keys.clear();
    };
    d.components.for_each_in(first, last, [&](hashref c, KeyedSlot<ComponentRec>& sl) {
      const libcell_record* cell = get_libcell(sl.rec.libcell.bucket, sl.rec.libcell.slot);
      const size_t pins = cell ? cell->pins.size() : 0;
      sl.rec.pingatepins.assign(pins, hashref{});
      for (size_t j = 0; j < pins; ++j) {
        const size_t from = keys.size();
        keys.append(sl.name).push_back('/');
        keys.append(cell->pins[j].name);
        const std::string_view key = std::string_view(keys).substr(from);
        const uint64_t b = gatepinbuckets ? hashstring(key, gatepinbuckets) : 0;
        probes.push_back({c, &sl.rec.pingatepins[j], b, uint32_t(keys.size()), int(j),
                          cell->pins[j].direction == LIBPIN_INPUT ? 2 : 3});
      }
      hashref module;
      const bool found = find_component_module(step, c, module);
      sl.rec.module = module;
      if (!found) unplaced[size_t(part)].push_back(c);
      if (probes.size() >= BATCH) flush();
    });
    flush();
  };
  run_parts(parts, link);
  for (const auto& list : unplaced)
    for (hashref c : list) {
      int flattened = 0;
      uint64_t cut = 0;
      hashref m;
      get_component_module(step, c, flattened, cut, m);
    }
  globalcrossreferencing = 1;
}

void enable_globalcrossreferencing(int step) {
  if (globalcrossreferencing == 1) return;
  create_crossreferencing_for_components_gatepins_and_modules(step);
  globalcrossreferencing = 1;
}

void disable_globalcrossreferencing(int step) {
  if (globalcrossreferencing == 0) return;
  DesignStep& d = design[step];
  d.gatepins.for_each([](hashref, KeyedSlot<GatepinRec>& sl) {
    sl.rec.owner = hashref{};
    sl.rec.pinindex = 0;
    sl.rec.kind = 0;
  });
  d.components.for_each([](hashref, KeyedSlot<ComponentRec>& sl) {
    sl.rec.pingatepins = decltype(sl.rec.pingatepins)();
    sl.rec.module = hashref{};
  });
  d.modules.for_each([](hashref, KeyedSlot<ModuleRec>& sl) {
    for (auto& e : sl.rec.ports) e.gatepin = hashref{};
  });
  globalcrossreferencing = 0;
}

int gatepin_is_pin(hashref g, int step) { return design[step].gatepins[g].kind & GATEPIN_COMPONENT; }
int gatepin_is_moduleport(hashref g, int step) { return design[step].gatepins[g].kind & GATEPIN_MODULEPORT; }
int gatepin_is_TopLevelIO(hashref g, int step) { return design[step].gatepins[g].kind & GATEPIN_TOPLEVEL; }

int gatepin_is_connected_to_constant(hashref g, int step) {
  const DesignStep& d = design[step];
  auto constant = [&](const auto& list) {
    for (hashref h : list) {
      const auto& n = d.gatepins.name(h);
      if (n.find("1'b1") != std::string::npos || n.find("1'b0") != std::string::npos) return true;
    }
    return false;
  };
  const GatepinRec& gr = d.gatepins[g];
  if (constant(gr.cons)) return 1;
  if (!gr.specialnet.none() && d.specialnets.valid(gr.specialnet) && constant(d.specialnets[gr.specialnet].gatepins))
    return 1;
  if (!gr.net.none() && d.nets.valid(gr.net) && constant(d.nets[gr.net].gatepins)) return 1;
  return 0;
}

void get_gatepin_parent_indices(hashref g, hashref& owner, int& index, int step) {
  const DesignStep& d = design[step];
  index = -1;
  owner = hashref{};
  const auto& name = d.gatepins.name(g);
  const std::string_view ownername = name_before_last_slash(name);
  const std::string_view pin = name_after_last_slash(name);
  if (ownername.empty()) return;
  hashref c;
  if (d.components.find(ownername, c)) {
    owner = c;
    const libcell_record* cell = get_libcell(d.components[c].libcell.bucket, d.components[c].libcell.slot);
    const size_t n = cell ? cell->pins.size() : 0;
    index = int(n);
    for (size_t j = 0; j < n; ++j)
      if (cell->pins[j].name == pin) {
        index = int(j);
        break;
      }
    return;
  }
  hashref m;
  if (d.modules.find(ownername, m)) {
    owner = m;
    const auto& ports = d.modules[m].ports;
    for (size_t p = 0; p < ports.size(); ++p)
      if (ports[p].name == pin) {
        index = int(p);
        break;
      }
  }
}

int get_modulehash_indices(const char* name, hashref& out, int step) {
  if (!name) {
    out = hashref{0, -1};
    return -1;
  }
  return design[step].modules.find(name, out) ? 1 : -1;
}

int get_componenthash_indices(const char* name, hashref& out, int step) {
  if (!name) {
    out = hashref{0, -1};
    return -1;
  }
  return design[step].components.find(name, out) ? 1 : -1;
}

int get_gatepinhash_indices(const char* name, hashref& out, int step) {
  if (!name) {
    out = hashref{0, -1};
    return -1;
  }
  if (design[step].gatepins.find(name, out)) return 1;
  return get_gatepinhash_indices_from_hierarchy_name(name, out, step);
}

int get_gatepinhash_indices_from_hierarchy_name(std::string name, hashref& out, int step) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(d.topmodule)) {
    out = hashref{};
    return -1;
  }
  std::string key;
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    const std::string pin = name.substr(slash + 1);
    const std::string path = name.substr(0, slash);
    uint64_t cut = 0;
    hashref m;
    std::string instance;
    if (hierarchymodulehash.built() && path.find('/') != std::string::npos &&
        get_component_module_by_hierarchyname_using_hierarchymodulehash(step, path, cut, m)) {
      instance = path.substr(cut + 1);
    } else {
      m = d.topmodule;
      instance = path;
    }
    if (instance.find('[') != std::string::npos)
      replace_escapedbrackets(instance);
    else if (!instance.empty() && instance[0] == '/')
      instance.erase(0, 1);
    key = d.modules.name(m) + "/" + instance + "/" + pin;
  } else {
    convert_busexpansion(name);
    key = d.modules.name(d.topmodule) + "/" + name;
    // "\\d[3]" names a port with brackets of its own, else bit 3 of the escaped bus \\d.
    std::string entry;
    if (!d.gatepins.find(key, out) && escaped_busbit_entry(name, entry)) key = d.modules.name(d.topmodule) + "/" + entry;
  }
  if (d.gatepins.find(key, out)) return 1;
  out = hashref{};
  return -1;
}

int get_gatepinhash_indices_case_insensitive(const char* name, hashref& out, int step) {
  if (!name) {
    out = hashref{0, -1};
    return -1;
  }
  const std::string_view want(name);
  bool found = false;
  design[step].gatepins.for_each([&](hashref r, const KeyedSlot<GatepinRec>& sl) {
    if (found || sl.name.size() != want.size()) return;
    for (size_t i = 0; i < want.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(sl.name[i])) != std::tolower(static_cast<unsigned char>(want[i])))
        return;
    found = true;
    out = r;
  });
  return found ? 1 : -1;
}

int get_component_from_gatepin(hashref g, hashref& component, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(g)) return -1;
  if (globalcrossreferencing == 1) {
    const GatepinRec& gr = d.gatepins[g];
    if (!(gr.kind & GATEPIN_COMPONENT)) return -1;
    component = gr.owner;
    return 1;
  }
  const std::string_view owner = name_before_last_slash(d.gatepins.name(g));
  if (owner.empty()) return -1;
  return d.components.find(owner, component) ? 1 : -1;
}

int get_gatepin_libindices(hashref g, hashref& libcell, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(g)) return -1;
  if (globalcrossreferencing == 1) {
    const GatepinRec& gr = d.gatepins[g];
    if (!(gr.kind & GATEPIN_COMPONENT) || !d.components.valid(gr.owner)) {
      libcell = hashref{uint64_t(0), -1};
      return -1;
    }
    libcell = d.components[gr.owner].libcell;
    return gr.pinindex;
  }
  hashref c;
  if (get_component_from_gatepin(g, c, step) != 1) {
    libcell = hashref{uint64_t(0), -1};
    return -1;
  }
  libcell = d.components[c].libcell;
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  if (!cell) return -1;
  const std::string_view pin = name_after_last_slash(d.gatepins.name(g));
  for (size_t j = 0; j < cell->pins.size(); ++j)
    if (cell->pins[j].name == pin) return int(j);
  return -1;
}

int get_gatepin_timingtype(hashref g, int& relatedpin, int corner, int step) {
  relatedpin = -1;
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0) return 0;
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  if (!t || t->celltype != CELLTYPE_SEQUENTIAL) return 0;
  const timinghash_pin_record* p = timing_pin(cell.bucket, cell.slot, corner, pin);
  if (!p) return 0;
  for (const auto& c : p->containers) {
    if (c.timingtype == TIMINGTYPE_RISING_EDGE || c.timingtype == TIMINGTYPE_FALLING_EDGE) {
      relatedpin = c.relatedpin;
      return c.timingtype;
    }
  }
  return 0;
}

long get_topmoduleport_index_from_gatepin(hashref g, int step) {
  const DesignStep& d = design[step];
  if (!d.topmoduleports.built() || d.topmoduleports.bucketcount() == 0 || !d.gatepins.valid(g)) return -1;
  return get_topmoduleport_index_from_portname(d.gatepins.name(g), step);
}

long get_moduleport_index_from_gatepin(hashref g, hashref module, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(g) || !d.modules.valid(module)) return -1;
  const auto& name = d.gatepins.name(g);
  const auto& modname = d.modules.name(module);
  if (name_before_last_slash(name) != modname) return -1;
  if (module == d.topmodule && d.topmoduleports.built()) return get_topmoduleport_index_from_portname(name, step);
  const std::string_view port = name_after_last_slash(name);
  const auto& ports = d.modules[module].ports;
  for (size_t p = 0; p < ports.size(); ++p)
    if (ports[p].name == port) return long(p);
  return -1;
}

int get_gatepin_from_component_pin(hashref component, int libpin, hashref& gatepin, int step) {
  const DesignStep& d = design[step];
  if (!d.components.valid(component)) return -1;
  const ComponentRec& c = d.components[component];
  if (globalcrossreferencing == 1) {
    gatepin = c.pingatepin(libpin);
    return 1;
  }
  const libcell_record* cell = get_libcell(c.libcell.bucket, c.libcell.slot);
  if (!cell || libpin < 0 || size_t(libpin) >= cell->pins.size()) return -1;
  const std::string key = join_name(d.components.name(component), cell->pins[size_t(libpin)].name);
  if (d.gatepins.find(key, gatepin)) return 1;
  return get_gatepinhash_indices_from_hierarchy_name(key, gatepin, step);
}

int get_gatepin_from_component_or_moduleport(hashref owner, int index, hashref& gatepin, int moduleflag, int step) {
  const DesignStep& d = design[step];
  if (globalcrossreferencing == 1) {
    gatepin = hashref{};
    if (moduleflag == 1) {
      if (d.modules.valid(owner) && index >= 0 && size_t(index) < d.modules[owner].ports.size())
        gatepin = d.modules[owner].ports[size_t(index)].gatepin;
    } else if (const ComponentRec* c = d.components.find_record(owner)) {
      gatepin = c->pingatepin(index);
    }
    return gatepin.none() ? -1 : 1;
  }
  if (moduleflag != 1) return get_gatepin_from_component_pin(owner, index, gatepin, step);
  if (!d.modules.valid(owner) || index < 0 || size_t(index) >= d.modules[owner].ports.size()) return -1;
  const std::string key = join_name(d.modules.name(owner), d.modules[owner].ports[size_t(index)].name);
  if (d.gatepins.find(key, gatepin)) return 1;
  return get_gatepinhash_indices_from_hierarchy_name(key, gatepin, step);
}

int get_module_from_gatepin(hashref g, hashref& module, int step) {
  const DesignStep& d = design[step];
  const auto& name = d.gatepins.name(g);
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return 0;
  return d.modules.find(std::string_view(name).substr(0, slash), module) ? 1 : 0;
}

int get_gatepin_hierarchy_name(std::string& out, hashref g, int step) {
  const DesignStep& d = design[step];
  if (g.none() || !d.gatepins.valid(g)) return -1;
  hashref m;
  if (!get_module_from_gatepin(g, m, step)) return -1;
  const std::string& h = d.modules[m].hierarchyname;
  if (h.empty()) return -1;
  const auto& name = d.gatepins.name(g);
  out.clear();
  const size_t hs = h.find('/');
  if (hs != std::string::npos) out.append(h, hs + 1, std::string::npos).append("/");
  out.append(name, name.find('/') + 1, std::string::npos);
  return 1;
}
