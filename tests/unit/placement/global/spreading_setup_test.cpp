// The set-up of a spreading run on small designs, its trimmed means and powers of two, the
// fillers, and the write-back, clamps and movement statistics around the loop.
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "../placement_session.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/global/spreading_state.h"
#include "placement/netmetrics/net_boxes.h"
#include "spreading_fixture.h"

namespace {

// A design of k inverters (Nangate INV_X1, 0.38 x 1.4) on a core of flow step 0.
class SpreadingSetup : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    SpreadingRun::restore();
  }
  void TearDown() override {
    SpreadingRun::restore();
    PlacementSession::TearDown();
  }
  std::vector<hashref> inverters(int k) {
    std::string text = "module top (a, z);\n input a;\n output z;\n";
    for (int i = 0; i < k; ++i)
      text += " INV_X1 g" + std::to_string(i) + " (.A(" + (i == 0 ? std::string("a") : "n" + std::to_string(i)) +
              "), .ZN(" + (i + 1 == k ? std::string("z") : "n" + std::to_string(i + 1)) + "));\n";
    text += "endmodule\n";
    EXPECT_EQ(load_text(text).status, TCL_OK);
    std::vector<hashref> out;
    design[0].components.for_each([&](hashref c, auto&) { out.push_back(c); });
    return out;
  }
  // The components of `list` numbered in list order, as a system build numbers them; start
  // positions at the core centre.
  void rows(const std::vector<hashref>& list, double w, double h) {
    coreareax[0] = w;
    coreareay[0] = h;
    init_componentindexhash(0);
    for (size_t r = 0; r < list.size(); ++r) (*componentindexhash)[list[r]] = int64_t(r);
    totalindexedcomponents = list.size();
    totalindexedgroups = 0;
    qpsystems->QPx_cs.assign(list.size(), w / 2);
    qpsystems->QPy_cs.assign(list.size(), h / 2);
  }
  int setup(int weighting = 0, int smoothing = 3) {
    int ok = 0;
    last_ = captured([&] { ok = KW2_setup(weighting, 2, smoothing, 0); });
    return ok;
  }
  std::string last_;
};

TEST_F(SpreadingSetup, BinCountsAndRadius) {
  const std::vector<hashref> cells = inverters(10000);
  auto first = [&](uint64_t n) { return std::vector<hashref>(cells.begin(), cells.begin() + long(n)); };
  struct Case {
    uint64_t n;
    int smoothing;
    int64_t binnumx;
    int64_t bx, by;
    int radius;
  } cases[] = {
      {10000, 3, -1, 100, 100, 25}, {10000, 2, -1, 128, 128, 32}, {96, 3, -1, 10, 10, 3},
      {144, 2, -1, 16, 16, 4},      {96, 3, 37, 37, 10, 3},
  };
  for (const Case& c : cases) {
    SpreadingRun::restore();
    binnumx = c.binnumx;
    rows(first(c.n), 200, 100);
    ASSERT_EQ(setup(0, c.smoothing), 1) << last_;
    EXPECT_EQ(kw2state->KW2binsx, c.bx) << c.n;
    EXPECT_EQ(kw2state->KW2binsy, c.by) << c.n;
    EXPECT_EQ(kw2state->KW2gaussianblurradius, c.radius) << c.n;
    EXPECT_DOUBLE_EQ(kw2state->KW2Uboundmovex, 200 * 0.44);
    EXPECT_DOUBLE_EQ(kw2state->KW2targetavgmovey, 100 * 0.1);
    EXPECT_EQ(kw2state->KW2statesmoothingfactor, 5);
    EXPECT_DOUBLE_EQ(kw2state->KW2overlapmetric, 0.2);
  }
  // A second set-up in the same run keeps every value; after a reset they are derived again.
  binnumx = -1;
  rows(first(400), 200, 100);
  ASSERT_EQ(setup(), 1);
  EXPECT_EQ(kw2state->KW2binsx, 37);  // the last case's
  EXPECT_EQ(kw2state->KW2gaussianblurradius, 3);
  KW2_reset_globals();
  ASSERT_EQ(setup(), 1);
  EXPECT_EQ(kw2state->KW2binsx, 20);
  EXPECT_EQ(kw2state->KW2gaussianblurradius, 5);
  // Dynamic bins start at 25 x 25 and end at the static counts.
  KW2_reset_globals();
  dynamicbins = 1;
  ASSERT_EQ(setup(), 1);
  EXPECT_EQ(kw2state->KW2binsx, 25);
  EXPECT_EQ(kw2state->dynamicbinsfinalbinnumx, 20);
  EXPECT_EQ(kw2state->dynamicbinsfinalbinnumy, 20);
}

