#include "placement/global/spreading_setup.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numeric>

#include "io/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/ccnets/cc_model.h"
#include "placement/cellgroups/cellgroup_organisation.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/floorplan/placeable_modules.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/global/loop_parameters.h"
#include "placement/floorplan/blockages.h"
#include "placement/floorplan/floorplan_guards.h"
#include "placement/floorplan/placement_rows.h"
#include "placement/global/placement_fillers.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/ml_index.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/kw2_solve.h"
#include "shell/messages.h"

std::vector<double> KW2xy, KW2wh, KW2whoriginal, KW2clusterBButil, KW2weightmatrix_X, KW2weightmatrix_Y;
std::vector<uint64_t> QPmatrices_XY_diagindices;

int KW2gaussianblurradius = INT_MAX;
int KW2statesmoothingfactor = INT_MAX;
double KW2Uboundmovex = DBL_MAX, KW2Uboundmovey = DBL_MAX;
double KW2targetavgmovex = DBL_MAX, KW2targetavgmovey = DBL_MAX;
double KW2movementscale = DBL_MAX;
double KW2overlapmetric = DBL_MAX, KW2overlaptargetutilisationmetric = DBL_MAX, KW2maximumdensity = DBL_MAX,
       KW2totaldensity = DBL_MAX;
int64_t dynamicbinsfinalbinnumx = -1, dynamicbinsfinalbinnumy = -1;

double KW2cellarea = 0, KW2avgcellarea = 0, KW2avgcellwidth = 0, KW2avgcellheight = 0, KW2mincellwidth = DBL_MAX,
       KW2mincellheight = DBL_MAX;
double KW2fillerweight_X = 0, KW2fillerweight_Y = 0;

int upperboundtype = 1;
double upperxmoveboundsitewmultiplier = 100.0, upperymoveboundsitehmultiplier = 100.0;
double upperxmoveboundcoremultiplier = 0.44, upperymoveboundcoremultiplier = 0.44;
double uppermoveboundviolationscale = 0.9;
double overlapmetricexit = 0.2, overlapmetrictargetutilisationexit = 0.3, maximumdensityexit = 5.0,
       totaldensityexit = 0.1;
int staticbinstype = 1;
int dynamicbins = 0;
int64_t dynamicbinsinitialbinnumx = 25, dynamicbinsinitialbinnumy = 25;
double initialgaussianblurradiuscoremultiplier = 0.25;
int initialstatesmoothingfactor = 5;
int targetavgmovetype = 1;
double targetxmovesitewmultiplier = 20.0, targetymovesitehmultiplier = 20.0;
double targetxmovecoremultiplier = 0.1, targetymovecoremultiplier = 0.1;
int densitymapinflation = 0;
int placementobjectinflationstrategy = 0;
int usefanoutinweightmatrix = 0;

double level0_cellgroup_cell_area(uint64_t k, int step) {
  if (k >= level0cellgrouplist.size()) return 0;
  std::vector<hashref> cells;
  get_cluster_cells(level0cellgrouplist[k], hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}, cells, step);
  double area = 0;
  for (hashref m : cells) {
    if (!design[step].components.valid(m)) continue;
    const hashref lc = design[step].components[m].libcell;
    if (const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot))
      area += cell->width * cell->height;
  }
  return area;
}

