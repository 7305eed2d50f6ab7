#include "placement/cellgroups/cluster_phase1.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_constraints.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cluster_intersection.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/cellgroups/cluster_shape.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

int maxgroupxstrideperc = 50;
int maxgroupystrideperc = 20;
int minimumystride = 0;

namespace {

constexpr int kTries = 999;
constexpr int kAttempts = 1000;

// Placement states the run moves on: global placement done, Phase I after it, Phase I alone.
constexpr int STATE_PHASEI = 3, STATE_PHASEIPOSTGP = 5, STATE_PHASEGP = 12;

double snap(double x, double sw) { return sw > 0 ? sw * std::round(x / sw) : x; }

// Up to whole steps (sites or rows), so that a stride derived from an area holds that area; the
// tolerance keeps a value already on the grid where it is.
double snap_up(double x, double step) { return step > 0 ? step * std::ceil(x / step - 1e-9) : x; }

const cellgroup_constraint_record& constraint_of(hashref module, uint64_t group, int fs) {
  static const cellgroup_constraint_record none{};
  const auto& k = plmodule(fs, module).cellgroupconstraints;
  return k && group < k->size() ? (*k)[group] : none;
}

// What one group's placement works from, computed at the start of every call.
struct group_frame {
  hashref module;
  uint64_t group = 0;
  cellgroup_record* g = nullptr;
  const cellgroup_constraint_record* k = nullptr;
  const phase1_box* box = nullptr;
  double sw = 0, sh = 0, hs = 0;
  double TW = 0, TH = 0, MW = 0, MH = 0;
  uint64_t M = 0;
  int mchr = 0;
  int fs = 0;
  bool boxes = false;  // the module has pre-placement boxes
  int64_t root = -2;   // the cluster root when the run's table gave it, else -2
};

// A placement found by an attempt, in the group's frame.
struct candidate {
  double xstride = 0, originx = 0;
  int ystride = 0, originy = 0;
  int R = 0, C = 0;
};

group_placement_params params_of(const group_frame& f, const candidate& c) {
  group_placement_params p;
  p.boxrow = f.box->row;
  p.boxx = f.box->x;
  p.boxwidth = f.box->width;
  p.R = c.R;
  p.C = c.C;
  p.xstride = c.xstride;
  p.originx = c.originx;
  p.ystride = c.ystride;
  p.originy = c.originy;
  return p;
}

bool valid_at(const group_frame& f, const candidate& c) {
  return check_group_placement_is_valid(f.module, f.group, params_of(f, c), f.fs) == 1;
}

// The organisation of a level-0 group and, per variant, the room it has.
struct level0_shape {
  int R = 0, C = 0;
  int rpr = 0, spare = 0;
  double cw = 0;
  double side = 0;
  int ysb = 0;
  double slo = 0, shi = 0;
  double slot = 0;       // the widest members of the cluster's groups abreast
  double widestrel = 0;  // the widest member of its relative groups
};

int choose_level0_shape(const group_frame& f, bool centroid, int keep, level0_shape& s) {
  const cellgroup_record& g = *f.g;
  const cellgroup_constraint_record& k = *f.k;
  if (keep) {
    s.R = g.rows;
    s.C = g.columns;
  } else if (k.rckind == 1) {
    s.R = k.rlow;
    s.C = k.clow;
  } else {
    if (k.rckind == 2)
      print_warning("WARNING: R, C (lb, ub) Bounds Constraints are NOT supported for Phase I - Initial Group "
                    "Placement.\n");
    if (!get_optimal_RC(f.M, s.R, s.C, f.box->aspectratio)) {
      print_plain("ERROR: Unable to Select (R x C) Organisation for Groupsize %lu\n", (unsigned long)f.M);
      return -1;
    }
  }
  // Stored or constrained organisations may be empty: nothing divides by them below.
  if (s.R < 1 || s.C < 1) {
    print_plain("ERROR: Unable to Select (R x C) Organisation for Groupsize %lu\n", (unsigned long)f.M);
    return -1;
  }
  const phase1_box& b = *f.box;
  auto cannot_fit = [&]() {
    print_plain("ERROR: Group %s: (R x C) = (%d x %d) cannot fit within Module BB. Please appropriately "
                "Re-Initialise the Floorplan.\n",
                g.name.c_str(), s.R, s.C);
    return -1;
  };
  if (!centroid) {
    s.rpr = b.rows / s.R;
    s.cw = s.C == 1 ? 0 : b.width / s.C;
    if ((s.C > 1 && s.cw <= f.hs) || (s.R > 1 && s.rpr <= 0)) return cannot_fit();
    if (f.M == 1) s.rpr = 0, s.cw = 0;
    s.spare = s.rpr - f.mchr;
    return 0;
  }
  const double A = get_cluster_tree_area(f.group, f.module, f.fs);
  s.side = f.M > 0 && clusterutil > 0 ? std::sqrt(A / clusterutil / double(f.M)) : 0;
  s.cw = s.C == 1 ? s.side + f.sw : b.width / s.C;
  s.rpr = b.rows / s.R;
  {
    const std::vector<cellgroup_record>& groups = plmodule(f.fs, f.module).cellgroups;
    double h = 0;
    for (uint64_t q : get_cluster_groups(f.group, f.module, f.fs)) {
      const double w = cellgroup_column_width(groups[q], h, f.fs) + minimumcellspacinginrow;
      s.slot += w;
      if (q != f.group) s.widestrel = std::max(s.widestrel, w);
    }
  }
  // The nearest whole number of the cluster's rows for what a cell as wide as the cluster's widest
  // member leaves of a member's share; the x stride makes up the rest (rounding up to whole rows
  // left blocks up to twice their cluster's area, on picorv32 two thirds of the core).
  const double cellwidth = std::max(s.side, f.TW);
  s.ysb = f.mchr > 0 && cellwidth > 0 ? f.mchr * int(std::round(s.side * s.side / (cellwidth * f.sh * f.mchr))) : 0;
  if (s.ysb == 0) s.ysb = f.mchr;
  if (k.xstridekind == 2) {
    s.side = k.xstridelow - f.TW;
    s.cw = k.xstridehigh - f.TW;
  }
  if (k.ystridekind == 2) {
    s.ysb = std::max(k.ystridelow, f.mchr);
    s.rpr = k.ystridehigh;
  }
  s.slo = s.rpr != 0 ? double(s.ysb) / double(s.rpr) : 0;
  s.shi = std::min(s.side != 0 ? s.cw / s.side : DBL_MAX, f.mchr != 0 ? double(s.ysb) / double(f.mchr) : DBL_MAX);
  if (k.xstridekind == 2) s.slo = std::max(s.slo, 1.0);
  if ((s.side > s.cw && s.ysb > s.rpr) || (std::fabs(s.side - s.cw) < f.hs && std::fabs(double(s.ysb - s.rpr)) < f.hs)) {
    print_plain("ERROR: Group %s: (R x C) = (%d x %d). No room to place member clusters within Module BB. Please "
                "appropriately Re-Initialise the Floorplan.\n",
                g.name.c_str(), s.R, s.C);
    return -1;
  }
  if ((s.C > 1 && b.width / s.C <= f.hs) || (s.R > 1 && b.rows / s.R <= 0)) return cannot_fit();
  // A single member needs no stride, but its one array row spans the member's rows (a y stride of
  // 0 is below every member's row span: the group could never be placed).
  if (f.M == 1) s.ysb = f.mchr, s.side = 0;
  return 0;
}

// One random try of a level-0 group: its strides and origin, and which of them are fixed.
struct level0_try {
  double xs = 0, W = 0, ox = 0;
  int ys = 0, oy = 0;
  bool oxfixed = false, oyfixed = false, ysfixed = false;
};

// Draws until a try passes the box test: 1, or 0 after 999 rejections (messages printed).
int draw_level0_try(const group_frame& f, bool centroid, int keep, const level0_shape& s, level0_try& t) {
  const cellgroup_record& g = *f.g;
  const cellgroup_constraint_record& k = *f.k;
  const phase1_box& b = *f.box;
  for (int tries = 0; tries < kTries; ++tries) {
    t = level0_try{};
    double scale = 1.0;
    int r1 = 0, r2 = 0;
    if (!centroid) {
      r1 = rand();
      r2 = rand();
    } else {
      const int r0 = rand();
      if (minimumclusterstrides != 1) scale = s.slo + double(r0 % 100) / 100.0 * (s.shi - s.slo);
    }
    if (keep) {
      t.xs = snap(g.xstride, f.sw);
      t.ys = g.ystride;
      t.ysfixed = true;
      (void)rand();
      (void)rand();
      t.ox = snap(b.x + g.originx, f.sw) - b.x;
      t.oy = g.originy;
      t.oxfixed = t.oyfixed = true;
    } else {
      if (!centroid) {
        const double fx = double(r1 % std::max(1, maxgroupxstrideperc)) / 100.0;
        t.xs = k.xstridekind == 2 ? k.xstridelow + (k.xstridehigh - k.xstridelow) * fx
               : k.xstridekind == 1 ? k.xstridelow
                                    : s.cw * fx;
        t.xs = snap(t.xs, f.sw);
      }
      if (!centroid) {
        const double fy = double(r2 % std::max(1, maxgroupystrideperc)) / 100.0;
        if (k.ystridekind == 2)
          t.ys = int(k.ystridelow + (k.ystridehigh - k.ystridelow) * fy);
        else if (k.ystridekind == 1)
          t.ys = k.ystridelow, t.ysfixed = true;
        else
          t.ys = int(std::round(s.spare * fy)) + f.mchr + minimumystride;
      } else {
        if (k.ystridekind == 1)
          t.ys = k.ystridelow, t.ysfixed = true;
        else
          t.ys = int(std::round(double(s.ysb) / scale)) + minimumystride;
        if (k.xstridekind == 1) {
          t.xs = snap(k.xstridelow, f.sw);
        } else {
          // A member's cell, x stride by y stride rows, holds its share of the cluster area and,
          // abreast in its rows, one member of every group of the cluster (first fit finds room in
          // one of several rows when each has the widest relative to spare); whole sites.
          t.xs = s.side * scale;
          if (k.xstridekind == 0 && t.ys > 0) {
            t.xs = std::max(t.xs, s.side * s.side / (double(t.ys) * f.sh));
            const int rowsper = f.mchr > 0 ? std::max(1, t.ys / f.mchr) : 1;
            t.xs = std::max(t.xs, s.slot / rowsper + (rowsper > 1 ? s.widestrel : 0.0));
          }
          t.xs = snap_up(t.xs, f.sw);
        }
      }
      const double fox = double(rand() % 100) / 100.0, foy = double(rand() % 100) / 100.0;
      if (k.originxkind == 2)
        t.ox = k.originxlow + (k.originxhigh - k.originxlow) * fox;
      else if (k.originxkind == 1)
        t.ox = k.originxlow, t.oxfixed = true;
      else
        t.ox = (b.width - double(s.C - 1) * t.xs - double(s.C) * f.MW) * fox;
      t.ox = snap(t.ox + b.x, f.sw) - b.x;
      if (k.originykind == 2)
        t.oy = int(k.originylow + (k.originyhigh - k.originylow) * foy);
      else if (k.originykind == 1)
        t.oy = k.originylow, t.oyfixed = true;
      else
        t.oy = int(double(b.rows - s.R * t.ys) * foy);
    }
    t.W = std::max(t.xs, f.TW);
    double right = 0;
    int top = 0;
    const plmodule_record& r = plmodule(f.fs, f.module);
    if (f.boxes && f.group < r.cellgrouppreplacementBBs.size()) {
      const cellgroup_preplacementbb_record& pb = r.cellgrouppreplacementBBs[f.group];
      right = pb.x + t.ox + pb.width;
      top = int(t.oy + pb.y / f.sh + pb.height / f.sh);
    } else {
      right = t.ox + phase1_array_width(s.C, t.W, f.MW);
      top = s.R * t.ys + t.oy;
    }
    const bool rejected = right > b.width + f.hs || (top > b.rows && !(t.oyfixed || t.ysfixed)) || t.ox < 0 ||
                          t.oy < 0 || (f.M > 1 && s.R > 1 && t.ys <= 0);
    if (!rejected) return 1;
  }
  print_error("ERROR: Level 0 Group %s Placement Failed. BB Violation!\n", g.name.c_str());
  print_error("ERROR: Reached Iteration Limit During Initial Flip-Flop Group Placement. Unable to Place All "
              "Groups!\n");
  return 0;
}

// One attempt of the level-0 search: 1 with the best candidate, 0 after the failure messages.
int level0_search(const group_frame& f, bool centroid, int sort, int distance, int allmodules, int keep,
                  const level0_shape& s, candidate& best) {
  const cellgroup_constraint_record& k = *f.k;
  uint64_t bestcount = UINT64_MAX;
  intersection_probe bestcost;
  bool taken = false;
  for (uint64_t it = 0; it < level0intersectioniterationlimit; ++it) {
    print_info("INFO: Level 0 Group Iteration %d\n", int(it));
    level0_try t;
    if (!draw_level0_try(f, centroid, keep, s, t)) return 0;
    for (int j = 0; j < localspread0; ++j) {
      if (k.originykind == 2 && t.oy + j > k.originyhigh) break;
      for (int i = 0; i < localspread0; ++i) {
        const double ox = t.ox + double(i) * f.MW;
        if (k.originxkind == 2 && ox > k.originxhigh) break;
        // A place the rows refuse is never taken, whatever it costs: the rows are asked first.
        const candidate c{t.W, ox, t.ys, t.oy + j, s.R, s.C};
        if ((distance == 0 || distance == 1) && valid_at(f, c)) {
          intersection_probe cost = probe_group_intersection(
              f.module, f.group,
              cellgroup_block_shape{s.R, s.C, t.ys, t.W, centroid ? ox : t.ox, centroid ? t.oy + j : t.oy}, allmodules,
              f.fs);
          const uint64_t count = cost.count;
          const bool goes_on = (distance == 1 && count <= bestcount) || (distance == 0 && count < bestcount);
          if (goes_on) {
            // The distance sums are compared only for equal counts (and then measured only when
            // they lie too close for their exact steps to tell).
            const bool take = distance == 0 || count < bestcount ||
                              (count == bestcount && intersection_distance_exceeds(cost, bestcost));
            if (take) {
              bestcount = count;
              bestcost = cost;
              best = c;
              taken = true;
            }
          }
        }
        if (t.oxfixed || keep || k.originxkind == 1) break;
      }
      if (t.oyfixed || keep || k.originykind == 1) break;
    }
  }
  if (taken) return 1;
  if (!centroid)
    print_error("ERROR: Unable to Complete Initial Group Placement of Level 0 Group %s (Sort: %d, Distance: %d, "
                "Iterations: %lu, Local Spread: %d). Unable to Complete Placement of Group %lu!\n",
                f.g->name.c_str(), sort, distance, (unsigned long)level0intersectioniterationlimit, localspread0,
                (unsigned long)(f.group + 1));
  else
    print_error("ERROR: Unable to Complete Initial Group Placement of Level 0 Group %s (Sort = %d, Distance = %d, "
                "Iterations: %lu, Local Spread = %d). Unable to Complete Placement of Group %lu!\n",
                f.g->name.c_str(), sort, distance, (unsigned long)level0intersectioniterationlimit, localspread0,
                (unsigned long)(f.group + 1));
  return 0;
}

// The relative group's source of shape (its parent, or its cluster root), checked to be placed.
const cellgroup_record* shape_source(const group_frame& f, bool centroid, uint64_t& index) {
  const std::vector<cellgroup_record>& groups = plmodule(f.fs, f.module).cellgroups;
  const cellgroup_record* src = nullptr;
  if (!centroid) {
    for (uint64_t p = 0; p < groups.size() && !src; ++p)
      for (uint64_t r : groups[p].relatives)
        if (r == f.group && p != f.group) {
          src = &groups[p];
          index = p;
          break;
        }
    if (!src) {
      print_plain("ERROR: Could not Identify Parent of Group %lu.\n", (unsigned long)f.group);
      return nullptr;
    }
  } else {
    const int64_t root = f.root != -2 ? f.root : get_cellgroup_cluster_parent(f.group, f.module, f.fs);
    if (root < 0 || uint64_t(root) >= groups.size()) {
      print_plain("ERROR: Could not Identify Parent of Group %lu.\n", (unsigned long)f.group);
      return nullptr;
    }
    index = uint64_t(root);
    src = &groups[index];
  }
  // The shape is copied: a source without one has not been placed yet.
  if (src->rows < 1 || src->columns < 1) {
    print_error("ERROR: Group %s cannot be Placed before Group %s.\n", f.g->name.c_str(), src->name.c_str());
    return nullptr;
  }
  return src;
}

// Random spread: origins drawn around the parent's. 1 with the candidate, 0 after the messages.
int relative_random_try(const group_frame& f, const cellgroup_record& parent, candidate& c) {
  const cellgroup_constraint_record& k = *f.k;
  const phase1_box& b = *f.box;
  for (int tries = 0; tries < kTries; ++tries) {
    const int rx = rand() % std::max(1, maxrelativegroupxdistanceBBperc);
    const int rr = rand() % (maxrelativegrouprowdistanceBB + 1);
    const int sx = rand() % 2 == 1 ? 1 : -1;
    const int sy = rand() % 2 == 1 ? 1 : -1;
    double ox = parent.originx * (1.0 + double(sx) * double(rx) / 100.0);
    if (k.originxkind == 2 && (ox < k.originxlow || ox > k.originxhigh)) continue;
    if (k.originxkind == 1) ox = k.originxlow;
    ox = snap(ox + b.x, f.sw) - b.x;
    int oy = parent.originy + sy * rr;
    if (k.originykind == 2 && (oy < k.originylow || oy > k.originyhigh)) continue;
    if (k.originykind == 1) oy = k.originylow;
    const double right = ox + phase1_array_width(parent.columns, parent.xstride, f.MW);
    const int top = (parent.rows - 1) * parent.ystride + oy;
    if (!phase1_array_ends_inside(right, b.width, f.sw) || top > b.rows || oy < 0 || ox < 0) continue;
    c = candidate{parent.xstride, ox, parent.ystride, oy, parent.rows, parent.columns};
    return 1;
  }
  print_error("ERROR: Reached Iteration Limit During Initial Non-Flip-Flop Group Placement. Unable to Place All "
              "Groups!\n");
  return 0;
}

// Member cluster centroid: the nearest free position in the rows around the cluster's centroid.
int relative_centroid_search(const group_frame& f, const cellgroup_record& L, uint64_t Lindex, int sort,
                             int distance, candidate& c) {
  const cellgroup_constraint_record& k = *f.k;
  const phase1_box& b = *f.box;
  const int R = L.rows, C = L.columns, LY = L.ystride;
  const double LX = L.xstride;
  double cx = 0, cy = 0;
  phase1_cluster_centroid(f.module, Lindex, b, cx, cy, f.fs);
  cx -= f.MW / 2;
  cy -= f.MH / 2;
  if (k.originxkind == 1) cx = b.x + k.originxlow;
  const double ccx = snap(cx, f.sw);
  int crow = k.originykind == 1 ? b.row + k.originylow : int(std::round((cy - coreyoffset[f.fs]) / f.sh));
  if (autocentroidrowspan == 1) {
    if (C > 1 && LY == 1) {
      centroidrowspan = 2;
    } else if (C == 1) {
      centroidrowspan = 0;
      crow = b.row + L.originy;
    } else {
      centroidrowspan = LY;
    }
  }
  const int64_t rowcount = int64_t(std::min<uint64_t>(rownum(f.fs), rows[f.fs].size()));
  const int64_t low = std::max<int64_t>(0, crow - centroidrowspan);
  const int64_t high = std::min<int64_t>(rowcount - 1, crow + centroidrowspan);
  double bestdistance = DBL_MAX, bestx = 0;
  int64_t bestrow = -1;
  bool lastcheck = false;
  auto box_fits = [&](double x, int64_t r) {
    return phase1_array_ends_inside((x - b.x) + phase1_array_width(C, LX, f.MW), b.width, f.sw) &&
           (R - 1) * LY + (r - b.row) < b.rows && r - b.row >= 0 && x - b.x >= 0;
  };
  auto check = [&](double x, int64_t r) {
    lastcheck = valid_at(f, candidate{LX, x - b.x, LY, int(r - b.row), R, C});
    return lastcheck;
  };
  auto dist = [&](double x, int64_t r) { return std::fabs(x - ccx) + std::fabs(double(r - crow)) * f.sh; };
  // Steps: box fit (without pre-placement boxes), nearer than the best, valid.
  auto try_at = [&](double x, int64_t r) {
    if (!f.boxes && !box_fits(x, r)) return false;
    if (!(dist(x, r) < bestdistance)) return false;
    if (!check(x, r)) return false;
    bestdistance = dist(x, r);
    bestx = x;
    bestrow = r;
    return true;
  };
  for (int64_t r = low; r <= high; ++r) {
    const row_elements& e = rows[f.fs][size_t(r)].elements;
    if (e.empty()) {
      try_at(ccx, r);
      continue;
    }
    if (check(ccx, r)) {
      if ((f.boxes || box_fits(ccx, r)) && dist(ccx, r) < bestdistance) {
        bestdistance = dist(ccx, r);
        bestx = ccx;
        bestrow = r;
      }
      continue;
    }
    int64_t at = int64_t(get_nearest_row_element(uint64_t(r), 0, 0, f.fs, ccx));
    if (at >= int64_t(e.size())) at = int64_t(e.size()) - 1;
    if (at > 0 && std::fabs(ccx - e[size_t(at) - 1].x) < std::fabs(ccx - e[size_t(at)].x)) --at;
    const double S = minimumcellspacinginrow;
    // The elements lie in x order, so every place beside a later element of the scan lies at
    // least as far from the centroid as this element's edge allows: once that passes the best
    // distance nothing further is taken, and the scan stops instead of walking the whole row.
    const double rowterm = std::fabs(double(r - crow)) * f.sh;
    auto beyond = [&](double nearest) { return nearest > bestdistance + 1e-6; };
    // Right of the elements.
    bool marked = false;
    double takenx = 0;
    for (int64_t q = at; q < int64_t(e.size()); ++q) {
      if (beyond(e[size_t(q)].x + std::min(S, 0.0) - 0.5 * f.sw - ccx + rowterm)) break;
      bool endscan = false;
      for (int t = 0; t < localspread; ++t) {
        const double x = snap(e[size_t(q)].x + e[size_t(q)].width + S + t * f.sw, f.sw);
        if (try_at(x, r)) {
          if (t == 0) endscan = true;
          marked = true;
          takenx = x;
          break;
        }
      }
      if (endscan) break;
      if (marked && e[size_t(q)].x > takenx) break;
    }
    // Left of them.
    marked = false;
    bool endrow = false;
    for (int64_t q = at; q >= 0 && !endrow; --q) {
      if (beyond(ccx - e[size_t(q)].x + 0.5 * f.sw + S + rowterm)) break;
      for (int t = 0; t < localspread; ++t) {
        const double x = snap(e[size_t(q)].x - f.sw - S - t * f.sw, f.sw);
        if (x < 0) {
          if (t == 0 && lastcheck) endrow = true;
          break;
        }
        if (try_at(x, r)) {
          if (t == 0) endrow = true;
          marked = true;
          takenx = x;
          break;
        }
      }
      if (!endrow && marked && e[size_t(q)].x < takenx) break;
    }
  }
  if (bestrow < 0) {
    print_error("ERROR: Unable to Complete Initial Group Placement for non Level 0 Group (Sort: %d, Distance: %d, "
                "Centroid Row Span: %d, Local Spread: %d). Unable to Complete Placement of Group %lu!\n",
                sort, distance, centroidrowspan, localspread, (unsigned long)(f.group + 1));
    return 0;
  }
  c = candidate{LX, bestx - b.x, LY, int(bestrow - b.row), R, C};
  return 1;
}

int place_one_group(bool centroid, hashref module, int sort, int distance, const phase1_box& box, uint64_t count,
                    uint64_t position, uint64_t group, int allmodules, int keep, int fs) {
  std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  if (group >= groups.size()) return -1;
  group_frame f;
  f.module = module;
  f.group = group;
  f.g = &groups[group];
  f.k = &constraint_of(module, group, fs);
  f.box = &box;
  f.fs = fs;
  f.sw = plsite.width;
  f.sh = plsite.height > 0 ? plsite.height : 1;
  f.hs = 0.5 * f.sw;
  // The run's table answers without climbing to the root through every group's relatives.
  int64_t root = -1;
  if (!cellgroup_run_cluster_figures(module, group, fs, root, f.TW, f.TH)) {
    double average = 0;
    uint64_t clustersize = 0;
    f.TW = get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(group, module, f.TH, average,
                                                                                     clustersize, fs);
    root = -2;  // not known yet
  }
  f.root = root;
  f.MW = cellgroup_column_width(*f.g, f.MH, fs);
  f.M = f.g->members.size();
  f.mchr = int(f.TH / f.sh);
  f.boxes = !plmodule(fs, module).cellgrouppreplacementBBs.empty();
  const bool level0 = f.g->level == 0;
  level0_shape shape;
  const cellgroup_record* source = nullptr;
  uint64_t sourceindex = 0;
  if (level0) {
    if (choose_level0_shape(f, centroid, keep, shape) != 0) return -1;
  } else {
    source = shape_source(f, centroid, sourceindex);
    if (!source) return -1;
  }
  for (int pass = 1; pass <= kAttempts; ++pass) {
    print_info("INFO: Attempting Valid Placement of Group %s, Index %lu (%lu/%lu).\n", f.g->name.c_str(),
               (unsigned long)(group + 1), (unsigned long)(position + 1), (unsigned long)count);
    if (pass == kAttempts) {
      print_error("ERROR: Group Placement for Group %s Failed!\n", f.g->name.c_str());
      print_error("ERROR: Reached Iteration Limit During Initial Group Placement. Unable to Place All Groups!\n");
      return -1;
    }
    candidate c;
    int found = 0;
    if (level0)
      found = level0_search(f, centroid, sort, distance, allmodules, keep, shape, c);
    else if (!centroid)
      found = relative_random_try(f, *source, c);
    else
      found = relative_centroid_search(f, *source, sourceindex, sort, distance, c);
    if (!found) return -1;
    if (!valid_at(f, c)) {
      if (!level0 && centroid) {
        print_error("ERROR: Initial Placement Inconsistency - Unable to Place Relative Group %lu!\n",
                    (unsigned long)(group + 1));
        return -1;
      }
      continue;
    }
    place_group(module, group, params_of(f, c), fs);
    cellgroup_record& g = groups[group];
    g.xstride = c.xstride;
    g.rows = c.R;
    g.columns = c.C;
    g.originx = c.originx;
    g.ystride = c.ystride;
    g.originy = c.originy;
    note_group_block_changed(module, group, fs);
    print_info("INFO: Group %lu (%lu/%lu) Successfully Placed!\n", (unsigned long)(group + 1),
               (unsigned long)(position + 1), (unsigned long)count);
    return 0;
  }
  return -1;
}

int place_by_type(hashref module, int sort, int distance, const phase1_box& box, uint64_t count, uint64_t position,
                  uint64_t group, int allmodules, int keep, int fs) {
  return initialplacementtype == 0
             ? init_plmodule_PhaseI_placement_group(module, sort, distance, box, count, position, group, allmodules,
                                                    keep, fs)
             : init_plmodule_PhaseI_placement_mcluster_centroid_group(module, sort, distance, box, count, position,
                                                                      group, allmodules, keep, fs);
}

}  // namespace

