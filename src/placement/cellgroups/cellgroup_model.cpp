#include "placement/cellgroups/cellgroup_model.h"

#include "netlist/design/blockages.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

int64_t groupsmaxsize = -1;
int64_t clustermaxsize = -1;
int groupsmaxlevel = 1000;
int growcellgroupstopatmodules = 1;
int growcellgroupsidenticalcells = 0;
int storecommoncomponents = 1;
int verifycellgroupcomponentsunique = 1;

RecordTable<cellgrouplookup_entry, ComponentRec> cellgrouplookuphash;
std::vector<hashref> commoncomponents;

namespace {

uint64_t generation = 1;

const libcell_record* member_cell(hashref component, int step) {
  const ComponentRec* c = design[step].components.find_record(component);
  if (!c || c->libcell.none()) return nullptr;
  return get_libcell(c->libcell.bucket, c->libcell.slot);
}

double groups_area(const std::vector<cellgroup_record>& groups, int step) {
  double area = 0;
  for (const cellgroup_record& g : groups)
    for (hashref m : g.members) {
      const libcell_record* cell = member_cell(m, step);
      if (!cell) {
        print_error("ERROR: Cannot Identify Library Cell for Component %s!\n", design[step].components.name(m).c_str());
        continue;
      }
      area += cell->width * cell->height;
    }
  return area;
}

}  // namespace

void cellgroups_changed() { ++generation; }
uint64_t cellgroups_generation() { return generation; }

void init_cellgrouplookuphash(int step) { cellgrouplookuphash.build_like(design[step].components); }

void append_plfixedcomponents_pldontclustercomponents_to_cellgrouplookuphash(int step) {
  if (!cellgrouplookuphash.exists()) {
    print_plain("ERROR: Component Cell Group Lookup does not exist - Cannot Append Fixed and Don't Cluster "
                "Components.\n");
    return;
  }
  for (const plfixedcomponents_record& f : plfixedcomponents[step])
    if (cellgrouplookuphash.has(f.component)) cellgrouplookuphash[f.component].modulebucket = CELLGROUP_EXCLUDED;
  for (hashref d : pldontclustercomponents[step])
    if (cellgrouplookuphash.has(d)) cellgrouplookuphash[d].modulebucket = CELLGROUP_EXCLUDED;
}

void append_module_cellgroups_to_cellgrouplookuphash(int step) {
  if (!cellgrouplookuphash.exists()) return;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g)
      for (uint64_t k = 0; k < r.cellgroups[g].members.size(); ++k)
        record_cellgroup_member(r.cellgroups[g].members[k], m, g, k);
  });
}

void clear_cellgrouplookuphash() { cellgrouplookuphash.clear(); }

bool cellgroup_component_is_free(hashref component) {
  return cellgrouplookuphash.exists() && cellgrouplookuphash[component].modulebucket == 0;
}

void record_cellgroup_member(hashref component, hashref module, uint64_t group, uint64_t member) {
  if (!cellgrouplookuphash.exists()) return;
  cellgrouplookup_entry& e = cellgrouplookuphash[component];
  e.modulebucket = module.bucket;
  e.moduleslot = module.slot;
  e.group = group;
  e.member = member;
}

void clear_commoncomponents() { std::vector<hashref>().swap(commoncomponents); }

void clear_module_cellgroups(int step) {
  if (!plmodules_built(step)) return;
  design[step].modules.for_each([&](hashref m, auto&) { std::vector<cellgroup_record>().swap(plmodule(step, m).cellgroups); });
  plmodulecellgroups[step] = 0;
  totalgroupedcells = 0;
  cellgroups_changed();
}

void clear_module_cellgroups_preplacementBBs(int step) {
  if (plmodules_built(step))
    design[step].modules.for_each(
        [&](hashref m, auto&) { std::vector<cellgroup_preplacementbb_record>().swap(plmodule(step, m).cellgrouppreplacementBBs); });
  plmodulecellgroupspreplacementBBs[step] = 0;
}

int64_t get_cellgroup_parent(uint64_t group, hashref module, int step) {
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  for (uint64_t g = 0; g < groups.size(); ++g)
    for (uint64_t r : groups[g].relatives)
      if (r == group) return int64_t(g);
  print_plain("ERROR: Could not Identify Parent of Group %lu.\n", (unsigned long)group);
  return -1;
}

int get_cellgroup_of_component(hashref component, hashref& module, uint64_t& group, uint64_t& member, int step) {
  int found = 0;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size() && !found; ++g)
      for (uint64_t k = 0; k < r.cellgroups[g].members.size(); ++k)
        if (r.cellgroups[g].members[k] == component) {
          module = m;
          group = g;
          member = k;
          found = 1;
          break;
        }
  });
  return found;
}

int get_cellgroup_by_cellgroup_name(const std::string& name, hashref& module, uint64_t& group, int step) {
  int found = 0;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size() && !found; ++g)
      if (r.cellgroups[g].name == name) {
        module = m;
        group = g;
        found = 1;
      }
  });
  return found;
}

