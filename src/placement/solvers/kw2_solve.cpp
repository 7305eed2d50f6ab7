#include "placement/solvers/kw2_solve.h"

#include "placement/solvers/krylov.h"

#include "cs.h"
#include "placement/global/loop_parameters.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/global/spreading_setup.h"
#include "placement/solvers/iterative_solve.h"
#include "placement/solvers/krylov.h"
#include "placement/solvers/direct_solve.h"
#include "shell/messages.h"
#include "shell/cxsparse_library.h"

namespace {

// The kept x factorisations: both parts held or neither. Each thread's, like the systems they
// factor (scopes spread side by side solve their own systems).
thread_local cs_dls* Sx = nullptr;
thread_local cs_dln* Nx = nullptr;
thread_local umf_system kept;
thread_local unsigned long factorisations = 0;

void cholesky_failure() {
  print_error("ERROR: SCS reports Numeric Matrix Error - Cannot Solve KW2 Linear System.\n");
  print_error("ERROR: This error is related to Matrix structure, check circuit connectivity.\n");
  print_error("ERROR: Special Nets may result to disconnected circuit portions, check special nets configuration.\n");
}

void release_cholesky(cs_dls*& s, cs_dln*& n) {
  cxsparse::sfree(s);
  cxsparse::nfree(n);
  s = nullptr;
  n = nullptr;
}

bool factor(const cs_dl* c, cs_dls*& s, cs_dln*& n) {
  s = c ? cxsparse::schol(1, c) : nullptr;
  n = s ? cxsparse::chol(c, s) : nullptr;
  ++factorisations;
  if (!n) {
    release_cholesky(s, n);
    return false;
  }
  return true;
}

int solve_cholesky(std::vector<double>& x, std::vector<double>& y) {
  const bool refactor = gpnetmodel == NETMODEL_B2B || !Nx;
  if (refactor) {
    release_cholesky(Sx, Nx);
    cs_dl* cx = compress_summed(qpsystems->QPmatrix_X_cs, 'x');
    const bool ok = factor(cx, Sx, Nx);
    cxsparse::spfree(cx);
    if (!ok) {
      cholesky_failure();
      return 0;
    }
  }
  cholesky_substitute(Sx, Nx, qpsystems->Bvector_X_cs, x);
  if (gpnetmodel != NETMODEL_B2B) {
    cholesky_substitute(Sx, Nx, qpsystems->Bvector_Y_cs, y);
    return 1;
  }
  release_cholesky(Sx, Nx);
  cs_dl* cy = compress_summed(qpsystems->QPmatrix_Y_cs, 'y');
  cs_dls* sy = nullptr;
  cs_dln* ny = nullptr;
  const bool ok = factor(cy, sy, ny);
  cxsparse::spfree(cy);
  if (!ok) {
    cholesky_failure();
    return 0;
  }
  cholesky_substitute(sy, ny, qpsystems->Bvector_Y_cs, y);
  release_cholesky(sy, ny);
  return 1;
}

int solve_umfpack(std::vector<double>& x, std::vector<double>& y) {
  double control[UMFPACK_CONTROL];
  sparse_lu::dl_defaults(control);
  control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
  const uint64_t m = x.size();
  auto fail = [] {
    kept.release();
    return 0;
  };
  if (gpnetmodel == NETMODEL_B2B || !kept.numeric) {
    kept.release();
    ++factorisations;
    if (!qpsystems->QPmatrix_X_cs || !umf_factor(qpsystems->QPmatrix_X_cs, m, 'x', kept, control)) return fail();
  }
  if (!umf_solve(kept, qpsystems->Bvector_X_cs, x, 'x', control)) return fail();
  if (gpnetmodel != NETMODEL_B2B) return umf_solve(kept, qpsystems->Bvector_Y_cs, y, 'y', control) ? 1 : fail();
  kept.release();
  umf_system u;
  ++factorisations;
  if (!qpsystems->QPmatrix_Y_cs || !umf_factor(qpsystems->QPmatrix_Y_cs, m, 'y', u, control)) return 0;
  return umf_solve(u, qpsystems->Bvector_Y_cs, y, 'y', control) ? 1 : 0;
}

// The iterative types start from zero displacements; a solver that refused leaves its vector
// empty, which must stop the loop rather than pass for the iteration's displacements.
int solve_iterative(int type, std::vector<double>& x, std::vector<double>& y, const std::function<void()>& beside) {
  const uint64_t m = x.size();
  if (!solve_placement_systems_iterative(type, qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs,
                                         qpsystems->Bvector_X_cs.data(), qpsystems->Bvector_Y_cs.data(), m, nullptr,
                                         nullptr, kw2state->KW2targetavgmovex, kw2state->KW2targetavgmovey, x, y,
                                         beside)) {
    x.assign(m, 0.0);
    y.assign(m, 0.0);
    return 0;
  }
  return 1;
}

// `besideran` says whether the solve ran `beside` (the iterative types do, the others leave it).
int solve_type(int type, std::vector<double>& x, std::vector<double>& y, const std::function<void()>& beside,
               bool& besideran) {
  if (type < 1 || type > 4) return 1;
  // The run's rows are its vectors' (a multi-level step numbers its own), as long as the systems
  // agree with them.
  const uint64_t m = x.size();
  const bool matrices = (!qpsystems->QPmatrix_X_cs || uint64_t(qpsystems->QPmatrix_X_cs->n) == m) &&
                        (!qpsystems->QPmatrix_Y_cs || uint64_t(qpsystems->QPmatrix_Y_cs->n) == m);
  if (y.size() != m || qpsystems->Bvector_X_cs.size() != m || qpsystems->Bvector_Y_cs.size() != m || !matrices) {
    print_error("ERROR: KW2 System and Solution Sizes Differ - Cannot Solve KW2 Linear System.\n");
    return 0;
  }
  if (type == 3 || type == 4) {
    besideran = true;
    return solve_iterative(type, x, y, beside);
  }
  // A factorisation of another type would not be used: the held one of this run is released.
  if (type == 1) {
    kept.release();
    return solve_cholesky(x, y);
  }
  release_cholesky(Sx, Nx);
  return solve_umfpack(x, y);
}

}  // namespace

int KW2_solve(int type, std::vector<double>& x, std::vector<double>& y, const std::function<void()>& beside) {
  bool besideran = false;
  const int solved = solve_type(type, x, y, beside, besideran);
  if (beside && !besideran) beside();
  return solved;
}

void clear_KW2_factorisations() {
  release_cholesky(Sx, Nx);
  kept.release();
  release_kept_preconditioners();
}

bool KW2_factorisation_held() { return Nx != nullptr || kept.numeric != nullptr; }

unsigned long KW2_factorisation_count() { return factorisations; }
