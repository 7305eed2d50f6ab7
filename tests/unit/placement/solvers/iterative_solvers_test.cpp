// The Nesterov variants and the Krylov solvers on small systems: solutions, stop rules, entry
// checks and the mended faults.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <thread>

#include "placement/placement_threads.h"
#include "placement/solvers/iterative_solve.h"
#include "placement/solvers/krylov.h"
#include "placement/solvers/nesterov.h"
#include "placement/solvers/preconditioners.h"
#include "placement/solvers/solver_parameters.h"
#include "shell/shell_state.h"
#include "solver_matrices.h"

namespace {

class IterativeSolvers : public ::testing::Test {
 protected:
  void TearDown() override {
    nestsolvertype = 1;
    nestmaxiterations = 500;
    nesterrorexitcondition = 0.001;
    nestmaxiterationswhilebestsolutionnotimproving = UINT64_MAX;
    nestmaxivariableiterations = 50;
    cgsolvertype = 1;
    cgsolverpreconditionertype = 3;
    cgmaxiterations = 4000;
    cgerrorexitcondition = 1e-05;
    cgicholdroptolerance = 0.001;
  }
};

// The Jacobi-scaled system the dispatch hands the Nesterov solver.
struct Scaled {
  cs_dl* A = nullptr;
  std::vector<double> b;
  Scaled(const cs_dl* triplet, const std::vector<double>& rhs) {
    cs_dl* c = cs_dl_compress(triplet);
    cs_dl_dupl(c);
    cs_dl* P = nullptr;
    std::vector<double> d;
    get_QP_matrix_preconditioner(c, P, d, c->n);
    A = cs_dl_multiply(P, c);
    for (size_t i = 0; i < rhs.size(); ++i) b.push_back(rhs[i] * d[i]);
    cs_dl_spfree(P);
    cs_dl_spfree(c);
  }
  ~Scaled() { cs_dl_spfree(A); }
};

TEST_F(IterativeSolvers, EveryKrylovSolverAndPreconditionerReachesTheDirectSolution) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 12, 9);
  const std::vector<double> exact = reference_solution(t.t, b);
  struct Case {
    int solver, preconditioner, threads;
  };
  const Case cases[] = {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {2, 1, 1}, {2, 2, 1}, {3, 1, 1}, {3, 2, 1}, {3, 3, 1},
                        {1, 1, 4}, {1, 3, 4}, {2, 2, 4}, {3, 3, 4}};
  cgerrorexitcondition = 1e-9;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.solver << "/" << c.preconditioner << "/" << c.threads);
    cgsolvertype = c.solver;
    cgsolverpreconditionertype = c.preconditioner;
    std::vector<double> x, start(b.size(), 0.0);
    EXPECT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), x, start.data(), c.threads), 1);
    EXPECT_LT(max_difference(x, exact), 1e-6);
  }
}