uint64_t phase1_cluster_centroid(hashref module, uint64_t root, const phase1_box& box, double& x, double& y,
                                 int fs) {
  x = y = 0;
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  if (root >= groups.size()) return 0;
  const CCComponentTable* cc = cccomponenthash[fs].get();
  double sx = 0, sy = 0;
  uint64_t n = 0;
  for (uint64_t g : get_cluster_groups(root, module, fs)) {
    if (groups[g].members.empty()) continue;
    const hashref first = groups[g].members[0];
    if (!cc || !((*cc)[first].state & CC_PLACED)) continue;
    const ComponentRec& c = design[fs].components[first];
    const libcell_record* cell = get_libcell(c.libcell.bucket, c.libcell.slot);
    sx += c.x + (cell ? cell->width / 2 : 0);
    sy += c.y + (cell ? cell->height / 2 : 0);
    ++n;
  }
  if (n > 0) {
    x = sx / double(n);
    y = sy / double(n);
    return n;
  }
  const cellgroup_record& L = groups[root];
  const double sh = plsite.height > 0 ? plsite.height : 1;
  double h = 0;
  const double mw = cellgroup_column_width(L, h, fs);
  x = box.x + L.originx + phase1_array_width(L.columns, L.xstride, mw) / 2;
  y = coreyoffset[fs] + double(box.row + L.originy) * sh + std::max(1.0, double(L.rows) * double(L.ystride)) * sh / 2;
  return 0;
}

