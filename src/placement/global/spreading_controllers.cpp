#include "placement/global/spreading_controllers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/global/loop_parameters.h"
#include "placement/netmetrics/density_map.h"
#include "placement/global/placement_fillers.h"
#include "placement/global/spreading_setup.h"
#include "placement/quadratic/ml_index.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_systems.h"
#include "shell/messages.h"

namespace {

constexpr double kFloor = 0.0625;
constexpr double kSqrt2 = 1.4142135623730951;

// The diagonal entry of row r in the x (axis 0) or y matrix, null when the table lacks it.
// The run's rows are its weights: a multi-level step has other counts than the numbered ones.
double* diagonal(int axis, uint64_t r) {
  const uint64_t n = kw2state->KW2weightmatrix_X.size();
  const cs_dl* m = axis == 0 ? qpsystems->QPmatrix_X_cs : qpsystems->QPmatrix_Y_cs;
  const uint64_t at = uint64_t(axis) * n + r;
  if (!m || at >= kw2state->QPmatrices_XY_diagindices.size()) return nullptr;
  const uint64_t k = kw2state->QPmatrices_XY_diagindices[at];
  return k < uint64_t(m->nzmax) ? &m->x[k] : nullptr;
}

// Subtract the old weight from the diagonal, scale and cap it, add the new one back.
double rescale(int axis, uint64_t r, double multiplier) {
  std::vector<double>& w = axis == 0 ? kw2state->KW2weightmatrix_X : kw2state->KW2weightmatrix_Y;
  const double old = w[r];
  const double now = std::min(maximumweight, multiplier * old);
  w[r] = now;
  if (double* d = diagonal(axis, r)) *d += now - old;
  return now;
}

void rescale_all(double mx, double my) {
  const uint64_t n = std::min(kw2state->KW2weightmatrix_X.size(), kw2state->KW2weightmatrix_Y.size());
  double lo = DBL_MAX, hi = 0;
  for (uint64_t r = 0; r < n; ++r) {
    const double wx = rescale(0, r, mx), wy = rescale(1, r, my);
    lo = std::min({lo, wx, wy});
    hi = std::max({hi, wx, wy});
  }
  print_info("INFO: Minimum, Maximum Weights = (%.3f, %.3f)\n", lo, hi);
}

}  // namespace

double KW2_quality_control_multiplier(int kind, double target, double movement) {
  const double d = std::fabs(movement);
  if (!std::isfinite(d)) return 1.0;
  double m = 1.0;
  switch (kind) {
    case 1: m = 1 + std::tanh(std::log(target / d)); break;
    case 2: {
      const double lo = qcexponentiallowerbound, hi = qcexponentialupperbound;
      m = lo + (hi - lo) * std::exp(std::log((1 - lo) / (hi - lo)) * d / target);
      break;
    }
    case 3: m = target / d; break;
    default: m = 1.0; break;
  }
  if (!std::isfinite(m)) return 1.0;
  return kind == 1 || kind == 2 ? std::max(kFloor, m) : m;
}

void KW2_quality_control_weight_adjustment(int kind, double& mx, double& my, double movex, double movey) {
  mx = KW2_quality_control_multiplier(kind, kw2state->KW2targetavgmovex, movex);
  my = KW2_quality_control_multiplier(kind, kw2state->KW2targetavgmovey, movey);
  rescale_all(mx, my);
}

void KW2_quality_control_weight_adjustment_boost(int kind, double& mx, double& my, int boosting, double movex,
                                                  double movey, double exponent) {
  const double ux = KW2_quality_control_multiplier(kind, kw2state->KW2targetavgmovex, movex);
  const double uy = KW2_quality_control_multiplier(kind, kw2state->KW2targetavgmovey, movey);
  if ((kind == 1 || kind == 2) && boosting) {
    const double b = std::pow(2.0, exponent);
    mx = my = std::isfinite(b) ? b : 1.0;
  } else {
    mx = ux;
    my = uy;
  }
  rescale_all(mx, my);
  if (densitymapinflation == 2) {
    kw2state->KW2fillerweight_X = std::min(maximumweight, ux * kw2state->KW2fillerweight_X);
    kw2state->KW2fillerweight_Y = std::min(maximumweight, uy * kw2state->KW2fillerweight_Y);
    print_plain("DEBUG: Filler QC weight factors qcmultiplierx = %.3f, qcmultipliery = %.3f\n", ux, uy);
    print_info("INFO: Filler Weights (x, y) = (%.3f, %.3f)\n", kw2state->KW2fillerweight_X,
               kw2state->KW2fillerweight_Y);
  }
}

void KW2_quality_control_individual_weight_adjustment(int kind, const std::vector<double>& dx,
                                                      const std::vector<double>& dy, double& minx, double& maxx,
                                                      double& miny, double& maxy) {
  minx = miny = DBL_MAX;
  maxx = maxy = -DBL_MAX;
  const uint64_t n = std::min<uint64_t>(
      {dx.size(), dy.size(), kw2state->KW2weightmatrix_X.size(), kw2state->KW2weightmatrix_Y.size()});
  for (uint64_t r = 0; r < n; ++r) {
    const double mx = KW2_quality_control_multiplier(kind, kw2state->KW2targetavgmovex, dx[r]);
    const double my = KW2_quality_control_multiplier(kind, kw2state->KW2targetavgmovey, dy[r]);
    minx = std::min(minx, mx);
    maxx = std::max(maxx, mx);
    miny = std::min(miny, my);
    maxy = std::max(maxy, my);
    rescale(0, r, mx);
    rescale(1, r, my);
  }
  print_plain("DEBUG: QC X MIN, MAX weight factors minqcmultiplierx = %.3f, maxqcmultiplierx = %.3f\n", minx, maxx);
  print_plain("DEBUG: QC Y MIN, MAX weight factors minqcmultipliery = %.3f, maxqcmultipliery = %.3f\n", miny, maxy);
}

