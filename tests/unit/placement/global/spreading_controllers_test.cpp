// Quality control of the spreading weights, the move-force measure, the boost and target
// movement machines, object inflation and the iteration solve with its kept factorisation.
#include "placement/global/spreading_controllers.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "placement/global/loop_parameters.h"
#include "placement/global/spreading_state.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/solvers/kw2_solve.h"
#include "placement/solvers/solver_parameters.h"
#include "spreading_fixture.h"

namespace {

class SpreadingControllers : public SpreadingRun {
 protected:
  void TearDown() override {
    clear_KW2_factorisations();
    maximumweight = DBL_MAX;
    qcexponentiallowerbound = 0;
    qcexponentialupperbound = 2;
    gpnetmodel = NETMODEL_B2B;
    SpreadingRun::TearDown();
  }

  // A chain of n rows, each tied to the next (weight 1) and row 0 anchored, in triplets of
  // solver type 1 with duplicates merged, weights w on every diagonal.
  static void chain(uint64_t n, double w) {
    totalindexedcomponents = n;
    allocate_QPsystems(1, n);
    for (uint64_t r = 0; r + 1 < n; ++r) QP_stamp_edge_xy(1, int64_t(r), int64_t(r + 1), 1.0);
    QP_stamp_anchor(1, 0, 0, 1.0, 0.0);
    QP_stamp_anchor(1, 1, 0, 1.0, 0.0);
    remove_QPmatrices_duplicates(1);
    init_QPmatrices_XY_diagindices();
    kw2state->KW2weightmatrix_X.assign(n, w);
    kw2state->KW2weightmatrix_Y.assign(n, w);
    for (uint64_t r = 0; r < n; ++r) {
      qpsystems->QPmatrix_X_cs->x[kw2state->QPmatrices_XY_diagindices[r]] += w;
      qpsystems->QPmatrix_Y_cs->x[kw2state->QPmatrices_XY_diagindices[n + r]] += w;
    }
    qpsystems->Bvector_X_cs.assign(n, 0.0);
    qpsystems->Bvector_Y_cs.assign(n, 0.0);
  }
  static double diag(int axis, uint64_t r) {
    const uint64_t n = totalindexedcomponents;
    return (axis == 0 ? qpsystems->QPmatrix_X_cs : qpsystems->QPmatrix_Y_cs)
        ->x[kw2state->QPmatrices_XY_diagindices[uint64_t(axis) * n + r]];
  }
};

TEST_F(SpreadingControllers, MultipliersOfEachKindAreFinite) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int kind;
    double target, movement, multiplier;
  } cases[] = {
      {1, 10, 0, 2.0},        {1, 10, 10, 1.0},      {1, 10, 10000, 0.0625}, {1, 10, -10, 1.0},
      {2, 10, 0, 2.0},        {2, 10, 10, 1.0},      {2, 10, 50, 0.0625},    {2, 10, 20, 0.5},
      {3, 10, 5, 2.0},        {3, 10, 40, 0.25},     {3, 10, 0, 1.0},        {0, 10, 3, 1.0},
      {7, 10, 3, 1.0},        {1, 10, nan, 1.0},     {3, 10, inf, 1.0},      {3, 0, 0, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(KW2_quality_control_multiplier(c.kind, c.target, c.movement), c.multiplier, 1e-12)
        << c.kind << " " << c.target << " " << c.movement;
  // Bounds whose base is not positive give no real exponential: no scaling.
  qcexponentiallowerbound = 1.5;
  qcexponentialupperbound = 3;
  EXPECT_EQ(KW2_quality_control_multiplier(2, 10, 5), 1.0);
}

TEST_F(SpreadingControllers, WeightsMoveTheirDiagonalsAndStopAtTheCap) {
  chain(3, 8.0);
  const double before = diag(0, 1) - kw2state->KW2weightmatrix_X[1];
  kw2state->KW2targetavgmovex = kw2state->KW2targetavgmovey = 10;
  maximumweight = 10;
  double mx = 0, my = 0;
  const std::string out = captured([&] { KW2_quality_control_weight_adjustment(1, mx, my, 0, 10); });
  EXPECT_DOUBLE_EQ(mx, 2.0);
  EXPECT_DOUBLE_EQ(my, 1.0);
  EXPECT_DOUBLE_EQ(kw2state->KW2weightmatrix_X[1], 10.0);  // 8 x 2 cut to 10
  EXPECT_DOUBLE_EQ(kw2state->KW2weightmatrix_Y[1], 8.0);
  EXPECT_DOUBLE_EQ(diag(0, 1) - kw2state->KW2weightmatrix_X[1], before);
  EXPECT_TRUE(contains(out, "INFO: Minimum, Maximum Weights = (8.000, 10.000)")) << out;
  // A ratio over no movement would make every weight infinite, a zero one not a number.
  kw2state->KW2weightmatrix_X[2] = 0;
  const double d2 = diag(0, 2);
  captured([&] { KW2_quality_control_weight_adjustment(3, mx, my, 0, 0); });
  EXPECT_EQ(mx, 1.0);
  EXPECT_EQ(kw2state->KW2weightmatrix_X[2], 0.0);
  EXPECT_EQ(diag(0, 2), d2);
}

TEST_F(SpreadingControllers, BoostScalesByPowersOfTwoButNotTheRatioKind) {
  chain(2, 1.0);
  kw2state->KW2targetavgmovex = kw2state->KW2targetavgmovey = 10;
  double mx = 0, my = 0;
  captured([&] { KW2_quality_control_weight_adjustment_boost(1, mx, my, 1, 10, 10, 3); });
  EXPECT_EQ(mx, 8.0);
  EXPECT_EQ(my, 8.0);
  EXPECT_EQ(kw2state->KW2weightmatrix_X[0], 8.0);
  captured([&] { KW2_quality_control_weight_adjustment_boost(3, mx, my, 1, 5, 20, 3); });
  EXPECT_EQ(mx, 2.0);
  EXPECT_EQ(my, 0.5);
}

TEST_F(SpreadingControllers, IndividualMultipliersIgnoreTheSignOfTheMove) {
  chain(3, 1.0);
  kw2state->KW2targetavgmovex = kw2state->KW2targetavgmovey = 10;
  double minx, maxx, miny, maxy;
  const std::string out = captured([&] {
    KW2_quality_control_individual_weight_adjustment(1, {-10, 0, 10000}, {10, 0, -10000}, minx, maxx, miny, maxy);
  });
  EXPECT_EQ(minx, 0.0625);
  EXPECT_EQ(maxx, 2.0);
  EXPECT_EQ(miny, minx);
  EXPECT_EQ(maxy, maxx);
  EXPECT_EQ(kw2state->KW2weightmatrix_X[0], kw2state->KW2weightmatrix_Y[0]);
  EXPECT_TRUE(contains(out, "minqcmultiplierx = 0.062, maxqcmultiplierx = 2.000")) << out;
}

// Individual quality control (qcstrategy 1), worked by hand: targets 10, moves dx = {5, 20},
// dy = {20, 5}, weights 1. The ratio kind gives x weights {10/5, 10/20} = {2, 0.5} and y
// weights {0.5, 2}; the hyperbolic kind 1 + tanh(ln(10/d)), with tanh(ln 2) = (2 - 1/2) / (2 +
// 1/2) = 0.6, gives x {1.6, 0.4} and y {0.4, 1.6}. Moves with dx = -dy (above) cannot tell an
// x/y mix-up from the right answer; these can.
TEST_F(SpreadingControllers, IndividualMultipliersFollowTheirOwnAxis) {
  struct Case {
    int kind;
    double big, small;
  } cases[] = {{3, 2.0, 0.5}, {1, 1.6, 0.4}};
  for (const Case& c : cases) {
    chain(2, 1.0);
    kw2state->KW2targetavgmovex = kw2state->KW2targetavgmovey = 10;
    double minx, maxx, miny, maxy;
    captured([&] { KW2_quality_control_individual_weight_adjustment(c.kind, {5, 20}, {20, 5}, minx, maxx, miny, maxy); });
    EXPECT_NEAR(kw2state->KW2weightmatrix_X[0], c.big, 1e-12) << c.kind;
    EXPECT_NEAR(kw2state->KW2weightmatrix_X[1], c.small, 1e-12) << c.kind;
    EXPECT_NEAR(kw2state->KW2weightmatrix_Y[0], c.small, 1e-12) << c.kind;
    EXPECT_NEAR(kw2state->KW2weightmatrix_Y[1], c.big, 1e-12) << c.kind;
    EXPECT_NEAR(minx, c.small, 1e-12);
    EXPECT_NEAR(maxx, c.big, 1e-12);
    EXPECT_NEAR(miny, c.small, 1e-12);
    EXPECT_NEAR(maxy, c.big, 1e-12);
  }
}

TEST_F(SpreadingControllers, MoveForceIsMeasuredBySize) {
  totalindexedcomponents = 2;
  qpsystems->Bvector_X_cs = {3, -5};
  qpsystems->Bvector_Y_cs = {0, 0};
  compute_move_force_magnitude();
  EXPECT_EQ(kw2state->KW2moveforcex, 8.0);
  EXPECT_EQ(kw2state->KW2maxmoveforcex, 5.0);
  EXPECT_EQ(kw2state->KW2moveforcey, 0.0);
  EXPECT_EQ(kw2state->KW2maxmoveforcey, 0.0);
}

TEST_F(SpreadingControllers, BoostMachine) {
  int boosting = 7;
  EXPECT_EQ(boost_control(1, boosting, 0, 0), 1.0);
  EXPECT_EQ(boosting, 7);  // a reset leaves the flag
  EXPECT_EQ(boost_control(0, boosting, 100, 90), 2.0);
  EXPECT_EQ(boosting, 1);
  EXPECT_EQ(boost_control(0, boosting, 90, 80), 4.0);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(boost_control(0, boosting, 80, 80), 4.0) << k;  // equal is no shortening
    EXPECT_EQ(boosting, 1);
  }
  EXPECT_EQ(boost_control(0, boosting, 80, 85), 1.0);
  EXPECT_EQ(boosting, 0);
  EXPECT_EQ(boost_control(0, boosting, 85, 90), 1.0);
  EXPECT_EQ(boosting, 0);
}