std::vector<uint32_t> order_cluster_slices(int R, int C, double x0, double y0, double xstride, double ypitch,
                                           const std::vector<double>& wantx, const std::vector<double>& wanty,
                                           const std::vector<double>& weight) {
  const size_t n = weight.size();
  std::vector<uint32_t> given(n);
  std::iota(given.begin(), given.end(), 0u);
  if (R < 1 || C < 1 || n < 2 || uint64_t(R) * uint64_t(C) < n) return given;
  const auto cost = [&](const std::vector<uint32_t>& order) {
    double sum = 0;
    for (size_t j = 0; j < n; ++j) {
      const uint32_t i = order[j];
      if (weight[i] > 0)
        sum += weight[i] * (std::fabs(x0 + double(j % size_t(C)) * xstride - wantx[i]) +
                            std::fabs(y0 + double(j / size_t(C)) * ypitch - wanty[i]));
    }
    return sum;
  };
  // A slice that wants nothing goes where the others leave room: it sorts as the mean of the rest.
  double mx = 0, my = 0, mw = 0;
  for (size_t i = 0; i < n; ++i)
    if (weight[i] > 0) mx += weight[i] * wantx[i], my += weight[i] * wanty[i], mw += weight[i];
  if (mw <= 0) return given;
  const auto at = [&](const std::vector<double>& want, double mean, uint32_t i) {
    return weight[i] > 0 ? want[i] : mean / mw;
  };
  std::vector<uint32_t> order = given;
  // Ties keep the given order, so that one call's order is the next call's too.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return at(wanty, my, a) < at(wanty, my, b); });
  for (size_t first = 0; first < n; first += size_t(C)) {
    const auto end = order.begin() + long(std::min(n, first + size_t(C)));
    std::stable_sort(order.begin() + long(first), end,
                     [&](uint32_t a, uint32_t b) { return at(wantx, mx, a) < at(wantx, mx, b); });
  }
  return cost(order) < cost(given) ? order : given;
}

