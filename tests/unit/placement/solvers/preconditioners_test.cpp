// Jacobi, SSOR and incomplete Cholesky preconditioners and the triangular solves.
#include "placement/solvers/preconditioners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "placement/solvers/solver_parameters.h"
#include "solver_matrices.h"

namespace {

// Dense view of a compressed matrix (columns as CXSparse stores them).
std::vector<std::vector<double>> dense(const cs_dl* c) {
  std::vector<std::vector<double>> d(size_t(c->m), std::vector<double>(size_t(c->n), 0.0));
  for (long j = 0; j < c->n; ++j)
    for (long k = c->p[j]; k < c->p[j + 1]; ++k) d[size_t(c->i[k])][size_t(j)] += c->x[k];
  return d;
}

class Preconditioners : public ::testing::Test {
 protected:
  void TearDown() override { cgicholdroptolerance = 0.001; }
};

TEST_F(Preconditioners, DiagonalMatrixGivesReciprocalsAndRoots) {
  Compressed a(compressed_from_rows({{4, 0, 0}, {0, 9, 0}, {0, 0, 2}}));
  cs_dl *jacobi = nullptr, *m1 = nullptr, *m2 = nullptr, *L = nullptr, *Lt = nullptr;
  ASSERT_EQ(extract_CS_Jacoby_Preconditioner(a.c, jacobi, 3), 0);
  ASSERT_EQ(extract_CS_SSOR_Preconditioner(a.c, m1, m2, 3), 0);
  ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT(a.c, L, Lt), 0);
  const double diag[3] = {4, 9, 2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(dense(jacobi)[k][k], 1 / diag[k]);
    EXPECT_DOUBLE_EQ(dense(m1)[k][k], 1 / diag[k]);
    EXPECT_DOUBLE_EQ(dense(m2)[k][k], 1 / diag[k]);
    EXPECT_DOUBLE_EQ(dense(L)[k][k], std::sqrt(diag[k]));
  }
  EXPECT_EQ(dense(L), dense(Lt));
  std::vector<double> d;
  cs_dl* P = nullptr;
  get_QP_matrix_preconditioner(a.c, P, d, 3);
  EXPECT_EQ(d, (std::vector<double>{0.25, 1.0 / 9, 0.5}));
  for (cs_dl* m : {jacobi, m1, m2, L, Lt, P}) cs_dl_spfree(m);
}

TEST_F(Preconditioners, TwoByTwoFactorIsTheExactCholesky) {
  Compressed a(compressed_from_rows({{4, 2}, {2, 3}}));
  cs_dl *L = nullptr, *Lt = nullptr, *J = nullptr;
  ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT(a.c, L, Lt), 0);
  ASSERT_EQ(extract_CS_Jacoby_Preconditioner(a.c, J, 2), 0);
  EXPECT_EQ(J->x[0], 0.25);
  EXPECT_EQ(J->x[1], 1.0 / 3);
  // Column 0: diagonal first, then row 1.
  ASSERT_EQ(L->p[1], 2);
  EXPECT_EQ(L->i[0], 0);
  EXPECT_EQ(L->x[0], 2.0);
  EXPECT_EQ(L->i[1], 1);
  EXPECT_EQ(L->x[1], 1.0);
  EXPECT_EQ(L->x[2], std::sqrt(2.0));
  // (L Lt)^-1 b is then the exact solution: of (4 2; 2 3) x = (8, 7), x = (1.25, 1.5).
  const double b[2] = {8, 7};
  double x[2];
  dl_triangular_matrix_system_solve(L, Lt, b, x, 2, 1);
  EXPECT_NEAR(x[0], 1.25, 1e-15);
  EXPECT_NEAR(x[1], 1.5, 1e-15);
  for (cs_dl* m : {L, Lt, J}) cs_dl_spfree(m);
}

TEST_F(Preconditioners, ZeroDropToleranceGivesTheCompleteCholeskyInNaturalOrder) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 9, 7);
  Compressed a(cs_dl_compress(t.t));
  cs_dl_dupl(a.c);
  cgicholdroptolerance = 0;
  cs_dl *L = nullptr, *Lt = nullptr;
  ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT(a.c, L, Lt), 0);
  cs_dls* S = cs_dl_schol(0, a.c);
  cs_dln* N = cs_dl_chol(a.c, S);
  ASSERT_TRUE(N);
  const auto ours = dense(L), theirs = dense(N->L);
  double worst = 0;
  for (size_t i = 0; i < ours.size(); ++i)
    for (size_t j = 0; j < ours.size(); ++j) worst = std::max(worst, std::abs(ours[i][j] - theirs[i][j]));
  EXPECT_LT(worst, 1e-12);
  // With the default tolerance small fill is dropped.
  cgicholdroptolerance = 0.001;
  cs_dl *Ld = nullptr, *Ltd = nullptr;
  ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT(a.c, Ld, Ltd), 0);
  EXPECT_LT(Ld->p[Ld->n], L->p[L->n]);
  cs_dl_sfree(S);
  cs_dl_nfree(N);
  for (cs_dl* m : {L, Lt, Ld, Ltd}) cs_dl_spfree(m);
}

