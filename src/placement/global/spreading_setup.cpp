#include "placement/global/spreading_setup.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numeric>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_organisation.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "netlist/design/placeable_modules.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/global/loop_parameters.h"
#include "netlist/design/blockages.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_rows.h"
#include "placement/global/placement_fillers.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/ml_index.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/kw2_solve.h"
#include "shell/messages.h"
#include "shell/table_limits.h"

kw2threadstate_record kw2serialstate;

thread_local kw2threadstate_record* kw2state = &kw2serialstate;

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
  // With the row spacing each cell keeps beside it: what the cluster takes of its rows.
  return get_cluster_tree_area(level0cellgrouplist[k], hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}, step);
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
  const uint64_t n = kw2state->KW2wh.size() / 2;
  widths.assign(kw2state->KW2wh.begin(), kw2state->KW2wh.begin() + long(n));
  heights.assign(kw2state->KW2wh.begin() + long(n), kw2state->KW2wh.end());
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
bool set_KW2bins(kw2threadstate_record& s, int64_t bx, int64_t by, int smoothing) {
  if (smoothing == 2 && bx > 0) bx = int64_t(get_nearest_power_of_2(uint64_t(bx), 0));
  if (smoothing == 2 && by > 0) by = int64_t(get_nearest_power_of_2(uint64_t(by), 0));
  if (bx <= 0 || by <= 0) {
    print_error("ERROR: Invalid Number of Placement Bins! Please check Static Bins Type.\n");
    KW2_reset_globals(s);
    return false;
  }
  // Derived counts (a tiny cell on a large core) meet the same bound as typed ones.
  if (!user_table_fits(uint64_t(bx), uint64_t(by), "Number of Placement Bins")) {
    KW2_reset_globals(s);
    return false;
  }
  s.KW2binsx = bx;
  s.KW2binsy = by;
  if (dynamicbins == 1) {
    if (s.dynamicbinsfinalbinnumx == -1) s.dynamicbinsfinalbinnumx = s.KW2binsx;
    if (s.dynamicbinsfinalbinnumy == -1) s.dynamicbinsfinalbinnumy = s.KW2binsy;
    s.KW2binsx = std::max<int64_t>(1, dynamicbinsinitialbinnumx);
    s.KW2binsy = std::max<int64_t>(1, dynamicbinsinitialbinnumy);
  }
  return true;
}

// The move bounds and exit thresholds still unset, over a w x h area (the core, or a scope's box).
void set_KW2_bounds_and_exits(kw2threadstate_record& s, double w, double h) {
  if (s.KW2Uboundmovex == DBL_MAX || s.KW2Uboundmovey == DBL_MAX) {
    if (upperboundtype == 0) {
      s.KW2Uboundmovex = plsite.width * upperxmoveboundsitewmultiplier;
      s.KW2Uboundmovey = plsite.height * upperymoveboundsitehmultiplier;
    } else if (upperboundtype == 1 || upperboundtype == 2) {
      s.KW2Uboundmovex = w * upperxmoveboundcoremultiplier;
      s.KW2Uboundmovey = h * upperymoveboundcoremultiplier;
    }
  }
  if (s.KW2movementscale == DBL_MAX) s.KW2movementscale = uppermoveboundviolationscale;
  if (s.KW2overlapmetric == DBL_MAX) s.KW2overlapmetric = overlapmetricexit;
  if (s.KW2overlaptargetutilisationmetric == DBL_MAX)
    s.KW2overlaptargetutilisationmetric = overlapmetrictargetutilisationexit;
  if (s.KW2maximumdensity == DBL_MAX) s.KW2maximumdensity = maximumdensityexit;
  if (s.KW2totaldensity == DBL_MAX) s.KW2totaldensity = totaldensityexit;
}

