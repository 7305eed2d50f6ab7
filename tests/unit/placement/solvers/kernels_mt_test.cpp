// The multi-threaded kernels: worker rule, level schedules, and the same bits as the serial
// kernels (or, for the reductions, in every run at one worker count).
#include "placement/solvers/kernels_mt.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "placement/solvers/kernel_team.h"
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

// The locality order of small symmetric patterns (edges, diagonal included): a permutation in
// which no entry lies further from its row than the case allows, the same in every call.
TEST(KernelsMT, LocalityOrders) {
  struct Case {
    long n;
    std::vector<std::pair<long, long>> edges;
    long reach;
  };
  const Case cases[] = {
      {1, {}, 0},
      {5, {{0, 3}, {3, 1}, {1, 4}, {4, 2}}, 1},                          // the path 0-3-1-4-2
      {5, {{3, 1}, {1, 0}, {0, 2}, {2, 4}}, 2},                          // walked from its middle
      {8, {{0, 4}, {4, 2}, {2, 6}, {1, 3}, {3, 5}}, 1},                  // two paths and a lone row
      {6, {{0, 1}, {1, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}}, 2},  // a 2 x 3 grid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Triplet t(c.n);
    for (long i = 0; i < c.n; ++i) t.add(i, i, 4);
    for (const auto& [i, j] : c.edges) t.sym(i, j, -1);
    Compressed A(cs_dl_compress(t.t));
    const std::vector<int32_t> order = locality_order(A.c);
    ASSERT_EQ(long(order.size()), c.n);
    std::vector<long> position(size_t(c.n), -1);
    for (size_t k = 0; k < order.size(); ++k) {
      ASSERT_EQ(position[size_t(order[k])], -1) << "row " << order[k] << " twice";
      position[size_t(order[k])] = long(k);
    }
    long reach = 0;
    for (long r = 0; r < c.n; ++r)
      for (long k = A.c->p[r]; k < A.c->p[r + 1]; ++k)
        reach = std::max(reach, std::abs(position[size_t(A.c->i[k])] - position[size_t(r)]));
    EXPECT_LE(reach, c.reach);
    EXPECT_EQ(locality_order(A.c), order);
  }
  Compressed empty(cs_dl_spalloc(0, 0, 1, 1, 0));
  empty.c->p[0] = 0;
  EXPECT_TRUE(locality_order(empty.c).empty());
}

