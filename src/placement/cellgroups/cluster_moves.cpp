#include "placement/cellgroups/cluster_moves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_swaps.h"
#include "placement/cellgroups/cluster_phase1.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_shape.h"
#include "placement/cellgroups/cluster_updates.h"
#include "shell/messages.h"

namespace {

constexpr double kSameOrigin = 0.0009765625;  // 2^-10

double snap(double x) { return plsite.width > 0 ? plsite.width * std::round(x / plsite.width) : x; }

// The frame of a module and the figures of one cluster, read at the start of every move.
struct cluster_view {
  hashref module;
  uint64_t group = 0;
  cellgroup_record* g = nullptr;
  const cellgroup_constraint_record* k = nullptr;
  group_placement_params p;  // box, shape and the group's own origin
  int rowsinbox = 0;
  double Wt = 0;  // the cluster's widest cell
  double gw = 0;  // the group's own widest cell
  uint64_t n = 0;
  double gap() const { return p.xstride - Wt; }
};

bool view_of(hashref module, uint64_t group, int fs, cluster_view& v) {
  if (!plmodules_built(fs)) return false;
  plmodule_record& r = plmodule(fs, module);
  if (group >= r.cellgroups.size()) return false;
  v.module = module;
  v.group = group;
  v.g = &r.cellgroups[group];
  static const cellgroup_constraint_record none{};
  v.k = r.cellgroupconstraints && group < r.cellgroupconstraints->size() ? &(*r.cellgroupconstraints)[group] : &none;
  v.p = stored_group_placement_params(module, group, fs);
  int boxrow = 0;
  double boxx = 0, boxwidth = 0;
  get_cellgroup_container_box(module, fs, boxrow, boxx, boxwidth, v.rowsinbox);
  double h = 0, average = 0;
  uint64_t size = 0;
  v.Wt = get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(group, module, h, average, size,
                                                                                   fs);
  v.gw = cellgroup_column_width(*v.g, h, fs);
  v.n = v.g->members.size();
  return true;
}

void warn_row_height(const cluster_view& v, int fs) {
  print_warning("WARNING: Row Height requirement for BB of Module %s calculated as less than 1 Row, Forcing Row "
                "Height to 1.\n",
                design[fs].modules.name(v.module).c_str());
}

template <class F>
void for_each_cluster_group(std::vector<cellgroup_record>& groups, uint64_t group, F&& f, size_t depth = 0) {
  if (group >= groups.size() || depth > groups.size()) return;
  f(group);
  const std::vector<uint64_t> relatives = groups[group].relatives;
  for (uint64_t r : relatives) for_each_cluster_group(groups, r, f, depth + 1);
}

// The group's placement with the cluster's shape and the group's own stored origin.
group_placement_params own(const group_placement_params& shape, const cellgroup_record& g, bool root,
                           const group_placement_params& rootp) {
  group_placement_params q = shape;
  q.originx = root ? rootp.originx : g.originx;
  q.originy = root ? rootp.originy : g.originy;
  return q;
}

// Moves the cluster's origin from the stored one to (x, y), tested against the box first.
bool box_origin_update(const cluster_view& v, int y, double x, int fs) {
  return check_cluster_origin_update(v.module, v.group, v.p.originy, y, v.p.boxrow, v.p.originx, x, v.p.boxx,
                                     v.p.boxwidth, v.p.xstride, v.Wt, v.rowsinbox, v.p.R, v.p.C, v.p.ystride,
                                     fs) == 1;
}

void store_origin(cluster_view& v, int y, double x, int fs) {
  update_cluster_origin(v.module, v.group, v.p.originy, y, v.p.boxrow, v.p.originx, x, v.p.boxx, v.p.boxwidth,
                        v.p.xstride, v.Wt, v.rowsinbox, v.p.R, v.p.C, v.p.ystride, fs);
  v.p.originx = x;
  v.p.originy = y;
}

// The present shape and origin, as the group now stores them.
group_placement_params stored(const cluster_view& v, int fs) { return stored_group_placement_params(v.module, v.group, fs); }

bool place_cluster_if_it_fits(hashref module, uint64_t group, const group_placement_params& p, int fs);

// Tests the cluster at its stored shape and origin and places it when it fits: the test's own
// placement kept, not taken out and made again.
bool place_if_valid(const cluster_view& v, int fs) {
  return place_cluster_if_it_fits(v.module, v.group, stored(v, fs), fs);
}

}  // namespace