void compute_move_force_magnitude() {
  kw2state->KW2moveforcex = kw2state->KW2moveforcey = kw2state->KW2maxmoveforcex = kw2state->KW2maxmoveforcey = 0;
  const uint64_t n = std::min(qpsystems->Bvector_X_cs.size(), qpsystems->Bvector_Y_cs.size());
  for (uint64_t r = 0; r < n; ++r) {
    const double fx = std::fabs(qpsystems->Bvector_X_cs[r]), fy = std::fabs(qpsystems->Bvector_Y_cs[r]);
    kw2state->KW2moveforcex += fx;
    kw2state->KW2moveforcey += fy;
    kw2state->KW2maxmoveforcex = std::max(kw2state->KW2maxmoveforcex, fx);
    kw2state->KW2maxmoveforcey = std::max(kw2state->KW2maxmoveforcey, fy);
  }
}

// Each loop resets its controllers when it starts; the scopes of a parallel level run their
// loops side by side, each on a thread of its own.
namespace {
thread_local int booststate = 0;
thread_local int8_t boostcount = 0;
thread_local double power = 0;
thread_local int targetmovestate = 0;
thread_local int8_t targetcount = 0;
}  // namespace

double boost_control(int reset, int& boosting, double previous, double current) {
  if (reset == 1) {
    boostcount = 0;
    booststate = 0;
    power = 1;
    return 1;
  }
  if (previous > current) {
    power *= 2;
    booststate = 2;
    boostcount = 0;
    boosting = 1;
    return power;
  }
  if (booststate == 0) {
    boosting = 0;
    return power;
  }
  if (++boostcount <= 5) {
    boosting = 1;
    return power;
  }
  boosting = 0;
  booststate = 0;
  boostcount = 0;
  power = 1;
  if (densitymapinflation == 2) {
    KW2_setup_placement_fillers({}, {}, 0, currentflowstep);
    kw2state->KW2fillerweight_X = kw2state->KW2fillerweight_Y = 1;
  }
  return 1;
}

void targetmovement_control(int reset, int deltacorrection, int overlapnear, int& decision) {
  if (reset == 1) {
    targetmovestate = 0;
    targetcount = 0;
    return;
  }
  switch (targetmovestate) {
    case 0:
      if (targetcount > 5 || deltacorrection == 1) {
        targetmovestate = 1;
        targetcount = 0;
        decision = 1;
      } else if (overlapnear == 1) {
        targetmovestate = 2;
        targetcount = 0;
      } else {
        ++targetcount;
        decision = 0;
      }
      break;
    case 1:
      targetmovestate = overlapnear == 1 ? 2 : 0;
      decision = 0;
      break;
    case 2:
      targetmovestate = 3;
      decision = 2;
      break;
    default:
      if (deltacorrection == 1) targetmovestate = 0;
      decision = 0;
      break;
  }
}

void inflate_placement_object(double& outw, double& outh, int step, double w, double h) {
  inflate_placement_object(outw, outh, core_spreading_frame(step), w, h);
}

void inflate_placement_object(double& outw, double& outh, const spreading_frame& f, double w, double h) {
  outw = w;
  outh = h;
  if (placementobjectinflationstrategy != 1 || kw2state->KW2binsx <= 0 || kw2state->KW2binsy <= 0) return;
  const double minw = f.width / double(kw2state->KW2binsx) * kSqrt2;
  const double minh = f.height / double(kw2state->KW2binsy) * kSqrt2;
  if (w < minw) outw = minw;
  if (h < minh) outh = minh;
}

int inflate_placement_objects_mlclusters(const spreading_frame& f, int) {
  const uint64_t n = f.objects;
  if (kw2state->KW2wh.size() < 2 * n || f.sizes.size() < 2 * n) return 0;
  // Every row from its own size: cells (turned), clusters' boxes, cell-group blocks. The fill
  // factors of the non-cell rows stay as the set-up made them.
  const uint64_t groups = f.scope ? f.scope->totalindexedgroupsatmlscope : 0;
  for (uint64_t r = 0; r < n - groups; ++r)
    inflate_placement_object(kw2state->KW2wh[r], kw2state->KW2wh[n + r], f, f.sizes[r], f.sizes[n + r]);
  if (groups != 0) {
    print_warning("WARNING: Current version does not support Structural Datapath Clusters.\n");
    return 0;
  }
  return 1;
}

int inflate_placement_objects(int step) {
  const uint64_t n = KW2_object_count();
  if (kw2state->KW2wh.size() < 2 * n) return 0;
  for_each_numbered_component(step, [&](hashref, uint64_t r, const ComponentRec& c) {
    const libcell_record* cell = c.libcell.none() ? nullptr : get_libcell(c.libcell.bucket, c.libcell.slot);
    double w = cell ? cell->width : 0, h = cell ? cell->height : 0;
    if (c.orientation >= 4 && c.orientation <= 7) std::swap(w, h);
    inflate_placement_object(kw2state->KW2wh[r], kw2state->KW2wh[n + r], step, w, h);
  });
  if (totalindexedgroups != 0) {
    print_warning("WARNING: Current version does not support Structural Datapath Clusters.\n");
    return 0;
  }
  return 1;
}
