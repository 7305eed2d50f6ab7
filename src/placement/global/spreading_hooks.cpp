#include "placement/global/spreading_hooks.h"

#include "netlist/tables/flow_step.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/spreading_setup.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/netmetrics/wirelength_cellgroups.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_setup_cellgroups.h"
#include "shell/messages.h"
#include "timing/propagation/timing_weights.h"

namespace {

double flat_hpwl(int step) {
  return GPHPWLtype == 1 ? compute_placement_connections_cost_HPWL(step)
                         : compute_placement_connections_cost_CCs_HPWL(step);
}

void components_back(int solver) {
  set_components_location_from_KW2xy_vectors_using_componentindexhash(solver);
  reset_fixed_components_KW2xy_using_componentindexhash();
  reset_fixed_components_location_using_componentindexhash();
}

void flat_write_back(int solver, int step) {
  components_back(solver);
  if (enableccBBs == 1) update_componentccBBshash(step);
}

double cellgroup_hpwl(int step) {
  return GPHPWLtype == 1 ? compute_placement_connections_cost_HPWL_cellgroups(step)
                         : compute_placement_connections_cost_CCs_HPWL_cellgroups(step);
}

int cellgroup_b2b(int solver, int step) { return rebuild_B2B_cellgroups(solver, step); }

int cellgroup_hybrid(int solver, int step) { return QP_resetup_hybrid_cellgroups(solver, step); }

void cellgroup_write_back(int solver, int step) {
  components_back(solver);
  // The groups' origins first: the cluster boxes are measured from them.
  set_clusters_origin_from_KW2xy_vectors(solver, step);
  if (enableccBBs == 1) update_componentccBBshash_cellgroups(step);
}

void cellgroup_timing_weights(int step, const slack_thresholds& s) {
  store_componentclusterindexhash_timing_weights(step, s.maximum, s.minimum, s.mean);
}

}  // namespace

const spreading_hooks& flat_spreading_hooks() {
  static const spreading_hooks h{flat_hpwl, nullptr, nullptr, flat_write_back, nullptr};
  return h;
}

const spreading_hooks& cellgroup_spreading_hooks() {
  static const spreading_hooks h{cellgroup_hpwl, cellgroup_b2b, cellgroup_hybrid, cellgroup_write_back,
                                 cellgroup_timing_weights};
  return h;
}
