// The bin index, the rasteriser, the demand-supply map with its metrics, the dynamic-bin
// schedule and the map writer.
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "../../test_files.h"
#include "placement/global/spreading_state.h"
#include "shell/shell_state.h"
#include "spreading_fixture.h"

namespace {

using DensityBins = SpreadingRun;

TEST_F(DensityBins, BinIndexOfACoordinate) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    uint64_t n;
    double c, s;
    uint64_t bin;
    bool error;
  } cases[] = {
      {10, -0.5, 1, 0, false},  {10, 0, 1, 0, false},    {10, 0.999, 1, 0, false}, {10, 1, 1, 1, false},
      {10, 4.5, 1, 4, false},   {10, 5, 1, 5, false},    {10, 9, 1, 9, false},     {10, 9.7, 1, 9, false},
      {10, 10, 1, 9, false},    {10, 250, 1, 9, false},  {4, 7.5, 2.5, 3, false},  {4, 5, 2.5, 2, false},
      {10, inf, 1, 9, false},   {10, -inf, 1, 0, false}, {10, nan, 1, 0, true},    {1, 0.5, 1, 0, false},
      {10, 3, 0, 9, false},      {10, 0, 0, 0, true},      {0, 3, 1, 0, false},
  };
  for (const Case& c : cases) {
    uint64_t bin = 99;
    const std::string out = captured([&] { bin = get_coordinate_KW2bin(c.n, c.c, c.s); });
    EXPECT_EQ(bin, c.bin) << c.n << " " << c.c << " " << c.s;
    EXPECT_EQ(contains(out, "ERROR: Cannot get coordinate KW2 Bin."), c.error) << c.c << " " << out;
  }
}

TEST_F(DensityBins, RasteriserChargesOnlyTheOverlapInsideTheArea) {
  // 4 x 4 bins of 1 x 1, stride 5 (a padded layout).
  std::vector<double> map(25, 0.0);
  update_density_demand(map, 5, 4, 4, 1, 1.25, 1.25, 0.5, 0.5, 2.0, 1, 1);  // quarter of bin (1, 1), factor 2
  EXPECT_DOUBLE_EQ(map[1 + 5], 0.5);
  map.assign(25, 0.0);
  // Wholly left of the area: nothing, not |0 - (x + W)| charged to column 0.
  update_density_demand(map, 5, 4, 4, 1, -3, 1, 2, 1, 1, 1, 1);
  for (double v : map) EXPECT_EQ(v, 0.0);
  // A blockage half outside: only its inner half counts; the spare column stays empty.
  update_density_demand(map, 5, 4, 4, -1, 3.5, 0, 1, 1, 1, 1, 1);
  EXPECT_DOUBLE_EQ(map[3], -0.5);
  EXPECT_EQ(map[4], 0.0);
  // Spanning two bins in equal parts.
  map.assign(25, 0.0);
  update_density_demand(map, 5, 4, 4, 1, 1.5, 2, 1, 1, 1, 1, 1);
  EXPECT_DOUBLE_EQ(map[1 + 10], 0.5);
  EXPECT_DOUBLE_EQ(map[2 + 10], 0.5);
}

// The five metrics counted bin by bin the slow way.
struct brute_metrics {
  double covered = 0, over = 0, maximum = 0, excess = 0;
  uint64_t full = 0;
};
brute_metrics brute(const std::vector<SpreadingRun::object>& objs, uint64_t bx, uint64_t by, double w, double h,
                    double target) {
  brute_metrics m;
  for (uint64_t j = 0; j < by; ++j)
    for (uint64_t i = 0; i < bx; ++i) {
      double c = 0;
      for (const auto& o : objs)
        c += compute_overlap(o.x - o.w / 2, o.x + o.w / 2, o.y - o.h / 2, o.y + o.h / 2, double(i) * w,
                             double(i + 1) * w, double(j) * h, double(j + 1) * h);
      c /= w * h;
      m.covered += std::min(c, 1.0) * w * h;
      if (c > target) m.over += (c - target) * w * h;
      if (c >= 1) {
        ++m.full;
        m.excess += c - 1;
      }
      m.maximum = std::max(m.maximum, c);
    }
  return m;
}

