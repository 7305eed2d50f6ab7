#include "netlist/tables/module_hierarchy.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "netlist/tables/netlist_names.h"
#include "shell/messages.h"

KeyedTable<hashref> hierarchymodulehash;

namespace {
std::string sv(std::string_view s) { return std::string(s); }

// Cuts `key` at its "/" from the right; the first prefix that names a module wins.
// failedcuts receives the number of cuts that failed before it.
bool module_of_key(int step, std::string_view key, hashref& module, uint64_t& cut, int& failedcuts) {
  const auto& t = design[step].modules;
  failedcuts = 0;
  size_t p = key.size();
  while (p > 0) {
    const size_t s = key.rfind('/', p - 1);
    if (s == std::string_view::npos) break;
    hashref m;
    if (t.find(key.substr(0, s), m)) {
      module = m;
      cut = s;
      return true;
    }
    ++failedcuts;
    if (s == 0) break;
    p = s;
  }
  return false;
}

bool no_modules(int step) { return !design[step].modules.built() || modulenum(step) == 0; }

// The first prefix of `name` (cut at "/" from the right) whose "top/prefix" is a
// module's hierarchical name, through the index or a scan of every module.
bool module_of_hierarchyname(int step, std::string_view name, bool useindex, uint64_t& cut, hashref& module) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(d.topmodule)) return false;
  const auto& top = d.modules.name(d.topmodule);
  size_t p = name.size();
  while (p > 0) {
    const size_t s = name.rfind('/', p - 1);
    if (s == std::string_view::npos) break;
    std::string candidate = top;
    candidate.append("/").append(name.substr(0, s));
    bool found = false;
    hashref m;
    if (useindex) {
      found = hierarchymodulehash.find(candidate, m);
      if (found) m = hierarchymodulehash[m];
    } else {
      d.modules.for_each([&](hashref r, const KeyedSlot<ModuleRec>& sl) {
        if (!found && sl.rec.hierarchyname == candidate) {
          found = true;
          m = r;
        }
      });
    }
    if (found) {
      cut = s;
      module = m;
      return true;
    }
    if (s == 0) break;
    p = s;
  }
  return false;
}
}  // namespace

int get_gatepin_module(int step, hashref gatepin, hashref& module) {
  if (no_modules(step)) {
    module = hashref{};
    return 0;
  }
  uint64_t cut;
  int failed;
  const auto& name = design[step].gatepins.name(gatepin);
  if (module_of_key(step, name, module, cut, failed)) return 1;
  print_error("ERROR: Could not determine the Module name for Gatepin %s\n", name.c_str());
  return 0;
}

int get_gatepin_module_and_module_index_flattened_flag(int step, hashref gatepin, int& flattened, uint64_t& cut,
                                                       hashref& module) {
  if (no_modules(step)) {
    module = hashref{};
    return 0;
  }
  int failed;
  const auto& name = design[step].gatepins.name(gatepin);
  if (module_of_key(step, name, module, cut, failed)) {
    flattened = failed >= 3 ? 1 : 0;
    return 1;
  }
  print_error("ERROR: Could not determine the Module name for Gatepin %s\n", name.c_str());
  return 0;
}

int get_component_module(int step, hashref component, int& flattened, uint64_t& cut, hashref& module) {
  if (no_modules(step)) {
    module = hashref{};
    return 0;
  }
  int failed;
  const auto& name = design[step].components.name(component);
  if (module_of_key(step, name, module, cut, failed)) {
    flattened = failed >= 1 ? 1 : 0;
    return 1;
  }
  print_error("ERROR: Could not determine the Module name for Component %s\n", name.c_str());
  return 0;
}

int find_component_module(int step, hashref component, hashref& module) {
  module = hashref{};
  if (no_modules(step)) return 0;
  uint64_t cut = 0;
  int failed = 0;
  hashref m;
  if (!module_of_key(step, design[step].components.name(component), m, cut, failed)) return 0;
  module = m;
  return 1;
}