void place_cluster(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  for_each_cluster_group(groups, group, [&](uint64_t g) {
    place_group(module, g, own(p, groups[g], g == group, p), fs);
  });
}

namespace {

// Tests the cluster group by group, placing each group that fits so that later groups are
// tested against its cells; a cluster that fits stays placed as place_cluster places it, one
// that does not has its tried groups taken out again, last first, which gives back the rows as
// they were.
bool place_cluster_if_it_fits(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  std::vector<std::pair<uint64_t, group_placement_params>> tried;
  bool valid = true;
  for_each_cluster_group(groups, group, [&](uint64_t g) {
    if (!valid) return;
    const group_placement_params q = own(p, groups[g], g == group, p);
    if (check_group_placement_is_valid(module, g, q, fs) != 1) {
      valid = false;
      return;
    }
    place_group(module, g, q, fs);
    tried.push_back({g, q});
  });
  if (!valid)
    for (auto it = tried.rbegin(); it != tried.rend(); ++it) unplace_group(module, it->first, it->second, fs);
  return valid;
}

}  // namespace

int check_cluster_placement_is_valid(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  if (!place_cluster_if_it_fits(module, group, p, fs)) return 0;
  std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  std::vector<uint64_t> placed;
  for_each_cluster_group(groups, group, [&](uint64_t g) { placed.push_back(g); });
  for (auto it = placed.rbegin(); it != placed.rend(); ++it)
    unplace_group(module, *it, own(p, groups[*it], *it == group, p), fs);
  return 1;
}

int move_cluster_to_origin(uint64_t group, hashref module, int originy, int fs, double originx) {
  cluster_view v;
  if (!view_of(module, group, fs, v)) return -1;
  const double x = snap(originx + v.p.boxx) - v.p.boxx;
  unplace_cluster(module, group, v.p, fs);
  if (!box_origin_update(v, originy, x, fs)) {
    print_error("ERROR: Cluster Move to Specified Origin Location is Invalid. BB Violation!\n");
    return -1;
  }
  store_origin(v, originy, x, fs);
  if (!place_if_valid(v, fs)) {
    print_error("ERROR: Cluster Move to Specified Origin Location is Invalid. Unable to Identify Valid Location for "
                "All Cluster Cells!\n");
    return -1;
  }
  return 0;
}

int move_cluster(uint64_t group, hashref module, int fs, int limit) {
  cluster_view v;
  if (!view_of(module, group, fs, v)) return -1;
  unplace_cluster(module, group, v.p, fs);
  const cellgroup_constraint_record& k = *v.k;
  auto give_up = []() {
    print_error("ERROR: Reached Iteration Limit During Cluster Move. Unable to Identify Valid Location for All Cluster "
                "Cells!\n");
    return -1;
  };
  for (int a = 0;; ++a) {
    print_info("INFO: Attempting Move of Cluster at Group %lu.\n", (unsigned long)(group + 1));
    if (a == limit - 1) return give_up();
    bool boxed = false;
    for (int p = 0; !boxed; ++p) {
      if (p == limit - 1) return give_up();
      const double f1 = double(rand() % 100) / 100.0, f2 = double(rand() % 100) / 100.0;
      double x = k.originxkind == 2   ? k.originxlow + (k.originxhigh - k.originxlow) * f1
                 : k.originxkind == 1 ? k.originxlow
                                      : (v.p.boxwidth - double(v.p.C - 1) * v.gap() - double(v.p.C) * v.gw) * f1;
      x = snap(x + v.p.boxx) - v.p.boxx;
      const int y = k.originykind == 2   ? int(k.originylow + (k.originyhigh - k.originylow) * f2)
                    : k.originykind == 1 ? k.originylow
                                         : int(double(v.rowsinbox) * f2);
      if (std::fabs(x - v.p.originx) < kSameOrigin && y == v.p.originy) {
        print_error("ERROR: Move Origin Identical to Current Origin. Move Rejected!\n");
        return -1;
      }
      if (double(v.p.C) * v.gw + x + double(v.p.C - 1) * v.gap() > v.p.boxwidth ||
          y + v.p.R * v.p.ystride > v.rowsinbox || x < 0 || y < 0)
        continue;
      boxed = true;
      if (!box_origin_update(v, y, x, fs)) break;
      store_origin(v, y, x, fs);
      if (place_if_valid(v, fs)) {
        print_info("INFO: Cluster at Group %lu Successfully Moved.\n", (unsigned long)(group + 1));
        return 0;
      }
    }
  }
}