namespace {

// The record of `r` in a side table, null when the table lacks its slot.
template <class Table>
auto side_record(Table* t, hashref r) -> decltype(&(*t)[r]) {
  if (!t || r.bucket >= t->bucketcount() || r.slot < 0 || r.slot >= t->depth(r.bucket)) return nullptr;
  return &(*t)[r];
}

constexpr double kSqrt2 = 1.4142135623730951;

// Halves away from zero, as the counts and radii are rounded.
int64_t round_half_away(double v) { return int64_t(std::llround(v)); }

// Mean of [first, end) of a sorted list.
double range_mean(const std::vector<double>& v, uint64_t first, uint64_t end) {
  double s = 0;
  for (uint64_t i = first; i < end; ++i) s += v[i];
  return s / double(end - first);
}

// The trimmed product of two sorted lists; the fallback range runs over the components.
double trimmed_area(const std::vector<double>& widths, const std::vector<double>& heights, double lo, double hi) {
  const uint64_t n = widths.size();
  uint64_t first = uint64_t(lo * double(n)), end = uint64_t(hi * double(n));
  if (first == end) {
    first = 0;
    end = std::min<uint64_t>(n, totalindexedcomponents);
  }
  if (end <= first) return 0;
  return range_mean(widths, first, end) * range_mean(heights, first, end);
}

void copy_sizes(std::vector<double>& widths, std::vector<double>& heights) {
  const uint64_t n = KW2wh.size() / 2;
  widths.assign(KW2wh.begin(), KW2wh.begin() + long(n));
  heights.assign(KW2wh.begin() + long(n), KW2wh.end());
}

// A bin count from a side and a measure, or the user's count.
int64_t derived_bins(int64_t user, double side, double area, double minside, double avgside, uint64_t n) {
  if (user != -1) return user;
  double v = 0;
  switch (staticbinstype) {
    case 0: v = side / area; break;
    case 1: v = std::sqrt(double(n)); break;
    case 2: v = side / minside; break;
    case 3: v = side / avgside; break;
    default: v = 0; break;
  }
  if (!std::isfinite(v) || v < 0) return 0;
  return round_half_away(v);
}

// The bin counts from their derived values: rounded to a power of two for the FFT smoother, the
// dynamic bins' first counts when those are on. false after the ERROR line (globals reset): a
// count of 0 would divide the area by zero everywhere downstream.
bool set_KW2bins(int64_t bx, int64_t by, int smoothing) {
  if (smoothing == 2 && bx > 0) bx = int64_t(get_nearest_power_of_2(uint64_t(bx), 0));
  if (smoothing == 2 && by > 0) by = int64_t(get_nearest_power_of_2(uint64_t(by), 0));
  if (bx <= 0 || by <= 0) {
    print_error("ERROR: Invalid Number of Placement Bins! Please check Static Bins Type.\n");
    KW2_reset_globals();
    return false;
  }
  KW2binsx = bx;
  KW2binsy = by;
  if (dynamicbins == 1) {
    if (dynamicbinsfinalbinnumx == -1) dynamicbinsfinalbinnumx = KW2binsx;
    if (dynamicbinsfinalbinnumy == -1) dynamicbinsfinalbinnumy = KW2binsy;
    KW2binsx = std::max<int64_t>(1, dynamicbinsinitialbinnumx);
    KW2binsy = std::max<int64_t>(1, dynamicbinsinitialbinnumy);
  }
  return true;
}

// The move bounds and exit thresholds still unset, over a w x h area (the core, or a scope's box).
void set_KW2_bounds_and_exits(double w, double h) {
  if (KW2Uboundmovex == DBL_MAX || KW2Uboundmovey == DBL_MAX) {
    if (upperboundtype == 0) {
      KW2Uboundmovex = plsite.width * upperxmoveboundsitewmultiplier;
      KW2Uboundmovey = plsite.height * upperymoveboundsitehmultiplier;
    } else if (upperboundtype == 1 || upperboundtype == 2) {
      KW2Uboundmovex = w * upperxmoveboundcoremultiplier;
      KW2Uboundmovey = h * upperymoveboundcoremultiplier;
    }
  }
  if (KW2movementscale == DBL_MAX) KW2movementscale = uppermoveboundviolationscale;
  if (KW2overlapmetric == DBL_MAX) KW2overlapmetric = overlapmetricexit;
  if (KW2overlaptargetutilisationmetric == DBL_MAX) KW2overlaptargetutilisationmetric = overlapmetrictargetutilisationexit;
  if (KW2maximumdensity == DBL_MAX) KW2maximumdensity = maximumdensityexit;
  if (KW2totaldensity == DBL_MAX) KW2totaldensity = totaldensityexit;
}

// The blur radius, smoothing factor and target moves still unset, over a w x h area (the core,
// or a scope's box).
void set_KW2_blur_and_targets(double w, double h) {
  if (KW2gaussianblurradius == INT_MAX) {
    const double m = initialgaussianblurradiuscoremultiplier;
    const int64_t rx = round_half_away(w * m / (w / double(KW2binsx)));
    const int64_t ry = round_half_away(h * m / (h / double(KW2binsy)));
    KW2gaussianblurradius = int(std::min(rx, ry));
  }
  if (KW2statesmoothingfactor == INT_MAX) KW2statesmoothingfactor = initialstatesmoothingfactor;
  if (KW2targetavgmovex == DBL_MAX || KW2targetavgmovey == DBL_MAX) {
    if (targetavgmovetype == 0) {
      KW2targetavgmovex = plsite.width * targetxmovesitewmultiplier;
      KW2targetavgmovey = plsite.height * targetymovesitehmultiplier;
    } else if (targetavgmovetype == 1) {
      KW2targetavgmovex = w * targetxmovecoremultiplier;
      KW2targetavgmovey = h * targetymovecoremultiplier;
    }
  }
}

// The blocks of the level-0 cell-group clusters (rows totalindexedcomponents + j): a group keeps
// the organisation it has (incremental clusters or pre-placement boxes, rows and columns set);
// one without asks the organisation chooser. The fill of its block goes to KW2clusterBButil.
bool cellgroup_block_sizes(int step, uint64_t n) {
  const uint64_t groups = totalindexedgroups, c = totalindexedcomponents;
  if (groups == 0) return true;
  std::vector<double> wh;
  get_clusters_WH(wh, step);
  const bool boxes = plmodulecellgroupspreplacementBBs[step] != 0;
  for (uint64_t j = 0; j < groups && j < level0cellgrouplist.size(); ++j) {
    const hashref module{level0pmhashlist[j], level0pmhashdepthlist[j]};
    const cellgroup_record& g = plmodule(step, module).cellgroups[level0cellgrouplist[j]];
    const bool keeps = (incrementalclusters != 0 || boxes) && g.rows != 0 && g.columns != 0;
    if (!keeps) {
      if (!choose_cellgroup_organisation(g.name)) return false;
      continue;
    }
    print_info("INFO: Using Existing Cluster Organisation for Cluster: %s\n", g.name.c_str());
    if (boxes)
      print_info("INFO: Using Existing Cluster Pre-Placement BB Physical Parameters for Cluster: %s\n",
                 g.name.c_str());
    const double w = wh[j], h = wh[groups + j];
    KW2wh[c + j] = w;
    KW2wh[n + c + j] = h;
    const double area = level0_cellgroup_cell_area(j, step);
    const double block = w * h;
    print_info("INFO: Cluster: %s, Width, Height: (%.3f, %.3f), Cell Area: %.3f, Cluster BB Area: %.3f, "
               "Utilisation: %.3f\n",
               g.name.c_str(), w, h, area, block, block > 0 ? area / block : 0.0);
    KW2clusterBButil[j] = block > 0 ? area / block : 0.0;
  }
  return true;
}

}  // namespace

