#include "placement/solvers/krylov.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "placement/solvers/kernel_team.h"
#include "placement/solvers/kernels_mt.h"
#include "placement/solvers/preconditioners.h"
#include "placement/solvers/solver_parameters.h"
#include "placement/solvers/sparse_kernels.h"
#include "shell/messages.h"
#include "shell/cxsparse_library.h"

namespace {

enum method { CG = 1, BICG = 2, CHRONOPOULOS = 3 };

using Vec = std::vector<double>;

// The preconditioner of one solve and its application z = M r by a team.
struct Preconditioner {
  int type = 0;
  cs_dl* M1 = nullptr;
  cs_dl* M2 = nullptr;
  std::vector<std::vector<int>> levels;
  std::vector<char> split;  // per level: wide enough to share out
  bool anysplit = false;
  // The matrices in the compact form (M2 only when apart): Jacobi's and SSOR's, applied by
  // products, and the incomplete Cholesky pair, whose compressed copies are then released.
  // Shared with the factor cache below, which only reads them.
  std::shared_ptr<const RowMatrix> R1, R2;
  ~Preconditioner() {
    if (M2 != M1) cxsparse::spfree(M2);
    cxsparse::spfree(M1);
  }
  // Jacobi's inverse diagonal as a plain vector when every row holds just its diagonal entry:
  // 8 bytes a row where the compact matrix reads 20. A threaded iteration is bound by memory
  // traffic once its data outgrow the cache, so every byte a row saves shows at 4 threads.
  std::vector<double> diagonal;
  // Jacobi: row i of z needs row i of r alone, so z can be formed in the pass that updates r,
  // or wherever it is read.
  bool local() const { return type == 1; }
  // 0.0 + d r is the row product's own arithmetic (a sum started at 0), so both forms give the
  // same bits, the sign of a zero included.
  double row(const double* r, long i) const {
    return diagonal.empty() ? KernelTeam::row_product(R1.get(), r, i) : 0.0 + diagonal[size_t(i)] * r[i];
  }
  void apply(KernelTeam& team, const Vec& r, Vec& z) const {
    if (type == 3)
      team.triangular_solve(R1.get(), R2.get(), r.data(), z.data(), levels, split, anysplit);
    else
      team.product(R1.get(), r.data(), z.data());
  }
  // The bi-conjugate method's pair: z = M r and, for the shadow residual, zt = M2 rt (Jacobi
  // or SSOR: products), with the next rho = z . rt in the same pass.
  double shadow_row(const double* rt, long i) const { return KernelTeam::row_product(shadow(), rt, i); }
  double apply_pair(KernelTeam& team, const Vec& r, Vec& z, const Vec& rt, Vec& zt) const {
    const double* zp = z.data();
    const double* rtp = rt.data();
    return team.products_sums(R1.get(), r.data(), z.data(), shadow(), rt.data(), zt.data(),
                              [&](long k) { return zp[k] * rtp[k]; })[0];
  }
  const RowMatrix* shadow() const { return R2 ? R2.get() : R1.get(); }
};

// The matrices of one solve. The iterations read the compact copies; the compressed forms
// serve the preconditioner's set-up and are then released.
struct Compressed {
  cs_dl* K = nullptr;   // the system, read by rows
  cs_dl* Kt = nullptr;  // its transpose read by rows (bi-conjugate only)
  std::unique_ptr<RowMatrix> rows, trows;
  ~Compressed() { release(); }
  void compact() {
    rows.reset(new RowMatrix(K));
    if (Kt) trows.reset(new RowMatrix(Kt));
    release();
  }
  void release() {
    cxsparse::spfree(K);
    cxsparse::spfree(Kt);
    K = Kt = nullptr;
  }
};

// A 128-bit digest of a compressed matrix: its sizes and two position-dependent sums over its
// column pointers, row indices and values of each word mixed with its place, the second sum
// weighing each mixed word by an odd multiplier of its place. Keeping the digest
// instead of a copy of the arrays costs 32 bytes a kept matrix instead of 20 bytes an entry;
// two matrices that differ anywhere give the same digest with a chance of about 2^-128.
struct MatrixDigest {
  long n = -1, nz = -1;
  uint64_t a = 0, b = 0;
  bool operator==(const MatrixDigest& o) const { return n == o.n && nz == o.nz && a == o.a && b == o.b; }
};

inline uint64_t mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Adds words [0, count) of `data` to the two sums, each word mixed with its place in the
// stream (start + k) so that a permutation changes the digest. One mix a word: two streams that
// differ in one word differ in the first sum; two that differ in two words meet in both only
// where the mixed differences cancel in the first and one of them times twice the distance
// between the words vanishes in the second (a chance of about 2^-60 beyond the first's). The mix was the
// larger part of the digest's cost, and the digest a fifth of a small system's set-up. No chain
// runs from word to word, so the loop pipelines.
void digest_words(const void* data, size_t count, uint64_t start, MatrixDigest& d) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint64_t a = d.a, b = d.b;
  for (size_t k = 0; k < count; ++k) {
    uint64_t w;
    std::memcpy(&w, bytes + 8 * k, 8);
    const uint64_t at = start + k;
    const uint64_t h = mix64(w + at * 0x9e3779b97f4a7c15ULL);
    a += h;
    b += h * (2 * at + 1);
  }
  d.a = a;
  d.b = b;
}

