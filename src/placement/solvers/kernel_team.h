// A team of threads that runs a whole iterative solve inside one OpenMP parallel region, every
// thread executing the same recurrence on its own static block of rows (with q = u div w and
// m = u mod w, thread t takes q + 1 units from t q + min(t, m) when t < m, else q; a unit is a
// row, or a chunk of the chunked sums below; a team given its matrix's row starts cuts whole
// chunks of equal entries and rows instead, as its product costs). One region per solve instead of one per vector
// kernel: on a loaded machine every fork and join waits for the slowest thread to be scheduled,
// and a nested team (inside the x/y sections) is started afresh for every region.
// Values: each element and each row of a product is written by one thread with the serial
// arithmetic, so vectors have the serial bits. A sum over fewer rows than two workers' grain is
// the serial sum (no team splits it). From that size on, a sum adds the partial sums of fixed
// chunks of kSumChunk rows in row order, and the blocks are whole chunks: the bits are the same
// for every worker count, one thread included, so a placement does not depend on the number of
// threads it ran on.
// Row passes (each, sums, products) share their chunks out: a thread takes the chunks of its own
// block in order, then those still untaken in the other blocks, and the pass ends when every
// chunk is done, not when every thread has arrived. On a machine with more runnable threads than
// cores a thread is often off its core for a time slice; the others then take the rest of its
// block instead of waiting for it at a barrier. A thread that is passes behind takes nothing
// until it catches up: the sums of the passes it missed wait for it in a ring (PassGate).
// Which thread takes a chunk never changes a value: a chunk's partial sums go to its own slot
// and the pass's sums add the slots in chunk order.
// Other steps (the level-scheduled triangular solve, the callers' own work between barriers)
// synchronise by barrier(): the team's own (TeamBarrier), not OpenMP's: see there.
#pragma once

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "cs.h"
#include "placement/solvers/kernels_mt.h"

// A barrier that spins for a learnt while and then sleeps. A solve passes two or three barriers
// per iteration, a few hundred microseconds apart. OpenMP's barrier spins for milliseconds before
// it sleeps; on a machine with more runnable threads than cores the spinning waiters take the core
// from the one thread still working, and every barrier then costs a scheduler time slice: big's
// CG iteration at 4 threads took ten times its single-thread time. On a free machine the
// opposite holds: a waiter that sleeps through the usual spread of arrivals starts the next step
// late by the wake-up, which on a virtual machine can take milliseconds. So the spin is as long as
// the recent releases came after a waiter's arrival, between a floor and a ceiling, and drops to
// the floor when a spinner finds it is sharing its core (see wait()).
class TeamBarrier {
 public:
  static constexpr int64_t kMinSpinNs = 20000;
  static constexpr int64_t kMaxSpinNs = 1000000;
  // A spinner looks at the clock every few microseconds; a longer gap means it was off its core.
  static constexpr int64_t kOffCoreNs = 50000;
  // How long the waiters keep to the floor after a spinner was found off its core.
  static constexpr int64_t kCrowdedNs = 20000000;

  // w: the number of threads in the team, the same in every call of one round.
  void wait(int w);

  // The spin budget (ns) now, and the one after a sleeper saw the release `late` ns after it
  // arrived.
  static int64_t spin_budget();
  static int64_t next_spin(int64_t spin, int64_t late);

 private:
  alignas(64) std::atomic<int> arrived_{0};
  alignas(64) std::atomic<uint32_t> generation_{0};  // the word sleepers wait on
  std::atomic<int64_t> released_{0};                 // when the last arriver opened it (steady ns)
  alignas(64) std::atomic<int> sleepers_{0};
};

// The end of a team's row passes: the thread that finishes a pass's last chunk publishes the
// number of passes ended; the others wait for it as TeamBarrier's waiters do (a learnt spin,
// then asleep on the count).
class PassGate {
 public:
  // Publishes `ended` passes and wakes the sleepers.
  void open(uint32_t ended);
  // Returns once at least `ended` passes are published.
  void await(uint32_t ended);

 private:
  bool reached(uint32_t ended) const {
    return int32_t(published_.load(std::memory_order_acquire) - ended) >= 0;
  }
  alignas(64) std::atomic<uint32_t> published_{0};  // the word sleepers wait on
  alignas(64) std::atomic<int> sleepers_{0};
};

class KernelTeam {
 public:
  // Rows per partial sum of a chunked sum.
  static constexpr long kSumChunk = 1024;

  // Runs body(team) once per thread of a region of get_required_threads(n, T) threads, or on the
  // caller's thread alone when that is below 2. rowstart (n + 1 entries, ascending), when given,
  // weighs the rows for the blocks: the row starts of the matrix the team multiplies by, so that
  // each block holds an equal share of its entries and rows rather than of its rows alone.
  template <class F>
  static void run(long n, int T, F body, const long* rowstart = nullptr) {
    const int W = T <= 1 ? 0 : get_required_threads(uint64_t(n), T);
    if (W < 2) {
      KernelTeam team(n, 0, 1, nullptr, nullptr);
      body(team);
      return;
    }
    std::unique_ptr<Shared> shared(new Shared(size_t((n + kSumChunk - 1) / kSumChunk), W));
#pragma omp parallel num_threads(W)
    {
      // The blocks and the barrier count the threads the region got, W or fewer.
      KernelTeam team(n, omp_get_thread_num(), omp_get_num_threads(), shared.get(), rowstart);
      team.barrier();
      body(team);
    }
  }

