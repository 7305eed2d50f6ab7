// What placement keeps of a step's design, freed whenever the step's design is cleared.
#include "netlist/tables/design_clear.h"
#include "placement/clustering/mlclusters.h"
#include "placement/detailed/rh_halos.h"
#include "placement/floorplan/floorplan_init.h"

namespace {

const DesignClearer floorplan(design_clear_stage::floorplan, 0, clear_floorplan_of_step);
// Clusters name the components about to go.
const DesignClearer clusters(design_clear_stage::clusters, 0, [](int step) { clear_mlclusters(step); });
const DesignClearer rhmapping(design_clear_stage::clusters, 1, [](int) { clear_RHcomponentsmapping(); });

}  // namespace
