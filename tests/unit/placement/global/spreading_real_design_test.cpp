// The set-up and the density map on real designs, from the placement the bound-to-bound
// wirelength runs leave (`minimise_WL_B2B -solver 2`): the cells gather around the middle of the
// core, so that some bins overflow and others stay empty. The systems the set-up reads are those
// of one more B2B round at that placement, as the global placer builds them. Designs: the EPFL
// multiplier on a core of 859.2 x 640 (a few seconds a test) and the EPFL adder.
#include <cmath>

#include "../../../common/shared_data.h"
#include "../placement_session.h"
#include "placement/global/spreading_state.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "spreading_fixture.h"

namespace {

struct real_design {
  const char* name;
  const char* floorplan;
};

const real_design kAdder = {"adder", "initialise_floorplan -utilisation 70 -aspectratio 1"};
const real_design kMultiplier = {"multiplier", "initialise_floorplan -corewidth 859.2 -coreheight 640"};

class RealSpreading : public PlacementSession, public ::testing::WithParamInterface<real_design> {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    SpreadingRun::restore();
    const real_design& d = GetParam();
    const std::string file = shared_data_dir() + "/epfl/" + d.name + "_osu018.v";
    if (shared_data_dir().empty() || read_file(file).empty()) GTEST_SKIP() << "no shared design data";
    use_osu();
    ASSERT_EQ(load_file(file).status, TCL_OK);
    ASSERT_EQ(run(d.floorplan).status, TCL_OK);
    ASSERT_EQ(run("io_place").status, TCL_OK);
    const Result b2b = run("minimise_WL_B2B -solver 2");
    ASSERT_EQ(b2b.status, TCL_OK) << b2b.out;
    systems_at_the_placement();
  }
  void TearDown() override {
    SpreadingRun::restore();
    PlacementSession::TearDown();
  }

