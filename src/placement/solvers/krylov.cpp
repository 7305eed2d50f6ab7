#include "placement/solvers/krylov.h"

#include <omp.h>

#include <algorithm>
#include <utility>

#include "placement/solvers/kernels_mt.h"
#include "placement/solvers/preconditioners.h"
#include "placement/solvers/solver_parameters.h"
#include "placement/solvers/sparse_kernels.h"
#include "shell/messages.h"

namespace {

enum method { CG = 1, BICG = 2, CHRONOPOULOS = 3 };

using Vec = std::vector<double>;

// The vector operations of one solve: serial (T <= 1) or on the multi-threaded kernels.
struct Ops {
  int T;
  long n;
  void gaxpy(const cs_dl* A, const Vec& x, Vec& y) const {
    if (T <= 1)
      dl_gaxpy(A, x.data(), y.data());
    else
      dl_gaxpy_MT(A, x.data(), y.data(), T);
  }
  // y = A x from a cleared y.
  void product(const cs_dl* A, const Vec& x, Vec& y) const {
    each([&](long i) { y[size_t(i)] = 0; });
    gaxpy(A, x, y);
  }
  double dot(const Vec& a, const Vec& b) const {
    return T <= 1 ? dl_inner_vector_product(a.data(), b.data(), 1, 1, int(n))
                  : dl_inner_vector_product_MT(a.data(), b.data(), 1, 1, int(n), T);
  }
  double norm(const Vec& a) const {
    return T <= 1 ? dl_vector_norm2(a.data(), uint64_t(n)) : dl_vector_norm2_MT(a.data(), uint64_t(n), T);
  }
  template <class F>
  void each(F f) const {
    const int W = T <= 1 ? 0 : get_required_threads(uint64_t(n), T);
    if (W < 2) {
      for (long i = 0; i < n; ++i) f(i);
      return;
    }
#pragma omp parallel for schedule(static) num_threads(W)
    for (long i = 0; i < n; ++i) f(i);
  }
};

// The preconditioner of one solve and its application z = M r.
struct Preconditioner {
  int type = 0;
  cs_dl* M1 = nullptr;
  cs_dl* M2 = nullptr;
  std::vector<std::vector<int>> levels;
  std::vector<int> sizes;
  int nlevels = 0;
  ~Preconditioner() {
    if (M2 != M1) cs_dl_spfree(M2);
    cs_dl_spfree(M1);
  }
  void apply(const Ops& o, const Vec& r, Vec& z) const {
    if (type == 3) {
      if (o.T <= 1)
        dl_triangular_matrix_system_solve(M1, M2, r.data(), z.data(), int(o.n), 1);
      else
        dl_triangular_matrix_system_solve_MT(M1, M2, r.data(), z.data(), int(o.n), levels, sizes, nlevels, o.T, 1);
      return;
    }
    o.product(M1, r, z);
  }
  // The shadow residual's preconditioner of the bi-conjugate method.
  void apply_shadow(const Ops& o, const Vec& r, Vec& z) const { o.product(M2, r, z); }
};

// The matrices of one solve.
struct Compressed {
  cs_dl* K = nullptr;   // the system, read by rows
  cs_dl* Kt = nullptr;  // its transpose read by rows (bi-conjugate only)
  ~Compressed() {
    cs_dl_spfree(K);
    cs_dl_spfree(Kt);
  }
};

// The entry checks, the compression and the preconditioner; false when the solve is refused.
bool set_up(int kind, cs_dl* A, Vec& x, const double* x0, int T, bool twin, Compressed& c, Preconditioner& pc,
            int& result) {
  result = 0;
  const int ptype = cgsolverpreconditionertype;
  if (kind == BICG && ptype == 3) {
    print_error("ERROR: ICHOL preconditioner is suitable only for SPD matrices!\n");
    print_error("ERROR: Change the preconditioner type to Jacobi or SSOR!\n");
    return false;
  }
  if (!A) return print_error("ERROR: Uninitialised Amatrix\n"), false;
  if (A->nz < 0) return print_error("ERROR: Compressed Amatrix\n"), false;
  if (kind == BICG) c.Kt = cs_dl_compress(A);
  std::swap(A->i, A->p);
  c.K = cs_dl_compress(A);
  if (twin && kind == CG) cs_dl_dupl(c.K);
  const long n = A->n;
  if (x0 && !x.empty()) return print_error("ERROR: Both initial_solution and solution vectors initialised\n"), false;
  if (!x0 && x.empty()) {
    print_error(kind == BICG && !twin ? "ERROR: Uninitialised initial_solution and solution vectors!\n"
                                      : "ERROR: Uninitialised initial_solution and solution vectors\n");
    return false;
  }
  if (x0)
    x.assign(x0, x0 + n);
  else
    x.resize(size_t(n), 0.0);
  if (ptype < 1 || ptype > (kind == BICG ? 2 : 3)) return print_plain("ERROR: NOT SUPPORTED YET\n"), false;
  pc.type = ptype;
  if (ptype == 1) {
    extract_CS_Jacoby_Preconditioner(c.K, pc.M1, n);
    pc.M2 = pc.M1;
  } else if (ptype == 2) {
    extract_CS_SSOR_Preconditioner(c.K, pc.M1, pc.M2, n);
  } else {
    const int failed = twin ? extract_CS_ICHOL_Preconditioner_ICT_MT(c.K, pc.M1, pc.M2, T)
                            : extract_CS_ICHOL_Preconditioner_ICT(c.K, pc.M1, pc.M2);
    if (failed) {
      if (twin) return false;
      print_warning("Warning: Iterative Cholesky Preconditioning Failed, Changing Preconditioning to Jacobi\n");
      pc.type = 1;
      extract_CS_Jacoby_Preconditioner(c.K, pc.M1, n);
      pc.M2 = pc.M1;
    } else if (twin) {
      extract_lower_triangular_matrix_dependencies(pc.M1, pc.levels, pc.sizes, pc.nlevels);
    }
  }
  return true;
}

int conjugate_gradient(cs_dl* A, const double* b, Vec& x, const double* x0, int T, bool twin) {
  Compressed c;
  Preconditioner pc;
  int result;
  if (!set_up(CG, A, x, x0, T, twin, c, pc, result)) return result;
  const Ops o{twin ? T : 1, c.K->n};
  const size_t n = size_t(o.n);
  Vec r(n), z(n, 0.0), p(n, 0.0), q(n, 0.0);
  o.product(c.K, x, q);
  o.each([&](long i) { r[size_t(i)] = b[i] - q[size_t(i)]; });
  double rnorm = o.norm(r);
  if (cgmaxiterations == 0 || cgerrorexitcondition >= rnorm) return 1;
  double rhoprev = 0;
  for (uint64_t i = 0;;) {
    pc.apply(o, r, z);
    const double rho = o.dot(r, z);
    if (rho == 0) break;
    if (i == 0) {
      o.each([&](long k) { p[size_t(k)] = z[size_t(k)]; });
    } else {
      const double beta = rho / rhoprev;
      o.each([&](long k) { p[size_t(k)] = beta * p[size_t(k)] + z[size_t(k)]; });
    }
    o.product(c.K, p, q);
    const double sigma = o.dot(p, q);
    if (sigma == 0) {
      print_plain("INFO: alpha parameters got value 0\n");
      break;
    }
    const double alpha = rho / sigma;
    o.each([&](long k) {
      x[size_t(k)] = x[size_t(k)] + alpha * p[size_t(k)];
      r[size_t(k)] = r[size_t(k)] - alpha * q[size_t(k)];
    });
    ++i;
    rnorm = o.norm(r);
    if (i >= cgmaxiterations || rnorm <= cgerrorexitcondition) break;
    rhoprev = rho;
  }
  return 1;
}

int biconjugate_gradient(cs_dl* A, const double* b, Vec& x, const double* x0, int T, bool twin) {
  Compressed c;
  Preconditioner pc;
  int result;
  if (!set_up(BICG, A, x, x0, T, twin, c, pc, result)) return result;
  const Ops o{twin ? T : 1, c.K->n};
  const size_t n = size_t(o.n);
  Vec r(n), rt(n), z(n, 0.0), zt(n, 0.0), p(n, 0.0), pt(n, 0.0), q(n, 0.0), qt(n, 0.0);
  o.product(c.K, x, q);
  o.each([&](long i) { r[size_t(i)] = rt[size_t(i)] = b[i] - q[size_t(i)]; });
  double rnorm = o.norm(r);
  if (cgmaxiterations == 0 || cgerrorexitcondition >= rnorm) return 1;
  double rhoprev = 0;
  for (uint64_t i = 0;;) {
    pc.apply(o, r, z);
    pc.apply_shadow(o, rt, zt);
    const double rho = o.dot(z, rt);
    if (rho == 0) break;
    if (i == 0) {
      o.each([&](long k) {
        p[size_t(k)] = z[size_t(k)];
        pt[size_t(k)] = zt[size_t(k)];
      });
    } else {
      const double beta = rho / rhoprev;
      o.each([&](long k) {
        p[size_t(k)] = beta * p[size_t(k)] + z[size_t(k)];
        pt[size_t(k)] = beta * pt[size_t(k)] + zt[size_t(k)];
      });
    }
    o.product(c.K, p, q);
    o.product(c.Kt, pt, qt);
    const double sigma = o.dot(pt, q);
    if (sigma == 0) return 0;
    const double alpha = rho / sigma;
    o.each([&](long k) {
      x[size_t(k)] = x[size_t(k)] + alpha * p[size_t(k)];
      r[size_t(k)] = r[size_t(k)] - alpha * q[size_t(k)];
      rt[size_t(k)] = rt[size_t(k)] - alpha * qt[size_t(k)];
    });
    ++i;
    rnorm = o.norm(r);
    if (i >= cgmaxiterations || rnorm <= cgerrorexitcondition) break;
    rhoprev = rho;
  }
  return 1;
}

int chronopoulos_gear(cs_dl* A, const double* b, Vec& x, const double* x0, int T, bool twin) {
  Compressed c;
  Preconditioner pc;
  int result;
  if (!set_up(CHRONOPOULOS, A, x, x0, T, twin, c, pc, result)) return result;
  const Ops o{twin ? T : 1, c.K->n};
  const size_t n = size_t(o.n);
  Vec r(n), u(n, 0.0), w(n, 0.0), p(n), s(n), t(n, 0.0);
  o.product(c.K, x, t);
  o.each([&](long i) { r[size_t(i)] = b[i] - t[size_t(i)]; });
  pc.apply(o, r, u);
  o.product(c.K, u, w);
  double gamma = o.dot(r, u);
  const double delta = o.dot(w, u);
  // An exact start (r = 0) gives gamma = delta = 0: x is the solution, nothing to divide by.
  if (gamma == 0 || delta == 0) return 1;
  double alpha = gamma / delta, beta = 0;
  o.each([&](long i) { p[size_t(i)] = u[size_t(i)]; });
  o.product(c.K, p, s);
  if (cgmaxiterations == 0) return 1;
  for (uint64_t i = 0;;) {
    o.each([&](long k) {
      p[size_t(k)] = u[size_t(k)] + beta * p[size_t(k)];
      s[size_t(k)] = w[size_t(k)] + beta * s[size_t(k)];
      x[size_t(k)] = x[size_t(k)] + alpha * p[size_t(k)];
    });
    // The test reads the residual from before this update.
    const double rnorm = o.norm(r);
    o.each([&](long k) { r[size_t(k)] = r[size_t(k)] - alpha * s[size_t(k)]; });
    if (rnorm <= cgerrorexitcondition) break;
    pc.apply(o, r, u);
    o.product(c.K, u, w);
    const double gammanew = o.dot(r, u);
    const double deltanew = o.dot(w, u);
    if (gammanew == 0 || deltanew == 0) break;
    beta = gammanew / gamma;
    alpha = 1 / (deltanew / gammanew - beta / alpha);
    ++i;
    if (i >= cgmaxiterations) break;
    gamma = gammanew;
  }
  return 1;
}

}  // namespace