int swap_clusters(uint64_t first, uint64_t second, hashref module, int fs, cluster_swap_refusal* refusal) {
  auto refuse = [&](cluster_swap_refusal why) {
    if (refusal) *refusal = why;
    return -1;
  };
  if (refusal) *refusal = cluster_swap_refusal::none;
  cluster_view a, b;
  if (!view_of(module, first, fs, a) || !view_of(module, second, fs, b)) return -1;
  unplace_cluster(module, first, a.p, fs);
  unplace_cluster(module, second, b.p, fs);
  print_info("INFO: Attempting Swap of Clusters at Groups %lu and %lu.\n", (unsigned long)(first + 1),
             (unsigned long)(second + 1));
  const double ax = a.p.originx, bx = b.p.originx;
  const int ay = a.p.originy, by = b.p.originy;
  const cellgroup_constraint_record &ka = *a.k, &kb = *b.k;
  struct test {
    bool fails;
    const char* message;
  };
  const test tests[] = {
      {ka.originxkind == 1 && std::fabs(ax - ka.originxlow) < kSameOrigin && std::fabs(bx - ax) >= kSameOrigin,
       "ERROR: First Level-0 Group is groupx Origin Fixed. Swap to different groupx Rejected!\n"},
      {ka.originxkind == 2 && (bx < ka.originxlow || bx > ka.originxhigh),
       "ERROR: First Level-0 Group groupx Origin Bounds Violated by Swap. Swap Rejected!\n"},
      {ka.originykind == 1 && ay == ka.originylow && by != ay,
       "ERROR: First Level-0 Group is groupy Origin Fixed. Swap to different groupy Rejected!\n"},
      {ka.originykind == 2 && (by < ka.originylow || by > ka.originyhigh),
       "ERROR: First Level-0 Group groupy Origin Bounds Violated by Swap. Swap Rejected!\n"},
      {kb.originxkind == 1 && std::fabs(bx - kb.originxlow) < kSameOrigin && std::fabs(ax - bx) >= kSameOrigin,
       "ERROR: Second Level-0 Group is groupx Origin Fixed. Swap Rejected!\n"},
      {kb.originxkind == 2 && (ax < kb.originxlow || ax > kb.originxhigh),
       "ERROR: Second Level-0 Group groupx Origin Bounds Violated by Swap. Swap Rejected!\n"},
      {kb.originykind == 1 && by == kb.originylow && ay != by,
       "ERROR: Second Level-0 Group is groupy Origin Fixed. Swap to different groupy Rejected!\n"},
      {kb.originykind == 2 && (ay < kb.originylow || ay > kb.originyhigh),
       "ERROR: Second Level-0 Group groupy Origin Bounds Violated by Swap. Swap Rejected!\n"},
  };
  for (const test& t : tests)
    if (t.fails) {
      print_error("%s", t.message);
      return -1;
    }
  if (!box_origin_update(a, by, bx, fs) || !box_origin_update(b, ay, ax, fs)) return refuse(cluster_swap_refusal::box);
  store_origin(a, by, bx, fs);
  store_origin(b, ay, ax, fs);
  if (!place_if_valid(a, fs) || !place_if_valid(b, fs)) return refuse(cluster_swap_refusal::overlap);
  print_info("INFO: Clusters at Groups %lu and %lu Swapped Successfully.\n", (unsigned long)(first + 1),
             (unsigned long)(second + 1));
  return 0;
}

