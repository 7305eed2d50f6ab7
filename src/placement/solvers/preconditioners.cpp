#include "placement/solvers/preconditioners.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "placement/solvers/solver_parameters.h"
#include "shell/messages.h"
#include "shell/cxsparse_library.h"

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
  cs_dl* M = cxsparse::spalloc(n, n, std::max(count, 1L), 1, 0);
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
  cs_dl* L = cxsparse::spalloc(n, n, std::max(count, 1L), 1, 0);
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
  I = cxsparse::spalloc(n, n, std::max(n, 1L), 1, 0);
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
  S = cxsparse::spalloc(n, n, std::max(n, 1L), 1, 0);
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
  cs_dl* T = cxsparse::multiply(L, dinv);
  cs_dl* E = cxsparse::add(I, T, 1.0, -1.0);
  cs_dl* K = cxsparse::multiply(S, E);
  cs_dl* Kt = cxsparse::transpose(K, 1);
  M2 = cxsparse::multiply(K, Kt);
  M1 = cxsparse::transpose(M2, 1);
  for (cs_dl* m : {dinv, L, I, S, T, E, K, Kt}) cxsparse::spfree(m);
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
  // A finished column filed under a row: where its unread entries start and end.
  struct Filed {
    long position;
    long end;
  };
  // A column to be filed under a row once the current column is done.
  struct Move {
    long row;
    Filed filed;
  };
  // The columns filed under one row sit in blocks chained newest first, each filled oldest to
  // newest: reading a row's list costs one dependent load per block instead of one per column,
  // and the list carries the columns' positions, so they need no look-up of their own.
  static constexpr long kBlock = 7;
  struct alignas(64) Block {
    long previous;  // the row's older block; in the free chain, the next free block
    long count;
    Filed filed[kBlock];
  };
  std::vector<Row> rows;
  std::vector<Block> blocks;
  std::vector<long> newest;  // per row: its newest block, or -1
  std::vector<long> pattern;
  std::vector<Filed> listed;  // the list of the row being formed, newest first
  std::vector<Move> moves;
  std::vector<int32_t> fi;    // the factor being formed: rows and values
  std::vector<double> fx;
  long free = -1;             // the first free block, or -1
  long lastsize = 0;          // entries of this thread's previous factor

  void reset(long n) {
    const size_t order = size_t(n);
    rows.assign(order, Row{0.0, -1});
    newest.assign(order, -1);
    pattern.resize(order);
    listed.resize(order);
    moves.resize(order + 1);
    blocks.clear();
    free = -1;
  }

  // Files a column at the head of row r's list.
  void file(long r, Filed f) {
    long b = newest[size_t(r)];
    if (b < 0 || blocks[size_t(b)].count == kBlock) {
      long fresh = free;
      if (fresh >= 0) {
        free = blocks[size_t(fresh)].previous;
      } else {
        fresh = long(blocks.size());
        blocks.emplace_back();
      }
      blocks[size_t(fresh)].previous = b;
      blocks[size_t(fresh)].count = 0;
      newest[size_t(r)] = b = fresh;
    }
    Block& block = blocks[size_t(b)];
    block.filed[block.count++] = f;
  }

  // Files the moves in order. Their rows' list ends lie anywhere, so the rows' newest blocks
  // are looked up a few moves ahead and their lines fetched a few moves before use.
  void file(long count) {
    constexpr long kAhead = 8;
    const Move* const m = moves.data();
    const long* const top = newest.data();
    for (long c = 0; c < count; ++c) {
      if (c + 2 * kAhead < count) __builtin_prefetch(top + m[c + 2 * kAhead].row);
      if (c + kAhead < count) {
        const long b = top[m[c + kAhead].row];
        if (b >= 0) __builtin_prefetch(blocks.data() + b);
      }
      file(m[c].row, m[c].filed);
    }
  }

  // Moves row r's list, head first, into listed and frees its blocks; the count.
  long take(long r) {
    long count = 0;
    Filed* const out = listed.data();
    for (long b = newest[size_t(r)]; b >= 0;) {
      Block& block = blocks[size_t(b)];
      for (long i = block.count - 1; i >= 0; --i) out[count++] = block.filed[i];
      const long previous = block.previous;
      block.previous = free;
      free = b;
      b = previous;
    }
    newest[size_t(r)] = -1;
    return count;
  }
};

