#include "placement/solvers/preconditioners.h"

#include <algorithm>
#include <cmath>

#include "placement/solvers/solver_parameters.h"
#include "shell/messages.h"

namespace {

const char* const kNotCompressed =
    "ERROR: Cannot Obtain QP Matrix Preconditioner. Matrix must be in compressed-row format!\n";
const char* const kOccupied = "ERROR: Cannot Obtain QP Matrix Preconditioner. Return Matrix is not empty!\n";

bool compressed(const cs_dl* A) { return A && A->nz == -1; }

// The first entry of column j whose row is j, or -1.
long diagonal_position(const cs_dl* A, long j) {
  for (long k = A->p[j]; k < A->p[j + 1]; ++k)
    if (A->i[k] == j) return k;
  return -1;
}

// diag(f(a_jj)) over the columns that hold a diagonal entry.
template <class F>
cs_dl* diagonal_of(const cs_dl* A, long n, F f) {
  long count = 0;
  for (long j = 0; j < n; ++j) count += diagonal_position(A, j) >= 0;
  cs_dl* M = cs_dl_spalloc(n, n, std::max(count, 1L), 1, 0);
  long k = 0;
  M->p[0] = 0;
  for (long j = 0; j < n; ++j) {
    const long q = diagonal_position(A, j);
    if (q >= 0) {
      M->i[k] = j;
      M->x[k] = f(A->x[q]);
      ++k;
    }
    M->p[j + 1] = k;
  }
  return M;
}

// The entries of A whose row exceeds (or, with the diagonal, reaches) their column, kept in
// A's order within each column.
cs_dl* lower_of(const cs_dl* A, long n, bool with_diagonal) {
  long count = 0;
  for (long j = 0; j < n; ++j)
    for (long k = A->p[j]; k < A->p[j + 1]; ++k) count += A->i[k] > j || (with_diagonal && A->i[k] == j);
  cs_dl* L = cs_dl_spalloc(n, n, std::max(count, 1L), 1, 0);
  long t = 0;
  L->p[0] = 0;
  for (long j = 0; j < n; ++j) {
    for (long k = A->p[j]; k < A->p[j + 1]; ++k)
      if (A->i[k] > j || (with_diagonal && A->i[k] == j)) {
        L->i[t] = A->i[k];
        L->x[t] = A->x[k];
        ++t;
      }
    L->p[j + 1] = t;
  }
  return L;
}

}  // namespace

void get_QP_matrix_preconditioner(const cs_dl* A, cs_dl*& M, std::vector<double>& d, long n) {
  if (!compressed(A)) {
    print_error("ERROR: Cannot Obtain QP Matrix Preconditioner. Matrix must be in compressed-column format!\n");
    return;
  }
  if (M) {
    print_error("%s", kOccupied);
    return;
  }
  if (!d.empty()) {
    print_error("ERROR: Cannot Obtain QP Matrix Preconditioner. Return Vector is not empty!\n");
    return;
  }
  M = diagonal_of(A, n, [](double a) { return 1.0 / a; });
  // A column without a diagonal entry has no scaling: 1 keeps its row as it is.
  d.assign(size_t(n), 1.0);
  for (long j = 0; j < n; ++j) {
    const long q = diagonal_position(A, j);
    if (q >= 0) d[size_t(j)] = 1.0 / A->x[q];
  }
}

int extract_CS_Jacoby_Preconditioner(const cs_dl* A, cs_dl*& M, long n) {
  if (!compressed(A)) return print_error("%s", kNotCompressed), 1;
  if (M) return print_error("%s", kOccupied), 1;
  M = diagonal_of(A, n, [](double a) { return 1.0 / a; });
  return 0;
}

int extract_lower_triangular_matrix(const cs_dl* A, cs_dl*& L, long n) {
  if (!compressed(A)) return print_error("%s", kNotCompressed), 1;
  if (L) return print_error("%s", kOccupied), 1;
  L = lower_of(A, n, false);
  return 0;
}

int extract_lower_triangular_matrix_with_main_diagonal(const cs_dl* A, cs_dl*& L, long n) {
  if (!compressed(A)) return print_error("%s", kNotCompressed), 1;
  if (L) return print_error("%s", kOccupied), 1;
  L = lower_of(A, n, true);
  return 0;
}

int extract_identity_matrix(cs_dl*& I, long n) {
  if (I) return print_error("%s", kOccupied), 1;
  I = cs_dl_spalloc(n, n, std::max(n, 1L), 1, 0);
  for (long j = 0; j < n; ++j) {
    I->p[j] = j;
    I->i[j] = j;
    I->x[j] = 1.0;
  }
  I->p[n] = n;
  return 0;
}

