// The smoothing solvers against direct evaluations of what they compute, the box and Gaussian
// blurs, the renormalisation, the state smoothing and the two schedules.
#include <climits>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "placement/global/spreading_state.h"
#include "shell/shell_state.h"
#include "random_maps.h"
#include "spreading_fixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

using DensitySmoothing = SpreadingRun;

// The cosine-series Poisson solution of a bin map, summed term by term.
struct direct_solution {
  std::vector<double> phi, gx, gy;
};
direct_solution direct_poisson(const std::vector<double>& map, uint64_t nx, uint64_t ny) {
  std::vector<double> P(nx * ny, 0.0);
  for (uint64_t k1 = 0; k1 < ny; ++k1)
    for (uint64_t k2 = 0; k2 < nx; ++k2) {
      if (k1 == 0 && k2 == 0) continue;
      double C = 0;
      for (uint64_t r = 0; r < ny; ++r)
        for (uint64_t c = 0; c < nx; ++c)
          C += map[r * nx + c] * std::cos(kPi * (double(r) + 0.5) * double(k1) / double(ny)) *
               std::cos(kPi * (double(c) + 0.5) * double(k2) / double(nx));
      const double eps = (k1 == 0 ? 1.0 : 2.0) * (k2 == 0 ? 1.0 : 2.0);
      const double wx = kPi * double(k2) / double(nx), wy = kPi * double(k1) / double(ny);
      P[k1 * nx + k2] = eps * C / double(nx * ny) / (wx * wx + wy * wy);
    }
  direct_solution s{std::vector<double>(nx * ny, 0.0), std::vector<double>(nx * ny, 0.0),
                    std::vector<double>(nx * ny, 0.0)};
  for (uint64_t r = 0; r < ny; ++r)
    for (uint64_t c = 0; c < nx; ++c)
      for (uint64_t k1 = 0; k1 < ny; ++k1)
        for (uint64_t k2 = 0; k2 < nx; ++k2) {
          const double p = P[k1 * nx + k2];
          const double ay = kPi * double(k1) * (double(r) + 0.5) / double(ny);
          const double ax = kPi * double(k2) * (double(c) + 0.5) / double(nx);
          s.phi[r * nx + c] += p * std::cos(ay) * std::cos(ax);
          s.gx[r * nx + c] += -p * (kPi * double(k2) / double(nx)) * std::cos(ay) * std::sin(ax);
          s.gy[r * nx + c] += -p * (kPi * double(k1) / double(ny)) * std::sin(ay) * std::cos(ax);
        }
  return s;
}

double max_abs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The result of solver t (2 or 3) on a bin map, as flat arrays.
direct_solution spectral(const std::vector<double>& map, uint64_t nx, uint64_t ny, int t) {
  kw2state->KW2binsx = int64_t(nx);
  kw2state->KW2binsy = int64_t(ny);
  kw2_density_arrays a;
  init_density_demand_supply(a, t);
  if (t == 3) {
    a.map = map;
  } else {
    for (uint64_t r = 0; r < ny; ++r)
      for (uint64_t c = 0; c < nx; ++c) a.maprows[r][c] = map[r * nx + c];
  }
  smooth_density_demand_supply(a, t, 0);
  if (t == 3) return {a.map, a.gx, a.gy};
  direct_solution s;
  for (uint64_t r = 0; r < ny; ++r) {
    s.phi.insert(s.phi.end(), a.maprows[r].begin(), a.maprows[r].end());
    s.gx.insert(s.gx.end(), a.gxrows[r].begin(), a.gxrows[r].end());
    s.gy.insert(s.gy.end(), a.gyrows[r].begin(), a.gyrows[r].end());
  }
  return s;
}

TEST_F(DensitySmoothing, SpectralSolversEqualTheDirectSums) {
  struct Grid {
    uint64_t nx, ny;
  } grids[] = {{16, 8}, {8, 16}, {32, 32}};
  unsigned seed = 1;
  for (const Grid& g : grids) {
    const std::vector<double> map = random_map(g.nx * g.ny, seed++);
    const direct_solution d = direct_poisson(map, g.nx, g.ny);
    for (int t : {2, 3}) {
      const direct_solution s = spectral(map, g.nx, g.ny, t);
      for (size_t k = 0; k < map.size(); ++k) {
        EXPECT_NEAR(s.phi[k], d.phi[k], 1e-10 * max_abs(d.phi)) << t << " " << g.nx << "x" << g.ny << " " << k;
        EXPECT_NEAR(s.gx[k], d.gx[k], 1e-10 * max_abs(d.gx)) << t << " " << g.nx << "x" << g.ny << " " << k;
        EXPECT_NEAR(s.gy[k], d.gy[k], 1e-10 * max_abs(d.gy)) << t << " " << g.nx << "x" << g.ny << " " << k;
      }
    }
  }
}

