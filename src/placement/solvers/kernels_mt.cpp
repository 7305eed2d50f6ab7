#include "placement/solvers/kernels_mt.h"

#include <linux/futex.h>
#include <omp.h>
#include <sys/resource.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "placement/solvers/kernel_team.h"
#include "placement/solvers/preconditioners.h"
#include "placement/solvers/solver_parameters.h"
#include "placement/solvers/sparse_kernels.h"
#include "shell/messages.h"
#include "shell/cxsparse_library.h"

namespace {

// Rows handed out in small chunks: rows of different lengths even out, without one atomic grab
// per row. Which thread takes a row never changes its value.
constexpr int kRowChunk = 64;

// Sum of f(i) over 0..n-1, as a team sums (kernel_team.h).
template <class F>
double ordered_sum(uint64_t n, int T, F f) {
  double s = 0;
  KernelTeam::run(long(n), T, [&](KernelTeam& team) {
    const double total = team.sum(f);
    if (team.lead()) s = total;
  });
  return s;
}

template <class F>
void for_each_element(uint64_t n, int T, F f) {
  KernelTeam::run(long(n), T, [&](KernelTeam& team) { team.each(f); });
}

}  // namespace

int get_required_threads(uint64_t n, int T) {
  const uint64_t byelements = n / 10000;
  return T <= 0 ? 0 : int(std::min<uint64_t>(uint64_t(T), byelements));
}

int dl_gaxpy_MT(const cs_dl* A, const double* x, double* y, int T) {
  if (!A || A->nz != -1 || !x || !y) {
    print_error("ERROR: Amatrix in non-CSR format\n");
    return 1;
  }
  // Static blocks of equal entries and rows, nearly the vector kernels' blocks: each thread
  // finds the rows it wrote in its own cache in the solver's next vector step. Handing rows out
  // in chunks evened out row lengths but sent every vector across the cores each iteration.
  KernelTeam::run(
      A->n, T,
      [&](KernelTeam& team) {
        team.each([&](long r) {
          double s = y[r];
          for (long k = A->p[r]; k < A->p[r + 1]; ++k) s += A->x[k] * x[A->i[k]];
          y[r] = s;
        });
      },
      A->p);
  return 0;
}

int dl_add_scaled_vectors_MT(const double* x, const double* y, double* z, int n, int T, double a, double b) {
  if (!x || !y) {
    print_error("ERROR: Unallocated input vector\n");
    return 1;
  }
  for_each_element(uint64_t(std::max(n, 0)), T, [&](uint64_t i) { z[i] = x[i] * a + y[i] * b; });
  return 0;
}

double dl_inner_vector_product_MT(const double* x, const double* y, int a, int b, int n, int T) {
  if (!x || !y) {
    print_error("ERROR: Unallocated input vector\n");
    return 0;
  }
  const double fa = a, fb = b;
  return ordered_sum(uint64_t(std::max(n, 0)), T, [&](uint64_t i) { return (x[i] * fa) * (y[i] * fb); });
}

double dl_vector_norm2_MT(const double* x, uint64_t n, int T) {
  if (!x) {
    print_error("ERROR: Unallocated input vector\n");
    return 0;
  }
  return std::sqrt(ordered_sum(n, T, [&](uint64_t i) { return x[i] * x[i]; }));
}

int dl_vector_cpy_MT(const double* x, double* y, int a, uint64_t n, int T) {
  if (!x || !y) {
    print_error("ERROR: Unallocated source or destination vector\n");
    return 1;
  }
  const double fa = a;
  for_each_element(n, T, [&](uint64_t i) { y[i] = x[i] * fa; });
  return 0;
}

void extract_lower_triangular_matrix_dependencies(const cs_dl* L, std::vector<std::vector<int>>& levels,
                                                  std::vector<int>& sizes, int& nlevels) {
  const long n = L->n;
  std::vector<int> level(size_t(n), 0);
  int top = 0;
  for (long c = 0; c < n; ++c)
    for (long k = L->p[c]; k < L->p[c + 1]; ++k) {
      const long r = L->i[k];
      if (r != c && level[size_t(c)] >= level[size_t(r)]) level[size_t(r)] = level[size_t(c)] + 1;
    }
  for (int l : level) top = std::max(top, l);
  nlevels = top + 1;
  sizes.assign(size_t(nlevels) + 1, 0);
  for (int l : level) ++sizes[size_t(l)];
  levels.assign(size_t(nlevels), {});
  for (int l = 0; l < nlevels; ++l) levels[size_t(l)].reserve(size_t(sizes[size_t(l)]));
  for (long r = 0; r < n; ++r) levels[size_t(level[size_t(r)])].push_back(int(r));
}

