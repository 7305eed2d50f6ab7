// CXSparse, opened the first time one of its functions is called rather than when the program
// starts: only the placement's solvers and the transient simulator of RC nets use it, so a timing
// session does not map it.
//
// The functions below are CXSparse's cs_dl_ functions of the same names without the prefix, with
// its declarations' types. When the library cannot be opened (or lacks a function) the first call
// prints an ERROR saying why; the functions that make something then give null, the others 0 (the
// library's own failure), and the free functions do nothing (nothing was made). Freeing null does
// not open the library.
#pragma once

#include "cs.h"

namespace cxsparse {

cs_dl* add(const cs_dl* A, const cs_dl* B, double alpha, double beta);
cs_long_t dupl(cs_dl* A);
cs_long_t entry(cs_dl* T, cs_long_t i, cs_long_t j, double x);
cs_long_t gaxpy(const cs_dl* A, const double* x, double* y);
cs_dl* multiply(const cs_dl* A, const cs_dl* B);
cs_dl* transpose(const cs_dl* A, cs_long_t values);
cs_dl* compress(const cs_dl* T);
cs_long_t print(const cs_dl* A, cs_long_t brief);
cs_dl* spalloc(cs_long_t m, cs_long_t n, cs_long_t nzmax, cs_long_t values, cs_long_t triplet);
cs_dl* spfree(cs_dl* A);
cs_long_t sprealloc(cs_dl* A, cs_long_t nzmax);
cs_dln* chol(const cs_dl* A, const cs_dls* S);
cs_long_t ipvec(const cs_long_t* p, const double* b, double* x, cs_long_t n);
cs_long_t lsolve(const cs_dl* L, double* x);
cs_long_t ltsolve(const cs_dl* L, double* x);
cs_dln* lu(const cs_dl* A, const cs_dls* S, double tol);
cs_long_t pvec(const cs_long_t* p, const double* b, double* x, cs_long_t n);
cs_dls* schol(cs_long_t order, const cs_dl* A);
cs_dls* sqr(cs_long_t order, const cs_dl* A, cs_long_t qr);
cs_long_t usolve(const cs_dl* U, double* x);
cs_dls* sfree(cs_dls* S);
cs_dln* nfree(cs_dln* N);

// Whether a call has opened the library (for the tests: nothing opens it before a call).
bool loaded();

}  // namespace cxsparse