TEST_F(DensitySmoothing, LargeMapOnThreadsGivesTheBitsOfOneThread) {
  // Enough bins for the transforms of the potential and its slopes to run side by side: the
  // same bits as one after the other, and the row-map solver's values.
  const uint64_t nx = 160, ny = 150;
  const std::vector<double> map = random_map(nx * ny, 7);
  const int saved = maxthreads;
  maxthreads = 1;
  const direct_solution one = spectral(map, nx, ny, 3);
  maxthreads = 8;
  const direct_solution eight = spectral(map, nx, ny, 3);
  maxthreads = saved;
  EXPECT_EQ(one.phi, eight.phi);
  EXPECT_EQ(one.gx, eight.gx);
  EXPECT_EQ(one.gy, eight.gy);
  const direct_solution rows = spectral(map, nx, ny, 2);
  for (size_t k = 0; k < map.size(); k += 97) {
    EXPECT_NEAR(eight.phi[k], rows.phi[k], 1e-12 * max_abs(rows.phi)) << k;
    EXPECT_NEAR(eight.gx[k], rows.gx[k], 1e-12 * max_abs(rows.gx)) << k;
    EXPECT_NEAR(eight.gy[k], rows.gy[k], 1e-12 * max_abs(rows.gy)) << k;
  }
}

TEST_F(DensitySmoothing, ACosineMapIsItsOwnPotential) {
  const uint64_t nx = 16, ny = 8;
  std::vector<double> map(nx * ny);
  for (uint64_t r = 0; r < ny; ++r)
    for (uint64_t c = 0; c < nx; ++c) map[r * nx + c] = std::cos(3 * kPi * (double(c) + 0.5) / 16);
  const double scale = std::pow(16 / (3 * kPi), 2);
  for (int t : {2, 3}) {
    for (int scheme : {1, 0}) {
      fftgradientcomputationscheme = scheme;
      const direct_solution s = spectral(map, nx, ny, t);
      for (size_t k = 0; k < map.size(); ++k) {
        EXPECT_NEAR(s.phi[k], map[k] * scale, 1e-12 * scale) << t;
        EXPECT_NEAR(s.gy[k], 0, 1e-12 * scale) << t;
      }
      if (scheme == 0) {
        // Central differences of the potential, edges one-sided.
        std::vector<double> gx(map.size()), gy(map.size());
        central_differences(s.phi.data(), nx, ny, gx.data(), gy.data());
        for (size_t k = 0; k < map.size(); ++k) EXPECT_NEAR(s.gx[k], gx[k], 1e-12 * scale) << t;
      }
    }
  }
  // A uniform map has no potential and no slope.
  const direct_solution u = spectral(std::vector<double>(nx * ny, 0.4), nx, ny, 3);
  EXPECT_LT(max_abs(u.phi) + max_abs(u.gx) + max_abs(u.gy), 1e-12);
}