TEST_F(DensityBins, MapConservesAreaAndItsMetricsMatchACount) {
  core(40, 20, 8, 4);
  const std::vector<object> objs = {{5, 5, 4, 3}, {6, 6, 4, 3}, {30, 10, 10, 1}, {20, 15, 0.5, 0.5}, {39, 19, 4, 4}};
  objects(objs);
  double area = 0;
  for (const auto& o : objs) area += o.w * o.h;
  for (int t : {1, 2, 3, 4, 5}) {
    kw2_density_arrays a;
    init_density_demand_supply(a, t);
    kw2_density_metrics m;
    compute_density_demand_supply(a, t, m, 0);
    const double U = area / 800;
    EXPECT_DOUBLE_EQ(KW2utilisation, U);
    const uint64_t stride = KW2_map_stride(t);
    double sum = 0;
    for (uint64_t j = 0; j < 4; ++j)
      for (uint64_t i = 0; i < 8; ++i) sum += ((t == 2 ? a.maprows[j][i] : a.map[i + stride * j]) + U) * 25;
    // The object at (39, 19) has 3 x 3 of its 4 x 4 inside the core.
    EXPECT_NEAR(sum, area - 7, 1e-9 * area) << t;
    if (t != 2) {
      // Spare entries hold the supply alone.
      for (uint64_t j = 0; j < a.map.size() / stride && j <= 4; ++j)
        for (uint64_t i = 8; i < stride; ++i) EXPECT_NEAR(a.map[i + stride * j], -U, 1e-15) << t;
    }
    const brute_metrics b = brute(objs, 8, 4, 5, 5, 0.75);
    EXPECT_NEAR(m.overlap, 1 - b.covered / area, 1e-12);
    EXPECT_NEAR(m.targetoverlap, b.over / area, 1e-12);
    EXPECT_NEAR(m.maximumdensity, b.maximum, 1e-12);
    EXPECT_NEAR(m.totaldensity, b.excess / 32, 1e-12);
    EXPECT_EQ(m.overflowingbins, b.full);
  }
}

TEST_F(DensityBins, MapVariants) {
  core(10, 10, 2, 2);
  objects({{2.5, 2.5, 5, 5}});  // fills bin (0, 0) exactly
  kw2_density_arrays a;
  init_density_demand_supply(a, 3);
  kw2_density_metrics m;
  // The map starts again from the supply whatever the array held.
  a.map.assign(4, 123.0);
  compute_density_demand_supply(a, 3, m, 0);
  EXPECT_DOUBLE_EQ(a.map[0], 0.75);
  EXPECT_DOUBLE_EQ(a.map[1], -0.25);
  // A negative sign negates supply and demand; the metrics stay.
  positiveDS = -1;
  kw2_density_metrics neg;
  compute_density_demand_supply(a, 3, neg, 0);
  EXPECT_DOUBLE_EQ(a.map[0], -0.75);
  EXPECT_DOUBLE_EQ(a.map[1], 0.25);
  EXPECT_EQ(neg.overflowingbins, m.overflowingbins);
  EXPECT_DOUBLE_EQ(neg.overlap, m.overlap);
  positiveDS = 1;
  // Area notation with inflation (U = 0.25 draws every object twice as wide and high): an
  // empty bin holds 0, an exactly covered one its area.
  densitymapnotation = 1;
  densitymapinflation = 1;
  core(15, 5, 3, 1);
  init_density_demand_supply(a, 3);
  objects({{2.5, 2.5, 2.5, 2.5}, {7.5, 2.5, 2.5, 2.5}, {7.5, 2.5, 2.5, 2.5}});
  compute_density_demand_supply(a, 3, m, 0);
  EXPECT_DOUBLE_EQ(KW2utilisation, 0.25);
  EXPECT_NEAR(a.map[0], 25, 1e-12);
  EXPECT_NEAR(a.map[1], 50, 1e-12);
  EXPECT_NEAR(a.map[2], 0, 1e-12);
}