int diagonal_matrix_sqrt(const cs_dl* D, cs_dl*& S, long n) {
  if (!compressed(D)) return print_error("%s", kNotCompressed), 1;
  if (S) return print_error("%s", kOccupied), 1;
  S = cs_dl_spalloc(n, n, std::max(n, 1L), 1, 0);
  for (long j = 0; j < n; ++j) {
    S->p[j] = j;
    S->i[j] = j;
    S->x[j] = std::sqrt(D->x[j]);
  }
  S->p[n] = n;
  return 0;
}

int extract_CS_SSOR_Preconditioner(const cs_dl* A, cs_dl*& M1, cs_dl*& M2, long n) {
  // Without a compressed matrix there is no diagonal to build from: refuse, as the others do.
  if (!compressed(A)) return print_error("%s", kNotCompressed), 1;
  cs_dl *dinv = nullptr, *L = nullptr, *I = nullptr, *S = nullptr;
  extract_CS_Jacoby_Preconditioner(A, dinv, n);
  extract_lower_triangular_matrix(A, L, n);
  extract_identity_matrix(I, n);
  diagonal_matrix_sqrt(dinv, S, n);
  cs_dl* T = cs_dl_multiply(L, dinv);
  cs_dl* E = cs_dl_add(I, T, 1.0, -1.0);
  cs_dl* K = cs_dl_multiply(S, E);
  cs_dl* Kt = cs_dl_transpose(K, 1);
  M2 = cs_dl_multiply(K, Kt);
  M1 = cs_dl_transpose(M2, 1);
  for (cs_dl* m : {dinv, L, I, S, T, E, K, Kt}) cs_dl_spfree(m);
  return 0;
}

long ichol_initial_capacity(long nnz, long n) {
  return long(double(nnz) + std::max(0.1 * double(nnz), double(n)));
}

long ichol_grown_capacity(long capacity, long n) {
  return long(double(capacity) + std::max(0.1 * double(capacity), double(n)));
}

namespace {

// Work storage of the factorisation, kept by each thread between calls: the solvers build a
// factor for every solve, and fresh arrays of the system's order would cost their page faults
// each time. The x and y factors are built at the same time on two threads, hence one per thread.
struct IctWork {
  // A row's dense work value and the column that last collected the row: one cache line for
  // the two look-ups of every update.
  struct Row {
    double w;
    long stamp;
  };
  // A finished column filed in a row's list: where its unread entries start and end, and the
  // next column of the same list.
  struct Filed {
    long position;
    long end;
    long next;
  };
  std::vector<Row> rows;
  std::vector<Filed> filed;
  std::vector<long> head, pattern, chain;
  long lastsize = 0;  // entries of this thread's previous factor
};

thread_local IctWork ictwork;

}  // namespace