TEST_F(SpreadingControllers, TargetMovementMachine) {
  int d = -1;
  targetmovement_control(1, 0, 0, d);
  EXPECT_EQ(d, -1);
  for (int k = 0; k < 7; ++k) {
    d = -1;
    targetmovement_control(0, 0, 0, d);
    EXPECT_EQ(d, k < 6 ? 0 : 1) << k;
  }
  targetmovement_control(1, 0, 0, d);
  d = -1;
  targetmovement_control(0, 0, 1, d);  // near: to state 2, no decision
  EXPECT_EQ(d, -1);
  targetmovement_control(0, 0, 0, d);
  EXPECT_EQ(d, 2);
  targetmovement_control(0, 0, 1, d);
  EXPECT_EQ(d, 0);  // state 3 waits for a delta correction
  targetmovement_control(0, 1, 0, d);
  EXPECT_EQ(d, 0);
  targetmovement_control(0, 1, 0, d);  // back in state 0: a correction asks for an adjustment
  EXPECT_EQ(d, 1);
}

TEST_F(SpreadingControllers, InflationToTheBinSize) {
  core(1000, 800, 50, 40);
  placementobjectinflationstrategy = 1;
  double w = 0, h = 0;
  inflate_placement_object(w, h, 0, 2, 10);
  EXPECT_NEAR(w, 28.2842712, 1e-6);
  EXPECT_NEAR(h, 28.2842712, 1e-6);
  inflate_placement_object(w, h, 0, 100, 200);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 200);
  placementobjectinflationstrategy = 0;
  inflate_placement_object(w, h, 0, 2, 10);
  EXPECT_EQ(w, 2);
}

