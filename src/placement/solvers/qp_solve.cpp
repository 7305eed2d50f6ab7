#include "placement/solvers/qp_solve.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_permutation.h>
#include <time.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "cs.h"
#include "netlist/design/design_state.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "netlist/design/floorplan_guards.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/iterative_solve.h"
#include "placement/solvers/direct_solve.h"
#include "shell/gsl_handler.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/sparse_lu.h"
#include "shell/gsl_library.h"
#include "shell/cxsparse_library.h"

thread_local qp_solve_statistics lastqpsolve;

namespace {

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void release_after_failure(int type) {
  // A worker's numbering is its own record's; the run-wide table belongs to the serial systems.
  if (qpsystems == &qpserialsystems) clear_componentindexhash();
  clear_QPmatrices(type);
  clear_QPBvectors(type);
}

bool busy(int type, bool x) {
  if (type == 0) return (x ? qpsystems->QPx_gsl : qpsystems->QPy_gsl) != nullptr;
  return !(x ? qpsystems->QPx_cs : qpsystems->QPy_cs).empty();
}

// GSL's default handler aborts the process on a singular matrix: statuses are read instead.
bool solve_dense(uint64_t m) {
  const GslHandlerOff handler;
  bool ok = true;
  qpsystems->QPx_gsl = gsl_library::vector_alloc(m);
  qpsystems->QPy_gsl = gsl_library::vector_alloc(m);
  gsl_permutation* p = gsl_library::permutation_alloc(m);
  if (!qpsystems->QPx_gsl || !qpsystems->QPy_gsl || !p || !qpsystems->QPmatrix_X_gsl || !qpsystems->QPmatrix_Y_gsl) {
    print_error("ERROR: GSL Could not Allocate the Dense Solution - Cannot Solve QP.\n");
    ok = false;
  }
  const char axes[2] = {'x', 'y'};
  for (int d = 0; ok && d < 2; ++d) {
    gsl_matrix* a = d == 0 ? qpsystems->QPmatrix_X_gsl : qpsystems->QPmatrix_Y_gsl;
    const gsl_vector* b = d == 0 ? qpsystems->Bvector_X_gsl : qpsystems->Bvector_Y_gsl;
    gsl_vector* x = d == 0 ? qpsystems->QPx_gsl : qpsystems->QPy_gsl;
    int sign = 0;
    const double start = now();
    int status = gsl_library::linalg_LU_decomp(a, p, &sign);
    lastqpsolve.factorseconds += now() - start;
    ++lastqpsolve.factorisations;
    lastqpsolve.factornonzeros += m * m;
    if (status == GSL_SUCCESS) status = gsl_library::linalg_LU_solve(a, p, b, x);
    if (status != GSL_SUCCESS) {
      print_error("ERROR: GSL Reports %s in %c Direction - Cannot Solve QP.\n", gsl_library::strerror(status), axes[d]);
      ok = false;
    }
  }
  if (p) gsl_library::permutation_free(p);
  if (!ok) clear_QPsolution(0);
  return ok;
}

void cholesky_failure() {
  print_error("ERROR: SCS reports Numeric Matrix Error - Cannot Solve QP.\n");
  print_error("ERROR: This error is related to Matrix structure, check circuit connectivity.\n");
  print_error("ERROR: Special Nets may result to disconnected circuit portions, check special nets configuration.\n");
}

// Factors the compressed matrix; null symbolic or numeric after the failure lines.
bool factor_cholesky(const cs_dl* c, cs_dls*& s, cs_dln*& n) {
  const double start = now();
  s = cxsparse::schol(1, c);
  n = s ? cxsparse::chol(c, s) : nullptr;
  lastqpsolve.factorseconds += now() - start;
  ++lastqpsolve.factorisations;
  if (!n) {
    cholesky_failure();
    return false;
  }
  lastqpsolve.factornonzeros += uint64_t(n->L->p[n->L->n]);
  return true;
}

bool solve_cholesky(uint64_t m) {
  cs_dl* cx = compress_summed(qpsystems->QPmatrix_X_cs, 'x');
  cs_dl* cy = compress_summed(qpsystems->QPmatrix_Y_cs, 'y');
  qpsystems->QPx_cs.assign(m, 0.0);
  qpsystems->QPy_cs.assign(m, 0.0);
  cs_dls* s = nullptr;
  cs_dln* n = nullptr;
  bool ok = cx && cy && factor_cholesky(cx, s, n);
  if (ok) cholesky_substitute(s, n, qpsystems->Bvector_X_cs, qpsystems->QPx_cs);
  // The point-to-point and clique systems share one matrix: its factor serves both directions.
  if (ok && qpnetmodel > 1) {
    cxsparse::sfree(s);
    cxsparse::nfree(n);
    ok = factor_cholesky(cy, s, n);
  }
  if (ok) cholesky_substitute(s, n, qpsystems->Bvector_Y_cs, qpsystems->QPy_cs);
  cxsparse::sfree(s);
  cxsparse::nfree(n);
  cxsparse::spfree(cx);
  cxsparse::spfree(cy);
  if (!ok) clear_QPsolution(1);
  return ok;
}

}  // namespace

