#include "shell/gsl_library.h"

#include "shell/library_on_first_use.h"

// The library's file name as the build found it (its SONAME), set by the build for this file.
#ifndef TALVO_GSL_SONAME
#error "TALVO_GSL_SONAME: the build gives GSL's SONAME"
#endif

namespace gsl_library {
namespace {

// The library's functions, looked up once; a missing one stays null.
struct functions {
  decltype(&::gsl_set_error_handler) set_error_handler = nullptr;
  decltype(&::gsl_set_error_handler_off) set_error_handler_off = nullptr;
  decltype(&::gsl_strerror) strerror = nullptr;
  decltype(&::gsl_vector_alloc) vector_alloc = nullptr;
  decltype(&::gsl_vector_calloc) vector_calloc = nullptr;
  decltype(&::gsl_vector_free) vector_free = nullptr;
  decltype(&::gsl_vector_get) vector_get = nullptr;
  decltype(&::gsl_vector_set) vector_set = nullptr;
  decltype(&::gsl_vector_view_array) vector_view_array = nullptr;
  decltype(&::gsl_matrix_calloc) matrix_calloc = nullptr;
  decltype(&::gsl_matrix_free) matrix_free = nullptr;
  decltype(&::gsl_matrix_get) matrix_get = nullptr;
  decltype(&::gsl_matrix_set) matrix_set = nullptr;
  decltype(&::gsl_matrix_view_array) matrix_view_array = nullptr;
  decltype(&::gsl_permutation_alloc) permutation_alloc = nullptr;
  decltype(&::gsl_permutation_free) permutation_free = nullptr;
  decltype(&::gsl_linalg_LU_decomp) linalg_LU_decomp = nullptr;
  decltype(&::gsl_linalg_LU_solve) linalg_LU_solve = nullptr;
  decltype(&::gsl_poly_solve_quadratic) poly_solve_quadratic = nullptr;
  decltype(&::gsl_multimin_fminimizer_alloc) multimin_fminimizer_alloc = nullptr;
  decltype(&::gsl_multimin_fminimizer_free) multimin_fminimizer_free = nullptr;
  decltype(&::gsl_multimin_fminimizer_set) multimin_fminimizer_set = nullptr;
  decltype(&::gsl_multimin_fminimizer_iterate) multimin_fminimizer_iterate = nullptr;
  decltype(&::gsl_multimin_fminimizer_x) multimin_fminimizer_x = nullptr;
  decltype(&::gsl_multimin_fminimizer_size) multimin_fminimizer_size = nullptr;
  decltype(&::gsl_multimin_test_size) multimin_test_size = nullptr;
  const gsl_multimin_fminimizer_type* const* multimin_fminimizer_nmsimplex2 = nullptr;
};

// A local static: made at its first use, whatever the order in which the program's files start.
LibraryOnFirstUse& shared() {
  static LibraryOnFirstUse library(TALVO_GSL_SONAME, "the GSL library", RTLD_LAZY);
  return library;
}
functions f;

const functions& library() {
  shared().open([](LibraryOnFirstUse& lib) {
    lib.find("gsl_set_error_handler", f.set_error_handler, "symbol");
    lib.find("gsl_set_error_handler_off", f.set_error_handler_off, "symbol");
    lib.find("gsl_strerror", f.strerror, "symbol");
    lib.find("gsl_vector_alloc", f.vector_alloc, "symbol");
    lib.find("gsl_vector_calloc", f.vector_calloc, "symbol");
    lib.find("gsl_vector_free", f.vector_free, "symbol");
    lib.find("gsl_vector_get", f.vector_get, "symbol");
    lib.find("gsl_vector_set", f.vector_set, "symbol");
    lib.find("gsl_vector_view_array", f.vector_view_array, "symbol");
    lib.find("gsl_matrix_calloc", f.matrix_calloc, "symbol");
    lib.find("gsl_matrix_free", f.matrix_free, "symbol");
    lib.find("gsl_matrix_get", f.matrix_get, "symbol");
    lib.find("gsl_matrix_set", f.matrix_set, "symbol");
    lib.find("gsl_matrix_view_array", f.matrix_view_array, "symbol");
    lib.find("gsl_permutation_alloc", f.permutation_alloc, "symbol");
    lib.find("gsl_permutation_free", f.permutation_free, "symbol");
    lib.find("gsl_linalg_LU_decomp", f.linalg_LU_decomp, "symbol");
    lib.find("gsl_linalg_LU_solve", f.linalg_LU_solve, "symbol");
    lib.find("gsl_poly_solve_quadratic", f.poly_solve_quadratic, "symbol");
    lib.find("gsl_multimin_fminimizer_alloc", f.multimin_fminimizer_alloc, "symbol");
    lib.find("gsl_multimin_fminimizer_free", f.multimin_fminimizer_free, "symbol");
    lib.find("gsl_multimin_fminimizer_set", f.multimin_fminimizer_set, "symbol");
    lib.find("gsl_multimin_fminimizer_iterate", f.multimin_fminimizer_iterate, "symbol");
    lib.find("gsl_multimin_fminimizer_x", f.multimin_fminimizer_x, "symbol");
    lib.find("gsl_multimin_fminimizer_size", f.multimin_fminimizer_size, "symbol");
    lib.find("gsl_multimin_test_size", f.multimin_test_size, "symbol");
    lib.find("gsl_multimin_fminimizer_nmsimplex2", f.multimin_fminimizer_nmsimplex2, "symbol");
  });
  return f;
}

}  // namespace

gsl_error_handler_t* set_error_handler(gsl_error_handler_t* handler) {
  auto fn = library().set_error_handler;
  return fn ? fn(handler) : nullptr;
}

gsl_error_handler_t* set_error_handler_off() {
  auto fn = library().set_error_handler_off;
  return fn ? fn() : nullptr;
}

const char* strerror(int status) {
  auto fn = library().strerror;
  return fn ? fn(status) : "GSL is missing";
}

gsl_vector* vector_alloc(size_t n) {
  auto fn = library().vector_alloc;
  return fn ? fn(n) : nullptr;
}

gsl_vector* vector_calloc(size_t n) {
  auto fn = library().vector_calloc;
  return fn ? fn(n) : nullptr;
}

void vector_free(gsl_vector* v) {
  if (auto fn = library().vector_free) fn(v);
}

double vector_get(const gsl_vector* v, size_t i) {
  auto fn = library().vector_get;
  return fn ? fn(v, i) : 0.0;
}

void vector_set(gsl_vector* v, size_t i, double x) {
  if (auto fn = library().vector_set) fn(v, i, x);
}

gsl_vector_view vector_view_array(double* base, size_t n) {
  auto fn = library().vector_view_array;
  return fn ? fn(base, n) : gsl_vector_view{};
}

gsl_matrix* matrix_calloc(size_t n1, size_t n2) {
  auto fn = library().matrix_calloc;
  return fn ? fn(n1, n2) : nullptr;
}

void matrix_free(gsl_matrix* m) {
  if (auto fn = library().matrix_free) fn(m);
}

double matrix_get(const gsl_matrix* m, size_t i, size_t j) {
  auto fn = library().matrix_get;
  return fn ? fn(m, i, j) : 0.0;
}

void matrix_set(gsl_matrix* m, size_t i, size_t j, double x) {
  if (auto fn = library().matrix_set) fn(m, i, j, x);
}

gsl_matrix_view matrix_view_array(double* base, size_t n1, size_t n2) {
  auto fn = library().matrix_view_array;
  return fn ? fn(base, n1, n2) : gsl_matrix_view{};
}

gsl_permutation* permutation_alloc(size_t n) {
  auto fn = library().permutation_alloc;
  return fn ? fn(n) : nullptr;
}

void permutation_free(gsl_permutation* p) {
  if (auto fn = library().permutation_free) fn(p);
}

int linalg_LU_decomp(gsl_matrix* a, gsl_permutation* p, int* signum) {
  auto fn = library().linalg_LU_decomp;
  return fn ? fn(a, p, signum) : GSL_EFAILED;
}

int linalg_LU_solve(const gsl_matrix* lu, const gsl_permutation* p, const gsl_vector* b, gsl_vector* x) {
  auto fn = library().linalg_LU_solve;
  return fn ? fn(lu, p, b, x) : GSL_EFAILED;
}

int poly_solve_quadratic(double a, double b, double c, double* x0, double* x1) {
  auto fn = library().poly_solve_quadratic;
  return fn ? fn(a, b, c, x0, x1) : 0;
}

gsl_multimin_fminimizer* multimin_fminimizer_alloc(const gsl_multimin_fminimizer_type* t, size_t n) {
  auto fn = library().multimin_fminimizer_alloc;
  return fn ? fn(t, n) : nullptr;
}

void multimin_fminimizer_free(gsl_multimin_fminimizer* s) {
  if (auto fn = library().multimin_fminimizer_free) fn(s);
}

int multimin_fminimizer_set(gsl_multimin_fminimizer* s, gsl_multimin_function* f, const gsl_vector* x,
                            const gsl_vector* step_size) {
  auto fn = library().multimin_fminimizer_set;
  return fn ? fn(s, f, x, step_size) : GSL_EFAILED;
}

int multimin_fminimizer_iterate(gsl_multimin_fminimizer* s) {
  auto fn = library().multimin_fminimizer_iterate;
  return fn ? fn(s) : GSL_EFAILED;
}

gsl_vector* multimin_fminimizer_x(const gsl_multimin_fminimizer* s) {
  auto fn = library().multimin_fminimizer_x;
  return fn ? fn(s) : nullptr;
}

double multimin_fminimizer_size(const gsl_multimin_fminimizer* s) {
  auto fn = library().multimin_fminimizer_size;
  return fn ? fn(s) : 0.0;
}

int multimin_test_size(double size, double epsabs) {
  auto fn = library().multimin_test_size;
  return fn ? fn(size, epsabs) : GSL_EFAILED;
}

const gsl_multimin_fminimizer_type* multimin_fminimizer_nmsimplex2() {
  const auto* type = library().multimin_fminimizer_nmsimplex2;
  return type ? *type : nullptr;
}

bool loaded() { return shared().opened(); }

}  // namespace gsl_library
