#include "placement/solvers/nesterov.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>

#include "placement/solvers/kernel_team.h"
#include "placement/solvers/solver_parameters.h"
#include "placement/solvers/sparse_kernels.h"
#include "shell/messages.h"
#include "shell/cxsparse_library.h"

namespace {

using Vec = std::vector<double>;

// The system read by rows (the transpose's columns), with 32-bit column indices: each product
// gathers from x in row order where the compressed-column product scattered into its result.
struct Rows {
  std::unique_ptr<RowMatrix> R;
  explicit Rows(const cs_dl* A) : R(new RowMatrix(A, RowMatrix::Transposed{})) {}
  double row(const double* x, uint64_t i) const { return KernelTeam::row_product(R.get(), x, long(i)); }
};

// r = A x - b, and in the same pass the objective 0.5 x'A x - b'x at x (A x read from the same
// row products, so the value an evaluation of its own would give).
double residual(const Rows& A, const double* b, const Vec& x, Vec& r) {
  double quadratic = 0, linear = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const double ax = A.row(x.data(), i);
    r[i] = ax - b[i];
    quadratic += x[i] * ax;
    linear += x[i] * b[i];
  }
  return 0.5 * quadratic - linear;
}

double objective(const Rows& A, const double* b, const Vec& x) {
  double quadratic = 0, linear = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    quadratic += x[i] * A.row(x.data(), i);
    linear += x[i] * b[i];
  }
  return 0.5 * quadratic - linear;
}

// out = a - b, and its norm.
double difference_norm(const Vec& a, const Vec& b, Vec& out) {
  for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] - b[i];
  return norm2_dl_vector(out.data(), out.size());
}

void step(const Vec& y, double h, const Vec& g, Vec& z) {
  for (size_t i = 0; i < y.size(); ++i) z[i] = y[i] - h * g[i];
}

// The common frame; the variant chooses the step length h of each iteration.
int nesterov(const cs_dl* A, const double* b, Vec& x, const double* x0, uint64_t n, double c, int variant) {
  if (!A || A->nz != -1) {
    print_plain("ERROR: Cannot Evaluate QP Gradient Function. Matrix must be in compressed-column format!\n");
    return 0;
  }
  if (n == 0) {
    x.clear();
    return 1;
  }
  const Rows rows(A);
  if (!rows.R) {
    print_error("ERROR: Cannot Evaluate QP Gradient Function. Cannot compute (A . x - b)!\n");
    return 0;
  }
  Vec y(n, 0.0), v(n), xk, xprev(n), g(n), gv(n), z(n), work(n), r(n), best, ag(variant == 1 ? n : 0);
  if (x0)
    for (uint64_t i = 0; i < n; ++i) y[i] = x0[i];
  xk = y;
  for (uint64_t i = 0; i < n; ++i) v[i] = y[i] + c;
  double h = 0, a = 1, besterror = DBL_MAX, preverror = 0;
  uint64_t notimproving = 0;
  bool saturated = false, ok = true;
  // The gradient at y and at v: the residual of the previous iteration is the gradient at the
  // present y (the same product, so the same bits), and the one before that at v; the objective
  // at y comes from the pass that formed its gradient.
  double fy = residual(rows, b, y, g);
  residual(rows, b, v, gv);
  if (variant == 0 && nestmaxiterations >= 2) h = difference_norm(y, v, work) / difference_norm(g, gv, z);
  for (uint64_t k = 2; k <= nestmaxiterations && nestmaxiterations >= 2; ++k) {
    const int iteration = int(k - 1);
    xprev = xk;
    if (variant == 0) {
      const double gg = norm2_dl_vector(g.data(), n);
      // At least one try, whatever the parameter says: an empty search has nothing to accept.
      const uint64_t tries = nestmaxivariableiterations > 0 ? nestmaxivariableiterations : 1;
      bool accepted = false;
      double i = 0;
      for (uint64_t t = 0; t < tries && !accepted; ++t) {
        i = double(t) * nestistep;
        step(y, std::pow(2.0, -i) * h, g, z);
        const double lhs = fy - objective(rows, b, z);
        const double rhs = h * std::pow(2.0, -i - 1) * gg * gg;
        if (lhs == 0) {
          print_warning("WARNING: Iteration %d (%lu), (lhs == 0) condition holds, i set to large value!\n", iteration,
                        (unsigned long)t);
          i = DBL_MAX;
          accepted = true;
        } else if (lhs >= rhs) {
          accepted = true;
        }
      }
      if (!accepted) {
        print_error("ERROR: Iteration %d, identifying i value failed!\n", iteration);
        ok = false;
        break;
      }
      print_one_attr(0, COLOUR_OPTINFO);
      printf("OPT-INFO: Solver Iteration %d, i parameter: %e, ", iteration, i);
      h *= std::pow(2.0, -i);
    } else {
      h = difference_norm(y, v, work) / difference_norm(g, gv, z);
      v = y;
      // The gradient's change over a trial step z = y - h g is A z - b - g = -h A g: one product
      // serves every trial step of the iteration.
      for (uint64_t i = 0; i < n; ++i) ag[i] = rows.row(g.data(), i);
      step(y, h, g, z);
      auto ratio_at = [&] {
        for (uint64_t i = 0; i < n; ++i) r[i] = -h * ag[i];
        return difference_norm(z, y, work) / norm2_dl_vector(r.data(), n);
      };
      double ratio = ratio_at();
      while (ratio <= neststeplengtherror * h && h > 0.01) {
        h = ratio;
        step(y, h, g, z);
        ratio = ratio_at();
      }
    }
    step(y, h, g, xk);
    const double anext = (1 + std::sqrt(4 * a * a + 1)) / 2;
    const double f = (a - 1) / anext;
    for (uint64_t i = 0; i < n; ++i) y[i] = xk[i] + f * (xk[i] - xprev[i]);
    a = anext;
    const double fnext = residual(rows, b, y, r);
    double e = 0;
    for (uint64_t i = 0; i < n; ++i) e += std::fabs(r[i]);
    e /= double(n);
    if (e < besterror) {
      best = y;
      besterror = e;
      notimproving = 0;
    } else {
      ++notimproving;
    }
    if (e < nesterrorexitcondition) {
      print_info("INFO: Error Converged within Exit Condition at Solver Iteration %d.\n", iteration);
      break;
    }
    if (notimproving >= nestmaxiterationswhilebestsolutionnotimproving) {
      print_info("INFO: Number of Iterations Not Improving Best Solution Exceeded at Solver Iteration %d.\n",
                 iteration);
      break;
    }
    if (e == preverror) {
      if (saturated) {
        print_info("INFO: Error Reduction has Saturated at Solver Iteration %d.\n", iteration);
        break;
      }
      saturated = true;
    } else {
      saturated = false;
    }
    preverror = e;
    fy = fnext;
    gv.swap(g);
    g.swap(r);
  }
  Vec& result = best.empty() ? y : best;
  if (x.empty())
    x.swap(result);
  else
    x.assign(result.begin(), result.end());
  return ok ? 1 : 0;
}

}  // namespace

