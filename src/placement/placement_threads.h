// Loops of the placement engines spread over the run's threads. The work is cut into slices
// fixed by the data (never by the thread count) and whatever the slices produce is combined in
// slice order, so results do not depend on the number of threads. Each worker runs with the
// calling thread's placement state (spreading values, systems, anchor view, multi-level scope),
// so a loop may run inside a multi-level worker as well as on the console thread.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>

#include "netlist/tables/run_parts.h"

// Set by a worker that runs alone but keeps its solves on one thread (its system too small for
// the solver's threads to pay): its loops may still use maxthreads.
extern thread_local bool placementloopsthreaded;

// The threads a loop of the calling thread may use: maxthreads, or 1 on a worker told to stay on
// its own thread (a scope of a parallel level beside others).
int placement_loop_threads();

// As above for a loop over `records` records: no more threads than the solver kernels would take
// for as many elements (get_required_threads), one below 20000. A team costs more than such a loop
// saves, and far more on a busy machine, where every region waits for its last thread. Within a
// placement_loop_grain scope, one thread per the scope's records instead.
int placement_loop_threads(uint64_t records);

// The records per thread of the calling thread's loops while the scope lives (the previous grain
// given back after). The spreading passes' records (a net box refresh, a component's stamps, a
// net length) cost about a microsecond each, a solver kernel's row a few nanoseconds: at the
// kernels' grain every loop of the passes on sqrt (16,760 cells) ran on one thread, 25 to 55 ms a
// pass each. Detailed placement keeps the kernels' grain: at the finer one its passes on
// big_osu018 took 6.2 to 7.2 s of CPU each against 4.5 to 5.8 s. A grain of 0 is the kernels'
// own, for work inside such a scope whose records cost what a kernel's do.
class placement_loop_grain {
 public:
  explicit placement_loop_grain(uint64_t records);
  ~placement_loop_grain();
  placement_loop_grain(const placement_loop_grain&) = delete;
  placement_loop_grain& operator=(const placement_loop_grain&) = delete;

 private:
  uint64_t previous_;
};

// The spreading passes' grain.
constexpr uint64_t kSpreadingRecordsPerLoopThread = 2000;

struct kw2threadstate_record;
struct qpsystems_record;
struct anchor_view;

// The placement state of a thread (spreading values, systems, anchor view, multi-level scope),
// taken from the calling thread.
class placement_thread_state {
 public:
  placement_thread_state();
  // Puts the state on the calling thread.
  void install() const;

 private:
  kw2threadstate_record* state_;
  qpsystems_record* systems_;
  const anchor_view* view_;
  int64_t scope_, level_;
  bool bypass_, single_, loops_;
  uint64_t grain_;
};

// A state put on the calling thread for the life of the binding, the thread's own given back after.
class placement_state_binding {
 public:
  explicit placement_state_binding(const placement_thread_state& s) { s.install(); }
  ~placement_state_binding() { own_.install(); }
  placement_state_binding(const placement_state_binding&) = delete;
  placement_state_binding& operator=(const placement_state_binding&) = delete;

 private:
  const placement_thread_state own_;
};

// The threads of a parallel region of the calling thread that wants `wanted` of them: at least
// `wanted`, and never fewer than the largest team a region of this thread has had (at most
// placement_loop_threads()). The OpenMP runtime ends the idle threads of its pool whenever a
// region asks for fewer than the last one did, and starts new ones for the next that asks for
// more: the spreading loop's regions asked for 2, 3 and 4 threads in turn at 4 threads, and the
// arbiter's flow started 1,700 threads, each one waiting for a core on a busy machine before its
// region could end. A team that only grows keeps its threads; a small design, whose regions want
// two threads (the x and y solves), keeps a team of two rather than waking the whole thread limit
// for work that does not pay for it.
int placement_team_threads(int wanted);

// body(s) for s = 0..slices-1, the slices handed out one at a time to the team that
// placement_team_threads gives for min(placement_loop_threads(records), slices) threads when that
// is 2 or more, `records` the loop's whole count of records (left out: as many as can be);
// otherwise on the calling thread alone. A thread of the team that finds no slice left passes
// straight to the region's end. body must write only what its slice owns.
template <class F>
void run_slices(uint64_t slices, F&& body, uint64_t records = UINT64_MAX) {
  const int wanted = int(std::min<uint64_t>(uint64_t(placement_loop_threads(records)), slices));
  if (wanted <= 1) {
    for (uint64_t s = 0; s < slices; ++s) body(s);
    return;
  }
  const placement_thread_state state;
#pragma omp parallel num_threads(placement_team_threads(wanted))
  {
    const placement_state_binding bound(state);
#pragma omp for schedule(dynamic, 1)
    for (int64_t s = 0; s < int64_t(slices); ++s) body(uint64_t(s));
  }
}

// A slice's own value on a cache line of its own. Slices that run side by side and add to their
// values record by record would otherwise write one line from several cores, each write waiting
// for the line to come back from another core: in the multiplier's net box refresh a quarter of
// the pass went to the load of its slice's count.
template <class T>
struct alignas(64) slice_own {
  T value{};
};

// Slices of a fixed number of items (`size`) over n items, so that the cut depends on n alone:
// their count, and the items of slice s for a range-for (for (const uint64_t i : slice_items(s, size, n))).
inline uint64_t item_slices(uint64_t n, uint64_t size) { return (n + size - 1) / size; }
class slice_items {
 public:
  struct iterator {
    uint64_t i;
    uint64_t operator*() const { return i; }
    iterator& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i != o.i; }
  };
  slice_items(uint64_t s, uint64_t size, uint64_t n)
      : first_(std::min(n, s * size)), last_(std::min(n, (s + 1) * size)) {}
  iterator begin() const { return {first_}; }
  iterator end() const { return {last_}; }

 private:
  uint64_t first_, last_;
};

// The buckets [first, last) of slice s of `slices` over `buckets` buckets: equal shares, as the
// table builders cut their parts.
inline void slice_buckets(uint64_t buckets, uint64_t slices, uint64_t s, uint64_t& first, uint64_t& last) {
  first = part_begin(buckets, int(s), int(slices));
  last = part_begin(buckets, int(s + 1), int(slices));
}

// The slices of a keyed table's buckets: enough for the threads to balance uneven slices, few
// enough that a slice's own cost stays small.
template <class Table>
uint64_t table_slices(const Table& t) {
  return std::clamp<uint64_t>((t.bucketcount() + 1) / 1024, 1, 256);
}

// f(slice, ref, slot) for every used record of a keyed table, its buckets cut into `slices`
// (table_slices) run as above; within a slice in table order, so the slices in order visit the
// records in table order. f inserts nothing into the table.
template <class Table, class F>
void for_each_sliced(Table& t, uint64_t slices, F&& f) {
  const uint64_t buckets = t.bucketcount() + 1;
  run_slices(
      slices,
      [&](uint64_t s) {
        uint64_t first = 0, last = 0;
        slice_buckets(buckets, slices, s, first, last);
        t.for_each_in(first, last, [&](auto ref, auto& slot) { f(s, ref, slot); });
      },
      t.count());
}