TEST_F(Preconditioners, NonPositivePivotsFailWithoutAFactor) {
  struct Case {
    std::vector<std::vector<double>> rows;
    const char* text;
  };
  const Case cases[] = {
      {{{1, 1}, {1, 1}}, "ERROR: ichol: encountered a pivot equal to 0"},
      {{{0, 0}, {0, 1}}, "ERROR: ichol: encountered a pivot equal to 0"},
      // 1 - 2 * 2 < 0 in the second column: no square root, so no factor either.
      {{{1, 2, 0}, {2, 1, 0}, {0, 0, 1}}, "ERROR: ichol: encountered a pivot that is not positive"},
  };
  for (const Case& c : cases) {
    Compressed a(compressed_from_rows(c.rows));
    cs_dl *L = nullptr, *Lt = nullptr;
    int result = 0;
    const std::string out = captured([&] { result = extract_CS_ICHOL_Preconditioner_ICT(a.c, L, Lt); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(contains(out, c.text)) << out;
    EXPECT_FALSE(L);
    EXPECT_FALSE(Lt);
  }
}

TEST_F(Preconditioners, RefusalsLeaveTheirOutputsAlone) {
  Triplet t(2);
  t.add(0, 0, 4);
  t.add(1, 1, 3);
  Compressed a(cs_dl_compress(t.t));
  const char* F = "ERROR: Cannot Obtain QP Matrix Preconditioner. Matrix must be in compressed-row format!";
  const char* O = "ERROR: Cannot Obtain QP Matrix Preconditioner. Return Matrix is not empty!";
  cs_dl* occupied = nullptr;
  extract_identity_matrix(occupied, 2);
  struct Case {
    std::function<int()> call;
    const char* text;
  };
  cs_dl *none = nullptr, *m2 = nullptr;
  const Case cases[] = {
      {[&] { return extract_CS_Jacoby_Preconditioner(t.t, none, 2); }, F},
      {[&] { return extract_CS_Jacoby_Preconditioner(a.c, occupied, 2); }, O},
      {[&] { return extract_lower_triangular_matrix(t.t, none, 2); }, F},
      {[&] { return extract_identity_matrix(occupied, 2); }, O},
      {[&] { return diagonal_matrix_sqrt(t.t, none, 2); }, F},
      // Given a triplet the SSOR construction has no diagonal to build from: it stops.
      {[&] { return extract_CS_SSOR_Preconditioner(t.t, none, m2, 2); }, F},
  };
  for (const Case& c : cases) {
    int result = 0;
    const std::string out = captured([&] { result = c.call(); });
    EXPECT_EQ(result, 1) << c.text;
    EXPECT_TRUE(contains(out, c.text)) << out;
    EXPECT_FALSE(none);
    EXPECT_FALSE(m2);
  }
  std::vector<double> d{1.0};
  cs_dl* P = nullptr;
  EXPECT_TRUE(contains(captured([&] { get_QP_matrix_preconditioner(a.c, P, d, 2); }),
                       "ERROR: Cannot Obtain QP Matrix Preconditioner. Return Vector is not empty!"));
  EXPECT_FALSE(P);
  EXPECT_TRUE(contains(captured([&] { get_QP_matrix_preconditioner(t.t, P, d, 2); }),
                       "ERROR: Cannot Obtain QP Matrix Preconditioner. Matrix must be in compressed-column format!"));
  double x[2] = {1, 2};
  EXPECT_EQ(dl_lsolve(t.t, x), 0);
  EXPECT_EQ(dl_ltsolve(t.t, x), 0);
  EXPECT_EQ(x[1], 2);
  cs_dl* empty = nullptr;
  ASSERT_EQ(extract_identity_matrix(empty, 0), 0);
  EXPECT_EQ(empty->n, 0);
  cs_dl_spfree(empty);
  cs_dl_spfree(occupied);
}

TEST_F(Preconditioners, FactorRoomGrowsByATenthOrTheOrder) {
  EXPECT_EQ(ichol_initial_capacity(40, 10), 50);
  EXPECT_EQ(ichol_grown_capacity(50, 10), 60);
  EXPECT_EQ(ichol_initial_capacity(1000, 10), 1100);
  EXPECT_EQ(ichol_grown_capacity(1100, 10), 1210);
}

TEST_F(Preconditioners, SsorApproximateInverseIsSymmetric) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 5, 4);
  Compressed a(cs_dl_compress(t.t));
  cs_dl_dupl(a.c);
  cs_dl *m1 = nullptr, *m2 = nullptr;
  ASSERT_EQ(extract_CS_SSOR_Preconditioner(a.c, m1, m2, a.c->n), 0);
  const auto d1 = dense(m1), d2 = dense(m2);
  for (size_t i = 0; i < d1.size(); ++i)
    for (size_t j = 0; j < d1.size(); ++j) {
      EXPECT_NEAR(d1[i][j], d2[i][j], 1e-15);
      EXPECT_NEAR(d2[i][j], d2[j][i], 1e-15);
    }
  cs_dl_spfree(m1);
  cs_dl_spfree(m2);
}

}  // namespace
