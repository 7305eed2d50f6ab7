#include "placement/global/cellgroup_origins.h"

#include <algorithm>
#include <utility>

#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/spreading_setup.h"
#include "placement/quadratic/qp_index.h"

int GPsetclustercomponentsatclustercentreforSTA = 0;
per_flow_step<std::vector<double>> clusterX;
per_flow_step<std::vector<int>> clusterY;

void set_cluster_members_at_block(uint64_t k, double x, double y, int step) {
  if (k >= level0cellgrouplist.size()) return;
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

void set_clusters_origin_from_KW2xy_vectors(int solver, int step) {
  if (solver < 1 || solver > 4) return;
  const uint64_t n = KW2_object_count(), c = totalindexedcomponents;
  if (kw2state->KW2xy.size() < 2 * n) return;
  const bool boxes = plmodulecellgroupspreplacementBBs[step] != 0;
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    const uint64_t q = c + k;
    double x = kw2state->KW2xy[q], y = kw2state->KW2xy[n + q];
    // The unspread size: the point the groups are read at adds the same half back.
    if (placementlocationreference == 1 && kw2state->KW2whoriginal.size() >= 2 * n) {
      x -= kw2state->KW2whoriginal[q] / 2;
      y -= kw2state->KW2whoriginal[n + q] / 2;
    }
    if (boxes) {
      const plmodule_record& m = plmodule(step, hashref{level0pmhashlist[k], level0pmhashdepthlist[k]});
      if (level0cellgrouplist[k] < m.cellgrouppreplacementBBs.size()) {
        x -= m.cellgrouppreplacementBBs[level0cellgrouplist[k]].x;
        y -= m.cellgrouppreplacementBBs[level0cellgrouplist[k]].y;
      }
    }
    set_cellgroup_cluster_corner(k, step, std::max(x, corexoffset[step]), y);
    if (GPsetclustercomponentsatclustercentreforSTA != 0)
      set_cluster_members_at_block(k, kw2state->KW2xy[q], kw2state->KW2xy[n + q], step);
  }
}

void save_clusters_origins(int step) {
  clusterX[step].assign(totalindexedgroups, 0.0);
  clusterY[step].assign(totalindexedgroups, 0);
  for (uint64_t k = 0; k < totalindexedgroups; ++k)
    if (const cellgroup_record* g = level0_group_record(k, step)) {
      clusterX[step][k] = g->originx;
      clusterY[step][k] = g->originy;
    }
}

void clear_clusters_origins(int step) {
  std::vector<double>().swap(clusterX[step]);
  std::vector<int>().swap(clusterY[step]);
}

namespace {

template <class F>
void for_each_grouped_module(int step, F&& f) {
  if (!plmodules_built(step)) return;
  design[step].modules.for_each([&](hashref m, auto&) {
    plmodule_record& r = plmodule(step, m);
    if (r.placeable == 1 && !r.cellgroups.empty()) f(r);
  });
}

// The groups below level-0 group `root` (its relatives, recursively), each once.
std::vector<uint64_t> descendant_groups(const plmodule_record& r, uint64_t root) {
  std::vector<uint64_t> out;
  walk_cluster_groups(r.cellgroups, root, [&](uint64_t g) {
    if (g != root) out.push_back(g);
    return false;
  });
  return out;
}

}  // namespace

void set_clusters_constraints_as_cluster_parameters(int step) {
  for_each_grouped_module(step, [](plmodule_record& r) {
    if (!r.cellgroupconstraints) r.cellgroupconstraints.emplace();
    r.cellgroupconstraints->resize(r.cellgroups.size());
    for (size_t g = 0; g < r.cellgroups.size(); ++g) {
      const cellgroup_record& group = r.cellgroups[g];
      cellgroup_constraint_record& c = (*r.cellgroupconstraints)[g];
      c.rckind = 1;
      c.rlow = c.rhigh = group.rows;
      c.clow = c.chigh = group.columns;
      c.originxkind = 1;
      c.originxlow = c.originxhigh = std::max(0.0, group.originx);
      c.originykind = 1;
      c.originylow = c.originyhigh = group.originy;
      c.xstridekind = 1;
      c.xstridelow = c.xstridehigh = group.xstride;
      c.ystridekind = 1;
      c.ystridelow = c.ystridehigh = group.ystride;
    }
  });
}

namespace {

// Moves the descendants of each listed level-0 group by the group's present origin less its
// frozen one. All are checked before any moves, so that one group without fixed origin
// constraints or a valid organisation leaves every group alone.
void shift_descendants(const std::vector<std::pair<plmodule_record*, size_t>>& groups) {
  if (incrementalclusters != 1 || groups.empty()) return;
  for (const auto& [r, g] : groups) {
    const cellgroup_record& group = r->cellgroups[g];
    const cellgroup_constraint_record* c =
        r->cellgroupconstraints && g < r->cellgroupconstraints->size() ? &(*r->cellgroupconstraints)[g] : nullptr;
    if (!c || c->originxkind != 1 || c->originykind != 1 || group.rows <= 0 || group.columns <= 0) return;
  }
  for (const auto& [r, g] : groups) {
    const cellgroup_record& group = r->cellgroups[g];
    const cellgroup_constraint_record& c = (*r->cellgroupconstraints)[g];
    const double dx = group.originx - c.originxlow;
    const int drows = group.originy - c.originylow;
    if (dx == 0 && drows == 0) continue;
    for (uint64_t d : descendant_groups(*r, g)) {
      r->cellgroups[d].originx += dx;
      r->cellgroups[d].originy += drows;
    }
  }
}

}  // namespace

void shift_clusters_relative_groups_origins(int step) {
  std::vector<std::pair<plmodule_record*, size_t>> groups;
  for_each_grouped_module(step, [&](plmodule_record& r) {
    for (size_t g = 0; g < r.cellgroups.size(); ++g)
      if (r.cellgroups[g].level == 0) groups.emplace_back(&r, g);
  });
  shift_descendants(groups);
}

void shift_clusters_relative_groups_origins_mlclusters(int step, const std::vector<uint64_t>& clusters) {
  std::vector<std::pair<plmodule_record*, size_t>> groups;
  for (uint64_t k : clusters) {
    if (k >= level0cellgrouplist.size()) continue;
    plmodule_record& r = plmodule(step, hashref{level0pmhashlist[k], level0pmhashdepthlist[k]});
    if (level0cellgrouplist[k] < r.cellgroups.size()) groups.emplace_back(&r, size_t(level0cellgrouplist[k]));
  }
  shift_descendants(groups);
}
