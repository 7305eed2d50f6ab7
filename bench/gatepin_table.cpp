// Building the gatepin table of a million-pin design and wiring its connections.
// Reports the bytes allocated per gatepin beside the time.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "benchmark_main.h"
#include "netlist/tables/design_tables.h"

static void BM_GatepinTableBuild(benchmark::State& state) {
  const uint64_t n = uint64_t(state.range(0));
  std::vector<std::string> names;
  names.reserve(n);
  for (uint64_t i = 0; i < n; ++i) names.push_back("top/u" + std::to_string(i / 4) + "/" + "ABCZ"[i % 4]);
  double bytes = 0;
  for (auto _ : state) {
    clearstructs();
    const size_t before = mallinfo2().uordblks;
    init_gatepinhash(0, n);
    hashref prev;
    for (uint64_t i = 0; i < n; ++i) {
      hashref r;
      insert_gatepin(0, names[i], r, 0);
      if (i % 4) {
        insert_gatepin_con(0, r, prev);
        insert_gatepin_con(0, prev, r);
      }
      prev = r;
    }
    bytes = double(mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(design[0].gatepins.count());
  }
  clearstructs();
  state.counters["bytes_per_gatepin"] = bytes / double(n);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_GatepinTableBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Appending to one connection list: amortised constant time per entry.
static void BM_ConnectionAppend(benchmark::State& state) {
  const int64_t k = state.range(0);
  for (auto _ : state) {
    clearstructs();
    init_gatepinhash(0, 2);
    hashref a, b;
    insert_gatepin(0, "a", a, 1);
    insert_gatepin(0, "b", b, 1);
    for (int64_t i = 0; i < k; ++i) insert_gatepin_con(0, a, b);
    benchmark::DoNotOptimize(design[0].gatepins[a].cons.size());
  }
  clearstructs();
  state.SetItemsProcessed(int64_t(state.iterations()) * k);
  state.SetComplexityN(k);
}
BENCHMARK(BM_ConnectionAppend)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

TALVO_BENCHMARK_MAIN()
