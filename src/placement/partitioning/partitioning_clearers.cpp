// What partitioning keeps of a step's design and clusters: the mlobject graph (built over the
// clusters) goes with them and is made again after they are edited, the mlpartitions go with the
// design.
#include "netlist/tables/design_clear.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"

namespace {

// An edited hierarchy has other mlobjects and names than the graph made before the edit: a
// graph that exists is made again over the members as they now are. One that cannot be made
// (its ERROR lines fail the edit) is not left half-built for the partitioner to read.
void rebuild_mlobjectsCCs(int fs) {
  if (!mlobjectsCCs[fs].built) return;
  const uint64_t errors = error_lines_printed();
  if (!create_mlobjectsCCs(fs) || error_lines_printed() != errors) clear_all_mlobjectsCCs(fs);
}

const bool hooked = [] {
  add_mlclusters_clear_hook(clear_all_mlobjectsCCs);
  add_mlclusters_edited_hook(rebuild_mlobjectsCCs);
  return true;
}();

const DesignClearer partitioning(design_clear_stage::clusters, 2, [](int step) {
  clear_mlpartitions(step);
  clear_all_mlobjectsCCs(step);
});

}  // namespace