TEST_F(IterativeSolvers, BothNesterovVariantsApproachTheDirectSolution) {
  Triplet t(0);
  std::vector<double> b;
  chain_system(t, b, 30);
  const std::vector<double> exact = reference_solution(t.t, b);
  Scaled s(t.t, b);
  nesterrorexitcondition = 1e-7;
  nestmaxiterations = 20000;
  for (int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    std::vector<double> x;
    int result = 0;
    const std::string out = captured([&] {
      result = variant == 0 ? nesterov_method_iterative_solver(s.A, s.b.data(), x, nullptr, b.size(), -40)
                            : nesterov_method_iterative_solver_with_steplength_recomputation(s.A, s.b.data(), x,
                                                                                             nullptr, b.size(), -40);
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(contains(out, "INFO: Error Converged within Exit Condition at Solver Iteration")) << out.substr(0, 400);
    EXPECT_LT(max_difference(x, exact), 1e-3);
  }
}

TEST_F(IterativeSolvers, NesterovStopLines) {
  // x = (1, 2) solves (2 0; 0 4) x = (2, 8).
  Triplet t(2);
  t.add(0, 0, 2);
  t.add(1, 1, 4);
  t.add(0, 1, 0.5);
  t.add(1, 0, 0.5);
  const std::vector<double> b = {3, 8.5};
  const double solved[2] = {1, 2}, off[2] = {5, -3};
  Scaled s(t.t, b);
  struct Case {
    const double* start;
    uint64_t maxiterations;
    uint64_t notimproving;
    double exit;
    const char* line;  // null: none of the three
    bool variant1 = true;
  };
  const Case cases[] = {
      {solved, 500, UINT64_MAX, 0.001, "INFO: Error Converged within Exit Condition at Solver Iteration 1."},
      {off, 500, 0, 0.001, "INFO: Number of Iterations Not Improving Best Solution Exceeded at Solver Iteration 1."},
      // An exact start that may not converge (exit bound 0): errors 0, 0, 0 counting the start.
      // (Variant 1 measures its step between two equal points there: 0/0.)
      {solved, 3, UINT64_MAX, 0, "INFO: Error Reduction has Saturated at Solver Iteration 2.", false},
      {solved, 2, UINT64_MAX, 0, nullptr},
      {off, 1, UINT64_MAX, 0.001, nullptr},
  };
  for (int variant : {0, 1})
    for (const Case& c : cases) {
      if (variant == 1 && !c.variant1) continue;
      SCOPED_TRACE(testing::Message() << variant << " " << (c.line ? c.line : "none") << " " << c.maxiterations);
      nestmaxiterations = c.maxiterations;
      nestmaxiterationswhilebestsolutionnotimproving = c.notimproving;
      nesterrorexitcondition = c.exit;
      std::vector<double> x;
      int result = 0;
      const std::string out = captured([&] {
        result = variant == 0
                     ? nesterov_method_iterative_solver(s.A, s.b.data(), x, c.start, 2, -10)
                     : nesterov_method_iterative_solver_with_steplength_recomputation(s.A, s.b.data(), x, c.start, 2,
                                                                                      -10);
      });
      EXPECT_EQ(result, 1);
      int lines = 0;
      for (const char* l : {"Converged", "Not Improving", "Saturated"}) lines += contains(out, l);
      EXPECT_EQ(lines, c.line ? 1 : 0) << out;
      if (c.line) {
        EXPECT_TRUE(contains(out, c.line)) << out;
      }
      ASSERT_EQ(x.size(), 2u);
      if (c.maxiterations == 1) {
        EXPECT_EQ(x, std::vector<double>(c.start, c.start + 2));
      }
    }
}

TEST_F(IterativeSolvers, NesterovExponentSearchMakesAtLeastOneTry) {
  Triplet t(0);
  std::vector<double> b;
  chain_system(t, b, 16);
  Scaled s(t.t, b);
  nestmaxiterations = 30;
  std::string outputs[2];
  std::vector<double> results[2];
  int codes[2];
  for (int k = 0; k < 2; ++k) {
    nestmaxivariableiterations = uint64_t(k);  // 0 behaves as 1
    outputs[k] = captured([&] { codes[k] = nesterov_method_iterative_solver(s.A, s.b.data(), results[k], nullptr,
                                                                              b.size(), -20); });
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(codes[0], codes[1]);
  // The first step from the shifted start is far too long for i = 0 alone.
  EXPECT_TRUE(contains(outputs[0], "ERROR: Iteration 1, identifying i value failed!")) << outputs[0];
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(results[0].size(), b.size());
  nestmaxivariableiterations = 50;
  const std::string out = captured([&] { nesterov_method_iterative_solver(s.A, s.b.data(), results[0], nullptr, b.size(), -20); });
  EXPECT_TRUE(contains(out, "OPT-INFO: Solver Iteration 1, i parameter: ")) << out;
  EXPECT_TRUE(contains(out, ", OPT-INFO: Solver Iteration 2, i parameter: ")) << out;
  // A triplet is refused, the result left alone.
  std::vector<double> x{7};
  EXPECT_TRUE(contains(captured([&] { EXPECT_EQ(nesterov_method_iterative_solver(t.t, b.data(), x, nullptr, 1, 0), 0); }),
                       "ERROR: Cannot Evaluate QP Gradient Function. Matrix must be in compressed-column format!"));
  EXPECT_EQ(x, std::vector<double>{7});
}

TEST_F(IterativeSolvers, KrylovEntryChecks) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 3, 3);
  Compressed compressed(cs_dl_compress(t.t));
  const std::vector<double> start(b.size(), 1.0);
  struct Case {
    int solver, preconditioner;
    cs_dl* A;
    bool start, occupied;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {2, 3, t.t, true, false,
       {"ERROR: ICHOL preconditioner is suitable only for SPD matrices!",
        "ERROR: Change the preconditioner type to Jacobi or SSOR!"}},
      {1, 1, nullptr, true, false, {"ERROR: Uninitialised Amatrix"}},
      {3, 1, compressed.c, true, false, {"ERROR: Compressed Amatrix"}},
      {1, 1, t.t, true, true, {"ERROR: Both initial_solution and solution vectors initialised"}},
      {1, 1, t.t, false, false, {"ERROR: Uninitialised initial_solution and solution vectors\n"}},
      {2, 1, t.t, false, false, {"ERROR: Uninitialised initial_solution and solution vectors!"}},
      {1, 4, t.t, true, false, {"ERROR: NOT SUPPORTED YET"}},
      {2, 3, t.t, true, false, {"ERROR: Change the preconditioner type to Jacobi or SSOR!"}},
  };
  for (int threads : {1, 4})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.lines.back() << " threads " << threads);
      cgsolvertype = c.solver;
      cgsolverpreconditionertype = c.preconditioner;
      std::vector<double> x;
      if (c.occupied) x.assign(b.size(), 0.0);
      const long* rows = t.t->i;
      int result = -1;
      const std::string out = captured([&] {
        result = conjugate_gradient_iterative_solvers_wrapper(c.A, b.data(), x, c.start ? start.data() : nullptr,
                                                                threads);
      });
      EXPECT_EQ(result, 0);
      for (std::string l : c.lines) {
        // The twins end this line without the exclamation mark.
        if (threads > 1 && l.back() == '!' && l.find("Uninitialised initial") != std::string::npos) l.back() = '\n';
        EXPECT_TRUE(contains(out, l)) << out;
      }
      if (c.solver == 2 && c.preconditioner == 3) {
        EXPECT_TRUE(x.empty());
        EXPECT_EQ(t.t->i, rows);  // refused before the exchange
      }
      if (t.t->i != rows) std::swap(t.t->i, t.t->p);
    }
}

