// The set-up and the density map on a real design: the EPFL multiplier on the OSU 0.18 um cells,
// on a core of 859.2 x 640. The cells start from a deterministic spread (a dense heap around the
// core centre over a thin even layer), so that some bins overflow and others stay empty.
#include <cmath>
#include <random>

#include "../../../common/shared_data.h"
#include "../placement_session.h"
#include "spreading_fixture.h"

namespace {

class MultiplierSpreading : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    SpreadingRun::restore();
    const std::string file = shared_data_dir() + "/epfl/multiplier_osu018.v";
    if (shared_data_dir().empty() || read_file(file).empty()) GTEST_SKIP() << "no shared design data";
    use_osu();
    ASSERT_EQ(load_file(file).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 859.2 -coreheight 640").status, TCL_OK);
    ASSERT_EQ(run("io_place").status, TCL_OK);
    spread();
  }
  void TearDown() override {
    SpreadingRun::restore();
    PlacementSession::TearDown();
  }

  // Every component's centre: a third in a heap around the core centre, the rest even; all
  // wholly inside the core.
  void spread() {
    const double left = corexoffset[0], bottom = coreyoffset[0], w = coreareax[0], h = coreareay[0];
    std::mt19937 gen(2024);
    std::normal_distribution<double> heap(0, 1);
    std::uniform_real_distribution<double> even(0, 1);
    design[0].components.for_each([&](hashref c, auto& s) {
      const libcell_record* cell = get_libcell(s.rec.libcell.bucket, s.rec.libcell.slot);
      const double cw = cell ? cell->width : 0, ch = cell ? cell->height : 0;
      double x = 0, y = 0;
      if (gen() % 3 == 0) {
        x = w / 2 + heap(gen) * w / 12;
        y = h / 2 + heap(gen) * h / 12;
      } else {
        x = even(gen) * w;
        y = even(gen) * h;
      }
      x = std::clamp(x, cw / 2, w - cw / 2);
      y = std::clamp(y, ch / 2, h - ch / 2);
      KW2inputs.components.push_back(c);
      KW2inputs.startx.push_back(left + x);
      KW2inputs.starty.push_back(bottom + y);
      s.rec.x = left + x - cw / 2;
      s.rec.y = bottom + y - ch / 2;
    });
  }
  int setup(int smoothing) {
    int ok = 0;
    const std::string out = captured([&] { ok = KW2_setup(0, 2, smoothing, 0); });
    EXPECT_EQ(ok, 1) << out;
    return ok;
  }
};

TEST_F(MultiplierSpreading, BinsAndRadiusFollowTheObjectCount) {
  const uint64_t n = KW2inputs.components.size();
  ASSERT_GT(n, 10000u);
  const int64_t bins = std::llround(std::sqrt(double(n)));
  ASSERT_TRUE(setup(3));
  EXPECT_EQ(KW2binsx, bins);
  EXPECT_EQ(KW2binsy, bins);
  EXPECT_EQ(KW2gaussianblurradius, std::llround(0.25 * double(bins)));
  KW2_reset_globals();
  ASSERT_TRUE(setup(2));
  const int64_t pow2 = int64_t(get_nearest_power_of_2(uint64_t(bins), 0));
  EXPECT_EQ(pow2, bins - 64 > 128 - bins ? 128 : 64);
  EXPECT_EQ(KW2binsx, pow2);
  EXPECT_EQ(KW2gaussianblurradius, std::llround(0.25 * double(pow2)));
}

