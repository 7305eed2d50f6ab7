#include "placement/global/spreading_loop.h"

#include <time.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "cs.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/global/fftw_library.h"
#include "placement/displaylist/drawbuffer.h"
#include "netlist/design/blockages.h"
#include "placement/global/density_bins.h"
#include "placement/global/density_gradients.h"
#include "placement/global/density_smoothing.h"
#include "placement/global/fft_plans.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/placement_fillers.h"
#include "placement/global/progress_files.h"
#include "placement/global/spreading_controllers.h"
#include "placement/global/spreading_hooks.h"
#include "placement/global/timing_passes.h"
#include "placement/global/spreading_setup.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/pass_points.h"
#include "placement/netmetrics/wirelength.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/kw2_solve.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"
#include "placement/run_clock.h"
#include "shell/cxsparse_library.h"

namespace {

// Sum of the magnitudes of the slope maps of the smoothing type's layout.
void gradient_sums(const kw2_density_arrays& a, int t, double& sx, double& sy) {
  sx = sy = 0;
  if (t == 2) {
    for (const auto& row : a.gxrows)
      for (double v : row) sx += std::fabs(v);
    for (const auto& row : a.gyrows)
      for (double v : row) sy += std::fabs(v);
    return;
  }
  for (double v : a.gx) sx += std::fabs(v);
  for (double v : a.gy) sy += std::fabs(v);
}

// The row that moves a component: a member of a cell-group cluster moves with its cluster.
int64_t object_row(hashref c) {
  const int64_t k = get_componentclusterindex(c);
  return k >= 0 && uint64_t(k) < totalindexedgroups ? int64_t(totalindexedcomponents) + k : get_componentindex(c);
}

// The tentative position of a member c of a CC list whose row is r (object_row(c)): its row's,
// or where it stands without one (row -1).
int64_t tentative_point_of_row(int64_t r, hashref c, const std::vector<double>& dx, const std::vector<double>& dy,
                               uint64_t n, int step, double& x, double& y) {
  if (r >= 0 && uint64_t(r) < n) {
    x = kw2state->KW2xy[uint64_t(r)] + dx[uint64_t(r)];
    y = kw2state->KW2xy[n + uint64_t(r)] + dy[uint64_t(r)];
    return r;
  }
  const placement_position p = component_location(c, step);
  x = p.x;
  y = p.y;
  return -1;
}

// The same, its row looked up.
int64_t tentative_point(hashref c, const std::vector<double>& dx, const std::vector<double>& dy, uint64_t n, int step,
                        double& x, double& y) {
  return tentative_point_of_row(object_row(c), c, dx, dy, n, step, x, y);
}

// Box growth and the holders of its sides (-1 the component, k the k-th member).
struct tentative_box {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int64_t xminindex = -1, xmaxindex = -1, yminindex = -1, ymaxindex = -1;
};

// The smoothed map of a move's tentative positions, kept with what it was made from: when the
// move is taken as it was measured, the next iteration's map of the same positions is this one.
struct tentative_density {
  bool held = false;
  std::vector<double> xy, wh, whoriginal;
  kw2_density_arrays maps;
  kw2_density_metrics metrics;
};

// Fresh map of the tentative positions, smoothed; the sums of its slope magnitudes. With keep,
// the map, its metrics and the positions and sizes it was made from go there.
void tentative_gradient_sums(const std::vector<double>& dx, const std::vector<double>& dy, int t, int step,
                             double& sx, double& sy, tentative_density* keep) {
  const uint64_t n = KW2_object_count();
  std::vector<double> saved = kw2state->KW2xy;
  for (uint64_t r = 0; r < n; ++r) {
    kw2state->KW2xy[r] += dx[r];
    kw2state->KW2xy[n + r] += dy[r];
  }
  kw2_density_arrays fresh;
  init_density_demand_supply(fresh, t);
  kw2_density_metrics ignored;
  compute_density_demand_supply(fresh, t, ignored, step);
  smooth_density_demand_supply(fresh, t, step);
  if (keep) {
    keep->xy = kw2state->KW2xy;
    keep->wh = kw2state->KW2wh;
    keep->whoriginal = kw2state->KW2whoriginal;
    keep->metrics = ignored;
  }
  kw2state->KW2xy.swap(saved);
  gradient_sums(fresh, t, sx, sy);
  if (keep) {
    keep->maps = std::move(fresh);
    keep->held = true;
  }
}

bool same_doubles(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool same_alignment(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || fftw_library::alignment_of(const_cast<double*>(a.data())) ==
                                                   fftw_library::alignment_of(const_cast<double*>(b.data())));
}

// The flat spectral map (smoothing type 3) of the present positions taken from the last move's
// tentative one instead of being made again: only where it is the same map to the bit. The
// positions and sizes are those it was made from, the grid is the same, no blur, state smoothing
// or fillers come between the map and its solve, the frame is the core's (the tentative map's),
// and the buffers have the alignments of the loop's own, so that the transforms run the same
// plans. The loop's buffers keep their places: the values are copied in. False: nothing done.
bool take_tentative_density(tentative_density& tentative, kw2_density_arrays& maps, const spreading_frame& f,
                            int gradient, int step, kw2_density_metrics& out) {
  if (!tentative.held) return false;
  tentative.held = false;
  if (gradient != 3 || blurdensitymap == 1 || statesmoothing == 1 || densitymapinflation == 2) return false;
  kw2_density_arrays& t = tentative.maps;
  if (t.binsx != maps.binsx || t.binsy != maps.binsy ||
      maps.binsx != uint64_t(std::max<int64_t>(0, kw2state->KW2binsx)) ||
      maps.binsy != uint64_t(std::max<int64_t>(0, kw2state->KW2binsy)))
    return false;
  const spreading_frame core = core_spreading_frame(step);
  if (f.x != core.x || f.y != core.y || f.width != core.width || f.height != core.height ||
      f.objects != core.objects || f.components != core.components || f.obstacles != core.obstacles)
    return false;
  if (!same_doubles(tentative.xy, kw2state->KW2xy) || !same_doubles(tentative.wh, kw2state->KW2wh) ||
      !same_doubles(tentative.whoriginal, kw2state->KW2whoriginal))
    return false;
  if (!same_alignment(t.map, maps.map) || !same_alignment(t.gx, maps.gx) || !same_alignment(t.gy, maps.gy))
    return false;
  std::copy(t.map.begin(), t.map.end(), maps.map.begin());
  std::copy(t.gx.begin(), t.gx.end(), maps.gx.begin());
  std::copy(t.gy.begin(), t.gy.end(), maps.gy.begin());
  out = tentative.metrics;
  return true;
}

// The rows of the members of each numbered component's CC list (object_row), by the component's
// row, made at a run's first measure of a move: neither the lists nor the numbering change while
// the run spreads, and the measure reads every member's row in every iteration, two table
// look-ups a member. A component whose list is not the one the rows were made from (another
// length) is measured by the look-ups.
struct member_rows {
  const void* lists = nullptr;  // the CC table the rows were made from
  uint64_t objects = 0;
  std::vector<uint64_t> start;  // by component row: the first of its members', objects + 1 entries
  std::vector<int64_t> rows;
  void build(const CCComponentTable& ccs, uint64_t n, int step) {
    // f(row, list) for each numbered component in no cluster that has a CC list.
    auto each_list = [&](auto f) {
      design[step].components.for_each([&](hashref c, auto&) {
        const int64_t r = get_componentindex(c);
        if (r < 0 || uint64_t(r) >= n || get_componentclusterindex(c) != -1) return;
        if (c.bucket < ccs.bucketcount() && c.slot < ccs.depth(c.bucket)) f(uint64_t(r), ccs[c].cc);
      });
    };
    start.assign(n + 1, 0);
    each_list([&](uint64_t r, const hashref_list& list) { start[r + 1] = list.size(); });
    for (uint64_t r = 0; r < n; ++r) start[r + 1] += start[r];
    rows.assign(start[n], -1);
    each_list([&](uint64_t r, const hashref_list& list) {
      int64_t* out = rows.data() + start[r];
      for (size_t k = 0; k < list.size(); ++k) out[k] = object_row(list[k]);
    });
    lists = &ccs;
    objects = n;
  }
  // The rows of row r's members, or null when they are not of a list of `size` members.
  const int64_t* of(uint64_t r, size_t size) const {
    return r < objects && start[r + 1] - start[r] == size ? rows.data() + start[r] : nullptr;
  }
};

double iteration_QOR(uint64_t iteration, const std::vector<double>& dx, const std::vector<double>& dy, int track,
                     std::vector<double>& xstable, std::vector<double>& ystable, const kw2_density_arrays& current,
                     int& xflag, int& yflag, iteration_quality& q, int gradient, int step, tentative_density* keep,
                     member_rows* members = nullptr);

}  // namespace