TEST_F(IterativeSolvers, ZeroPivotFallsBackOnJacobiInTheSingleThreadSolverOnly) {
  // Symmetric, not positive definite: the factorisation meets a zero pivot in column 1.
  Triplet t(3);
  t.sym(0, 0, 1);
  t.sym(0, 1, 1);
  t.sym(1, 1, 1);
  t.sym(1, 2, 0.5);
  t.sym(2, 2, 2);
  const std::vector<double> b = {1, 2, 3}, start = {0, 0, 0};
  cgmaxiterations = 3;
  for (int solver : {1, 3}) {
    cgsolvertype = solver;
    std::vector<double> x;
    int result = 0;
    std::string out = captured([&] { result = conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), x, start.data(), 1); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(contains(out, "ERROR: ichol: encountered a pivot equal to 0\n")) << out;
    EXPECT_TRUE(contains(out, "Warning: Iterative Cholesky Preconditioning Failed, Changing Preconditioning to Jacobi"))
        << out;
    x.clear();
    out = captured([&] { result = conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), x, start.data(), 4); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(contains(out, "ERROR: ichol: encountered a pivot equal to 0\n")) << out;
    EXPECT_FALSE(contains(out, "Warning:")) << out;
    EXPECT_EQ(x, start);
  }
}

TEST_F(IterativeSolvers, ExactStartsAndSingleIterations) {
  // A diagonal system: Jacobi's correction is exact, one iteration solves it.
  Triplet t(3);
  t.add(0, 0, 2);
  t.add(1, 1, 4);
  t.add(2, 2, 8);
  const std::vector<double> b = {2, 2, 2}, exact = {1, 0.5, 0.25}, zero = {0, 0, 0};
  cgsolverpreconditionertype = 1;
  for (int solver : {1, 2, 3})
    for (int threads : {1, 4}) {
      SCOPED_TRACE(testing::Message() << solver << " " << threads);
      cgsolvertype = solver;
      cgmaxiterations = 1;
      std::vector<double> x;
      EXPECT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), x, zero.data(), threads), 1);
      EXPECT_EQ(x, exact);
      // From the exact solution: no division by the zero inner products, x kept as it was.
      cgmaxiterations = 4000;
      x.clear();
      EXPECT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), x, exact.data(), threads), 1);
      EXPECT_EQ(x, exact);
      // No iteration at all: the start.
      cgmaxiterations = 0;
      x.clear();
      EXPECT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), x, zero.data(), threads), 1);
      EXPECT_EQ(x, zero);
    }
  // Two solves on one triplet leave its index arrays as they were.
  const long* rows = t.t->i;
  std::vector<double> x;
  cgsolvertype = 1;
  cgmaxiterations = 4000;
  conjugate_gradient_iterative_solver_1T(t.t, b.data(), x, zero.data());
  x.clear();
  conjugate_gradient_iterative_solver_1T(t.t, b.data(), x, zero.data());
  EXPECT_EQ(t.t->i, rows);
}

