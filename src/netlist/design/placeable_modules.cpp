#include "netlist/design/placeable_modules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "netlist/design/physical_containers.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/side_table.h"
#include "shell/messages.h"

per_flow_step<int> plmodulesexist{};
per_flow_step<int> plmoduleareas{};
per_flow_step<int> plmodulehierarchynames{};
per_flow_step<int> plphysicalcontainers{};
per_flow_step<int> plmodulecellgroups{};
per_flow_step<int> plmodulecellgroupspreplacementBBs{};
uint64_t totalgroupedcells = 0;
per_flow_step<double> topmodulearea{};
double coreutilisation = 0.7;

namespace {
using PlTable = SideTable<plmodule_record>;

per_flow_step<PlTable>& pltables() {
  static per_flow_step<PlTable> tables{{PlTable(SideTableKind::Module, plmodule_record{}, 0),
                                        PlTable(SideTableKind::Module, plmodule_record{}, 1),
                                        PlTable(SideTableKind::Module, plmodule_record{}, 2),
                                        PlTable(SideTableKind::Module, plmodule_record{}, 3),
                                        PlTable(SideTableKind::Module, plmodule_record{}, 4),
                                        PlTable(SideTableKind::Module, plmodule_record{}, 5)}};
  return tables;
}

const int stepids[FLOWSTEPNUM] = {0, 1, 2, 3, 4, 5};

// A module added after the load (a physical container) deepens its bucket: the parallel
// tables follow.
void grow_module_side_tables(uint64_t b, int olddepth, int newdepth, void* context) {
  modulehash_resize_hashdepth_for_all_related_hash_tables(b, olddepth, newdepth, *static_cast<const int*>(context));
}

bool refuse_without_plmodules(int step, const char* what) {
  if (plmodulesexist[step]) return false;
  print_error("ERROR: Placeable Modules do not exist - %s\n", what);
  return true;
}
}  // namespace

uint64_t init_plmodules(int step, uint64_t count) {
  auto& modules = design[step].modules;
  modules.set_growth_hook(grow_module_side_tables, const_cast<int*>(&stepids[step]));
  pltables()[step].build_like(modules);
  (void)count;  // the table takes the module table's own shape, which was built with this count
  return modulenum(step);
}

void create_plmodules(int step) {
  PlTable& pl = pltables()[step];
  design[step].modules.for_each([&](hashref r, auto&) { pl[r].placeable = 1; });
  plmodulesexist[step] = 1;
}

bool plmodules_built(int step) { return pltables()[step].exists(); }

plmodule_record& plmodule(int step, hashref module) { return pltables()[step][module]; }

double plmodule_floorplan_area(int step, hashref module) {
  const plmodule_record& p = plmodule(step, module);
  return p.area / p.utilisation;
}

uint64_t get_total_cellgroups(int step) {
  uint64_t n = 0;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) { n += r.cellgroups.size(); });
  return n;
}

uint64_t get_total_level0_cellgroups(int step) {
  if (plmodulecellgroups[step] == 0) return 0;
  uint64_t n = 0;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) {
    for (const cellgroup_record& g : r.cellgroups) n += g.level == 0;
  });
  return n;
}

void clear_plmodules(int step) {
  pltables()[step].clear();
  plmodulesexist[step] = plmoduleareas[step] = plmodulehierarchynames[step] = plphysicalcontainers[step] = 0;
  plmodulecellgroups[step] = plmodulecellgroupspreplacementBBs[step] = 0;
  totalgroupedcells = 0;
  topmodulearea[step] = 0.0;
}

void cell_area_report(int step) {
  double total = 0.0;
  design[step].components.for_each([&](hashref, auto& sl) {
    if (!sl.rec.libcell.none()) total += libcell_area(sl.rec.libcell);
  });
  print_info("INFO: Total Standard Cell Area = %.3fum^2\n", total);
  topmodulearea[step] = total;
}