int get_component_flat_module_hierarchy_name(hashref component, std::string& name, int step, bool* warned) {
  int flattened = 0;
  uint64_t cut = 0;
  hashref m;
  const auto& key = design[step].components.name(component);
  const int found = get_component_module(step, component, flattened, cut, m);
  if (flattened) print_warning("WARNING: Design contains Flattened Instances.\n");
  if (warned) *warned = flattened != 0;
  if (!found) {
    print_plain("ERROR: Unable to find Module of Component %s\n", key.c_str());
    return 0;
  }
  const std::string& h = design[step].modules[m].hierarchyname;
  const size_t s = h.find('/');
  name.clear();
  if (s != std::string::npos) name.append(h, s + 1, std::string::npos).append("/");
  name.append(key, cut + 1, std::string::npos);
  return 1;
}

int get_component_flat_module_hierarchy_name(hashref component, std::string& name, int step, bool* warned,
                                             FlatNameMemo& memo) {
  const auto& key = design[step].components.name(component);
  const size_t s = key.rfind('/');
  if (memo.kept && s != std::string::npos && s == memo.keyprefix.size() && key.compare(0, s, memo.keyprefix) == 0) {
    if (warned) *warned = false;
    name.assign(memo.head).append(key, s + 1, std::string::npos);
    return 1;
  }
  bool flattened = false;
  if (get_component_flat_module_hierarchy_name(component, name, step, &flattened) != 1) return 0;
  if (warned) *warned = flattened;
  // Without the warning the module was found at the last "/": the same prefix finds it again.
  if (!flattened && s != std::string::npos && name.size() >= key.size() - s - 1) {
    memo.kept = true;
    memo.keyprefix.assign(key, 0, s);
    memo.head.assign(name, 0, name.size() - (key.size() - s - 1));
  }
  return 1;
}

std::string get_component_hierarchy_path(hashref component, int step) {
  const DesignStep& d = design[step];
  const auto& key = d.components.name(component);
  hashref m = d.components[component].module;
  if (!d.modules.valid(m) && find_component_module(step, component, m) != 1) return std::string(key);
  const auto& module = d.modules.name(m);
  const std::string& path = d.modules[m].hierarchyname;
  if (path.empty() || key.size() <= module.size() || key.compare(0, module.size(), module) != 0 ||
      key[module.size()] != '/')
    return std::string(key);
  return path + key.substr(module.size());
}