MatrixDigest digest_of(const cs_dl* K) {
  static_assert(sizeof(long) == 8 && sizeof(double) == 8, "the digest reads 8-byte words");
  MatrixDigest d;
  d.n = K->n;
  d.nz = K->p[K->n];
  const size_t p = size_t(d.n) + 1, nz = size_t(d.nz);
  digest_words(K->p, p, 0, d);
  digest_words(K->i, nz, p, d);
  digest_words(K->x, nz, p + nz, d);
  return d;
}

// The same of a matrix in the compact form (its 32-bit indices two to a word), its stream
// placed apart from a compressed matrix's so that the two forms of one matrix never meet.
MatrixDigest digest_of(const RowMatrix& K) {
  MatrixDigest d;
  d.n = K.n;
  d.nz = K.p[K.n];
  const size_t p = size_t(d.n) + 1, nz = size_t(d.nz), pairs = nz / 2;
  const uint64_t apart = uint64_t(1) << 62;
  digest_words(K.p, p, apart, d);
  digest_words(K.i, pairs, apart + p, d);
  if (nz % 2) {
    const uint64_t last = uint32_t(K.i[nz - 1]);
    digest_words(&last, 1, apart + p + pairs, d);
  }
  digest_words(K.x, nz, apart + p + pairs + 1, d);
  return d;
}

// The incomplete Cholesky factors of the last systems solved. A spreading iteration solves the
// same matrices again with other right-hand sides whenever a move is scaled back, and the
// factorisation, serial and the larger part of a solve, gives the same factor for the same
// matrix: a matrix whose digest equals a kept one's (and solved with the same settings) reuses
// its factor. The x and y systems are solved side by side, so two are kept.
struct FactorCache {
  struct Entry {
    MatrixDigest digest;
    int kind = 0, threads = 0;
    bool twin = false;
    double droptol = 0;
    std::shared_ptr<const RowMatrix> R1, R2;
    std::vector<std::vector<int>> levels;
    std::vector<char> split;
    bool anysplit = false;
    uint64_t used = 0;
  };
  std::mutex lock;
  Entry entries[2];
  uint64_t clock = 0;

  static bool same(const Entry& e, const MatrixDigest& d, int kind, int T, bool twin) {
    return e.R1 && e.kind == kind && e.threads == T && e.twin == twin && e.droptol == cgicholdroptolerance &&
           e.digest == d;
  }
  // Also gives K's digest, for keeping the factor when none is found.
  bool find(const cs_dl* K, int kind, int T, bool twin, Preconditioner& pc, MatrixDigest& d) {
    d = digest_of(K);
    return find(d, kind, T, twin, pc);
  }
  bool find(const MatrixDigest& d, int kind, int T, bool twin, Preconditioner& pc) {
    std::lock_guard<std::mutex> hold(lock);
    for (Entry& e : entries)
      if (same(e, d, kind, T, twin)) {
        pc.type = 3;
        pc.R1 = e.R1;
        pc.R2 = e.R2;
        pc.levels = e.levels;
        pc.split = e.split;
        pc.anysplit = e.anysplit;
        e.used = ++clock;
        return true;
      }
    return false;
  }
  void keep(const MatrixDigest& d, int kind, int T, bool twin, const Preconditioner& pc) {
    std::lock_guard<std::mutex> hold(lock);
    Entry& e = entries[0].used <= entries[1].used ? entries[0] : entries[1];
    e.digest = d;
    e.kind = kind;
    e.threads = T;
    e.twin = twin;
    e.droptol = cgicholdroptolerance;
    e.R1 = pc.R1;
    e.R2 = pc.R2;
    e.levels = pc.levels;
    e.split = pc.split;
    e.anysplit = pc.anysplit;
    e.used = ++clock;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(lock);
    for (Entry& e : entries) e = Entry{};
  }
};

