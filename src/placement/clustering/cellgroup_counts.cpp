#include "placement/clustering/cellgroup_counts.h"

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"

namespace {

template <class F>
uint64_t sum_groups(int fs, F&& f) {
  uint64_t n = 0;
  if (!plmodules_built(fs) || !plmodulecellgroups[fs]) return 0;
  design[fs].modules.for_each([&](hashref m, auto&) {
    for (const cellgroup_record& g : plmodule(fs, m).cellgroups) n += f(g);
  });
  return n;
}

}  // namespace

uint64_t mlcount_grouped_cells(int fs) {
  return sum_groups(fs, [](const cellgroup_record& g) { return uint64_t(g.members.size()); });
}

uint64_t mlcount_cellgroups(int fs) {
  return sum_groups(fs, [](const cellgroup_record&) { return uint64_t(1); });
}

uint64_t mlcount_level0_cellgroups(int fs) {
  return sum_groups(fs, [](const cellgroup_record& g) { return uint64_t(g.level == 0); });
}