double compute_GP_iteration_QOR(uint64_t iteration, const std::vector<double>& dx, const std::vector<double>& dy,
                                int track, std::vector<double>& xstable, std::vector<double>& ystable,
                                const kw2_density_arrays& current, int& xflag, int& yflag, iteration_quality& q,
                                int gradient, int step) {
  return iteration_QOR(iteration, dx, dy, track, xstable, ystable, current, xflag, yflag, q, gradient, step, nullptr);
}

namespace {

double iteration_QOR(uint64_t iteration, const std::vector<double>& dx, const std::vector<double>& dy, int track,
                     std::vector<double>& xstable, std::vector<double>& ystable, const kw2_density_arrays& current,
                     int& xflag, int& yflag, iteration_quality& q, int gradient, int step, tentative_density* keep,
                     member_rows* members) {
  if (keep) keep->held = false;
  const CCBBTable* boxes = componentccBBshash[step].get();
  const CCComponentTable* ccs = cccomponenthash[step].get();
  if (!boxes || !ccs) {
    print_warning("WARNING: Iteration #%lu, GP QOR Disabled, CC net BBs are NOT available!\n",
                  (unsigned long)iteration);
    return 0.0;
  }
  const uint64_t n = KW2_object_count();
  if (members && (members->lists != ccs || members->objects != n)) members->build(*ccs, n, step);
  if (track == 1) {
    xstable.assign(n, 0.0);
    ystable.assign(n, 0.0);
  }
  q = iteration_quality{};
  q.measured = true;
  // One component's tentative box against its present one; false when it has no such box.
  // `rows` gets its members' rows when the stable ones are marked.
  struct box_change {
    double dhx, dhy;
    bool xsame, ysame;
  };
  auto measure = [&](hashref c, uint64_t r, std::vector<int64_t>& rows, box_change& out) {
    if (c.bucket >= ccs->bucketcount() || c.slot >= ccs->depth(c.bucket)) return false;
    if (c.bucket >= boxes->bucketcount() || c.slot >= boxes->depth(c.bucket)) return false;
    const cccomponent_record& cc = (*ccs)[c];
    const netBB_record& bb = (*boxes)[c];
    if (cc.cc.empty() || bb.ionet != 0 || bb.size == ~uint64_t(0)) return false;
    tentative_box t;
    t.xmin = t.xmax = kw2state->KW2xy[r] + dx[r];
    t.ymin = t.ymax = kw2state->KW2xy[n + r] + dy[r];
    rows.clear();
    const int64_t* known = members ? members->of(r, cc.cc.size()) : nullptr;
    for (uint64_t k = 0; k < cc.cc.size(); ++k) {
      const hashref m = cc.cc[k];
      double x = 0, y = 0;
      const int64_t row = known ? tentative_point_of_row(known[k], m, dx, dy, n, step, x, y)
                                : tentative_point(m, dx, dy, n, step, x, y);
      if (track == 1 && row >= 0) rows.push_back(row);
      // A tie keeps the earlier holder.
      if (x < t.xmin) t.xmin = x, t.xminindex = int64_t(k);
      if (x > t.xmax) t.xmax = x, t.xmaxindex = int64_t(k);
      if (y < t.ymin) t.ymin = y, t.yminindex = int64_t(k);
      if (y > t.ymax) t.ymax = y, t.ymaxindex = int64_t(k);
    }
    out.dhx = std::fabs((t.xmax - t.xmin) - (bb.xmax - bb.xmin));
    out.dhy = std::fabs((t.ymax - t.ymin) - (bb.ymax - bb.ymin));
    out.xsame = t.xminindex == bb.xminindex && t.xmaxindex == bb.xmaxindex;
    out.ysame = t.yminindex == bb.yminindex && t.ymaxindex == bb.ymaxindex;
    return true;
  };
  uint64_t N = 0, C = 0;
  auto add = [&](const box_change& b) {
    q.DHPWLx += b.dhx;
    q.DHPWLy += b.dhy;
    if (!b.xsame || !b.ysame) ++C;
  };
  if (track == 1) {
    std::vector<int64_t> rows;
    for_each_numbered_component(step, [&](hashref c, uint64_t r, const ComponentRec&) {
      ++N;
      box_change b;
      if (!measure(c, r, rows, b)) return;
      add(b);
      auto mark = [&](std::vector<double>& v) {
        v[r] = 1.0;
        for (int64_t m : rows) v[uint64_t(m)] = 1.0;
      };
      if (b.xsame) mark(xstable);
      if (b.ysame) mark(ystable);
    });
  } else {
    // The boxes measured side by side; their changes added in table order as above, so the sums
    // have the same bits on any number of threads.
    const uint64_t slices = table_slices(design[step].components);
    std::vector<slice_own<std::vector<box_change>>> changes(slices);
    std::vector<slice_own<uint64_t>> counts(slices);
    for_each_numbered_component_in_slices(step, slices, [&](uint64_t s, hashref c, uint64_t r, const ComponentRec&) {
      thread_local std::vector<int64_t> rows;
      ++counts[s].value;
      box_change b;
      if (measure(c, r, rows, b)) changes[s].value.push_back(b);
    });
    for (uint64_t s = 0; s < slices; ++s) {
      N += counts[s].value;
      for (const box_change& b : changes[s].value) add(b);
    }
  }
  double gx = 0, gy = 0, fx = 0, fy = 0;
  gradient_sums(current, gradient, gx, gy);
  tentative_gradient_sums(dx, dy, gradient, step, fx, fy, keep);
  q.Dgradx = gx - fx;
  q.Dgrady = gy - fy;
  xflag = q.Dgradx > q.DHPWLx ? 1 : 0;
  yflag = q.Dgrady > q.DHPWLy ? 1 : 0;
  return N == 0 ? 1.0 : double(N - C) / double(N);
}

}  // namespace