int ichol_ict_factor(const cs_dl* B, const double* norms, double droptol, cs_dl*& L, cs_dl*& Lt) {
  const long n = B->n;
  IctWork& work = ictwork;
  const size_t order = size_t(n);
  work.rows.assign(order, IctWork::Row{0.0, -1});
  work.filed.resize(order);
  work.head.assign(order, -1);
  work.pattern.resize(order);
  work.chain.resize(order);
  IctWork::Row* const rows = work.rows.data();
  IctWork::Filed* const filed = work.filed.data();
  long* const head = work.head.data();
  long* const pattern = work.pattern.data();
  long* const chain = work.chain.data();
  // Successive solves give factors of much the same size: start with the last one's room, so
  // that the factor is not grown step by step again.
  long capacity = std::max(ichol_initial_capacity(B->p[n], n), work.lastsize + n);
  cs_dl* F = cs_dl_spalloc(n, n, std::max(capacity, 1L), 1, 0);
  long* Fi = F->i;
  double* Fx = F->x;
  long stored = 0;
  F->p[0] = 0;
  constexpr long kAhead = 8;
  auto fetch = [&](long position) {
    __builtin_prefetch(Fx + position);
    __builtin_prefetch(Fi + position);
  };
  for (long j = 0; j < n; ++j) {
    long collected = 0;
    rows[j].stamp = j;
    for (long k = B->p[j]; k < B->p[j + 1]; ++k) {
      IctWork::Row& row = rows[B->i[k]];
      row.w += B->x[k];
      if (row.stamp != j) {
        row.stamp = j;
        pattern[collected++] = B->i[k];
      }
    }
    // The columns filed under row j, gathered first: each one's unread entries lie anywhere in
    // the factor, so their first lines are fetched a few columns ahead of their use.
    long listed = 0;
    for (long k = head[j]; k != -1; k = filed[k].next) chain[listed++] = k;
    for (long c = 0; c < std::min(listed, kAhead); ++c) fetch(filed[chain[c]].position);
    for (long c = 0; c < listed; ++c) {
      if (c + kAhead < listed) fetch(filed[chain[c + kAhead]].position);
      const long k = chain[c];
      IctWork::Filed& column = filed[k];
      const long q = column.position;
      const double e = Fx[q];
      const long end = column.end;
      for (long t = q; t < end; ++t) {
        const long r = Fi[t];
        IctWork::Row& row = rows[r];
        if (row.stamp != j) {
          row.stamp = j;
          pattern[collected++] = r;
        }
        row.w -= Fx[t] * e;
      }
      if (q + 1 < end) {
        column.position = q + 1;
        const long r = Fi[q + 1];
        column.next = head[r];
        head[r] = k;
      }
    }
    if (capacity - stored < n) {
      capacity = ichol_grown_capacity(capacity, n);
      cs_dl_sprealloc(F, capacity);
      Fi = F->i;
      Fx = F->x;
    }
    const double pivot = rows[j].w;
    if (!(pivot > 0)) {
      // A negative pivot ends the factorisation as a zero one does: a factor without all its
      // diagonal entries cannot be applied, and the solver falls back on its failure.
      if (pivot == 0)
        print_error("ERROR: ichol: encountered a pivot equal to 0\n");
      else
        print_error("ERROR: ichol: encountered a pivot that is not positive\n");
      cs_dl_spfree(F);
      return 1;
    }
    const double s = std::sqrt(pivot);
    const long diagonal = stored;
    Fi[stored] = j;
    Fx[stored] = s;
    ++stored;
    // Drop first, then order only what is kept: most of the fill is dropped.
    const double bound = droptol * norms[j];
    for (long c = 0; c < collected; ++c) {
      const long r = pattern[c];
      const double v = rows[r].w;
      if (v != 0 && std::fabs(v) >= bound)
        Fi[stored++] = r;
      else
        rows[r].w = 0;
    }
    std::sort(Fi + diagonal + 1, Fi + stored);
    for (long t = diagonal + 1; t < stored; ++t) {
      double& w = rows[Fi[t]].w;
      Fx[t] = w / s;
      w = 0;
    }
    rows[j].w = 0;
    F->p[j + 1] = stored;
    if (j < n - 1 && stored - diagonal > 1) {
      const long r = Fi[diagonal + 1];
      filed[j] = IctWork::Filed{diagonal + 1, stored, head[r]};
      head[r] = j;
    }
  }
  work.lastsize = stored;
  cs_dl_sprealloc(F, std::max(stored, 1L));
  L = F;
  Lt = cs_dl_transpose(L, 1);
  return 0;
}

int extract_CS_ICHOL_Preconditioner_ICT(const cs_dl* A, cs_dl*& L, cs_dl*& Lt) {
  if (!compressed(A)) return print_error("%s", kNotCompressed), 1;
  const long n = A->n;
  cs_dl* B = nullptr;
  extract_lower_triangular_matrix_with_main_diagonal(A, B, n);
  std::vector<double> norms(size_t(n), 0.0);
  for (long j = 0; j < n; ++j) {
    double s = 0;
    for (long k = B->p[j]; k < B->p[j + 1]; ++k) s += B->x[k] * B->x[k];
    norms[size_t(j)] = std::sqrt(s);
  }
  L = Lt = nullptr;
  const int failed = ichol_ict_factor(B, norms.data(), cgicholdroptolerance, L, Lt);
  cs_dl_spfree(B);
  return failed;
}

int dl_lsolve(const cs_dl* L, double* x) {
  if (!compressed(L) || !x) return 0;
  forward_substitute(L, x);
  return 1;
}

int dl_ltsolve(const cs_dl* U, double* x) {
  if (!compressed(U) || !x) return 0;
  backward_substitute(U, x);
  return 1;
}

void dl_triangular_matrix_system_solve(const cs_dl* first, const cs_dl* second, const double* b, double* x, int n,
                                       int mode) {
  if (b && x)
    std::copy(b, b + n, x);
  else
    print_error("ERROR: Unallocated source or destination vector\n");
  const cs_dl* forward = mode == 1 ? second : first;
  const cs_dl* backward = mode == 1 ? first : second;
  if (compressed(forward) && !dl_lsolve(forward, x)) return;
  if (compressed(backward)) dl_ltsolve(backward, x);
}