uint64_t KW2_object_count() { return totalindexedcomponents + totalindexedgroups; }

spreading_frame core_spreading_frame(int step) {
  spreading_frame f;
  f.x = corexoffset[step];
  f.y = coreyoffset[step];
  f.width = coreareax[step];
  f.height = coreareay[step];
  f.objects = KW2_object_count();
  f.components = totalindexedcomponents;
  return f;
}

uint64_t get_nearest_power_of_2(uint64_t value, int mode) {
  if (value <= 1) return 1;
  int lowbit = 63;
  while (!(value >> lowbit & 1)) --lowbit;
  const uint64_t lower = uint64_t(1) << lowbit;
  if (lower == value && (mode == 0 || mode == 1)) return value;
  const uint64_t upper = lowbit < 63 ? lower << 1 : lower;
  if (mode == 1) return lower;
  if (mode != 0) return upper;
  return (upper - value) > (value - lower) ? lower : upper;
}

int init_KW2wh_vector(int step) {
  const uint64_t n = KW2_object_count();
  KW2wh.assign(2 * n, 0.0);
  KW2clusterBButil.assign(totalindexedgroups, 0.0);
  for_each_numbered_component(step, [&](hashref, uint64_t k, const ComponentRec& r) {
    const libcell_record* cell = r.libcell.none() ? nullptr : get_libcell(r.libcell.bucket, r.libcell.slot);
    double w = cell ? cell->width : 0, h = cell ? cell->height : 0;
    if (r.orientation >= 4 && r.orientation <= 7) std::swap(w, h);
    KW2wh[k] = w;
    KW2wh[n + k] = h;
  });
  if (!cellgroup_block_sizes(step, n)) return 0;
  KW2whoriginal = KW2wh;
  return 1;
}

