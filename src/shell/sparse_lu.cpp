#include "shell/sparse_lu.h"

#include "shell/library_on_first_use.h"

// The library's file name as the build found it (its SONAME), set by the build for this file.
#ifndef TALVO_UMFPACK_SONAME
#error "TALVO_UMFPACK_SONAME: the build gives the sparse LU library's SONAME"
#endif

namespace sparse_lu {
namespace {

// The library's functions, looked up once; a missing one stays null.
struct functions {
  decltype(&::umfpack_dl_defaults) defaults = nullptr;
  decltype(&::umfpack_dl_triplet_to_col) triplet_to_col = nullptr;
  decltype(&::umfpack_dl_symbolic) symbolic = nullptr;
  decltype(&::umfpack_dl_numeric) numeric = nullptr;
  decltype(&::umfpack_dl_solve) solve = nullptr;
  decltype(&::umfpack_dl_wsolve) wsolve = nullptr;
  decltype(&::umfpack_dl_free_symbolic) free_symbolic = nullptr;
  decltype(&::umfpack_dl_free_numeric) free_numeric = nullptr;
};

// A local static: made at its first use, whatever the order in which the program's files start.
LibraryOnFirstUse& shared() {
  static LibraryOnFirstUse library(TALVO_UMFPACK_SONAME, "the sparse LU library", RTLD_NOW);
  return library;
}
functions f;

const functions& library() {
  shared().open([](LibraryOnFirstUse& lib) {
    lib.find("umfpack_dl_defaults", f.defaults);
    lib.find("umfpack_dl_triplet_to_col", f.triplet_to_col);
    lib.find("umfpack_dl_symbolic", f.symbolic);
    lib.find("umfpack_dl_numeric", f.numeric);
    lib.find("umfpack_dl_solve", f.solve);
    lib.find("umfpack_dl_wsolve", f.wsolve);
    lib.find("umfpack_dl_free_symbolic", f.free_symbolic);
    lib.find("umfpack_dl_free_numeric", f.free_numeric);
  }, false);
  return f;
}

// The function, or null after an ERROR that says why it is missing.
template <typename F>
F usable(F fn) {
  if (!fn) shared().report_missing();
  return fn;
}

}  // namespace

void dl_defaults(double Control[UMFPACK_CONTROL]) {
  if (auto fn = usable(library().defaults)) fn(Control);
}

index dl_triplet_to_col(index n_row, index n_col, index nz, const index Ti[], const index Tj[], const double Tx[],
                        index Ap[], index Ai[], double Ax[], index Map[]) {
  auto fn = usable(library().triplet_to_col);
  return fn ? fn(n_row, n_col, nz, Ti, Tj, Tx, Ap, Ai, Ax, Map) : UMFPACK_ERROR_internal_error;
}

index dl_symbolic(index n_row, index n_col, const index Ap[], const index Ai[], const double Ax[], void** Symbolic,
                  const double Control[UMFPACK_CONTROL], double Info[UMFPACK_INFO]) {
  auto fn = usable(library().symbolic);
  return fn ? fn(n_row, n_col, Ap, Ai, Ax, Symbolic, Control, Info) : UMFPACK_ERROR_internal_error;
}

index dl_numeric(const index Ap[], const index Ai[], const double Ax[], void* Symbolic, void** Numeric,
                 const double Control[UMFPACK_CONTROL], double Info[UMFPACK_INFO]) {
  auto fn = usable(library().numeric);
  return fn ? fn(Ap, Ai, Ax, Symbolic, Numeric, Control, Info) : UMFPACK_ERROR_internal_error;
}

index dl_solve(index sys, const index Ap[], const index Ai[], const double Ax[], double X[], const double B[],
               void* Numeric, const double Control[UMFPACK_CONTROL], double Info[UMFPACK_INFO]) {
  auto fn = usable(library().solve);
  return fn ? fn(sys, Ap, Ai, Ax, X, B, Numeric, Control, Info) : UMFPACK_ERROR_internal_error;
}

index dl_wsolve(index sys, const index Ap[], const index Ai[], const double Ax[], double X[], const double B[],
                void* Numeric, const double Control[UMFPACK_CONTROL], double Info[UMFPACK_INFO], index Wi[], double W[]) {
  auto fn = usable(library().wsolve);
  return fn ? fn(sys, Ap, Ai, Ax, X, B, Numeric, Control, Info, Wi, W) : UMFPACK_ERROR_internal_error;
}

void dl_free_symbolic(void** Symbolic) {
  // Nothing was made without the library: nothing to free, nothing to say.
  if (auto fn = library().free_symbolic) fn(Symbolic);
}

void dl_free_numeric(void** Numeric) {
  if (auto fn = library().free_numeric) fn(Numeric);
}

bool loaded() { return shared().opened(); }

}  // namespace sparse_lu
