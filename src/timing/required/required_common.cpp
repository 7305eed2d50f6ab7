#include "timing/required/required_common.h"

#include "shell/messages.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/propagation/propagation_settings.h"

namespace required {

bool clock_pairs() { return clocksnum() >= 2 && ICVactive != 1; }

void pair_edges(long capture, long launch, bool longest, double& captureedge, double& launchedge) {
  captureedge = launchedge = DBL_MAX;
  if (capture < 0 || uint64_t(capture) >= clocksnum()) {
    print_error(
        "ERROR: Invalid Capture Clock Index, cannot get Capture, Launch Clocks Minimum Distance Edges/ATs!\n");
    return;
  }
  if (launch < 0 || uint64_t(launch) >= clocksnum()) {
    print_error("ERROR: Invalid Launch Clock Index, cannot get Capture, Launch Clocks Minimum Distance Edges/ATs!\n");
    return;
  }
  if (get_capture_launch_clocks_pair_of_relation(capture, launch, longest ? 0 : 1, captureedge, launchedge) != 1)
    captureedge = launchedge = DBL_MAX;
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
