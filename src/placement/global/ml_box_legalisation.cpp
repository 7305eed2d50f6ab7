#include "placement/global/ml_box_legalisation.h"

#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/legalise/box_legaliser.h"
#include "placement/legalise/legalisation_parameters.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

bool retry_mlbox_legalisation(const std::string& scope, const std::function<bool()>& legalise) {
  constexpr double step = 0.02;
  for (int tries = 1;; ++tries) {
    if (legalise()) {
      if (showgui == 1) eco_update_drawbuffer();
      return true;
    }
    // A box shrunk by a whole overlap has no size left; a failure the overlap does not cure
    // would otherwise be retried without end.
    if (tries >= MLBOX_MAXTRIES || hmlclusteroverlap + step >= 1.0 || vmlclusteroverlap + step >= 1.0) {
      print_error("ERROR: Unable to Legalise the Multi-Level Cluster BBs of %s, even with Allowed Overlap Values "
                  "(%.3lf%%, %.3lf%%) - Cannot Complete Multi-Level Global Placement!\n",
                  scope.c_str(), hmlclusteroverlap, vmlclusteroverlap);
      return false;
    }
    mlclustersallowableoverlap = 1;
    hmlclusteroverlap += step;
    vmlclusteroverlap += step;
    print_info("INFO: Setting the Clusters BBs Halo to %d.\n", mlclustersallowableoverlap);
    print_info("INFO: Setting the Multi-Level Cluster Allowed Overlap Values as (%.3lf%%, %.3lf%%).\n",
               hmlclusteroverlap, vmlclusteroverlap);
  }
}

bool legalise_mlstep_boxes(int step, int order, const std::vector<uint64_t>& scope) {
  if (currentMLGPscope < 0)
    return retry_mlbox_legalisation("Level " + std::to_string(currentMLGPlevel + 1),
                                    [&] { return legalise_mlclusters_2D(step, order, &scope); });
  const uint64_t m = uint64_t(currentMLGPscope);
  return retry_mlbox_legalisation("Multi-Level Cluster " + mlclusters[step][m].name,
                                  [&] { return legalise_mlcluster_mlclusters_members_2D(m, step, order); });
}
