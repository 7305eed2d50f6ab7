#include "placement/global/cellgroup_origins.h"

#include <algorithm>

#include "io/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/floorplan/placeable_modules.h"
#include "placement/global/spreading_setup.h"
#include "placement/placement_positions.h"
#include "placement/quadratic/qp_index.h"

int GPsetclustercomponentsatclustercentreforSTA = 0;
per_flow_step<std::vector<double>> clusterX;
per_flow_step<std::vector<int>> clusterY;

namespace {

const cellgroup_record* level0_group(uint64_t k, int step) {
  if (k >= level0cellgrouplist.size()) return nullptr;
  plmodule_record& m = plmodule(step, hashref{level0pmhashlist[k], level0pmhashdepthlist[k]});
  return level0cellgrouplist[k] < m.cellgroups.size() ? &m.cellgroups[level0cellgrouplist[k]] : nullptr;
}

void members_at_block(uint64_t k, double x, double y, int step) {
  const hashref module{level0pmhashlist[k], level0pmhashdepthlist[k]};
  std::vector<hashref> cells;
  get_cluster_cells(level0cellgrouplist[k], module, cells, step);
  for (hashref m : cells) {
    if (!design[step].components.valid(m)) continue;
    ComponentRec& c = design[step].components[m];
    double w = 0, h = 0;
    if (const libcell_record* cell = c.libcell.none() ? nullptr : get_libcell(c.libcell.bucket, c.libcell.slot))
      w = cell->width, h = cell->height;
    c.x = placementlocationreference == 1 ? x - w / 2 : x;
    c.y = placementlocationreference == 1 ? y - h / 2 : y;
  }
}

}  // namespace

void set_clusters_origin_from_KW2xy_vectors(int solver, int step) {
  if (solver < 1 || solver > 4) return;
  const uint64_t n = KW2_object_count(), c = totalindexedcomponents;
  if (KW2xy.size() < 2 * n) return;
  const bool boxes = plmodulecellgroupspreplacementBBs[step] != 0;
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    const uint64_t q = c + k;
    double x = KW2xy[q], y = KW2xy[n + q];
    // The unspread size: the point the groups are read at adds the same half back.
    if (placementlocationreference == 1 && KW2whoriginal.size() >= 2 * n) {
      x -= KW2whoriginal[q] / 2;
      y -= KW2whoriginal[n + q] / 2;
    }
    if (boxes) {
      const plmodule_record& m = plmodule(step, hashref{level0pmhashlist[k], level0pmhashdepthlist[k]});
      if (level0cellgrouplist[k] < m.cellgrouppreplacementBBs.size()) {
        x -= m.cellgrouppreplacementBBs[level0cellgrouplist[k]].x;
        y -= m.cellgrouppreplacementBBs[level0cellgrouplist[k]].y;
      }
    }
    set_cellgroup_cluster_corner(k, step, std::max(x, corexoffset[step]), y);
    if (GPsetclustercomponentsatclustercentreforSTA != 0) members_at_block(k, KW2xy[q], KW2xy[n + q], step);
  }
}

void save_clusters_origins(int step) {
  clusterX[step].assign(totalindexedgroups, 0.0);
  clusterY[step].assign(totalindexedgroups, 0);
  for (uint64_t k = 0; k < totalindexedgroups; ++k)
    if (const cellgroup_record* g = level0_group(k, step)) {
      clusterX[step][k] = g->originx;
      clusterY[step][k] = g->originy;
    }
}

void clear_clusters_origins(int step) {
  std::vector<double>().swap(clusterX[step]);
  std::vector<int>().swap(clusterY[step]);
}