cs_dl* compress_summed(const cs_dl* t, char axis) {
  cs_dl* c = t ? cxsparse::compress(t) : nullptr;
  if (c && !cxsparse::dupl(c))
    print_plain("ERROR: SCS Could not Remove Duplicate Entries from Compressed %c Matrix.\n", axis == 'x' ? 'X' : 'Y');
  return c;
}

void cholesky_substitute(const cs_dls* s, const cs_dln* n, const std::vector<double>& b, std::vector<double>& x) {
  const long m = long(b.size());
  std::vector<double> work(size_t(m), 0.0);
  cxsparse::ipvec(s->pinv, b.data(), work.data(), m);
  cxsparse::lsolve(n->L, work.data());
  cxsparse::ltsolve(n->L, work.data());
  cxsparse::pvec(s->pinv, work.data(), x.data(), m);
}

void umfpack_error(const char* what, char axis, long status) {
  if (what[0] == 'C')
    print_error("ERROR: UMFPACK Reports Compressed Column Conversion Error for the %c Direction!\n", axis);
  else if (what[0] == 'S' && what[1] == 'y')
    print_error("ERROR: UMFPACK Reports Symbolic Factorisation Error for %c Direction!\n", axis);
  else if (what[0] == 'N')
    print_error("ERROR: UMFPACK Reports Numeric Factorisation Error for %c Direction!\n", axis);
  else
    print_error("ERROR: UMFPACK Reports Solver Error in %c Direction!\n", axis);
  if (status == UMFPACK_ERROR_out_of_memory) print_error("ERROR: UMFPACK Reports Out of Memory Error!\n");
}

bool umf_factor(const cs_dl* t, uint64_t m, char axis, umf_system& u, double* control) {
  double info[UMFPACK_INFO];
  const long nz = t->nz;
  u.p.assign(m + 1, 0);
  u.i.assign(size_t(std::max<long>(nz, 1)), 0);
  u.x.assign(size_t(std::max<long>(nz, 1)), 0.0);
  long status = sparse_lu::dl_triplet_to_col(long(m), long(m), nz, t->i, t->p, t->x, u.p.data(), u.i.data(),
                                          u.x.data(), nullptr);
  if (status != UMFPACK_OK) {
    umfpack_error("Conversion", axis, status);
    return false;
  }
  void* symbolic = nullptr;
  const double start = now();
  status = sparse_lu::dl_symbolic(long(m), long(m), u.p.data(), u.i.data(), u.x.data(), &symbolic, control, info);
  if (status != UMFPACK_OK) {
    umfpack_error("Symbolic", axis, status);
    return false;
  }
  status = sparse_lu::dl_numeric(u.p.data(), u.i.data(), u.x.data(), symbolic, &u.numeric, control, info);
  sparse_lu::dl_free_symbolic(&symbolic);
  lastqpsolve.factorseconds += now() - start;
  ++lastqpsolve.factorisations;
  if (status != UMFPACK_OK && status != UMFPACK_WARNING_singular_matrix) {
    umfpack_error("Numeric", axis, status);
    return false;
  }
  lastqpsolve.factornonzeros += uint64_t(info[UMFPACK_LNZ] + info[UMFPACK_UNZ]);
  return true;
}

