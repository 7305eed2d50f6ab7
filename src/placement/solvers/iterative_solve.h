// One placement system solved by an iterative solver type: the single entry the solve of the
// initial systems (QP_solve) and of the spreading iterations use for types 3 and 4, once per
// direction.
//
//   int solve_placement_system_iterative(type, A, b, n, start, shift, x, threads)
//
// - type 3 (NEST): A is compressed here, scaled by its diagonal (Jacobi, D^-1 A x = D^-1 b) and
//   solved by the Nesterov variant of nestsolvertype; `shift` offsets the second start point
//   from which the first step length is measured (the initial solve passes minus the core width
//   or height, the spreading iterations the target average move). A is left as it was.
// - type 4 (CG): the Krylov solver of cgsolvertype with the preconditioner of
//   cgsolverpreconditionertype; single-threaded for threads <= 1, else the multi-threaded twin
//   with that worker limit (callers solving x and y side by side pass maxthreads / 2 each, from
//   two OpenMP sections with a second active level allowed, omp_set_max_active_levels(2),
//   as QP_solve does; without it the twins' regions run on one thread, same results). A
//   (the caller's triplet) is left with its row and column arrays exchanged: its transpose,
//   the same matrix for the symmetric placement systems.
// A: the system's CXSparse triplet of order n, duplicates merged (as the system builders leave
// it); b: n right-hand-side values (read only); start: n start values, or null for zeros.
// x: replaced by the n solution values; left EMPTY when the solver refused before producing
// one (its ERROR lines printed), which the caller must treat as a failed solve.
// Returns the solver's result: 1 carried out (converged or at its iteration bound), 0 refused
// or failed. Other types: 0, nothing done.
//
// solve_placement_systems_iterative solves both directions side by side, each with maxthreads / 2
// workers inside a second active OpenMP level allowed for that region alone (one worker each
// while the calling thread's iterativesolvesingle is set); true when both produced a solution.
// `beside`, when given, is work that reads neither system nor solution: it runs once, on a third
// thread of the region while the two solve (its loops on that thread alone, with the caller's
// placement state), or on the calling thread after them when the region has no third thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cs.h"

int solve_placement_system_iterative(int type, cs_dl* A, const double* b, uint64_t n, const double* start,
                                     double shift, std::vector<double>& x, int threads);
// Set by a thread that solves beside others (a scope of a parallel level): its solves keep to
// their own thread and leave the process-wide nesting setting alone.
extern thread_local bool iterativesolvesingle;
bool solve_placement_systems_iterative(int type, cs_dl* Ax, cs_dl* Ay, const double* bx, const double* by, uint64_t n,
                                       const double* startx, const double* starty, double shiftx, double shifty,
                                       std::vector<double>& x, std::vector<double>& y,
                                       const std::function<void()>& beside = {});
