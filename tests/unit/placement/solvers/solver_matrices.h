// Small matrices for the solver tests, as CXSparse triplets or compressed matrices, and the
// reference solve by CXSparse's Cholesky.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../netlist/netlist_test_util.h"
#include "cs.h"

struct Triplet {
  cs_dl* t;
  explicit Triplet(long n) : t(cs_dl_spalloc(n, n, 1, 1, 1)) {}
  ~Triplet() { cs_dl_spfree(t); }
  void add(long i, long j, double v) { cs_dl_entry(t, i, j, v); }
  // Both halves of an off-diagonal value.
  void sym(long i, long j, double v) {
    add(i, j, v);
    if (i != j) add(j, i, v);
  }
};

// Owns a compressed matrix.
struct Compressed {
  cs_dl* c;
  explicit Compressed(cs_dl* m) : c(m) {}
  ~Compressed() { cs_dl_spfree(c); }
};

inline cs_dl* compressed_from_rows(const std::vector<std::vector<double>>& rows) {
  Triplet t(long(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j)
      if (rows[i][j] != 0) t.add(long(i), long(j), rows[i][j]);
  return cs_dl_compress(t.t);
}

// A placement-like system: an nx x ny grid of objects joined to their neighbours with weights
// that vary, every one anchored to a fixed point by a small weight (so positive definite), the
// border ones more strongly. Right-hand side from the anchors.
inline void grid_system(Triplet& A, std::vector<double>& b, long nx, long ny) {
  const long n = nx * ny;
  b.assign(size_t(n), 0.0);
  std::vector<double> diag(size_t(n), 0.0);
  auto edge = [&](long i, long j, double w) {
    A.sym(i, j, -w);
    diag[size_t(i)] += w;
    diag[size_t(j)] += w;
  };
  for (long y = 0; y < ny; ++y)
    for (long x = 0; x < nx; ++x) {
      const long i = y * nx + x;
      if (x + 1 < nx) edge(i, i + 1, 1.0 + 0.1 * double((i * 7) % 5));
      if (y + 1 < ny) edge(i, i + nx, 0.5 + 0.1 * double((i * 3) % 4));
      const bool border = x == 0 || y == 0 || x == nx - 1 || y == ny - 1;
      const double w = border ? 2.0 : 0.01;
      diag[size_t(i)] += w;
      b[size_t(i)] = w * (border ? 10.0 * double(x) + 3.0 * double(y) : 50.0);
    }
  for (long i = 0; i < n; ++i) A.add(i, i, diag[size_t(i)]);
}

// A chain of n objects, neighbours joined by weight 1, every one anchored by 0.05 at 50 and the
// two ends by 1 more at 0 and 100: every diagonal is 2.05, so the Jacobi-scaled system stays
// symmetric (what the Nesterov solver's objective assumes).
inline void chain_system(Triplet& A, std::vector<double>& b, long n) {
  b.assign(size_t(n), 0.05 * 50);
  for (long i = 0; i + 1 < n; ++i) A.sym(i, i + 1, -1.0);
  for (long i = 0; i < n; ++i) A.add(i, i, 2.05);
  b[size_t(n) - 1] += 100;
}

// x of A x = b by CXSparse's sparse Cholesky (A a triplet).
inline std::vector<double> reference_solution(const cs_dl* A, const std::vector<double>& b) {
  cs_dl* c = cs_dl_compress(A);
  cs_dl_dupl(c);
  std::vector<double> x(b);
  EXPECT_EQ(cs_dl_cholsol(1, c, x.data()), 1);
  cs_dl_spfree(c);
  return x;
}

inline double max_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return a.size() == b.size() ? d : 1e300;
}