void clear_KW2wh_vector() {
  std::vector<double>().swap(KW2wh);
  std::vector<double>().swap(KW2whoriginal);
  std::vector<double>().swap(KW2clusterBButil);
}

double get_average_object_area_min_max_outliers(std::vector<double>& widths, std::vector<double>& heights, double lo,
                                                double hi) {
  copy_sizes(widths, heights);
  // An exact order (O(n log n) on equal keys, which all cell heights are) meets the trimmed
  // means' need; the two lists are independent.
#pragma omp parallel sections num_threads(2)
  {
#pragma omp section
    std::sort(widths.begin(), widths.end());
#pragma omp section
    std::sort(heights.begin(), heights.end());
  }
  return trimmed_area(widths, heights, lo, hi);
}

double get_average_object_area_min_max_outliers_MT(std::vector<double>& widths, std::vector<double>& heights,
                                                   double lo, double hi) {
  copy_sizes(widths, heights);
  if (widths.empty()) {
    print_error("ERROR: No Objects to Average!\n");
    return 0;
  }
  // Eight sorted chunks per list, merged pairwise: the same order as one sort.
  auto sort_chunks = [](std::vector<double>& v) {
    const size_t n = v.size(), L = n / 8;
    std::vector<size_t> bounds(9);
    for (size_t k = 0; k < 8; ++k) bounds[k] = k * L;
    bounds[8] = n;
#pragma omp parallel for num_threads(8) schedule(static, 1)
    for (int k = 0; k < 8; ++k) std::sort(v.begin() + long(bounds[k]), v.begin() + long(bounds[k + 1]));
    for (size_t width = 1; width < 8; width *= 2) {
#pragma omp parallel for num_threads(int(8 / (2 * width)))
      for (int k = 0; k < int(8 / (2 * width)); ++k) {
        const size_t a = bounds[size_t(k) * 2 * width], m = bounds[size_t(k) * 2 * width + width],
                     e = bounds[size_t(k) * 2 * width + 2 * width];
        std::inplace_merge(v.begin() + long(a), v.begin() + long(m), v.begin() + long(e));
      }
    }
  };
  sort_chunks(widths);
  sort_chunks(heights);
  return trimmed_area(widths, heights, lo, hi);
}

void init_QPmatrices_XY_diagindices() { init_QPmatrices_XY_diagindices(KW2_object_count()); }

void init_QPmatrices_XY_diagindices(uint64_t n) {
  QPmatrices_XY_diagindices.assign(2 * n, 0);
  auto fill = [&](const cs_dl* m, uint64_t offset) {
    if (!m || m->nz < 0) return;  // not a triplet matrix
    uint64_t next = 0;
    for (long k = 0; k < m->nz && next < n; ++k)
      if (m->i[k] == m->p[k]) QPmatrices_XY_diagindices[offset + next++] = uint64_t(k);
  };
  fill(QPmatrix_X_cs, 0);
  fill(QPmatrix_Y_cs, n);
}

void clear_QPmatrices_XY_diagindices() { std::vector<uint64_t>().swap(QPmatrices_XY_diagindices); }

