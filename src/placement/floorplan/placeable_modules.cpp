#include "placement/floorplan/placeable_modules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "netlist/module_table.h"
#include "netlist/side_table.h"
#include "shell/messages.h"

per_flow_step<int> plmodulesexist{};
per_flow_step<int> plmoduleareas{};
per_flow_step<int> plmodulehierarchynames{};
per_flow_step<int> plphysicalcontainers{};
per_flow_step<double> topmodulearea{};
double coreutilisation = 0.7;
lefsites_record plsite;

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

double libcell_area(hashref cell) {
  const libcell_record* c = get_libcell(cell.bucket, cell.slot);
  return c ? c->width * c->height : 0.0;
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

void clear_plmodules(int step) {
  pltables()[step].clear();
  plmodulesexist[step] = plmoduleareas[step] = plmodulehierarchynames[step] = plphysicalcontainers[step] = 0;
  topmodulearea[step] = 0.0;
}

void set_placement_site() {
  double w = 0, h = 0;
  if (lefsite_getsite(plsitename.c_str(), &w, &h)) {
    plsite = {plsitename, w, h};
  } else {
    print_warning("WARNING: Unable to find Site %s in Declared LEF Sites!\n", plsitename.c_str());
    if (library.lefsites.empty()) {
      print_error("ERROR: No Sites Declared. Cannot Set Placement Site!\n");
      return;
    }
    plsite = library.lefsites.front();
    print_warning("WARNING: Using Default Declared LEF Site %s\n", plsite.name.c_str());
  }
  print_info("INFO: Placement Site Successfully Set to %s (%.3f x %.3f)\n", plsite.name.c_str(), plsite.width,
             plsite.height);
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
  if (!plmodulesexist[step]) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Extract Module Areas.\n");
    return;
  }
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
  // hierarchy depth bounds the number of passes.
  bool changed = true;
  while (changed) {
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
  if (!plmodulesexist[step]) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Copy Hierarchy Names.\n");
    return -1;
  }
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
    const std::string& top = d.modules.name(d.topmodule);
    pl[d.topmodule].globalhierarchyname = top + "/";
    d.modules[d.topmodule].hierarchyname = top;
  }
  plmodulehierarchynames[step] = 1;
  return 0;
}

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
  PlTable& pl = pltables()[step];
  // Indices, not iterators: the walk inserts into the table it walks (and meets the
  // containers it made, which have no submodules).
  for (uint64_t b = 0; b <= modules.bucketcount(); ++b) {
    for (int s = 0; s < modules.depth(b); ++s) {
      const hashref r{b, s};
      if (!modules.valid(r)) continue;
      const std::string name = modules.name(r);
      printf("Module: %s\n", name.c_str());
      const std::string global = pl[r].globalhierarchyname;
      printf("Global Hierarchy Name: %s\n", global.empty() ? "-" : global.c_str());
      const hashref_list& subs = modules[r].submodules;
      if (subs.empty()) continue;
      printf("Module Submodules: ");
      double remaining = pl[r].area;
      for (size_t i = 0; i < subs.size(); ++i) {
        printf("%s%s", modules.name(subs[i]).c_str(), i + 1 < subs.size() ? ", " : ".\n");
        remaining -= pl[subs[i]].area;
      }
      if ((remaining <= 0.0 && r != d.topmodule) || global.empty()) continue;
      hashref container;
      if (insert_module(step, global, container) != 0) {
        print_error("ERROR: Cannot Create Physical Container %s, as a Module with the same name exists!\n",
                    global.c_str());
        continue;
      }
      modules[container].physicalcontainer = 1;
      plmodule_record& c = pl[container];
      c = plmodule_record{};
      c.placeable = 1;
      c.floorplanmodule = pl[r].floorplanmodule;
      c.area = std::max(remaining, 0.001);
      insert_submodule_to_module(step, name, container);
    }
  }
  plphysicalcontainers[step] = 1;
  print_info("INFO: Physical Container Creation Complete.\n");
}

void prepare_placeable_modules(int step) {
  set_placement_site();
  init_plmodules(step, modulenum(step));
  create_plmodules(step);
  cell_area_report(step);
  extract_module_areas(step);
  copy_hierarchynames_to_globalhierarchy_names(step);
  create_physicalcontainer_modules(step);
}