  // The thread that prints the messages of the solve.
  bool lead() const { return t_ == 0; }
  int size() const { return w_; }
  int index() const { return t_; }
  // This thread's own block of rows [first, last): the chunks its row passes take first.
  long block_first() const { return first_; }
  long block_last() const { return last_; }

  void barrier() {
    if (w_ > 1) shared_->barrier.wait(w_);
  }

  // f(i) for every row, as one row pass (f writes only row i of its outputs).
  template <class F>
  void each(F f) {
    if (shared_) {
      sums_after(f);
      return;
    }
    for (long i = first_; i < last_; ++i) f(i);
  }

  // The sum of f(i) over all rows, the same value on every thread.
  template <class F>
  double sum(F f) {
    return sums(f)[0];
  }

  // Several sums over the same rows in one pass, with one barrier. For each row the functions
  // run in order; one may write row i of its outputs before the next reads it.
  template <class... F>
  std::array<double, sizeof...(F)> sums(F... f) {
    return sums_after([](long) {}, f...);
  }

  // Row r of A x (A read by rows, products added in storage order from 0). M: cs_dl or RowMatrix.
  template <class M>
  static double row_product(const M* A, const double* x, long r) {
    double s = 0;
    for (long k = A->p[r]; k < A->p[r + 1]; ++k) s += A->x[k] * x[A->i[k]];
    return s;
  }

  // y = A x, as one row pass.
  template <class M>
  void product(const M* A, const double* x, double* y) {
    each([&](long r) { y[r] = row_product(A, x, r); });
  }

  // y = A x, and in the same pass the sums of f(i) over the rows (f may read row i of y): one
  // pass over the product's rows where a product and then a sum need two. The same bits as
  // product() followed by sums(f...).
  template <class M, class... F>
  std::array<double, sizeof...(F)> product_sums(const M* A, const double* x, double* y, F... f) {
    return sums_after([&](long r) { y[r] = row_product(A, x, r); }, f...);
  }

  // y = A x and v = B u on this thread's rows in one pass, then the sums of f as above: the
  // two products of a bi-conjugate step need one wait between them and what they read, not two.
  template <class M, class... F>
  std::array<double, sizeof...(F)> products_sums(const M* A, const double* x, double* y, const M* B, const double* u,
                                                 double* v, F... f) {
    return sums_after(
        [&](long r) {
          y[r] = row_product(A, x, r);
          v[r] = row_product(B, u, r);
        },
        f...);
  }

  // x = (L Lt)^-1 b with the factor pair of the incomplete Cholesky (Lt read forward, L
  // backward), level by level; split[l] says whether level l is wide enough to share out. Runs
  // of narrow levels go to one thread with one barrier after the run; without a wide level the
  // whole solve does, in natural row order (the same bits: a row only waits for final values).
  // split has one entry per level. A null factor skips its pass; b may be x. M: cs_dl or
  // RowMatrix.
  template <class M>
  void triangular_solve(const M* L, const M* Lt, const double* b, double* x,
                        const std::vector<std::vector<int>>& levels, const std::vector<char>& split, bool anysplit);