int KW2_setup(int weighting, int solver, int smoothing, int step) {
  (void)solver;
  const uint64_t n = KW2_object_count();
  const double corew = coreareax[step], coreh = coreareay[step];
  // 1-2. move bounds, exit thresholds
  set_KW2_bounds_and_exits(corew, coreh);
  if (n == 0) {
    print_error("ERROR: No Placement Objects to Spread!\n");
    return 0;
  }
  // 3-4. weights and sizes
  KW2weightmatrix_X.assign(n, 0.0);
  KW2weightmatrix_Y.assign(n, 0.0);
  if (!init_KW2wh_vector(step)) {
    print_error("ERROR: Cannot Store Components, Clusters dimensions in KW2wh dimension vectors!\n");
    std::vector<double>().swap(KW2weightmatrix_X);
    std::vector<double>().swap(KW2weightmatrix_Y);
    clear_KW2wh_vector();
    return 0;
  }
  // 5-7. statistics
  double sumw = 0, sumh = 0;
  KW2cellarea = 0;
  KW2mincellwidth = KW2mincellheight = DBL_MAX;
  for (uint64_t r = 0; r < n; ++r) {
    const double w = KW2wh[r], h = KW2wh[n + r];
    KW2cellarea += w * h;
    sumw += w;
    sumh += h;
    KW2mincellwidth = std::min(KW2mincellwidth, w);
    KW2mincellheight = std::min(KW2mincellheight, h);
  }
  KW2avgcellarea = KW2cellarea / double(n);
  print_plain("DEBUG: average KW2avgcellarea = %.3f\n", KW2avgcellarea);
  std::vector<double> sortedwidths, sortedheights;
  const double trimmed = n > 8000 ? get_average_object_area_min_max_outliers_MT(sortedwidths, sortedheights, 0.1, 0.9)
                                  : get_average_object_area_min_max_outliers(sortedwidths, sortedheights, 0.1, 0.9);
  KW2avgcellarea = std::ceil(trimmed * 100) / 100;
  print_plain("DEBUG: average KW2avgcellarea with (0.10, 0.90) outliers = %.3f\n", KW2avgcellarea);
  KW2avgcellwidth = sumw / double(n);
  KW2avgcellheight = sumh / double(n);
  // 8. bins
  if (KW2binsx == -1 || KW2binsy == -1) {
    if (!set_KW2bins(derived_bins(binnumx, corew, KW2avgcellarea, KW2mincellwidth, KW2avgcellwidth, n),
                     derived_bins(binnumy, coreh, KW2avgcellarea, KW2mincellheight, KW2avgcellheight, n), smoothing))
      return 0;
  }
  // 9-11. radius, smoothing factor, target moves
  set_KW2_blur_and_targets(corew, coreh);
  // 12-13. diagonal table, positions, weight factor
  init_QPmatrices_XY_diagindices();
  KW2xy.assign(2 * n, 0.0);
  const double binw = corew / double(KW2binsx), binh = coreh / double(KW2binsy);
  const double f = weighting == 0 ? 1.0 : weighting == 1 ? ((binw + binh) / 2) / double(n) : 0.0;
  // 14. fillers
  if (densitymapinflation == 2) {
    if (!KW2_setup_placement_fillers(sortedwidths, sortedheights, 1, currentflowstep)) {
      print_error(
          "ERROR: Placement Cannot Continue because of Incomplete Filler Cells Setup, Please Check Previous ERRORs!\n");
      return 0;
    }
  } else {
    clear_placement_fillers();
  }
  // 15. start positions, inflation, weights on the diagonals
  double wmin = DBL_MAX, wmax = 0;
  for (uint64_t r = 0; r < n; ++r) {
    const double x = r < QPx_cs.size() ? QPx_cs[r] : 0;
    const double y = r < QPy_cs.size() ? QPy_cs[r] : 0;
    if (placementobjectinflationstrategy == 1) {
      const double bw = binw * kSqrt2, bh = binh * kSqrt2;
      const double oldw = KW2wh[r], oldh = KW2wh[n + r];
      if (KW2wh[r] < bw) KW2wh[r] = bw;
      if (KW2wh[n + r] < bh) KW2wh[n + r] = bh;
      KW2xy[r] = x - (oldw - KW2wh[r]) / 2;
      KW2xy[n + r] = y - (oldh - KW2wh[n + r]) / 2;
    } else {
      KW2xy[r] = x;
      KW2xy[n + r] = y;
    }
    const double w = KW2wh[r] * KW2wh[n + r] * f;
    KW2weightmatrix_X[r] = KW2weightmatrix_Y[r] = w;
    wmin = std::min(wmin, w);
    wmax = std::max(wmax, w);
    if (QPmatrix_X_cs && QPmatrix_X_cs->nz >= 0) QPmatrix_X_cs->x[QPmatrices_XY_diagindices[r]] += w;
    if (QPmatrix_Y_cs && QPmatrix_Y_cs->nz >= 0) QPmatrix_Y_cs->x[QPmatrices_XY_diagindices[n + r]] += w;
  }
  // 16. filler weights
  if (densitymapinflation == 2) KW2fillerweight_X = KW2fillerweight_Y = 1.0;
  // 17. fanout scaling: the weight of an object on a net of s objects is scaled by 2 / s
  // (real division: an integer quotient would zero every weight on a net of three or more and
  // stop the spreading of those objects); a net of no size is left alone.
  if (enableccBBs == 1 && usefanoutinweightmatrix == 1) {
    if (!componentccBBshash[step]) create_componentccBBshash(step);
    const CCBBTable* cache = componentccBBshash[step].get();
    for_each_numbered_component(step, [&](hashref c, uint64_t r, const ComponentRec&) {
      const netBB_record* bb = side_record(cache, c);
      if (!bb || bb->size == 0 || bb->size == ~uint64_t(0)) return;
      const double scale = 2.0 / double(bb->size);
      KW2weightmatrix_X[r] *= scale;
      KW2weightmatrix_Y[r] *= scale;
    });
  }
  // 18. summary
  print_info("INFO: Components = %lu, Cell Groups = %lu, Total = %lu\n", (unsigned long)totalindexedcomponents,
             (unsigned long)totalindexedgroups, (unsigned long)n);
  print_info("INFO: Average Component Area = %.3fum^2, Average Component Width, Height = (%.3f, %.3f)\n",
             KW2avgcellarea, KW2avgcellwidth, KW2avgcellheight);
  print_info("INFO: Minimum, Maximum Weights = (%.3f, %.3f)\n", wmin, wmax);
  return 1;
}

