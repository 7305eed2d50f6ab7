// The slope operator and the sampling of the slopes at objects and fillers.
#include "spreading_fixture.h"
#include "shell/shell_state.h"

namespace {

using DensityGradients = SpreadingRun;

TEST_F(DensityGradients, CentralDifferencesRepeatTheBorders) {
  // A map growing by 3 per column: 3 inside, 1.5 in the first and last columns, no y slope.
  const uint64_t L = 5, M = 4;
  std::vector<double> map(L * M), gx(L * M), gy(L * M);
  for (uint64_t j = 0; j < M; ++j)
    for (uint64_t i = 0; i < L; ++i) map[j * L + i] = 3.0 * double(i) + 7;
  central_differences(map.data(), L, M, gx.data(), gy.data());
  for (uint64_t j = 0; j < M; ++j)
    for (uint64_t i = 0; i < L; ++i) {
      EXPECT_DOUBLE_EQ(gx[j * L + i], i == 0 || i == L - 1 ? 1.5 : 3.0);
      EXPECT_DOUBLE_EQ(gy[j * L + i], 0.0);
    }
  // One row, one column: nothing across it.
  std::vector<double> row = {1, 4, 9}, rx(3), ry(3);
  central_differences(row.data(), 3, 1, rx.data(), ry.data());
  EXPECT_EQ(ry, std::vector<double>(3, 0.0));
  central_differences(row.data(), 1, 3, ry.data(), rx.data());
  EXPECT_EQ(ry, std::vector<double>(3, 0.0));
  EXPECT_DOUBLE_EQ(rx[1], 4.0);
}

// Slopes of a 4 x 2 bin map (solver 3) equal to the bin's column (x) and 10 x its row (y).
kw2_density_arrays column_slopes() {
  kw2_density_arrays a;
  init_density_demand_supply(a, 3);
  for (uint64_t j = 0; j < 2; ++j)
    for (uint64_t i = 0; i < 4; ++i) {
      a.gx[j * 4 + i] = double(i);
      a.gy[j * 4 + i] = 10.0 * double(j);
    }
  return a;
}

TEST_F(DensityGradients, SamplingStrategies) {
  core(40, 20, 4, 2, 100, 200);  // bins of 10 x 10 at (100, 200)
  const kw2_density_arrays a = column_slopes();
  std::vector<double> gx, gy;
  struct Case {
    object o;
    double sx[3], sy[3];  // strategies 0, 1, 2
  } cases[] = {
      {{115, 215, 2, 2}, {1, 1, 1}, {10, 10, 10}},         // inside bin (1, 1)
      // Columns 1 and 2 in equal parts, the centre on their edge (column 2).
      {{120, 205, 10, 4}, {2, (1 + 2 + 2) / 3.0, 1.5}, {0, 0, 0}},
      // Rows 0 and 1 in equal parts, the right side on the edge of column 3 (no overlap there).
      {{125, 210, 10, 10}, {2, (2 + 2 + 3) / 3.0, 2}, {10, (0 + 10 + 10) / 3.0, 5}},
  };
  for (int s = 0; s < 3; ++s) {
    gradientstrategy = s;
    for (const Case& c : cases) {
      objects({c.o});
      compute_density_demand_supply_gradients(a, 3, gx, gy, 0, 0);
      EXPECT_DOUBLE_EQ(gx[0], c.sx[s]) << s << " " << c.o.x;
      EXPECT_DOUBLE_EQ(gy[0], c.sy[s]) << s << " " << c.o.x;
    }
  }
  // Corners instead of centres, and the sign of the map.
  placementlocationreference = 0;
  positiveDS = -1;
  gradientstrategy = 2;
  objects({{114, 214, 2, 2}});
  compute_density_demand_supply_gradients(a, 3, gx, gy, 0, 0);
  EXPECT_DOUBLE_EQ(gx[0], -1);
  EXPECT_DOUBLE_EQ(gy[0], -10);
}

TEST_F(DensityGradients, ZeroSizeObjectsGetNoSlope) {
  core(40, 20, 4, 2);
  const kw2_density_arrays a = column_slopes();
  objects({{15, 15, 2, 2}, {25, 5, 0, 3}, {35, 5, 2, 2}});
  std::vector<double> gx = {9, 9, 9}, gy = {9, 9, 9};
  gradient_statistics st;
  const std::string out = captured([&] { st = compute_density_demand_supply_gradients(a, 3, gx, gy, 0, 0); });
  EXPECT_TRUE(contains(out, "WARNING: Identify Object with Zero width or height! Skipping Object"));
  EXPECT_EQ(gx[1], 0);
  EXPECT_EQ(gy[1], 0);
  // Averages over all three objects, the skipped one included.
  EXPECT_DOUBLE_EQ(st.averagex, (1 + 3) / 3.0);
  EXPECT_DOUBLE_EQ(st.averagey, 10 / 3.0);
  EXPECT_DOUBLE_EQ(st.minimumx, 1);
  EXPECT_DOUBLE_EQ(st.maximumx, 3);
  EXPECT_TRUE(contains(out, "INFO: Minimum, Average, Maximum ABS(Gradients) in x, y directions = (1.000, 1.333, "
                            "3.000), (0.000, 3.333, 10.000)"))
      << out;
}

// Thousands of objects sampled on loop threads: every object gets its own slope (none keeps the
// stale value), each zero-size one its warning, and the statistics are those of one pass in
// object order at any thread count.
TEST_F(DensityGradients, ManyObjectsSampledOnThreadsGiveTheSlopesOfOnePass) {
  core(40, 20, 4, 2);
  const kw2_density_arrays a = column_slopes();
  std::vector<object> list;
  for (int k = 0; k < 9001; ++k)
    list.push_back({1 + (k * 7) % 38 + 0.125 * (k % 5), 1.0 + (k * 3) % 18, k % 1000 == 999 ? 0.0 : 1.5, 1.5});
  objects(list);
  const int saved = maxthreads;
  for (int threads : {1, 3, 8}) {
    maxthreads = threads;
    std::vector<double> gx(list.size(), 99), gy(list.size(), 99);
    gradient_statistics st;
    const std::string out = captured([&] { st = compute_density_demand_supply_gradients(a, 3, gx, gy, 0, 0); });
    size_t warnings = 0;
    for (size_t at = out.find("Zero width or height"); at != std::string::npos;
         at = out.find("Zero width or height", at + 1))
      ++warnings;
    EXPECT_EQ(warnings, 9u) << threads;
    double sumx = 0, sumy = 0;
    for (size_t k = 0; k < list.size(); ++k) {
      ASSERT_NE(gx[k], 99) << k;
      ASSERT_NE(gy[k], 99) << k;
      sumx += std::fabs(gx[k]);
      sumy += std::fabs(gy[k]);
    }
    EXPECT_EQ(st.averagex, sumx / double(list.size())) << threads;
    EXPECT_EQ(st.averagey, sumy / double(list.size())) << threads;
  }
  maxthreads = saved;
}

TEST_F(DensityGradients, FillerSampling) {
  core(40, 20, 4, 2);
  const kw2_density_arrays a = column_slopes();
  std::vector<double> gx, gy;
  EXPECT_EQ(captured([&] { compute_placement_fillers_density_demand_supply_gradients(a, 3, gx, gy, 0); }), "");
  fillers.resize(2);
  fillers[0] = {"0", 14, 14, 2, 2};  // lower-left corner, whatever the reference
  fillers[1] = {"1", 31, 1, 2, 2};
  const std::string out = captured([&] { compute_placement_fillers_density_demand_supply_gradients(a, 3, gx, gy, 0); });
  EXPECT_EQ(gx, (std::vector<double>{1, 3}));
  EXPECT_EQ(gy, (std::vector<double>{10, 0}));
  EXPECT_TRUE(contains(out, "INFO: Minimum, Maximum Filler cells Gradients = (0.000, 10.000)")) << out;
}

}  // namespace