// A reordered matrix keeps each row's entries in storage order: its products in the new order
// have the bits of the original ones, here a row whose sum depends on its order (1e16 - 1e16 + 1
// is 1, 1 + 1e16 - 1e16 is 0; in the new numbering the 1 has the smallest column).
TEST(KernelsMT, ReorderedRowsKeepEachRowsSums) {
  Triplet t(4);  // segment c of the compressed matrix is row c read by rows
  t.add(1, 0, 1e16);
  t.add(2, 0, -1e16);
  t.add(3, 0, 1);
  t.add(0, 1, 2);
  t.add(1, 1, 3);
  t.add(2, 2, 1);
  t.add(0, 3, 0.5);
  t.add(3, 3, 5);
  Compressed A(cs_dl_compress(t.t));
  const std::vector<int32_t> order{3, 1, 2, 0};
  std::unique_ptr<RowMatrix> R(reordered_rows(A.c, order));
  const std::vector<double> x{1, 1, 1, 1.5};
  std::vector<double> y(4, 0.0), xr(4), yr(4);
  dl_gaxpy(A.c, x.data(), y.data());
  for (size_t k = 0; k < 4; ++k) xr[k] = x[size_t(order[k])];
  for (long k = 0; k < 4; ++k) yr[size_t(k)] = KernelTeam::row_product(R.get(), xr.data(), k);
  EXPECT_EQ(y[0], 1.5);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(yr[k], y[size_t(order[k])]) << k;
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

// A team's sums give the bits of the stand-alone reductions, also when one sum follows another
// at once (a fast thread then publishes while a slow one still reads), and every thread sees the
// same value; the bits do not depend on the worker count (one thread included), nor on the
// number of rows past the last whole chunk.
TEST(KernelTeam, SumsRepeatTheStandAloneReductions) {
  const long n = 200001;
  std::vector<double> a(static_cast<size_t>(n)), c(static_cast<size_t>(n));
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = std::sin(double(i)) * 1e4;
    c[i] = std::cos(double(i) * 0.7) + 1e-6 * double(i);
  }
  const double serialdot = dl_inner_vector_product_MT(a.data(), c.data(), 1, 1, int(n), 1);
  const double serialnorm = dl_vector_norm2_MT(a.data(), uint64_t(n), 1);
  for (int T : {1, 2, 3, 4, 8}) {
    SCOPED_TRACE(T);
    const double dot = dl_inner_vector_product_MT(a.data(), c.data(), 1, 1, int(n), T);
    const double norm = dl_vector_norm2_MT(a.data(), uint64_t(n), T);
    EXPECT_EQ(dot, serialdot);
    EXPECT_EQ(norm, serialnorm);
    std::atomic<int> wrong{0}, threads{0};
    KernelTeam::run(n, T, [&](KernelTeam& team) {
      if (team.lead()) threads = team.size();
      for (int round = 0; round < 200; ++round) {
        const double d = team.sum([&](long i) { return a[size_t(i)] * c[size_t(i)]; });
        const std::array<double, 2> g =
            team.sums([&](long i) { return a[size_t(i)] * a[size_t(i)]; },
                      [&](long i) { return a[size_t(i)] * c[size_t(i)]; });
        if (d != dot || std::sqrt(g[0]) != norm || g[1] != dot) ++wrong;
      }
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(threads, std::max(1, get_required_threads(uint64_t(n), T)));
  }
}

// A thread that falls behind does not hold the others up: one sleeps inside a chunk (the others
// take the rest of its block), one sleeps between passes for longer than the ring of sums keeps
// (the others go on, then wait for it); every thread still sees every pass's sums with the
// one-thread bits, and each row is written once a pass.
TEST(KernelTeam, PassesGoOnWithoutALateThread) {
  const long n = 100000;
  std::vector<double> a(static_cast<size_t>(n)), b(static_cast<size_t>(n), 0.0);
  for (size_t i = 0; i < a.size(); ++i) a[i] = std::sin(double(i)) * 1e3;
  const double serial = dl_vector_norm2_MT(a.data(), uint64_t(n), 1);
  const int rounds = 200;
  std::atomic<int> wrong{0}, stolen{0};
  KernelTeam::run(n, 4, [&](KernelTeam& team) {
    const int t = team.index();
    for (int round = 0; round < rounds; ++round) {
      if (t == 1 && round == 3) std::this_thread::sleep_for(std::chrono::milliseconds(40));
      const double count = round + 1;
      team.each([&](long i) {
        if (t == 2 && round == 10 && i == team.block_first()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (round == 10 && (i < team.block_first() || i >= team.block_last())) ++stolen;
        b[size_t(i)] += 1.0;
      });
      const double s = std::sqrt(team.sum([&](long i) { return b[size_t(i)] == count ? a[size_t(i)] * a[size_t(i)] : 1.0; }));
      if (s != serial) ++wrong;
    }
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(stolen, 0);
}

// Blocks weighed by row starts: however the entries lie (all in the first rows, evenly, all in
// the last), every row belongs to exactly one block and is taken by one thread in whole chunks,
// each block is a run of whole chunks, the heavy rows are shared out, and the sums keep the
// one-thread bits.
TEST(KernelTeam, WeightedBlocksCoverEveryRowOnce) {
  const long n = 100000;
  std::vector<double> a(static_cast<size_t>(n));
  for (size_t i = 0; i < a.size(); ++i) a[i] = std::sin(double(i)) * 1e3;
  const double serial = dl_vector_norm2_MT(a.data(), uint64_t(n), 1);
  struct Case {
    const char* name;
    long heavyfirst, heavylast;  // rows of 50 entries; the others hold 1
  };
  const Case cases[] = {{"front", 0, 5000}, {"even", 0, 0}, {"back", n - 3000, n}};
  for (const Case& c : cases)
    for (int T : {2, 3, 4, 5}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << T);
      std::vector<long> rowstart(static_cast<size_t>(n) + 1, 0);
      for (long r = 0; r < n; ++r)
        rowstart[size_t(r) + 1] = rowstart[size_t(r)] + (r >= c.heavyfirst && r < c.heavylast ? 50 : 1);
      std::vector<int> owner(static_cast<size_t>(n), -1), blocks(static_cast<size_t>(n), 0);
      std::atomic<int> twice{0}, ragged{0};
      std::vector<long> weight(size_t(T), 0);
      double norm = 0;
      KernelTeam::run(
          n, T,
          [&](KernelTeam& team) {
            const int t = omp_get_thread_num();
            team.each([&](long i) {
              if (owner[size_t(i)] != -1) ++twice;
              owner[size_t(i)] = t;
            });
            const long first = team.block_first(), last = team.block_last();
            if (first % KernelTeam::kSumChunk != 0 || (last != n && last % KernelTeam::kSumChunk != 0)) ++ragged;
            weight[size_t(t)] = rowstart[size_t(last)] - rowstart[size_t(first)] + (last - first);
#pragma omp critical
            for (long i = first; i < last; ++i) ++blocks[size_t(i)];
            const double s = std::sqrt(team.sum([&](long i) { return a[size_t(i)] * a[size_t(i)]; }));
            if (team.lead()) norm = s;
          },
          rowstart.data());
      EXPECT_EQ(twice, 0);
      EXPECT_EQ(ragged, 0);
      EXPECT_EQ(std::count(owner.begin(), owner.end(), -1), 0);
      EXPECT_EQ(std::count(blocks.begin(), blocks.end(), 1), n);
      for (long c = 0; c < n; c += KernelTeam::kSumChunk)
        for (long i = c; i < std::min(n, c + KernelTeam::kSumChunk); ++i) ASSERT_EQ(owner[size_t(i)], owner[size_t(c)]);
      const long total = rowstart.back() + n;
      for (long w : weight) EXPECT_LE(w, total / T + 51 * KernelTeam::kSumChunk);
      EXPECT_EQ(norm, serial);
    }
}

// The spin budget grows to twice the time from a sleeper's arrival to the release when a longer
// spin would have caught it, never past the ceiling, and falls by halves, never under the floor,
// after long waits.
TEST(KernelTeam, SpinBudgetFollowsTheWaits) {
  const int64_t lo = TeamBarrier::kMinSpinNs, hi = TeamBarrier::kMaxSpinNs;
  struct Case {
    int64_t spin, late, next;
  };
  const Case cases[] = {{lo, lo + 5000, 2 * (lo + 5000)},  {lo, hi / 2, hi},          {4 * lo, lo + 1, 4 * lo},
                        {hi, hi + 1, hi / 2},              {lo, 50 * hi, lo},         {3 * lo, hi, 3 * lo / 2},
                        {lo, lo, 2 * lo}};
  for (const Case& c : cases)
    EXPECT_EQ(TeamBarrier::next_spin(c.spin, c.late), c.next) << c.spin << " " << c.late;
  int64_t spin = lo;
  for (int k = 0; k < 20; ++k) spin = TeamBarrier::next_spin(spin, spin + 1000);
  EXPECT_LE(spin, hi);
  for (int k = 0; k < 20; ++k) spin = TeamBarrier::next_spin(spin, 10 * hi);
  EXPECT_EQ(spin, lo);
}

// Every thread passes a round only after all have arrived, and sees what the others wrote
// before they arrived, whether it waits spinning or asleep (a late thread sleeps well past the
// spin), when one round follows the other at once, and when the team has more threads than the
// machine has cores (spinners preempted by their teammates give up their spin).
TEST(KernelTeam, BarrierOrdersEveryRound) {
  const int crowded = 2 * std::max(1, int(std::thread::hardware_concurrency()));
  for (int T : {2, 3, 4, 8, crowded}) {
    SCOPED_TRACE(T);
    TeamBarrier barrier;
    std::vector<int> written(size_t(T), -1);
    std::atomic<int> stale{0}, threads{0};
#pragma omp parallel num_threads(T)
    {
      const int t = omp_get_thread_num(), w = omp_get_num_threads();
      if (t == 0) threads = w;
      for (int round = 0; round < 300; ++round) {
        if (round % 50 == 7 && t == round % w) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        written[size_t(t)] = round;
        barrier.wait(w);
        for (int u = 0; u < w; ++u)
          if (written[size_t(u)] != round) ++stale;
        barrier.wait(w);
      }
    }
    EXPECT_EQ(threads, T);
    EXPECT_EQ(stale, 0);
  }
}

// Two wide levels (independent 2 x 2 blocks) and a chain of narrow ones: the team shares out
// the wide levels and leaves the chain to one thread, and must wait for the chain before the
// backward pass reaches the wide level that depends on it.
TEST(KernelTeam, ProductsAndLevelSolvesGiveTheSerialBits) {
  Triplet t(0);
  std::vector<double> b;
  blocks(t, b, 30000);
  const long chain = 100, start = long(b.size());
  for (long k = 0; k < chain; ++k) {
    t.add(start + k, start + k, 4 + 0.01 * double(k % 3));
    if (k > 0) t.sym(start + k - 1, start + k, -1);
    b.push_back(1 + 0.1 * double(k));
  }
  std::swap(t.t->i, t.t->p);
  Compressed K(cs_dl_compress(t.t));
  const long n = K.c->n;
  cs_dl *L = nullptr, *Lt = nullptr;
  ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT(K.c, L, Lt), 0);
  std::vector<std::vector<int>> levels;
  std::vector<int> sizes;
  int nlevels = 0;
  extract_lower_triangular_matrix_dependencies(L, levels, sizes, nlevels);
  ASSERT_EQ(nlevels, int(chain));
  std::vector<double> serial(static_cast<size_t>(n)), product(static_cast<size_t>(n), 0.0);
  dl_triangular_matrix_system_solve(L, Lt, b.data(), serial.data(), int(n), 1);
  dl_gaxpy(K.c, b.data(), product.data());
  // The solvers keep the pair in the compact form: the same substitutions, the same bits.
  const RowMatrix compactL(L), compactLt(Lt);
  for (int T : {1, 2, 4}) {
    SCOPED_TRACE(T);
    std::vector<char> split;
    bool anysplit = false;
    for (const std::vector<int>& rows : levels) {
      split.push_back(get_required_threads(rows.size(), T) >= 2);
      anysplit = anysplit || split.back();
    }
    EXPECT_EQ(anysplit, T > 1);
    for (int run = 0; run < 20; ++run) {
      std::vector<double> x(size_t(n), 0.0), y(size_t(n), 0.0);
      KernelTeam::run(n, T, [&](KernelTeam& team) {
        team.triangular_solve(L, Lt, b.data(), x.data(), levels, split, anysplit);
        team.product(K.c, b.data(), y.data());
      });
      ASSERT_EQ(x, serial);
      ASSERT_EQ(y, product);
      std::fill(x.begin(), x.end(), 0.0);
      KernelTeam::run(n, T, [&](KernelTeam& team) {
        team.triangular_solve(&compactL, &compactLt, b.data(), x.data(), levels, split, anysplit);
      });
      ASSERT_EQ(x, serial);
      std::fill(x.begin(), x.end(), 0.0);
      dl_triangular_matrix_system_solve_MT(L, Lt, b.data(), x.data(), int(n), levels, sizes, nlevels, T, 1);
      ASSERT_EQ(x, serial);
    }
  }
  cs_dl_spfree(L);
  cs_dl_spfree(Lt);
  std::swap(t.t->i, t.t->p);
}

// The compact matrix gives the product's bits, and a product fused with the sums after it gives
// the bits of the stand-alone product and reductions at the same worker limit, round after round
// with the read vector rewritten between rounds (every thread must have finished reading it).
// The second matrix of the pair is SSOR's, so the two products differ.
TEST(KernelTeam, FusedProductsAndSumsGiveTheBitsOfTheirSteps) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 300, 140);
  std::swap(t.t->i, t.t->p);
  Compressed K(cs_dl_compress(t.t));
  std::swap(t.t->i, t.t->p);
  const long n = K.c->n;
  const int N = int(n);
  cs_dl *M1 = nullptr, *M2 = nullptr;
  extract_CS_SSOR_Preconditioner(K.c, M1, M2, n);
  const RowMatrix A(K.c), B(M1);
  ASSERT_EQ(A.p[n], K.c->p[n]);
  const int rounds = 6;
  for (int T : {1, 2, 3, 4}) {
    SCOPED_TRACE(T);
    // The same rounds from the stand-alone kernels.
    const size_t size = b.size();
    std::vector<double> x(b), u(b), y(size), v(size);
    std::vector<std::array<double, 3>> expected;
    for (int round = 0; round < rounds; ++round) {
      std::fill(y.begin(), y.end(), 0.0);
      std::fill(v.begin(), v.end(), 0.0);
      dl_gaxpy_MT(K.c, x.data(), y.data(), T);
      dl_gaxpy_MT(M1, u.data(), v.data(), T);
      expected.push_back({dl_inner_vector_product_MT(x.data(), y.data(), 1, 1, N, T),
                          dl_inner_vector_product_MT(y.data(), y.data(), 1, 1, N, T),
                          dl_inner_vector_product_MT(u.data(), v.data(), 1, 1, N, T)});
      const double scale = 1 / std::sqrt(expected.back()[1]);
      dl_add_scaled_vectors_MT(y.data(), v.data(), x.data(), N, T, scale, 1e-3);
      dl_vector_cpy_MT(y.data(), u.data(), 1, uint64_t(n), T);
    }
    std::vector<double> xt(b), ut(b), yt(size), vt(size);
    std::vector<std::array<double, 3>> got(expected.size());
    KernelTeam::run(n, T, [&](KernelTeam& team) {
      for (int round = 0; round < rounds; ++round) {
        double *xp = xt.data(), *yp = yt.data(), *up = ut.data(), *vp = vt.data();
        std::array<double, 3> g{};
        if (round % 2 == 0) {
          const std::array<double, 2> a = team.product_sums(
              &A, xp, yp, [&](long i) { return xp[i] * yp[i]; }, [&](long i) { return yp[i] * yp[i]; });
          g[2] = team.product_sums(&B, up, vp, [&](long i) { return up[i] * vp[i]; })[0];
          g[0] = a[0];
          g[1] = a[1];
        } else {
          g = team.products_sums(
              &A, xp, yp, &B, up, vp, [&](long i) { return xp[i] * yp[i]; }, [&](long i) { return yp[i] * yp[i]; },
              [&](long i) { return up[i] * vp[i]; });
        }
        if (team.lead()) got[size_t(round)] = g;
        const double scale = 1 / std::sqrt(g[1]);
        team.each([&](long i) {
          xp[i] = yp[i] * scale + vp[i] * 1e-3;
          up[i] = yp[i];
        });
      }
    });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(xt, x);
    EXPECT_EQ(vt, v);
  }
  cs_dl_spfree(M2);
  cs_dl_spfree(M1);
}

class SolversMT : public ::testing::Test {
 protected:
  void TearDown() override {
    cgsolvertype = 1;
    cgsolverpreconditionertype = 3;
    cgerrorexitcondition = 1e-05;
    cgmaxiterations = 4000;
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
      EXPECT_EQ(one, twin);
    }
}

// Above the grain the twins give the single-thread solver's bits at every worker count: a
// placement must not depend on the number of threads it ran on.
TEST_F(SolversMT, TwinsGiveTheSerialBitsAtEveryWorkerCount) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 300, 141);  // 42,300 rows: up to four workers, a part chunk at the end
  cgerrorexitcondition = 0;
  cgmaxiterations = 40;
  const std::vector<double> zeros(b.size(), 0.0);
  for (int solver : {1, 2, 3})
    for (int preconditioner : {1, 3}) {
      if (solver == 2 && preconditioner == 3) continue;
      SCOPED_TRACE(testing::Message() << solver << "/" << preconditioner);
      cgsolvertype = solver;
      cgsolverpreconditionertype = preconditioner;
      std::vector<double> one;
      conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), one, zeros.data(), 1);
      for (int T : {2, 3, 4, 8}) {
        std::vector<double> twin;
        conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), twin, zeros.data(), T);
        EXPECT_EQ(twin, one) << T;
      }
    }
}