FactorCache& factor_cache() {
  static FactorCache cache;
  return cache;
}

// The start vector from x0 or x; false after the ERROR line when both or neither is given.
bool start(int kind, const cs_dl* A, Vec& x, const double* x0, bool twin) {
  if (x0 && !x.empty()) return print_error("ERROR: Both initial_solution and solution vectors initialised\n"), false;
  if (!x0 && x.empty()) {
    print_error(kind == BICG && !twin ? "ERROR: Uninitialised initial_solution and solution vectors!\n"
                                      : "ERROR: Uninitialised initial_solution and solution vectors\n");
    return false;
  }
  if (x0)
    x.assign(x0, x0 + A->n);
  else
    x.resize(size_t(A->n), 0.0);
  return true;
}

// The triplet A (n x n) read by rows, straight from its arrays: the entries of a row in triplet
// order and, with `merge`, each later duplicate added into its row's first entry in that order.
// These are the entries, the order and the sums of compressing A with its row and column arrays
// exchanged, summing duplicates and copying into the compact form. A team of up to T threads
// shares the passes: each counts and places a fixed share of the triplet after the shares before
// it, so the order (and with it every sum) is the serial one at any number of threads.
std::unique_ptr<RowMatrix> rows_of_triplet(const cs_dl* A, bool merge, int T) {
  const long n = A->n, nz = A->nz;
  const long *row = A->i, *col = A->p;
  const double* val = A->x;
  const int most = T <= 1 ? 1 : std::max(1, get_required_threads(uint64_t(n), T));
  // before[t * n + r]: entries of row r in the shares before share t, then the next place
  // share t writes in row r (relative to the row's start)
  std::unique_ptr<long[]> before(new long[size_t(most) * size_t(n)]);
  std::vector<long> p(size_t(n) + 1, 0);
  std::vector<int32_t> i(static_cast<size_t>(nz));
  std::vector<double> x(static_cast<size_t>(nz));
  std::vector<long> kept(merge ? size_t(n) : 0);
  KernelTeam::run(n, T, [&](KernelTeam& team) {
    const int w = team.size(), t = team.index();
    const long k0 = nz * t / w, k1 = nz * (t + 1) / w;
    long* mine = before.get() + size_t(t) * size_t(n);
    std::fill(mine, mine + n, 0L);
    for (long k = k0; k < k1; ++k) ++mine[row[k]];
    team.barrier();
    team.each([&](long r) {
      long sum = 0;
      for (int s = 0; s < w; ++s) {
        long& c = before[size_t(s) * size_t(n) + size_t(r)];
        const long own = c;
        c = sum;
        sum += own;
      }
      p[size_t(r) + 1] = sum;
    });
    team.barrier();
    if (team.lead())
      for (long r = 0; r < n; ++r) p[size_t(r) + 1] += p[size_t(r)];
    team.barrier();
    for (long k = k0; k < k1; ++k) {
      const long q = p[size_t(row[k])] + mine[row[k]]++;
      i[size_t(q)] = int32_t(col[k]);
      x[size_t(q)] = val[k];
    }
    team.barrier();
    if (!merge) return;
    // Each row merged in place at its start. where[c]: the place of column c's entry in the row
    // being merged, or outside the part of it merged so far (a place another row left).
    std::vector<long> where(size_t(n), -1);
    team.each([&](long r) {
      const long start = p[size_t(r)], end = p[size_t(r) + 1];
      long next = start;
      for (long k = start; k < end; ++k) {
        const int32_t c = i[size_t(k)];
        long& at = where[size_t(c)];
        if (at >= start && at < next) {
          x[size_t(at)] += x[size_t(k)];
        } else {
          at = next;
          i[size_t(next)] = c;
          x[size_t(next++)] = x[size_t(k)];
        }
      }
      kept[size_t(r)] = next - start;
    });
  });
  if (merge) {
    // The merged rows closed up (nothing moves when no row had a duplicate).
    long to = 0;
    for (long r = 0; r < n; ++r) {
      const long from = p[size_t(r)], count = kept[size_t(r)];
      if (to != from) {
        std::memmove(i.data() + to, i.data() + from, size_t(count) * sizeof(int32_t));
        std::memmove(x.data() + to, x.data() + from, size_t(count) * sizeof(double));
      }
      p[size_t(r)] = to;
      to += count;
    }
    p[size_t(n)] = to;
    if (to != nz) {
      i.resize(size_t(to));
      x.resize(size_t(to));
      i.shrink_to_fit();
      x.shrink_to_fit();
    }
  }
  return std::unique_ptr<RowMatrix>(new RowMatrix(n, std::move(p), std::move(i), std::move(x)));
}