int conjugate_gradient_iterative_solver_1T(cs_dl* A, const double* b, std::vector<double>& x, const double* x0) {
  return conjugate_gradient(A, b, x, x0, 1, false);
}

int biconjugate_gradient_iterative_solver_1T(cs_dl* A, const double* b, std::vector<double>& x, const double* x0) {
  return biconjugate_gradient(A, b, x, x0, 1, false);
}

int conjugate_gradient_chronopoulos_iterative_solver_1T(cs_dl* A, const double* b, std::vector<double>& x,
                                                        const double* x0) {
  return chronopoulos_gear(A, b, x, x0, 1, false);
}

int conjugate_gradient_iterative_solver_MT(cs_dl* A, const double* b, std::vector<double>& x, const double* x0,
                                           int T) {
  return conjugate_gradient(A, b, x, x0, T, true);
}

int biconjugate_gradient_iterative_solver_MT(cs_dl* A, const double* b, std::vector<double>& x, const double* x0,
                                             int T) {
  return biconjugate_gradient(A, b, x, x0, T, true);
}

int conjugate_gradient_chronopoulos_iterative_solver_MT(cs_dl* A, const double* b, std::vector<double>& x,
                                                        const double* x0, int T) {
  return chronopoulos_gear(A, b, x, x0, T, true);
}

int conjugate_gradient_iterative_solvers_wrapper(cs_dl* A, const double* b, std::vector<double>& x, const double* x0,
                                                 int T) {
  const bool one = T <= 1;
  switch (cgsolvertype) {
    case CG:
      return one ? conjugate_gradient_iterative_solver_1T(A, b, x, x0)
                 : conjugate_gradient_iterative_solver_MT(A, b, x, x0, T);
    case BICG:
      return one ? biconjugate_gradient_iterative_solver_1T(A, b, x, x0)
                 : biconjugate_gradient_iterative_solver_MT(A, b, x, x0, T);
    case CHRONOPOULOS:
      return one ? conjugate_gradient_chronopoulos_iterative_solver_1T(A, b, x, x0)
                 : conjugate_gradient_chronopoulos_iterative_solver_MT(A, b, x, x0, T);
    default:
      return 0;
  }
}
