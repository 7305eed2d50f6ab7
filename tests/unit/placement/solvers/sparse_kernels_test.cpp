// The entry operations, the guarded and unguarded vector kernels and the comparators.
#include "placement/solvers/sparse_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <algorithm>
#include <vector>

#include "shell/shell_state.h"
#include "solver_matrices.h"

namespace {

TEST(SparseKernels, EntryOperationsTouchTheFirstEntryAtAPosition) {
  Triplet t(6);
  double v = -7;
  EXPECT_EQ(cs_dl_mod_entry(t.t, 2, 5, 1.0), 0);
  EXPECT_EQ(t.t->nz, 0);
  EXPECT_EQ(cs_dl_get_entry(t.t, 2, 5, v), 0);
  EXPECT_EQ(v, -7);
  EXPECT_EQ(cs_dl_add_entry(t.t, 2, 5, 1.5), 0);
  EXPECT_EQ(t.t->nz, 1);
  EXPECT_EQ(cs_dl_add_entry(t.t, 2, 5, 1.0), 1);
  EXPECT_EQ(cs_dl_get_entry(t.t, 2, 5, v), 1);
  EXPECT_EQ(v, 2.5);
  t.add(2, 5, 10.0);  // a second entry at the same position: only the first changes
  EXPECT_EQ(cs_dl_add_entry(t.t, 2, 5, 1.0), 1);
  EXPECT_EQ(cs_dl_mod_entry(t.t, 2, 5, 4.0), 1);
  EXPECT_EQ(t.t->x[0], 4.0);
  EXPECT_EQ(t.t->x[1], 10.0);
  EXPECT_EQ(cs_dl_add_entry(nullptr, 0, 0, 1.0), 0);
  EXPECT_EQ(cs_dl_get_entry(nullptr, 0, 0, v), 0);
}

TEST(SparseKernels, GaxpyReadsRowsAccumulatesAndRefusesATriplet) {
  // Rows (1 2) and (0 3): compressed as usual and read by rows, the transpose.
  Triplet t(2);
  t.add(0, 0, 1);
  t.add(0, 1, 2);
  t.add(1, 1, 3);
  Compressed ordinary(cs_dl_compress(t.t));
  const double x[2] = {1, 1};
  double y[2] = {0, 0};
  EXPECT_EQ(dl_gaxpy(ordinary.c, x, y), 0);
  EXPECT_EQ(y[0], 1);
  EXPECT_EQ(y[1], 5);
  EXPECT_EQ(dl_gaxpy(ordinary.c, x, y), 0);  // accumulates
  EXPECT_EQ(y[1], 10);
  std::swap(t.t->i, t.t->p);
  Compressed exchanged(cs_dl_compress(t.t));
  y[0] = y[1] = 0;
  dl_gaxpy(exchanged.c, x, y);
  EXPECT_EQ(y[0], 3);
  EXPECT_EQ(y[1], 3);
  int result = 0;
  const std::string out = captured([&] { result = dl_gaxpy(t.t, x, y); });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(contains(out, "ERROR: Amatrix in non-CSR format")) << out;
  EXPECT_EQ(y[0], 3);
}

TEST(SparseKernels, GuardedKernelsReportMissingVectors) {
  const double x[3] = {1, -2, 2};
  double z[3] = {0, 0, 0};
  EXPECT_EQ(dl_inner_vector_product(x, x, -1, 1, 3), -9.0);
  EXPECT_EQ(dl_vector_norm2(x, 3), 3.0);
  EXPECT_EQ(dl_inner_vector_product(x, x, 1, 1, 0), 0.0);
  EXPECT_EQ(dl_vector_norm2(x, 0), 0.0);
  EXPECT_EQ(dl_add_scaled_vectors(x, x, z, 3, 2.0, -0.5), 0);
  EXPECT_EQ(z[1], -3.0);
  EXPECT_EQ(dl_vector_cpy(x, z, -1, 3), 0);
  EXPECT_EQ(z[2], -2.0);
  struct Case {
    std::function<double()> call;
    double failure;
    const char* text;
  };
  const Case cases[] = {
      {[&] { return double(dl_add_scaled_vectors(nullptr, x, z, 3, 1, 1)); }, 1, "ERROR: Unallocated input vector"},
      {[&] { return dl_inner_vector_product(x, nullptr, 1, 1, 3); }, 0, "ERROR: Unallocated input vector"},
      {[&] { return dl_vector_norm2(nullptr, 3); }, 0, "ERROR: Unallocated input vector"},
      {[&] { return double(dl_vector_cpy(x, nullptr, 1, 3)); }, 1, "ERROR: Unallocated source or destination vector"},
  };
  for (const Case& c : cases) {
    double result = -1;
    const std::string out = captured([&] { result = c.call(); });
    EXPECT_EQ(result, c.failure) << c.text;
    EXPECT_TRUE(contains(out, c.text)) << out;
  }
}

// The transposed compact form holds exactly the compact form of cs_dl_transpose: the same row
// starts, and each row's entries in the same order (the forward substitution adds them in it).
TEST(SparseKernels, TransposedRowMatrixIsTheCompactTranspose) {
  struct Entry {
    long i, j;
    double v;
  };
  struct Case {
    const char* name;
    long m, n;
    std::vector<Entry> entries;
  };
  const Case cases[] = {
      {"empty", 0, 0, {}},
      {"no entries", 3, 3, {}},
      // A factor as the incomplete Cholesky leaves it: each column's diagonal first.
      {"lower factor", 4, 4, {{0, 0, 2}, {2, 0, -1}, {3, 0, 0.5}, {1, 1, 3}, {3, 1, -2}, {2, 2, 1}, {3, 3, 4}}},
      // Rectangular, with an empty row, an empty column and a column whose rows are out of order.
      {"rectangular", 3, 5, {{2, 0, 1}, {0, 0, 2}, {2, 3, -3}, {0, 4, 5}, {2, 4, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cs_dl* t = cs_dl_spalloc(c.m, c.n, 1, 1, 1);
    for (const Entry& e : c.entries) cs_dl_entry(t, e.i, e.j, e.v);
    cs_dl* A = cs_dl_compress(t);
    cs_dl* At = cs_dl_transpose(A, 1);
    const RowMatrix want(At), got(A, RowMatrix::Transposed{});
    ASSERT_EQ(got.n, want.n);
    const long entries = want.p[want.n];
    EXPECT_EQ(std::vector<long>(got.p, got.p + got.n + 1), std::vector<long>(want.p, want.p + want.n + 1));
    EXPECT_EQ(std::vector<int32_t>(got.i, got.i + entries), std::vector<int32_t>(want.i, want.i + entries));
    EXPECT_EQ(std::vector<double>(got.x, got.x + entries), std::vector<double>(want.x, want.x + entries));
    cs_dl_spfree(At);
    cs_dl_spfree(A);
    cs_dl_spfree(t);
  }
}

TEST(SparseKernels, UnguardedOperations) {
  const double x[2] = {1.5, -2}, y[2] = {2, 3};
  EXPECT_EQ(mult_dl_vectors(x, y, 2), -3.0);
  double* z = nullptr;
  mult_dl_vectors_elements(x, y, z, 2);
  EXPECT_EQ(z[1], -6.0);
  add_dl_vectors_elements(x, y, z, 2, 0);
  EXPECT_EQ(z[0], -0.5);
  add_dl_vectors_elements(x, y, z, 2, 2);  // unknown operation: unchanged
  EXPECT_EQ(z[0], -0.5);
  delete[] z;
  EXPECT_EQ(captured([&] { dump_dl_vector(x, 2); }), "Dumping Vector:\n0: 1.500000\n1: -2.000000\n");
}

TEST(SparseKernels, ParallelNormIsTheSameInEveryRun) {
  std::vector<double> v(1000003);
  for (size_t i = 0; i < v.size(); ++i) v[i] = std::sin(double(i)) * 1e3 + 1e-3 * double(i % 17);
  const int saved = maxthreads;
  maxthreads = 1;
  const double one = norm2_dl_vector(v.data(), v.size());
  EXPECT_NEAR(one, dl_vector_norm2(v.data(), v.size()), 1e-9 * one);
  maxthreads = 7;
  const double first = norm2_dl_vector(v.data(), v.size());
  for (int run = 0; run < 20; ++run) ASSERT_EQ(norm2_dl_vector(v.data(), v.size()), first);
  EXPECT_EQ(first, one);  // the thread count does not reach the bits
  // Below the grain of two workers: the serial sum.
  EXPECT_EQ(norm2_dl_vector(v.data(), 19999), dl_vector_norm2(v.data(), 19999));
  EXPECT_EQ(norm2_dl_vector(v.data(), 0), 0.0);
  maxthreads = saved;
}

TEST(SparseKernels, Comparators) {
  const uint64_t a = 1, b = (uint64_t(1) << 32) + 1, c = 5, d = uint64_t(1) << 40;
  EXPECT_LT(ul_qsort_compare_function(&a, &b), 0);
  EXPECT_LT(ul_qsort_compare_function(&c, &d), 0);
  EXPECT_GT(ul_qsort_compare_function(&d, &c), 0);
  std::vector<double> values = {3.5, 0.0, 1e-300, 2.0, 1e10};
  std::vector<uint64_t> bits(values.size());
  std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
  qsort(bits.data(), bits.size(), sizeof(uint64_t), ul_qsort_compare_function);
  std::memcpy(values.data(), bits.data(), values.size() * sizeof(double));
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  const double one = 1.0, nan = std::nan("");
  EXPECT_EQ(double_qsort_compare_function(&one, &nan), 0);
  EXPECT_EQ(double_qsort_compare_function(&nan, &one), 0);
  const int i3 = 3, i7 = 7;
  EXPECT_LT(int_qsort_compare_function(&i3, &i7), 0);
}

}  // namespace