bool umf_solve(const umf_system& u, const std::vector<double>& b, std::vector<double>& x, char axis,
               double* control) {
  double info[UMFPACK_INFO];
  const long status =
      sparse_lu::dl_solve(UMFPACK_A, u.p.data(), u.i.data(), u.x.data(), x.data(), b.data(), u.numeric, control, info);
  if (status == UMFPACK_WARNING_singular_matrix) {
    print_info("INFO: UMFPACK Reports Solver Warning in %c Direction!\n", axis);
    print_warning("WARNING: UMFPACK Reports Singular Matrix!\n");
    print_warning("WARNING: This warning is related to Matrix structure, check circuit connectivity.\n");
    print_warning("WARNING: Special Nets may result to disconnected circuit portions, check special nets "
                  "configuration.\n");
    return true;
  }
  if (status != UMFPACK_OK) {
    umfpack_error("Solve", axis, status);
    return false;
  }
  return true;
}

namespace {

bool solve_umfpack(uint64_t m) {
  double control[UMFPACK_CONTROL];
  sparse_lu::dl_defaults(control);
  control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
  qpsystems->QPx_cs.assign(m, 0.0);
  qpsystems->QPy_cs.assign(m, 0.0);
  bool ok = qpsystems->QPmatrix_X_cs && qpsystems->QPmatrix_Y_cs;
  {
    umf_system u;
    ok = ok && umf_factor(qpsystems->QPmatrix_X_cs, m, 'x', u, control) &&
         umf_solve(u, qpsystems->Bvector_X_cs, qpsystems->QPx_cs, 'x', control);
    if (ok && qpnetmodel <= 1) ok = umf_solve(u, qpsystems->Bvector_Y_cs, qpsystems->QPy_cs, 'y', control);
  }
  if (ok && qpnetmodel > 1) {
    umf_system u;
    ok = umf_factor(qpsystems->QPmatrix_Y_cs, m, 'y', u, control) &&
         umf_solve(u, qpsystems->Bvector_Y_cs, qpsystems->QPy_cs, 'y', control);
  }
  if (!ok) clear_QPsolution(2);
  return ok;
}

// Types 3 and 4: both directions side by side from the present positions.
// False when a solver produced no solution (it refused after its ERROR lines).
bool solve_iterative(int type, uint64_t m, int step, const qp_rows_frame* frame) {
  std::vector<double> x0(m, 0.0), y0(m, 0.0);
  if (frame) {
    for (uint64_t i = 0; i < m && i < frame->startx.size() && i < frame->starty.size(); ++i) {
      x0[i] = frame->startx[i];
      y0[i] = frame->starty[i];
    }
  } else {
    set_solution_vector_from_components_location_using_componentindexhash(x0.data(), y0.data(), type);
    // Cluster rows (a clustered system) start where their groups stand.
    for (uint64_t k = 0; totalindexedcomponents + k < m && k < totalindexedgroups; ++k)
      cellgroup_cluster_point(k, sclusterWH, step, x0[totalindexedcomponents + k], y0[totalindexedcomponents + k]);
  }
  if (solve_placement_systems_iterative(type, qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs,
                                        qpsystems->Bvector_X_cs.data(), qpsystems->Bvector_Y_cs.data(), m, x0.data(),
                                        y0.data(), -coreareax[step], -coreareay[step], qpsystems->QPx_cs,
                                        qpsystems->QPy_cs))
    return true;
  clear_QPsolution(type);
  return false;
}

// Pulls a coordinate back inside [lo, lo + extent]: by its centre or its corner.
double clamp(double v, double size, double lo, double extent) {
  const double hi = lo + extent;
  double out = v;
  if (placementlocationreference == 1) {
    const double c = v - size / 2;
    if (c < lo) out = lo + size / 2;
    if (c + size > hi) out = hi - size / 2;
  } else {
    if (v < lo) out = lo;
    if (v + size > hi) out = hi - size;
  }
  return out;
}

}  // namespace

void clear_QPsolution(int type) {
  if (type == 0) {
    if (qpsystems->QPx_gsl) gsl_library::vector_free(qpsystems->QPx_gsl);
    if (qpsystems->QPy_gsl) gsl_library::vector_free(qpsystems->QPy_gsl);
    qpsystems->QPx_gsl = qpsystems->QPy_gsl = nullptr;
  } else if (type >= 1 && type <= 4) {
    std::vector<double>().swap(qpsystems->QPx_cs);
    std::vector<double>().swap(qpsystems->QPy_cs);
  }
}