thread_local IctWork ictwork;

// The kept rows of a column in ascending order. A placement system's columns keep a few dozen
// rows, for which a straight insertion (no partitioning passes, whose branches follow the data)
// beats the library's sort up to about a hundred: on a netlist-like system of 15,000 rows and
// 367,000 kept entries the factorisation took 8 % less CPU time. The rows are distinct, so both
// give the same order.
inline void sort_rows(int32_t* first, int32_t* last) {
  if (last - first > 128) {
    std::sort(first, last);
    return;
  }
  for (int32_t* a = first + 1; a < last; ++a) {
    const int32_t v = *a;
    int32_t* b = a;
    for (; b > first && b[-1] > v; --b) *b = b[-1];
    *b = v;
  }
}

// The factorisation into the thread's work arrays fi and fx (rows as 32-bit numbers: the updates
// read 12 bytes per entry instead of 16), p receiving the column starts. 0, or 1 after the
// pivot's ERROR line. The arrays stay with the thread for its next factor: the room is there
// already, with no fresh pages to fault in.
int ict_factor(const cs_dl* B, const double* norms, double droptol, std::vector<long>& p) {
  const long n = B->n;
  IctWork& work = ictwork;
  work.reset(n);
  IctWork::Row* const rows = work.rows.data();
  long* const pattern = work.pattern.data();
  const IctWork::Filed* const listed = work.listed.data();
  IctWork::Move* const moves = work.moves.data();
  // Successive solves give factors of much the same size: start with the last one's room, so
  // that the factor is not grown step by step again.
  long capacity = std::max(ichol_initial_capacity(B->p[n], n), work.lastsize + n);
  if (long(work.fx.size()) < capacity) {
    work.fi.resize(size_t(capacity));
    work.fx.resize(size_t(capacity));
  }
  capacity = long(work.fx.size());
  int32_t* Fi = work.fi.data();
  double* Fx = work.fx.data();
  p.assign(size_t(n) + 1, 0);
  long stored = 0;
  constexpr long kAhead = 8;
  auto fetch = [&](long position) {
    __builtin_prefetch(Fx + position);
    __builtin_prefetch(Fi + position);
  };
  for (long j = 0; j < n; ++j) {
    long collected = 0;
    rows[j].stamp = j;
    // A row is collected the first time column j reaches it. Its pattern slot is written either
    // way and the stamp decides whether the count moves on: no branch to mispredict.
    for (long k = B->p[j]; k < B->p[j + 1]; ++k) {
      const long r = B->i[k];
      IctWork::Row& row = rows[r];
      row.w += B->x[k];
      pattern[collected] = r;
      collected += row.stamp != j;
      row.stamp = j;
    }
    // The columns filed under row j: each one's unread entries lie anywhere in the factor, so
    // their first lines are fetched a few columns ahead of their use. Each column moves on to the
    // list of its next row after this column is stored: no list is read before then, and the
    // moves keep their order.
    const long count = work.take(j);
    long moved = 0;
    for (long c = 0; c < std::min(count, kAhead); ++c) fetch(listed[c].position);
    for (long c = 0; c < count; ++c) {
      if (c + kAhead < count) fetch(listed[c + kAhead].position);
      const long q = listed[c].position, end = listed[c].end;
      const double e = Fx[q];
      for (long t = q; t < end; ++t) {
        const long r = Fi[t];
        IctWork::Row& row = rows[r];
        pattern[collected] = r;
        collected += row.stamp != j;
        row.stamp = j;
        row.w -= Fx[t] * e;
      }
      if (q + 1 < end) moves[moved++] = IctWork::Move{Fi[q + 1], IctWork::Filed{q + 1, end}};
    }
    if (capacity - stored < n) {
      capacity = ichol_grown_capacity(capacity, n);
      work.fi.resize(size_t(capacity));
      work.fx.resize(size_t(capacity));
      Fi = work.fi.data();
      Fx = work.fx.data();
    }
    const double pivot = rows[j].w;
    if (!(pivot > 0)) {
      // A negative pivot ends the factorisation as a zero one does: a factor without all its
      // diagonal entries cannot be applied, and the solver falls back on its failure.
      if (pivot == 0)
        print_error("ERROR: ichol: encountered a pivot equal to 0\n");
      else
        print_error("ERROR: ichol: encountered a pivot that is not positive\n");
      return 1;
    }
    const double s = std::sqrt(pivot);
    const long diagonal = stored;
    Fi[stored] = int32_t(j);
    Fx[stored] = s;
    ++stored;
    // Drop first, then order only what is kept: most of the fill is dropped. Every collected row
    // is written as a candidate and the test decides whether the count moves on.
    // Kept: w not zero (some bit besides the sign set) and |w| at least the bound. Whether a row
    // is kept follows no pattern a branch could learn, so the test and the clearing of a dropped
    // row's value (its bits all cleared: +0.0) are done on the bits, with no branch.
    const double bound = droptol * norms[j];
    for (long c = 0; c < collected; ++c) {
      const long r = pattern[c];
      double& w = rows[r].w;
      uint64_t bits;
      std::memcpy(&bits, &w, sizeof bits);
      const bool keep = (bits << 1 != 0) & (std::fabs(w) >= bound);
      Fi[stored] = int32_t(r);
      stored += keep;
      bits &= uint64_t(0) - uint64_t(keep);
      std::memcpy(&w, &bits, sizeof bits);
    }
    sort_rows(Fi + diagonal + 1, Fi + stored);
    for (long t = diagonal + 1; t < stored; ++t) {
      double& w = rows[Fi[t]].w;
      Fx[t] = w / s;
      w = 0;
    }
    rows[j].w = 0;
    p[size_t(j) + 1] = stored;
    if (j < n - 1 && stored - diagonal > 1)
      moves[moved++] = IctWork::Move{Fi[diagonal + 1], IctWork::Filed{diagonal + 1, stored}};
    work.file(moved);
  }
  work.lastsize = stored;
  return 0;
}

}  // namespace

