// GSL, opened the first time one of its functions is called rather than when the program starts:
// only the interconnect's moment fits and the placement's solvers use it, so a timing session
// without parasitics, or a script session, does not map it and its BLAS.
//
// The functions below are GSL's of the same names without the gsl_ prefix, with its declarations'
// types; multimin_fminimizer_nmsimplex2() gives the minimiser type GSL holds in a variable of that
// name. When the library cannot be opened (or lacks a function) the first call prints an ERROR
// saying why; the allocators then give null, the solvers and tests GSL_EFAILED, the getters 0 and
// the others do nothing.
#pragma once

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multimin.h>
#include <gsl/gsl_permutation.h>
#include <gsl/gsl_poly.h>
#include <gsl/gsl_vector.h>

namespace gsl_library {

gsl_error_handler_t* set_error_handler(gsl_error_handler_t* handler);
gsl_error_handler_t* set_error_handler_off();
const char* strerror(int status);

gsl_vector* vector_alloc(size_t n);
gsl_vector* vector_calloc(size_t n);
void vector_free(gsl_vector* v);
double vector_get(const gsl_vector* v, size_t i);
void vector_set(gsl_vector* v, size_t i, double x);
gsl_vector_view vector_view_array(double* base, size_t n);

gsl_matrix* matrix_calloc(size_t n1, size_t n2);
void matrix_free(gsl_matrix* m);
double matrix_get(const gsl_matrix* m, size_t i, size_t j);
void matrix_set(gsl_matrix* m, size_t i, size_t j, double x);
gsl_matrix_view matrix_view_array(double* base, size_t n1, size_t n2);

gsl_permutation* permutation_alloc(size_t n);
void permutation_free(gsl_permutation* p);
int linalg_LU_decomp(gsl_matrix* a, gsl_permutation* p, int* signum);
int linalg_LU_solve(const gsl_matrix* lu, const gsl_permutation* p, const gsl_vector* b, gsl_vector* x);
int poly_solve_quadratic(double a, double b, double c, double* x0, double* x1);

const gsl_multimin_fminimizer_type* multimin_fminimizer_nmsimplex2();
gsl_multimin_fminimizer* multimin_fminimizer_alloc(const gsl_multimin_fminimizer_type* t, size_t n);
void multimin_fminimizer_free(gsl_multimin_fminimizer* s);
int multimin_fminimizer_set(gsl_multimin_fminimizer* s, gsl_multimin_function* f, const gsl_vector* x,
                            const gsl_vector* step_size);
int multimin_fminimizer_iterate(gsl_multimin_fminimizer* s);
gsl_vector* multimin_fminimizer_x(const gsl_multimin_fminimizer* s);
double multimin_fminimizer_size(const gsl_multimin_fminimizer* s);
int multimin_test_size(double size, double epsabs);

// Whether a call has opened the library (for the tests: nothing opens it before a call).
bool loaded();

}  // namespace gsl_library