namespace {

// Solves the systems of order m; the rows past the components are cell-group clusters, held in
// the core by their block sizes.
int solve_rows(int type, uint64_t m, int step, const qp_rows_frame* frame = nullptr) {
  lastqpsolve = qp_solve_statistics{};
  if (type < 0 || type > 4) return 0;
  const char* lib = type == 0 ? "GSL" : type == 2 ? "SUMF" : "SCS";
  for (int d = 0; d < 2; ++d)
    if (busy(type, d == 0)) {
      print_plain("ERROR: Global %s QP%c vector is not empty - Cannot Solve QP.\n", lib, d == 0 ? 'x' : 'y');
      release_after_failure(type);
      return 0;
    }
  if (m == 0) {
    print_error("ERROR: No Placeable Components Numbered - Cannot Solve QP.\n");
    return 0;
  }
  const bool ok = type == 0   ? solve_dense(m)
                  : type == 1 ? solve_cholesky(m)
                  : type == 2 ? solve_umfpack(m)
                              : solve_iterative(type, m, step, frame);
  if (!ok) {
    release_after_failure(type);
    return 0;
  }
  if (!frame) init_QPwh_vector(type, step);
  const uint64_t c = totalindexedcomponents, g = sclusterWH.size() / 2;
  const double rx = frame ? frame->x : corexoffset[step], ry = frame ? frame->y : coreyoffset[step];
  const double rw = frame ? frame->width : coreareax[step], rh = frame ? frame->height : coreareay[step];
  for (uint64_t i = 0; i < m; ++i) {
    double x = type == 0 ? gsl_library::vector_get(qpsystems->QPx_gsl, i) : qpsystems->QPx_cs[i];
    double y = type == 0 ? gsl_library::vector_get(qpsystems->QPy_gsl, i) : qpsystems->QPy_cs[i];
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    double w = 0, h = 0;
    if (frame) {
      if (2 * m <= frame->wh.size()) {
        w = frame->wh[i];
        h = frame->wh[m + i];
      }
    } else if (i < c) {
      w = qpsystems->QPwh[i];
      h = qpsystems->QPwh[c + i];
    } else if (i - c < g) {
      w = sclusterWH[i - c];
      h = sclusterWH[g + i - c];
    }
    x = clamp(x, w, rx, rw);
    y = clamp(y, h, ry, rh);
    if (type == 0) {
      gsl_library::vector_set(qpsystems->QPx_gsl, i, x);
      gsl_library::vector_set(qpsystems->QPy_gsl, i, y);
    } else {
      qpsystems->QPx_cs[i] = x;
      qpsystems->QPy_cs[i] = y;
    }
  }
  return 1;
}

}  // namespace

int QP_solve(int type, int step) {
  if (totalindexedcomponents == 0) {
    lastqpsolve = qp_solve_statistics{};
    if (type < 0 || type > 4) return 0;
    print_error("ERROR: No Placeable Components Numbered - Cannot Solve QP.\n");
    return 0;
  }
  return solve_rows(type, totalindexedcomponents, step);
}

int QP_solve_cellgroups(int type, int step) {
  return solve_rows(type, totalindexedcomponents + totalindexedgroups, step);
}

int QP_solve_rows_in_frame(int type, uint64_t m, const qp_rows_frame& frame, int step) {
  return solve_rows(type, m, step, &frame);
}

void compute_QPsolution_bounds(double& minx, double& maxx, double& miny, double& maxy, int type) {
  minx = miny = DBL_MAX;
  maxx = maxy = 0;
  const char* lib = type == 0 ? "GSL" : "SCS";
  const bool xok = type == 0 ? qpsystems->QPx_gsl != nullptr : !qpsystems->QPx_cs.empty();
  const bool yok = type == 0 ? qpsystems->QPy_gsl != nullptr : !qpsystems->QPy_cs.empty();
  if (!xok || !yok) {
    print_plain("ERROR: Global %s QP%c vector is empty - Cannot Compute QP Solution Bounds.\n", lib, xok ? 'y' : 'x');
    return;
  }
  for (uint64_t i = 0; i < totalindexedcomponents; ++i) {
    const double x = type == 0 ? gsl_library::vector_get(qpsystems->QPx_gsl, i) : qpsystems->QPx_cs[i];
    const double y = type == 0 ? gsl_library::vector_get(qpsystems->QPy_gsl, i) : qpsystems->QPy_cs[i];
    if (x > maxx) maxx = x;
    if (x < minx) minx = x;
    if (y > maxy) maxy = y;
    if (y < miny) miny = y;
  }
}