namespace {

// One run's progress files, headers written on opening.
struct run_files {
  progress_file hpwl, overlap, cellmoves, qcmultipliers, gradients, analytics, tns, wns;
};

const char* const kAnalyticsHead =
    "# Format: <iteration> <HPWLvalue> <HPWLvaluepercentagechange> <DHPWLx> <DHPWLy> <Dgradx> <Dgrady> <binsx#> "
    "<binsy#> <binsdimensionsx> <binsdimensionsy> <minobjecttobinAR> <avgobjecttobinAR> <maxobjecttobinAR> "
    "<violatedbins#> <violatedbins%> <totaloverlap> <totaloverlappercentagechange> <totaloverlaptargetdensity> "
    "<totaloverlaptargetdensitypercentagechange> <mingradientX> <avggradientX> <maxgradientX> <mingradientY> "
    "<avggradientY> <maxgradientY> <minmovementx> <averagemovementx> <maxmovementx> <minmovementy> "
    "<averagemovementy> <maxmovementy> <targetxmovewmultiplier> <targetymovewmultiplier> <targetmovementx> "
    "<targetmovementy> ";
const char* const kAnalyticsTail =
    "<uppermovementx> <uppermovementy> <minweightx> <aveageweightx> <maxweightx> <minweighty> <aveageweighty> "
    "<maxweighty> <runtime>\n\n";

void open_files(run_files& f, int step) {
  f.hpwl.open("HPWL.temp",
              "# Format: <iteration> <HPWLvalue> <HPWLvaluepercentagechange> <DHPWLx> <DHPWLx> <Dgradx> <Dgrady>\n\n",
              "WARNING: Unable to create file %s, to output HPWL progression.\n", false, step);
  f.overlap.open("overlap.temp",
                 "# Format: <iteration> <overlapvalue> <overlapvaluepercentagechange> <overlaptargetdensityvalue> "
                 "<overlaptargetdensityvaluepercentagechange>\n\n",
                 nullptr, false, step);
  f.cellmoves.open("cellmoves.temp",
                   "# Format: <iteration> <averagemovex> <averagemovey> <minmovex> <minmovey> <maxmovex> "
                   "<maxmovey>\n\n",
                   "WARNING: Unable to create file %s, to output cell moves progression.\n", false, step);
  f.qcmultipliers.open("qcmultipliers.temp",
                       qcstrategy == 0 ? "# Format: <iteration> <qcmultiplerx> <qcmultipliery>\n\n"
                                       : "# Format: <iteration> <minqcmultiplerx> <maxqcmultiplierx> "
                                         "<minqcmultipliery <maxqcmultipliery>\n\n",
                       "WARNING: Unable to create file %s, to output Quality Control Multipliers progression.\n",
                       false, step);
  f.gradients.open("gradients.temp",
                   "# Format: <iteration> <minxgradient> <avgxgradient> <maxxgradient> <minygradient> "
                   "<avgygradient> <maxygradient>\n\n",
                   "WARNING: Unable to create file %s, to output Gradients progression.\n", false, step);
  if (enableplacementanalytics == 1) {
    const std::string head = std::string(kAnalyticsHead) +
                             (qcstrategy == 0 ? "<qcmultiplierx> <qcmultipliery> "
                                              : "<minqcmultiplierx> <maxqcmultiplierx> <minqcmultipliery> "
                                                "<maxqcmultipliery> ") +
                             kAnalyticsTail;
    f.analytics.open("placementanalytics.temp", head.c_str(),
                     "WARNING: Unable to create file %s, to output placement analytics.\n", true, step);
  }
  if (GPtimingdriven == 1) open_timing_progress_files(f.tns, f.wns, step);
}

// What the rows of one measurement carry.
struct measurement : spreading_measurement {
  iteration_quality quality;
  gradient_statistics gradients;
  movement_statistics moves;
  double qcx = 0, qcy = 0, qcminx = 0, qcmaxx = 0, qcminy = 0, qcmaxy = 0;
  double attemptstart = 0;
};

void write_measurement_rows(run_files& f, uint64_t number, const measurement& m, bool cellmoves,
                            const spreading_frame& fr) {
  const double hpwlchange = relative_change(m.previoushpwl, m.hpwl);
  f.hpwl.row("%lu %.3f %.3f %.3f %.3f %.3f %.3f\n", (unsigned long)number, m.hpwl, hpwlchange, m.quality.DHPWLx,
             m.quality.DHPWLy, m.quality.Dgradx, m.quality.Dgrady);
  const double overlapchange = relative_change(m.previousdensity.overlap, m.density.overlap);
  const double targetchange = relative_change(m.referencetargetoverlap, m.density.targetoverlap);
  f.overlap.row("%lu %.3f %.3f %.3f %.3f\n", (unsigned long)number, m.density.overlap, overlapchange,
                m.density.targetoverlap, targetchange);
  if (cellmoves)
    f.cellmoves.row("%lu %.3f %.3f %.3f %.3f %.3f %.3f\n", (unsigned long)number, m.moves.averagex, m.moves.averagey,
                    m.moves.minimumx, m.moves.minimumy, m.moves.maximumx, m.moves.maximumy);
  f.tns.row("%lu %.3f %.3f\n", (unsigned long)number, m.tns, relative_change(m.previoustns, m.tns));
  f.wns.row("%lu %.3f %.3f\n", (unsigned long)number, m.wns, relative_change(m.previouswns, m.wns));
  if (!f.analytics) return;
  const uint64_t n = fr.objects;
  const double binw = fr.width / double(kw2state->KW2binsx), binh = fr.height / double(kw2state->KW2binsy);
  const double binarea = binw * binh;
  double amin = DBL_MAX, asum = 0, amax = 0;
  for (uint64_t r = 0; r < n && kw2state->KW2wh.size() >= 2 * n; ++r) {
    const double a = kw2state->KW2wh[r] * kw2state->KW2wh[n + r] / binarea;
    amin = std::min(amin, a);
    amax = std::max(amax, a);
    asum += a;
  }
  if (n == 0) amin = 0;
  const double bins = double(kw2state->KW2binsx) * double(kw2state->KW2binsy);
  std::string row =
      formatted_text("%lu\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%lu\t%lu\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t",
                     (unsigned long)number, m.hpwl, hpwlchange, m.quality.DHPWLx, m.quality.DHPWLy, m.quality.Dgradx,
                     m.quality.Dgrady, (unsigned long)kw2state->KW2binsx, (unsigned long)kw2state->KW2binsy, binw, binh,
                     amin, n ? asum / double(n) : 0.0, amax);
  row += formatted_text("%lu\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t", (unsigned long)m.density.overflowingbins,
                        double(m.density.overflowingbins) / bins, m.density.overlap, overlapchange,
                        m.density.targetoverlap, targetchange);
  const gradient_statistics& g = m.gradients;
  row += formatted_text("%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t", g.minimumx, g.averagex, g.maximumx, g.minimumy,
                        g.averagey, g.maximumy);
  const movement_statistics& v = m.moves;
  row += formatted_text("%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t", v.minimumx, v.averagex, v.maximumx, v.minimumy,
                        v.averagey, v.maximumy);
  if (targetavgmovetype == 0)
    row += formatted_text("%.3f\t%.3f\t", targetxmovesitewmultiplier, targetymovesitehmultiplier);
  else if (targetavgmovetype == 1)
    row += formatted_text("%.3f\t%.3f\t", targetxmovecoremultiplier, targetymovecoremultiplier);
  row += formatted_text("%.3f\t%.3f\t", kw2state->KW2targetavgmovex, kw2state->KW2targetavgmovey);
  if (qcstrategy == 0)
    row += formatted_text("%.3f\t%.3f\t", m.qcx, m.qcy);
  else if (qcstrategy == 1)
    row += formatted_text("%.3f\t%.3f\t%.3f\t%.3f\t", m.qcminx, m.qcmaxx, m.qcminy, m.qcmaxy);
  row += formatted_text("%.3f\t%.3f\t", kw2state->KW2Uboundmovex, kw2state->KW2Uboundmovey);
  auto weights = [&](const std::vector<double>& w) {
    double lo = DBL_MAX, s = 0, hi = 0;
    for (double x : w) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
      s += x;
    }
    if (w.empty()) lo = 0;
    return formatted_text("%.3f\t%.3f\t%.3f\t", lo, w.empty() ? 0.0 : s / double(w.size()), hi);
  };
  row += weights(kw2state->KW2weightmatrix_X);
  row += weights(kw2state->KW2weightmatrix_Y);
  row += formatted_text("%.3f\n", wall_clock() - m.attemptstart);
  f.analytics.row("%s", row.c_str());
}