TEST_F(DensitySmoothing, TransformLayerSums) {
  // The three transforms against their sums on a 4 x 8 map.
  const int n1 = 4, n2 = 8;
  const std::vector<double> flat = random_map(n1 * n2, 7);
  auto rows = [&] {
    std::vector<std::vector<double>> a(n1, std::vector<double>(n2));
    for (int j = 0; j < n1; ++j)
      for (int i = 0; i < n2; ++i) a[j][i] = flat[size_t(j * n2 + i)];
    return a;
  };
  auto cplus = [](int j, int k, int n) { return std::cos(kPi * j * (k + 0.5) / n); };
  auto cminus = [](int j, int k, int n) { return std::cos(kPi * (j + 0.5) * k / n); };
  // S(k) = sum_{j=1..n} A(j) sin(pi j (k + 1/2) / n), A(n) = a(0).
  auto sine = [&](const std::vector<double>& a, int k, int n) {
    double s = 0;
    for (int j = 1; j <= n; ++j) s += (j < n ? a[size_t(j)] : a[0]) * std::sin(kPi * j * (k + 0.5) / n);
    return s;
  };
  for (int kind = 0; kind < 4; ++kind) {
    auto a = rows();
    if (kind == 0) ddct2d(n1, n2, -1, a);
    if (kind == 1) ddct2d(n1, n2, 1, a);
    if (kind == 2) ddcst2d(n1, n2, 1, a);
    if (kind == 3) ddsct2d(n1, n2, 1, a);
    for (int k1 = 0; k1 < n1; ++k1)
      for (int k2 = 0; k2 < n2; ++k2) {
        double want = 0;
        if (kind <= 1) {
          for (int j1 = 0; j1 < n1; ++j1)
            for (int j2 = 0; j2 < n2; ++j2)
              want += flat[size_t(j1 * n2 + j2)] *
                      (kind == 0 ? cminus(j1, k1, n1) * cminus(j2, k2, n2) : cplus(j1, k1, n1) * cplus(j2, k2, n2));
        } else if (kind == 2) {
          for (int j1 = 0; j1 < n1; ++j1) {
            const std::vector<double> row(flat.begin() + j1 * n2, flat.begin() + (j1 + 1) * n2);
            want += cplus(j1, k1, n1) * sine(row, k2, n2);
          }
        } else {
          for (int j2 = 0; j2 < n2; ++j2) {
            std::vector<double> column(n1);
            for (int j1 = 0; j1 < n1; ++j1) column[size_t(j1)] = flat[size_t(j1 * n2 + j2)];
            want += cplus(j2, k2, n2) * sine(column, k1, n1);
          }
        }
        EXPECT_NEAR(a[k1][k2], want, 1e-12) << kind << " " << k1 << " " << k2;
      }
  }
}

// Solver 1 on a node map; false when it wrote no slope.
bool poisson(kw2_density_arrays& a) {
  for (double& g : a.gx) g = 77;
  smooth_density_demand_supply(a, 1, 0);
  return a.gx[0] != 77;
}

TEST_F(DensitySmoothing, PoissonSolverPotentialSumsToZero) {
  core(16, 18, 8, 6);  // w = 2, h = 3
  kw2_density_arrays a;
  init_density_demand_supply(a, 1);
  const uint64_t N = 9 * 7;
  const std::vector<double> map = random_map(N, 11);
  std::copy(map.begin(), map.end(), a.map.begin());
  a.map[3] += 2;  // a clear net source
  ASSERT_TRUE(poisson(a));
  double sum = 0;
  for (uint64_t k = 0; k < N; ++k) sum += a.map[k];
  EXPECT_NEAR(sum, 0, 1e-10 * max_abs(a.map));
  EXPECT_NEAR(a.map[N], 9.0, 1e-9);
  // A weighted total of zero: singular, reported, no slope written.
  init_density_demand_supply(a, 1);
  std::string out = captured([&] { EXPECT_FALSE(poisson(a)); });
  EXPECT_TRUE(contains(out, "ERROR: UMFPACK Reports Numeric Factorisation Error!")) << out;
  EXPECT_TRUE(contains(out, "ERROR: UMFPACK Reports singular matrix!")) << out;
  // One bin: four corner nodes, rows summing to zero.
  core(2, 4, 1, 1);
  std::vector<double> b(5, 1.0);
  b[4] = 0;
  cs_dl* T = cs_dl_spalloc(5, 5, 1, 1, 1);
  for (int p = 0; p <= 5; ++p) custom_poisson_solver_matrix_bvector_construct(p, T, b, 1, 1, 2, 4);
  std::vector<double> rowsum(4, 0), diag(4, 0);
  for (long k = 0; k < T->nz; ++k) {
    rowsum[size_t(T->i[k])] += T->x[k];
    if (T->i[k] == T->p[k]) diag[size_t(T->i[k])] = T->x[k];
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(rowsum[size_t(k)], 0, 1e-15);
    EXPECT_DOUBLE_EQ(diag[size_t(k)], 1 / 8.0 + 1 / 32.0);
  }
  cs_dl_spfree(T);
}