void dl_triangular_matrix_system_solve_MT(const cs_dl* first, const cs_dl* second, const double* b, double* x, int n,
                                          const std::vector<std::vector<int>>& levels, const std::vector<int>&,
                                          int nlevels, int T, int mode) {
  if (!b || !x) {
    print_error("ERROR: Unallocated source or destination vector\n");
    if (!x) return;
  }
  const cs_dl* forward = mode == 1 ? second : first;
  const cs_dl* backward = mode == 1 ? first : second;
  if (forward && forward->nz != -1) forward = nullptr;
  if (backward && backward->nz != -1) backward = nullptr;
  // One team for the whole solve, waiting in its own barrier between wide levels, rather than a
  // region (and OpenMP's spinning join) per level.
  std::vector<char> split(size_t(std::max(nlevels, 0)));
  bool anysplit = false;
  for (size_t l = 0; l < split.size(); ++l) {
    split[l] = get_required_threads(levels[l].size(), T) >= 2;
    anysplit = anysplit || split[l];
  }
  KernelTeam::run(n, anysplit ? T : 1, [&](KernelTeam& team) {
    team.triangular_solve(backward, forward, b ? b : x, x, levels, split, anysplit);
  });
}

int extract_CS_ICHOL_Preconditioner_ICT_MT(const cs_dl* A, cs_dl*& L, cs_dl*& Lt, int T) {
  const int failed = extract_CS_ICHOL_Preconditioner_ICT_MT(A, L, T);
  return ichol_with_transpose(failed, L, Lt);
}

int extract_CS_ICHOL_Preconditioner_ICT_MT(const cs_dl* A, cs_dl*& L, int T) {
  if (!A || A->nz != -1) {
    print_error("ERROR: Cannot Obtain QP Matrix Preconditioner. Matrix must be in compressed-row format!\n");
    return 1;
  }
  const long n = A->n;
  cs_dl* B = nullptr;
  extract_lower_triangular_matrix_with_main_diagonal(A, B, n);
  std::vector<double> norms(size_t(n), 0.0);
  for_each_element(uint64_t(n), T, [&](uint64_t j) {
    double s = 0;
    for (long k = B->p[j]; k < B->p[j + 1]; ++k) s += B->x[k] * B->x[k];
    norms[j] = std::sqrt(s);
  });
  L = nullptr;
  const int failed = ichol_ict_factor(B, norms.data(), cgicholdroptolerance, L);
  cxsparse::spfree(B);
  return failed;
}

std::vector<int32_t> locality_order(const cs_dl* A) {
  const long n = A->n;
  auto degree = [&](long r) { return A->p[r + 1] - A->p[r]; };
  std::vector<int32_t> order;
  order.reserve(size_t(n));
  std::vector<char> placed(size_t(n), 0);
  for (long seed = 0; seed < n; ++seed) {
    if (placed[size_t(seed)]) continue;
    placed[size_t(seed)] = 1;
    order.push_back(int32_t(seed));
    for (size_t head = order.size() - 1; head < order.size(); ++head) {
      const size_t from = order.size();
      for (long k = A->p[order[head]]; k < A->p[order[head] + 1]; ++k) {
        const long c = A->i[k];
        if (!placed[size_t(c)]) {
          placed[size_t(c)] = 1;
          order.push_back(int32_t(c));
        }
      }
      // A stable sort by entry count; most rows add a handful, sorted in place.
      auto fewer = [&](int32_t u, int32_t v) { return degree(u) < degree(v); };
      if (order.size() - from > 32) {
        std::stable_sort(order.begin() + long(from), order.end(), fewer);
        continue;
      }
      for (size_t a = from + 1; a < order.size(); ++a) {
        const int32_t v = order[a];
        size_t b = a;
        for (; b > from && fewer(v, order[b - 1]); --b) order[b] = order[b - 1];
        order[b] = v;
      }
    }
  }
  std::reverse(order.begin(), order.end());
  return order;
}