TEST_F(SpreadingSetup, ZeroBinsAreRefused) {
  const hashref one = inverters(1).front();
  staticbinstype = 2;  // core width / narrowest object: a core narrower than half an inverter
  rows({one}, 0.1, 100);
  EXPECT_EQ(setup(), 0);
  EXPECT_TRUE(contains(last_, "ERROR: Invalid Number of Placement Bins! Please check Static Bins Type.")) << last_;
  EXPECT_EQ(kw2state->KW2binsx, -1);
  EXPECT_EQ(kw2state->KW2gaussianblurradius, INT_MAX);
}

TEST_F(SpreadingSetup, StatisticsWeightsAndDiagonals) {
  const std::vector<hashref> cells = inverters(3);
  rows(cells, 100, 50);
  // Triplet systems with the diagonals stored in reverse row order between other entries.
  cs_dl* X = qpsystems->QPmatrix_X_cs = cs_dl_spalloc(3, 3, 8, 1, 1);
  cs_dl* Y = qpsystems->QPmatrix_Y_cs = cs_dl_spalloc(3, 3, 8, 1, 1);
  for (cs_dl* m : {X, Y}) {
    cs_dl_entry(m, 0, 1, -1);
    cs_dl_entry(m, 0, 0, 2);
    cs_dl_entry(m, 1, 1, 3);
    cs_dl_entry(m, 2, 1, -1);
    cs_dl_entry(m, 2, 2, 4);
  }
  ASSERT_EQ(setup(0), 1) << last_;
  EXPECT_EQ(kw2state->QPmatrices_XY_diagindices, (std::vector<uint64_t>{1, 2, 4, 1, 2, 4}));
  const double a = 0.38 * 1.4;
  EXPECT_NEAR(kw2state->KW2cellarea, 3 * a, 1e-12);
  EXPECT_DOUBLE_EQ(kw2state->KW2avgcellwidth, 0.38);
  EXPECT_DOUBLE_EQ(kw2state->KW2mincellheight, 1.4);
  // A run of three: 0.3 and 2.7 truncate to 0 and 2.
  EXPECT_DOUBLE_EQ(kw2state->KW2avgcellarea, std::ceil(a * 100) / 100);
  EXPECT_TRUE(contains(last_, "DEBUG: average KW2avgcellarea with (0.10, 0.90) outliers = 0.540")) << last_;
  EXPECT_TRUE(contains(last_, "INFO: Components = 3, Cell Groups = 0, Total = 3")) << last_;
  for (int r = 0; r < 3; ++r) {
    EXPECT_DOUBLE_EQ(kw2state->KW2weightmatrix_X[size_t(r)], a);
    EXPECT_DOUBLE_EQ(X->x[kw2state->QPmatrices_XY_diagindices[size_t(r)]], 2 + r + a);
    EXPECT_DOUBLE_EQ(Y->x[kw2state->QPmatrices_XY_diagindices[size_t(3 + r)]], 2 + r + a);
  }
  EXPECT_DOUBLE_EQ(X->x[0], -1);
  EXPECT_DOUBLE_EQ(kw2state->KW2xy[0], 50);
  EXPECT_DOUBLE_EQ(kw2state->KW2xy[3], 25);
  // Weighting 1: the mean bin side over the object count.
  SpreadingRun::restore();
  rows(cells, 100, 50);
  ASSERT_EQ(setup(1), 1);
  const double side = (100.0 / double(kw2state->KW2binsx) + 50.0 / double(kw2state->KW2binsy)) / 2;
  EXPECT_DOUBLE_EQ(kw2state->KW2weightmatrix_Y[2], a * side / 3);
}

