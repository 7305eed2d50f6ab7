#include "placement/solvers/iterative_solve.h"

#include <omp.h>

#include <algorithm>

#include "placement/placement_threads.h"
#include "placement/solvers/krylov.h"
#include "placement/solvers/nesterov.h"
#include "placement/solvers/preconditioners.h"
#include "placement/solvers/solver_parameters.h"
#include "shell/shell_state.h"
#include "shell/cxsparse_library.h"

namespace {

int solve_nesterov(const cs_dl* A, const double* b, uint64_t n, const double* start, double shift,
                   std::vector<double>& x) {
  cs_dl* C = cxsparse::compress(A);
  cs_dl* P = nullptr;
  std::vector<double> d;
  get_QP_matrix_preconditioner(C, P, d, long(n));
  int result = 0;
  if (P) {
    cs_dl* scaled = cxsparse::multiply(P, C);
    std::vector<double> bs(n);
    for (uint64_t i = 0; i < n; ++i) bs[i] = b[i] * d[i];
    result = nestsolvertype == 0
                 ? nesterov_method_iterative_solver(scaled, bs.data(), x, start, n, shift)
                 : nesterov_method_iterative_solver_with_steplength_recomputation(scaled, bs.data(), x, start, n, shift);
    cxsparse::spfree(scaled);
  }
  cxsparse::spfree(P);
  cxsparse::spfree(C);
  return result;
}

}  // namespace

int solve_placement_system_iterative(int type, cs_dl* A, const double* b, uint64_t n, const double* start,
                                     double shift, std::vector<double>& x, int threads) {
  x.clear();
  if (!b) return 0;
  if (type == 3) return solve_nesterov(A, b, n, start, shift, x);
  if (type != 4) return 0;
  std::vector<double> zeros;
  if (!start) zeros.assign(n, 0.0);
  return conjugate_gradient_iterative_solvers_wrapper(A, b, x, start ? start : zeros.data(), threads);
}

thread_local bool iterativesolvesingle = false;

bool solve_placement_systems_iterative(int type, cs_dl* Ax, cs_dl* Ay, const double* bx, const double* by, uint64_t n,
                                       const double* startx, const double* starty, double shiftx, double shifty,
                                       std::vector<double>& x, std::vector<double>& y,
                                       const std::function<void()>& beside) {
  const int threads = iterativesolvesingle ? 1 : maxthreads / 2;
  const int levels = omp_get_max_active_levels();
  if (type == 4 && threads > 1) omp_set_max_active_levels(std::max(levels, 2));
  // x and y side by side only when threads are allowed; a one-thread run stays on its thread.
  // The region has the loops' team (placement_team_threads), the threads past the first two
  // idle: a region of two after a larger loop would end the pool's other threads, and the next
  // loop start them anew.
  // x goes to the team's first thread and y to its second (the first too in a team of one), always
  // the same two: a solve keeps its factorisation's work arrays on its thread for the next one,
  // and sections handed to whichever thread came first grew those arrays on every thread of the
  // team (at 8 threads, 60 MB more at the peak on the arbiter).
  const int team = (maxthreads > 1 && !iterativesolvesingle) ? placement_team_threads(2) : 1;
  // The work beside the solves goes to the team's third thread, which the solves leave idle; its
  // loops stay on that thread, as a pass on a worker told to keep to its own does.
  const placement_thread_state state;
  bool besidedone = false;
#pragma omp parallel num_threads(team)
  {
    const int t = omp_get_thread_num();
    if (t == 0) solve_placement_system_iterative(type, Ax, bx, n, startx, shiftx, x, threads);
    if (t == (omp_get_num_threads() > 1 ? 1 : 0))
      solve_placement_system_iterative(type, Ay, by, n, starty, shifty, y, threads);
    if (t == 2 && beside) {
      const placement_state_binding bound(state);
      iterativesolvesingle = true;
      placementloopsthreaded = false;
      beside();
      besidedone = true;
    }
  }
  omp_set_max_active_levels(levels);
  if (beside && !besidedone) beside();
  return x.size() == n && y.size() == n;
}