void slice_order_undo::restore(int fs) const {
  for (const auto& [module, g] : groups) {
    std::vector<cellgroup_record>& all = plmodule(fs, module).cellgroups;
    if (g.first < all.size()) all[g.first].members = g.second;
  }
}

void order_clusters_slices_by_connections(int fs, slice_order_undo& undo) {
  undo.groups.clear();
  const CCComponentTable* cc = cccomponenthash[fs].get();
  if (!cc) return;
  // The clusters whose groups are all slices of one size, and where each member stands.
  struct cluster {
    hashref module;
    uint64_t root;
    std::vector<uint64_t> groups;
    std::vector<double> sx, sy, w;
  };
  std::vector<cluster> clusters;
  std::unordered_map<hashref, std::pair<uint32_t, uint32_t>, hashref_hash> slice;
  for_each_placeable_module(fs, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
      const cellgroup_record& L = r.cellgroups[g];
      const size_t n = L.members.size();
      if (L.level != 0 || n < 2 || L.rows < 1 || L.columns < 1) continue;
      std::vector<uint64_t> groups = get_cluster_groups(g, m, fs);
      if (std::any_of(groups.begin(), groups.end(), [&](uint64_t d) { return r.cellgroups[d].members.size() != n; }))
        continue;
      const uint32_t k = uint32_t(clusters.size());
      for (uint64_t d : groups)
        for (size_t i = 0; i < n; ++i) slice.emplace(r.cellgroups[d].members[i], std::make_pair(k, uint32_t(i)));
      clusters.push_back(cluster{m, g, std::move(groups), std::vector<double>(n, 0.0), std::vector<double>(n, 0.0),
                                 std::vector<double>(n, 0.0)});
    }
  });
  if (clusters.empty()) return;
  if (CCstatep[fs] != CC_GATEOUT || !cccomponenthashp[fs]) extract_componenthashp_connected_components(CC_GATEOUT, fs);
  if (!cccomponenthashp[fs]) return;
  const auto& pins = *cccomponenthashp[fs];
  const auto& components = design[fs].components;
  const auto centre = [&](hashref c, double& x, double& y) {
    const ComponentRec& r = components[c];
    const libcell_record* cell = r.libcell.none() ? nullptr : get_libcell(r.libcell.bucket, r.libcell.slot);
    x = r.x + (cell ? cell->width / 2 : 0);
    y = r.y + (cell ? cell->height / 2 : 0);
  };
  // Each driver's pin list is a run of nets, each opened by the driver itself. A member is pulled
  // towards every placed ungrouped cell on its nets with the weight of a clique edge, 1 / (pins - 1).
  std::vector<hashref> net;
  const auto measure = [&]() {
    if (net.size() < 2) return;
    double ox = 0, oy = 0;
    uint64_t others = 0;
    for (hashref c : net) {
      if (slice.count(c) || !((*cc)[c].state & CC_PLACED)) continue;
      double x, y;
      centre(c, x, y);
      ox += x, oy += y, ++others;
    }
    if (others == 0) return;
    const double edge = 1.0 / double(net.size() - 1);
    for (hashref c : net) {
      const auto it = slice.find(c);
      if (it == slice.end()) continue;
      cluster& k = clusters[it->second.first];
      const uint32_t i = it->second.second;
      k.sx[i] += edge * ox, k.sy[i] += edge * oy, k.w[i] += edge * double(others);
    }
  };
  components.for_each([&](hashref d, const auto&) {
    if (d.bucket >= pins.bucketcount() + 1 || uint64_t(d.slot) >= uint64_t(pins.depth(d.bucket))) return;
    const std::vector<ccpin_entry>& list = pins[d].cc;
    net.clear();
    for (const ccpin_entry& e : list) {
      if (e.component == d) {
        measure();
        net.clear();
      }
      net.push_back(e.component);
    }
    measure();
  });
  const double sh = plsite.height > 0 ? plsite.height : 1;
  for (cluster& k : clusters) {
    std::vector<cellgroup_record>& groups = plmodule(fs, k.module).cellgroups;
    const cellgroup_record& L = groups[k.root];
    const size_t n = L.members.size();
    for (size_t i = 0; i < n; ++i)
      if (k.w[i] > 0) k.sx[i] /= k.w[i], k.sy[i] /= k.w[i];
    // The slices' places as the root's members stand in them, by their centres.
    const phase1_box box = get_phase1_module_box(k.module, fs);
    double h = 0;
    const double widest = cellgroup_column_width(L, h, fs);
    const double x0 = box.x + L.originx + widest / 2;
    const double y0 = coreyoffset[fs] + double(box.row + L.originy) * sh + sh / 2;
    const std::vector<uint32_t> order =
        order_cluster_slices(L.rows, L.columns, x0, y0, L.xstride, double(std::max(1, L.ystride)) * sh, k.sx, k.sy,
                             k.w);
    bool same = true;
    for (size_t j = 0; j < n && same; ++j) same = order[j] == j;
    if (same) continue;
    for (uint64_t d : k.groups) {
      std::vector<hashref>& members = groups[d].members;
      undo.groups.emplace_back(k.module, std::make_pair(d, members));
      std::vector<hashref> ordered(n);
      for (size_t j = 0; j < n; ++j) ordered[j] = members[order[j]];
      members.swap(ordered);
    }
  }
}