TEST_F(SpreadingSetup, FanoutScalingUsesRealDivision) {
  const std::vector<hashref> cells = inverters(5);
  rows(cells, 100, 50);
  enableccBBs = 1;
  usefanoutinweightmatrix = 1;
  init_componentccBBshash(0);
  const uint64_t sizes[] = {1, 2, 3, 0, ~uint64_t(0)};
  for (int k = 0; k < 5; ++k) (*componentccBBshash[0])[cells[size_t(k)]].size = sizes[k];
  ASSERT_EQ(setup(0), 1) << last_;
  const double a = 0.38 * 1.4, want[] = {2 * a, a, 2 * a / 3, a, a};
  for (int k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(kw2state->KW2weightmatrix_X[size_t(k)], want[k]) << k;
    EXPECT_DOUBLE_EQ(kw2state->KW2weightmatrix_Y[size_t(k)], want[k]) << k;
  }
  clear_componentccBBshash(0);
}

TEST_F(SpreadingSetup, ObjectInflation) {
  const hashref one = inverters(1).front();
  rows({one}, 100, 100);
  binnumx = binnumy = 10;
  placementobjectinflationstrategy = 1;
  ASSERT_EQ(setup(0), 1);
  const double side = 10 * 1.4142135623730951;
  EXPECT_DOUBLE_EQ(kw2state->KW2wh[0], side);
  EXPECT_DOUBLE_EQ(kw2state->KW2wh[1], side);
  EXPECT_DOUBLE_EQ(kw2state->KW2whoriginal[0], 0.38);
  // The lower-left corner stays: the centre moves by half the growth.
  EXPECT_DOUBLE_EQ(kw2state->KW2xy[0], 50 + (side - 0.38) / 2);
  EXPECT_DOUBLE_EQ(kw2state->KW2xy[1], 50 + (side - 1.4) / 2);
}

TEST_F(SpreadingSetup, FillersOfTheRun) {
  const hashref one = inverters(1).front();
  rows({one}, 100, 100);
  densitymapinflation = 2;
  ASSERT_EQ(setup(0), 1) << last_;
  // One object: 0.05 and 0.95 truncate to 0, and the component gives the filler size.
  EXPECT_TRUE(contains(last_, "DEBUG: fillerwidth = 0.380, fillerheight = 1.400")) << last_;
  EXPECT_EQ(fillers.size(), size_t(0.05 * 10000 / (0.38 * 1.4)));
  EXPECT_DOUBLE_EQ(kw2state->KW2fillerweight_X, 1.0);
  // The next run without fillers drops them.
  densitymapinflation = 0;
  KW2_reset_globals();
  ASSERT_EQ(setup(0), 1);
  EXPECT_TRUE(fillers.empty());
  // A target at the core utilisation refuses the run.
  densitymapinflation = 2;
  targetbinutilisation = 0.705;
  EXPECT_EQ(setup(0), 0);
  EXPECT_TRUE(contains(last_, "ERROR: targetbinutilisation is less than or equal to Core Utilisation!")) << last_;
  EXPECT_TRUE(contains(last_, "ERROR: Placement Cannot Continue because of Incomplete Filler Cells Setup")) << last_;
}