// The blur radius, smoothing factor and target moves still unset, over a w x h area (the core,
// or a scope's box).
void set_KW2_blur_and_targets(kw2threadstate_record& s, double w, double h) {
  if (s.KW2gaussianblurradius == INT_MAX) {
    const double m = initialgaussianblurradiuscoremultiplier;
    const int64_t rx = round_half_away(w * m / (w / double(s.KW2binsx)));
    const int64_t ry = round_half_away(h * m / (h / double(s.KW2binsy)));
    s.KW2gaussianblurradius = int(std::min(rx, ry));
  }
  if (s.KW2statesmoothingfactor == INT_MAX) s.KW2statesmoothingfactor = initialstatesmoothingfactor;
  if (s.KW2targetavgmovex == DBL_MAX || s.KW2targetavgmovey == DBL_MAX) {
    if (targetavgmovetype == 0) {
      s.KW2targetavgmovex = plsite.width * targetxmovesitewmultiplier;
      s.KW2targetavgmovey = plsite.height * targetymovesitehmultiplier;
    } else if (targetavgmovetype == 1) {
      s.KW2targetavgmovex = w * targetxmovecoremultiplier;
      s.KW2targetavgmovey = h * targetymovecoremultiplier;
    }
  }
}

// The blocks of the level-0 cell-group clusters (rows totalindexedcomponents + j): a group keeps
// the organisation it has (incremental clusters or pre-placement boxes, rows and columns set);
// one without has one chosen for the core at its start point. The fill of its block goes to KW2clusterBButil.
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
    double w = 0, h = 0;
    if (!keeps) {
      const uint64_t r = c + j;
      const double x = r < qpsystems->QPx_cs.size() ? qpsystems->QPx_cs[r] : 0;
      const double y = r < qpsystems->QPy_cs.size() ? qpsystems->QPy_cs[r] : 0;
      if (!choose_cellgroup_organisation(module, level0cellgrouplist[j], x, y, step, w, h)) return false;
    } else {
      print_info("INFO: Using Existing Cluster Organisation for Cluster: %s\n", g.name.c_str());
      if (boxes)
        print_info("INFO: Using Existing Cluster Pre-Placement BB Physical Parameters for Cluster: %s\n",
                   g.name.c_str());
      w = wh[j];
      h = wh[groups + j];
    }
    kw2state->KW2wh[c + j] = w;
    kw2state->KW2wh[n + c + j] = h;
    const double area = level0_cellgroup_cell_area(j, step);
    const double block = w * h;
    print_info("INFO: Cluster: %s, Width, Height: (%.3f, %.3f), Cell Area: %.3f, Cluster BB Area: %.3f, "
               "Utilisation: %.3f\n",
               g.name.c_str(), w, h, area, block, block > 0 ? area / block : 0.0);
    kw2state->KW2clusterBButil[j] = block > 0 ? area / block : 0.0;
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
  kw2state->KW2wh.assign(2 * n, 0.0);
  kw2state->KW2clusterBButil.assign(totalindexedgroups, 0.0);
  for_each_numbered_component(step, [&](hashref, uint64_t k, const ComponentRec& r) {
    const libcell_record* cell = r.libcell.none() ? nullptr : get_libcell(r.libcell.bucket, r.libcell.slot);
    double w = cell ? cell->width : 0, h = cell ? cell->height : 0;
    if (r.orientation >= 4 && r.orientation <= 7) std::swap(w, h);
    kw2state->KW2wh[k] = w;
    kw2state->KW2wh[n + k] = h;
  });
  if (!cellgroup_block_sizes(step, n)) return 0;
  kw2state->KW2whoriginal = kw2state->KW2wh;
  return 1;
}

void clear_KW2wh_vector(kw2threadstate_record& s) {
  std::vector<double>().swap(s.KW2wh);
  std::vector<double>().swap(s.KW2whoriginal);
  std::vector<double>().swap(s.KW2clusterBButil);
}

void clear_KW2wh_vector() { clear_KW2wh_vector(*kw2state); }