bool find_component_by_user_name(int step, std::string_view name, hashref& component) {
  const DesignStep& d = design[step];
  if (d.components.find(name, component)) return true;
  if (no_modules(step) || !d.modules.valid(d.topmodule)) return false;
  const auto& top = d.modules.name(d.topmodule);
  std::string_view path = name;
  if (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/')
    path.remove_prefix(top.size() + 1);
  uint64_t cut = 0;
  hashref m;
  // A name of the top module's own cell, as DEF files give it, is its key without the top.
  if (!module_of_hierarchyname(step, path, hierarchymodulehash.built(), cut, m))
    return path.size() < name.size() ? false : d.components.find(top + "/" + std::string(path), component);
  std::string key = d.modules.name(m);
  key.append(path.substr(cut));
  return d.components.find(key, component);
}

int get_component_module_by_hierarchyname(int step, std::string_view name, uint64_t& cut, hashref& module) {
  return module_of_hierarchyname(step, name, false, cut, module) ? 1 : 0;
}

int get_component_module_by_hierarchyname_using_hierarchymodulehash(int step, std::string_view name, uint64_t& cut,
                                                                    hashref& module) {
  if (!hierarchymodulehash.built()) {
    print_error("ERROR: Hierarchy Module Hash is NOT available. Cannot determine the Module name for Component %s\n",
                sv(name).c_str());
    return 0;
  }
  return module_of_hierarchyname(step, name, true, cut, module) ? 1 : 0;
}

int get_gatepin_module_by_hierarchyname_using_hierarchymodulehash(std::string_view name, uint64_t& cut,
                                                                  hashref& module) {
  const int step = currentflowstep;
  if (no_modules(step)) {
    module = hashref{};
    return 0;
  }
  const bool useindex = hierarchymodulehash.built();
  const auto& t = design[step].modules;
  size_t p = name.size();
  while (p > 0) {
    const size_t s = name.rfind('/', p - 1);
    if (s == std::string_view::npos) break;
    const std::string_view prefix = name.substr(0, s);
    bool found = false;
    hashref m;
    if (useindex) {
      found = hierarchymodulehash.find(prefix, m);
      if (found) m = hierarchymodulehash[m];
    } else {
      t.for_each([&](hashref r, const KeyedSlot<ModuleRec>& sl) {
        if (!found && sl.rec.hierarchyname == prefix) {
          found = true;
          m = r;
        }
      });
    }
    if (found) {
      cut = s;
      module = m;
      return 1;
    }
    if (s == 0) break;
    p = s;
  }
  print_error("ERROR: Could not determine the Module name for Gatepin %s\n", sv(name).c_str());
  return 0;
}

void create_hierarchymodulehash(uint64_t n, int step) {
  clear_hierarchymodulehash();
  hierarchymodulehash.build(n, BucketDiscipline::Dynamic, 2);
  design[step].modules.for_each([](hashref r, const KeyedSlot<ModuleRec>& sl) {
    if (sl.rec.hierarchyname.empty()) return;
    hashref out;
    if (hierarchymodulehash.insert(sl.rec.hierarchyname, out, false) == InsertStatus::Inserted)
      hierarchymodulehash[out] = r;
  });
}

void dump_hierarchymodulehash(int /*step*/) {
  hierarchymodulehash.for_each([](hashref r, const KeyedSlot<hashref>& sl) {
    print_divider_line();
    printf("Hiearchical Module Name: %s (%lu, %d)\n", sl.name.c_str(), (unsigned long)r.bucket, r.slot);
    printf("Module hash, hashdepth = (%lu, %d)\n", (unsigned long)sl.rec.bucket, sl.rec.slot);
  });
  print_divider_line();
}

void clear_hierarchymodulehash() { hierarchymodulehash.clear(); }

int get_hashdepth_hierarchymodulehash(uint64_t b) { return hierarchymodulehash.depth(b); }

hashref topmodule_candidate(int step) {
  const auto& t = design[step].modules;
  hashref best;
  uint64_t besttotal = 0;
  t.for_each([&](hashref r, const KeyedSlot<ModuleRec>& sl) {
    if (sl.rec.totalcomponents > besttotal || besttotal == 0) {
      best = r;
      besttotal = sl.rec.totalcomponents;
    }
  });
  if (best.none()) return best;
  bool instantiated = false;
  t.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
    for (hashref s : sl.rec.submodules)
      if (s == best) instantiated = true;
  });
  return instantiated ? hashref{} : best;
}

std::vector<hashref> modules_outside_hierarchy(int step, hashref top) {
  const auto& t = design[step].modules;
  std::unordered_set<hashref, hashref_hash> reached;
  std::vector<hashref> todo;
  if (t.valid(top)) {
    reached.insert(top);
    todo.push_back(top);
  }
  // A module instantiated twice, or a loop of instantiations, is walked once.
  while (!todo.empty()) {
    const hashref m = todo.back();
    todo.pop_back();
    for (hashref s : t[m].submodules)
      if (t.valid(s) && reached.insert(s).second) todo.push_back(s);
  }
  std::vector<hashref> outside;
  t.for_each([&](hashref r, const KeyedSlot<ModuleRec>&) {
    if (!reached.count(r)) outside.push_back(r);
  });
  return outside;
}

std::vector<std::string> set_aside_modules_outside_top(int step) {
  DesignStep& d = design[step];
  std::vector<std::pair<std::string, hashref>> outside;
  for (hashref m : modules_outside_hierarchy(step, d.topmodule)) outside.emplace_back(d.modules.name(m), m);
  std::sort(outside.begin(), outside.end());
  std::vector<std::string> names;
  for (auto& [name, m] : outside) {
    d.outsidemodules.emplace_back(name, std::move(d.modules[m]));
    d.modules.erase(m);
    names.push_back(name);
  }
  return names;
}

