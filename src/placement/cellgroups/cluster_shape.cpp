#include "placement/cellgroups/cluster_shape.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "shell/messages.h"

int get_optimal_RC(uint64_t n, int& R, int& C, double aspectratio) {
  if (specialRCconfiguration == 1 || specialRCconfiguration == 2) {
    R = specialRCconfiguration == 1 ? int(n) : 1;
    C = specialRCconfiguration == 1 ? 1 : int(n);
    return specialRCconfiguration;
  }
  int64_t a = 0;
  if (aspectratio > 0) a = int64_t(std::sqrt(double(n) / aspectratio));
  if (a == 0) a = 1;
  if (int64_t(n) <= a) a = int64_t(n);
  if (a == 0) a = 1;  // no members: one empty place rather than a division by zero
  const int64_t b = int64_t(n) / a;
  if (a * b == int64_t(n)) {
    R = int(a);
    C = int(b);
    return 1;
  }
  // The nine neighbours of (a, b), columns outermost; the first of the smallest surplus wins.
  int64_t bestR = a, bestC = b + 1, bestsurplus = -1;
  for (int64_t dc = -1; dc <= 1; ++dc)
    for (int64_t dr = -1; dr <= 1; ++dr) {
      const int64_t r = a + dr, c = b + dc;
      const int64_t surplus = r * c - int64_t(n);
      if (surplus < 0) continue;
      if (bestsurplus < 0 || surplus < bestsurplus) {
        bestsurplus = surplus;
        bestR = r;
        bestC = c;
      }
    }
  R = int(bestR);
  C = int(bestC);
  if (bestC < bestsurplus) {
    print_error("ERROR: R Violation for the Optimal (R x C) Organisation.\n");
    return 0;
  }
  return 1;
}

namespace {
// Halves away from zero.
double round_half_away(double v) { return std::round(v); }
}  // namespace

int get_cluster_xystrides_RC_width_height_for_AR(hashref module, uint64_t group, int K, double& xstride,
                                                 int& ystride, double aspectratio, double s0,
                                                 double availablewidth, double originx, double originy, int& R,
                                                 int& C, double& rightedge, int& toprow, int fs) {
  const double sw = plsite.width, sh = plsite.height;
  double TH = 0, average = 0, ownheight = 0;
  uint64_t clustersize = 0, n = 0;
  const double TW =
      get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(group, module, TH, average,
                                                                                clustersize, fs);
  const double WG = get_group_maxcellwidth_maxcellheight_and_size(group, module, ownheight, n, fs);
  const double A = get_cluster_tree_area(group, module, fs);
  // Cells lower than one row still take one row: rpg 0 would divide by zero below.
  const int rpg = std::max(1, sh > 0 ? int(TH / sh) : 1);
  if (!get_optimal_RC(n, R, C, aspectratio * groupaspectratiomultiplier)) {
    print_plain("ERROR: Unable to Select (R x C) Organisation for Groupsize %lu\n", (unsigned long)n);
    return 0;
  }
  const double p = (n > 0 && clusterutil > 0) ? std::sqrt(A / clusterutil / double(n)) : 0;
  const double LX = C == 1 ? sw + p : availablewidth / double(C);
  const double pc = p > LX ? 0.8 * LX : p;
  int Y = (specialRCconfiguration == 1 || sh <= 0) ? rpg : rpg * int(round_half_away(p / (sh * rpg)));
  const int Yd = Y == 0 ? rpg : Y;
  double m = double(Yd) / double(rpg);
  if (pc > 0) m = std::min(LX / pc, m);
  double xs;
  if (s0 > m) {
    xs = 0.9 * m;
  } else {
    // Fewer available rows than R leaves K / R at 0: take one row per group row then.
    const int perrow = std::max(1, R > 0 ? K / R : 1);
    const double L = double(Yd) / double(perrow);
    xs = L > s0 ? 1.1 * L : s0;
  }
  if (minimumclusterstrides == 1) xs = 1;
  if (!(xs > 0) || !std::isfinite(xs)) xs = 1;
  xstride = sw > 0 ? sw * round_half_away(xs * pc / sw) : xs * pc;
  if (xstride < TW) xstride = TW;
  ystride = int(round_half_away(double(Yd) / xs));
  rightedge = originx + double(C) * WG + double(C - 1) * (xstride - TW);
  // A top beyond the ints is beyond every box as well.
  const double top = round_half_away(sh > 0 ? (originy - coreyoffset[fs]) / sh : 0) + double(ystride) * double(R);
  toprow = int(std::clamp(top, double(INT_MIN), double(INT_MAX)));
  return 1;
}