double get_average_object_area_min_max_outliers(std::vector<double>& widths, std::vector<double>& heights, double lo,
                                                double hi) {
  copy_sizes(widths, heights);
  // An exact order (O(n log n) on equal keys, which all cell heights are) meets the trimmed
  // means' need; the two lists are independent.
#pragma omp parallel sections num_threads(2) if (placement_loop_threads() > 1)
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
  // Eight sorted chunks per list, merged pairwise: the same order as one sort, on as many of the
  // loop threads as there are chunks.
  const int threads = std::min(8, placement_loop_threads());
  auto sort_chunks = [threads](std::vector<double>& v) {
    const size_t n = v.size(), L = n / 8;
    std::vector<size_t> bounds(9);
    for (size_t k = 0; k < 8; ++k) bounds[k] = k * L;
    bounds[8] = n;
#pragma omp parallel for num_threads(threads) schedule(static, 1)
    for (int k = 0; k < 8; ++k) std::sort(v.begin() + long(bounds[k]), v.begin() + long(bounds[k + 1]));
    for (size_t width = 1; width < 8; width *= 2) {
#pragma omp parallel for num_threads(std::min(threads, int(8 / (2 * width))))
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
  init_QPmatrices_XY_diagindices(*kw2state, qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs, n);
}

void init_QPmatrices_XY_diagindices(kw2threadstate_record& s, const cs_dl* x, const cs_dl* y, uint64_t n) {
  s.QPmatrices_XY_diagindices.assign(2 * n, 0);
  // The entries cut into chunks (fixed by the entry count): each chunk counts its diagonals, then
  // writes their positions after those of the chunks before, the first n in all. The chunks of
  // both matrices share each region: a system's two or three chunks alone left the other
  // threads idle, twice over. An entry costs what a solver kernel's element does, so the threads
  // follow the kernels' grain: the small designs' systems stay on the calling thread.
  const placement_loop_grain kernelgrain(0);
  struct side {
    const cs_dl* m;
    uint64_t nz, C, first;  // first: the side's first chunk of all
    uint64_t* at;
    std::vector<uint64_t> before;
  };
  std::vector<side> sides;
  uint64_t chunks = 0, entries = 0;
  for (int d = 0; d < 2; ++d) {
    const cs_dl* m = d == 0 ? x : y;
    if (!m || m->nz < 0) continue;  // not a triplet matrix
    const uint64_t nz = uint64_t(m->nz), C = std::clamp<uint64_t>(nz >> 16, 1, 64);
    sides.push_back(side{m, nz, C, chunks, s.QPmatrices_XY_diagindices.data() + (d == 0 ? 0 : n),
                         std::vector<uint64_t>(C + 1, 0)});
    chunks += C;
    entries += nz;
  }
  auto scan = [&](uint64_t k, auto&& found) {
    size_t q = 0;
    while (q + 1 < sides.size() && k >= sides[q + 1].first) ++q;
    side& sd = sides[q];
    const uint64_t c = k - sd.first;
    for (uint64_t e = sd.nz * c / sd.C, end = sd.nz * (c + 1) / sd.C; e < end; ++e)
      if (sd.m->i[e] == sd.m->p[e]) found(sd, c, e);
  };
  run_slices(
      chunks, [&](uint64_t k) { scan(k, [&](side& sd, uint64_t c, uint64_t) { ++sd.before[c + 1]; }); }, entries);
  for (side& sd : sides) std::partial_sum(sd.before.begin(), sd.before.end(), sd.before.begin());
  run_slices(chunks, [&](uint64_t k) {
    uint64_t next = ~uint64_t(0);
    scan(k, [&](side& sd, uint64_t c, uint64_t e) {
      if (next == ~uint64_t(0)) next = sd.before[c];
      if (next < n) sd.at[next++] = e;
    });
  }, entries);
}

void clear_QPmatrices_XY_diagindices() { std::vector<uint64_t>().swap(kw2state->QPmatrices_XY_diagindices); }

void add_KW2_weights_to_diagonals(uint64_t n) {
  init_QPmatrices_XY_diagindices(n);
  for (uint64_t r = 0; r < n; ++r) {
    if (qpsystems->QPmatrix_X_cs)
      qpsystems->QPmatrix_X_cs->x[kw2state->QPmatrices_XY_diagindices[r]] += kw2state->KW2weightmatrix_X[r];
    if (qpsystems->QPmatrix_Y_cs)
      qpsystems->QPmatrix_Y_cs->x[kw2state->QPmatrices_XY_diagindices[n + r]] += kw2state->KW2weightmatrix_Y[r];
  }
}

int KW2_setup(int weighting, int solver, int smoothing, int step) {
  (void)solver;
  const uint64_t n = KW2_object_count();
  const double corew = coreareax[step], coreh = coreareay[step];
  // 1-2. move bounds, exit thresholds
  set_KW2_bounds_and_exits(*kw2state, corew, coreh);
  if (n == 0) {
    print_error("ERROR: No Placement Objects to Spread!\n");
    return 0;
  }
  // 3-4. weights and sizes
  kw2state->KW2weightmatrix_X.assign(n, 0.0);
  kw2state->KW2weightmatrix_Y.assign(n, 0.0);
  if (!init_KW2wh_vector(step)) {
    print_error("ERROR: Cannot Store Components, Clusters dimensions in KW2wh dimension vectors!\n");
    std::vector<double>().swap(kw2state->KW2weightmatrix_X);
    std::vector<double>().swap(kw2state->KW2weightmatrix_Y);
    clear_KW2wh_vector();
    return 0;
  }
  // 5-7. statistics
  double sumw = 0, sumh = 0;
  kw2state->KW2cellarea = 0;
  kw2state->KW2mincellwidth = kw2state->KW2mincellheight = DBL_MAX;
  for (uint64_t r = 0; r < n; ++r) {
    const double w = kw2state->KW2wh[r], h = kw2state->KW2wh[n + r];
    kw2state->KW2cellarea += w * h;
    sumw += w;
    sumh += h;
    kw2state->KW2mincellwidth = std::min(kw2state->KW2mincellwidth, w);
    kw2state->KW2mincellheight = std::min(kw2state->KW2mincellheight, h);
  }
  kw2state->KW2avgcellarea = kw2state->KW2cellarea / double(n);
  print_plain("DEBUG: average KW2avgcellarea = %.3f\n", kw2state->KW2avgcellarea);
  std::vector<double> sortedwidths, sortedheights;
  const double trimmed = n > 8000 ? get_average_object_area_min_max_outliers_MT(sortedwidths, sortedheights, 0.1, 0.9)
                                  : get_average_object_area_min_max_outliers(sortedwidths, sortedheights, 0.1, 0.9);
  kw2state->KW2avgcellarea = std::ceil(trimmed * 100) / 100;
  print_plain("DEBUG: average KW2avgcellarea with (0.10, 0.90) outliers = %.3f\n", kw2state->KW2avgcellarea);
  kw2state->KW2avgcellwidth = sumw / double(n);
  kw2state->KW2avgcellheight = sumh / double(n);
  // 8. bins
  if (kw2state->KW2binsx == -1 || kw2state->KW2binsy == -1) {
    if (!set_KW2bins(*kw2state,
                     derived_bins(binnumx, corew, kw2state->KW2avgcellarea, kw2state->KW2mincellwidth,
                                  kw2state->KW2avgcellwidth, n),
                     derived_bins(binnumy, coreh, kw2state->KW2avgcellarea, kw2state->KW2mincellheight,
                                  kw2state->KW2avgcellheight, n),
                     smoothing))
      return 0;
  }
  // 9-11. radius, smoothing factor, target moves
  set_KW2_blur_and_targets(*kw2state, corew, coreh);
  // 12-13. diagonal table, positions, weight factor
  init_QPmatrices_XY_diagindices();
  kw2state->KW2xy.assign(2 * n, 0.0);
  const double binw = corew / double(kw2state->KW2binsx), binh = coreh / double(kw2state->KW2binsy);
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
    const double x = r < qpsystems->QPx_cs.size() ? qpsystems->QPx_cs[r] : 0;
    const double y = r < qpsystems->QPy_cs.size() ? qpsystems->QPy_cs[r] : 0;
    if (placementobjectinflationstrategy == 1) {
      const double bw = binw * kSqrt2, bh = binh * kSqrt2;
      const double oldw = kw2state->KW2wh[r], oldh = kw2state->KW2wh[n + r];
      if (kw2state->KW2wh[r] < bw) kw2state->KW2wh[r] = bw;
      if (kw2state->KW2wh[n + r] < bh) kw2state->KW2wh[n + r] = bh;
      kw2state->KW2xy[r] = x - (oldw - kw2state->KW2wh[r]) / 2;
      kw2state->KW2xy[n + r] = y - (oldh - kw2state->KW2wh[n + r]) / 2;
    } else {
      kw2state->KW2xy[r] = x;
      kw2state->KW2xy[n + r] = y;
    }
    const double w = kw2state->KW2wh[r] * kw2state->KW2wh[n + r] * f;
    kw2state->KW2weightmatrix_X[r] = kw2state->KW2weightmatrix_Y[r] = w;
    wmin = std::min(wmin, w);
    wmax = std::max(wmax, w);
    if (qpsystems->QPmatrix_X_cs && qpsystems->QPmatrix_X_cs->nz >= 0)
      qpsystems->QPmatrix_X_cs->x[kw2state->QPmatrices_XY_diagindices[r]] += w;
    if (qpsystems->QPmatrix_Y_cs && qpsystems->QPmatrix_Y_cs->nz >= 0)
      qpsystems->QPmatrix_Y_cs->x[kw2state->QPmatrices_XY_diagindices[n + r]] += w;
  }
  // 16. filler weights
  if (densitymapinflation == 2) kw2state->KW2fillerweight_X = kw2state->KW2fillerweight_Y = 1.0;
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
      kw2state->KW2weightmatrix_X[r] *= scale;
      kw2state->KW2weightmatrix_Y[r] *= scale;
    });
  }
  // 18. summary
  print_info("INFO: Components = %lu, Cell Groups = %lu, Total = %lu\n", (unsigned long)totalindexedcomponents,
             (unsigned long)totalindexedgroups, (unsigned long)n);
  print_info("INFO: Average Component Area = %.3fum^2, Average Component Width, Height = (%.3f, %.3f)\n",
             kw2state->KW2avgcellarea, kw2state->KW2avgcellwidth, kw2state->KW2avgcellheight);
  print_info("INFO: Minimum, Maximum Weights = (%.3f, %.3f)\n", wmin, wmax);
  return 1;
}