int derive_topmodule(int step) {
  DesignStep& d = design[step];
  auto& t = d.modules;
  const hashref best = topmodule_candidate(step);
  if (best.none()) {
    print_error("ERROR: Unable to determine Top-Level Module!");
    return -1;
  }
  print_one_attr(0, COLOUR_INFO);
  printf("INFO: Top-level Verilog Module Detected as %s (%lu Components).\n", t.name(best).c_str(),
         (unsigned long)t[best].totalcomponents);
  d.topmodule = best;
  const uint64_t ports = t[best].ports.size();
  printf("INFO: Top-level Verilog Module %s (%lu Ports).\n", t.name(best).c_str(), (unsigned long)ports);
  const int rc = create_topmodulemoduleportshash(ports, step);
  print_one_attr(0, COLOUR_RESET);
  return rc;
}

int create_topmodulemoduleportshash(uint64_t n, int step) {
  DesignStep& d = design[step];
  d.topmoduleports.build(n, BucketDiscipline::Fixed);
  if (!d.modules.valid(d.topmodule)) return -1;
  const ModuleRec& top = d.modules[d.topmodule];
  const auto& topname = d.modules.name(d.topmodule);
  std::string key;
  for (size_t i = 0; i < top.ports.size(); ++i) {
    key.assign(topname).append("/").append(top.ports[i].name);
    hashref r;
    if (d.topmoduleports.insert(key, r, false) != InsertStatus::Inserted) return -1;
    d.topmoduleports[r].orderindex = i;
  }
  return 0;
}

void clear_topmodulemoduleportshash(int step) { design[step].topmoduleports.clear(); }

long get_topmoduleport_index_from_portname(std::string_view name, int step) {
  const PortTable& t = design[step].topmoduleports;
  if (!t.built() || t.bucketcount() == 0) return -1;
  hashref r;
  return t.find(name, r) ? long(t[r].orderindex) : -1;
}

bool check_topmodule_components_gatepins(int step) {
  const DesignStep& d = design[step];
  if (d.modules.valid(d.topmodule) && componentnum(step) == d.modules[d.topmodule].totalcomponents &&
      gatepinnum(step) == d.modules[d.topmodule].totalgatepins) {
    printf("INFO: HIERARCHICAL GATEPIN/COMPONENT SIZES VALIDATED OK\n");
    return true;
  }
  print_error("ERROR: Inconsistency Detected in Top-level Module's Component or Gatepin Counts.\n");
  return false;
}

void set_module_hierarchynames(int step) {
  DesignStep& d = design[step];
  if (!d.modules.valid(d.topmodule)) return;
  if (!d.modules[d.topmodule].instancename.empty()) {
    print_error("ERROR: Inconsistency Detected in Top-level Module's Instance Name.\n");
    return;
  }
  set_module_hierarchyname(d.topmodule, d.modules.name(d.topmodule), step);
}

void set_module_hierarchyname(hashref module, const std::string& parent, int step) {
  // Iterative depth-first walk: a deep hierarchy must not exhaust the stack, and a cyclic
  // instantiation stops at the names already set.
  struct Frame {
    hashref module;
    std::string parent;
    size_t next;
  };
  auto& t = design[step].modules;
  std::vector<Frame> stack{{module, parent, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const hashref_list& subs = t[f.module].submodules;
    if (f.next >= subs.size()) {
      stack.pop_back();
      continue;
    }
    const hashref s = subs[f.next++];
    if (!t.valid(s)) continue;
    ModuleRec& sub = t[s];
    if (sub.instancename.empty()) {
      print_error("ERROR: Submodule's %s Instance Name is Empty.\n", t.name(s).c_str());
      f.next = subs.size();
      continue;
    }
    if (!sub.hierarchyname.empty()) {
      print_error("ERROR: Inconsistency Detected Setting Module's Hierarchy Name.\n");
      continue;
    }
    sub.hierarchyname = f.parent + "/" + sub.instancename;
    stack.push_back({s, sub.hierarchyname, 0});
  }
}

void set_topmodule_hierarchyname(int step) {
  DesignStep& d = design[step];
  if (d.modules.valid(d.topmodule)) d.modules[d.topmodule].hierarchyname = d.modules.name(d.topmodule);
}