TEST_F(DensitySmoothing, PoissonSolverAgreesWithTheSpectralSolverOnSmoothMaps) {
  const uint64_t X = 32, Y = 32;
  core(32, 32, X, Y);  // unit bins: both solvers' slopes are per unit length
  auto f = [](double x, double y) { return std::cos(kPi * x / 32) * std::cos(2 * kPi * y / 32) + 1e-4; };
  kw2_density_arrays one;
  init_density_demand_supply(one, 1);
  for (uint64_t j = 0; j <= Y; ++j)
    for (uint64_t i = 0; i <= X; ++i) one.map[i + (X + 1) * j] = f(double(i), double(j));
  ASSERT_TRUE(poisson(one));
  kw2_density_arrays three;
  init_density_demand_supply(three, 3);
  for (uint64_t r = 0; r < Y; ++r)
    for (uint64_t c = 0; c < X; ++c) three.map[r * X + c] = f(double(c) + 0.5, double(r) + 0.5);
  smooth_density_demand_supply(three, 3, 0);
  // Interior nodes against the mean of the four bins around them.
  double dx = 0, nx = 0, dy = 0, ny = 0;
  for (uint64_t j = 1; j < Y; ++j)
    for (uint64_t i = 1; i < X; ++i) {
      auto mean = [&](const std::vector<double>& g) {
        return (g[(j - 1) * X + i - 1] + g[(j - 1) * X + i] + g[j * X + i - 1] + g[j * X + i]) / 4;
      };
      const double gx1 = one.gx[i + (X + 1) * j], gy1 = one.gy[i + (X + 1) * j];
      dx += std::pow(gx1 - mean(three.gx), 2);
      nx += std::pow(mean(three.gx), 2);
      dy += std::pow(gy1 - mean(three.gy), 2);
      ny += std::pow(mean(three.gy), 2);
    }
  EXPECT_LT(std::sqrt(dx / nx), 0.02);
  EXPECT_LT(std::sqrt(dy / ny), 0.02);
}

TEST_F(DensitySmoothing, ThreeBoxWidths) {
  const int want[4][3] = {{1, 1, 1}, {1, 3, 3}, {3, 5, 5}, {5, 7, 7}};
  for (int sigma = 0; sigma < 4; ++sigma) {
    int w[3];
    three_box_widths(sigma, w);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w[k], want[sigma][k]) << sigma;
  }
  for (int sigma = 1; sigma < 60; ++sigma) {
    int w[3];
    three_box_widths(sigma, w);
    EXPECT_EQ(w[0], 2 * sigma - 1);
    EXPECT_EQ(w[1], 2 * sigma + 1);
    EXPECT_EQ(w[2], 2 * sigma + 1);
  }
}

TEST_F(DensitySmoothing, BoxPassIsARunningMeanWithRepeatedEnds) {
  const uint64_t L = 5, M = 3;
  const std::vector<double> map = random_map(L * M, 3);
  for (int r = 0; r <= 12; ++r) {
    std::vector<double> h(L * M), v(L * M);
    box_pass_rows(map.data(), h.data(), L, M, r);
    box_pass_columns(map.data(), v.data(), L, M, r);
    for (uint64_t j = 0; j < M; ++j)
      for (uint64_t i = 0; i < L; ++i) {
        double sh = 0, sv = 0;
        for (int d = -r; d <= r; ++d) {
          sh += map[j * L + uint64_t(std::clamp<int64_t>(int64_t(i) + d, 0, int64_t(L) - 1))];
          sv += map[uint64_t(std::clamp<int64_t>(int64_t(j) + d, 0, int64_t(M) - 1)) * L + i];
        }
        EXPECT_NEAR(h[j * L + i], sh / (2 * r + 1), 1e-12) << r;
        EXPECT_NEAR(v[j * L + i], sv / (2 * r + 1), 1e-12) << r;
      }
  }
}

