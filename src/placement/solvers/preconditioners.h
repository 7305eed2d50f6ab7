// Preconditioners of the iterative solvers, built from a compressed (nz = -1) square matrix, and
// the triangular solves that apply an incomplete Cholesky factor.
// - get_QP_matrix_preconditioner: the Jacobi scaling of the Nesterov solve, diag(1/a_jj) as a
//   matrix and as a vector.
// - Jacobi, SSOR approximate inverse (relaxation 1: M = K Kt, K = S (I - L Dinv), S = Dinv^1/2)
//   and incomplete Cholesky with threshold dropping (ICT), chosen by cgsolverpreconditionertype.
// - The pieces they are made of, and forward/backward substitution read by rows (as dl_gaxpy).
// Output references must be null on entry where an "occupied" error exists; the caller owns
// what is returned (cs_dl_spfree). Constructions return 0 on success, 1 after their ERROR line.
// ICT factor pair: L with every column's diagonal first then its kept rows ascending, and
// Lt = L transposed (each column's diagonal last). A pivot that is not positive (zero, negative
// or not a number) fails the factorisation: 1, both references left null.
#pragma once

#include <memory>
#include <vector>

#include "cs.h"
#include "placement/solvers/sparse_kernels.h"

void get_QP_matrix_preconditioner(const cs_dl* A, cs_dl*& M, std::vector<double>& d, long n);
int extract_CS_Jacoby_Preconditioner(const cs_dl* A, cs_dl*& M, long n);
int extract_lower_triangular_matrix(const cs_dl* A, cs_dl*& L, long n);
int extract_lower_triangular_matrix_with_main_diagonal(const cs_dl* A, cs_dl*& L, long n);
int extract_identity_matrix(cs_dl*& I, long n);
int diagonal_matrix_sqrt(const cs_dl* D, cs_dl*& S, long n);
int extract_CS_SSOR_Preconditioner(const cs_dl* A, cs_dl*& M1, cs_dl*& M2, long n);
int extract_CS_ICHOL_Preconditioner_ICT(const cs_dl* A, cs_dl*& L, cs_dl*& Lt);
// The factor L alone, for a caller that reads Lt in another form (RowMatrix::Transposed).
int extract_CS_ICHOL_Preconditioner_ICT(const cs_dl* A, cs_dl*& L);
// The factor as the solves read it: R1 = L read by rows as RowMatrix(L) reads it (each column's
// diagonal first), R2 = RowMatrix(L, Transposed) (each row of L, diagonal last); both made from
// the factorisation's own arrays, with no compressed copy. Left as they were on failure.
int extract_CS_ICHOL_Preconditioner_ICT(const cs_dl* A, std::unique_ptr<RowMatrix>& R1,
                                        std::unique_ptr<RowMatrix>& R2);

// The left-looking ICT of the lower triangle B (diagonal included) with the given column norms;
// shared by the serial and the multi-threaded constructions, which differ only in the norm pass.
// Its work storage stays with the calling thread for the next call (72 bytes per column, 12
// per entry of the largest factor yet, and the blocks that hold the columns filed under later
// rows). Requires n < 2^31.
int ichol_ict_factor(const cs_dl* B, const double* norms, double droptol, cs_dl*& L);
// The same factor in the two row forms of the ICT extraction above.
int ichol_ict_factor(const cs_dl* B, const double* norms, double droptol, std::unique_ptr<RowMatrix>& R1,
                     std::unique_ptr<RowMatrix>& R2);
// The pair's Lt from its L (null when failed is set): the two-factor forms return failed. L is
// read here, so the factorisation must have run before the call (not as an argument of it).
int ichol_with_transpose(int failed, const cs_dl* L, cs_dl*& Lt);
// Room the factor starts with for a lower triangle of nnz entries and order n, and the room after
// one growth step: nnz + max(0.1 nnz, n), capacity + max(0.1 capacity, n), truncated.
long ichol_initial_capacity(long nnz, long n);
long ichol_grown_capacity(long capacity, long n);

// x[r] = (x[r] - sum of the row's other entries times x) / its diagonal; the diagonal is the
// last entry of the segment (forward) or the first (backward). M: cs_dl or RowMatrix.
template <class M>
inline void substitute_row(const M* A, double* x, long r, bool diagonal_last) {
  const long first = long(A->p[r]), end = long(A->p[r + 1]);
  const long d = diagonal_last ? end - 1 : first;
  const long from = diagonal_last ? first : first + 1, to = diagonal_last ? end - 1 : end;
  double s = 0;
  for (long k = from; k < to; ++k) s += A->x[k] * x[A->i[k]];
  x[r] = (x[r] - s) / A->x[d];
}

// Every row in turn, first to last, diagonal last (Lt: solves L y = b).
template <class M>
void forward_substitute(const M* A, double* x) {
  for (long r = 0; r < long(A->n); ++r) substitute_row(A, x, r, true);
}

// Every row in turn, last to first, diagonal first (L: solves Lt x = y). The rows are read last
// first but each row's entries first to last: the hardware sees no stream, so the entries of a
// row a few rows on are fetched ahead.
template <class M>
void backward_substitute(const M* A, double* x) {
  constexpr long kAhead = 16;
  for (long r = long(A->n) - 1; r >= 0; --r) {
    if (r >= kAhead) {
      const long a = long(A->p[r - kAhead]), b = long(A->p[r - kAhead + 1]);
      for (long k = a; k < b; k += 8) {
        __builtin_prefetch(A->i + k);
        __builtin_prefetch(A->x + k);
      }
      if (b > a) {
        __builtin_prefetch(A->i + b - 1);
        __builtin_prefetch(A->x + b - 1);
      }
    }
    substitute_row(A, x, r, false);
  }
}

// Row reading, diagonal last in each row segment (apply to Lt: solves L y = b). 1 done, 0 when L
// is not compressed or x is missing.
int dl_lsolve(const cs_dl* L, double* x);
// Row reading, diagonal first, last row first (apply to L: solves Lt x = y).
int dl_ltsolve(const cs_dl* U, double* x);
// x = b, then mode 1: forward with the second matrix and backward with the first; other modes
// exchange the two. With (L, Lt) in mode 1: x = (L Lt)^-1 b.
void dl_triangular_matrix_system_solve(const cs_dl* first, const cs_dl* second, const double* b, double* x, int n,
                                       int mode);