RowMatrix* reordered_rows(const cs_dl* A, const std::vector<int32_t>& order, int T) {
  const long n = A->n;
  std::vector<int32_t> position(static_cast<size_t>(n));
  std::vector<long> p(size_t(n) + 1, 0);
  for_each_element(uint64_t(n), T, [&](uint64_t k) {
    const long old = order[k];
    position[size_t(old)] = int32_t(k);
    p[k + 1] = A->p[old + 1] - A->p[old];
  });
  for (long r = 0; r < n; ++r) p[size_t(r) + 1] += p[size_t(r)];
  // A cast, not size_t(p[...]): that spelling declares a function taking an array named p.
  std::vector<int32_t> i(static_cast<size_t>(p[size_t(n)]));
  std::vector<double> x(i.size());
  for_each_element(uint64_t(n), T, [&](uint64_t r) {
    const long old = order[r];
    for (long k = A->p[old], to = p[r]; k < A->p[old + 1]; ++k, ++to) {
      i[size_t(to)] = position[size_t(A->i[k])];
      x[size_t(to)] = A->x[k];
    }
  });
  return new RowMatrix(n, std::move(p), std::move(i), std::move(x));
}

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the generation is the futex word");

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

long futex(std::atomic<uint32_t>& word, int op, uint32_t value) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op, value, nullptr, nullptr, 0);
}

int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The spin budget the teams have learnt, shared by all of them: a solve's first barriers start
// from what the previous solves found.
std::atomic<int64_t> learntspin{TeamBarrier::kMinSpinNs};
// Until when (steady ns) the waiters spin no longer than the floor: a spinner found the machine
// crowded.
std::atomic<int64_t> crowdeduntil{0};

// Whether the kernel has preempted the calling thread for another runnable thread since the
// thread last asked. A gap in a spinner's clock without such a preemption is the host's doing
// (the virtual core itself was descheduled), which no waiting policy of the guest changes.
bool preempted_since_last_asked() {
  thread_local long seen = 0;
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  const bool more = ru.ru_nivcsw > seen;
  seen = ru.ru_nivcsw;
  return more;
}

}  // namespace

int64_t TeamBarrier::next_spin(int64_t spin, int64_t late) {
  if (late <= kMaxSpinNs / 2) return std::min(kMaxSpinNs, std::max(spin, 2 * late));
  return std::max(kMinSpinNs, spin / 2);
}

int64_t TeamBarrier::spin_budget() { return learntspin.load(std::memory_order_relaxed); }

// The last thread to arrive stamps the release time, opens the next generation and wakes the
// sleepers; the others spin on the generation for the learnt budget, then sleep on it. A sleeper
// counts itself first, so the opener either sees it and wakes it or opened before it slept (the
// futex then returns at once).
// The budget learns from the sleepers how long a spin would have caught the release: the time
// from a sleeper's arrival to the stamped release, not to the moment it runs again. The wake-up
// is no measure of the wait: on a virtual machine a sleeping thread's idle core halts, and the
// woken thread may wait for the host, or share a core with a teammate, for far longer than the
// barrier stayed closed; counted in, it kept the budget at its floor, and every barrier paid
// the wake-up. A release soon after the sleeper lay down raises the budget to twice that time;
// a long wait (a serial step) halves it, down to the floor.
// Spinning is right only while each thread of the team has a core. A spinner that finds it was
// off its core between two looks at the clock, preempted for another runnable thread (perhaps
// the one working thread of its team), shares its core: it sleeps at once, and all waiters keep
// to the floor for a while, since a crowded machine stays crowded longer than a barrier.
void TeamBarrier::wait(int w) {
  const uint32_t g = generation_.load(std::memory_order_acquire);
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) == w - 1) {
    arrived_.store(0, std::memory_order_relaxed);
    released_.store(steady_ns(), std::memory_order_relaxed);
    generation_.store(g + 1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) futex(generation_, FUTEX_WAKE_PRIVATE, INT_MAX);
    return;
  }
  const int64_t start = steady_ns();
  const int64_t budget = start < crowdeduntil.load(std::memory_order_relaxed) ? kMinSpinNs : spin_budget();
  bool crowded = false;
  for (int64_t k = 1, seen = start;; ++k) {
    if (generation_.load(std::memory_order_acquire) != g) return;
    spin_pause();
    if (k % 64 != 0) continue;
    const int64_t t = steady_ns();
    crowded = t - seen > kOffCoreNs && preempted_since_last_asked();
    if (crowded || t - start > budget) break;
    seen = t;
  }
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  while (generation_.load(std::memory_order_seq_cst) == g) futex(generation_, FUTEX_WAIT_PRIVATE, g);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
  const int64_t late = released_.load(std::memory_order_relaxed) - start;
  learntspin.store(next_spin(spin_budget(), late), std::memory_order_relaxed);
  if (crowded) crowdeduntil.store(steady_ns() + kCrowdedNs, std::memory_order_relaxed);
}

