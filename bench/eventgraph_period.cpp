// The event graph's period computation on a random strongly connected marked graph of 100,000
// events and 300,000 edges (a ring through all events and 200,000 random chords; edges forward in
// a random order mostly token-free, the others marked), and the .g reader on a handshake ring of
// 100,000 events. Graphs are built once, outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "analysis/eventgraph/event_graph_files.h"
#include "benchmark_main.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_period.h"

namespace {

eventgraph_record random_marked_graph(size_t n, size_t chords, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<size_t> rank(n), perm(n);
  std::iota(rank.begin(), rank.end(), 0);
  std::iota(perm.begin(), perm.end(), 0);
  std::shuffle(rank.begin(), rank.end(), rng);
  std::shuffle(perm.begin(), perm.end(), rng);
  std::uniform_real_distribution<double> delay(0.1, 10.0);
  std::uniform_int_distribution<int> tokens(1, 3);
  std::uniform_real_distribution<double> coin(0.0, 1.0);
  eventgraph_record g;
  for (size_t i = 0; i < n; ++i) insert_eventgraph_node(g, "e" + std::to_string(i));
  auto edge = [&](size_t u, size_t v) {
    const int64_t m = rank[u] < rank[v] ? (coin(rng) < 0.8 ? 0 : tokens(rng)) : tokens(rng);
    insert_eventgraph_edge(g, g.nodes[u].name, g.nodes[v].name, m, delay(rng));
  };
  for (size_t i = 0; i < n; ++i) edge(perm[i], perm[(i + 1) % n]);
  std::uniform_int_distribution<size_t> any(0, n - 1);
  for (size_t i = 0; i < chords; ++i) edge(any(rng), any(rng));
  return g;
}

void BM_EventGraphPeriod100k(benchmark::State& state) {
  const eventgraph_record original = random_marked_graph(100000, 200000, 7);
  int64_t reductions = 0;
  double period = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    eventgraph_record g = original;
    state.ResumeTiming();
    QuietStdout quiet;
    reductions = eventgraph_period_computation(g);
    period = g.period;
  }
  state.counters["reductions"] = double(reductions);
  state.counters["period"] = period;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_EventGraphPeriod100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadG100kEvents(benchmark::State& state) {
  // 50,000 signals, each rising then falling in one ring: 100,000 events.
  const size_t signalsnum = 50000;
  char path[] = "/tmp/talvo_bench_XXXXXX.g";
  const int fd = mkstemps(path, 2);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  FILE* f = fdopen(fd, "w");
  fprintf(f, ".model ring\n.outputs");
  for (size_t i = 0; i < signalsnum; ++i) fprintf(f, " s%zu", i);
  fprintf(f, "\n.graph\n");
  for (size_t i = 0; i < signalsnum; ++i) fprintf(f, "s%zu+ s%zu+\n", i, (i + 1) % signalsnum);
  for (size_t i = 0; i < signalsnum; ++i) fprintf(f, "s%zu- s%zu-\n", i, (i + 1) % signalsnum);
  fprintf(f, "s%zu+ s0-\ns%zu- s0+\n.marking {<s%zu-,s0+>}\n.end\n", signalsnum - 1, signalsnum - 1,
          signalsnum - 1);
  fclose(f);
  size_t nodes = 0;
  for (auto _ : state) {
    eventgraph_record g;
    signals_record s;
    QuietStdout quiet;
    if (read_petrify_g_file(path, g, s) != 0) state.SkipWithError("the .g file was refused");
    nodes = g.nodes.size();
  }
  unlink(path);
  state.counters["events"] = double(nodes);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_LoadG100kEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

TALVO_BENCHMARK_MAIN();