TEST_F(SpreadingSetup, WriteBackAndFixedComponents) {
  const std::vector<hashref> cells = inverters(2);
  rows(cells, 100, 100);
  ASSERT_EQ(setup(0), 1);
  kw2state->KW2xy = {10, 20, 30, 40};
  set_components_location_from_KW2xy_vectors_using_componentindexhash(0);  // counts only
  EXPECT_EQ(design[0].components[cells[0]].x, 0);
  set_components_location_from_KW2xy_vectors_using_componentindexhash(2);
  EXPECT_DOUBLE_EQ(design[0].components[cells[0]].x, 10 - 0.19);
  EXPECT_DOUBLE_EQ(design[0].components[cells[1]].y, 40 - 0.7);
  placementlocationreference = 0;
  set_components_location_from_KW2xy_vectors_using_componentindexhash(2);
  EXPECT_DOUBLE_EQ(design[0].components[cells[0]].x, 10);
  plfixedcomponents[0].push_back({cells[1], 5, 6, 0});
  reset_fixed_components_location_using_componentindexhash();
  EXPECT_DOUBLE_EQ(design[0].components[cells[1]].x, 5);
  reset_fixed_components_KW2xy_using_componentindexhash();
  EXPECT_EQ(kw2state->KW2xy, (std::vector<double>{10, 5, 30, 6}));
  plfixedcomponents[0].back().unconnected = 1;
  kw2state->KW2xy = {10, 20, 30, 40};
  reset_fixed_components_KW2xy_using_componentindexhash();
  EXPECT_EQ(kw2state->KW2xy, (std::vector<double>{10, 20, 30, 40}));
}

using SpreadingHelpers = SpreadingRun;

TEST_F(SpreadingHelpers, NearestPowerOfTwo) {
  const struct {
    uint64_t v;
    int mode;
    uint64_t want;
  } cases[] = {{100, 0, 128}, {12, 0, 16}, {24, 0, 32}, {27, 0, 32}, {20, 0, 16}, {64, 0, 64}, {64, 1, 64},
               {64, 2, 128},  {100, 1, 64}, {100, 2, 128}, {1, 0, 1},  {0, 0, 1},   {3, 0, 4}};
  for (const auto& c : cases) EXPECT_EQ(get_nearest_power_of_2(c.v, c.mode), c.want) << c.v << " " << c.mode;
}

TEST_F(SpreadingHelpers, TrimmedMeanSortsEqualKeysAndSkipsEmptyRuns) {
  // 10,000 objects, widths 1..10000 in a scrambled order, heights all equal.
  const size_t n = 10000;
  totalindexedcomponents = n;
  kw2state->KW2wh.assign(2 * n, 2.5);
  for (size_t k = 0; k < n; ++k) kw2state->KW2wh[k] = double((k * 7919) % n + 1);
  std::vector<double> w1, h1, w2, h2;
  const double one = get_average_object_area_min_max_outliers(w1, h1, 0.1, 0.9);
  const double many = get_average_object_area_min_max_outliers_MT(w2, h2, 0.1, 0.9);
  EXPECT_TRUE(std::is_sorted(w1.begin(), w1.end()));
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(h1, h2);
  EXPECT_DOUBLE_EQ(w2.back(), 10000);
  // Positions 1000 .. 8999: widths 1001 .. 9000.
  EXPECT_DOUBLE_EQ(one, 5000.5 * 2.5);
  EXPECT_DOUBLE_EQ(many, one);
  // No objects: no division.
  totalindexedcomponents = 0;
  kw2state->KW2wh.clear();
  double r = -1;
  std::string out = captured([&] { r = get_average_object_area_min_max_outliers_MT(w2, h2, 0.1, 0.9); });
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(contains(out, "ERROR: ")) << out;
  EXPECT_EQ(get_average_object_area_min_max_outliers(w1, h1, 0.1, 0.9), 0);
}

