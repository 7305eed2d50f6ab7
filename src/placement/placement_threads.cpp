#include "placement/placement_threads.h"

#include "placement/clustering/mlcluster_lookup.h"
#include "placement/global/spreading_state.h"
#include "placement/netmetrics/net_boxes.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/kernels_mt.h"
#include "placement/solvers/iterative_solve.h"
#include "shell/shell_state.h"

thread_local bool placementloopsthreaded = false;

int placement_loop_threads() {
  return iterativesolvesingle && !placementloopsthreaded ? 1 : std::max(1, maxthreads);
}

int placement_loop_threads(uint64_t records) {
  return std::max(1, std::min(placement_loop_threads(), get_required_threads(records, maxthreads)));
}

placement_thread_state::placement_thread_state()
    : state_(kw2state),
      systems_(qpsystems),
      view_(anchorview),
      scope_(currentMLGPscope),
      level_(currentMLGPlevel),
      bypass_(netboxcachebypass),
      single_(iterativesolvesingle),
      loops_(placementloopsthreaded) {}

void placement_thread_state::install() const {
  kw2state = state_;
  qpsystems = systems_;
  anchorview = view_;
  currentMLGPscope = scope_;
  currentMLGPlevel = level_;
  netboxcachebypass = bypass_;
  iterativesolvesingle = single_;
  placementloopsthreaded = loops_;
}
