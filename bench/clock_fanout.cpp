// A clock special net driving N flip-flops: the design check and the predecessor listings
// ask every sink for its drivers, which must stay linear in the fanout. The "unbatched"
// case asks the same questions one by one, without the batch that keeps what a special
// net reaches, for comparison.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "../tests/unit/netlist/netlist_builder.h"
#include "netlist/tables/design_checks.h"
#include "netlist/connectivity/successors.h"

namespace {

void build_clock_tree(int sinks) {
  clearstructs();
  NetlistBuilder b(0, uint64_t(4 * sinks + 64));
  build_clock_net(b, sinks, true);
}

// Console output of the listings goes nowhere while measuring.
struct Quiet {
  Quiet() {
    fflush(stdout);
    saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~Quiet() {
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
  int saved;
};

void BM_CheckDesign(benchmark::State& state) {
  build_clock_tree(int(state.range(0)));
  Quiet q;
  for (auto _ : state) {
    netlist_connectivity_changed(0);
    benchmark::DoNotOptimize(check_design(0));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckDesign)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_GatepinPredecessorListing(benchmark::State& state) {
  build_clock_tree(int(state.range(0)));
  Quiet q;
  for (auto _ : state) dump_gatepin_connected_successors_or_predecessors(0, 0, 0);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GatepinPredecessorListing)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ComponentPredecessorListing(benchmark::State& state) {
  build_clock_tree(int(state.range(0)));
  Quiet q;
  for (auto _ : state) dump_component_connected_successors_or_predecessors_pins(0, 0, 0, 0);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ComponentPredecessorListing)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// Every sink asked on its own: each walk re-scans the whole clock net.
void BM_SinkPredecessorsUnbatched(benchmark::State& state) {
  const int n = int(state.range(0));
  build_clock_tree(n);
  Quiet q;
  for (auto _ : state) {
    netlist_connectivity_changed(0);
    init_gatepinhashv(0);
    for (int i = 0; i < n; ++i) {
      hashref g;
      design[0].gatepins.find("top/ff" + std::to_string(i) + "/CK", g);
      const gatepinflatconns_record* r = nullptr;
      get_gatepin_predecessors(g.bucket, g.slot, r, 0);
      benchmark::DoNotOptimize(r);
    }
    clear_gatepinhashv();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SinkPredecessorsUnbatched)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

TALVO_BENCHMARK_MAIN()