TEST_F(SpreadingControllers, IterationSolveKeepsTheFactorisationUnlessB2B) {
  const double exact[2] = {0, 0};
  (void)exact;
  for (int type : {1, 2}) {
    chain(4, 1.0);
    qpsystems->Bvector_X_cs = {1, 2, 3, 4};
    qpsystems->Bvector_Y_cs = {4, 3, 2, 1};
    const std::vector<double> bx = qpsystems->Bvector_X_cs, by = qpsystems->Bvector_Y_cs;
    std::vector<double> x(4), y(4);
    gpnetmodel = NETMODEL_CLIQUE;
    const unsigned long start = KW2_factorisation_count();
    ASSERT_EQ(KW2_solve(type, x, y), 1);
    EXPECT_EQ(KW2_factorisation_count(), start + 1) << type;
    // Quality control changes the diagonal; the kept factorisation still serves.
    qpsystems->QPmatrix_X_cs->x[kw2state->QPmatrices_XY_diagindices[0]] += 5;
    std::vector<double> x2(4), y2(4);
    ASSERT_EQ(KW2_solve(type, x2, y2), 1);
    EXPECT_EQ(KW2_factorisation_count(), start + 1) << type;
    EXPECT_EQ(x, x2);
    EXPECT_EQ(qpsystems->Bvector_X_cs, bx);
    EXPECT_EQ(qpsystems->Bvector_Y_cs, by);
    // A residual check of the first solve against the unchanged matrix rows 1..3.
    EXPECT_NEAR(2 * x[3] - x[2] + 0 * x[0], 4, 1e-9) << type;  // last row: 1 edge + weight 1
    clear_KW2_factorisations();
    EXPECT_FALSE(KW2_factorisation_held());
    ASSERT_EQ(KW2_solve(type, x2, y2), 1);
    EXPECT_EQ(KW2_factorisation_count(), start + 2) << type;
    // Bound-to-bound: both directions factored every time, nothing kept.
    gpnetmodel = NETMODEL_B2B;
    ASSERT_EQ(KW2_solve(type, x2, y2), 1);
    EXPECT_EQ(KW2_factorisation_count(), start + 4) << type;
    EXPECT_FALSE(KW2_factorisation_held());
    release_qp_run();
    clear_KW2_factorisations();
  }
}

