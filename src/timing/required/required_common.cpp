#include "timing/required/required_common.h"

#include "shell/messages.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/propagation/launch_edges.h"
#include "timing/propagation/propagation_settings.h"

#include <map>
#include <tuple>
#include <utility>

namespace required {

bool clock_pairs() { return clocksnum() >= 2 && ICVactive != 1; }

namespace {
// Both indices name clocks of the list; else the index message, and false.
bool clock_indices_valid(long capture, long launch) {
  if (capture < 0 || uint64_t(capture) >= clocksnum()) {
    print_error(
        "ERROR: Invalid Capture Clock Index, cannot get Capture, Launch Clocks Minimum Distance Edges/ATs!\n");
    return false;
  }
  if (launch < 0 || uint64_t(launch) >= clocksnum()) {
    print_error("ERROR: Invalid Launch Clock Index, cannot get Capture, Launch Clocks Minimum Distance Edges/ATs!\n");
    return false;
  }
  return true;
}
}  // namespace

void pair_edges(long capture, long launch, bool longest, double& captureedge, double& launchedge) {
  captureedge = launchedge = DBL_MAX;
  if (!clock_indices_valid(capture, launch)) return;
  if (get_capture_launch_clocks_pair_of_relation(capture, launch, longest ? 0 : 1, captureedge, launchedge) != 1)
    captureedge = launchedge = DBL_MAX;
}

void pair_edges(long capture, int captureedge_class, long launch, int launchedge_class, bool longest,
                double& captureedge, double& launchedge) {
  if (captureedge_class != EDGE_FALLING && launchedge_class != EDGE_FALLING) {
    pair_edges(capture, launch, longest, captureedge, launchedge);
    return;
  }
  captureedge = launchedge = DBL_MAX;
  if (!clock_indices_valid(capture, launch)) return;
  // The pairs found so far, for the clock list they were found for.
  using key = std::tuple<long, int, long, int, bool>;
  static std::map<key, std::pair<double, double>> pairs;
  static uint64_t version = 0;
  if (version != clocksversion) {
    pairs.clear();
    version = clocksversion;
  }
  const key k{capture, captureedge_class, launch, launchedge_class, longest};
  const auto found = pairs.find(k);
  if (found != pairs.end()) {
    captureedge = found->second.first;
    launchedge = found->second.second;
    return;
  }
  const clocksarray_record& c = clocksarray[size_t(capture)];
  const clocksarray_record& l = clocksarray[size_t(launch)];
  get_clock_edges_pair(c.period, c.first_edge(captureedge_class == EDGE_FALLING), l.period,
                       l.first_edge(launchedge_class == EDGE_FALLING), !longest, captureedge, launchedge);
  pairs[k] = {captureedge, launchedge};
}

void count_negative_slacks(TimingTable& table, const delaygatepinhash_record& r, int flag, int sign) {
  if (table.allpinsnegativeslack == DBL_MAX || flag <= 0) return;
  // -DBL_MAX is the slack of a pin that never had a required time (it was never counted): an
  // incremental update meets such pins when the forward update has just constrained them.
  double& sum = table.allpinsnegativeslack;
  if ((flag & CONSTRAINT_RISE) && r.rise_slack < 0 && r.rise_slack != -DBL_MAX) sum += sign * r.rise_slack;
  if ((flag & CONSTRAINT_FALL) && r.fall_slack < 0 && r.fall_slack != -DBL_MAX) sum += sign * r.fall_slack;
}

}  // namespace required
