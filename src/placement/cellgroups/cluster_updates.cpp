#include "placement/cellgroups/cluster_updates.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

// The group, then every group below it depth first; f returns false to stop the walk, and the
// walk returns false when it was stopped.
template <class F>
bool walk_cluster(std::vector<cellgroup_record>& groups, uint64_t group, F&& f, size_t depth = 0) {
  // A relative list that names an ancestor would loop: no cluster is deeper than its groups.
  if (group >= groups.size() || depth > groups.size()) return true;
  if (!f(group, groups[group])) return false;
  for (size_t i = 0; i < groups[group].relatives.size(); ++i)
    if (!walk_cluster(groups, groups[group].relatives[i], f, depth + 1)) return false;
  return true;
}

std::vector<cellgroup_record>& module_groups(hashref module, int fs) { return plmodule(fs, module).cellgroups; }

double group_widest(const cellgroup_record& g, int fs) {
  double h = 0;
  return cellgroup_column_width(g, h, fs);
}

double extent(double Wg, double originx, int C, double xstride, double Wt) {
  return double(C) * Wg + originx + double(C - 1) * (xstride - Wt);
}

// The row above the last row of R rows a stride apart from originy: in 64 bits, so that no
// organisation wraps round into the box.
int64_t top_row(int64_t originy, int R, int ystride) { return originy + int64_t(R) * ystride; }

int fits_at_root_origin(hashref module, uint64_t group, int originy, int rowsinbox, double originx,
                        double boxwidth, double xstride, double Wt, int R, int C, int ystride, int fs) {
  std::vector<cellgroup_record>& groups = module_groups(module, fs);
  if (group >= groups.size()) return 0;
  if (extent(group_widest(groups[group], fs), originx, C, xstride, Wt) > boxwidth) return 0;
  if (top_row(originy, R, ystride) > rowsinbox) return 0;
  bool root = true;
  return walk_cluster(groups, group, [&](uint64_t, cellgroup_record& g) {
           if (root) {
             root = false;
             return true;
           }
           return extent(group_widest(g, fs), originx, C, xstride, Wt) <= boxwidth;
         })
             ? 1
             : 0;
}

}  // namespace

int check_cluster_RC_organisation_is_valid(hashref module, uint64_t group, int R, int C, int fs) {
  std::vector<cellgroup_record>& groups = module_groups(module, fs);
  if (group >= groups.size()) return 0;
  return walk_cluster(groups, group, [&](uint64_t, cellgroup_record& g) { return g.rows == R && g.columns == C; })
             ? 1
             : 0;
}

int check_cluster_xystrides_update(hashref module, uint64_t group, int originy, int, int rowsinbox, double originx,
                                   double, double boxwidth, double xstride, double Wt, int R, int C, int ystride,
                                   int fs) {
  return fits_at_root_origin(module, group, originy, rowsinbox, originx, boxwidth, xstride, Wt, R, C, ystride, fs);
}

int check_cluster_RC_update(hashref module, uint64_t group, int originy, int, int rowsinbox, double originx, double,
                            double boxwidth, double xstride, double Wt, int R, int C, int ystride, int fs) {
  return fits_at_root_origin(module, group, originy, rowsinbox, originx, boxwidth, xstride, Wt, R, C, ystride, fs);
}

void update_cluster_xystrides(hashref module, uint64_t group, int ystride, int fs, double xstride) {
  walk_cluster(module_groups(module, fs), group, [&](uint64_t k, cellgroup_record& g) {
    if (activeundolog) activeundolog->note_group(module, k, fs);
    g.xstride = xstride;
    g.ystride = ystride;
    return true;
  });
}

void update_cluster_RC(hashref module, uint64_t group, int R, int C, int fs) {
  walk_cluster(module_groups(module, fs), group, [&](uint64_t k, cellgroup_record& g) {
    if (activeundolog) activeundolog->note_group(module, k, fs);
    g.rows = R;
    g.columns = C;
    return true;
  });
}

void update_cluster_swap_cells(hashref module, uint64_t group, uint64_t a, uint64_t b, int fs) {
  walk_cluster(module_groups(module, fs), group, [&](uint64_t k, cellgroup_record& g) {
    if (activeundolog) activeundolog->note_group(module, k, fs);
    if (a < g.members.size() && b < g.members.size()) std::swap(g.members[a], g.members[b]);
    return true;
  });
}