TEST_F(IterativeSolvers, TheEntryFunctionSolvesBothTypesAndSignalsARefusal) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 7, 6);
  const std::vector<double> exact = reference_solution(t.t, b);
  std::vector<double> x{1, 2, 3};
  cgerrorexitcondition = 1e-9;
  EXPECT_EQ(solve_placement_system_iterative(4, t.t, b.data(), b.size(), nullptr, 0, x, 1), 1);
  EXPECT_LT(max_difference(x, exact), 1e-6);
  nesterrorexitcondition = 1e-8;
  nestmaxiterations = 20000;
  captured([&] { EXPECT_EQ(solve_placement_system_iterative(3, t.t, b.data(), b.size(), nullptr, -30, x, 1), 1); });
  EXPECT_LT(max_difference(x, exact), 1e-3);
  cgsolvertype = 2;
  captured([&] { EXPECT_EQ(solve_placement_system_iterative(4, t.t, b.data(), b.size(), nullptr, 0, x, 1), 0); });
  EXPECT_TRUE(x.empty());
}

}  // namespace

namespace {

// A solve leaves the caller's matrix as it came, so solving the same system again gives the same
// bits (from the kept factor); a matrix changed in one value is factorised afresh.
TEST_F(IterativeSolvers, RepeatedSolvesOfOneSystemGiveTheSameBits) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 12, 9);
  const long nz = t.t->nz;
  const std::vector<long> rows(t.t->i, t.t->i + nz), columns(t.t->p, t.t->p + nz);
  cgerrorexitcondition = 1e-9;
  for (int solver : {1, 3}) {
    SCOPED_TRACE(solver);
    cgsolvertype = solver;
    cgsolverpreconditionertype = 3;
    std::vector<double> start(b.size(), 0.0), first, again, other, scaled(b);
    for (double& v : scaled) v *= 0.5;
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), first, start.data(), 1), 1);
    EXPECT_EQ(std::vector<long>(t.t->i, t.t->i + nz), rows);
    EXPECT_EQ(std::vector<long>(t.t->p, t.t->p + nz), columns);
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, scaled.data(), other, start.data(), 1), 1);
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), again, start.data(), 1), 1);
    EXPECT_EQ(first, again);
    // A changed diagonal entry: the kept factor no longer fits, the solve still converges, and
    // to the bits of a solve that factorises afresh (a stale factor would converge too, to
    // other bits).
    for (long k = 0; k < nz; ++k)
      if (t.t->i[k] == t.t->p[k]) {
        t.t->x[k] += 1.0;
        break;
      }
    std::vector<double> changed, fresh;
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), changed, start.data(), 1), 1);
    EXPECT_LT(max_difference(changed, reference_solution(t.t, b)), 1e-6);
    release_kept_preconditioners();
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), fresh, start.data(), 1), 1);
    EXPECT_EQ(changed, fresh);
    for (long k = 0; k < nz; ++k)
      if (t.t->i[k] == t.t->p[k]) {
        t.t->x[k] -= 1.0;
        break;
      }
  }
  release_kept_preconditioners();
}

// A run given threads solves a system below the team's grain on one thread, its incomplete
// Cholesky factor built from the system read by rows straight from the triplet: the bits of the
// single-thread solver, from the kept factor too, and a changed system gets a factor of its own.
TEST_F(IterativeSolvers, SmallSystemsOfAThreadedRunGiveTheSingleThreadBits) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 31, 23);
  cgerrorexitcondition = 1e-9;
  cgsolverpreconditionertype = 3;
  long diagonal = 0;
  while (t.t->i[diagonal] != t.t->p[diagonal]) ++diagonal;
  for (int solver : {1, 3}) {
    SCOPED_TRACE(solver);
    cgsolvertype = solver;
    const std::vector<double> start(b.size(), 0.0);
    std::vector<double> one, team, again, changedone, changedteam;
    release_kept_preconditioners();
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), one, start.data(), 1), 1);
    EXPECT_LT(max_difference(one, reference_solution(t.t, b)), 1e-6);
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), team, start.data(), 4), 1);
    EXPECT_EQ(team, one);
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), again, start.data(), 4), 1);
    EXPECT_EQ(again, one);
    t.t->x[diagonal] += 1.0;
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), changedone, start.data(), 1), 1);
    ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), changedteam, start.data(), 4), 1);
    EXPECT_EQ(changedteam, changedone);
    EXPECT_NE(changedteam, one);
    t.t->x[diagonal] -= 1.0;
  }
  release_kept_preconditioners();
}

