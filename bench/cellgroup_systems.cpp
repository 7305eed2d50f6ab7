// The clustered placement systems on the EPFL "big" netlist (217,717 OSU 0.18 um cells) at a
// random placement, with the first half of its cells (table order) in level-0 groups of 8 cells
// (an 8 x 1 organisation): the bulk fill of the net box cache over the clusters, and one
// clustered bound-to-bound rebuild of both systems with the duplicate merge, each beside its
// flat form on the same placement. Time (wall and user CPU), rows and peak memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_systems.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

std::vector<hashref> cells;

bool load_big_grouped() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  QuietStdout quiet;
  if (!load_big_scattered_with_nets(&cells)) return false;
  const hashref top = design[0].topmodule;
  plmodule_record& r = plmodule(0, top);
  for (size_t i = 0; i + 8 <= cells.size() / 2; i += 8) {
    cellgroup_record g;
    g.name = "G" + std::to_string(i / 8);
    g.members.assign(cells.begin() + long(i), cells.begin() + long(i + 8));
    g.rows = 1;
    g.columns = 8;
    g.xstride = 2.4;
    g.ystride = 1;
    g.originx = double(i % 2900);
    g.originy = int(i / 8 % 300);
    r.cellgroups.push_back(g);
  }
  plmodulecellgroups[0] = 1;
  state = 1;
  return true;
}

void user_time(benchmark::State& state, double seconds) {
  state.counters["user_s"] = seconds / double(state.iterations());
  state.counters["peak_rss_MB"] = double(status_kb("VmHWM:")) / 1024;
}

// Argument: 1 over the clusters, 0 flat.
void BM_CCBoxCacheFillBigOsu018(benchmark::State& state) {
  if (!load_big_grouped()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  const bool clustered = state.range(0) == 1;
  QuietStdout quiet;
  init_componentclusterindexhash(0);
  create_componentclusterindexhash(0);
  sclusterWH.clear();
  get_clusters_WH(sclusterWH, 0);
  double user = 0;
  for (auto _ : state) {
    reset_componentccBBshash(0);
    const double t0 = user_seconds();
    if (clustered)
      create_componentccBBshash_cellgroups(0);
    else
      create_componentccBBshash(0);
    user += user_seconds() - t0;
  }
  state.counters["clusters"] = double(totalindexedgroups);
  user_time(state, user);
}

void BM_B2BRebuildAndMergeBigOsu018(benchmark::State& state) {
  if (!load_big_grouped()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  const bool clustered = state.range(0) == 1;
  QuietStdout quiet;
  if (clustered)
    QP_setup_globals_only_cellgroups(2, 0);
  else
    QP_setup_globals_only(2, 0);
  // Both fill the cache first, as the loop's refresh does.
  reset_componentccBBshash(0);
  if (clustered)
    create_componentccBBshash_cellgroups(0);
  else
    create_componentccBBshash(0);
  double user = 0;
  for (auto _ : state) {
    clear_QPmatrices(2);
    clear_QPBvectors(2);
    const double t0 = user_seconds();
    if (clustered)
      QP_resetup_B2B_cellgroups(2, 0);
    else
      QP_resetup_B2B(2, 0, 0, 0, 0, 0);
    remove_QPmatrices_duplicates(2);
    user += user_seconds() - t0;
  }
  state.counters["rows"] = double(qpsystems->QPsystemorder);
  state.counters["merged_nnz"] = double(qpsystems->QPmatrix_X_cs->nz + qpsystems->QPmatrix_Y_cs->nz);
  user_time(state, user);
  clear_QPmatrices(2);
  clear_QPBvectors(2);
}

}  // namespace

BENCHMARK(BM_CCBoxCacheFillBigOsu018)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_B2BRebuildAndMergeBigOsu018)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

TALVO_BENCHMARK_MAIN()