// Jacobi's preconditioner of a matrix in the compact form: 1 / a_rr from each row's first
// diagonal entry; a row without one is left out, as in the compressed construction.
void jacobi_of(const RowMatrix& K, Preconditioner& pc) {
  const long n = K.n;
  std::vector<long> p(size_t(n) + 1, 0);
  std::vector<int32_t> i;
  std::vector<double> x;
  i.reserve(size_t(n));
  x.reserve(size_t(n));
  for (long r = 0; r < n; ++r) {
    for (long k = K.p[r]; k < K.p[r + 1]; ++k)
      if (K.i[k] == r) {
        i.push_back(int32_t(r));
        x.push_back(1.0 / K.x[k]);
        break;
      }
    p[size_t(r) + 1] = long(i.size());
  }
  if (long(i.size()) == n) pc.diagonal = x;
  pc.R1.reset(new RowMatrix(n, std::move(p), std::move(i), std::move(x)));
}

// The incomplete Cholesky factor of K in the compact form, as the compressed construction
// makes it from the compressed K whose columns are K's rows: its lower triangle (each row's
// entries at or right of the diagonal, in storage order) and their norms. False after the
// factorisation's ERROR line.
bool ichol_of_rows(const RowMatrix& K, int kind, int T, Preconditioner& pc) {
  const MatrixDigest digest = digest_of(K);
  if (factor_cache().find(digest, kind, T, true, pc)) return true;
  const long n = K.n;
  long count = 0;
  for (long r = 0; r < n; ++r)
    for (long k = K.p[r]; k < K.p[r + 1]; ++k) count += K.i[k] >= r;
  cs_dl* B = cxsparse::spalloc(n, n, std::max(count, 1L), 1, 0);
  std::vector<double> norms(size_t(n), 0.0);
  long t = 0;
  B->p[0] = 0;
  for (long r = 0; r < n; ++r) {
    double sum = 0;
    for (long k = K.p[r]; k < K.p[r + 1]; ++k)
      if (K.i[k] >= r) {
        B->i[t] = K.i[k];
        B->x[t] = K.x[k];
        sum += K.x[k] * K.x[k];
        ++t;
      }
    B->p[r + 1] = t;
    norms[size_t(r)] = std::sqrt(sum);
  }
  std::unique_ptr<RowMatrix> R1, R2;
  const int failed = ichol_ict_factor(B, norms.data(), cgicholdroptolerance, R1, R2);
  cxsparse::spfree(B);
  if (failed) return false;
  pc.type = 3;
  pc.R1 = std::move(R1);
  pc.R2 = std::move(R2);
  factor_cache().keep(digest, kind, T, true, pc);
  return true;
}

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
  if (kind != BICG && ptype == 3 && twin && T >= 2 && get_required_threads(uint64_t(A->n), T) < 2) {
    // A system too small to share out in a run given threads: solved on one thread, with K read
    // by rows straight from the triplet (the duplicates merged as below), with no compressed
    // copy, duplicate merge and compact copy in between; the same matrix, so the same factor.
    // A failed factorisation refuses the solve, as below.
    if (!start(kind, A, x, x0, twin)) return false;
    c.rows = rows_of_triplet(A, kind == CG, 1);
    return ichol_of_rows(*c.rows, kind, T, pc);
  }
  if (kind != BICG && ptype == 1) {
    // Jacobi's preconditioner needs only the diagonal: no compressed copy in between.
    if (!start(kind, A, x, x0, twin)) return false;
    c.rows = rows_of_triplet(A, twin && kind == CG, twin ? T : 1);
    pc.type = 1;
    jacobi_of(*c.rows, pc);
    return true;
  }
  if (kind == BICG) c.Kt = cxsparse::compress(A);
  // Compressed with its row and column arrays exchanged, then restored: the same system solved
  // again is compressed in the same order, so it gives the same bits (and may reuse its factor).
  std::swap(A->i, A->p);
  c.K = cxsparse::compress(A);
  std::swap(A->i, A->p);
  if (twin && kind == CG) cxsparse::dupl(c.K);
  const long n = A->n;
  if (!start(kind, A, x, x0, twin)) return false;
  if (ptype < 1 || ptype > (kind == BICG ? 2 : 3)) return print_plain("ERROR: NOT SUPPORTED YET\n"), false;
  pc.type = ptype;
  MatrixDigest digest;  // of K, taken where a factor is looked up
  if (ptype == 1) {
    extract_CS_Jacoby_Preconditioner(c.K, pc.M1, n);
    pc.M2 = pc.M1;
  } else if (ptype == 2) {
    extract_CS_SSOR_Preconditioner(c.K, pc.M1, pc.M2, n);
  } else if (factor_cache().find(c.K, kind, T, twin, pc, digest)) {
    c.compact();
    return true;
  } else {
    // A factor applied by a team of several threads needs L for its level schedule; one solved
    // on one thread in row order comes in its two row forms straight from the factorisation
    // (the threaded construction differs only in its norm pass, so the factor is the same).
    const bool scheduled = twin && get_required_threads(uint64_t(n), T) >= 2;
    std::unique_ptr<RowMatrix> R1, R2;
    const int failed = scheduled ? extract_CS_ICHOL_Preconditioner_ICT_MT(c.K, pc.M1, T)
                                 : extract_CS_ICHOL_Preconditioner_ICT(c.K, R1, R2);
    pc.R1 = std::move(R1);
    pc.R2 = std::move(R2);
    if (failed) {
      if (twin) return false;
      print_warning("Warning: Iterative Cholesky Preconditioning Failed, Changing Preconditioning to Jacobi\n");
      pc.type = 1;
      extract_CS_Jacoby_Preconditioner(c.K, pc.M1, n);
      pc.M2 = pc.M1;
    } else if (scheduled) {
      // The level schedule serves a team of several threads alone; a smaller system is solved
      // on one thread, in row order (no level of it could be wide enough to share out anyway).
      std::vector<int> sizes;
      int nlevels = 0;
      extract_lower_triangular_matrix_dependencies(pc.M1, pc.levels, sizes, nlevels);
      for (const std::vector<int>& rows : pc.levels) {
        pc.split.push_back(get_required_threads(rows.size(), T) >= 2);
        pc.anysplit = pc.anysplit || pc.split.back();
      }
    }
  }
  if (!pc.R1) pc.R1.reset(new RowMatrix(pc.M1));
  if (pc.type == 3) {
    if (!pc.R2) pc.R2.reset(new RowMatrix(pc.M1, RowMatrix::Transposed{}));
    cxsparse::spfree(pc.M1);
    pc.M1 = nullptr;
    factor_cache().keep(digest, kind, T, twin, pc);
  } else if (pc.M2 != pc.M1) {
    pc.R2.reset(new RowMatrix(pc.M2));
  }
  if (pc.type == 1) {
    const RowMatrix& D = *pc.R1;
    bool diagonal = true;
    for (long i = 0; i < D.n && diagonal; ++i) diagonal = D.p[i + 1] - D.p[i] == 1 && D.i[D.p[i]] == i;
    if (diagonal) pc.diagonal.assign(D.x, D.x + D.n);
  }
  c.compact();
  return true;
}

