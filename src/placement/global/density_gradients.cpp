#include "placement/global/density_gradients.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "placement/global/placement_fillers.h"
#include "placement/global/spreading_setup.h"
#include "placement/placement_threads.h"
#include "shell/messages.h"

int gradientstrategy = 2;

void central_differences(const double* map, uint64_t rowlength, uint64_t rows, double* gx, double* gy) {
  if (rowlength == 0 || rows == 0) return;
  for (uint64_t j = 0; j < rows; ++j) {
    const double* row = map + j * rowlength;
    const double* below = map + (j > 0 ? j - 1 : j) * rowlength;
    const double* above = map + (j + 1 < rows ? j + 1 : j) * rowlength;
    double* ox = gx + j * rowlength;
    double* oy = gy + j * rowlength;
    if (rowlength == 1) {
      ox[0] = 0;
    } else {
      ox[0] = (row[1] - row[0]) / 2;
      for (uint64_t i = 1; i + 1 < rowlength; ++i) ox[i] = (row[i + 1] - row[i - 1]) / 2;
      ox[rowlength - 1] = (row[rowlength - 1] - row[rowlength - 2]) / 2;
    }
    for (uint64_t i = 0; i < rowlength; ++i) oy[i] = (above[i] - below[i]) / 2;
  }
}

void compute_numerical_derivative(const std::vector<double>& map, int t, std::vector<double>& gy,
                                  std::vector<double>& gx) {
  uint64_t l = 0, m = 0;
  if (t == 3) {
    l = uint64_t(kw2state->KW2binsx);
    m = uint64_t(kw2state->KW2binsy);
  } else if (t == 0 || t == 1 || (t >= 4 && t <= 6)) {
    l = uint64_t(kw2state->KW2binsx) + 1;
    m = uint64_t(kw2state->KW2binsy) + 1;
  } else {
    return;
  }
  if (map.size() < l * m || gx.size() < l * m || gy.size() < l * m) return;
  central_differences(map.data(), l, m, gx.data(), gy.data());
}

void compute_numerical_derivative_FFT(const std::vector<std::vector<double>>& map, int t,
                                      std::vector<std::vector<double>>& gy, std::vector<std::vector<double>>& gx) {
  if (t != 2) return;
  const size_t rows = map.size();
  if (rows == 0 || gx.size() < rows || gy.size() < rows) return;
  for (size_t j = 0; j < rows; ++j) {
    const std::vector<double>& row = map[j];
    const std::vector<double>& below = map[j > 0 ? j - 1 : j];
    const std::vector<double>& above = map[j + 1 < rows ? j + 1 : j];
    const size_t L = row.size();
    for (size_t i = 0; i < L; ++i) {
      const double left = row[i > 0 ? i - 1 : i], right = row[i + 1 < L ? i + 1 : i];
      gx[j][i] = (right - left) / 2;
      gy[j][i] = (above[i] - below[i]) / 2;
    }
  }
}

namespace {

// Reads the slopes of bin (i, j) in the layout of t.
struct slope_reader {
  const kw2_density_arrays& a;
  int t;
  uint64_t stride;
  double x(uint64_t i, uint64_t j) const { return t == 2 ? a.gxrows[j][i] : a.gx[i + stride * j]; }
  double y(uint64_t i, uint64_t j) const { return t == 2 ? a.gyrows[j][i] : a.gy[i + stride * j]; }
  bool usable(uint64_t bx, uint64_t by) const {
    if (t == 2) return a.gxrows.size() >= by && a.gyrows.size() >= by && (by == 0 || a.gxrows[0].size() >= bx);
    return a.gx.size() >= stride * (by - 1) + bx && a.gy.size() >= stride * (by - 1) + bx;
  }
};

// The sampled slopes of rectangle [x0, x0 + W] x [y0, y0 + H] (area-relative).
void sample(const slope_reader& s, uint64_t bx, uint64_t by, double w, double h, double x0, double y0, double W,
            double H, double& sx, double& sy) {
  const double cx = x0 + W / 2, cy = y0 + H / 2;
  if (gradientstrategy == 0) {
    const uint64_t i = get_coordinate_KW2bin(bx, cx, w), j = get_coordinate_KW2bin(by, cy, h);
    sx = s.x(i, j);
    sy = s.y(i, j);
  } else if (gradientstrategy == 1) {
    const uint64_t i0 = get_coordinate_KW2bin(bx, x0, w), j0 = get_coordinate_KW2bin(by, y0, h);
    const uint64_t i1 = get_coordinate_KW2bin(bx, cx, w), j1 = get_coordinate_KW2bin(by, cy, h);
    const uint64_t i2 = get_coordinate_KW2bin(bx, x0 + W, w), j2 = get_coordinate_KW2bin(by, y0 + H, h);
    sx = (s.x(i0, j0) + s.x(i1, j1) + s.x(i2, j2)) / 3;
    sy = (s.y(i0, j0) + s.y(i1, j1) + s.y(i2, j2)) / 3;
  } else {
    const uint64_t i0 = get_coordinate_KW2bin(bx, x0, w), i1 = get_coordinate_KW2bin(bx, x0 + W, w);
    const uint64_t j0 = get_coordinate_KW2bin(by, y0, h), j1 = get_coordinate_KW2bin(by, y0 + H, h);
    double ax = 0, ay = 0;
    for (uint64_t j = j0; j <= j1; ++j) {
      const double oy = std::max(0.0, std::min(y0 + H, double(j + 1) * h) - std::max(y0, double(j) * h));
      if (oy <= 0) continue;
      for (uint64_t i = i0; i <= i1; ++i) {
        const double ox = std::max(0.0, std::min(x0 + W, double(i + 1) * w) - std::max(x0, double(i) * w));
        ax += ox * oy * s.x(i, j);
        ay += ox * oy * s.y(i, j);
      }
    }
    sx = ax / (W * H);
    sy = ay / (W * H);
  }
}

}  // namespace