TEST_F(DensitySmoothing, BlurSolvers) {
  core(20, 20, 20, 20);
  const uint64_t l = 21, n = l * l, centre = 10 + l * 10;
  for (int t : {4, 5}) {
    for (int sigma : {0, 1, 3, INT_MAX}) {
      kw2state->KW2gaussianblurradius = sigma;
      kw2_density_arrays a;
      init_density_demand_supply(a, t);
      std::fill(a.map.begin(), a.map.end(), -0.5);
      a.map[centre] = 4;
      smooth_density_demand_supply(a, t, 0);
      double sum = 0;
      for (double v : a.map) {
        ASSERT_TRUE(std::isfinite(v)) << t << " " << sigma;
        sum += v + 1;
      }
      EXPECT_NEAR(sum, double(n), 1e-9 * double(n)) << t << " " << sigma;
      // Symmetric about the raised point in x, in y and across the diagonal.
      for (uint64_t d = 1; d <= 5; ++d) {
        EXPECT_NEAR(a.map[centre + d], a.map[centre - d], 1e-12) << t << " " << sigma;
        EXPECT_NEAR(a.map[centre + d * l], a.map[centre - d * l], 1e-12) << t << " " << sigma;
        EXPECT_NEAR(a.map[centre + d], a.map[centre + d * l], 1e-12) << t << " " << sigma;
      }
      if (sigma == 0) {
        // Only the renormalisation: (v + 1) n / S - 1.
        const double S = (double(n) - 1) * 0.5 + 5;
        EXPECT_NEAR(a.map[centre], 5 * double(n) / S - 1, 1e-12);
      }
      if (t == 4 && sigma == 1) {
        // Half-width 3: the point reaches 3 bins out and no further.
        EXPECT_GT(a.map[centre + 3], a.map[centre + 4]);
        EXPECT_NEAR(a.map[centre + 4], a.map[centre + 8], 1e-12);
      }
    }
  }
  // A uniform map stays uniform through the passes; the renormalisation turns it into zeros;
  // a map of -1 everywhere (supply only) is left alone.
  kw2state->KW2gaussianblurradius = 2;
  for (double value : {0.3, -1.0}) {
    kw2_density_arrays a;
    init_density_demand_supply(a, 5);
    std::fill(a.map.begin(), a.map.end(), value);
    smooth_density_demand_supply(a, 5, 0);
    for (double v : a.map) EXPECT_NEAR(v, value == -1.0 ? -1.0 : 0.0, 1e-12);
    for (double g : a.gx) EXPECT_NEAR(g, 0, 1e-12);
  }
  // Nothing for solvers 0, 6 and beyond.
  for (int t : {0, 6, 7}) {
    kw2_density_arrays a;
    init_density_demand_supply(a, 5);
    a.map[centre] = 3;
    a.gx[centre] = 2;
    smooth_density_demand_supply(a, t, 0);
    EXPECT_EQ(a.map[centre], 3);
    EXPECT_EQ(a.gx[centre], 2);
  }
}