// The conjugate-gradient twin on a system above the grain gives exactly the iterates of the
// recurrence written with the stand-alone multi-threaded kernels at the same worker limit: the
// team runs the same arithmetic, only without a region per kernel.
TEST_F(SolversMT, ConjugateGradientTwinIsTheKernelRecurrence) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 160, 130);
  const int n = int(b.size());
  const int T = 4;
  cgerrorexitcondition = 0;
  cgmaxiterations = 30;
  for (int preconditioner : {1, 3}) {
    SCOPED_TRACE(preconditioner);
    cgsolvertype = 1;
    cgsolverpreconditionertype = preconditioner;
    std::vector<double> twin;
    const std::vector<double> zeros(b.size(), 0.0);
    conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), twin, zeros.data(), T);
    // The solver left the triplet exchanged: compressed now, it gives the solver's matrix.
    Compressed K(cs_dl_compress(t.t));
    std::swap(t.t->i, t.t->p);
    cs_dl_dupl(K.c);
    cs_dl *M1 = nullptr, *M2 = nullptr;
    std::vector<std::vector<int>> levels;
    std::vector<int> sizes;
    int nlevels = 0;
    if (preconditioner == 1) {
      extract_CS_Jacoby_Preconditioner(K.c, M1, n);
    } else {
      ASSERT_EQ(extract_CS_ICHOL_Preconditioner_ICT_MT(K.c, M1, M2, T), 0);
      extract_lower_triangular_matrix_dependencies(M1, levels, sizes, nlevels);
    }
    std::vector<double> x(zeros), r(b.size()), z(b.size()), p(b.size()), q(b.size(), 0.0);
    dl_gaxpy_MT(K.c, x.data(), q.data(), T);
    dl_add_scaled_vectors_MT(b.data(), q.data(), r.data(), n, T, 1, -1);
    double rhoprev = 0;
    for (uint64_t i = 0; i < cgmaxiterations; ++i) {
      if (preconditioner == 1) {
        std::fill(z.begin(), z.end(), 0.0);
        dl_gaxpy_MT(M1, r.data(), z.data(), T);
      } else {
        dl_triangular_matrix_system_solve_MT(M1, M2, r.data(), z.data(), n, levels, sizes, nlevels, T, 1);
      }
      const double rho = dl_inner_vector_product_MT(r.data(), z.data(), 1, 1, n, T);
      if (i == 0)
        dl_vector_cpy_MT(z.data(), p.data(), 1, uint64_t(n), T);
      else
        dl_add_scaled_vectors_MT(p.data(), z.data(), p.data(), n, T, rho / rhoprev, 1);
      std::fill(q.begin(), q.end(), 0.0);
      dl_gaxpy_MT(K.c, p.data(), q.data(), T);
      const double alpha = rho / dl_inner_vector_product_MT(p.data(), q.data(), 1, 1, n, T);
      dl_add_scaled_vectors_MT(x.data(), p.data(), x.data(), n, T, 1, alpha);
      dl_add_scaled_vectors_MT(r.data(), q.data(), r.data(), n, T, 1, -alpha);
      rhoprev = rho;
    }
    EXPECT_EQ(twin, x);
    if (M2 != M1) cs_dl_spfree(M2);
    cs_dl_spfree(M1);
  }
}

