// The sparse LU solver library, opened the first time one of its functions is called rather
// than when the program starts: a timing or script session that never factorises a matrix does
// not map it and the numerical libraries it brings (BLAS, LAPACK, the Fortran runtime, the
// graph partitioner), about 2.4 MB of a process that starts at 15.
//
// The functions below are the library's own of the same names without the umfpack_ prefix,
// with its declarations' types. When the library cannot be opened (or lacks a function) each
// call prints an ERROR saying why and returns UMFPACK_ERROR_internal_error; defaults and the
// free functions then do nothing (the callers stop at the first failed status).
#pragma once

#include <umfpack.h>

namespace sparse_lu {

using index = SuiteSparse_long;

void dl_defaults(double Control[UMFPACK_CONTROL]);
index dl_triplet_to_col(index n_row, index n_col, index nz, const index Ti[], const index Tj[], const double Tx[],
                        index Ap[], index Ai[], double Ax[], index Map[]);
index dl_symbolic(index n_row, index n_col, const index Ap[], const index Ai[], const double Ax[], void** Symbolic,
                  const double Control[UMFPACK_CONTROL], double Info[UMFPACK_INFO]);
index dl_numeric(const index Ap[], const index Ai[], const double Ax[], void* Symbolic, void** Numeric,
                 const double Control[UMFPACK_CONTROL], double Info[UMFPACK_INFO]);
index dl_solve(index sys, const index Ap[], const index Ai[], const double Ax[], double X[], const double B[],
               void* Numeric, const double Control[UMFPACK_CONTROL], double Info[UMFPACK_INFO]);
index dl_wsolve(index sys, const index Ap[], const index Ai[], const double Ax[], double X[], const double B[],
                void* Numeric, const double Control[UMFPACK_CONTROL], double Info[UMFPACK_INFO], index Wi[], double W[]);
void dl_free_symbolic(void** Symbolic);
void dl_free_numeric(void** Numeric);

// Whether a call has opened the library (for the tests: nothing opens it before a call).
bool loaded();

}  // namespace sparse_lu