TEST_F(SpreadingControllers, IterationSolveOfOtherTypes) {
  chain(3, 1.0);
  std::vector<double> x = {7, 7, 7}, y = {7, 7, 7};
  for (int type : {0, 5}) {
    EXPECT_EQ(KW2_solve(type, x, y), 1);
    EXPECT_EQ(x, std::vector<double>(3, 7));
  }
  // A refused iterative solve ends the loop (BiCG takes no incomplete-Cholesky preconditioner):
  // zero displacements, not the vectors passed in.
  const int type = cgsolvertype, preconditioner = cgsolverpreconditionertype;
  cgsolvertype = 2;
  cgsolverpreconditionertype = 3;
  const std::string refused = captured([&] { EXPECT_EQ(KW2_solve(4, x, y), 0); });
  cgsolvertype = type;
  cgsolverpreconditionertype = preconditioner;
  EXPECT_TRUE(contains(refused, "ERROR: ")) << refused;
  EXPECT_EQ(x, std::vector<double>(3, 0.0));
  // The iterative types solve the iteration's system like the direct ones.
  std::vector<double> dx(3), dy(3), cx(3), cy(3);
  EXPECT_EQ(KW2_solve(1, cx, cy), 1);
  EXPECT_EQ(KW2_solve(4, dx, dy), 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(dx[i], cx[i], 1e-6) << i;
  clear_KW2_factorisations();
  // Vectors of the wrong size are refused, not overrun.
  std::vector<double> small(2);
  const std::string out = captured([&] { EXPECT_EQ(KW2_solve(1, small, small), 0); });
  EXPECT_TRUE(contains(out, "ERROR: KW2 System and Solution Sizes Differ")) << out;
}

}  // namespace