bool phase1_array_ends_inside(double right, double width, double sw) {
  return right <= width + 1e-6 * std::max(sw, 1e-3);
}

double phase1_array_width(int C, double stride, double widest) {
  return C > 0 ? double(C - 1) * stride + widest : 0;
}

phase1_box get_phase1_module_box(hashref module, int fs) {
  const hashref container = get_physicalcontainer_or_module(module, fs);
  const plmodule_record& r = plmodule(fs, container);
  const double sw = plsite.width, sh = plsite.height > 0 ? plsite.height : 1;
  phase1_box b;
  b.x = snap(r.x, sw);
  b.width = snap(r.width, sw);
  b.height = r.height;
  b.rows = int(std::round(r.height / sh));
  if (b.rows == 0) {
    print_warning("WARNING: Row Height requirement for BB of Module %s calculated as less than 1 Row, Forcing Row "
                  "Height to 1.\n",
                  design[fs].modules.name(module).c_str());
    b.rows = 1;
  }
  b.row = int(std::round((r.y - coreyoffset[fs]) / sh));
  b.aspectratio = r.height > 0 ? b.width / r.height * groupaspectratiomultiplier : groupaspectratiomultiplier;
  return b;
}

int init_plmodule_PhaseI_placement_group(hashref module, int sort, int distance, const phase1_box& box,
                                         uint64_t count, uint64_t position, uint64_t group, int allmodules, int keep,
                                         int fs) {
  return place_one_group(false, module, sort, distance, box, count, position, group, allmodules, keep, fs);
}