TEST_F(MultiplierSpreading, MapConservesAreaAndMetricsMatchACount) {
  ASSERT_TRUE(setup(3));
  const uint64_t n = KW2_object_count(), bx = uint64_t(KW2binsx), by = uint64_t(KW2binsy);
  const double bw = coreareax[0] / double(bx), bh = coreareay[0] / double(by), area = bw * bh;
  double objects = 0;
  for (uint64_t k = 0; k < n; ++k) objects += KW2wh[k] * KW2wh[n + k];
  // The bins' coverage counted object by object over every bin near it.
  std::vector<double> cover(bx * by, 0.0);
  for (uint64_t k = 0; k < n; ++k) {
    const double x0 = KW2xy[k] - corexoffset[0] - KW2wh[k] / 2, x1 = x0 + KW2wh[k];
    const double y0 = KW2xy[n + k] - coreyoffset[0] - KW2wh[n + k] / 2, y1 = y0 + KW2wh[n + k];
    const int64_t i0 = std::max<int64_t>(0, int64_t(x0 / bw) - 1), i1 = std::min<int64_t>(int64_t(bx) - 1, int64_t(x1 / bw) + 1);
    const int64_t j0 = std::max<int64_t>(0, int64_t(y0 / bh) - 1), j1 = std::min<int64_t>(int64_t(by) - 1, int64_t(y1 / bh) + 1);
    for (int64_t j = j0; j <= j1; ++j)
      for (int64_t i = i0; i <= i1; ++i)
        cover[uint64_t(i) + bx * uint64_t(j)] +=
            compute_overlap(x0, x1, y0, y1, double(i) * bw, double(i + 1) * bw, double(j) * bh, double(j + 1) * bh);
  }
  double covered = 0, over = 0, maximum = 0, excess = 0;
  uint64_t full = 0;
  for (double c : cover) {
    c /= area;
    covered += std::min(c, 1.0) * area;
    if (c > targetbinutilisation) over += (c - targetbinutilisation) * area;
    if (c >= 1) {
      ++full;
      excess += c - 1;
    }
    maximum = std::max(maximum, c);
  }
  ASSERT_GT(full, 0u);
  for (int t : {1, 2, 3, 5}) {
    kw2_density_arrays a;
    init_density_demand_supply(a, t);
    kw2_density_metrics m;
    compute_density_demand_supply(a, t, m, 0);
    const double U = KW2utilisation;
    EXPECT_NEAR(U, objects / (859.2 * 640), 1e-12);
    double sum = 0;
    const uint64_t stride = KW2_map_stride(t);
    for (uint64_t j = 0; j < by; ++j)
      for (uint64_t i = 0; i < bx; ++i) sum += ((t == 2 ? a.maprows[j][i] : a.map[i + stride * j]) + U) * area;
    EXPECT_NEAR(sum, objects, 1e-9 * objects) << t;
    EXPECT_NEAR(m.overlap, 1 - covered / objects, 1e-9) << t;
    EXPECT_NEAR(m.targetoverlap, over / objects, 1e-9) << t;
    EXPECT_NEAR(m.maximumdensity, maximum, 1e-9) << t;
    EXPECT_NEAR(m.totaldensity, excess / double(bx * by), 1e-9) << t;
    EXPECT_EQ(m.overflowingbins, full) << t;
  }
}

TEST_F(MultiplierSpreading, SmoothedSlopesPushOutOfTheHeap) {
  ASSERT_TRUE(setup(3));
  const uint64_t n = KW2_object_count();
  for (int t : {1, 3, 5}) {
    kw2_density_arrays a;
    init_density_demand_supply(a, t);
    kw2_density_metrics m;
    std::vector<double> gx, gy;
    captured([&] {
      compute_density_demand_supply(a, t, m, 0);
      smooth_density_demand_supply(a, t, 0);
      compute_density_demand_supply_gradients(a, t, gx, gy, 0, 0);
    });
    // Objects right of the heap's centre see the density fall to the right (a negative slope:
    // the force, minus the slope, pushes them right), and those left of it the reverse.
    const double cx = corexoffset[0] + coreareax[0] / 2, cy = coreyoffset[0] + coreareay[0] / 2;
    uint64_t outward = 0, counted = 0;
    for (uint64_t k = 0; k < n; ++k) {
      const double dx = KW2xy[k] - cx, dy = KW2xy[n + k] - cy;
      if (std::hypot(dx / coreareax[0], dy / coreareay[0]) > 0.12 || std::fabs(dx) < coreareax[0] / 40) continue;
      ++counted;
      if ((dx > 0) == (gx[k] < 0)) ++outward;
    }
    ASSERT_GT(counted, 100u);
    EXPECT_GT(double(outward), 0.9 * double(counted)) << t;
  }
}

}  // namespace