int swap_two_cluster_cells(uint64_t group, hashref module, int given, uint64_t a, uint64_t b, int optimal, int fs) {
  cluster_view v;
  if (!view_of(module, group, fs, v)) return -1;
  if (v.rowsinbox == 0) warn_row_height(v, fs);
  if (v.n == 1) {
    print_info("INFO: Rejecting Clustered Cell Swap of Size 1 Group %lu.\n", (unsigned long)(group + 1));
    return -1;
  }
  if (v.n == 0) return -1;
  unplace_cluster(module, group, v.p, fs);
  print_info("INFO: Attempting Cell Swap of Cluster at Group %lu.\n", (unsigned long)(group + 1));
  uint64_t i = a, j = b;
  if (optimal) {
    uint64_t distance = 0;
    if (get_optimal_intra_cluster_swap(group, module, i, j, distance, fs) != 1) {
      print_error("ERROR: Cluster Cell Swap Failed. Cannot Obtain the Optimal Intra-Cluster Swap.\n");
      return -1;
    }
  } else if (!given) {
    do {
      i = uint64_t(rand()) % v.n;
      j = uint64_t(rand()) % v.n;
    } while (i == j);
  }
  if (i >= v.n || j >= v.n) return -1;
  update_cluster_swap_cells(module, group, i, j, fs);
  if (!place_if_valid(v, fs)) {
    print_error("ERROR: Cluster Cell Swap Failed. Unable to Identify Valid Location for All Cluster Cells!\n");
    return -1;
  }
  print_info("INFO: Cell Swap of Cluster at Group %lu Performed Successfully.\n", (unsigned long)(group + 1));
  return 0;
}

int swap_cluster_RC(uint64_t group, hashref module, int given, int a, int b, int columns, int fs, int limit) {
  cluster_view v;
  if (!view_of(module, group, fs, v)) return -1;
  if (v.rowsinbox == 0) warn_row_height(v, fs);
  if (v.n == 1) {
    print_info("INFO: Rejecting Clustered RC Swap of Size 1 Group %lu.\n", (unsigned long)(group + 1));
    return -1;
  }
  const int R = v.p.R, C = v.p.C;
  const int64_t n = int64_t(v.n);
  auto full_row = [&](int r) { return int64_t(r) * C + C - 1 < n; };
  auto full_column = [&](int c) { return int64_t(R - 1) * C + c < n; };
  int fullrows = 0, fullcolumns = 0;
  for (int r = 0; r < R; ++r) fullrows += full_row(r);
  for (int c = 0; c < C; ++c) fullcolumns += full_column(c);
  if (fullcolumns < 2 && fullrows < 2) {
    print_error("ERROR: No Row or Column Swaps Possible for Cluster\n");
    return -1;
  }
  unplace_cluster(module, group, v.p, fs);
  for (int k = 0;; ++k) {
    print_info("INFO: Attempting RC Swap of Cluster at Group %lu.\n", (unsigned long)(group + 1));
    if (k == limit - 1) {
      print_error("ERROR: Reached Iteration Limit During Cluster RC Swap. Unable to Identify Valid Location for All "
                  "Cluster Cells!\n");
      return -1;
    }
    bool swapcolumns = columns != 0;
    int L = a, M = b;
    if (!given) {
      if (R == 1)
        swapcolumns = true;
      else if (C == 1)
        swapcolumns = false;
      else if (fullrows >= 2 && fullcolumns >= 2)
        swapcolumns = rand() % 2 == 1;
      else
        swapcolumns = fullcolumns >= 2;
      const int lines = swapcolumns ? C : R;
      do {
        L = rand() % lines;
        M = rand() % lines;
      } while (L == M || !(swapcolumns ? full_column(L) && full_column(M) : full_row(L) && full_row(M)));
    }
    if (swapcolumns)
      for (int t = 0; t < R; ++t) update_cluster_swap_cells(module, group, uint64_t(L + t * C), uint64_t(M + t * C), fs);
    else
      for (int t = 0; t < C; ++t)
        update_cluster_swap_cells(module, group, uint64_t(L * C + t), uint64_t(M * C + t), fs);
    if (place_if_valid(v, fs)) {
      print_info("INFO: RC Swap of Cluster at Group %lu Performed Successfully.\n", (unsigned long)(group + 1));
      return 0;
    }
  }
}