int get_plmodule_and_group_by_name_groupid(const std::string& modulename, const std::string* groupname,
                                           uint64_t groupid, hashref& module, uint64_t& group, int step) {
  module = hashref{};
  hashref m;
  if (!plmodules_built(step) || !design[step].modules.find(modulename, m) || plmodule(step, m).placeable == 0)
    return 0;
  module = m;
  const std::vector<cellgroup_record>& groups = plmodule(step, m).cellgroups;
  if (groups.empty()) return 0;
  if (groupname) {
    for (uint64_t g = 0; g < groups.size(); ++g)
      if (groups[g].name == *groupname) {
        group = g;
        return 1;
      }
    return 0;
  }
  if (groupid >= groups.size()) return 0;
  group = groupid;
  return 1;
}

uint64_t get_cellgroups(hashref module, int step) {
  if (!plmodules_built(step)) return 0;
  const plmodule_record& r = plmodule(step, module);
  return r.placeable == 1 ? r.cellgroups.size() : 0;
}

uint64_t get_total_grouped_cells(int step) {
  uint64_t n = 0;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) {
    for (const cellgroup_record& g : r.cellgroups) n += g.members.size();
  });
  return n;
}

uint64_t get_total_level0_grouped_cells(int step) {
  uint64_t n = 0;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) {
    for (const cellgroup_record& g : r.cellgroups)
      if (g.level == 0) n += g.members.size();
  });
  return n;
}

namespace {

// 1 flip-flop, 0 not, -1 without a library cell (after its plain ERROR line).
int sequential(hashref component, int step) {
  const ComponentRec* c = design[step].components.find_record(component);
  if (!c || c->libcell.none()) {
    print_plain("ERROR: Cannot Identify Library Cell for Component %s!\n", design[step].components.name(component).c_str());
    return -1;
  }
  return get_libcell_name(c->libcell.bucket, c->libcell.slot).find(libffname) != std::string::npos;
}

}  // namespace

uint64_t get_plmodule_total_grouped_cells_down(hashref module, uint64_t& cells, int step) {
  uint64_t grouped = 0;
  if (plmodules_built(step) && plmodule(step, module).placeable == 1)
    for (const cellgroup_record& g : plmodule(step, module).cellgroups) grouped += g.members.size();
  const ModuleRec& rec = design[step].modules[module];
  cells = rec.components.size();
  for (hashref sub : rec.submodules) {
    uint64_t below = 0;
    grouped += get_plmodule_total_grouped_cells_down(sub, below, step);
    cells += below;
  }
  return grouped;
}

uint64_t get_plmodule_total_grouped_sequential_cells_down(hashref module, uint64_t& flipflops, int step) {
  flipflops = 0;
  uint64_t grouped = 0;
  if (plmodules_built(step) && plmodule(step, module).placeable == 1)
    for (const cellgroup_record& g : plmodule(step, module).cellgroups)
      for (hashref m : g.members) {
        const int ff = sequential(m, step);
        if (ff < 0) return 0;
        grouped += uint64_t(ff);
      }
  const ModuleRec& rec = design[step].modules[module];
  for (hashref c : rec.components) {
    const int ff = sequential(c, step);
    if (ff < 0) {
      flipflops = 0;
      return 0;
    }
    flipflops += uint64_t(ff);
  }
  for (hashref sub : rec.submodules) {
    uint64_t below = 0;
    grouped += get_plmodule_total_grouped_sequential_cells_down(sub, below, step);
    flipflops += below;
  }
  return grouped;
}

double get_cellgroups_area(hashref module, int step) {
  if (!plmodules_built(step)) return 0;
  const plmodule_record& r = plmodule(step, module);
  return r.placeable == 1 ? groups_area(r.cellgroups, step) : 0;
}

double get_total_cellgroups_area(int step) {
  double area = 0;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) { area += groups_area(r.cellgroups, step); });
  return area;
}

double cellgroup_ratio(double part, double whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

void print_grouped_cells_line(uint64_t grouped, int step) {
  const uint64_t total = componentnum(step);
  print_info("INFO: Total Cells = %lu, Total Grouped Cells = %lu, Grouped Cell Ratio = %2.f%%\n", (unsigned long)total,
             (unsigned long)grouped, cellgroup_ratio(double(grouped), double(total)));
}

void print_added_group_line(uint64_t size, int step) {
  const uint64_t total = componentnum(step);
  print_info("INFO: Added Group of Size %lu to Total Grouped Cells (+%lu). Total Cells = %lu, Total Grouped Cells = "
             "%lu, Grouped Cell Ratio = %2.f%%\n",
             (unsigned long)size, (unsigned long)size, (unsigned long)total, (unsigned long)totalgroupedcells,
             cellgroup_ratio(double(totalgroupedcells), double(total)));
}

void print_grouped_area_line(int step) {
  const double area = get_total_cellgroups_area(step);
  print_info("INFO: Top-Level Module Area = %.2fum^2, Total Grouped Cells Area = %.2fum^2, Grouped Cell Area Ratio = "
             "%2.f%%\n",
             topmodulearea[step], area, cellgroup_ratio(area, topmodulearea[step]));
}