// The bound-to-bound or hybrid rebuild of both systems with the weights back on the diagonals.
// A timing-driven run weights the all-clique-edges rebuild with the last analysis's slacks; the
// plain rebuilds weight through GPtimingdriven and the published triple.
void rebuild_systems(const spreading_hooks& h, const spreading_frame& f, int solver, const slack_thresholds& s,
                     int step) {
  if (gpnetmodel == NETMODEL_B2B) {
    print_info("INFO: Re-Computing B2B Connectivity.\n");
    if (h.b2b)
      h.b2b(solver, f, step);
    else if (GPsizedmatrix == 1)
      QP_sized_matrix_resetup_B2B(solver, 0, 0, 0, 0, step);
    else if (GPsizedmatrix == 0 && useallcliqueedges == 1 && GPtimingdriven == 1)
      QP_resetup_B2B_timing_weights_all_clique_edges(solver, 0, 0, 0, 0, step, s.maximum, s.minimum, s.mean);
    else if (GPsizedmatrix == 0)
      useallcliqueedges == 1 ? QP_resetup_B2B_all_clique_edges(solver, 0, 0, 0, 0, step)
                             : QP_resetup_B2B(solver, 0, 0, 0, 0, step);
  } else {
    print_info("INFO: Re-Computing HYBRID Connectivity.\n");
    h.hybrid ? h.hybrid(solver, step) : QP_resetup_hybrid(solver, step);
  }
  if (solver < 1 || solver > 4) return;
  remove_QPmatrices_duplicates(solver);
  add_KW2_weights_to_diagonals(f.objects);
}

// Forces that would move an object further than the target movement cut to that movement's.
void strict_target_move(const std::vector<double>& gx, const std::vector<double>& gy, double mx, double my) {
  const uint64_t n = gx.size();
  std::vector<double> tx(n, kw2state->KW2targetavgmovex), ty(n, kw2state->KW2targetavgmovey), rx(n, 0.0), ry(n, 0.0);
  cs_dl* cx = qpsystems->QPmatrix_X_cs ? cxsparse::compress(qpsystems->QPmatrix_X_cs) : nullptr;
  cs_dl* cy = qpsystems->QPmatrix_Y_cs ? cxsparse::compress(qpsystems->QPmatrix_Y_cs) : nullptr;
  if (!cx || !cxsparse::gaxpy(cx, tx.data(), rx.data()))
    print_error("ERROR: Error encountered during (Cx + Cox) mutargetx computation!\n");
  if (!cy || !cxsparse::gaxpy(cy, ty.data(), ry.data()))
    print_error("ERROR: Error encountered during (Cy + Coy) mutargety computation!\n");
  cxsparse::spfree(cx);
  cxsparse::spfree(cy);
  for (uint64_t r = 0; r < n; ++r) {
    const double fx = -kw2state->KW2weightmatrix_X[r] * gx[r], fy = -kw2state->KW2weightmatrix_Y[r] * gy[r];
    if (std::fabs(fx) > std::fabs(mx * rx[r])) qpsystems->Bvector_X_cs[r] = fx < 0 ? -rx[r] * mx : rx[r] * mx;
    if (std::fabs(fy) > std::fabs(my * ry[r])) qpsystems->Bvector_Y_cs[r] = fy < 0 ? -ry[r] * my : ry[r] * my;
  }
}