int KW2_setup_mlclusters(int weighting, int solver, int smoothing, const spreading_frame& fr, int step) {
  (void)solver;
  (void)step;
  const uint64_t n = fr.objects;
  const double areaw = fr.width, areah = fr.height;
  set_KW2_bounds_and_exits(areaw, areah);
  if (n == 0) {
    print_error("ERROR: No Placement Objects to Spread!\n");
    return 0;
  }
  KW2weightmatrix_X.assign(n, 0.0);
  KW2weightmatrix_Y.assign(n, 0.0);
  if (fr.sizes.size() != 2 * n || fr.startx.size() != n || fr.starty.size() != n) {
    print_error("ERROR: Cannot Store Components, Multi-Level Clusters and Clusters dimensions in KW2wh dimension "
                "vectors!\n");
    std::vector<double>().swap(KW2weightmatrix_X);
    std::vector<double>().swap(KW2weightmatrix_Y);
    clear_KW2wh_vector();
    return 0;
  }
  KW2wh = fr.sizes;
  KW2whoriginal = fr.sizes;
  // One fill factor per row that is not a single cell: the clusters', then the cell groups'.
  KW2clusterBButil = fr.fill;
  KW2clusterBButil.resize(n - std::min(n, fr.components), 1.0);
  double sumw = 0, sumh = 0;
  KW2cellarea = 0;
  KW2mincellwidth = KW2mincellheight = DBL_MAX;
  for (uint64_t r = 0; r < n; ++r) {
    const double w = KW2wh[r], h = KW2wh[n + r];
    KW2cellarea += w * h;
    sumw += w;
    sumh += h;
    KW2mincellwidth = std::min(KW2mincellwidth, w);
    KW2mincellheight = std::min(KW2mincellheight, h);
  }
  KW2avgcellarea = KW2cellarea / double(n);
  KW2avgcellwidth = sumw / double(n);
  KW2avgcellheight = sumh / double(n);
  if (KW2binsx == -1 || KW2binsy == -1) {
    // A cluster's box has its own scale: the measure is divided by the local multiplier. A whole
    // level takes the global counts when they are set.
    const bool scope = currentMLGPlevel == -2;
    const double m = scope && localMLGPscopebinsmultiplier > 0 ? localMLGPscopebinsmultiplier : 1.0;
    auto bins = [&](int64_t user, int64_t level, double side, double minside, double avgside) -> int64_t {
      if (user != -1) return user;
      if (!scope && level != -1) return level;
      double v = 0;
      switch (staticbinstype) {
        case 0: v = side / (KW2avgcellarea / m); break;
        case 1: v = std::sqrt(double(n)) / m; break;
        case 2: v = side / (minside / m); break;
        case 3: v = side / (avgside / m); break;
        default: v = 0; break;
      }
      if (!std::isfinite(v) || v < 0) return 0;
      return round_half_away(v);
    };
    if (!set_KW2bins(bins(binnumx, mlglobalscopebinnumx, areaw, KW2mincellwidth, KW2avgcellwidth),
                     bins(binnumy, mlglobalscopebinnumy, areah, KW2mincellheight, KW2avgcellheight), smoothing))
      return 0;
  }
  set_KW2_blur_and_targets(areaw, areah);
  init_QPmatrices_XY_diagindices(n);
  KW2xy.assign(2 * n, 0.0);
  const double binw = areaw / double(KW2binsx), binh = areah / double(KW2binsy);
  const double f = weighting == 0 ? 1.0 : weighting == 1 ? ((binw + binh) / 2) / double(n) : 0.0;
  if (densitymapinflation == 2) {
    print_error(
        "ERROR: Placement Cannot Continue because of Incomplete Filler Cells Setup, Please Check Previous ERRORs!\n");
    return 0;
  }
  double wmin = DBL_MAX, wmax = 0;
  for (uint64_t r = 0; r < n; ++r) {
    const double x = fr.startx[r], y = fr.starty[r];
    if (placementobjectinflationstrategy == 1) {
      // The bins of the step's own rectangle: those of the core would swell the cells of a small
      // box past the box.
      const double bw = binw * kSqrt2, bh = binh * kSqrt2;
      const double oldw = KW2wh[r], oldh = KW2wh[n + r];
      if (KW2wh[r] < bw) KW2wh[r] = bw;
      if (KW2wh[n + r] < bh) KW2wh[n + r] = bh;
      KW2xy[r] = x - (oldw - KW2wh[r]) / 2;
      KW2xy[n + r] = y - (oldh - KW2wh[n + r]) / 2;
    } else {
      KW2xy[r] = x;
      KW2xy[n + r] = y;
    }
    // Relative to the mean object: clusters of a thousand cells and single cells in one step.
    const double w = std::min(maximumweight, KW2avgcellarea > 0 ? KW2wh[r] * KW2wh[n + r] / KW2avgcellarea * f : f);
    KW2weightmatrix_X[r] = KW2weightmatrix_Y[r] = w;
    wmin = std::min(wmin, w);
    wmax = std::max(wmax, w);
    if (QPmatrix_X_cs && QPmatrix_X_cs->nz >= 0) QPmatrix_X_cs->x[QPmatrices_XY_diagindices[r]] += w;
    if (QPmatrix_Y_cs && QPmatrix_Y_cs->nz >= 0) QPmatrix_Y_cs->x[QPmatrices_XY_diagindices[n + r]] += w;
  }
  const uint64_t groups = fr.scope ? fr.scope->totalindexedgroupsatmlscope : 0;
  print_info("INFO: Scope Components = %lu, Scope Multi-Level Clusters = %lu, Scope Cell Groups = %lu, Total = %lu\n",
             (unsigned long)fr.components, (unsigned long)(n - fr.components - groups), (unsigned long)groups,
             (unsigned long)n);
  print_info("INFO: Average Component Area = %.3fum^2, Average Component Width, Height = (%.3f, %.3f)\n",
             KW2avgcellarea, KW2avgcellwidth, KW2avgcellheight);
  print_info("INFO: Minimum, Maximum Weights = (%.3f, %.3f)\n", wmin, wmax);
  return 1;
}