  // The numbering, the merged B2B systems and the start positions (the cells' centres) of the
  // placement the command left.
  void systems_at_the_placement() {
    const std::string out = captured([&] {
      ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
      ASSERT_EQ(init_QPwh_vector(2, 0), 1);
      update_componentccBBshash(0);
      ASSERT_EQ(QP_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
      remove_QPmatrices_duplicates(2);
      set_QPx_QPy_vectors_from_components_clusters_location_using_componentindexhash(2);
    });
    ASSERT_GT(totalindexedcomponents, 0u) << out;
  }
  int setup(int smoothing) {
    int ok = 0;
    const std::string out = captured([&] { ok = KW2_setup(0, 2, smoothing, 0); });
    EXPECT_EQ(ok, 1) << out;
    return ok;
  }
};

TEST_P(RealSpreading, BinsAndRadiusFollowTheObjectCount) {
  const uint64_t n = totalindexedcomponents;
  ASSERT_GT(n, 100u);
  const int64_t bins = std::llround(std::sqrt(double(n)));
  ASSERT_TRUE(setup(3));
  EXPECT_EQ(kw2state->KW2binsx, bins);
  EXPECT_EQ(kw2state->KW2binsy, bins);
  EXPECT_EQ(kw2state->KW2gaussianblurradius, std::llround(0.25 * double(bins)));
  KW2_reset_globals();
  ASSERT_TRUE(setup(2));
  int64_t lower = 1;
  while (lower * 2 <= bins) lower *= 2;
  const int64_t pow2 = bins - lower > 2 * lower - bins ? 2 * lower : lower;  // a tie goes up
  EXPECT_EQ(kw2state->KW2binsx, pow2);
  EXPECT_EQ(kw2state->KW2binsy, pow2);
  EXPECT_EQ(kw2state->KW2gaussianblurradius, std::llround(0.25 * double(pow2)));
}

// The weights land on the diagonals of the merged B2B systems, and the start positions are the
// cells' centres.
TEST_P(RealSpreading, WeightsGoOntoTheDiagonalsOfTheSystems) {
  const uint64_t n = totalindexedcomponents;
  std::vector<double> before[2] = {std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
  const cs_dl* systems[2] = {qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs};
  for (int d = 0; d < 2; ++d)
    for (long k = 0; k < systems[d]->nz; ++k)
      if (systems[d]->i[k] == systems[d]->p[k]) before[d][uint64_t(systems[d]->i[k])] += systems[d]->x[k];
  const std::vector<double> startx = qpsystems->QPx_cs, starty = qpsystems->QPy_cs;
  ASSERT_TRUE(setup(3));
  uint64_t checked = 0;
  for_each_numbered_component(0, [&](hashref, uint64_t r, const ComponentRec& c) {
    for (int d = 0; d < 2; ++d) {
      const uint64_t k = kw2state->QPmatrices_XY_diagindices[uint64_t(d) * n + r];
      ASSERT_EQ(systems[d]->i[k], long(r));
      ASSERT_EQ(systems[d]->p[k], long(r));
      EXPECT_NEAR(systems[d]->x[k], before[d][r] + kw2state->KW2wh[r] * kw2state->KW2wh[n + r],
                  1e-9 * systems[d]->x[k]);
    }
    EXPECT_DOUBLE_EQ(kw2state->KW2xy[r], startx[r]);
    EXPECT_DOUBLE_EQ(kw2state->KW2xy[n + r], starty[r]);
    EXPECT_NEAR(kw2state->KW2xy[r], c.x + kw2state->KW2wh[r] / 2, 1e-9);
    ++checked;
  });
  EXPECT_EQ(checked, n);
}

TEST_P(RealSpreading, MapConservesAreaAndMetricsMatchACount) {
  ASSERT_TRUE(setup(3));
  const uint64_t n = KW2_object_count(), bx = uint64_t(kw2state->KW2binsx), by = uint64_t(kw2state->KW2binsy);
  const double bw = coreareax[0] / double(bx), bh = coreareay[0] / double(by), area = bw * bh;
  double objects = 0;
  for (uint64_t k = 0; k < n; ++k) objects += kw2state->KW2wh[k] * kw2state->KW2wh[n + k];
  // The bins' coverage counted object by object over every bin near it.
  std::vector<double> cover(bx * by, 0.0);
  for (uint64_t k = 0; k < n; ++k) {
    const double x0 = kw2state->KW2xy[k] - corexoffset[0] - kw2state->KW2wh[k] / 2, x1 = x0 + kw2state->KW2wh[k];
    const double y0 = kw2state->KW2xy[n + k] - coreyoffset[0] - kw2state->KW2wh[n + k] / 2,
                 y1 = y0 + kw2state->KW2wh[n + k];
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
    EXPECT_NEAR(U, objects / (coreareax[0] * coreareay[0]), 1e-12);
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

TEST_P(RealSpreading, SmoothedSlopesPushOutOfTheHeap) {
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
    // the force, minus the slope, pushes them right), and those left of it the reverse. The heap
    // is where the wirelength runs gathered the cells: its centre their centroid, its size their
    // spread; those on its flanks are counted.
    double cx = 0, cy = 0, sx = 0, sy = 0;
    for (uint64_t k = 0; k < n; ++k) {
      cx += kw2state->KW2xy[k] / double(n);
      cy += kw2state->KW2xy[n + k] / double(n);
    }
    for (uint64_t k = 0; k < n; ++k) {
      sx += (kw2state->KW2xy[k] - cx) * (kw2state->KW2xy[k] - cx) / double(n);
      sy += (kw2state->KW2xy[n + k] - cy) * (kw2state->KW2xy[n + k] - cy) / double(n);
    }
    sx = std::sqrt(sx);
    sy = std::sqrt(sy);
    uint64_t outward = 0, counted = 0;
    for (uint64_t k = 0; k < n; ++k) {
      const double dx = kw2state->KW2xy[k] - cx, dy = kw2state->KW2xy[n + k] - cy;
      if (std::hypot(dx / sx, dy / sy) > 1.5 || std::fabs(dx) < 0.5 * sx) continue;
      ++counted;
      if ((dx > 0) == (gx[k] < 0)) ++outward;
    }
    ASSERT_GT(counted, 100u);
    EXPECT_GT(double(outward), 0.9 * double(counted)) << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, RealSpreading, ::testing::Values(kAdder, kMultiplier),
                         [](const ::testing::TestParamInfo<real_design>& i) { return std::string(i.param.name); });

}  // namespace
