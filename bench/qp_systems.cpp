// The quadratic placement systems on real designs. One bound-to-bound rebuild of both systems
// with the duplicate merge on the EPFL "big" netlist (217,717 OSU 0.18 um cells) at a random
// placement, on one thread: time (wall, and the mean CPU time per rebuild), the merged matrices'
// size and the memory the rebuild holds at its peak beyond them (the peak is reset before each
// rebuild), with fingerprints of the raw and merged systems that must not change when the
// rebuild is made faster. The parallel all-clique-edges rebuild of big per thread count. And the
// direct solves (sparse Cholesky, UMFPACK) of the B2B systems of multiplier and mem_ctrl after one round from the core
// centre: factorisation time (wall), fill (nonzeros of the factors, both directions) and peak
// memory. One design is loaded per process: run the two designs' solves with separate filters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "../tests/common/shared_data.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "netlist/design/design_state.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/design/toplevel_pins.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/floorplan/floorplan_init.h"
#include "netlist/design/placeable_modules.h"
#include "placement/quadratic/b2b_parallel.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/qp_solve.h"
#include "process_stats.h"
#include "shell/shell_state.h"
#include "quiet_stdout.h"

namespace {


// A fingerprint of the raw triplets (every entry in stored order) and both right-hand sides:
// FNV-1a over their 64-bit words, cut to 52 bits so that the counter shows it exactly. Equal
// fingerprints before and after a change of the rebuild mean bit-identical systems.
double systems_fingerprint() {
  uint64_t h = 1469598103934665603ull;
  auto add = [&](const void* data, size_t words) {
    const uint64_t* w = static_cast<const uint64_t*>(data);
    for (size_t k = 0; k < words; ++k) h = (h ^ w[k]) * 1099511628211ull;
  };
  for (const cs_dl* t : {qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs}) {
    if (!t) continue;
    add(t->i, size_t(t->nz));
    add(t->p, size_t(t->nz));
    add(t->x, size_t(t->nz));
  }
  add(qpsystems->Bvector_X_cs.data(), qpsystems->Bvector_X_cs.size());
  add(qpsystems->Bvector_Y_cs.data(), qpsystems->Bvector_Y_cs.size());
  return double(h & ((uint64_t(1) << 52) - 1));
}

bool load_big_random() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  QuietStdout quiet;
  if (!load_big_scattered_with_nets()) return false;
  QP_setup_globals_only(2, 0);
  update_componentccBBshash(0);
  state = 1;
  return true;
}