// The same for the bi-conjugate twin on four workers, with Jacobi (preconditioned in the pass
// that updates the residuals) and SSOR (both preconditioner products and both system products
// in a pass each).
TEST_F(SolversMT, BiconjugateGradientTwinIsTheKernelRecurrence) {
  Triplet t(0);
  std::vector<double> b;
  grid_system(t, b, 300, 140);
  const int n = int(b.size());
  const int T = 4;
  ASSERT_EQ(get_required_threads(uint64_t(n), T), T);
  cgerrorexitcondition = 0;
  cgmaxiterations = 15;
  cgsolvertype = 2;
  for (int preconditioner : {1, 2}) {
    SCOPED_TRACE(preconditioner);
    cgsolverpreconditionertype = preconditioner;
    std::vector<double> twin;
    const std::vector<double> zeros(b.size(), 0.0);
    conjugate_gradient_iterative_solvers_wrapper(t.t, b.data(), twin, zeros.data(), T);
    // The solver left the triplet exchanged: compressed now it gives the system read by rows,
    // exchanged back its transpose.
    Compressed K(cs_dl_compress(t.t));
    std::swap(t.t->i, t.t->p);
    Compressed Kt(cs_dl_compress(t.t));
    cs_dl *M1 = nullptr, *M2 = nullptr;
    if (preconditioner == 1) {
      extract_CS_Jacoby_Preconditioner(K.c, M1, n);
      M2 = M1;
    } else {
      extract_CS_SSOR_Preconditioner(K.c, M1, M2, n);
    }
    const size_t size = b.size();
    std::vector<double> x(zeros), r(size), rt(size), z(size), zt(size), p(size), pt(size), q(size, 0.0), qt(size);
    dl_gaxpy_MT(K.c, x.data(), q.data(), T);
    dl_add_scaled_vectors_MT(b.data(), q.data(), r.data(), n, T, 1, -1);
    rt = r;
    auto product = [&](const cs_dl* A, const std::vector<double>& u, std::vector<double>& v) {
      std::fill(v.begin(), v.end(), 0.0);
      dl_gaxpy_MT(A, u.data(), v.data(), T);
    };
    double rhoprev = 0;
    for (uint64_t i = 0; i < cgmaxiterations; ++i) {
      product(M1, r, z);
      product(M2, rt, zt);
      const double rho = dl_inner_vector_product_MT(z.data(), rt.data(), 1, 1, n, T);
      if (i == 0) {
        p = z;
        pt = zt;
      } else {
        dl_add_scaled_vectors_MT(p.data(), z.data(), p.data(), n, T, rho / rhoprev, 1);
        dl_add_scaled_vectors_MT(pt.data(), zt.data(), pt.data(), n, T, rho / rhoprev, 1);
      }
      product(K.c, p, q);
      product(Kt.c, pt, qt);
      const double alpha = rho / dl_inner_vector_product_MT(pt.data(), q.data(), 1, 1, n, T);
      dl_add_scaled_vectors_MT(x.data(), p.data(), x.data(), n, T, 1, alpha);
      dl_add_scaled_vectors_MT(r.data(), q.data(), r.data(), n, T, 1, -alpha);
      dl_add_scaled_vectors_MT(rt.data(), qt.data(), rt.data(), n, T, 1, -alpha);
      rhoprev = rho;
    }
    EXPECT_EQ(twin, x);
    if (M2 != M1) cs_dl_spfree(M2);
    cs_dl_spfree(M1);
  }
}

}  // namespace
