// The multi-level placement systems on the EPFL "big" netlist (217,717 OSU 0.18 um cells) at a
// random placement, its cells (table order) in level-1 clusters of about 1,000 cells: one
// bound-to-bound rebuild of both systems with the duplicate merge for the level (every cluster
// one row), for one cluster's scope (its cells' and neighbours' nets only), and flat on the same
// placement. Time (wall and user CPU), rows and peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_mlclusters.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ml_index.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_systems.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

std::vector<hashref> cells;

bool load_big_clustered() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  QuietStdout quiet;
  if (!load_big_scattered_with_nets(&cells)) return false;
  prepare_mlplace_cc_tables(0, 1);
  auto& all = mlclusters[0];
  for (size_t i = 0; i < cells.size(); i += 1000) {
    mlclusters_record r;
    r.name = "MLC" + std::to_string(all.size());
    for (size_t k = i; k < std::min(cells.size(), i + 1000); ++k)
      r.members.push_back(mlobject{MLOBJECT_COMPONENT, mlobject_id_record{cells[k].bucket, cells[k].slot, 0}});
    r.width = r.height = 60;
    r.x = double(i / 1000 % 40) * 60;
    r.y = double(i / 40000) * 60;
    r.placed = 1;
    all.push_back(r);
  }
  mlclusterslevels[0] = {all.size()};
  build_componentmllookuphash(0);
  plmlclustersexist[0] = 1;
  enableccBBs = 0;
  state = 1;
  return true;
}

// Argument: 0 flat, 1 the level of clusters, 2 the scope of cluster 0.
void BM_MLB2BRebuildAndMergeBigOsu018(benchmark::State& state) {
  if (!load_big_clustered()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  const int form = int(state.range(0));
  QuietStdout quiet;
  currentMLGPlevel = form == 1 ? 0 : -2;
  currentMLGPscope = form == 2 ? 0 : -2;
  if (form == 0)
    QP_setup_globals_only(2, 0);
  else
    QP_setup_globals_only_mlclusters(0);
  double user = 0;
  for (auto _ : state) {
    clear_QPmatrices(2);
    clear_QPBvectors(2);
    const double t0 = user_seconds();
    if (form == 0)
      QP_resetup_B2B(2, 0, 0, 0, 0, 0);
    else
      QP_resetup_B2B_mlclusters_cellgroups(2, 0);
    remove_QPmatrices_duplicates(2);
    user += user_seconds() - t0;
  }
  state.counters["rows"] = double(qpsystems->QPsystemorder);
  state.counters["merged_nnz"] = double(qpsystems->QPmatrix_X_cs->nz + qpsystems->QPmatrix_Y_cs->nz);
  state.counters["user_s"] = user / double(state.iterations());
  state.counters["peak_rss_MB"] = double(status_kb("VmHWM:")) / 1024;
  clear_QPmatrices(2);
  clear_QPBvectors(2);
}

// Numbering every scope of the level, one record kept across scopes as a thread keeps its own:
// the cost should follow the scopes' neighbourhoods, not scopes x design.
void BM_MLScopeNumberingBigOsu018(benchmark::State& state) {
  if (!load_big_clustered()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  QuietStdout quiet;
  mlscopetables_record t;
  double user = 0;
  uint64_t rows = 0;
  for (auto _ : state) {
    const double t0 = user_seconds();
    for (uint64_t m = 0; m < mlclusters[0].size(); ++m) {
      create_componentmlindexhash_scope(m, 0, t);
      rows += t.totalindexedcomponentsatmlscope + t.totalindexedmlclustersatmlscope;
    }
    user += user_seconds() - t0;
  }
  state.counters["scopes"] = double(mlclusters[0].size());
  state.counters["rows"] = double(rows) / double(state.iterations());
  state.counters["user_s"] = user / double(state.iterations());
  state.counters["peak_rss_MB"] = double(status_kb("VmHWM:")) / 1024;
  clear_componentmlindexhash(t);
}

}  // namespace

BENCHMARK(BM_MLScopeNumberingBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MLB2BRebuildAndMergeBigOsu018)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

TALVO_BENCHMARK_MAIN()