namespace {

// The smallest count c with c x other >= n.
int64_t least_holding(int64_t n, int64_t other) { return other > 0 ? (n + other - 1) / other : n; }

}  // namespace

void restructured_shape(int64_t R, int64_t C, int64_t n, bool addcolumn, int64_t& r, int64_t& c) {
  if (addcolumn) {
    if ((R - 1) * (C + 1) >= n) {
      r = least_holding(n, C + 1);
      c = C + 1;
    } else {
      const int64_t cmin = least_holding(n, R - 1);
      if (R - 1 > 0 && (R - 1) * cmin - n < R * (C + 1) - n) {
        r = R - 1;
        c = cmin;
      } else {
        r = R;
        c = C + 1;
      }
    }
  } else {
    if ((R + 1) * (C - 1) >= n) {
      r = R + 1;
      c = least_holding(n, R + 1);
    } else {
      const int64_t rmin = least_holding(n, C - 1);
      if (C - 1 > 0 && rmin * (C - 1) - n < (R + 1) * C - n) {
        r = rmin;
        c = C - 1;
      } else {
        r = R + 1;
        c = C;
      }
    }
  }
}

int RC_restruct_cluster(uint64_t group, hashref module, int fs) {
  cluster_view v;
  if (!view_of(module, group, fs, v)) return -1;
  const int R = v.p.R, C = v.p.C;
  if (v.n == 1) {
    print_info("INFO: Rejecting (R x C) Restructuring of Size 1 Group %lu.\n", (unsigned long)(group + 1));
    return -1;
  }
  if (R == 1 && v.p.ystride == 0) {
    print_info("INFO: Rejecting (R x C) Restructuring of Single Row Group %lu, as its groupystride is zero.\n",
               (unsigned long)(group + 1));
    return -1;
  }
  if (C == 1 && v.Wt > v.p.xstride) {
    print_info("INFO: Rejecting (R x C) Restructuring of Single Column Group %lu, as groupxstride (%.3f) < "
               "maxcellwidth (%.3f).\n",
               (unsigned long)(group + 1), v.p.xstride, v.Wt);
    return -1;
  }
  unplace_cluster(module, group, v.p, fs);
  print_info("INFO: Attempting (R x C) Restructuring of Cluster at Group %lu.\n", (unsigned long)(group + 1));
  const bool firstrow = R >= 2 && C >= 2 ? rand() % 2 == 1 : R == 1;
  for (int t = 0; t < 2; ++t) {
    if (t == 1 && R == 1) {
      print_error("ERROR: Could not RC Restructure Single-Row Group.\n");
      return -1;
    }
    if (t == 1 && C == 1) {
      print_error("ERROR: Could not RC Restructure Single-Column Group.\n");
      return -1;
    }
    const bool addrow = t == 0 ? firstrow : !firstrow;
    int64_t r = 0, c = 0;
    restructured_shape(R, C, int64_t(v.n), !addrow, r, c);
    bool placed = false;
    if (r * c - int64_t(v.n) > c) {
      print_error("ERROR: R Violation for the New (R x C) Organisation.\n");
    } else if (double(c) * v.gw + v.p.originx + double(c - 1) * v.gap() < v.p.boxwidth &&
               v.p.ystride * r + v.p.originy < v.rowsinbox &&
               check_cluster_RC_update(module, group, v.p.originy, v.p.boxrow, v.rowsinbox, v.p.originx, v.p.boxx,
                                       v.p.boxwidth, v.p.xstride, v.Wt, int(r), int(c), v.p.ystride, fs) == 1) {
      update_cluster_RC(module, group, int(r), int(c), fs);
      placed = place_if_valid(v, fs);
    }
    if (placed) {
      print_info("INFO: Cluster at Group %lu Successfully (R x C) Restructured.\n", (unsigned long)(group + 1));
      return 0;
    }
    print_info("INFO: Attempting (R x C) Restructuring of Cluster at Group %lu.\n", (unsigned long)(group + 1));
  }
  print_error("ERROR: Reached Iteration Limit (2) During RC Restructuring. Unable to Identify Valid Location for All "
              "Cluster Cells!\n");
  return -1;
}