int conjugate_gradient(cs_dl* A, const double* b, Vec& xv, const double* x0, int T, bool twin) {
  Compressed c;
  Preconditioner pc;
  int result;
  if (!set_up(CG, A, xv, x0, T, twin, c, pc, result)) return result;
  const RowMatrix* K = c.rows.get();
  const long n = K->n;
  const size_t size = size_t(n);
  // With a Jacobi preconditioner the pass that updates r also forms r . M r, so one wait for
  // the team serves the norm and the next rho; z = M r is not stored but formed again where p
  // reads it: one vector less to write and read back in every iteration.
  const bool local = pc.local();
  Vec rv(size), zv(local ? 0 : size, 0.0), pv(size, 0.0), qv(size, 0.0);
  double *x = xv.data(), *r = rv.data(), *z = zv.data(), *p = pv.data(), *q = qv.data();
  auto zk = [&](long k) { return local ? pc.row(r, k) : z[k]; };
  KernelTeam::run(n, twin ? T : 1, [&](KernelTeam& team) {
    double rnorm, rho = 0;
    team.product(K, x, q);
    if (local) {
      const std::array<double, 2> g = team.sums(
          [&](long i) {
            r[i] = b[i] - q[i];
            return r[i] * r[i];
          },
          [&](long i) { return r[i] * pc.row(r, i); });
      rnorm = std::sqrt(g[0]);
      rho = g[1];
    } else {
      team.each([&](long i) { r[i] = b[i] - q[i]; });
      rnorm = std::sqrt(team.sum([&](long i) { return r[i] * r[i]; }));
    }
    if (cgmaxiterations == 0 || cgerrorexitcondition >= rnorm) return;
    double rhoprev = 0;
    // x += alpha p waits for the pass that next reads p (the new direction's), which then
    // streams x instead of the residual pass streaming p once more; the same arithmetic.
    double alpha = 0;
    bool pending = false;
    for (uint64_t i = 0;;) {
      if (!local) {
        pc.apply(team, rv, zv);
        rho = team.sum([&](long k) { return r[k] * z[k]; });
      }
      if (rho == 0) break;
      if (i == 0) {
        team.each([&](long k) { p[k] = zk(k); });
      } else {
        const double beta = rho / rhoprev, a = alpha;
        team.each([&](long k) {
          x[k] = x[k] + a * p[k];
          p[k] = beta * p[k] + zk(k);
        });
        pending = false;
      }
      // q = K p and sigma = p . q in one pass.
      const double sigma = team.product_sums(K, p, q, [&](long k) { return p[k] * q[k]; })[0];
      if (sigma == 0) {
        if (team.lead()) print_plain("INFO: alpha parameters got value 0\n");
        break;
      }
      alpha = rho / sigma;
      pending = true;
      auto step = [&](long k) {
        r[k] = r[k] - alpha * q[k];
        return r[k] * r[k];
      };
      rhoprev = rho;
      if (local) {
        const std::array<double, 2> g = team.sums(step, [&](long k) { return r[k] * pc.row(r, k); });
        rnorm = std::sqrt(g[0]);
        rho = g[1];
      } else {
        rnorm = std::sqrt(team.sum(step));
      }
      ++i;
      if (i >= cgmaxiterations || rnorm <= cgerrorexitcondition) break;
    }
    if (pending) team.each([&](long k) { x[k] = x[k] + alpha * p[k]; });
  }, K->p);
  return 1;
}