void extract_module_areas(int step) {
  if (refuse_without_plmodules(step, "Cannot Extract Module Areas.")) return;
  if (plmoduleareas[step]) {
    print_error("ERROR: Module Areas were Previously Computed - Nothing to do.\n");
    return;
  }
  DesignStep& d = design[step];
  PlTable& pl = pltables()[step];
  d.modules.for_each([&](hashref r, auto& sl) {
    double own = 0.0;
    for (hashref c : sl.rec.components) {
      if (!d.components.valid(c)) continue;
      const hashref cell = d.components[c].libcell;
      if (cell.none()) {
        print_error("ERROR: Cannot Identify Library Cell for Component %s!\n", d.components.name(c).c_str());
        continue;
      }
      own += libcell_area(cell);
    }
    pl[r].ownarea = own;
    pl[r].area = 0.0;
  });
  // Totals bubble up through the submodule lists until a pass changes nothing; the
  // hierarchy depth bounds the number of passes (and the bound stops a cyclic hierarchy,
  // which would grow its areas for ever).
  bool changed = true;
  size_t sweeps = 0;
  while (changed && sweeps++ <= d.modules.count()) {
    changed = false;
    d.modules.for_each([&](hashref r, auto& sl) {
      double area = pl[r].ownarea;
      for (hashref s : sl.rec.submodules)
        if (d.modules.valid(s)) area += pl[s].area;
      if (std::fabs(area - pl[r].area) > 0.001) {
        pl[r].area = area;
        changed = true;
      }
    });
  }
  if (d.modules.valid(d.topmodule) && pl[d.topmodule].area - topmodulearea[step] > 0.001)
    print_error("ERROR: Total Area Inconsistency - Please Check Netlist\n");
  else
    print_info("INFO: AREA VALIDATED OK\n");
  plmoduleareas[step] = 1;
}

int copy_hierarchynames_to_globalhierarchy_names(int step) {
  if (refuse_without_plmodules(step, "Cannot Copy Hierarchy Names.")) return -1;
  if (plmodulehierarchynames[step]) {
    print_error("ERROR: Global Hierarchy Names already exist in Memory.\n");
    return -1;
  }
  DesignStep& d = design[step];
  PlTable& pl = pltables()[step];
  d.modules.for_each([&](hashref r, auto& sl) {
    if (sl.rec.hierarchyname.empty()) return;
    if (!pl[r].globalhierarchyname.empty()) {
      print_error("ERROR: Placeable Module %s already contains annotated global hierarchy name.\n", sl.name.c_str());
      return;
    }
    pl[r].globalhierarchyname = sl.rec.hierarchyname + "/";
  });
  if (d.modules.valid(d.topmodule)) {
    const auto& top = d.modules.name(d.topmodule);
    pl[d.topmodule].globalhierarchyname = top + "/";
    d.modules[d.topmodule].hierarchyname = top;
  }
  plmodulehierarchynames[step] = 1;
  return 0;
}

int extract_globalhierarchy_names(int step) {
  if (refuse_without_plmodules(step, "Cannot Extract Global Hierarchy Name.")) return -1;
  if (plmodulehierarchynames[step]) {
    print_error("ERROR: Global Hierarchy Names already exist in Memory.\n");
    return -1;
  }
  DesignStep& d = design[step];
  PlTable& pl = pltables()[step];
  bool failed = false;
  d.modules.for_each([&](hashref r, auto& sl) {
    if (failed || sl.rec.ports.empty()) return;
    // The hierarchical names of the module's port gatepins.
    std::vector<std::string> names;
    for (const ModulePortEntry& p : sl.rec.ports) {
      hashref g = p.gatepin;
      if (!d.gatepins.valid(g) && !d.gatepins.find(sl.name + "/" + p.name, g)) continue;
      std::string h;
      if (get_gatepin_hierarchy_name(h, g, step) == 1) names.push_back(std::move(h));
    }
    if (names.empty()) return;
    std::string prefix = names.front();
    for (const std::string& n : names) {
      size_t k = 0;
      while (k < prefix.size() && k < n.size() && prefix[k] == n[k]) ++k;
      prefix.resize(k);
    }
    for (const std::string& n : names)
      if (n.compare(0, prefix.size(), prefix) != 0) {
        print_error("ERROR: Inconsistency in Global Hierachy Name - Cannot match prefix %s with gatepin %s.\n",
                    prefix.c_str(), n.c_str());
        failed = true;
        return;
      }
    print_info("INFO: Module %s - Global Hierarchy Name: %s\n", sl.name.c_str(), prefix.c_str());
    if (!pl[r].globalhierarchyname.empty()) {
      print_error("ERROR: Placeable Module %s already contains annotated global hierarchy name.\n", sl.name.c_str());
      return;
    }
    pl[r].globalhierarchyname = prefix;
  });
  if (failed) return -1;
  plmodulehierarchynames[step] = 1;
  return 0;
}

void store_coreutilisation_in_plmodules(int step) {
  PlTable& pl = pltables()[step];
  if (!pl.exists()) return;
  design[step].modules.for_each([&](hashref r, auto&) {
    if (pl[r].placeable) pl[r].utilisation = coreutilisation;
  });
}