int compact_or_expand_cluster(uint64_t group, hashref module, int percentage, int expand, int fs, int limit,
                              int direction) {
  cluster_view v;
  if (!view_of(module, group, fs, v)) return -1;
  if (v.rowsinbox == 0) {
    warn_row_height(v, fs);
    v.rowsinbox = 1;
  }
  if (v.n == 1) {
    print_info("INFO: Rejecting Compaction of Size 1 Group %lu.\n", (unsigned long)(group + 1));
    return -1;
  }
  unplace_cluster(module, group, v.p, fs);
  const bool deterministic = limit == 0;
  if (deterministic) limit = 2;
  const int R = v.p.R, C = v.p.C;
  const double gap = v.gap();
  const int ystride = v.p.ystride;
  const cellgroup_constraint_record& k = *v.k;
  auto give_up = []() {
    print_error("ERROR: Reached Iteration Limit During Cluster Compaction/Expansion. Unable to Identify Valid "
                "Location for All Cluster Cells!\n");
    return -1;
  };
  for (int attempts = 0;;) {
    print_info("INFO: Attempting Compaction/Expansion of Cluster at Group %lu.\n", (unsigned long)(group + 1));
    if (++attempts == limit) return give_up();
    bool boxed = false;
    for (int proposals = 0; !boxed;) {
      if (++proposals == limit) return give_up();
      const int d = deterministic ? direction : rand() % 2;
      const int q = deterministic ? percentage : (percentage > 0 ? rand() % percentage : 0);
      const int qx = d == 0 ? q : 0, qy = d == 1 ? q : 0;
      double g = C > 1 ? (expand ? (100.0 + qx) : (100.0 - qx)) / 100.0 * gap : gap;
      int s = R > 1 ? int((expand ? (100.0 + qy) : (100.0 - qy)) / 100.0 * ystride) : ystride;
      if (k.xstridekind == 2 && !(k.xstridelow - v.Wt <= g && g <= k.xstridehigh - v.Wt)) {
        print_plain("DEBUG: Group groupxstride Bounds Violated by new Compaction/Expansion groupxstride. "
                    "Compaction/Expansion Rejected!\n");
        continue;
      }
      if (k.xstridekind == 1) g = k.xstridelow - v.Wt;
      g = snap(g);
      if (k.ystridekind == 2 && !(k.ystridelow <= s && s <= k.ystridehigh)) {
        print_plain("DEBUG: Group groupystride Bounds Violated by new Compaction/Expansion groupystride. "
                    "Compaction/Expansion Rejected!\n");
        continue;
      }
      if (k.ystridekind == 1) s = k.ystridelow;
      const bool outside = double(C) * v.gw + v.p.originx + double(C - 1) * g > v.p.boxwidth ||
                           int64_t(R) * s + v.p.originy > v.rowsinbox;
      const bool wrongway = expand ? ((d == 0 && g < gap) || (d == 1 && s < ystride))
                                   : ((d == 0 && g > gap) || (d == 1 && s > ystride));
      const bool degenerate = v.n >= 2 && ((R >= 2 && s <= 0) || (C >= 2 && g < 0));
      if (outside || wrongway || degenerate) continue;
      boxed = true;
      const double xstride = g + v.Wt;
      if (check_cluster_xystrides_update(module, group, v.p.originy, v.p.boxrow, v.rowsinbox, v.p.originx, v.p.boxx,
                                         v.p.boxwidth, xstride, v.Wt, R, C, s, fs) != 1)
        break;
      update_cluster_xystrides(module, group, s, fs, xstride);
      if (place_if_valid(v, fs)) {
        print_info("INFO: Cluster at Group %lu Successfully Compacted/Expanded.\n", (unsigned long)(group + 1));
        return 0;
      }
    }
  }
}