gradient_statistics compute_density_demand_supply_gradients(const kw2_density_arrays& a, int t,
                                                            std::vector<double>& gx, std::vector<double>& gy,
                                                            int scope, int step) {
  (void)scope;
  return compute_density_demand_supply_gradients(a, t, gx, gy, core_spreading_frame(step));
}

gradient_statistics compute_density_demand_supply_gradients(const kw2_density_arrays& a, int t,
                                                            std::vector<double>& gx, std::vector<double>& gy,
                                                            const spreading_frame& f) {
  gradient_statistics st;
  const uint64_t n = f.objects;
  const uint64_t bx = uint64_t(kw2state->KW2binsx), by = uint64_t(kw2state->KW2binsy);
  gx.resize(n);
  gy.resize(n);
  const slope_reader s{a, t, KW2_map_stride(t)};
  if (bx == 0 || by == 0 || kw2state->KW2xy.size() < 2 * n || kw2state->KW2wh.size() < 2 * n || !s.usable(bx, by))
    return st;
  const double w = f.width / double(bx), h = f.height / double(by);
  const double ox = f.x, oy = f.y;
  const bool centre = placementlocationreference == 1;
  // The slopes sampled on the loop threads, their magnitudes kept (-1: object skipped); the
  // statistics and warnings after, in object order.
  static thread_local std::vector<double> magnitudes;
  magnitudes.resize(2 * n);
  double* ax = magnitudes.data();
  double* ay = ax + n;
  constexpr uint64_t kObjectsPerSlice = 4096;
  run_slices(item_slices(n, kObjectsPerSlice), [&](uint64_t slice) {
    for (const uint64_t k : slice_items(slice, kObjectsPerSlice, n)) {
      const double W = kw2state->KW2wh[k], H = kw2state->KW2wh[n + k];
      if (W == 0 || H == 0) {
        // No stale slope of an earlier iteration may push it.
        gx[k] = gy[k] = 0;
        ax[k] = -1;
        continue;
      }
      const double x = kw2state->KW2xy[k] - ox, y = kw2state->KW2xy[n + k] - oy;
      double sx = 0, sy = 0;
      sample(s, bx, by, w, h, centre ? x - W / 2 : x, centre ? y - H / 2 : y, W, H, sx, sy);
      gx[k] = sx * positiveDS;
      gy[k] = sy * positiveDS;
      ax[k] = std::fabs(sx);
      ay[k] = std::fabs(sy);
    }
  }, n);
  double minx = DBL_MAX, maxx = 0, sumx = 0, miny = DBL_MAX, maxy = 0, sumy = 0;
  for (uint64_t k = 0; k < n; ++k) {
    if (ax[k] < 0) {
      print_warning("WARNING: Identify Object with Zero width or height! Skipping Object\n");
      continue;
    }
    minx = std::min(minx, ax[k]);
    maxx = std::max(maxx, ax[k]);
    sumx += ax[k];
    miny = std::min(miny, ay[k]);
    maxy = std::max(maxy, ay[k]);
    sumy += ay[k];
  }
  st = {minx, sumx / double(n), maxx, miny, sumy / double(n), maxy};
  print_info("INFO: Minimum, Average, Maximum ABS(Gradients) in x, y directions = (%.3f, %.3f, %.3f), (%.3f, %.3f, "
             "%.3f)\n",
             st.minimumx, st.averagex, st.maximumx, st.minimumy, st.averagey, st.maximumy);
  return st;
}

void compute_placement_fillers_density_demand_supply_gradients(const kw2_density_arrays& a, int t,
                                                               std::vector<double>& gx, std::vector<double>& gy,
                                                               int step) {
  if (fillers.empty()) return;
  const uint64_t bx = uint64_t(kw2state->KW2binsx), by = uint64_t(kw2state->KW2binsy);
  gx.resize(fillers.size());
  gy.resize(fillers.size());
  const slope_reader s{a, t, KW2_map_stride(t)};
  if (bx == 0 || by == 0 || !s.usable(bx, by)) return;
  const double w = coreareax[step] / double(bx), h = coreareay[step] / double(by);
  double lo = DBL_MAX, hi = 0;
  for (size_t i = 0; i < fillers.size(); ++i) {
    const fillers_record& f = fillers[i];
    double sx = 0, sy = 0;
    if (f.width > 0 && f.height > 0)
      sample(s, bx, by, w, h, f.x - corexoffset[step], f.y - coreyoffset[step], f.width, f.height, sx, sy);
    gx[i] = sx * positiveDS;
    gy[i] = sy * positiveDS;
    lo = std::min({lo, std::fabs(sx), std::fabs(sy)});
    hi = std::max({hi, std::fabs(sx), std::fabs(sy)});
  }
  print_info("INFO: Minimum, Maximum Filler cells Gradients = (%.3f, %.3f)\n", lo, hi);
}
