// Jacobi, SSOR and incomplete Cholesky preconditioners and the triangular solves.
#include "placement/solvers/preconditioners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "placement/solvers/kernels_mt.h"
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

// M = K Kt with K = S (I - L Dinv), S = Dinv^1/2, worked by hand for A = (4 -1; -1 4): K =
// (0.5 0; 0.125 0.5), so M = (0.25 0.0625; 0.0625 0.265625). That is the exact inverse of the
// SSOR matrix with the backward sweep first, (D + Lt) Dinv (D + L) = (4.25 -1; -1 4), and not
// A's own inverse (off-diagonals 1/15) nor the forward-first (D + L) Dinv (D + Lt), whose
// inverse has the two diagonal entries the other way round.
TEST_F(Preconditioners, SsorIsTheInverseOfTheBackwardFirstSweepPair) {
  Compressed a(compressed_from_rows({{4, -1}, {-1, 4}}));
  cs_dl *m1 = nullptr, *m2 = nullptr;
  ASSERT_EQ(extract_CS_SSOR_Preconditioner(a.c, m1, m2, 2), 0);
  const std::vector<std::vector<double>> want = {{0.25, 0.0625}, {0.0625, 0.265625}};
  EXPECT_EQ(dense(m1), want);
  EXPECT_EQ(dense(m2), want);
  // M times the hand-made sweep pair is the identity.
  const double pair[2][2] = {{4.25, -1}, {-1, 4}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      EXPECT_DOUBLE_EQ(want[r][0] * pair[0][c] + want[r][1] * pair[1][c], r == c ? 1.0 : 0.0);
  EXPECT_NE(dense(m1)[0][1], 1.0 / 15);
  for (cs_dl* m : {m1, m2}) cs_dl_spfree(m);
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

// The factorisation written plainly (dense marks, the whole pattern sorted before dropping, every
// array fresh): the production form must give the same factor bit for bit.
void plain_ict(const cs_dl* A, double droptol, std::vector<long>& p, std::vector<long>& idx, std::vector<double>& val) {
  const long n = A->n;
  std::vector<double> norms(size_t(n), 0.0), w(size_t(n), 0.0);
  for (long j = 0; j < n; ++j) {
    double s = 0;
    for (long k = A->p[j]; k < A->p[j + 1]; ++k)
      if (A->i[k] >= j) s += A->x[k] * A->x[k];
    norms[size_t(j)] = std::sqrt(s);
  }
  std::vector<long> head(size_t(n), -1), next(size_t(n), -1), position(size_t(n), 0), pattern;
  std::vector<char> mark(size_t(n), 0);
  p.assign(1, 0);
  idx.clear();
  val.clear();
  for (long j = 0; j < n; ++j) {
    mark[size_t(j)] = 1;
    for (long k = A->p[j]; k < A->p[j + 1]; ++k) {
      const long r = A->i[k];
      if (r < j) continue;
      w[size_t(r)] += A->x[k];
      if (!mark[size_t(r)]) mark[size_t(r)] = 1, pattern.push_back(r);
    }
    for (long k = head[size_t(j)]; k != -1;) {
      const long following = next[size_t(k)], q = position[size_t(k)], end = p[size_t(k) + 1];
      const double e = val[size_t(q)];
      for (long t = q; t < end; ++t) {
        const long r = idx[size_t(t)];
        if (!mark[size_t(r)]) mark[size_t(r)] = 1, pattern.push_back(r);
        w[size_t(r)] -= val[size_t(t)] * e;
      }
      if (q + 1 < end) {
        position[size_t(k)] = q + 1;
        const long r = idx[size_t(q) + 1];
        next[size_t(k)] = head[size_t(r)];
        head[size_t(r)] = k;
      }
      k = following;
    }
    std::sort(pattern.begin(), pattern.end());
    const long diagonal = long(idx.size());
    idx.push_back(j);
    val.push_back(w[size_t(j)]);
    for (long r : pattern) {
      const double v = w[size_t(r)];
      if (v != 0 && std::fabs(v) >= droptol * norms[size_t(j)]) idx.push_back(r), val.push_back(v);
      w[size_t(r)] = 0;
      mark[size_t(r)] = 0;
    }
    w[size_t(j)] = 0;
    mark[size_t(j)] = 0;
    pattern.clear();
    ASSERT_GT(val[size_t(diagonal)], 0);
    const double s = std::sqrt(val[size_t(diagonal)]);
    val[size_t(diagonal)] = s;
    for (size_t t = size_t(diagonal) + 1; t < val.size(); ++t) val[t] /= s;
    p.push_back(long(idx.size()));
    if (long(idx.size()) - diagonal > 1) {
      position[size_t(j)] = diagonal + 1;
      const long r = idx[size_t(diagonal) + 1];
      next[size_t(j)] = head[size_t(r)];
      head[size_t(r)] = j;
    }
  }
}

// A netlist-like system: random nets of 2 to 5 objects near one another in the numbering (as a
// placement's neighbours are, which keeps the fill moderate), stamped as weighted cliques in a
// random order (columns unsorted, duplicates left in), every object anchored.
cs_dl* random_net_system(long n, long nets, unsigned seed) {
  std::mt19937 random(seed);
  Triplet t(n);
  std::vector<double> diag(size_t(n), 0.1);
  for (long e = 0; e < nets; ++e) {
    std::vector<long> pins(2 + random() % 4);
    const long centre = long(random() % unsigned(n));
    for (long& q : pins) q = std::min(n - 1, std::max(0L, centre + long(random() % 61) - 30));
    const double weight = 1.0 / double(pins.size() - 1) * (1 + double(random() % 7));
    for (size_t a = 0; a < pins.size(); ++a)
      for (size_t b = a + 1; b < pins.size(); ++b)
        if (pins[a] != pins[b]) {
          t.sym(pins[a], pins[b], -weight);
          diag[size_t(pins[a])] += weight;
          diag[size_t(pins[b])] += weight;
        }
  }
  for (long i = 0; i < n; ++i) t.add(i, i, diag[size_t(i)]);
  return cs_dl_compress(t.t);
}

TEST_F(Preconditioners, FactorEqualsThePlainFormBitForBit) {
  Triplet g(0);
  std::vector<double> b;
  grid_system(g, b, 23, 17);
  Compressed grid(cs_dl_compress(g.t));
  Compressed small(random_net_system(40, 30, 2)), large(random_net_system(2000, 1800, 1));
  // Past the worker grain: the multi-threaded extraction shares out its column norms.
  Compressed wide(random_net_system(30000, 28000, 3));
  Compressed failing(compressed_from_rows({{1, 2, 0}, {2, 1, 0}, {0, 0, 1}}));
  // A hub numbered first and tied to 300 objects in a random order: its column keeps more rows
  // than a few dozen (sorted otherwise than the short ones), and the fill it leaves behind gives
  // the columns after it long kept lists too.
  Triplet hub(301);
  {
    std::vector<long> leaves(300);
    for (long k = 0; k < 300; ++k) leaves[size_t(k)] = k + 1;
    std::shuffle(leaves.begin(), leaves.end(), std::mt19937(5));
    for (long leaf : leaves) {
      hub.sym(0, leaf, -1);
      hub.add(leaf, leaf, 1.5 + double(leaf % 7) / 8);
    }
    hub.add(0, 0, 301);
  }
  Compressed star(cs_dl_compress(hub.t));
  // The large system with a diagonal too small for what its column receives: the factorisation
  // fails three quarters through, with many columns still filed under later rows.
  Compressed late(cs_dl_add(large.c, large.c, 1, 0));
  for (long k = late.c->p[1500]; k < late.c->p[1501]; ++k)
    if (late.c->i[k] == 1500) late.c->x[k] = 1e-9;
  struct Case {
    const cs_dl* a;
    double droptol;
    bool fails;
  };
  // Large, small, failures and large again: what one call leaves behind must not reach the next.
  const Case cases[] = {{large.c, 0.001, false}, {small.c, 0.001, false}, {grid.c, 0, false},
                        {large.c, 0.05, false},  {failing.c, 0.001, true}, {large.c, 0, false},
                        {late.c, 0.001, true},   {large.c, 0, false},      {wide.c, 0.001, false},
                        {large.c, 0.001, false}, {grid.c, 0.01, false},  {star.c, 0, false},
                        {star.c, 0.001, false}};
  // A factor form (row starts, indices, values; cs_dl or RowMatrix) entry for entry.
  auto same = [](const auto* f, const cs_dl* e) {
    const long n = e->n, entries = e->p[n];
    return f->n == n && std::equal(e->p, e->p + n + 1, f->p) && std::equal(e->i, e->i + entries, f->i) &&
           std::equal(e->x, e->x + entries, f->x);  // exact: same operations in the same order
  };
  for (const Case& c : cases) {
    cgicholdroptolerance = c.droptol;
    std::vector<long> p, idx;
    std::vector<double> val;
    if (!c.fails) plain_ict(c.a, c.droptol, p, idx, val);
    const long n = c.a->n;
    cs_dl* E = cs_dl_spalloc(n, n, std::max(1L, long(idx.size())), 1, 0);
    if (!c.fails) {
      std::copy(p.begin(), p.end(), E->p);
      std::copy(idx.begin(), idx.end(), E->i);
      std::copy(val.begin(), val.end(), E->x);
    }
    cs_dl* Et = c.fails ? nullptr : cs_dl_transpose(E, 1);
    // 0: the single-thread extraction; -1 its two row forms; else the multi-threaded one on
    // that many workers.
    for (int threads : {0, -1, 1, 4, 8}) {
      SCOPED_TRACE(testing::Message() << n << " " << c.droptol << " " << threads);
      cs_dl *L = nullptr, *Lt = nullptr;
      std::unique_ptr<RowMatrix> R1, R2;
      int result = 0;
      captured([&] {
        result = threads == 0   ? extract_CS_ICHOL_Preconditioner_ICT(c.a, L, Lt)
                 : threads < 0 ? extract_CS_ICHOL_Preconditioner_ICT(c.a, R1, R2)
                               : extract_CS_ICHOL_Preconditioner_ICT_MT(c.a, L, Lt, threads);
      });
      if (c.fails) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(L == nullptr && Lt == nullptr && !R1 && !R2);
        continue;
      }
      ASSERT_EQ(result, 0);
      if (threads < 0) {
        // The forms the solves read: L by columns as rows, and L's rows, diagonal last.
        EXPECT_TRUE(same(R1.get(), E));
        EXPECT_TRUE(same(R2.get(), Et));
        continue;
      }
      EXPECT_TRUE(same(L, E));
      EXPECT_TRUE(same(Lt, Et));
      for (cs_dl* m : {L, Lt}) cs_dl_spfree(m);
    }
    cs_dl_spfree(E);
    cs_dl_spfree(Et);
  }
}

// An entry is kept when it is not zero and its magnitude reaches droptol times its column's norm:
// at the bound exactly it stays, one step above the bound it goes, and a zero (of either sign,
// stored explicitly) or a value that is not a number never stays, even with no bound at all.
TEST_F(Preconditioners, DropRuleAtItsEdges) {
  // [[9, v], [v, 100]]: column 0's norm is 15 for v = 12, so its entry meets 0.8 x 15 = 12.
  ASSERT_EQ(0.8 * 15.0, 12.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double v, droptol;
    bool kept;
  };
  const Case cases[] = {{12, 0.8, true},   {12, std::nextafter(0.8, 1.0), false}, {12, 0, true},
                        {-12, 0.8, true},  {0.0, 0, false},                       {-0.0, 0, false},
                        {nan, 0.001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " " << c.droptol);
    Triplet t(2);
    t.add(0, 0, 9);
    t.add(1, 0, c.v);
    t.add(0, 1, c.v);
    t.add(1, 1, 100);
    Compressed a(cs_dl_compress(t.t));
    cgicholdroptolerance = c.droptol;
    cs_dl* L = nullptr;
    std::unique_ptr<RowMatrix> R1, R2;
    ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT(a.c, L), 0);
    ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT(a.c, R1, R2), 0);
    const long entries = c.kept ? 3 : 2;
    EXPECT_EQ(L->p[2], entries);
    EXPECT_EQ(R1->p[2], entries);
    EXPECT_EQ(R2->p[2], entries);
    EXPECT_EQ(L->x[0], 3.0);
    if (c.kept) {
      EXPECT_EQ(L->i[1], 1);
      EXPECT_EQ(L->x[1], c.v / 3);
      EXPECT_EQ(L->x[2], std::sqrt(100 - (c.v / 3) * (c.v / 3)));
    } else {
      EXPECT_EQ(L->x[1], 10.0);
    }
    cs_dl_spfree(L);
  }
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