// The map is stamped band by band on several threads: every bin must get the plain loop's
// terms in the plain loop's order, whatever the threads, for the map itself and for the true
// sizes beside it (the bits compared, not a tolerance). Objects reach outside the core, and
// every 500th is tall enough to cross several bands.
TEST_F(DensityBins, MapHasTheSameBitsOnAnyNumberOfThreads) {
  core(1000, 1000, 97, 89, 10, 20);
  std::vector<object> objs;
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(seed >> 11) / double(1ULL << 53);
  };
  for (int k = 0; k < 60000; ++k)
    objs.push_back({next() * 1040 - 10, next() * 1040, 0.5 + next() * 6, k % 500 == 0 ? 200 : 2 + next() * 10});
  objects(objs);
  for (double& v : kw2state->KW2whoriginal) v *= 0.8;
  const int saved = maxthreads;
  struct variant {
    int inflation, objectinflation;
  };
  for (const variant v : {variant{0, 0}, variant{1, 0}, variant{0, 1}}) {
    densitymapinflation = v.inflation;
    placementobjectinflationstrategy = v.objectinflation;
    kw2_density_arrays one, many;
    kw2_density_metrics m1, mn;
    maxthreads = 1;
    init_density_demand_supply(one, 3);
    compute_density_demand_supply(one, 3, m1, 0);
    maxthreads = 4;
    init_density_demand_supply(many, 3);
    compute_density_demand_supply(many, 3, mn, 0);
    ASSERT_EQ(one.map.size(), many.map.size());
    EXPECT_EQ(std::memcmp(one.map.data(), many.map.data(), one.map.size() * sizeof(double)), 0)
        << v.inflation << v.objectinflation;
    EXPECT_EQ(std::memcmp(&m1.overlap, &mn.overlap, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&m1.targetoverlap, &mn.targetoverlap, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&m1.maximumdensity, &mn.maximumdensity, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&m1.totaldensity, &mn.totaldensity, sizeof(double)), 0);
    EXPECT_EQ(m1.overflowingbins, mn.overflowingbins);
  }
  maxthreads = saved;
}

// Worked by hand: a 1 x 1 object inflated to 5 x 5, alone in one 5 x 5 bin of a 10 x 10 core
// with 2 x 2 bins. Its true area, 1, lies wholly in that bin: no part of it overlaps, so the
// overlap is 0 (the inflated 25 must count neither as cover nor as overlap); the bin holds 1/25.
TEST_F(DensityBins, InflatedObjectsAreMeasuredByTheirTrueArea) {
  core(10, 10, 2, 2);
  placementobjectinflationstrategy = 1;
  objects({{2.5, 2.5, 5, 5}});
  kw2state->KW2whoriginal = {1, 1};
  kw2_density_arrays a;
  init_density_demand_supply(a, 3);
  kw2_density_metrics m;
  compute_density_demand_supply(a, 3, m, 0);
  placementobjectinflationstrategy = 0;
  EXPECT_NEAR(m.overlap, 0.0, 1e-15);
  EXPECT_NEAR(m.maximumdensity, 1.0 / 25, 1e-15);
  EXPECT_EQ(m.overflowingbins, 0u);
  EXPECT_NEAR(m.targetoverlap, 0.0, 1e-15);
}