int biconjugate_gradient(cs_dl* A, const double* b, Vec& xv, const double* x0, int T, bool twin) {
  Compressed c;
  Preconditioner pc;
  int result;
  if (!set_up(BICG, A, xv, x0, T, twin, c, pc, result)) return result;
  const RowMatrix *K = c.rows.get(), *Kt = c.trows.get();
  const long n = K->n;
  const size_t size = size_t(n);
  Vec rv(size), rtv(size), zv(size, 0.0), ztv(size, 0.0), pv(size, 0.0), ptv(size, 0.0), qv(size, 0.0),
      qtv(size, 0.0);
  double *x = xv.data(), *r = rv.data(), *rt = rtv.data(), *z = zv.data(), *zt = ztv.data(), *p = pv.data(),
         *pt = ptv.data(), *q = qv.data(), *qt = qtv.data();
  result = 1;
  // With a Jacobi preconditioner the pass that updates the residuals also forms z, zt and the
  // next rho, as in the conjugate gradient.
  const bool local = pc.local();
  auto precondition = [&](long k) {
    z[k] = pc.row(r, k);
    zt[k] = pc.shadow_row(rt, k);
    return z[k] * rt[k];
  };
  KernelTeam::run(n, twin ? T : 1, [&](KernelTeam& team) {
    team.product(K, x, q);
    auto start = [&](long i) {
      r[i] = rt[i] = b[i] - q[i];
      return r[i] * r[i];
    };
    double rnorm, rho = 0;
    if (local) {
      const std::array<double, 2> g = team.sums(start, precondition);
      rnorm = std::sqrt(g[0]);
      rho = g[1];
    } else {
      rnorm = std::sqrt(team.sum(start));
    }
    if (cgmaxiterations == 0 || cgerrorexitcondition >= rnorm) return;
    double rhoprev = 0;
    for (uint64_t i = 0;;) {
      if (!local) rho = pc.apply_pair(team, rv, zv, rtv, ztv);
      if (rho == 0) break;
      if (i == 0) {
        team.each([&](long k) {
          p[k] = z[k];
          pt[k] = zt[k];
        });
      } else {
        const double beta = rho / rhoprev;
        team.each([&](long k) {
          p[k] = beta * p[k] + z[k];
          pt[k] = beta * pt[k] + zt[k];
        });
      }
      const double sigma = team.products_sums(K, p, q, Kt, pt, qt, [&](long k) { return pt[k] * q[k]; })[0];
      if (sigma == 0) {
        if (team.lead()) result = 0;
        break;
      }
      const double alpha = rho / sigma;
      auto step = [&](long k) {
        x[k] = x[k] + alpha * p[k];
        r[k] = r[k] - alpha * q[k];
        rt[k] = rt[k] - alpha * qt[k];
        return r[k] * r[k];
      };
      ++i;
      rhoprev = rho;
      if (local) {
        const std::array<double, 2> g = team.sums(step, precondition);
        rnorm = std::sqrt(g[0]);
        rho = g[1];
      } else {
        rnorm = std::sqrt(team.sum(step));
      }
      if (i >= cgmaxiterations || rnorm <= cgerrorexitcondition) break;
    }
  }, K->p);
  return result;
}

