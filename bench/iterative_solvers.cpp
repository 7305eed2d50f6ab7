// The iterative placement solvers on a B2B-like system of the EPFL "big" netlist (217,717 OSU
// 0.18 um cells at a random placement, one bound-to-bound rebuild of the x system, duplicates
// merged): one sparse matrix-vector product (rows read as the solvers read them) at 1 and 4
// threads, stand-alone and in a team (64-bit and the solvers' 32-bit column indices),
// after another pass over the rows (what the pass before a solver's product costs it), and the
// cost of one iteration of Jacobi-PCG, ICT-PCG, Chronopoulos-Gear and both Nesterov variants in
// units of the stand-alone product at the same thread count. An iteration's cost is (time of N
// iterations - time of none) / N, so compression, preconditioner set-up and the factorisation
// stay out of it; the time of none (setup_ms: compression, compact copies, preconditioner) and the
// ICT factorisation are reported apart, the latter in products, and on its own in CPU
// milliseconds. Memory traffic: the products and the Jacobi-PCG iteration report the rate (GBps)
// at which they stream their data, beside the machine's own rate at the same thread count
// (BM_MemoryTriad): a kernel bound by memory is sped up by threads no more than that rate is.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "../tests/common/shared_data.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/iterative_solve.h"
#include "placement/solvers/kernel_team.h"
#include "placement/solvers/kernels_mt.h"
#include "placement/solvers/preconditioners.h"
#include "placement/solvers/solver_parameters.h"
#include "placement/solvers/sparse_kernels.h"
#include "quiet_stdout.h"
#include "shell/shell_state.h"

