#include "placement/solvers/sparse_kernels.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "placement/solvers/kernels_mt.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/cxsparse_library.h"

namespace {

long first_entry(const cs_dl* T, long i, long j) {
  if (!T || T->nz < 0) return -1;
  for (long k = 0; k < T->nz; ++k)
    if (T->i[k] == i && T->p[k] == j) return k;
  return -1;
}

}  // namespace

int cs_dl_mod_entry(cs_dl* T, long i, long j, double v) {
  const long k = first_entry(T, i, j);
  if (k < 0) return 0;
  T->x[k] = v;
  return 1;
}

int cs_dl_add_entry(cs_dl* T, long i, long j, double v) {
  if (!T) return 0;
  const long k = first_entry(T, i, j);
  if (k >= 0) {
    T->x[k] += v;
    return 1;
  }
  cxsparse::entry(T, i, j, v);
  return 0;
}

int cs_dl_get_entry(const cs_dl* T, long i, long j, double& v) {
  const long k = first_entry(T, i, j);
  if (k < 0) return 0;
  v = T->x[k];
  return 1;
}

int dl_gaxpy(const cs_dl* A, const double* x, double* y) {
  if (!A || A->nz != -1 || !x || !y) {
    print_error("ERROR: Amatrix in non-CSR format\n");
    return 1;
  }
  const long* p = A->p;
  const long* c = A->i;
  const double* v = A->x;
  for (long r = 0; r < A->n; ++r) {
    double s = y[r];
    for (long k = p[r]; k < p[r + 1]; ++k) s += v[k] * x[c[k]];
    y[r] = s;
  }
  return 0;
}

RowMatrix::RowMatrix(const cs_dl* A)
    : n(A->n), rows_(A->p, A->p + A->n + 1), values_(A->x, A->x + A->p[A->n]) {
  columns_.reserve(values_.size());
  for (long k = 0; k < A->p[A->n]; ++k) columns_.push_back(int32_t(A->i[k]));
  bind();
}

namespace {

// The transpose of an m x n matrix (p, i, x read by columns as CXSparse stores them) read by rows,
// ascending column within a row, as cs_dl_transpose orders it.
template <class Index>
void transpose_into(long m, long n, const long* p, const Index* i, const double* x, std::vector<long>& rows,
                    std::vector<int32_t>& columns, std::vector<double>& values) {
  const long entries = p[n];
  rows.assign(size_t(m) + 1, 0);
  columns.resize(size_t(entries));
  values.resize(size_t(entries));
  for (long k = 0; k < entries; ++k) ++rows[size_t(i[k]) + 1];
  for (long r = 0; r < m; ++r) rows[size_t(r) + 1] += rows[size_t(r)];
  std::vector<long> next(rows.begin(), rows.end() - 1);
  for (long c = 0; c < n; ++c)
    for (long k = p[c]; k < p[c + 1]; ++k) {
      const long q = next[size_t(i[k])]++;
      columns[size_t(q)] = int32_t(c);
      values[size_t(q)] = x[k];
    }
}

}  // namespace

void RowMatrix::bind() {
  p = rows_.data();
  i = columns_.data();
  x = values_.data();
}

RowMatrix::RowMatrix(const cs_dl* A, Transposed) : n(A->m) {
  transpose_into(A->m, A->n, A->p, A->i, A->x, rows_, columns_, values_);
  bind();
}

RowMatrix::RowMatrix(const RowMatrix& A, Transposed) : n(A.n) {
  transpose_into(A.n, A.n, A.p, A.i, A.x, rows_, columns_, values_);
  bind();
}

RowMatrix::RowMatrix(long order, std::vector<long>&& rows, std::vector<int32_t>&& columns,
                     std::vector<double>&& values)
    : n(order), rows_(std::move(rows)), columns_(std::move(columns)), values_(std::move(values)) {
  bind();
}

int dl_add_scaled_vectors(const double* x, const double* y, double* z, int n, double a, double b) {
  if (!x || !y) {
    print_error("ERROR: Unallocated input vector\n");
    return 1;
  }
  for (int i = 0; i < n; ++i) z[i] = a * x[i] + b * y[i];
  return 0;
}

double dl_inner_vector_product(const double* x, const double* y, int a, int b, int n) {
  if (!x || !y) {
    print_error("ERROR: Unallocated input vector\n");
    return 0;
  }
  const double fa = a, fb = b;
  double s = 0;
  for (int i = 0; i < n; ++i) s += (fa * x[i]) * (fb * y[i]);
  return s;
}

double dl_vector_norm2(const double* x, uint64_t n) {
  if (!x) {
    print_error("ERROR: Unallocated input vector\n");
    return 0;
  }
  double s = 0;
  for (uint64_t i = 0; i < n; ++i) s += x[i] * x[i];
  return std::sqrt(s);
}

int dl_vector_cpy(const double* x, double* y, int a, uint64_t n) {
  if (!x || !y) {
    print_error("ERROR: Unallocated source or destination vector\n");
    return 1;
  }
  const double fa = a;
  for (uint64_t i = 0; i < n; ++i) y[i] = fa * x[i];
  return 0;
}

double mult_dl_vectors(const double* x, const double* y, uint64_t n) {
  double s = 0;
  for (uint64_t i = 0; i < n; ++i) s += x[i] * y[i];
  return s;
}

void copy_dl_vector(const double* x, double* y, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) y[i] = x[i];
}

double* mult_dl_vectors_elements(const double* x, const double* y, double*& z, uint64_t n) {
  if (!z) z = new double[n];
  for (uint64_t i = 0; i < n; ++i) z[i] = x[i] * y[i];
  return z;
}

double* add_dl_vectors_elements(const double* x, const double* y, double*& z, uint64_t n, int op) {
  if (!z) z = new double[n];
  if (op == 1)
    for (uint64_t i = 0; i < n; ++i) z[i] = x[i] + y[i];
  else if (op == 0)
    for (uint64_t i = 0; i < n; ++i) z[i] = x[i] - y[i];
  return z;
}

void dump_dl_vector(const double* x, uint64_t n) {
  printf("Dumping Vector:\n");
  for (uint64_t i = 0; i < n; ++i) printf("%lu: %f\n", (unsigned long)i, x[i]);
}

double norm2_dl_vector(const double* x, uint64_t n) {
  // The threaded norm's grain: below 10000 entries per thread a team costs more than it saves
  // (and the solvers call this every iteration on systems of any size).
  return dl_vector_norm2_MT(x, n, maxthreads);
}

int int_qsort_compare_function(const void* a, const void* b) {
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

int ul_qsort_compare_function(const void* a, const void* b) {
  const uint64_t x = *static_cast<const uint64_t*>(a), y = *static_cast<const uint64_t*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int double_qsort_compare_function(const void* a, const void* b) {
  const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}