// Arguments: the sized-matrix driver (1) or the enumerator (0); the systems released before each
// rebuild (0) or the previous round's held, as in the B2B loop (1). The transient memory is the
// peak beyond the memory before the rebuild plus what the held systems kept resident, less the
// merged matrices.
void BM_B2BRebuildAndMergeBigOsu018(benchmark::State& state) {
  if (!load_big_random()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  const bool sized = state.range(0) == 1;
  const bool held = state.range(1) == 1;
  auto rebuild_and_merge = [&] {
    if (sized)
      QP_sized_matrix_resetup_B2B(2, 0, 0, 0, 0, 0);
    else
      QP_resetup_B2B(2, 0, 0, 0, 0, 0);
  };
  // What a held triplet keeps resident: the entries the last rebuild wrote, within its room.
  long rawx = 0, rawy = 0;
  auto resident = [](const cs_dl* t, long raw) {
    return t ? double(std::min<long>(t->nzmax, raw)) * 24 / 1048576 : 0.0;
  };
  clear_QPmatrices(2);
  clear_QPBvectors(2);
  if (held) {
    QuietStdout quiet;
    rebuild_and_merge();
    rawx = qpsystems->QPmatrix_X_cs->nz;
    rawy = qpsystems->QPmatrix_Y_cs->nz;
    remove_QPmatrices_duplicates(2);
  }
  double merged = 0, extra = 0, rebuild = 0, merge = 0, before = 0, raw = 0, merged_print = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!held) {
      clear_QPmatrices(2);
      clear_QPBvectors(2);
    }
    before = resident(qpsystems->QPmatrix_X_cs, rawx) + resident(qpsystems->QPmatrix_Y_cs, rawy);
    const double base = double(status_kb("VmRSS:")) / 1024;
    reset_peak_rss();
    state.ResumeTiming();
    QuietStdout quiet;
    const double t0 = user_seconds(), c0 = cpu_seconds();
    rebuild_and_merge();
    const double t1 = user_seconds(), c1 = cpu_seconds();
    rawx = qpsystems->QPmatrix_X_cs->nz;
    rawy = qpsystems->QPmatrix_Y_cs->nz;
    state.PauseTiming();
    raw = systems_fingerprint();
    state.ResumeTiming();
    const double t1b = user_seconds(), c1b = cpu_seconds();
    remove_QPmatrices_duplicates(2);
    const double t2 = user_seconds(), c2 = cpu_seconds();
    state.PauseTiming();
    merged_print = systems_fingerprint();
    rebuild += t1 - t0;
    merge += t2 - t1b;
    cpu += (c1 - c0) + (c2 - c1b);
    merged = double(qpsystems->QPmatrix_X_cs->nz + qpsystems->QPmatrix_Y_cs->nz) * 24 / 1048576;
    extra = double(status_kb("VmHWM:")) / 1024 - base + before;
    state.ResumeTiming();
  }
  state.counters["rows"] = double(qpsystems->QPsystemorder);
  // CPU time per rebuild, the mean over the iterations: steadier than wall time on a loaded machine.
  state.counters["rebuild_user_s"] = rebuild / double(state.iterations());
  state.counters["merge_user_s"] = merge / double(state.iterations());
  // User and system time of both (the kernel's share: faulting in and zeroing fresh pages).
  state.counters["both_cpu_s"] = cpu / double(state.iterations());
  state.counters["merged_MB"] = merged;
  state.counters["peak_over_start_MB"] = extra;
  state.counters["transient_per_merged"] = (extra - merged) / merged;
  state.counters["raw_fingerprint"] = raw;
  state.counters["merged_fingerprint"] = merged_print;
  state.counters["raw_entries"] = double(rawx + rawy);
}

