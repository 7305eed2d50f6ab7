// What partitioning keeps of a step's design and clusters: the mlobject graph (built over the
// clusters) goes with them, the mlpartitions with the design.
#include "netlist/tables/design_clear.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartitions.h"

namespace {

const bool hooked = [] {
  add_mlclusters_clear_hook(clear_all_mlobjectsCCs);
  return true;
}();

const DesignClearer partitioning(design_clear_stage::clusters, 2, [](int step) {
  clear_mlpartitions(step);
  clear_all_mlobjectsCCs(step);
});

}  // namespace