int ichol_ict_factor(const cs_dl* B, const double* norms, double droptol, cs_dl*& L) {
  L = nullptr;
  std::vector<long> p;
  IctWork& work = ictwork;
  const int failed = ict_factor(B, norms, droptol, p);
  if (!failed) {
    const long n = B->n, stored = p[size_t(n)];
    L = cxsparse::spalloc(n, n, std::max(stored, 1L), 1, 0);
    std::copy(p.begin(), p.end(), L->p);
    std::copy(work.fi.begin(), work.fi.begin() + stored, L->i);
    std::copy(work.fx.begin(), work.fx.begin() + stored, L->x);
  }
  return failed;
}

int ichol_ict_factor(const cs_dl* B, const double* norms, double droptol, std::unique_ptr<RowMatrix>& R1,
                     std::unique_ptr<RowMatrix>& R2) {
  std::vector<long> p;
  const IctWork& work = ictwork;
  if (ict_factor(B, norms, droptol, p)) return 1;
  // Straight from the work arrays, already in the compact form, with no compressed copy between.
  const long n = B->n, stored = p[size_t(n)];
  R1.reset(new RowMatrix(n, std::move(p), std::vector<int32_t>(work.fi.begin(), work.fi.begin() + stored),
                         std::vector<double>(work.fx.begin(), work.fx.begin() + stored)));
  R2.reset(new RowMatrix(*R1, RowMatrix::Transposed{}));
  return 0;
}

int ichol_with_transpose(int failed, const cs_dl* L, cs_dl*& Lt) {
  Lt = failed ? nullptr : cxsparse::transpose(L, 1);
  return failed;
}

int extract_CS_ICHOL_Preconditioner_ICT(const cs_dl* A, cs_dl*& L, cs_dl*& Lt) {
  const int failed = extract_CS_ICHOL_Preconditioner_ICT(A, L);
  return ichol_with_transpose(failed, L, Lt);
}

namespace {

// The lower triangle of A and its column norms, then the factorisation into L's given form.
template <class... Out>
int ichol_of(const cs_dl* A, Out&... out) {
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
  const int failed = ichol_ict_factor(B, norms.data(), cgicholdroptolerance, out...);
  cxsparse::spfree(B);
  return failed;
}

}  // namespace

int extract_CS_ICHOL_Preconditioner_ICT(const cs_dl* A, cs_dl*& L) {
  return ichol_of(A, L);
}

int extract_CS_ICHOL_Preconditioner_ICT(const cs_dl* A, std::unique_ptr<RowMatrix>& R1,
                                        std::unique_ptr<RowMatrix>& R2) {
  return ichol_of(A, R1, R2);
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