int check_cluster_origin_update(hashref module, uint64_t group, int oldoriginy, int neworiginy, int,
                                double oldoriginx, double neworiginx, double, double boxwidth, double xstride,
                                double Wt, int rowsinbox, int R, int C, int ystride, int fs) {
  plmodule_record& r = plmodule(fs, module);
  const bool boxes = !r.cellgrouppreplacementBBs.empty();
  const double sh = plsite.height > 0 ? plsite.height : 1;
  return walk_cluster(r.cellgroups, group, [&](uint64_t g, cellgroup_record& c) {
           if (c.level == 0) {
             double right = 0;
             double top = 0;
             if (boxes && g < r.cellgrouppreplacementBBs.size()) {
               const cellgroup_preplacementbb_record& pb = r.cellgrouppreplacementBBs[g];
               right = neworiginx + pb.x + pb.width;
               top = std::trunc(double(neworiginy) + pb.y / sh + pb.height / sh);
             } else {
               right = extent(group_widest(c, fs), neworiginx, C, xstride, Wt);
               top = double(top_row(neworiginy, R, ystride));
             }
             return !(right > boxwidth || top > rowsinbox);
           }
           if (boxes) return true;
           const double x = c.originx - oldoriginx + neworiginx;
           const int64_t y = int64_t(c.originy) - oldoriginy + neworiginy;
           return !(x < 0 || y < 0 || extent(group_widest(c, fs), x, C, xstride, Wt) > boxwidth ||
                    top_row(y, R, ystride) > rowsinbox);
         })
             ? 1
             : 0;
}

void update_cluster_origin(hashref module, uint64_t group, int oldoriginy, int neworiginy, int, double oldoriginx,
                           double neworiginx, double, double, double, double, int, int, int, int, int fs) {
  walk_cluster(module_groups(module, fs), group, [&](uint64_t k, cellgroup_record& c) {
    if (activeundolog) activeundolog->note_group(module, k, fs);
    if (c.level == 0) {
      c.originx = neworiginx;
      c.originy = neworiginy;
    } else {
      c.originx = c.originx - oldoriginx + neworiginx;
      c.originy = c.originy + (neworiginy - oldoriginy);
    }
    return true;
  });
}

void set_clusters_origin_from_cluster_tree_centroid(int fs) {
  const uint64_t n = totalindexedgroups;
  const double sh = plsite.height > 0 ? plsite.height : 1;
  for (uint64_t k = 0; k < n && k < level0cellgrouplist.size(); ++k) {
    const hashref module{level0pmhashlist[k], level0pmhashdepthlist[k]};
    const uint64_t root = level0cellgrouplist[k];
    std::vector<cellgroup_record>& groups = module_groups(module, fs);
    if (root >= groups.size()) continue;
    double cx = 0, cy = 0;
    get_cluster_tree_centroid(root, module, cx, cy, fs);
    reset_cluster_cccomponenthash_placed_flag(module, root, fs);
    const double w = k < sclusterWH.size() ? sclusterWH[k] : 0;
    const double h = n + k < sclusterWH.size() ? sclusterWH[n + k] : 0;
    double x = cx, y = cy;
    if (placementlocationreference == 1) {
      x = cx - w / 2;
      y = cy - h / 2;
    }
    // The right (top) edge rule wins over the left (bottom) one: tested on the unclamped value.
    const double ux = x, uy = y;
    if (x < corexoffset[fs]) x = corexoffset[fs];
    if (ux + w > corexoffset[fs] + coreareax[fs]) x = corexoffset[fs] + coreareax[fs] - w;
    if (y < coreyoffset[fs]) y = coreyoffset[fs];
    if (uy + h > coreyoffset[fs] + coreareay[fs]) y = coreyoffset[fs] + coreareay[fs] - h;
    plmodule_record& r = plmodule(fs, module);
    if (plmodulecellgroupspreplacementBBs[fs] == 1 && root < r.cellgrouppreplacementBBs.size()) {
      x -= r.cellgrouppreplacementBBs[root].x;
      y -= r.cellgrouppreplacementBBs[root].y;
    }
    groups[root].originx = std::max(0.0, x - corexoffset[fs]);
    groups[root].originy = int(std::round((y - coreyoffset[fs]) / sh));
  }
}

void init_module_cellgroups_preplacementBBs(int fs) {
  bool refused = false;
  for_each_placeable_module(fs, [&](hashref, plmodule_record& r) {
    if (refused) return;
    if (!r.cellgrouppreplacementBBs.empty()) {
      print_error("ERROR: Cell Group Pre-Placement BBs already exist.\n");
      refused = true;
      return;
    }
    r.cellgrouppreplacementBBs.assign(r.cellgroups.size(), cellgroup_preplacementbb_record{});
  });
}