void KW2_reset_globals() {
  KW2binsx = KW2binsy = -1;
  KW2gaussianblurradius = KW2statesmoothingfactor = INT_MAX;
  KW2targetavgmovex = KW2targetavgmovey = KW2Uboundmovex = KW2Uboundmovey = DBL_MAX;
  KW2movementscale = KW2overlapmetric = KW2overlaptargetutilisationmetric = KW2maximumdensity = KW2totaldensity =
      DBL_MAX;
}

void clear_KW2matrices() {
  clear_KW2_factorisations();
  std::vector<double>().swap(KW2weightmatrix_X);
  std::vector<double>().swap(KW2weightmatrix_Y);
  clear_QPmatrices_XY_diagindices();
}

void clear_KW2solution() { std::vector<double>().swap(KW2xy); }

double compute_overlap(double x1min, double x1max, double y1min, double y1max, double x2min, double x2max,
                       double y2min, double y2max) {
  const double left = std::max(x1min, x2min), right = std::min(x1max, x2max);
  const double bottom = std::max(y1min, y2min), top = std::min(y1max, y2max);
  return left < right && bottom < top ? (right - left) * (top - bottom) : 0.0;
}

void set_components_location_from_KW2xy_vectors_using_componentindexhash(int solver) {
  const int step = currentflowstep;
  const uint64_t n = KW2_object_count();
  if (KW2xy.size() < 2 * n) return;
  for_each_numbered_component(step, [&](hashref component, uint64_t r, ComponentRec& c) {
    if (solver < 1 || solver > 4) return;  // type 0 only counts
    if (placementlocationreference == 0) {
      c.x = KW2xy[r];
      c.y = KW2xy[n + r];
    } else {
      c.x = KW2xy[r] - KW2wh[r] / 2;
      c.y = KW2xy[n + r] - KW2wh[n + r] / 2;
    }
    if (cccomponent_record* rec = side_record(cccomponenthash[step].get(), component)) rec->state = CC_PLACED;
  });
}

