// The small numerical operations the iterative solvers are built from.
// - Entry operations on CXSparse triplets (our own, despite the prefix): modify, add to, read the
//   first entry at a position. (The dense twin gsl_matrix_add_entry lives with the systems.)
// - Guarded kernels (dl_*): test their arguments, print one ERROR line and return the failure
//   value (1, or 0 for a value) when one is missing. dl_gaxpy reads a compressed matrix by rows:
//   segment r of the pointer array is row r, the index array holds columns. A matrix compressed
//   the ordinary way is thereby read as its transpose; the solvers compress their triplet with
//   the row and column arrays exchanged. The error texts call this reading "CSR".
// - Unguarded vector operations that trust their arguments, and the parallel 2-norm.
// - qsort comparators.
// Every sum runs in index (or storage) order, so results do not depend on the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "cs.h"

int cs_dl_mod_entry(cs_dl* T, long i, long j, double v);
int cs_dl_add_entry(cs_dl* T, long i, long j, double v);
int cs_dl_get_entry(const cs_dl* T, long i, long j, double& v);

int dl_gaxpy(const cs_dl* A, const double* x, double* y);

// A compressed matrix, read by rows as dl_gaxpy reads it, with 32-bit column indices: a product
// streams 12 bytes per entry instead of 16, and the solvers' products are bound by memory. The
// entries keep their storage order, so a row's products add in the same order. Members are named
// as in cs_dl, so code written for either reads both. Requires n < 2^31 (the vector kernels
// count in int anyway).
struct RowMatrix {
  explicit RowMatrix(const cs_dl* A);
  // The transpose of A read by rows, entries as cs_dl_transpose orders them (ascending column
  // within a row), made straight from A without a compressed copy in between.
  struct Transposed {};
  RowMatrix(const cs_dl* A, Transposed);
  // The same of a square matrix in this form.
  RowMatrix(const RowMatrix& A, Transposed);
  // Takes the arrays of a matrix already in this form (p: n + 1 row starts).
  RowMatrix(long n, std::vector<long>&& p, std::vector<int32_t>&& i, std::vector<double>&& x);
  RowMatrix(const RowMatrix&) = delete;
  RowMatrix& operator=(const RowMatrix&) = delete;

  long n;
  const long* p;
  const int32_t* i;
  const double* x;

 private:
  // Points p, i and x at the arrays held.
  void bind();
  std::vector<long> rows_;
  std::vector<int32_t> columns_;
  std::vector<double> values_;
};
int dl_add_scaled_vectors(const double* x, const double* y, double* z, int n, double a, double b);
double dl_inner_vector_product(const double* x, const double* y, int a, int b, int n);
double dl_vector_norm2(const double* x, uint64_t n);
int dl_vector_cpy(const double* x, double* y, int a, uint64_t n);

double mult_dl_vectors(const double* x, const double* y, uint64_t n);
void copy_dl_vector(const double* x, double* y, uint64_t n);
// z allocated (new[], n doubles) when null; returned.
double* mult_dl_vectors_elements(const double* x, const double* y, double*& z, uint64_t n);
// op 1 sum, op 0 difference, other values leave z as it is.
double* add_dl_vectors_elements(const double* x, const double* y, double*& z, uint64_t n, int op);
void dump_dl_vector(const double* x, uint64_t n);
// On up to maxthreads threads (at least 10000 entries each) in static blocks; the partial sums
// are added in thread order, so the result is the same in every run with the same thread count.
double norm2_dl_vector(const double* x, uint64_t n);

int int_qsort_compare_function(const void* a, const void* b);
int ul_qsort_compare_function(const void* a, const void* b);
int double_qsort_compare_function(const void* a, const void* b);