int manual_init_place_cluster(uint64_t group, hashref module, int originmode, int originy, int computedstrides,
                              double originx, double aspectscale, double xstride, int ystride, int computedRC, int R,
                              int C, int fs) {
  cluster_view v;
  if (!view_of(module, group, fs, v)) return -1;
  // The view holds the container box (x on the site grid, width as stored); the height comes
  // unrounded from the placement box.
  const phase1_box box = get_phase1_module_box(module, fs);
  const double boxx = v.p.boxx, boxwidth = v.p.boxwidth, boxheight = box.height;
  const double AR = boxheight > 0 ? boxwidth / boxheight * groupaspectratiomultiplier : groupaspectratiomultiplier;
  if ((v.p.R != 0 || v.p.C != 0) && check_cluster_is_placed(module, group, v.p, fs) == 1)
    unplace_cluster(module, group, v.p, fs);
  reset_cluster_parameters(module, group, fs);
  double ox = 0;
  int oy = int(coreyoffset[fs]);
  if (originmode == 0) {
    ox = snap(originx + boxx) - boxx;
    oy = originy;
  }
  double xs = 0, right = 0;
  int ys = 0, r = 0, c = 0, top = 0;
  // The organisation function reads the cluster's cells, not the zeroed shape.
  if (get_cluster_xystrides_RC_width_height_for_AR(module, group, int(boxheight), xs, ys, AR, AR * aspectscale,
                                                    boxwidth, ox, originmode == 0 ? coreyoffset[fs] + oy * plsite.height
                                                                                   : double(oy),
                                                    r, c, right, top, fs) != 1) {
    print_error("ERROR: Cannot Compute Cluster RxC Organisation and Strides, so as to satisfy Cluster AR of %.3f\n",
                AR * aspectscale);
    return -1;
  }
  if (originmode == 1) {
    const double width = right - ox;
    if (width / 2 > coreareax[fs] / 2) {
      print_error("ERROR: Manual Initial Cluster Placement Failed. BB Horizontal Violation!\n");
      return -1;
    }
    ox = snap(coreareax[fs] / 2 - width / 2 + boxx) - boxx;
    if (double(top) / 2 > double(rownum(fs)) / 2) {
      print_error("ERROR: Manual Initial Cluster Placement Failed. BB Vertical Violation!\n");
      return -1;
    }
    oy = int(std::round(double(rownum(fs)) / 2 - double(top) / 2));
  } else if (originmode != 0) {
    ox = 0;
  }
  cellgroup_record& g = *v.g;
  g.xstride = computedstrides ? xs : xstride;
  g.ystride = computedstrides ? ys : ystride;
  g.rows = computedRC ? r : R;
  g.columns = computedRC ? c : C;
  cluster_view w;
  view_of(module, group, fs, w);
  if (check_cluster_origin_update(module, group, 0, oy, w.p.boxrow, 0, ox, w.p.boxx, w.p.boxwidth, w.p.xstride, w.Wt,
                                  w.rowsinbox, w.p.R, w.p.C, w.p.ystride, fs) != 1) {
    print_error("ERROR: Manual Initial Cluster Placement Failed. BB Violation!\n");
    return -1;
  }
  update_cluster_origin(module, group, 0, oy, w.p.boxrow, 0, ox, w.p.boxx, w.p.boxwidth, w.p.xstride, w.Wt,
                        w.rowsinbox, w.p.R, w.p.C, w.p.ystride, fs);
  phase1_box placebox = box;
  placebox.aspectratio = AR;
  if (init_place_cluster(module, placebox, group, plmodule(fs, module).cellgroups.size(), 1, fs) != 1) {
    print_error("ERROR: Manual Initial Cluster Placement Failed. Unable to Identify Valid Location for All Cluster "
                "Cells!\n");
    return -1;
  }
  return 0;
}