int KW2_setup_mlclusters(kw2threadstate_record& s, qpsystems_record& q, int weighting, int solver, int smoothing,
                         const spreading_frame& fr, int step) {
  (void)solver;
  (void)step;
  const uint64_t n = fr.objects;
  const double areaw = fr.width, areah = fr.height;
  set_KW2_bounds_and_exits(s, areaw, areah);
  if (n == 0) {
    // An empty scope has no mean object and so no bin measure: refused before any average.
    return set_KW2bins(s, 0, 0, smoothing) ? 1 : 0;
  }
  s.KW2weightmatrix_X.assign(n, 0.0);
  s.KW2weightmatrix_Y.assign(n, 0.0);
  if (fr.sizes.size() != 2 * n || fr.startx.size() != n || fr.starty.size() != n) {
    print_error(
        "ERROR: Cannot Store Components, Multi-Level Clusters and Clusters dimensions in s.KW2wh dimension "
        "vectors!\n");
    std::vector<double>().swap(s.KW2weightmatrix_X);
    std::vector<double>().swap(s.KW2weightmatrix_Y);
    clear_KW2wh_vector(s);
    return 0;
  }
  s.KW2wh = fr.sizes;
  s.KW2whoriginal = fr.sizes;
  // One fill factor per row that is not a single cell: the clusters', then the cell groups'.
  s.KW2clusterBButil = fr.fill;
  s.KW2clusterBButil.resize(n - std::min(n, fr.components), 1.0);
  double sumw = 0, sumh = 0;
  s.KW2cellarea = 0;
  s.KW2mincellwidth = s.KW2mincellheight = DBL_MAX;
  for (uint64_t r = 0; r < n; ++r) {
    const double w = s.KW2wh[r], h = s.KW2wh[n + r];
    s.KW2cellarea += w * h;
    sumw += w;
    sumh += h;
    s.KW2mincellwidth = std::min(s.KW2mincellwidth, w);
    s.KW2mincellheight = std::min(s.KW2mincellheight, h);
  }
  s.KW2avgcellarea = s.KW2cellarea / double(n);
  s.KW2avgcellwidth = sumw / double(n);
  s.KW2avgcellheight = sumh / double(n);
  if (s.KW2binsx == -1 || s.KW2binsy == -1) {
    // A cluster's box has its own scale: the measure is divided by the local multiplier. A whole
    // level takes the global counts when they are set.
    const bool scope = currentMLGPlevel == -2;
    const double m = scope && localMLGPscopebinsmultiplier > 0 ? localMLGPscopebinsmultiplier : 1.0;
    auto bins = [&](int64_t user, int64_t level, double side, double minside, double avgside) -> int64_t {
      if (user != -1) return user;
      if (!scope && level != -1) return level;
      double v = 0;
      switch (staticbinstype) {
        case 0: v = side / (s.KW2avgcellarea / m); break;
        case 1: v = std::sqrt(double(n)) / m; break;
        case 2: v = side / (minside / m); break;
        case 3: v = side / (avgside / m); break;
        default: v = 0; break;
      }
      if (!std::isfinite(v) || v < 0) return 0;
      return round_half_away(v);
    };
    if (!set_KW2bins(s, bins(binnumx, mlglobalscopebinnumx, areaw, s.KW2mincellwidth, s.KW2avgcellwidth),
                     bins(binnumy, mlglobalscopebinnumy, areah, s.KW2mincellheight, s.KW2avgcellheight), smoothing))
      return 0;
  }
  set_KW2_blur_and_targets(s, areaw, areah);
  init_QPmatrices_XY_diagindices(s, q.QPmatrix_X_cs, q.QPmatrix_Y_cs, n);
  s.KW2xy.assign(2 * n, 0.0);
  const double binw = areaw / double(s.KW2binsx), binh = areah / double(s.KW2binsy);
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
      const double oldw = s.KW2wh[r], oldh = s.KW2wh[n + r];
      if (s.KW2wh[r] < bw) s.KW2wh[r] = bw;
      if (s.KW2wh[n + r] < bh) s.KW2wh[n + r] = bh;
      s.KW2xy[r] = x - (oldw - s.KW2wh[r]) / 2;
      s.KW2xy[n + r] = y - (oldh - s.KW2wh[n + r]) / 2;
    } else {
      s.KW2xy[r] = x;
      s.KW2xy[n + r] = y;
    }
    // Relative to the mean object: clusters of a thousand cells and single cells in one step.
    const double w =
        std::min(maximumweight, s.KW2avgcellarea > 0 ? s.KW2wh[r] * s.KW2wh[n + r] / s.KW2avgcellarea * f : f);
    s.KW2weightmatrix_X[r] = s.KW2weightmatrix_Y[r] = w;
    wmin = std::min(wmin, w);
    wmax = std::max(wmax, w);
    if (q.QPmatrix_X_cs && q.QPmatrix_X_cs->nz >= 0) q.QPmatrix_X_cs->x[s.QPmatrices_XY_diagindices[r]] += w;
    if (q.QPmatrix_Y_cs && q.QPmatrix_Y_cs->nz >= 0) q.QPmatrix_Y_cs->x[s.QPmatrices_XY_diagindices[n + r]] += w;
  }
  const uint64_t groups = fr.scope ? fr.scope->totalindexedgroupsatmlscope : 0;
  print_info("INFO: Scope Components = %lu, Scope Multi-Level Clusters = %lu, Scope Cell Groups = %lu, Total = %lu\n",
             (unsigned long)fr.components, (unsigned long)(n - fr.components - groups), (unsigned long)groups,
             (unsigned long)n);
  print_info("INFO: Average Component Area = %.3fum^2, Average Component Width, Height = (%.3f, %.3f)\n",
             s.KW2avgcellarea, s.KW2avgcellwidth, s.KW2avgcellheight);
  print_info("INFO: Minimum, Maximum Weights = (%.3f, %.3f)\n", wmin, wmax);
  return 1;
}

