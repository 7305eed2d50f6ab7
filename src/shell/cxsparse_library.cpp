#include "shell/cxsparse_library.h"

#include "shell/library_on_first_use.h"

// The library's file name as the build found it (its SONAME), set by the build for this file.
#ifndef TALVO_CXSPARSE_SONAME
#error "TALVO_CXSPARSE_SONAME: the build gives CXSparse's SONAME"
#endif

namespace cxsparse {
namespace {

// The library's functions, looked up once; a missing one stays null.
struct functions {
  decltype(&::cs_dl_add) add = nullptr;
  decltype(&::cs_dl_dupl) dupl = nullptr;
  decltype(&::cs_dl_entry) entry = nullptr;
  decltype(&::cs_dl_gaxpy) gaxpy = nullptr;
  decltype(&::cs_dl_multiply) multiply = nullptr;
  decltype(&::cs_dl_transpose) transpose = nullptr;
  decltype(&::cs_dl_compress) compress = nullptr;
  decltype(&::cs_dl_print) print = nullptr;
  decltype(&::cs_dl_spalloc) spalloc = nullptr;
  decltype(&::cs_dl_spfree) spfree = nullptr;
  decltype(&::cs_dl_sprealloc) sprealloc = nullptr;
  decltype(&::cs_dl_chol) chol = nullptr;
  decltype(&::cs_dl_ipvec) ipvec = nullptr;
  decltype(&::cs_dl_lsolve) lsolve = nullptr;
  decltype(&::cs_dl_ltsolve) ltsolve = nullptr;
  decltype(&::cs_dl_lu) lu = nullptr;
  decltype(&::cs_dl_pvec) pvec = nullptr;
  decltype(&::cs_dl_schol) schol = nullptr;
  decltype(&::cs_dl_sqr) sqr = nullptr;
  decltype(&::cs_dl_usolve) usolve = nullptr;
  decltype(&::cs_dl_sfree) sfree = nullptr;
  decltype(&::cs_dl_nfree) nfree = nullptr;
};

// A local static: made at its first use, whatever the order in which the program's files start.
LibraryOnFirstUse& shared() {
  static LibraryOnFirstUse library(TALVO_CXSPARSE_SONAME, "the sparse matrix library", RTLD_LAZY);
  return library;
}
functions f;

const functions& library() {
  shared().open([](LibraryOnFirstUse& lib) {
    lib.find("cs_dl_add", f.add);
    lib.find("cs_dl_dupl", f.dupl);
    lib.find("cs_dl_entry", f.entry);
    lib.find("cs_dl_gaxpy", f.gaxpy);
    lib.find("cs_dl_multiply", f.multiply);
    lib.find("cs_dl_transpose", f.transpose);
    lib.find("cs_dl_compress", f.compress);
    lib.find("cs_dl_print", f.print);
    lib.find("cs_dl_spalloc", f.spalloc);
    lib.find("cs_dl_spfree", f.spfree);
    lib.find("cs_dl_sprealloc", f.sprealloc);
    lib.find("cs_dl_chol", f.chol);
    lib.find("cs_dl_ipvec", f.ipvec);
    lib.find("cs_dl_lsolve", f.lsolve);
    lib.find("cs_dl_ltsolve", f.ltsolve);
    lib.find("cs_dl_lu", f.lu);
    lib.find("cs_dl_pvec", f.pvec);
    lib.find("cs_dl_schol", f.schol);
    lib.find("cs_dl_sqr", f.sqr);
    lib.find("cs_dl_usolve", f.usolve);
    lib.find("cs_dl_sfree", f.sfree);
    lib.find("cs_dl_nfree", f.nfree);
  });
  return f;
}

}  // namespace

cs_dl* add(const cs_dl* A, const cs_dl* B, double alpha, double beta) {
  auto fn = library().add;
  return fn ? fn(A, B, alpha, beta) : nullptr;
}

cs_long_t dupl(cs_dl* A) {
  auto fn = library().dupl;
  return fn ? fn(A) : 0;
}

cs_long_t entry(cs_dl* T, cs_long_t i, cs_long_t j, double x) {
  auto fn = library().entry;
  return fn ? fn(T, i, j, x) : 0;
}

cs_long_t gaxpy(const cs_dl* A, const double* x, double* y) {
  auto fn = library().gaxpy;
  return fn ? fn(A, x, y) : 0;
}

cs_dl* multiply(const cs_dl* A, const cs_dl* B) {
  auto fn = library().multiply;
  return fn ? fn(A, B) : nullptr;
}

cs_dl* transpose(const cs_dl* A, cs_long_t values) {
  auto fn = library().transpose;
  return fn ? fn(A, values) : nullptr;
}

cs_dl* compress(const cs_dl* T) {
  auto fn = library().compress;
  return fn ? fn(T) : nullptr;
}

cs_long_t print(const cs_dl* A, cs_long_t brief) {
  auto fn = library().print;
  return fn ? fn(A, brief) : 0;
}

cs_dl* spalloc(cs_long_t m, cs_long_t n, cs_long_t nzmax, cs_long_t values, cs_long_t triplet) {
  auto fn = library().spalloc;
  return fn ? fn(m, n, nzmax, values, triplet) : nullptr;
}

cs_dl* spfree(cs_dl* A) {
  if (!A) return nullptr;
  auto fn = library().spfree;
  return fn ? fn(A) : nullptr;
}

cs_long_t sprealloc(cs_dl* A, cs_long_t nzmax) {
  auto fn = library().sprealloc;
  return fn ? fn(A, nzmax) : 0;
}

cs_dln* chol(const cs_dl* A, const cs_dls* S) {
  auto fn = library().chol;
  return fn ? fn(A, S) : nullptr;
}

cs_long_t ipvec(const cs_long_t* p, const double* b, double* x, cs_long_t n) {
  auto fn = library().ipvec;
  return fn ? fn(p, b, x, n) : 0;
}

cs_long_t lsolve(const cs_dl* L, double* x) {
  auto fn = library().lsolve;
  return fn ? fn(L, x) : 0;
}

cs_long_t ltsolve(const cs_dl* L, double* x) {
  auto fn = library().ltsolve;
  return fn ? fn(L, x) : 0;
}

cs_dln* lu(const cs_dl* A, const cs_dls* S, double tol) {
  auto fn = library().lu;
  return fn ? fn(A, S, tol) : nullptr;
}

cs_long_t pvec(const cs_long_t* p, const double* b, double* x, cs_long_t n) {
  auto fn = library().pvec;
  return fn ? fn(p, b, x, n) : 0;
}

cs_dls* schol(cs_long_t order, const cs_dl* A) {
  auto fn = library().schol;
  return fn ? fn(order, A) : nullptr;
}

cs_dls* sqr(cs_long_t order, const cs_dl* A, cs_long_t qr) {
  auto fn = library().sqr;
  return fn ? fn(order, A, qr) : nullptr;
}

cs_long_t usolve(const cs_dl* U, double* x) {
  auto fn = library().usolve;
  return fn ? fn(U, x) : 0;
}

cs_dls* sfree(cs_dls* S) {
  if (!S) return nullptr;
  auto fn = library().sfree;
  return fn ? fn(S) : nullptr;
}

cs_dln* nfree(cs_dln* N) {
  if (!N) return nullptr;
  auto fn = library().nfree;
  return fn ? fn(N) : nullptr;
}

bool loaded() { return shared().opened(); }

}  // namespace cxsparse