int init_plmodule_PhaseI_placement_mcluster_centroid_group(hashref module, int sort, int distance,
                                                           const phase1_box& box, uint64_t count, uint64_t position,
                                                           uint64_t group, int allmodules, int keep, int fs) {
  return place_one_group(true, module, sort, distance, box, count, position, group, allmodules, keep, fs);
}

int init_place_cluster(hashref module, const phase1_box& box, uint64_t group, uint64_t count, int keep, int fs) {
  std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  if (group >= groups.size()) return 0;
  if (place_by_type(module, initialplacementsort, initialplacementdistance, box, count, group, group, 0, keep, fs) ==
      -1)
    return 0;
  const std::vector<uint64_t> relatives = groups[group].relatives;
  for (uint64_t r : relatives)
    if (r != group && init_place_cluster(module, box, r, count, keep, fs) == 0) return 0;
  return 1;
}

int init_plmodule_PhaseI_placement(hashref module, int sort, int distance, int fs) {
  const std::string name = design[fs].modules.name(module);
  print_info("INFO: Performing Initial Phase I Placement for Module %s.\n", name.c_str());
  const phase1_box box = get_phase1_module_box(module, fs);
  const uint64_t n = plmodule(fs, module).cellgroups.size();
  std::vector<uint64_t> order;
  if (sort == 1) {
    order = sort_plmodule_cellgroups_by_size(module, fs);
  } else {
    for (uint64_t g = 0; g < n; ++g) order.push_back(g);
  }
  for (uint64_t i = 0; i < order.size(); ++i) {
    if (place_by_type(module, sort, distance, box, n, i, order[i], 0, 0, fs) == -1) return -1;
    print_info("INFO: Module %s, Phase I Placement Progress: %.0f%% Complete.\n", name.c_str(),
               100.0 * double(i + 1) / double(n));
  }
  return 0;
}

