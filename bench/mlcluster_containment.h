// How many mlclusters and components of flow step 0 lie outside their parent mlcluster's box:
// a multi-level placement keeps every member inside it.
#pragma once

#include <cstdint>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlclusters.h"

inline uint64_t members_outside_parents() {
  uint64_t bad = 0;
  const auto& all = mlclusters[0];
  auto in = [](double x, double y, double w, double h, const mlclusters_record& p) {
    return x >= p.x - 1e-6 && y >= p.y - 1e-6 && x + w <= p.x + p.width + 1e-6 && y + h <= p.y + p.height + 1e-6;
  };
  for (const mlclusters_record& r : all) {
    for (uint64_t m : r.mlmembers) bad += !in(all[m].x, all[m].y, all[m].width, all[m].height, r);
    for (hashref c : r.members) {
      const ComponentRec& rec = design[0].components[c];
      const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
      bad += !in(rec.x, rec.y, cell->width, cell->height, r);
    }
  }
  return bad;
}