void update_module_utilisations_down(hashref module, int step, double factor) {
  const DesignStep& d = design[step];
  PlTable& pl = pltables()[step];
  // Explicit stack: the whole subtree, whatever its flags.
  std::vector<hashref> stack{module};
  while (!stack.empty()) {
    const hashref m = stack.back();
    stack.pop_back();
    if (!d.modules.valid(m)) continue;
    pl[m].utilisation *= factor;
    for (hashref s : d.modules[m].submodules) stack.push_back(s);
  }
}

double update_module_utilisations_up(hashref module, int step) {
  const DesignStep& d = design[step];
  plmodule_record& p = pltables()[step][module];
  const double own = p.area / p.utilisation;
  const hashref_list& subs = d.modules[module].submodules;
  if (subs.empty()) return own;
  double sum = 0.0;
  for (hashref s : subs)
    if (d.modules.valid(s) && plmodule(step, s).floorplanmodule == 1) sum += update_module_utilisations_up(s, step);
  // Without a floorplan submodule there is nothing to share: the module keeps its own
  // utilisation and floorplan area.
  if (sum <= 0.0) return own;
  if (std::fabs(own - sum) > 0.001) {
    p.utilisation = p.area / sum;
    return sum;
  }
  return own;
}

int update_module_area_and_utilisation(hashref module, int step, double delta) {
  if (refuse_without_plmodules(step, "Cannot Extract Module Areas.")) return -1;
  const DesignStep& d = design[step];
  if (module.bucket > modulenum(step) || module.slot < 0 || module.slot >= d.modules.depth(module.bucket)) {
    print_error("ERROR: Module Hash %lu Depth %d Out of Bounds.\n", (unsigned long)module.bucket, module.slot);
    return -1;
  }
  PlTable& pl = pltables()[step];
  pl[module].ownarea += delta;
  hashref m = module;
  // A module whose rectangle is not laid out yet keeps its utilisation (nothing to divide by).
  bool utilisationknown = false;
  for (size_t guard = 0; guard <= d.modules.count(); ++guard) {
    plmodule_record& p = pl[m];
    p.area += delta;
    const double rect = p.width * p.height;
    utilisationknown = rect > 0.0;
    if (utilisationknown) p.utilisation = p.area / rect;
    hashref parent;
    if (get_submodule_parent_module(m, parent, step) != 1) break;
    m = parent;
  }
  topmodulearea[step] = pl[m].area;
  if (utilisationknown) coreutilisation = pl[m].utilisation;
  return 0;
}

void resize_module_area(hashref module, int step, double factor) { pltables()[step][module].area /= factor; }

void resize_module_areas(int step, double factor) {
  PlTable& pl = pltables()[step];
  if (!pl.exists()) return;
  design[step].modules.for_each([&](hashref r, auto&) {
    if (pl[r].placeable) pl[r].area /= factor;
  });
}

int is_transitive_submodule(hashref a, hashref b, int step) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(a)) return 0;
  std::vector<hashref> stack(d.modules[a].submodules.begin(), d.modules[a].submodules.end());
  std::reverse(stack.begin(), stack.end());
  // Depth first; a hierarchy is a tree, but a damaged one must not loop.
  size_t visits = 0;
  while (!stack.empty() && visits++ <= d.modules.count()) {
    const hashref m = stack.back();
    stack.pop_back();
    if (m == b) return 1;
    if (!d.modules.valid(m)) continue;
    const hashref_list& subs = d.modules[m].submodules;
    for (size_t i = subs.size(); i-- > 0;) stack.push_back(subs[i]);
  }
  return 0;
}

int get_submodule_parent_module(hashref module, hashref& parent, int step) {
  int found = -1;
  design[step].modules.for_each([&](hashref r, auto& sl) {
    if (found == 1) return;
    for (hashref s : sl.rec.submodules)
      if (s == module) {
        parent = r;
        found = 1;
        return;
      }
  });
  if (found != 1) parent = module;
  return found;
}

void get_module_all_objects_down(hashref module, std::vector<module_object>& objects, int step) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(module)) return;
  const ModuleRec& m = d.modules[module];
  for (hashref c : m.components) objects.push_back(module_object{c});
  for (hashref s : m.submodules) get_module_all_objects_down(s, objects, step);
}

void prepare_placeable_modules(int step) {
  set_placement_site();
  init_plmodules(step, modulenum(step));
  create_plmodules(step);
  cell_area_report(step);
  extract_module_areas(step);
  copy_hierarchynames_to_globalhierarchy_names(step);
  create_physicalcontainer_modules(step);
  tiers_after_design_load(step);
}
