#include "placement/placement_threads.h"

#include <climits>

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

namespace {
// 0: the solver kernels' grain.
thread_local uint64_t loopgrain = 0;
// The largest team a region of this thread has had.
thread_local int teamhigh = 0;
}  // namespace

int placement_team_threads(int wanted) {
  teamhigh = std::min(std::max(teamhigh, wanted), std::max(placement_loop_threads(), wanted));
  return teamhigh;
}

int placement_loop_threads(uint64_t records) {
  if (loopgrain == 0) return std::max(1, std::min(placement_loop_threads(), get_required_threads(records, maxthreads)));
  const uint64_t byrecords = std::min<uint64_t>(records / loopgrain, uint64_t(INT_MAX));
  return std::max(1, std::min(placement_loop_threads(), int(byrecords)));
}

placement_loop_grain::placement_loop_grain(uint64_t records) : previous_(loopgrain) { loopgrain = records; }

placement_loop_grain::~placement_loop_grain() { loopgrain = previous_; }

placement_thread_state::placement_thread_state()
    : state_(kw2state),
      systems_(qpsystems),
      view_(anchorview),
      scope_(currentMLGPscope),
      level_(currentMLGPlevel),
      bypass_(netboxcachebypass),
      single_(iterativesolvesingle),
      loops_(placementloopsthreaded),
      grain_(loopgrain) {}

void placement_thread_state::install() const {
  kw2state = state_;
  qpsystems = systems_;
  anchorview = view_;
  currentMLGPscope = scope_;
  currentMLGPlevel = level_;
  netboxcachebypass = bypass_;
  iterativesolvesingle = single_;
  placementloopsthreaded = loops_;
  loopgrain = grain_;
}