TEST_F(SpreadingHelpers, Fillers) {
  core(100, 100, 10, 10);
  totalindexedcomponents = 1;
  const std::vector<double> ones = {1.0};
  std::string out = captured([&] { EXPECT_EQ(KW2_setup_placement_fillers(ones, ones, 1, 0), 1); });
  EXPECT_TRUE(contains(out, "DEBUG: fillerwidth = 1.000, fillerheight = 1.000")) << out;
  ASSERT_EQ(fillers.size(), 500u);
  const double pitch = 100.0 / 23;
  // Filler i at spiral position i + 1: right of the centre, then down, then left.
  EXPECT_DOUBLE_EQ(fillers[0].x, 50 + pitch - 0.5);
  EXPECT_DOUBLE_EQ(fillers[0].y, 50 - 0.5);
  EXPECT_DOUBLE_EQ(fillers[1].y, 50 - pitch - 0.5);
  EXPECT_DOUBLE_EQ(fillers[2].x, 50 - 0.5);
  EXPECT_DOUBLE_EQ(fillers[2].y, 50 - pitch - 0.5);
  EXPECT_EQ(fillers[499].name, "499");
  // Laid out again with the size they were made with.
  fillers[0].x = -40;
  EXPECT_EQ(KW2_setup_placement_fillers({}, {}, 0, 0), 1);
  EXPECT_DOUBLE_EQ(fillers[0].x, 50 + pitch - 0.5);
  // Targets too close to the core utilisation.
  for (double target : {0.705, 0.7, 0.72}) {
    targetbinutilisation = target;
    int r = -1;
    out = captured([&] { r = KW2_setup_placement_fillers(ones, ones, 1, 0); });
    EXPECT_EQ(r, target == 0.72 ? 1 : 0) << target;
    EXPECT_EQ(contains(out, "ERROR: targetbinutilisation is less than or equal to Core Utilisation!"), target != 0.72);
    if (target != 0.72) {
      EXPECT_TRUE(fillers.empty());
    }
  }
  EXPECT_EQ(fillers.size(), 200u);
  // Inflated fillers, still centred with their own size.
  targetbinutilisation = 0.75;
  placementobjectinflationstrategy = 1;
  ASSERT_EQ(KW2_setup_placement_fillers(ones, ones, 1, 0), 1);
  EXPECT_NEAR(fillers[0].width, 14.142, 1e-3);
  EXPECT_DOUBLE_EQ(fillers[0].x, 50 + pitch - 0.5);
  // No size to lay out with: refused.
  clear_placement_fillers();
  fillerwidth = fillerheight = 0;
  out = captured([&] { EXPECT_EQ(KW2_setup_placement_fillers({}, {}, 0, 0), 0); });
  EXPECT_TRUE(contains(out, "ERROR: ")) << out;
  const std::vector<double> zero = {0.0};
  out = captured([&] { EXPECT_EQ(KW2_setup_placement_fillers(zero, zero, 1, 0), 0); });
  EXPECT_TRUE(contains(out, "ERROR: ")) << out;
  EXPECT_TRUE(fillers.empty());
  // Pulled back into the core; the right side wins for a filler wider than the core.
  fillers = {{"0", -3, 99.5, 2, 2}, {"1", 10, 10, 120, 1}};
  move_placement_fillers_in_corearea(0);
  EXPECT_DOUBLE_EQ(fillers[0].x, 0);
  EXPECT_DOUBLE_EQ(fillers[0].y, 98);
  EXPECT_DOUBLE_EQ(fillers[1].x, -20);
}

TEST_F(SpreadingHelpers, ClampsIntoTheCore) {
  core(8, 8, 1, 1, 100, 200);
  struct Case {
    int reference;
    object o;
    double x, y;
  } cases[] = {
      {1, {101, 204, 4, 2}, 102, 204},   // left + 1 with width 4: to left + 2
      {1, {107.5, 207.5, 2, 2}, 107, 207},
      {0, {99, 199, 10, 1}, 98, 200},    // wider than the core: right - 10
      {0, {103, 203, 2, 2}, 103, 203},
      {1, {103, 203, 12, 12}, 102, 202},  // both sides out: the far side wins
  };
  for (const Case& c : cases) {
    placementlocationreference = c.reference;
    objects({c.o});
    move_KW2xy_KW2wh_components_clusters_in_corearea(0);
    EXPECT_DOUBLE_EQ(kw2state->KW2xy[0], c.x) << c.o.x;
    EXPECT_DOUBLE_EQ(kw2state->KW2xy[1], c.y) << c.o.y;
  }
}