int init_plmodule_cluster_PhaseI_placement(hashref module, int fs) {
  const std::string name = design[fs].modules.name(module);
  print_info("INFO: Performing Initial Phase I Placement for Module %s.\n", name.c_str());
  const phase1_box box = get_phase1_module_box(module, fs);
  const uint64_t n = plmodule(fs, module).cellgroups.size();
  for (uint64_t g = 0; g < n; ++g) {
    if (plmodule(fs, module).cellgroups[g].level != 0) continue;
    if (init_place_cluster(module, box, g, n, 0, fs) != 1) return -1;
    print_info("INFO: Module %s, Phase I Placement Progress: %.0f%% Complete.\n", name.c_str(),
               100.0 * double(g + 1) / double(n));
  }
  return 0;
}

int init_total_sort_cellgroups_PhaseI_placement(int distance, int fs) {
  const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(fs);
  const uint64_t k = sorted.size();
  for (uint64_t p = 0; p < k; ++p) {
    const hashref m = sorted[p].module;
    const uint64_t g = sorted[p].group;
    print_info("INFO: Performing Initial Phase I Placement for Module %s, Group %lu.\n",
               design[fs].modules.name(m).c_str(), (unsigned long)(g + 1));
    const phase1_box box = get_phase1_module_box(m, fs);
    const uint64_t n = plmodule(fs, m).cellgroups.size();
    if (place_by_type(m, 0, distance, box, n, g, g, 1, 0, fs) == -1) return -1;
    print_info("INFO: Total Sorted Cell Groups, Phase I Placement Progress: %.0f%% Complete.\n",
               100.0 * double(p + 1) / double(k));
  }
  return 0;
}