// The waiters spin for the barrier's learnt budget (the floor on a crowded machine, or at once
// asleep when a spinner finds it lost its core), then sleep on the count.
void PassGate::await(uint32_t ended) {
  if (reached(ended)) return;
  const int64_t start = steady_ns();
  const int64_t budget =
      start < crowdeduntil.load(std::memory_order_relaxed) ? TeamBarrier::kMinSpinNs : TeamBarrier::spin_budget();
  for (int64_t k = 1, seen = start;; ++k) {
    if (reached(ended)) return;
    spin_pause();
    if (k % 64 != 0) continue;
    const int64_t t = steady_ns();
    if (t - seen > TeamBarrier::kOffCoreNs && preempted_since_last_asked()) {
      crowdeduntil.store(t + TeamBarrier::kCrowdedNs, std::memory_order_relaxed);
      break;
    }
    if (t - start > budget) break;
    seen = t;
  }
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  for (;;) {
    const uint32_t now = published_.load(std::memory_order_seq_cst);
    if (int32_t(now - ended) >= 0) break;
    futex(published_, FUTEX_WAIT_PRIVATE, now);
  }
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

void PassGate::open(uint32_t ended) {
  published_.store(ended, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) futex(published_, FUTEX_WAKE_PRIVATE, INT_MAX);
}

void KernelTeam::spin_wait() { sched_yield(); }

template <class M>
void KernelTeam::triangular_solve(const M* L, const M* Lt, const double* b, double* x,
                                  const std::vector<std::vector<int>>& levels, const std::vector<char>& split,
                                  bool anysplit) {
  if (!anysplit || w_ == 1) {
    if (lead()) {
      if (b != x) std::copy(b, b + n_, x);
      if (Lt) forward_substitute(Lt, x);
      if (L) backward_substitute(L, x);
    }
    barrier();
    return;
  }
  if (b != x)
    for (long i = first_; i < last_; ++i) x[i] = b[i];
  barrier();
  const int nlevels = int(split.size());
  for (int phase = 0; phase < 2; ++phase) {
    const bool forward = phase == 0;
    const M* F = forward ? Lt : L;
    if (!F) continue;
    bool pending = false;  // the lead ran narrow levels since the last barrier
    for (int step = 0; step < nlevels; ++step) {
      const int l = forward ? step : nlevels - 1 - step;
      const std::vector<int>& rows = levels[size_t(l)];
      const long size = long(rows.size());
      if (!split[size_t(l)]) {
        if (lead()) {
          if (forward)
            for (long k = 0; k < size; ++k) substitute_row(F, x, rows[size_t(k)], true);
          else
            for (long k = size - 1; k >= 0; --k) substitute_row(F, x, rows[size_t(k)], false);
        }
        pending = true;
        continue;
      }
      if (pending) barrier();
      pending = false;
#pragma omp for schedule(dynamic, kRowChunk) nowait
      for (long k = 0; k < size; ++k) substitute_row(F, x, rows[size_t(forward ? k : size - 1 - k)], forward);
      barrier();
    }
    if (pending) barrier();
  }
}

template void KernelTeam::triangular_solve(const cs_dl*, const cs_dl*, const double*, double*,
                                           const std::vector<std::vector<int>>&, const std::vector<char>&, bool);
template void KernelTeam::triangular_solve(const RowMatrix*, const RowMatrix*, const double*, double*,
                                           const std::vector<std::vector<int>>&, const std::vector<char>&, bool);