TEST_F(DensityBins, LargeGroupsAreChargedLess) {
  core(100, 100, 4, 4);
  totalindexedgroups = 1;
  kw2state->KW2xy = {50, 50};
  kw2state->KW2wh = {20, 10};  // area 200
  kw2state->KW2whoriginal = kw2state->KW2wh;
  kw2state->KW2clusterBButil = {1.0};
  kw2state->KW2avgcellarea = 1;
  largemoduleavgareamultiplier = 50;
  // 200 >= 50: charged (1 - U) sqrt(50 / 200) + U of its area.
  kw2_density_arrays a;
  init_density_demand_supply(a, 3);
  kw2_density_metrics m;
  compute_density_demand_supply(a, 3, m, 0);
  const double S = 200 * (0.3 * 0.5 + 0.7);
  EXPECT_DOUBLE_EQ(KW2utilisation, S / 10000);
  const double U = S / 10000;
  double sum = 0;
  for (double v : a.map) sum += (v + U) * 625;
  EXPECT_NEAR(sum, 200 * ((1 - U) * 0.5 + U), 1e-9);
  largemoduleavgareamultiplier = 50;
}

TEST_F(DensityBins, DynamicBinSchedule) {
  core(100, 100, 25, 25);
  dynamicbinsinitialbinnumx = dynamicbinsinitialbinnumy = 25;
  kw2state->dynamicbinsfinalbinnumx = kw2state->dynamicbinsfinalbinnumy = 64;
  kw2_density_arrays a;
  for (uint64_t u = 0; u <= 25; ++u) {
    adjust_KW2binsxy(a, 3, u);
    EXPECT_EQ(kw2state->KW2binsx, int64_t(25 + 2 * u));
    EXPECT_EQ(a.map.size(), uint64_t(kw2state->KW2binsx * kw2state->KW2binsy));
  }
  adjust_KW2binsxy(a, 3, 26);  // past the schedule: unchanged
  EXPECT_EQ(kw2state->KW2binsx, 75);
  // Powers of two for the row solver, ties going up.
  maximumbiniteration = 1;
  dynamicbinsinitialbinnumx = 27;
  kw2state->dynamicbinsfinalbinnumx = 27;
  dynamicbinsinitialbinnumy = 24;
  kw2state->dynamicbinsfinalbinnumy = 24;
  adjust_KW2binsxy(a, 2, 1);
  EXPECT_EQ(kw2state->KW2binsx, 32);
  EXPECT_EQ(kw2state->KW2binsy, 32);
  EXPECT_EQ(a.maprows.size(), 32u);
  // A step that would drive a count below 1 keeps one bin.
  maximumbiniteration = 2;
  dynamicbinsinitialbinnumx = dynamicbinsinitialbinnumy = 3;
  kw2state->dynamicbinsfinalbinnumx = kw2state->dynamicbinsfinalbinnumy = -20;
  adjust_KW2binsxy(a, 3, 2);
  EXPECT_EQ(kw2state->KW2binsx, 1);
  EXPECT_EQ(kw2state->KW2binsy, 1);
  EXPECT_EQ(a.map.size(), 1u);
}

TEST_F(DensityBins, MapWriterAndNeighbourSlope) {
  core(4, 2, 2, 1);
  kw2_density_arrays a;
  init_density_demand_supply(a, 3);
  a.map = {1.5, 4.0};
  double sx = 0, sy = 0;
  compute_average_density_around_bin(a, 3, 0, 0, sx, sy);
  EXPECT_DOUBLE_EQ(sx, 1.25);
  EXPECT_DOUBLE_EQ(sy, 0.0);
  const ScratchDir dir;
  const std::string path = dir.file("map.txt");
  dump_density_demand_supply(a, 3, path, 0);
  const std::string text = read_file(path);
  EXPECT_TRUE(contains(text, "# Generated by Talvo (Version: "));
  EXPECT_TRUE(contains(text, "# Format: Y X Z values\n\n0 0 1.500\n0 1 4.000\n"));
  const std::string out = captured([&] { dump_density_demand_supply(a, 3, dir.file("no/such/dir/map.txt"), 0); });
  EXPECT_TRUE(contains(out, "WARNING: Unable to create file"));
}

}  // namespace