// Both inner products of an iteration and the norm of the residual its successor tests come
// from one pass over the rows: one wait for the team where the plain method needs three.
int chronopoulos_gear(cs_dl* A, const double* b, Vec& xv, const double* x0, int T, bool twin) {
  Compressed c;
  Preconditioner pc;
  int result;
  if (!set_up(CHRONOPOULOS, A, xv, x0, T, twin, c, pc, result)) return result;
  const RowMatrix* K = c.rows.get();
  const long n = K->n;
  const size_t size = size_t(n);
  Vec rv(size), uv(size, 0.0), wv(size, 0.0), pv(size), sv(size), tv(size, 0.0);
  double *x = xv.data(), *r = rv.data(), *u = uv.data(), *w = wv.data(), *p = pv.data(), *s = sv.data(),
         *t = tv.data();
  KernelTeam::run(n, twin ? T : 1, [&](KernelTeam& team) {
    team.product(K, x, t);
    team.each([&](long i) { r[i] = b[i] - t[i]; });
    pc.apply(team, rv, uv);
    // w = K u and the three sums in one pass.
    auto products = [&] {
      return team.product_sums(
          K, u, w, [&](long i) { return r[i] * u[i]; }, [&](long i) { return w[i] * u[i]; },
          [&](long i) { return r[i] * r[i]; });
    };
    std::array<double, 3> g = products();
    double gamma = g[0];
    // An exact start (r = 0) gives gamma = delta = 0: x is the solution, nothing to divide by.
    if (gamma == 0 || g[1] == 0) return;
    double alpha = gamma / g[1], beta = 0, rnorm = std::sqrt(g[2]);
    team.each([&](long i) { p[i] = u[i]; });
    team.product(K, p, s);
    if (cgmaxiterations == 0) return;
    const bool local = pc.local();
    for (uint64_t i = 0;;) {
      team.each([&](long k) {
        p[k] = u[k] + beta * p[k];
        s[k] = w[k] + beta * s[k];
        x[k] = x[k] + alpha * p[k];
        r[k] = r[k] - alpha * s[k];
        if (local) u[k] = pc.row(r, k);
      });
      // The test reads the residual from before this update.
      if (rnorm <= cgerrorexitcondition) break;
      if (!local) pc.apply(team, rv, uv);
      g = products();
      if (g[0] == 0 || g[1] == 0) break;
      beta = g[0] / gamma;
      alpha = 1 / (g[1] / g[0] - beta / alpha);
      rnorm = std::sqrt(g[2]);
      ++i;
      if (i >= cgmaxiterations) break;
      gamma = g[0];
    }
  }, K->p);
  return 1;
}

}  // namespace

void release_kept_preconditioners() { factor_cache().clear(); }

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