// Work given to the x and y solves runs once: on a third thread of their region when the team has
// one (the loops' team of a run at 4 threads), on the calling thread after them otherwise; the
// solutions are the bits of the solves without it.
TEST_F(IterativeSolvers, WorkBesideTheSolvesRunsOnceAndLeavesTheSolutions) {
  Triplet tx(0), ty(0);
  std::vector<double> bx, by;
  grid_system(tx, bx, 31, 23);
  grid_system(ty, by, 23, 31);
  for (double& v : by) v = -2 * v;
  cgerrorexitcondition = 1e-9;
  const uint64_t n = bx.size();
  const int keptthreads = maxthreads;
  // On a fresh thread: the team a thread's regions have had stays with it.
  std::thread fresh([&] {
    for (int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      maxthreads = threads;
      // The loops of a run at 4 threads have made the team of 4 the solves' region takes.
      placement_team_threads(threads);
      release_kept_preconditioners();
      std::vector<double> x, y, besidex, besidey;
      ASSERT_TRUE(
          solve_placement_systems_iterative(4, tx.t, ty.t, bx.data(), by.data(), n, nullptr, nullptr, 0, 0, x, y));
      int runs = 0;
      std::thread::id where;
      ASSERT_TRUE(solve_placement_systems_iterative(4, tx.t, ty.t, bx.data(), by.data(), n, nullptr, nullptr, 0, 0,
                                                    besidex, besidey, [&] {
                                                      ++runs;
                                                      where = std::this_thread::get_id();
                                                    }));
      EXPECT_EQ(runs, 1);
      EXPECT_EQ(besidex, x);
      EXPECT_EQ(besidey, y);
      if (threads == 1)
        EXPECT_EQ(where, std::this_thread::get_id());
      else
        EXPECT_NE(where, std::this_thread::get_id());
    }
  });
  fresh.join();
  maxthreads = keptthreads;
  release_kept_preconditioners();
}

// The multi-thread conjugate gradient sums duplicate entries in triplet order into the place of
// the first: a system given in two parts gives the bits of the same system given summed, on one
// thread and (from 20000 rows) on a team.
TEST_F(IterativeSolvers, DuplicatesSumInTripletOrderInTheThreadedConjugateGradient) {
  for (long side : {12L, 150L}) {
    SCOPED_TRACE(side);
    Triplet whole(0);
    std::vector<double> b;
    grid_system(whole, b, side, side - 3);
    const long nz = whole.t->nz;
    Triplet parts(0), summed(0);
    // Three parts, whose sum depends on the order of adding; the second in reverse order, so
    // that a row's entries arrive out of column order.
    auto part = [&](long k, int which) {
      const double v = whole.t->x[k];
      return which == 0 ? 0.3 * v : which == 1 ? 0.5 * v : v - 0.3 * v - 0.5 * v;
    };
    for (long k = 0; k < nz; ++k) parts.add(whole.t->i[k], whole.t->p[k], part(k, 0));
    for (long k = nz - 1; k >= 0; --k) parts.add(whole.t->i[k], whole.t->p[k], part(k, 1));
    for (long k = 0; k < nz; ++k) parts.add(whole.t->i[k], whole.t->p[k], part(k, 2));
    for (long k = 0; k < nz; ++k) summed.add(whole.t->i[k], whole.t->p[k], part(k, 0) + part(k, 1) + part(k, 2));
    cgerrorexitcondition = 1e-9;
    // The bits of some iterations show the order; convergence is the small system's to show.
    cgmaxiterations = side > 12 ? 40 : 4000;
    cgsolvertype = 1;
    // A run given threads reads Jacobi's systems, and below the team's grain the incomplete
    // Cholesky's, straight from the triplet; the others come compressed.
    for (int preconditioner : side > 12 ? std::vector<int>{1} : std::vector<int>{1, 2, 3}) {
      SCOPED_TRACE(preconditioner);
      cgsolverpreconditionertype = preconditioner;
      std::vector<double> start(b.size(), 0.0), x, y;
      ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(parts.t, b.data(), x, start.data(), 4), 1);
      ASSERT_EQ(conjugate_gradient_iterative_solvers_wrapper(summed.t, b.data(), y, start.data(), 4), 1);
      EXPECT_EQ(x, y);
      if (side == 12) {
        EXPECT_LT(max_difference(x, reference_solution(whole.t, b)), 1e-6);
      }
      release_kept_preconditioners();
    }
  }
}

}  // namespace