// Moves each filler by its displacement clipped to +-limit per axis, then into the core.
void move_fillers(const std::vector<double>& fdx, const std::vector<double>& fdy, double limitx, double limity,
                  int step) {
  for (size_t k = 0; k < fillers.size() && k < fdx.size(); ++k) {
    fillers[k].x += fdx[k] < 0 ? std::max(fdx[k], -limitx) : std::min(fdx[k], limitx);
    fillers[k].y += fdy[k] < 0 ? std::max(fdy[k], -limity) : std::min(fdy[k], limity);
  }
  move_placement_fillers_in_corearea(step);
}

// The view after an iteration; the main iterations' refresh also redraws the progress graphs.
void refresh_display(uint64_t number, bool graphs) {
  if (showgui == 1 && uigpiterationinterval != 0 && number % uint64_t(uigpiterationinterval) == 0)
    paced_eco_update_drawbuffer(graphs);
}

// The filler-only iterations that settle the fillers before the objects move.
void filler_preiterations(kw2_density_arrays& maps, int t, int step) {
  const size_t nf = fillers.size();
  std::vector<double> fgx(nf, 0.0), fgy(nf, 0.0);
  for (int o = 0; o < placementfillersiterations; ++o) {
    print_optinfo("OPT-INFO: Placement Fillers Iteration #%lu.\n", (unsigned long)o);
    kw2_density_metrics ignored;
    compute_density_demand_supply(maps, t, ignored, step);
    if (blurdensitymap == 1 && t != 2) {
      adjust_KW2gaussianblurradius(uint64_t(o), step);
      print_plain("DEBUG: KW2gaussianblurradius = %d\n", kw2state->KW2gaussianblurradius);
      if (kw2state->KW2gaussianblurradius > 0)
        three_box_blur(maps.map, KW2_map_stride(t),
                       t == 3 ? uint64_t(kw2state->KW2binsy) : uint64_t(kw2state->KW2binsy) + 1,
                       kw2state->KW2gaussianblurradius);
    }
    smooth_density_demand_supply(maps, t, step);
    compute_placement_fillers_density_demand_supply_gradients(maps, t, fgx, fgy, step);
    for (size_t k = 0; k < nf; ++k) {
      fgx[k] = -fgx[k];
      fgy[k] = -fgy[k];
    }
    move_fillers(fgx, fgy, kw2state->KW2targetavgmovex, kw2state->KW2targetavgmovey, step);
    dump_placement_fillers(temp_output_directory() + "fillerscoordinates.temp");
    refresh_display(uint64_t(o) + 1, false);
    if (dynamicbins == 1) {
      adjust_KW2binsxy(maps, t, 0);
      if (placementobjectinflationstrategy == 1) inflate_placement_objects(step);
    }
    if (t == 4 || t == 5) {
      adjust_KW2gaussianblurradius(0, step);
      if (statesmoothing == 1) kw2state->KW2statesmoothingfactor = std::max(1, initialstatesmoothingfactor);
    }
  }
}

}  // namespace

namespace {

// The metric of the exit test the terminator chose; the overlap metric for the others.
struct exit_measure {
  const char* name;
  double value, bound;
};

exit_measure spreading_exit_measure(const kw2_density_metrics& d, int terminator) {
  if (terminator == 2)
    return {"overlap target density metric", d.targetoverlap, kw2state->KW2overlaptargetutilisationmetric};
  return {"overlap metric", d.overlap, kw2state->KW2overlapmetric};
}

}  // namespace

void print_spreading_progress(const kw2_density_metrics& d, int terminator) {
  const exit_measure e = spreading_exit_measure(d, terminator);
  print_optinfo("OPT-INFO: Spreading %s = %.3f (exit %.3f).\n", e.name, e.value, e.bound);
}

void warn_spreading_iteration_limit(kw2_density_arrays& maps, int gradient, const spreading_frame& f,
                                    uint64_t iterations, int terminator, int step) {
  kw2_density_metrics d;
  compute_density_demand_supply(maps, gradient, d, f, step);
  // The last move may have reached the exit that the loop no longer measured.
  if ((terminator == 0 || terminator == 1) && d.overlap <= kw2state->KW2overlapmetric) return;
  if ((terminator == 0 || terminator == 2) && d.targetoverlap <= kw2state->KW2overlaptargetutilisationmetric) return;
  const exit_measure e = spreading_exit_measure(d, terminator);
  print_warning(
      "WARNING: Spreading Stopped at its Iteration Limit (%lu) above its Exit: %s = %.3f, %s bound = %.3f. The "
      "Placement has NOT Spread.\n",
      (unsigned long)iterations, e.name, e.value, e.name, e.bound);
}

int KW2_optimise_placement(int solver, int gradient, uint64_t iterations, int weighting, int qc, int mc,
                           int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step) {
  return KW2_optimise_placement_hooked(flat_spreading_hooks(), core_spreading_frame(step), solver, gradient,
                                       iterations, weighting, qc, mc, terminator, step);
}