 private:
  // The sums of f over all rows, each row first given to pre: one row pass (after which every
  // row is done).
  template <class P, class... F>
  std::array<double, sizeof...(F)> sums_after(P pre, F... f) {
    static_assert(sizeof...(F) <= kStride, "one cache line of partial sums per chunk");
    std::array<double, sizeof...(F)> a{};
    // Unchunked, the team is one thread: no team splits fewer rows.
    if (!chunked_) {
      for (long i = first_; i < last_; ++i) {
        pre(i);
        size_t k = 0;
        ((a[k++] += f(i)), ...);
      }
      return a;
    }
    auto chunk = [&](long c) {
      std::array<double, sizeof...(F)> part{};
      for (long i = c * kSumChunk, end = std::min(n_, i + kSumChunk); i < end; ++i) {
        pre(i);
        size_t k = 0;
        ((part[k++] += f(i)), ...);
      }
      return part;
    };
    const long firstchunk = first_ / kSumChunk, lastchunk = (last_ + kSumChunk - 1) / kSumChunk;
    if (w_ == 1) {
      for (long c = firstchunk; c < lastchunk; ++c) {
        const std::array<double, sizeof...(F)> part = chunk(c);
        for (size_t k = 0; k < a.size(); ++k) a[k] += part[k];
      }
      return a;
    }
    // Pass k's chunk claims of block b are the values k len .. (k + 1) len - 1 of the block's
    // counter (len: its chunks), so a claim never reaches into another pass.
    Shared& sh = *shared_;
    const long k = pass_++;
    const long all = chunks();
    Line* slot = sh.slots[size_t(k & 1)].data();
    auto take = [&](Block& block) {
      const long len = block.last - block.first, end = (k + 1) * len;
      long c = block.next.load(std::memory_order_relaxed);
      while (c < end) {
        if (!block.next.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
          continue;
        const long at = block.first + c - k * len;
        const std::array<double, sizeof...(F)> part = chunk(at);
        for (size_t j = 0; j < a.size(); ++j) slot[at].v[j] = part[j];
        if (sh.done.fetch_add(1, std::memory_order_acq_rel) + 1 == (k + 1) * all) finish(k, sizeof...(F));
        c = block.next.load(std::memory_order_relaxed);
      }
    };
    for (int v = 0; v < w_; ++v) take(sh.blocks[size_t((t_ + v) % w_)]);
    sh.gate.await(uint32_t(k + 1));
    const Line& total = sh.totals[size_t(k % kRing)];
    for (size_t j = 0; j < a.size(); ++j) a[j] = total.v[j];
    sh.reached[size_t(t_)].v.store(k + 1, std::memory_order_release);
    return a;
  }

  // Pass k's sums (`count` of them) from the chunk slots in chunk order into the ring, once every
  // thread has read the pass that used the same ring place, then the pass published.
  void finish(long k, size_t count) {
    Shared& sh = *shared_;
    if (count > 0) {
      // Only the threads the region got: the others' entries never move.
      for (int u = 0; u < w_; ++u)
        while (sh.reached[size_t(u)].v.load(std::memory_order_acquire) <= k - kRing) spin_wait();
      const Line* slot = sh.slots[size_t(k & 1)].data();
      Line& total = sh.totals[size_t(k % kRing)];
      for (size_t j = 0; j < count; ++j) total.v[j] = 0;
      for (long c = 0, all = chunks(); c < all; ++c)
        for (size_t j = 0; j < count; ++j) total.v[j] += slot[c].v[j];
    }
    sh.gate.open(uint32_t(k + 1));
  }
  static void spin_wait();

  // Partial sums, one cache line per chunk, in two alternating sets: a thread may publish the
  // next sum while a slower one still reads the previous set.
  static constexpr size_t kStride = 8;
  struct alignas(64) Line {
    double v[kStride];
  };
  // Passes whose sums the ring keeps: a thread may fall that many passes behind before the
  // finisher of a pass waits for it.
  static constexpr long kRing = 64;
  // A block's chunks [first, last) and its claim counter.
  struct alignas(64) Block {
    long first = 0, last = 0;
    std::atomic<long> next{0};
  };
  struct alignas(64) Padded {
    std::atomic<long> v{0};
  };
  struct Shared {
    Shared(size_t lines, int w)
        : slots{std::vector<Line>(lines), std::vector<Line>(lines)},
          totals(size_t(kRing)),
          blocks(size_t(w)),
          reached(size_t(w)) {}
    TeamBarrier barrier;
    PassGate gate;
    std::array<std::vector<Line>, 2> slots;
    std::vector<Line> totals;
    std::vector<Block> blocks;
    std::vector<Padded> reached;  // per thread: the passes whose sums it has read
    alignas(64) std::atomic<long> done{0};  // chunks finished, all passes together
  };

  // Chunked sums from the size at which a team could first split, so that no team ever splits a
  // sum the serial solve takes in one piece.
  static bool chunked(long n) { return get_required_threads(uint64_t(std::max(n, 0L)), INT_MAX) >= 2; }
  long chunks() const { return (n_ + kSumChunk - 1) / kSumChunk; }

  KernelTeam(long n, int t, int w, Shared* shared, const long* rowstart)
      : t_(t), w_(w), n_(n), chunked_(chunked(n)), shared_(shared) {
    const long units = chunked_ ? chunks() : n;
    const long q = units / w, m = units % w;
    auto start = [&](int b) {
      if (chunked_ && rowstart && w > 1) return weighted_chunk(rowstart, b);
      return long(b) * q + (b < m ? b : m);
    };
    first_ = start(t);
    last_ = t + 1 == w ? units : start(t + 1);
    // Each thread records its own block; run() lets the team pass a barrier before any claim.
    if (shared_) {
      shared_->blocks[size_t(t)].first = first_;
      shared_->blocks[size_t(t)].last = last_;
    }
    if (chunked_) {
      first_ = std::min(n, first_ * kSumChunk);
      last_ = std::min(n, last_ * kSumChunk);
    }
  }

  // The first chunk of block b of w_ when a chunk weighs its entries plus its rows: the first
  // chunk boundary at or past b / w_ of the total weight. Every thread finds the same boundaries.
  long weighted_chunk(const long* rowstart, int b) const {
    auto weight = [&](long c) {
      const long r = std::min(n_, c * kSumChunk);
      return rowstart[r] - rowstart[0] + r;
    };
    const long all = chunks(), total = weight(all);
    long lo = 0, hi = all;
    while (lo < hi) {
      const long mid = lo + (hi - lo) / 2;
      if (weight(mid) * w_ >= total * b)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }

  int t_, w_;
  long n_;
  bool chunked_;
  long first_ = 0, last_ = 0;
  Shared* shared_;
  long pass_ = 0;  // row passes this thread has begun
};
