#include "placement/anchor_snapshots.h"

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlclusters.h"
#include "placement/quadratic/qp_index.h"

void take_anchor_snapshot(anchor_snapshot& s, int step) {
  s.step = step;
  s.components = std::make_unique<SideTable<placement_position>>(SideTableKind::Component, placement_position{}, step);
  s.components->build_like(design[step].components, step);
  design[step].components.for_each([&](hashref c, auto& e) {
    (*s.components)[c] = placement_position{e.rec.x, e.rec.y};
  });
  const auto& all = mlclusters[step];
  s.mlclusters.resize(all.size());
  for (size_t m = 0; m < all.size(); ++m) s.mlclusters[m] = placement_position{all[m].x, all[m].y};
  s.groups.assign(level0cellgrouplist.size(), placement_position{});
  for (size_t k = 0; k < s.groups.size(); ++k)
    if (const cellgroup_record* g = level0_group_record(k, step))
      s.groups[k] = placement_position{g->originx, double(g->originy)};
}

void restore_anchor_snapshot(const anchor_snapshot& s) {
  if (s.components)
    design[s.step].components.for_each([&](hashref c, auto& e) {
      e.rec.x = (*s.components)[c].x;
      e.rec.y = (*s.components)[c].y;
    });
  auto& all = mlclusters[s.step];
  for (size_t m = 0; m < all.size() && m < s.mlclusters.size(); ++m) {
    all[m].x = s.mlclusters[m].x;
    all[m].y = s.mlclusters[m].y;
  }
  for (size_t k = 0; k < s.groups.size(); ++k)
    if (cellgroup_record* g = level0_group_record(k, s.step)) {
      g->originx = s.groups[k].x;
      g->originy = int(s.groups[k].y);
    }
}
