// Preconditioned Krylov solvers of a placement system A x = b (solver type 4), chosen by
// cgsolvertype: 1 conjugate gradient, 2 bi-conjugate gradient, 3 Chronopoulos-Gear conjugate
// gradient (both inner products of an iteration at one point). Preconditioner by
// cgsolverpreconditionertype: 1 Jacobi, 2 SSOR approximate inverse, 3 ICT (not for BiCG).
// A is the caller's triplet (n x n). The solvers compress it themselves, exchanging its row and
// column arrays for the compression so the compressed matrix read by rows is A (dl_gaxpy); A is
// left as it came; with Jacobi's preconditioner the CG solvers read it by rows straight from its
// arrays, to the same entries in the same order. The CG solvers keep the last two incomplete
// Cholesky factors and reuse one for a compressed matrix with the same sizes and the same 128-bit
// digest of its arrays (the matrices themselves are not kept).
// Solution: with x0, x must be empty and receives a copy of x0 as the start; without x0, x holds
// the start. On return x holds the last iterate. Stop: cgmaxiterations or ||r||2 <=
// cgerrorexitcondition (absolute).
// Result 1 when the solve ran (converged or not), 0 when refused (ERROR line) or broken down
// (BiCG's sigma = 0). Chronopoulos-Gear ends the solve, keeping x, when gamma or delta is 0
// (an exact start), rather than divide by it.
// The _1T solvers run on the caller's thread; a failed ICT makes them fall back on Jacobi with a
// warning. The _MT twins run the same recurrences with the worker limit T, the whole solve in one
// team of threads (kernel_team.h) computing what the kernels of kernels_mt.h compute at that
// limit (the ICT applied by level-scheduled solves); the CG twin sums duplicate entries of its
// compressed matrix; a failed ICT abandons the twin's solve (0). Below 20000 rows a twin gives
// its single-thread solver's bits. Called inside the x/y sections of the dispatch, a twin gets
// its threads only with a second active OpenMP level; otherwise it runs on one thread.
#pragma once

#include <vector>

#include "cs.h"

int conjugate_gradient_iterative_solver_1T(cs_dl* A, const double* b, std::vector<double>& x, const double* x0);
int biconjugate_gradient_iterative_solver_1T(cs_dl* A, const double* b, std::vector<double>& x, const double* x0);
int conjugate_gradient_chronopoulos_iterative_solver_1T(cs_dl* A, const double* b, std::vector<double>& x,
                                                        const double* x0);

int conjugate_gradient_iterative_solver_MT(cs_dl* A, const double* b, std::vector<double>& x, const double* x0, int T);
int biconjugate_gradient_iterative_solver_MT(cs_dl* A, const double* b, std::vector<double>& x, const double* x0,
                                             int T);
int conjugate_gradient_chronopoulos_iterative_solver_MT(cs_dl* A, const double* b, std::vector<double>& x,
                                                        const double* x0, int T);

// The solver of cgsolvertype: single-thread for T <= 1, else the twin with T workers; 0 for
// another cgsolvertype.
int conjugate_gradient_iterative_solvers_wrapper(cs_dl* A, const double* b, std::vector<double>& x, const double* x0,
                                                 int T);

// The incomplete Cholesky factors kept for a solve of the same matrix (see krylov.cpp) are
// released: a run's last solve calls it, so the factors do not outlive the systems.
void release_kept_preconditioners();
