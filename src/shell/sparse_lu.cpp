#include "shell/sparse_lu.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "shell/messages.h"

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
  std::string why;  // why the library or a function is missing
};

template <typename F>
void find(void* library, const char* name, F& f, std::string& why) {
  f = reinterpret_cast<F>(dlsym(library, name));
  if (!f && why.empty()) why = std::string("it has no function ") + name;
}

std::atomic<bool> opened{false};

const functions& library() {
  static functions f;
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept open to the end of the process, as a library the program linked would be.
    void* library = dlopen(TALVO_UMFPACK_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* e = dlerror();
      f.why = e ? e : "it cannot be opened";
      return;
    }
    find(library, "umfpack_dl_defaults", f.defaults, f.why);
    find(library, "umfpack_dl_triplet_to_col", f.triplet_to_col, f.why);
    find(library, "umfpack_dl_symbolic", f.symbolic, f.why);
    find(library, "umfpack_dl_numeric", f.numeric, f.why);
    find(library, "umfpack_dl_solve", f.solve, f.why);
    find(library, "umfpack_dl_wsolve", f.wsolve, f.why);
    find(library, "umfpack_dl_free_symbolic", f.free_symbolic, f.why);
    find(library, "umfpack_dl_free_numeric", f.free_numeric, f.why);
    opened = true;
  });
  return f;
}

// The function, or null after an ERROR that says why it is missing.
template <typename F>
F usable(F fn) {
  if (!fn)
    print_error("ERROR: Cannot use the sparse LU library %s: %s.\n", TALVO_UMFPACK_SONAME, library().why.c_str());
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

bool loaded() { return opened; }

}  // namespace sparse_lu