void reset_fixed_components_location_using_componentindexhash() {
  const int step = currentflowstep;
  for (const plfixedcomponents_record& f : plfixedcomponents[step]) {
    ComponentRec& c = design[step].components[f.component];
    c.x = f.x;
    c.y = f.y;
  }
}

void reset_fixed_components_KW2xy_using_componentindexhash() {
  const int step = currentflowstep;
  const uint64_t n = KW2_object_count();
  if (KW2xy.size() < 2 * n) return;
  for (const plfixedcomponents_record& f : plfixedcomponents[step]) {
    if (f.unconnected == 1) continue;
    const int64_t r = get_componentindex(f.component);
    if (r < 0 || uint64_t(r) >= totalindexedcomponents) continue;
    KW2xy[uint64_t(r)] = f.x;
    KW2xy[n + uint64_t(r)] = f.y;
  }
}

void move_KW2xy_KW2wh_components_clusters_in_corearea(int step) {
  move_KW2xy_KW2wh_in_frame(core_spreading_frame(step));
}

void move_KW2xy_KW2wh_in_frame(const spreading_frame& f) {
  const uint64_t n = f.objects;
  if (KW2xy.size() < 2 * n || KW2wh.size() < 2 * n) return;
  const double left = f.x, right = left + f.width;
  const double bottom = f.y, top = bottom + f.height;
  const bool centre = placementlocationreference == 1;
  auto clamp = [&](double& p, double size, double lo, double hi) {
    const double p0 = centre ? p - size / 2 : p;
    if (p0 < lo) p = centre ? lo + size / 2 : lo;
    // Taken from the position before the first rule; it wins for objects wider than the core.
    if (p0 + size > hi) p = centre ? hi - size / 2 : hi - size;
  };
  for (uint64_t r = 0; r < n; ++r) {
    clamp(KW2xy[r], KW2wh[r], left, right);
    clamp(KW2xy[n + r], KW2wh[n + r], bottom, top);
  }
}

movement_statistics compute_average_min_max_dxdy_movement(std::vector<double>& dx, std::vector<double>& dy) {
  movement_statistics s;
  s.minimumx = s.minimumy = DBL_MAX;
  s.maximumx = s.maximumy = -DBL_MAX;
  double sx = 0, sy = 0;
  const size_t n = std::min(dx.size(), dy.size());
  for (size_t r = 0; r < n; ++r) {
    if (!std::isfinite(dx[r])) dx[r] = 0;
    if (!std::isfinite(dy[r])) dy[r] = 0;
    const double ax = std::fabs(dx[r]), ay = std::fabs(dy[r]);
    sx += ax;
    sy += ay;
    s.minimumx = std::min(s.minimumx, ax);
    s.minimumy = std::min(s.minimumy, ay);
    s.maximumx = std::max(s.maximumx, ax);
    s.maximumy = std::max(s.maximumy, ay);
  }
  s.averagex = sx / double(n);
  s.averagey = sy / double(n);
  return s;
}
