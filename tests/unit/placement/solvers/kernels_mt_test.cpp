// The multi-threaded kernels: worker rule, level schedules, and the same bits as the serial
// kernels (or, for the reductions, in every run at one worker count).
#include "placement/solvers/kernels_mt.h"

#include <gtest/gtest.h>

#include <cmath>

#include "placement/solvers/krylov.h"
#include "placement/solvers/preconditioners.h"
#include "placement/solvers/solver_parameters.h"
#include "placement/solvers/sparse_kernels.h"
#include "solver_matrices.h"

namespace {

TEST(KernelsMT, WorkerRule) {
  struct Case {
    uint64_t n;
    int T, workers;
  };
  const Case cases[] = {{19999, 8, 1}, {20000, 8, 2}, {100000, 4, 4}, {0, 8, 0}, {1000000, 8, 8}, {50000, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(get_required_threads(c.n, c.T), c.workers) << c.n << " " << c.T;
}

TEST(KernelsMT, LevelSchedules) {
  struct Case {
    std::vector<std::vector<double>> rows;  // lower triangle
    std::vector<std::vector<int>> levels;
  };
  const Case cases[] = {
      {{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {{0, 1, 2}}},
      {{{2, 0, 0}, {1, 3, 0}, {0, 1, 4}}, {{0}, {1}, {2}}},
      {{{2, 0, 0, 0}, {0, 3, 0, 0}, {1, 1, 4, 0}, {0, 1, 0, 5}}, {{0, 1}, {2, 3}}},
      {{}, {{}}},
  };
  for (const Case& c : cases) {
    Compressed L(c.rows.empty() ? cs_dl_spalloc(0, 0, 1, 1, 0) : compressed_from_rows(c.rows));
    if (c.rows.empty()) L.c->p[0] = 0;
    std::vector<std::vector<int>> levels;
    std::vector<int> sizes;
    int nlevels = 0;
    extract_lower_triangular_matrix_dependencies(L.c, levels, sizes, nlevels);
    EXPECT_EQ(levels, c.levels);
    EXPECT_EQ(nlevels, int(c.levels.size()));
    ASSERT_EQ(sizes.size(), c.levels.size() + 1);
    EXPECT_EQ(sizes.back(), 0);
    for (size_t l = 0; l < c.levels.size(); ++l) EXPECT_EQ(sizes[l], int(c.levels[l].size()));
  }
}

// Many independent 2 x 2 blocks: a factor with two levels of n/2 rows each.
void blocks(Triplet& t, std::vector<double>& b, long pairs) {
  b.clear();
  for (long k = 0; k < pairs; ++k) {
    const long i = 2 * k;
    t.add(i, i, 4 + 0.001 * double(k % 13));
    t.add(i + 1, i + 1, 3 + 0.002 * double(k % 7));
    t.sym(i, i + 1, -1 - 0.01 * double(k % 5));
    b.push_back(std::sin(double(i)));
    b.push_back(std::cos(double(i)));
  }
}

TEST(KernelsMT, ProductsCopiesAndLevelSolvesGiveTheSerialBits) {
  Triplet t(0);
  std::vector<double> b;
  blocks(t, b, 30000);
  std::swap(t.t->i, t.t->p);
  Compressed K(cs_dl_compress(t.t));
  const long n = K.c->n;
  std::vector<double> serial(size_t(n), 1.0), threaded(size_t(n), 1.0);
  dl_gaxpy(K.c, b.data(), serial.data());
  dl_gaxpy_MT(K.c, b.data(), threaded.data(), 4);
  EXPECT_EQ(serial, threaded);
  std::vector<double> z(static_cast<size_t>(n)), zs(static_cast<size_t>(n));
  dl_add_scaled_vectors(b.data(), serial.data(), zs.data(), int(n), 0.3, -1.7);
  dl_add_scaled_vectors_MT(b.data(), serial.data(), z.data(), int(n), 4, 0.3, -1.7);
  EXPECT_EQ(z, zs);
  dl_vector_cpy_MT(b.data(), z.data(), -1, uint64_t(n), 3);
  dl_vector_cpy(b.data(), zs.data(), -1, uint64_t(n));
  EXPECT_EQ(z, zs);
  cs_dl *L = nullptr, *Lt = nullptr, *Lm = nullptr, *Ltm = nullptr;
  ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT(K.c, L, Lt), 0);
  ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT_MT(K.c, Lm, Ltm, 4), 0);
  ASSERT_EQ(L->p[n], Lm->p[n]);
  EXPECT_TRUE(std::equal(L->x, L->x + L->p[n], Lm->x));
  std::vector<std::vector<int>> levels;
  std::vector<int> sizes;
  int nlevels = 0;
  extract_lower_triangular_matrix_dependencies(L, levels, sizes, nlevels);
  ASSERT_EQ(nlevels, 2);
  EXPECT_EQ(sizes[0], 30000);
  std::vector<double> xs(static_cast<size_t>(n)), xm(static_cast<size_t>(n));
  dl_triangular_matrix_system_solve(L, Lt, b.data(), xs.data(), int(n), 1);
  for (int T : {2, 4}) {
    dl_triangular_matrix_system_solve_MT(L, Lt, b.data(), xm.data(), int(n), levels, sizes, nlevels, T, 1);
    EXPECT_EQ(xm, xs);
  }
  dl_triangular_matrix_system_solve(L, Lt, b.data(), xs.data(), int(n), 2);
  dl_triangular_matrix_system_solve_MT(L, Lt, b.data(), xm.data(), int(n), levels, sizes, nlevels, 4, 2);
  EXPECT_EQ(xm, xs);
  for (cs_dl* m : {L, Lt, Lm, Ltm}) cs_dl_spfree(m);
  std::swap(t.t->i, t.t->p);
}

TEST(KernelsMT, ReductionsAreTheSameInEveryRun) {
  std::vector<double> a(200001), c(200001);
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = std::sin(double(i)) * 1e4;
    c[i] = std::cos(double(i) * 0.7) + 1e-6 * double(i);
  }
  const double dot = dl_inner_vector_product_MT(a.data(), c.data(), 1, -1, int(a.size()), 4);
  const double norm = dl_vector_norm2_MT(a.data(), a.size(), 4);
  for (int run = 0; run < 20; ++run) {
    ASSERT_EQ(dl_inner_vector_product_MT(a.data(), c.data(), 1, -1, int(a.size()), 4), dot);
    ASSERT_EQ(dl_vector_norm2_MT(a.data(), a.size(), 4), norm);
  }
  EXPECT_NEAR(dot, dl_inner_vector_product(a.data(), c.data(), 1, -1, int(a.size())), 1e-9 * std::abs(dot) + 1e-6);
  EXPECT_EQ(dl_inner_vector_product_MT(a.data(), c.data(), 1, 1, 19999, 8),
            dl_inner_vector_product(a.data(), c.data(), 1, 1, 19999));
  EXPECT_EQ(dl_vector_norm2_MT(a.data(), 0, 8), 0.0);
  int result = 0;
  const std::string out = captured([&] { result = dl_gaxpy_MT(nullptr, a.data(), c.data(), 4); });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(contains(out, "ERROR: Amatrix in non-CSR format")) << out;
}

class SolversMT : public ::testing::Test {
 protected:
  void TearDown() override {
    cgsolvertype = 1;
    cgsolverpreconditionertype = 3;
    cgerrorexitcondition = 1e-05;
  }
};

TEST_F(SolversMT, TwinsRepeatTheirBitsAndMatchTheSerialSolverBelowTheGrain) {
  Triplet small(0), large(0);
  std::vector<double> bs, bl;
  grid_system(small, bs, 40, 30);
  grid_system(large, bl, 160, 130);
  for (int solver : {1, 2, 3})
    for (int preconditioner : {1, 2, 3}) {
      if (solver == 2 && preconditioner == 3) continue;
      SCOPED_TRACE(testing::Message() << solver << "/" << preconditioner);
      cgsolvertype = solver;
      cgsolverpreconditionertype = preconditioner;
      std::vector<double> one, twin, again;
      const std::vector<double> zs(bs.size(), 0.0), zl(bl.size(), 0.0);
      conjugate_gradient_iterative_solvers_wrapper(small.t, bs.data(), one, zs.data(), 1);
      conjugate_gradient_iterative_solvers_wrapper(small.t, bs.data(), twin, zs.data(), 4);
      EXPECT_EQ(one, twin);
      one.clear();
      twin.clear();
      conjugate_gradient_iterative_solvers_wrapper(large.t, bl.data(), twin, zl.data(), 4);
      conjugate_gradient_iterative_solvers_wrapper(large.t, bl.data(), again, zl.data(), 4);
      EXPECT_EQ(twin, again);
      conjugate_gradient_iterative_solvers_wrapper(large.t, bl.data(), one, zl.data(), 1);
      EXPECT_LT(max_difference(one, twin), 1e-3);
    }
}

}  // namespace