TEST_F(DensitySmoothing, StateSmoothing) {
  core(2, 1, 2, 1);  // a padded map of 3 x 2
  kw2state->KW2statesmoothingfactor = 2;
  kw2_density_arrays a;
  init_density_demand_supply(a, 5);
  a.map = {1, 0, 0.5, 1, 0, 0.5};  // mean 0.5, top 1
  state_space_smooth_density_demand_supply(a, 5, 0);
  const std::vector<double> want = {0.75, 0.25, 0.5, 0.75, 0.25, 0.5};
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(a.map[k], want[k], 1e-15);
  // K = 1 leaves the map; so does a map without a positive value.
  kw2state->KW2statesmoothingfactor = 1;
  a.map = {3, -1, 0.5, 2, 0, 1};
  std::vector<double> before = a.map;
  state_space_smooth_density_demand_supply(a, 5, 0);
  for (size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(a.map[k], before[k], 1e-15);
  kw2state->KW2statesmoothingfactor = 5;
  a.map = {-3, -1, -0.5, -2, 0, -1};
  before = a.map;
  state_space_smooth_density_demand_supply(a, 5, 0);
  EXPECT_EQ(a.map, before);
  // The row map of solver 2 is one map.
  kw2state->KW2statesmoothingfactor = 2;
  init_density_demand_supply(a, 2);
  a.maprows = {{1, 0}};
  state_space_smooth_density_demand_supply(a, 2, 0);
  EXPECT_NEAR(a.maprows[0][0], 0.75, 1e-15);
  EXPECT_NEAR(a.maprows[0][1], 0.25, 1e-15);
  // Missing maps.
  kw2_density_arrays none;
  std::string out = captured([&] { state_space_smooth_density_demand_supply(none, 5, 0); });
  EXPECT_TRUE(contains(out, "ERROR: densityDS does NOT Exist! Cannot State Smooth Density DS!"));
  out = captured([&] { state_space_smooth_density_demand_supply(none, 2, 0); });
  EXPECT_TRUE(contains(out, "ERROR: densityDSFFT does NOT Exist! Cannot State Smooth Density DSFFT!"));
}

TEST_F(DensitySmoothing, RadiusAndExponentSchedules) {
  core(64, 32, 64, 32);
  kw2state->KW2avgcellwidth = kw2state->KW2avgcellheight = 0.5;
  const struct {
    uint64_t u;
    int radius;
  } radii[] = {{0, 8}, {5, 5}, {10, 1}, {11, 0}};
  for (const auto& c : radii) {
    adjust_KW2gaussianblurradius(c.u, 0);
    EXPECT_EQ(kw2state->KW2gaussianblurradius, c.radius) << c.u;
  }
  const int K[] = {5, 5, 4, 4, 3, 3, 3, 2, 2, 1, 1};
  for (uint64_t u = 0; u <= 25; ++u) {
    adjust_KW2statesmoothingfactor(u);
    EXPECT_EQ(kw2state->KW2statesmoothingfactor, u <= 10 ? K[u] : 1) << u;
  }
  kw2state->KW2statesmoothingfactor = 7;
  adjust_KW2statesmoothingfactor(26);
  EXPECT_EQ(kw2state->KW2statesmoothingfactor, 7);
}

TEST_F(DensitySmoothing, MapsOfDifferentGridsSmoothSideBySideAsOneByOne) {
  // Each map carries its grid and each run its schedule: eight threads, every solver and grid
  // different from the run's counts, give what the same calls give one after the other.
  struct Case {
    int solver;
    uint64_t bx, by;
    int radius, factor;
  };
  const Case cases[] = {{1, 6, 5, 0, 1}, {2, 8, 16, 0, 1}, {3, 12, 7, 0, 1},  {4, 9, 11, 2, 1},
                        {5, 14, 6, 3, 2}, {1, 3, 9, 0, 1},  {3, 5, 20, 0, 1}, {4, 17, 4, 1, 3}};
  const int saved = statesmoothing;
  statesmoothing = 1;
  kw2state->KW2binsx = kw2state->KW2binsy = 2;  // none of the maps' grids
  auto smooth = [&](const Case& c, kw2_density_arrays& a) {
    spreading_frame f;
    f.width = 3.0 * double(c.bx);
    f.height = 2.0 * double(c.by);
    smooth_density_demand_supply(a, c.solver, f, kw2_smoothing_schedule{c.radius, c.factor});
  };
  auto fresh = [&](const Case& c, unsigned seed) {
    kw2_density_arrays a;
    init_density_demand_supply(a, c.solver, c.bx, c.by);
    const std::vector<double> v = random_map(a.map.size() + a.maprows.size() * c.bx, seed);
    size_t k = 0;
    for (double& x : a.map) x = v[k++];
    for (auto& row : a.maprows)
      for (double& x : row) x = v[k++];
    if (c.solver == 1) a.map.back() = 0;  // the Poisson auxiliary
    return a;
  };
  const size_t n = sizeof(cases) / sizeof(cases[0]);
  std::vector<kw2_density_arrays> serial, parallel;
  for (size_t i = 0; i < n; ++i) {
    serial.push_back(fresh(cases[i], unsigned(i)));
    smooth(cases[i], serial.back());
    parallel.push_back(fresh(cases[i], unsigned(i)));
  }
  std::vector<std::thread> threads;
  for (size_t i = 0; i < n; ++i) threads.emplace_back([&, i] { smooth(cases[i], parallel[i]); });
  for (std::thread& t : threads) t.join();
  statesmoothing = saved;
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const kw2_density_arrays &a = serial[i], &b = parallel[i];
    EXPECT_EQ(a.map, b.map);
    EXPECT_EQ(a.gx, b.gx);
    EXPECT_EQ(a.gy, b.gy);
    EXPECT_EQ(a.maprows, b.maprows);
    EXPECT_EQ(a.gxrows, b.gxrows);
    EXPECT_EQ(a.gyrows, b.gyrows);
    // The solve did run on the map's own grid: the slopes are not all zero.
    double slope = 0;
    for (double g : a.gx) slope = std::max(slope, std::fabs(g));
    for (const auto& row : a.gxrows)
      for (double g : row) slope = std::max(slope, std::fabs(g));
    EXPECT_GT(slope, 0);
  }
}

}  // namespace