int init_PhaseI_placement(int fs) {
  const clock_t start = clock();
  const group_extent_cache_scope extents(fs);
  const group_block_index_scope blocks;
  const plmodule_record& top = plmodule(fs, design[fs].topmodule);
  if (top.width == 0 && top.height == 0) {
    print_error("ERROR: Top-level Module Floorplan Area Invalid - Cannot Initialise Phase I Placement - Please "
                "Initialise the Floorplan.\n");
    return -1;
  }
  if (!cccomponenthash[fs]) {
    print_error("ERROR: Component Interconnections do not exist - Cannot Initialise Phase I Placement.\n");
    return -1;
  }
  if (plsite.name.empty()) {
    print_error("ERROR: Placement Rows do not exist - Cannot Initialise Phase I Placement.\n");
    return -1;
  }
  uint64_t clustered = 0;
  for_each_placeable_module(fs, [&](hashref, plmodule_record& r) {
    for (const cellgroup_record& g : r.cellgroups) clustered += g.members.size();
  });
  if (clustered == 0) {
    print_info("INFO: No Structurally Clustered Cells. Skipping Phase I Placement.\n");
    return -1;
  }
  const uint64_t components = design[fs].allcomponentnum;
  print_info("INFO: %lu Structurally Clustered Cells (%.2f%%)...\n", (unsigned long)clustered,
             components ? 100.0 * double(clustered) / double(components) : 0.0);
  print_info("INFO: Starting Phase I Placement - Initial Placement...\n");
  // The rows were emptied for this trial: no grouped cell stands anywhere until it is placed again
  // (what an earlier trial placed must not count in the centroids). Fixed cells keep their state.
  if (CCComponentTable* cc = cccomponenthash[fs].get())
    for_each_placeable_module(fs, [&](hashref, plmodule_record& r) {
      for (const cellgroup_record& g : r.cellgroups)
        for (hashref m : g.members) {
          int& state = (*cc)[m].state;
          if (state == CC_PLACED || state == CC_LEGALISED) state = CC_NOTPLACED;
        }
    });
  // After a global placement the ungrouped cells stand where their nets pull them: the arrays'
  // bit slices take the places nearest those cells (put back when the trial fails).
  slice_order_undo undo;
  if (placementstate[fs] == STATE_PHASEGP) order_clusters_slices_by_connections(fs, undo);
  int result = 0;
  if (check_module_cellgroups_constraints_are_valid(fs) != 1) {
    print_error("ERROR: Invalid Cell Groups Placement Constraints.\n");
    result = -1;
  } else if (initialplacementtotalsort == 0 || initialplacementtotalsort == 1) {
    for_each_placeable_module(fs, [&](hashref m, plmodule_record& r) {
      if (result != 0 || r.cellgroups.empty()) return;
      result = initialplacementtotalsort == 0
                   ? init_plmodule_PhaseI_placement(m, initialplacementsort, initialplacementdistance, fs)
                   : init_plmodule_cluster_PhaseI_placement(m, fs);
    });
  } else if (initialplacementtotalsort == 2) {
    print_info("INFO: Total Sorting of all Cell Groups to be Enabled for Initial Phase I Placement.\n");
    result = init_total_sort_cellgroups_PhaseI_placement(initialplacementdistance, fs);
  }
  if (result != 0) {
    undo.restore(fs);
    print_error("ERROR: Phase I - Initial Placement Failed.\n");
    fflush(stdout);
    return -1;
  }
  print_info("INFO: Phase I - Initial Placement Complete.\n");
  fflush(stdout);
  if (placementstate[fs] == STATE_PHASEGP)
    placementstate[fs] = STATE_PHASEIPOSTGP;
  else if (placementstate[fs] == PLACEMENT_NODATA)
    placementstate[fs] = STATE_PHASEI;
  const clock_t end = clock();
  printf("DEBUG: clock_end = %.0f, clock_start = %.0f\n", double(end), double(start));
  print_report("REPORT: CPU Time = %.3f sec\n", double(end - start) / 1000000.0);
  return 0;
}
