// The thread-packet dispatcher's own cost: packets of empty entries taken by its worker threads,
// per entry, for packets within maxthreads (all started at once) and larger ones (the rest
// started as earlier ones finish); the workers made by the first packet serve the later ones.
// And the cost for a caller that makes and frees the synchronisation around each use, as the
// bound-to-bound rebuild does (three packets of maxthreads entries): the workers are made and
// joined every time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "benchmark_main.h"
#include "placement/global/thread_packets.h"
#include "quiet_stdout.h"
#include "shell/shell_state.h"

namespace {

void empty_entry(void*) {}

threadpacket_record empty_packet(uint64_t n, uint64_t* word) {
  threadpacket_record packet;
  uint64_t count = 0;
  for (uint64_t k = 0; k < n; ++k) {
    pack_functionpointers(packet.functions, empty_entry, count);
    count = pack_functionpointers_arguments(packet.arguments, word, count);
  }
  return packet;
}

// Arguments: entries per packet, maxthreads.
void BM_DispatcherEmptyEntries(benchmark::State& state) {
  const uint64_t n = uint64_t(state.range(0));
  const int keep = maxthreads;
  maxthreads = int(state.range(1));
  QuietStdout quiet;
  create_threadpacket_sync();
  std::vector<uint64_t> word(1, 0);
  const threadpacket_record packet = empty_packet(n, word.data());
  for (auto _ : state) dispatcher_run_threadpacket(packet, n);
  free_threadpacket_sync();
  maxthreads = keep;
  state.counters["us_per_entry"] =
      benchmark::Counter(double(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: maxthreads (entries per packet), packets per use.
void BM_DispatcherSyncPerUse(benchmark::State& state) {
  const uint64_t n = uint64_t(state.range(0)), packets = uint64_t(state.range(1));
  const int keep = maxthreads;
  maxthreads = int(n);
  QuietStdout quiet;
  std::vector<uint64_t> word(1, 0);
  const threadpacket_record packet = empty_packet(n, word.data());
  for (auto _ : state) {
    create_threadpacket_sync();
    for (uint64_t k = 0; k < packets; ++k) dispatcher_run_threadpacket(packet, n);
    free_threadpacket_sync();
  }
  maxthreads = keep;
  state.counters["us_per_entry"] = benchmark::Counter(double(n * packets) * 1e-6,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// Bare threads, created and joined in batches of maxthreads with no check-in, gate or
// messages: what an entry cost when each had a thread of its own.
void BM_BareThreadsEmpty(benchmark::State& state) {
  const uint64_t n = uint64_t(state.range(0)), batch = uint64_t(state.range(1));
  std::vector<std::thread> threads(batch);
  for (auto _ : state)
    for (uint64_t k = 0; k < n; k += batch) {
      const uint64_t m = std::min(batch, n - k);
      for (uint64_t j = 0; j < m; ++j)
        threads[j] = std::thread([] {});
      for (uint64_t j = 0; j < m; ++j) threads[j].join();
    }
  state.counters["us_per_entry"] =
      benchmark::Counter(double(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_BareThreadsEmpty)->Args({64, 8})->Args({64, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DispatcherEmptyEntries)
    ->Args({8, 8})
    ->Args({64, 8})
    ->Args({256, 8})
    ->Args({64, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_DispatcherSyncPerUse)->Args({8, 3})->Unit(benchmark::kMicrosecond)->UseRealTime();

TALVO_BENCHMARK_MAIN()