TEST_F(SpreadingHelpers, MovementStatisticsAndOverlap) {
  std::vector<double> dx = {1, -3, std::numeric_limits<double>::quiet_NaN()}, dy = {2, std::numeric_limits<double>::infinity(), -4};
  const movement_statistics s = compute_average_min_max_dxdy_movement(dx, dy);
  EXPECT_EQ(dx[2], 0);
  EXPECT_EQ(dy[1], 0);
  EXPECT_DOUBLE_EQ(s.averagex, 4.0 / 3);
  EXPECT_DOUBLE_EQ(s.averagey, 2);
  EXPECT_DOUBLE_EQ(s.minimumx, 0);
  EXPECT_DOUBLE_EQ(s.maximumx, 3);
  EXPECT_DOUBLE_EQ(s.maximumy, 4);
  std::vector<double> none;
  const movement_statistics e = compute_average_min_max_dxdy_movement(none, none);
  EXPECT_TRUE(std::isnan(e.averagex));
  EXPECT_EQ(e.minimumx, DBL_MAX);
  EXPECT_EQ(e.maximumy, -DBL_MAX);
  EXPECT_DOUBLE_EQ(compute_overlap(0, 2, 0, 2, 1, 3, 1, 3), 1);
  EXPECT_DOUBLE_EQ(compute_overlap(0, 1, 0, 1, 1, 2, 0, 1), 0);
  EXPECT_DOUBLE_EQ(compute_overlap(0, 1, 0, 1, 5, 6, 5, 6), 0);
}

// The positions of the first n diagonal entries of each triplet in storage order: x holds more
// diagonals than rows (the first n count), y fewer (the rest 0), both scattered among 200,000
// entries.
TEST_F(SpreadingHelpers, DiagonalPositionsAreTheFirstInStorageOrder) {
  const long entries = 200000, n = 5000;
  cs_dl* x = cs_dl_spalloc(n, n, entries, 1, 1);
  cs_dl* y = cs_dl_spalloc(n, n, entries, 1, 1);
  for (long k = 0; k < entries; ++k) {
    const long r = k % n;
    cs_dl_entry(x, r, k % 7 == 3 ? r : (r + 1) % n, 1.0);
    cs_dl_entry(y, r, k % 97 == 0 ? r : (r + 2) % n, 1.0);
  }
  std::vector<uint64_t> want(2 * size_t(n), 0);
  for (long r = 0; r < n; ++r) want[size_t(r)] = uint64_t(3 + 7 * r);
  for (long r = 0; 97 * r < entries; ++r) want[size_t(n + r)] = uint64_t(97 * r);
  init_QPmatrices_XY_diagindices(*kw2state, x, y, uint64_t(n));
  EXPECT_EQ(kw2state->QPmatrices_XY_diagindices, want);
  cs_dl_spfree(x);
  cs_dl_spfree(y);
}

TEST_F(SpreadingHelpers, ResetAndClears) {
  kw2state->KW2binsx = 4;
  kw2state->KW2gaussianblurradius = 3;
  kw2state->KW2totaldensity = 0.5;
  kw2state->KW2weightmatrix_X = {1};
  kw2state->QPmatrices_XY_diagindices = {0, 0};
  kw2state->KW2xy = {1, 2};
  KW2_reset_globals();
  clear_KW2matrices();
  clear_KW2solution();
  EXPECT_EQ(kw2state->KW2binsx, -1);
  EXPECT_EQ(kw2state->KW2gaussianblurradius, INT_MAX);
  EXPECT_EQ(kw2state->KW2totaldensity, DBL_MAX);
  EXPECT_TRUE(kw2state->KW2weightmatrix_X.empty() && kw2state->QPmatrices_XY_diagindices.empty() &&
              kw2state->KW2xy.empty());
  clear_KW2matrices();  // nothing left: no error
}

}  // namespace