namespace {

// The x system: triplet, its row-read compressed form and a right-hand side.
struct System {
  cs_dl* triplet = nullptr;
  cs_dl* K = nullptr;
  std::vector<double> b;
};

System* big_system() {
  static System s;
  static int state = -1;
  if (state >= 0) return state == 1 ? &s : nullptr;
  state = 0;
  QuietStdout quiet;
  if (!load_big_scattered_with_nets()) return nullptr;
  QP_setup_globals_only(2, 0);
  update_componentccBBshash(0);
  QP_resetup_B2B(2, 0, 0, 0, 0, 0);
  remove_QPmatrices_duplicates(2);
  s.triplet = qpsystems->QPmatrix_X_cs;
  s.b = qpsystems->Bvector_X_cs;
  std::swap(s.triplet->i, s.triplet->p);
  s.K = cs_dl_compress(s.triplet);
  std::swap(s.triplet->i, s.triplet->p);
  state = 1;
  return &s;
}

// On one thread the calling thread's CPU time (the machine is shared: wall time then measures
// the neighbours), on several the wall time.
double clock_now(bool cpu) {
  timespec t{};
  clock_gettime(cpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double seconds(const std::function<void()>& f, bool cpu = false) {
  const double t0 = clock_now(cpu);
  f();
  return clock_now(cpu) - t0;
}

double spmv_seconds(const System& s, int T, int repeats) {
  std::vector<double> x(s.b.size(), 1.0), y(s.b.size(), 0.0);
  dl_gaxpy_MT(s.K, x.data(), y.data(), T);
  return seconds(
             [&] {
               for (int r = 0; r < repeats; ++r) dl_gaxpy_MT(s.K, x.data(), y.data(), T);
             },
             T == 1) /
         repeats;
}

void BM_SpMVBig(benchmark::State& state) {
  System* s = big_system();
  if (!s) return state.SkipWithError("design not found in the shared data");
  const int T = int(state.range(0));
  std::vector<double> x(s->b.size(), 1.0), y(s->b.size(), 0.0);
  for (auto _ : state) dl_gaxpy_MT(s->K, x.data(), y.data(), T);
  state.counters["rows"] = double(s->K->n);
  state.counters["nnz"] = double(s->K->p[s->K->n]);
}

// What each thread of a team did over the batches: CPU time (clock_now(true)), wall time, and
// its voluntary context switches (sleeps in a barrier's futex) and involuntary ones (preempted by
// another runnable thread). Wall minus CPU is the time the thread was off its core: asleep, waiting
// to be woken, or preempted. The busiest thread's CPU time is what a free machine would take.
struct ThreadTally {
  double cpu = 0, wall = 0, sleeps = 0, preempted = 0;
  double wait = 0;  // in barriers, where the bench times them
};

std::array<long, 2> context_switches() {
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  return {ru.ru_nvcsw, ru.ru_nivcsw};
}

// A batch run by one team, its per-thread figures added into tally[thread]. The team's blocks
// weigh the rows of the matrix K (cs_dl or RowMatrix) as the solvers' teams do.
template <class M, class Body>
void team_batch(const M* K, int T, std::vector<ThreadTally>& tally, Body body) {
  KernelTeam::run(
      K->n, T,
      [&](KernelTeam& team) {
        const double c0 = clock_now(true), w0 = clock_now(false);
        const std::array<long, 2> s0 = context_switches();
        body(team);
        const std::array<long, 2> s1 = context_switches();
        ThreadTally& t = tally[size_t(omp_get_thread_num())];
        t.cpu += clock_now(true) - c0;
        t.wall += clock_now(false) - w0;
        t.sleeps += double(s1[0] - s0[0]);
        t.preempted += double(s1[1] - s0[1]);
      },
      K->p);
}

// Per unit of work (per = the number of products or iterations): CPU time in all and of the
// busiest thread, off-core time, sleeps, preemptions and timed barrier waits of all threads, and
// the spin budget the barriers have learnt.
void tally_counters(benchmark::State& state, const std::vector<ThreadTally>& tally, double per) {
  ThreadTally all;
  double busiest = 0;
  for (const ThreadTally& t : tally) {
    all.cpu += t.cpu;
    all.wall += t.wall;
    all.sleeps += t.sleeps;
    all.preempted += t.preempted;
    all.wait += t.wait;
    busiest = std::max(busiest, t.cpu);
  }
  state.counters["cpu_ms"] = all.cpu / per * 1e3;
  state.counters["busiest_cpu_ms"] = busiest / per * 1e3;
  state.counters["offcore_ms"] = (all.wall - all.cpu) / per * 1e3;
  state.counters["sleeps"] = all.sleeps / per;
  state.counters["preempted"] = all.preempted / per;
  if (all.wait > 0) state.counters["wait_ms"] = all.wait / per * 1e3;
  state.counters["spin_us"] = double(TeamBarrier::spin_budget()) / 1e3;
  for (size_t k = 0; k < tally.size(); ++k)
    state.counters["cpu" + std::to_string(k) + "_ms"] = tally[k].cpu / per * 1e3;
}

// The share of A's entries whose column lies in another block than their row, the rows cut into
// w blocks of equal entries: the reads of a team's product that fetch what another thread's
// block writes.
double foreign_share(const RowMatrix& A, int w) {
  const long n = A.n, all = A.p[n];
  auto block = [&](long r) { return A.p[r] * w / all; };
  long foreign = 0;
  for (long r = 0; r < n; ++r)
    for (long k = A.p[r]; k < A.p[r + 1]; ++k) foreign += block(A.i[k]) != block(r);
  return double(foreign) / double(all);
}

// The product as the solvers run it, a batch of 20 in one team: matrix form (0 compressed with
// 64-bit indices, 1 the solvers' compact form with 32-bit columns, 2 the compact form in the
// locality order the Jacobi solves of large systems use), worker limit.
void BM_SpMVTeamBig(benchmark::State& state) {
  System* s = big_system();
  if (!s) return state.SkipWithError("design not found in the shared data");
  const int form = int(state.range(0)), T = int(state.range(1));
  std::unique_ptr<RowMatrix> compact(form == 2 ? reordered_rows(s->K, locality_order(s->K)) : new RowMatrix(s->K));
  std::vector<double> x(s->b.size(), 1.0), y(s->b.size(), 0.0);
  std::vector<ThreadTally> tally(size_t(std::max(T, 1)));
  constexpr int kBatch = 20;
  double batches = 0, elapsed = 0;
  for (auto _ : state) {
    const double t = seconds(
        [&] {
          team_batch(compact.get(), T, tally, [&](KernelTeam& team) {
            for (int i = 0; i < kBatch; ++i) {
              // The wait a product makes before it writes rows the previous one's readers may
              // still read, timed here: the team's barrier wait, spin and sleep.
              if (i > 0) {
                const double w0 = clock_now(false);
                team.barrier();
                tally[size_t(omp_get_thread_num())].wait += clock_now(false) - w0;
              }
              if (form == 0)
                team.product(s->K, x.data(), y.data());
              else
                team.product(compact.get(), x.data(), y.data());
            }
          });
        },
        T == 1);
    state.SetIterationTime(t / kBatch);
    elapsed += t;
    batches += 1;
  }
  tally_counters(state, tally, batches * kBatch);
  state.counters["foreign"] = foreign_share(*compact, std::max(T, 1));
  // Entries (column index and value), row starts, the product written and x read once.
  const double n = double(s->K->n), nnz = double(s->K->p[s->K->n]);
  const double bytes = nnz * (form == 0 ? 16 : 12) + 8 * (n + 1) + 16 * n;
  state.counters["GBps"] = bytes * batches * kBatch / elapsed / 1e9;
}

// The team product after another pass over the rows, as in a solver's iteration: what the pass
// before a product costs it. Arguments: the pass (0 none, 1 each thread rewrites its block of the
// vector the product gathers, which the others then fetch from the writer's cache, 2 the same of
// another vector, 3 each thread streams four other vectors over its block, 7 MB in all), worker
// limit. Counters as BM_SpMVTeamBig's, and the shares of entries whose column lies within 2^15
// of their row (near_row) or of the previous entry of their row, the first of a row measured from
// the row (near_prev): the entries a 16-bit column offset would hold.
void BM_SpMVAfterPassBig(benchmark::State& state) {
  System* s = big_system();
  if (!s) return state.SkipWithError("design not found in the shared data");
  const int pass = int(state.range(0)), T = int(state.range(1));
  const RowMatrix K(s->K);
  const size_t n = s->b.size();
  std::vector<double> x(n, 1.0), y(n, 0.0), a(n, 1.0), b(n, 2.0), c(n, 0.0), d(n, 0.0);
  double *xp = x.data(), *dp = d.data(), *ap = a.data(), *bp = b.data(), *cp = c.data();
  std::vector<ThreadTally> tally(size_t(std::max(T, 1)));
  constexpr int kBatch = 20;
  double batches = 0;
  for (auto _ : state) {
    const double t = seconds(
        [&] {
          team_batch(&K, T, tally, [&](KernelTeam& team) {
            for (int i = 0; i < kBatch; ++i) {
              if (pass == 1) team.each([&](long k) { xp[k] = xp[k] * 0.5 + 0.5; });
              if (pass == 2) team.each([&](long k) { dp[k] = dp[k] * 0.5 + 0.5; });
              if (pass == 3) team.each([&](long k) { cp[k] = ap[k] + dp[k] * bp[k]; });
              team.product(&K, xp, y.data());
            }
          });
        },
        T == 1);
    state.SetIterationTime(t / kBatch);
    batches += 1;
  }
  tally_counters(state, tally, batches * kBatch);
  long nearrow = 0, nearprev = 0;
  for (long r = 0; r < K.n; ++r)
    for (long k = K.p[r]; k < K.p[r + 1]; ++k) {
      nearrow += std::labs(K.i[k] - r) < 32768;
      nearprev += std::labs(K.i[k] - (k == K.p[r] ? r : K.i[k - 1])) < 32768;
    }
  state.counters["near_row"] = double(nearrow) / double(K.p[K.n]);
  state.counters["near_prev"] = double(nearprev) / double(K.p[K.n]);
}

// The set-up of the locality order the Jacobi solves of large systems use: the order itself (CPU
// milliseconds, serial: order_ms) and the compact matrix in that order at the worker limit of the
// argument against the one in the natural order (wall milliseconds: reordered_ms, natural_ms).
void BM_LocalityOrderBig(benchmark::State& state) {
  System* s = big_system();
  if (!s) return state.SkipWithError("design not found in the shared data");
  const int T = int(state.range(0));
  double order = 0, reordered = 0, natural = 0, rounds = 0;
  for (auto _ : state) {
    std::vector<int32_t> o;
    order += seconds([&] { o = locality_order(s->K); }, true);
    reordered += seconds([&] { delete reordered_rows(s->K, o, T); });
    natural += seconds([&] { delete new RowMatrix(s->K); });
    rounds += 1;
    state.SetIterationTime(order);
  }
  state.counters["order_ms"] = order / rounds * 1e3;
  state.counters["reordered_ms"] = reordered / rounds * 1e3;
  state.counters["natural_ms"] = natural / rounds * 1e3;
}

// The memory bandwidth at T threads: a = b + 1.5 c over arrays far larger than the last-level
// cache, in static blocks, 24 bytes an element (the write's read for ownership not counted).
void BM_MemoryTriad(benchmark::State& state) {
  const int T = int(state.range(0));
  const long n = 1L << 23;  // 64 MB an array
  std::vector<double> a(size_t(n), 0.0), b(size_t(n), 1.0), c(size_t(n), 2.0);
  double elapsed = 0, rounds = 0;
  for (auto _ : state) {
    const double t = seconds([&] {
#pragma omp parallel for num_threads(T) schedule(static)
      for (long i = 0; i < n; ++i) a[size_t(i)] = b[size_t(i)] + 1.5 * c[size_t(i)];
    });
    state.SetIterationTime(t);
    elapsed += t;
    rounds += 1;
  }
  benchmark::DoNotOptimize(a.data());
  state.counters["GBps"] = 24.0 * double(n) * rounds / elapsed / 1e9;
}

// Arguments: method (1 Jacobi-PCG, 2 ICT-PCG, 3 Chronopoulos-Gear with ICT, 4 Nesterov 0,
// 5 Nesterov 1), worker limit.
void BM_IterationCostBig(benchmark::State& state) {
  System* s = big_system();
  if (!s) return state.SkipWithError("design not found in the shared data");
  const int method = int(state.range(0)), T = int(state.range(1));
  const uint64_t N = 60;
  const int savedthreads = maxthreads;
  maxthreads = T;  // the Nesterov norms' thread limit
  const int type = method <= 3 ? 4 : 3;
  cgsolvertype = method == 3 ? 3 : 1;
  cgsolverpreconditionertype = method == 1 ? 1 : 3;
  cgerrorexitcondition = 0;
  nestsolvertype = method == 4 ? 0 : 1;
  nesterrorexitcondition = 0;
  const int saved = omp_get_max_active_levels();
  omp_set_max_active_levels(2);
  auto solve = [&](uint64_t iterations) {
    cgmaxiterations = iterations;
    nestmaxiterations = iterations + 1;
    std::vector<double> x;
    QuietStdout quiet;
    return seconds(
        [&] { solve_placement_system_iterative(type, s->triplet, s->b.data(), s->b.size(), nullptr, 10.0, x, T); },
        T == 1);
  };
  double per = 0, spmv = 0, factor = 0, none = 0;
  for (auto _ : state) {
    none = solve(0);
    const double some = solve(N);
    per = (some - none) / double(N);
    spmv = spmv_seconds(*s, T, 20);
    state.SetIterationTime(some);
  }
  if (method == 2 || method == 3) {
    cs_dl *L = nullptr, *Lt = nullptr;
    factor = seconds([&] { extract_CS_ICHOL_Preconditioner_ICT_MT(s->K, L, Lt, T); }, T == 1);
    state.counters["factor_in_spmv"] = factor / spmv;
    state.counters["factor_nnz"] = double(L->p[L->n]);
    cs_dl_spfree(L);
    cs_dl_spfree(Lt);
  }
  omp_set_max_active_levels(saved);
  maxthreads = savedthreads;
  state.counters["spmv_ms"] = spmv * 1e3;
  state.counters["setup_ms"] = none * 1e3;
  state.counters["iteration_ms"] = per * 1e3;
  state.counters["iteration_in_spmv"] = per / spmv;
  cgsolvertype = 1;
  cgsolverpreconditionertype = 3;
  cgerrorexitcondition = 1e-05;
  cgmaxiterations = 4000;
  nestsolvertype = 1;
  nestmaxiterations = 500;
  nesterrorexitcondition = 0.001;
}

// The principal block of m rows reached first by a breadth-first walk from row 0, kept in the
// matrix's row order: a connected region like a placement scope's (positive definite when the
// matrix is).
cs_dl* region_block(const cs_dl* A, long m) {
  const long n = A->n;
  std::vector<long> index(size_t(n), -1), queue{0};
  index[0] = 0;
  for (size_t head = 0; head < queue.size() && long(queue.size()) < m; ++head)
    for (long k = A->p[queue[head]]; k < A->p[queue[head] + 1] && long(queue.size()) < m; ++k)
      if (index[size_t(A->i[k])] < 0) {
        index[size_t(A->i[k])] = 0;
        queue.push_back(A->i[k]);
      }
  std::sort(queue.begin(), queue.end());
  for (size_t r = 0; r < queue.size(); ++r) index[size_t(queue[r])] = long(r);
  m = long(queue.size());
  cs_dl* B = cs_dl_spalloc(m, m, A->p[n], 1, 0);
  long t = 0;
  B->p[0] = 0;
  for (long c = 0; c < m; ++c) {
    for (long k = A->p[queue[size_t(c)]]; k < A->p[queue[size_t(c)] + 1]; ++k)
      if (index[size_t(A->i[k])] >= 0) {
        B->i[t] = index[size_t(A->i[k])];
        B->x[t] = A->x[k];
        ++t;
      }
    B->p[c + 1] = t;
  }
  return B;
}

// A 32-bit FNV-1a hash of the factor's pattern and value bits: equal hashes across builds show
// that a faster factorisation gives the same factor.
double factor_hash(const cs_dl* L) {
  uint32_t h = 2166136261u;
  auto add = [&](const void* data, size_t bytes) {
    const unsigned char* c = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < bytes; ++k) h = (h ^ c[k]) * 16777619u;
  };
  add(L->p, sizeof(long) * size_t(L->n + 1));
  add(L->i, sizeof(long) * size_t(L->p[L->n]));
  add(L->x, sizeof(double) * size_t(L->p[L->n]));
  return double(h);
}

// The ICT factorisation alone, as every ICT solve builds it afresh on one thread: CPU time of the
// calling thread per factor, the factor's size and hash. Argument: the rows factored, 0 for the
// whole system, else a region of that many rows (the size of a multi-level placement scope,
// whose solves stay on one thread). Repeated calls reuse the thread's work storage as successive solves
// do.
void BM_ICTFactorBig(benchmark::State& state) {
  System* s = big_system();
  if (!s) return state.SkipWithError("design not found in the shared data");
  const long rows = state.range(0);
  cs_dl* block = rows > 0 ? region_block(s->K, rows) : nullptr;
  const cs_dl* K = block ? block : s->K;
  long stored = 0;
  double hash = 0;
  for (auto _ : state) {
    cs_dl *L = nullptr, *Lt = nullptr;
    state.SetIterationTime(seconds([&] { extract_CS_ICHOL_Preconditioner_ICT(K, L, Lt); }, true));
    stored = L->p[L->n];
    hash = factor_hash(L);
    cs_dl_spfree(L);
    cs_dl_spfree(Lt);
  }
  state.counters["rows"] = double(K->n);
  state.counters["system_nnz"] = double(K->p[K->n]);
  state.counters["factor_nnz"] = double(stored);
  state.counters["factor_hash"] = hash;
  cs_dl_spfree(block);
}

// One preconditioned CG iteration as the solvers run it (the compact matrix, product and p . q
// in one pass, preconditioner, the other inner product, the vector updates, the norm; one team of threads for a batch of iterations), the
// preconditioner built once outside the timing: set-up costs do not blur the per-iteration
// figure. Arguments: preconditioner (1 Jacobi, 3 ICT), worker limit. Per pass, the lead thread's
// wall time from the end of the previous pass to the end of the wait that closes this one, the
// wait the next pass would make anyway (pass0 the direction, pass1 the ICT solve and its sum,
// pass2 the product and p . q, pass3 the residual and its sums): where the iteration's time goes.
// Third argument: 1 runs the system in the locality order (order_ms: the order's CPU time; the
// ICT factor is then that of the reordered system, its level count beside the natural one's).
void BM_CGIterationBig(benchmark::State& state) {
  System* s = big_system();
  if (!s) return state.SkipWithError("design not found in the shared data");
  const int type = int(state.range(0)), T = int(state.range(1));
  const long n = s->K->n;
  // The system in the locality order (P K P^T, each row's entries in their order) when asked.
  std::vector<long> order, position(static_cast<size_t>(n));
  double order_ms = 0;
  if (state.range(2) != 0) {
    order_ms = seconds(
                   [&] {
                     const std::vector<int32_t> o = locality_order(s->K);
                     order.assign(o.begin(), o.end());
                   },
                   true) *
               1e3;
    for (long k = 0; k < n; ++k) position[size_t(order[size_t(k)])] = k;
  }
  cs_dl* permuted = order.empty() ? nullptr : cs_dl_permute(s->K, position.data(), order.data(), 1);
  const cs_dl* K0 = permuted ? permuted : s->K;
  cs_dl *M1 = nullptr, *M2 = nullptr;
  std::vector<std::vector<int>> levels;
  std::vector<int> sizes;
  std::vector<char> split;
  bool anysplit = false;
  int nlevels = 0;
  if (type == 1) {
    extract_CS_Jacoby_Preconditioner(K0, M1, n);
  } else {
    extract_CS_ICHOL_Preconditioner_ICT_MT(K0, M1, M2, T);
    extract_lower_triangular_matrix_dependencies(M1, levels, sizes, nlevels);
    for (const std::vector<int>& rows : levels) {
      split.push_back(get_required_threads(rows.size(), T) >= 2);
      anysplit = anysplit || split.back();
    }
  }
  const size_t size = static_cast<size_t>(n);
  std::vector<double> xv(size, 0.0), rv(s->b), zv(type == 1 ? 0 : size), pv(size, 0.0), qv(size);
  double *x = xv.data(), *r = rv.data(), *z = zv.data(), *p = pv.data(), *q = qv.data();
  if (permuted)
    for (long k = 0; k < n; ++k) rv[size_t(k)] = s->b[size_t(order[size_t(k)])];
  const RowMatrix compact(K0);
  const RowMatrix* K = &compact;
  // The factor pair in the compact form, as the solver keeps it.
  std::unique_ptr<RowMatrix> L1(M2 ? new RowMatrix(M1) : nullptr), L2(M2 ? new RowMatrix(M2) : nullptr);
  // Jacobi as the solver keeps it: the inverse diagonal as a vector, z = M r formed where read.
  std::vector<double> dv(type == 1 ? size : 0);
  if (type == 1)
    for (long k = 0; k < n; ++k) dv[size_t(k)] = M1->x[M1->p[k]];
  const double* d = dv.data();
  auto zk = [&](long k) { return type == 1 ? 0.0 + d[k] * r[k] : z[k]; };
  double rhoprev = 1;
  constexpr int kBatch = 20;
  // CPU time per thread (a team has at most T threads): on a loaded machine the wall time
  // mostly measures the neighbours, while the busiest thread's CPU time is what a free machine
  // would take. Both include the waits' brief spins.
  std::vector<ThreadTally> tally(size_t(std::max(T, 1)));
  std::array<double, 4> passes{};
  double batches = 0, total = 0;
  for (auto _ : state) {
    const double elapsed = seconds(
        [&] {
          team_batch(K0, T, tally, [&](KernelTeam& team) {
            // Jacobi as the solver runs it: r . M r in the pass that updates r.
            double last = rhoprev, rho = 0, alpha = 0;
            if (type == 1) rho = team.sum([&](long k) { return r[k] * zk(k); });
            double mark = clock_now(false);
            auto lap = [&](size_t pass) {
              if (!team.lead()) return;
              const double now = clock_now(false);
              passes[pass] += now - mark;
              mark = now;
            };
            for (int i = 0; i < kBatch; ++i) {
              if (type != 1) {
                team.triangular_solve(L1.get(), L2.get(), r, z, levels, split, anysplit);
                rho = team.sum([&](long k) { return r[k] * z[k]; });
                lap(1);
              }
              // x takes the previous step in the pass that renews p, as the solver does.
              const double beta = rho / last, a = alpha;
              team.each([&](long k) {
                x[k] = x[k] + a * p[k];
                p[k] = beta * p[k] + zk(k);
              });
              team.barrier();
              lap(0);
              alpha = rho / team.product_sums(K, p, q, [&](long k) { return p[k] * q[k]; })[0];
              lap(2);
              auto step = [&](long k) {
                r[k] = r[k] - alpha * q[k];
                return r[k] * r[k];
              };
              last = rho;
              if (type == 1) {
                const std::array<double, 2> g = team.sums(step, [&](long k) { return r[k] * zk(k); });
                benchmark::DoNotOptimize(g[0]);
                rho = g[1];
              } else {
                benchmark::DoNotOptimize(team.sum(step));
              }
              lap(3);
            }
            if (team.lead()) rhoprev = last;
          });
        },
        T == 1);
    state.SetIterationTime(elapsed / kBatch);
    total += elapsed;
    batches += 1;
  }
  tally_counters(state, tally, batches * kBatch);
  for (size_t k = 0; k < passes.size(); ++k)
    if (passes[k] > 0) state.counters["pass" + std::to_string(k) + "_ms"] = passes[k] / (batches * kBatch) * 1e3;
  if (type == 1) {
    // Entries and row starts once; 12 vector streams of n doubles: the direction pass reads x,
    // p, r and the diagonal and writes x and p, the product reads p and writes q, the residual
    // pass reads r, q and the diagonal and writes r.
    const double bytes = double(K->p[n]) * 12 + 8 * double(n + 1) + 12 * 8 * double(n);
    state.counters["GBps"] = bytes * batches * kBatch / total / 1e9;
  }
  state.counters["levels"] = nlevels;
  state.counters["foreign"] = foreign_share(compact, std::max(T, 1));
  if (permuted) state.counters["order_ms"] = order_ms;
  state.counters["factor_nnz"] = M2 ? double(M1->p[n]) : 0;
  if (M2 != M1) cs_dl_spfree(M2);
  cs_dl_spfree(M1);
  cs_dl_spfree(permuted);
}

// The same iteration from the stand-alone multi-threaded kernels, one parallel region each: the
// cost the solvers avoid by running a whole solve in one region.
void BM_CGIterationSeparateKernelsBig(benchmark::State& state) {
  System* s = big_system();
  if (!s) return state.SkipWithError("design not found in the shared data");
  const int type = int(state.range(0)), T = int(state.range(1));
  const long n = s->K->n;
  cs_dl *M1 = nullptr, *M2 = nullptr;
  std::vector<std::vector<int>> levels;
  std::vector<int> sizes;
  int nlevels = 0;
  if (type == 1) {
    extract_CS_Jacoby_Preconditioner(s->K, M1, n);
  } else {
    extract_CS_ICHOL_Preconditioner_ICT_MT(s->K, M1, M2, T);
    extract_lower_triangular_matrix_dependencies(M1, levels, sizes, nlevels);
  }
  const size_t size = static_cast<size_t>(n);
  std::vector<double> x(size, 0.0), r(s->b), z(size), p(size, 0.0), q(size);
  double rhoprev = 1;
  for (auto _ : state) {
    if (type == 1) {
      dl_vector_cpy_MT(r.data(), z.data(), 0, uint64_t(n), T);
      dl_gaxpy_MT(M1, r.data(), z.data(), T);
    } else {
      dl_triangular_matrix_system_solve_MT(M1, M2, r.data(), z.data(), int(n), levels, sizes, nlevels, T, 1);
    }
    const double rho = dl_inner_vector_product_MT(r.data(), z.data(), 1, 1, int(n), T);
    dl_add_scaled_vectors_MT(p.data(), z.data(), p.data(), int(n), T, rho / rhoprev, 1.0);
    dl_vector_cpy_MT(p.data(), q.data(), 0, uint64_t(n), T);
    dl_gaxpy_MT(s->K, p.data(), q.data(), T);
    const double alpha = rho / dl_inner_vector_product_MT(p.data(), q.data(), 1, 1, int(n), T);
    dl_add_scaled_vectors_MT(x.data(), p.data(), x.data(), int(n), T, 1.0, alpha);
    dl_add_scaled_vectors_MT(r.data(), q.data(), r.data(), int(n), T, 1.0, -alpha);
    benchmark::DoNotOptimize(dl_vector_norm2_MT(r.data(), uint64_t(n), T));
    rhoprev = rho;
  }
  state.counters["levels"] = nlevels;
  state.counters["factor_nnz"] = M2 ? double(M1->p[n]) : 0;
  if (M2 != M1) cs_dl_spfree(M2);
  cs_dl_spfree(M1);
}

}  // namespace

BENCHMARK(BM_ICTFactorBig)->Arg(0)->Arg(15000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CGIterationBig)->ArgsProduct({{1, 3}, {1, 4}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CGIterationSeparateKernelsBig)->ArgsProduct({{1, 3}, {1, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpMVBig)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpMVAfterPassBig)->ArgsProduct({{0, 1, 2, 3}, {1, 4}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalityOrderBig)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryTriad)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpMVTeamBig)->ArgsProduct({{0, 1, 2}, {1, 4}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IterationCostBig)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1, 4}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

TALVO_BENCHMARK_MAIN()
