// Parameters of the iterative placement solvers: the Nesterov variants (type 3) and the Krylov
// family with its preconditioners (type 4). Read during a solve; only commands change them,
// between runs.
#pragma once

#include <cstdint>

extern int nestsolvertype;                                      // 0 backtracking on i, 1 step recomputation (1)
extern uint64_t nestmaxiterations;                              // at most this less one iterations (500)
extern double nesterrorexitcondition;                           // mean absolute residual bound (0.001)
extern uint64_t nestmaxiterationswhilebestsolutionnotimproving;  // iterations without a new best (no limit)
extern double nestistep;                                        // exponent increment between tries (1.0)
extern uint64_t nestmaxivariableiterations;                     // exponent tries per iteration (50)
extern double neststeplengtherror;                              // factor below which h is retaken (0.95)

extern int cgsolvertype;                 // 1 CG, 2 BiCG, 3 Chronopoulos-Gear CG (1)
extern int cgsolverpreconditionertype;   // 1 Jacobi, 2 SSOR approximate inverse, 3 ICT (3)
extern uint64_t cgmaxiterations;         // iteration bound (4000)
extern double cgerrorexitcondition;      // bound on the 2-norm of the residual, absolute (1e-05)
extern double cgicholdroptolerance;      // drop tolerance of the incomplete Cholesky (0.001)
