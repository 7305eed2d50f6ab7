// Nesterov's accelerated gradient method for a placement system A x = b (solver type 3),
// minimising f(x) = 1/2 x'Ax - b'x. The dispatch hands it the Jacobi-scaled system. A is
// compressed and read by columns (CXSparse's cs_dl_gaxpy). Two variants (nestsolvertype):
// 0 a step length estimated once and shrunk by a backtracking search on an exponent i per
// iteration; 1 a step length recomputed every iteration from the last two points and tightened
// while the local curvature allows. Start: x0, or zeros when null; the shift c gives a second
// start point x0 + c from which the first step length is measured. The best point seen (smallest
// mean absolute residual) is the result: moved into an empty x, else copied into it.
// Returns 1 when finished, 0 on failure (refused matrix, failed exponent search).
#pragma once

#include <cstdint>
#include <vector>

#include "cs.h"

int nesterov_method_iterative_solver(const cs_dl* A, const double* b, std::vector<double>& x, const double* x0,
                                     uint64_t n, double c);
int nesterov_method_iterative_solver_with_steplength_recomputation(const cs_dl* A, const double* b,
                                                                   std::vector<double>& x, const double* x0,
                                                                   uint64_t n, double c);

// f(x); A x is formed in a cleared work array.
double QP_objective_function_evaluate(const cs_dl* A, const double* b, const double* x, uint64_t n);
// g = A x - b (g sized n when empty).
void QP_gradient_function_evaluate(const cs_dl* A, const double* b, const double* x, std::vector<double>& g,
                                   uint64_t n);