int KW2_setup_mlclusters(int weighting, int solver, int smoothing, const spreading_frame& f, int step) {
  return KW2_setup_mlclusters(*kw2state, *qpsystems, weighting, solver, smoothing, f, step);
}

void KW2_reset_globals(kw2threadstate_record& s) {
  s.KW2binsx = s.KW2binsy = -1;
  s.KW2gaussianblurradius = s.KW2statesmoothingfactor = INT_MAX;
  s.KW2targetavgmovex = s.KW2targetavgmovey = s.KW2Uboundmovex = s.KW2Uboundmovey = DBL_MAX;
  s.KW2movementscale = s.KW2overlapmetric = s.KW2overlaptargetutilisationmetric = s.KW2maximumdensity =
      s.KW2totaldensity = DBL_MAX;
}

void KW2_reset_globals() { KW2_reset_globals(*kw2state); }

void clear_KW2matrices() {
  clear_KW2_factorisations();
  std::vector<double>().swap(kw2state->KW2weightmatrix_X);
  std::vector<double>().swap(kw2state->KW2weightmatrix_Y);
  clear_QPmatrices_XY_diagindices();
}

void clear_KW2solution() { std::vector<double>().swap(kw2state->KW2xy); }

double compute_overlap(double x1min, double x1max, double y1min, double y1max, double x2min, double x2max,
                       double y2min, double y2max) {
  const double left = std::max(x1min, x2min), right = std::min(x1max, x2max);
  const double bottom = std::max(y1min, y2min), top = std::min(y1max, y2max);
  return left < right && bottom < top ? (right - left) * (top - bottom) : 0.0;
}