// The parallel all-clique-edges rebuild of big (component nets on the slices' threads, their
// triplets joined, the port nets on the caller's) against the serial one. Arguments: threads
// (maxthreads; 0 = the serial rebuild) and the thread-packet (0) or OpenMP (1) driver. Wall time
// is the measure (the machine may be shared: compare with the serial line of the same run);
// cpu_s the CPU time of all threads per rebuild.
void BM_ParallelB2BRebuildBigOsu018(benchmark::State& state) {
  if (!load_big_random()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  const int threads = int(state.range(0));
  const bool openmp = state.range(1) == 1;
  const int keep = maxthreads;
  maxthreads = std::max(threads, 1);
  double cpu = 0;
  for (auto _ : state) {
    QuietStdout quiet;
    const double c0 = cpu_seconds();
    if (threads == 0)
      QP_resetup_B2B_all_clique_edges(2, 0, 0, 0, 0, 0);
    else if (openmp)
      QP_resetup_B2B_all_clique_edges_OpenMP_MT(2, 0, 0, 0, 0, 0);
    else
      QP_resetup_B2B_all_clique_edges_MT(2, 0, 0, 0, 0, 0);
    cpu += cpu_seconds() - c0;
  }
  maxthreads = keep;
  state.counters["cpu_s"] = cpu / double(state.iterations());
  state.counters["entries"] = double(qpsystems->QPmatrix_X_cs->nz + qpsystems->QPmatrix_Y_cs->nz);
  state.counters["raw_fingerprint"] = systems_fingerprint();
  clear_QPmatrices(2);
  clear_QPBvectors(2);
}

// One design of the shared data on a core of 70 % utilisation with its pins placed, after one B2B
// round from the core centre (the systems of the second round).
bool load_b2b_design(const std::string& name) {
  static std::string loaded;
  if (loaded == name) return true;
  QuietStdout quiet;
  if (!loaded.empty()) {
    clear_QPmatrices(2);
    clear_QPBvectors(2);
    clear_QPwh_vector();
    clear_componentindexhash();
    clear_floorplan_of_step(0);
    clear_designdata(0);
  }
  loaded.clear();
  if (!load_epfl_osu018(name)) return false;
  floorplan_request fp;
  fp.utilisation = 70;
  fp.aspectratio = 1;
  if (initialise_floorplan(fp, 0) != 0) return false;
  // The pins evenly round the core, in port order.
  const hashref top = design[0].topmodule;
  moduleportspmhash[0] = top;
  ensure_port_pin_arrays(0);
  plmodule_record& pm = plmodule(0, top);
  const double w = coreareax[0], h = coreareay[0];
  for (size_t p = 0; p < pm.portpinx.size(); ++p) {
    const double t = 2 * (w + h) * double(p) / double(pm.portpinx.size());
    pm.portpinx[p] = t < w ? t : t < w + h ? w : t < 2 * w + h ? 2 * w + h - t : 0;
    pm.portpiny[p] = t < w ? 0 : t < w + h ? t - w : t < 2 * w + h ? h : 2 * (w + h) - t;
  }
  extract_componenthash_connected_components(CC_GATEOUT, 0, 0);
  extract_moduleports_connected_components(top, 0);
  QP_setup_globals_only(2, 0);
  init_QPwh_vector(2, 0);
  set_components_location_as_core_area_centre_for_B2B_using_componentindexhash();
  update_componentccBBshash(0);
  QP_resetup_B2B(2, 0, 0, 0, 0, 0);
  remove_QPmatrices_duplicates(2);
  QP_solve(2, 0);
  set_components_location_from_QPx_QPy_vectors_using_componentindexhash(2);
  clear_QPsolution(2);
  update_componentccBBshash(0);
  loaded = name;
  return true;
}

void direct_solve(benchmark::State& state, const std::string& name) {
  const int type = int(state.range(0));
  if (!load_b2b_design(name)) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  qpnetmodel = NETMODEL_B2B;
  for (auto _ : state) {
    state.PauseTiming();
    QP_resetup_B2B(2, 0, 0, 0, 0, 0);
    remove_QPmatrices_duplicates(2);
    reset_peak_rss();
    state.ResumeTiming();
    QuietStdout quiet;
    benchmark::DoNotOptimize(QP_solve(type, 0));
    state.PauseTiming();
    clear_QPsolution(type);
    state.ResumeTiming();
  }
  state.counters["rows"] = double(totalindexedcomponents);
  state.counters["nnz_A"] =
      qpsystems->QPmatrix_X_cs ? double(qpsystems->QPmatrix_X_cs->nz + qpsystems->QPmatrix_Y_cs->nz) : 0;
  state.counters["factor_s"] = lastqpsolve.factorseconds;
  state.counters["fill_nnz"] = double(lastqpsolve.factornonzeros);
  state.counters["peak_rss_MB"] = double(status_kb("VmHWM:")) / 1024;
}

void BM_DirectSolveMultiplier(benchmark::State& state) { direct_solve(state, "multiplier"); }
void BM_DirectSolveMemCtrl(benchmark::State& state) { direct_solve(state, "mem_ctrl"); }

}  // namespace

BENCHMARK(BM_B2BRebuildAndMergeBigOsu018)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParallelB2BRebuildBigOsu018)
    ->Args({0, 0})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_DirectSolveMultiplier)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DirectSolveMemCtrl)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

TALVO_BENCHMARK_MAIN()