int nesterov_method_iterative_solver(const cs_dl* A, const double* b, std::vector<double>& x, const double* x0,
                                     uint64_t n, double c) {
  return nesterov(A, b, x, x0, n, c, 0);
}

int nesterov_method_iterative_solver_with_steplength_recomputation(const cs_dl* A, const double* b,
                                                                   std::vector<double>& x, const double* x0,
                                                                   uint64_t n, double c) {
  return nesterov(A, b, x, x0, n, c, 1);
}

double QP_objective_function_evaluate(const cs_dl* A, const double* b, const double* x, uint64_t n) {
  if (!A || A->nz != -1) {
    print_error("ERROR: Cannot Evaluate QP Objective Function. Matrix must be in compressed-column format!\n");
    return 0;
  }
  std::vector<double> ax(n, 0.0);
  if (!cxsparse::gaxpy(A, x, ax.data())) {
    print_error("ERROR: Cannot Evaluate QP Objective Function. Cannot compute (A . x)!\n");
    return 0;
  }
  double quadratic = 0, linear = 0;
  for (uint64_t i = 0; i < n; ++i) quadratic += x[i] * ax[i];
  for (uint64_t i = 0; i < n; ++i) linear += x[i] * b[i];
  return 0.5 * quadratic - linear;
}

void QP_gradient_function_evaluate(const cs_dl* A, const double* b, const double* x, std::vector<double>& g,
                                   uint64_t n) {
  if (!A || A->nz != -1) {
    print_plain("ERROR: Cannot Evaluate QP Gradient Function. Matrix must be in compressed-column format!\n");
    return;
  }
  if (g.empty()) g.assign(n, 0.0);
  for (uint64_t i = 0; i < n; ++i) g[i] = -b[i];
  if (!cxsparse::gaxpy(A, x, g.data()))
    print_error("ERROR: Cannot Evaluate QP Gradient Function. Cannot compute (A . x - b)!\n");
}