int KW2_optimise_placement_hooked(const spreading_hooks& h, const spreading_frame& f, int solver, int gradient,
                                  uint64_t iterations, int weighting, int qc, int mc, int terminator, int step) {
  (void)weighting;
  const uint64_t n = f.objects;
  run_files files;
  open_files(files, step);
  kw2_density_arrays maps;
  init_density_demand_supply(maps, gradient);
  std::vector<double> gx(n, 0.0), gy(n, 0.0), dx(n, 0.0), dy(n, 0.0), unused;
  const bool withfillers = densitymapinflation == 2;
  std::vector<double> fgx(withfillers ? fillers.size() : 0, 0.0), fgy(fgx.size(), 0.0);

  uint64_t s = 0;
  if (withfillers) {
    filler_preiterations(maps, gradient, step);
    s = uint64_t(std::max(0, placementfillersiterations));
  }
  int boosting = 0;
  boost_control(1, boosting, 0, 0);
  int decision = 0;
  targetmovement_control(1, 0, 0, decision);

  measurement m;
  const bool timed = GPtimingdriven == 1;
  timing_schedule schedule = start_timing_schedule();
  double mx = 1.0, my = 1.0, rx = 0, ry = 0;
  double meanx = 0, meany = 0;
  uint64_t wx = s, wy = s;
  uint64_t c = 0;
  double refx = 0, refy = 0;
  bool measuredany = false;
  uint64_t finalnumber = s;
  uint64_t it = s;
  bool exited = false;
  // The passes between a write-back that holds the points and the next move share a gathering.
  const points_stretch stretch;
  tentative_density tentative;
  member_rows members;
  for (; it < iterations; ++it) {
    finalnumber = it + 1;
    // 1-6. measure
    if (it != s) m.keep_as_previous();
    if (timed && timing_schedule_pass(schedule, true, step)) {
      m.tns = schedule.tns;
      m.wns = schedule.wns;
      if (h.timing_weights) h.timing_weights(f, step, schedule.slacks);
    }
    print_info("INFO: Number of Global Placement Bins = (%lu, %lu)\n", (unsigned long)kw2state->KW2binsx,
               (unsigned long)kw2state->KW2binsy);
    const bool reused = take_tentative_density(tentative, maps, f, gradient, step, m.density);
    if (!reused) compute_density_demand_supply(maps, gradient, m.density, f, step);
    // The first iteration's wirelength is measured where it stands: the references start from it.
    if (it == s) {
      m.hpwl = h.hpwl(step);
      m.keep_as_previous();
      m.referencetargetoverlap = m.density.targetoverlap;
      rx = ry = 0.25 * m.hpwl;
    }
    // 7. exit tests
    const bool A = m.density.overlap <= kw2state->KW2overlapmetric && (terminator == 0 || terminator == 1);
    const bool B =
        m.density.targetoverlap <= kw2state->KW2overlaptargetutilisationmetric && (terminator == 0 || terminator == 2);
    const bool C = m.density.maximumdensity <= kw2state->KW2maximumdensity && (terminator == 0 || terminator == 3);
    const bool D = m.density.totaldensity <= kw2state->KW2totaldensity && (terminator == 0 || terminator == 4);
    const bool E = maximumbiniteration >= 0 && it > uint64_t(maximumbiniteration) &&
                   m.density.overlap - m.previousdensity.overlap > 0 && (gradient == 4 || gradient == 5);
    const bool exiting = A || B || C || D || (E && terminator == 0);
    // The wirelength of the positions a later iteration starts from. One that goes on to its
    // solves has it measured beside them, on a thread they leave idle (nothing moves before the
    // solves end), and prints it after them, followed by the iteration's overlap as before: the
    // flow pairs each overlap line with the wirelength lines ahead of it. An exit measures here.
    std::unique_ptr<ccnet_hpwl_job> wirejob;
    if (it != s) {
      if (!exiting && h.hpwl_job) wirejob = h.hpwl_job(step);
      if (!wirejob) m.hpwl = h.hpwl(step);
    }
    measuredany = true;
    if (A) print_success("OPT-INFO: Overlap Metric Termination Satisfied.\n");
    if (B) print_success("OPT-INFO: Target Density Overlap Metric Termination Satisfied.\n");
    if (C) print_success("OPT-INFO: Maximum Density Termination Satisfied.\n");
    if (D) print_success("OPT-INFO: Total Density Termination Satisfied.\n");
    if (E) print_success("OPT-INFO: Overlap Metric Reduction Saturated. Delta Overlap Metric Termination Satisfied.\n");
    if (exiting) {
      print_optinfo(
          "OPT-INFO: Optimisation Complete (overlap metric bound = %.3f), overlap metric = %.3f. "
          "Exiting.\n",
          kw2state->KW2overlapmetric, m.density.overlap);
      print_optinfo(
          "OPT-INFO: Optimisation Complete (overlap target density metric bound = %.3f), overlap target "
          "density metric = %.3f. Exiting.\n",
          kw2state->KW2overlaptargetutilisationmetric, m.density.targetoverlap);
      finalnumber = it;
      exited = true;
      break;
    }
    // 8-12. potential and forces
    if (blurdensitymap == 1 && gradient != 2) {
      adjust_KW2gaussianblurradius(it, f);
      if (kw2state->KW2gaussianblurradius > 0)
        three_box_blur(maps.map, KW2_map_stride(gradient),
                       gradient == 3 ? uint64_t(kw2state->KW2binsy) : uint64_t(kw2state->KW2binsy) + 1,
                       kw2state->KW2gaussianblurradius);
    }
    if (!reused) smooth_density_demand_supply(maps, gradient, f, step);
    if (statesmoothing == 1) {
      state_space_smooth_density_demand_supply(maps, gradient, step);
      if (maximumbiniteration >= 0 && c <= uint64_t(maximumbiniteration)) adjust_KW2statesmoothingfactor(c);
    }
    m.gradients = compute_density_demand_supply_gradients(maps, gradient, gx, gy, f);
    if (withfillers) compute_placement_fillers_density_demand_supply_gradients(maps, gradient, fgx, fgy, step);
    // 13. net-model rebuild
    if (gpnetmodel == NETMODEL_B2B || gpnetmodel == NETMODEL_HYBRID) rebuild_systems(h, f, solver, schedule.slacks, step);
    // 14-15. forces
    for (uint64_t r = 0; r < n; ++r) {
      qpsystems->Bvector_X_cs[r] = -kw2state->KW2weightmatrix_X[r] * gx[r] * mx;
      qpsystems->Bvector_Y_cs[r] = -kw2state->KW2weightmatrix_Y[r] * gy[r] * my;
    }
    if (stricttargetmove == 1) strict_target_move(gx, gy, mx, my);
    auto announce = [&] {
      print_optinfo("OPT-INFO: Iteration #%lu.\n", (unsigned long)it);
      print_spreading_progress(m.density, terminator);
    };
    if (!wirejob) announce();
    // 17. attempts
    uint64_t k = 0;
    int xbound = 0, ybound = 0, delta = 0;
    for (;;) {
      m.attemptstart = wall_clock();
      if (upperboundtype == 2) {
        compute_move_force_magnitude();
        const double Fx = coreareax[step] * upperxmoveboundcoremultiplier;
        const double Fy = coreareay[step] * upperymoveboundcoremultiplier;
        const double sx = kw2state->KW2maxmoveforcex > Fx ? Fx / kw2state->KW2maxmoveforcex : 1.0;
        const double sy = kw2state->KW2maxmoveforcey > Fy ? Fy / kw2state->KW2maxmoveforcey : 1.0;
        if (kw2state->KW2maxmoveforcex > Fx)
          print_optinfo("OPT-INFO: Move Force in x exceeds Force Bound. Adjusting Move Force (%.3f)\n", sx);
        if (kw2state->KW2maxmoveforcey > Fy)
          print_optinfo("OPT-INFO: Move Force in y exceeds Force Bound. Adjusting Move Force (%.3f)\n", sy);
        for (uint64_t r = 0; r < n; ++r) {
          if (std::fabs(qpsystems->Bvector_X_cs[r]) > Fx) qpsystems->Bvector_X_cs[r] *= sx;
          if (std::fabs(qpsystems->Bvector_Y_cs[r]) > Fy) qpsystems->Bvector_Y_cs[r] *= sy;
        }
      }
      std::function<void()> beside;
      if (wirejob) beside = [&wirejob] { wirejob->run(); };
      const int solved = KW2_solve(solver, dx, dy, beside);
      if (wirejob) {
        m.hpwl = wirejob->report();
        wirejob.reset();
        announce();
      }
      if (!solved) {
        clear_density_demand_supply(maps);
        return 0;  // the files close with their owners
      }
      // A displacement that is no number (weights grown past the doubles) moves nothing; the
      // measures below would otherwise rasterise it.
      for (uint64_t r = 0; r < n; ++r) {
        if (!std::isfinite(dx[r])) dx[r] = 0;
        if (!std::isfinite(dy[r])) dy[r] = 0;
      }
      int fx = 0, fy = 0;
      iteration_QOR(it, dx, dy, 0, unused, unused, maps, fx, fy, m.quality, gradient, step, &tentative, &members);
      if (!m.quality.measured) m.quality = iteration_quality{};
      // Delta control: only measured moves can be judged.
      if (m.quality.measured && DHPWLcontrol == 1 && it > s && k <= 1 &&
          (m.quality.DHPWLx > DHPWLratio * rx || m.quality.DHPWLy > DHPWLratio * ry)) {
        print_optinfo("OPT-INFO: Iteration #%lu, Delta Spreading Violation(s) (DHPWL sequential violation): "
                      "previous = (%.3f, %.3f), current = (%.3f, %.3f)\n",
                      (unsigned long)it, rx, ry, m.quality.DHPWLx, m.quality.DHPWLy);
        auto scale_axis = [&](char axis, double D, double ref, std::vector<double>& b, std::vector<double>& w,
                              double& fillerweight) {
          if (!(D > 2 * ref)) return;
          const double f = std::min(kw2state->KW2movementscale, (ref / D) * kw2state->KW2movementscale);
          print_optinfo("OPT-INFO: Spreading Delta in %c exceeded! Re-adjusting Movement Multiplier (%.3f)\n", axis,
                        f);
          for (double& v : b) v *= f;
          for (double& v : w) v = std::min(maximumweight, v * f);
          if (withfillers) fillerweight = std::min(maximumweight, fillerweight * f);
        };
        scale_axis('x', m.quality.DHPWLx, rx, qpsystems->Bvector_X_cs, kw2state->KW2weightmatrix_X,
                   kw2state->KW2fillerweight_X);
        scale_axis('y', m.quality.DHPWLy, ry, qpsystems->Bvector_Y_cs, kw2state->KW2weightmatrix_Y,
                   kw2state->KW2fillerweight_Y);
        delta = 1;
        ++k;
        continue;
      }
      if (k > 1 && delta)
        print_warning("OPT-INFO WARNING: Spreading Delta CANNOT BE Satisfied for Iteration #%lu, continuing.\n",
                      (unsigned long)it);
      else if (k == 1 && delta)
        print_optinfo("OPT-INFO: Spreading Delta Satisfied for Iteration #%lu\n", (unsigned long)it);
      else
        delta = 0;
      m.moves = compute_average_min_max_dxdy_movement(dx, dy);
      write_measurement_rows(files, it, m, true, f);
      if (upperboundtype == 2 || upperboundtype == -1) break;
      const double previousx = refx, previousy = refy;
      if (mc == 0) {
        refx = m.moves.maximumx;
        refy = m.moves.maximumy;
      } else if (mc == 1) {
        refx = m.moves.averagex;
        refy = m.moves.averagey;
      }
      if (k > 0) {
        print_plain("DEBUG: previousreferencemovementx = %.3f, referencemovementx = %.3f\n", previousx, refx);
        print_plain("DEBUG: previousreferencemovementy = %.3f, referencemovementy = %.3f\n", previousy, refy);
      }
      if (refx < kw2state->KW2Uboundmovex && refy < kw2state->KW2Uboundmovey) {
        if (k > 0 && (xbound || ybound))
          print_optinfo("OPT-INFO: Movement Upper Bounds Satisfied for Iteration #%lu\n", (unsigned long)it);
        break;
      }
      if (refx >= kw2state->KW2Uboundmovex) {
        const double f =
            std::min(kw2state->KW2movementscale, kw2state->KW2Uboundmovex / refx * kw2state->KW2movementscale);
        print_optinfo("OPT-INFO: Spreading Movement in x exceeds Bound. Re-adjusting Movement Multiplier (%.3f)\n", f);
        mx = f;
        for (double& v : qpsystems->Bvector_X_cs) v *= f;
        xbound = 1;
      }
      if (refy >= kw2state->KW2Uboundmovey) {
        const double f =
            std::min(kw2state->KW2movementscale, kw2state->KW2Uboundmovey / refy * kw2state->KW2movementscale);
        print_optinfo("OPT-INFO: Spreading Movement in y exceeds Bound. Re-adjusting Movement Multiplier (%.3f)\n", f);
        my = f;
        for (double& v : qpsystems->Bvector_Y_cs) v *= f;
        ybound = 1;
      }
      if (k >= iterations) break;
      ++k;
    }
    // 18. references and running means
    if (!xbound) rx = std::max(rx, (rx * double(c) + m.quality.DHPWLx) / double(c + 1));
    if (!ybound) ry = std::max(ry, (ry * double(c) + m.quality.DHPWLy) / double(c + 1));
    meanx = (meanx * double(it - wx) + m.moves.averagex) / double(it - wx + 1);
    meany = (meany * double(it - wy) + m.moves.averagey) / double(it - wy + 1);
    // 19-20. apply and clamp
    bool movex = true, movey = true;
    if (Dbingradientsnegativecontrol != 0 && m.quality.measured) {
      const double gxd = m.quality.Dgradx, gyd = m.quality.Dgrady;
      if (gxd < 0 && gyd < 0) {
        print_optinfo("OPT-INFO: BOTH x and y Sum Delta (BIN gradients) are -ve!\n");
        if (gyd >= gxd) {
          print_optinfo("OPT-INFO: x Movements Blocked due to -ve Sum Delta (BIN gradients) in x = %.3f\n", gxd);
          movex = false;
        } else {
          print_optinfo("OPT-INFO: y Movements Blocked due to -ve Sum Delta (BIN gradients) in y = %.3f\n", gyd);
          movey = false;
        }
      } else {
        if (gxd < 0)
          print_optinfo("OPT-INFO: x Movements Blocked due to -ve Sum Delta (BIN gradients) in x = %.3f\n", gxd);
        if (gyd < 0)
          print_optinfo("OPT-INFO: y Movements Blocked due to -ve Sum Delta (BIN gradients) in y = %.3f\n", gyd);
        movex = gxd > 0;
        movey = gyd > 0;
      }
    }
    for (uint64_t r = 0; r < n; ++r) {
      if (movex) kw2state->KW2xy[r] += dx[r];
      if (movey) kw2state->KW2xy[n + r] += dy[r];
    }
    move_KW2xy_KW2wh_in_frame(f);
    // 21. fillers follow at the objects' pace
    if (withfillers) {
      std::vector<double> fdx(fgx.size()), fdy(fgy.size());
      for (size_t q = 0; q < fgx.size(); ++q) {
        fdx[q] = -fgx[q] * kw2state->KW2fillerweight_X;
        fdy[q] = -fgy[q] * kw2state->KW2fillerweight_Y;
      }
      move_fillers(fdx, fdy, m.moves.averagex, m.moves.averagey, step);
    }
    // 22-23. write-back and display
    points_moving();
    h.write_back(solver, f, step);
    refresh_display(it + 1, true);
    // 24. target movement
    const int near = 2 * kw2state->KW2overlapmetric > m.density.overlap ? 1 : 0;
    decision = 0;
    targetmovement_control(0, delta, near, decision);
    if (decision == 1) {
      print_plain("INFO: Iteration #%lu: Target Movement Adjustment State.\n", (unsigned long)(it + 1));
      print_plain("INFO: current Target Movements: (%.3f, %.3f)\n", kw2state->KW2targetavgmovex,
                  kw2state->KW2targetavgmovey);
      print_plain("INFO: new Target Movements: (%.3f, %.3f)\n", meanx, meany);
      if (kw2state->KW2targetavgmovex > meanx) {
        kw2state->KW2targetavgmovex = meanx;
        print_plain("INFO: x Target Movement adjusted, now Target Movement = %.3f\n", kw2state->KW2targetavgmovex);
        wx = it;
      }
      if (kw2state->KW2targetavgmovey > meany) {
        kw2state->KW2targetavgmovey = meany;
        print_plain("INFO: y Target Movement adjusted, now Target Movement = %.3f\n", kw2state->KW2targetavgmovey);
        wy = it;
      }
    } else if (decision == 2) {
      print_plain("INFO: Iteration #%lu: Target Movement Overlap Convergence State.\n", (unsigned long)(it + 1));
      kw2state->KW2targetavgmovex *= 0.5;
      kw2state->KW2targetavgmovey *= 0.5;
    }
    // 25-26. quality control
    if (qc != 0) {
      const double power = boost_control(0, boosting, m.previoushpwl, m.hpwl);
      if (qcstrategy == 0 || boosting == 1)
        KW2_quality_control_weight_adjustment_boost(qc, m.qcx, m.qcy, boosting, m.moves.averagex, m.moves.averagey,
                                                    power);
      else if (qcstrategy == 1)
        KW2_quality_control_individual_weight_adjustment(qc, dx, dy, m.qcminx, m.qcmaxx, m.qcminy, m.qcmaxy);
    }
    if (qcstrategy == 0)
      files.qcmultipliers.row("%lu %.3f %.3f\n", (unsigned long)(it + 1), m.qcx, m.qcy);
    else
      files.qcmultipliers.row("%lu %.3f %.3f %.3f %.3f\n", (unsigned long)(it + 1), m.qcminx, m.qcmaxx, m.qcminy,
                              m.qcmaxy);
    const gradient_statistics& g = m.gradients;
    files.gradients.row("%lu %.3f %.3f %.3f %.3f %.3f %.3f\n", (unsigned long)(it + 1), g.minimumx, g.averagex,
                        g.maximumx, g.minimumy, g.averagey, g.maximumy);
    // 27-29. schedules for the next iteration
    ++c;
    if (dynamicbins == 1) {
      if (maximumbiniteration >= 0 && c <= uint64_t(maximumbiniteration)) adjust_KW2binsxy(maps, gradient, c);
      if (placementobjectinflationstrategy == 1) inflate_placement_objects(step);
    }
    if (gradient == 4 || gradient == 5) {
      adjust_KW2gaussianblurradius(c, f);
      if (maximumbiniteration >= 0 && c > uint64_t(maximumbiniteration)) kw2state->KW2gaussianblurradius = 2;
      if (statesmoothing == 1 && maximumbiniteration >= 0 && c <= uint64_t(maximumbiniteration))
        adjust_KW2statesmoothingfactor(c);
    }
    if (upperboundtype == 1) {
      if (persistentupperbound == 1) {
        mx = std::min(1.0, mx * persistentupperboundadjustmentscale * kw2state->KW2Uboundmovex / m.moves.maximumx);
        my = std::min(1.0, my * persistentupperboundadjustmentscale * kw2state->KW2Uboundmovey / m.moves.maximumy);
        if (!std::isfinite(mx)) mx = 1.0;
        if (!std::isfinite(my)) my = 1.0;
      } else {
        mx = my = 1.0;
      }
    }
  }
  if (!exited && measuredany) warn_spreading_iteration_limit(maps, gradient, f, iterations, terminator, step);
  // Final rows: the values last measured; zeros when no iteration measured anything.
  if (!measuredany) m = measurement{};
  m.moves = measuredany ? compute_average_min_max_dxdy_movement(dx, dy) : movement_statistics{};
  m.attemptstart = wall_clock();
  write_measurement_rows(files, finalnumber, m, false, f);
  clear_density_demand_supply(maps);
  return 1;
}