void set_components_location_from_KW2xy_vectors_using_componentindexhash(int solver) {
  const int step = currentflowstep;
  const uint64_t n = KW2_object_count();
  if (kw2state->KW2xy.size() < 2 * n) return;
  for_each_numbered_component_sliced(step, [&](hashref component, uint64_t r, ComponentRec& c) {
    if (solver < 1 || solver > 4) return;  // type 0 only counts
    if (placementlocationreference == 0) {
      c.x = kw2state->KW2xy[r];
      c.y = kw2state->KW2xy[n + r];
    } else {
      c.x = kw2state->KW2xy[r] - kw2state->KW2wh[r] / 2;
      c.y = kw2state->KW2xy[n + r] - kw2state->KW2wh[n + r] / 2;
    }
    mark_cc_component_placed(step, component);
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
  if (kw2state->KW2xy.size() < 2 * n) return;
  for (const plfixedcomponents_record& f : plfixedcomponents[step]) {
    if (f.unconnected == 1) continue;
    const int64_t r = get_componentindex(f.component);
    if (r < 0 || uint64_t(r) >= totalindexedcomponents) continue;
    kw2state->KW2xy[uint64_t(r)] = f.x;
    kw2state->KW2xy[n + uint64_t(r)] = f.y;
  }
}

void move_KW2xy_KW2wh_components_clusters_in_corearea(int step) {
  move_KW2xy_KW2wh_in_frame(core_spreading_frame(step));
}

void move_KW2xy_KW2wh_in_frame(const spreading_frame& f) {
  const uint64_t n = f.objects;
  if (kw2state->KW2xy.size() < 2 * n || kw2state->KW2wh.size() < 2 * n) return;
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
    clamp(kw2state->KW2xy[r], kw2state->KW2wh[r], left, right);
    clamp(kw2state->KW2xy[n + r], kw2state->KW2wh[n + r], bottom, top);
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
