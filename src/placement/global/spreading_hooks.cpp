#include "placement/global/spreading_hooks.h"

#include "netlist/tables/flow_step.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/spreading_setup.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/netmetrics/wirelength_cellgroups.h"
#include "netlist/design/blockages.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "placement/quadratic/b2b_mlclusters.h"
#include "placement/netmetrics/pass_points.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_setup_cellgroups.h"
#include "shell/messages.h"
#include "timing/propagation/timing_weights.h"

namespace {

double flat_hpwl(int step) {
  return measure_hpwl(GPHPWLtype == 1 ? hpwl_measure::pins : hpwl_measure::ccnets, step);
}

std::unique_ptr<ccnet_hpwl_job> flat_hpwl_job(int step) {
  return GPHPWLtype == 1 ? nullptr : std::make_unique<ccnet_hpwl_job>(step);
}

void components_back(int solver) {
  set_components_location_from_KW2xy_vectors_using_componentindexhash(solver);
  reset_fixed_components_KW2xy_using_componentindexhash();
  reset_fixed_components_location_using_componentindexhash();
}

void flat_write_back(int solver, const spreading_frame&, int step) {
  components_back(solver);
  // The components stand where they are until the loop's next write-back: the box refresh, the
  // next iteration's wirelength measure and its B2B rebuild read one gathering of their points.
  hold_points_until_moved();
  if (enableccBBs == 1) update_componentccBBshash(step);
}

double cellgroup_hpwl(int step) {
  return measure_hpwl(GPHPWLtype == 1 ? hpwl_measure::pins_cellgroups : hpwl_measure::ccnets_cellgroups, step);
}

int cellgroup_b2b(int solver, const spreading_frame&, int step) { return rebuild_B2B_cellgroups(solver, step); }

int cellgroup_hybrid(int solver, int step) { return QP_resetup_hybrid_cellgroups(solver, step); }

void cellgroup_write_back(int solver, const spreading_frame&, int step) {
  components_back(solver);
  // The groups' origins first: the cluster boxes are measured from them.
  set_clusters_origin_from_KW2xy_vectors(solver, step);
  if (enableccBBs == 1) update_componentccBBshash_cellgroups(step);
}

void cellgroup_timing_weights(const spreading_frame&, int step, const slack_thresholds& s) {
  store_componentclusterindexhash_timing_weights(step, s.maximum, s.minimum, s.mean);
}

// The nets of a scope's cells apart from the rest while the scope is spread (mlstep_hpwl_begin).
thread_local bool scopesplit = false;
thread_local hpwl_split split;
// The net lengths kept from one scope's split to the next: between two scopes of a run only the
// cells of the scope before move (a level step moves everything and starts afresh).
thread_local hpwl_split_cache splitcache;

hpwl_measure mlstep_measure() {
  if (totalindexedgroups != 0) return GPHPWLtype == 1 ? hpwl_measure::pins_cellgroups : hpwl_measure::ccnets_cellgroups;
  return GPHPWLtype == 1 ? hpwl_measure::pins : hpwl_measure::ccnets;
}

// The whole design's wirelength: a step moves some objects, the measure stays comparable
// between steps. Within a scope only the nets of its cells are measured again.
double mlstep_hpwl(int step) {
  if (scopesplit) return measure_split_hpwl(split, step);
  return measure_hpwl(mlstep_measure(), step);
}

int mlstep_b2b(int solver, const spreading_frame& f, int step) {
  if (!f.scope) return 0;
  if (useallcliqueedges == 1 && plmlclustersexist[step] == 2)
    return QP_resetup_B2B_mlclusters_cellgroups_all_clique_edges(solver, step, *f.scope);
  return QP_resetup_B2B_mlclusters_cellgroups(solver, step, *f.scope);
}

// The step's rows written back; a fixed cell numbered in the step keeps its place in the run's
// positions too.
bool mlstep_write_points(int solver, const spreading_frame& f, int step) {
  if (!f.scope || solver < 1 || solver > 4) return false;
  const mlscopetables_record& t = *f.scope;
  const uint64_t n = f.objects;
  if (kw2state->KW2xy.size() < 2 * n) return false;
  const double* xy = kw2state->KW2xy.data();
  set_mlclusters_members_origin_from_points(t, step, xy, xy + n);
  if (GPsetclustercomponentsatclustercentreforSTA != 0) {
    const uint64_t first = t.totalindexedcomponentsatmlscope + t.totalindexedmlclustersatmlscope;
    for (uint64_t j = 0; j < t.scopeclusters.size() && first + j < n; ++j)
      set_cluster_members_at_block(t.scopeclusters[j], xy[first + j], xy[n + first + j], step);
  }
  for (const plfixedcomponents_record& fc : plfixedcomponents[step]) {
    if (fc.unconnected == 1) continue;
    const int64_t r = mlstep_component_row(t, fc.component);
    if (r < 0 || uint64_t(r) >= f.components || uint64_t(r) >= t.scopemlcomponenthash.size() ||
        !(t.scopemlcomponenthash[size_t(r)] == fc.component))
      continue;
    kw2state->KW2xy[uint64_t(r)] = fc.x;
    kw2state->KW2xy[n + uint64_t(r)] = fc.y;
  }
  return true;
}

void mlstep_write_back(int solver, const spreading_frame& f, int step) {
  if (!mlstep_write_points(solver, f, step)) return;
  reset_fixed_components_location_using_componentindexhash();
  // No cache refresh here: the rebuild is the loop's only reader of the net boxes and measures
  // each box it reads at the present positions (b2b_mlclusters.h).
}

// A worker of a parallel level puts back only the fixed cells of its own step: the others are
// the dispatcher's, once per level.
void mlstep_worker_write_back(int solver, const spreading_frame& f, int step) {
  if (!mlstep_write_points(solver, f, step)) return;
  if (f.scope) reset_fixed_components_in_mlstep(*f.scope, step);
}

// A worker measures no wirelength: the nets of its cells reach into scopes still moving.
double mlstep_worker_hpwl(int) { return 0; }

// The timed twin always rebuilds over all clique edges, weighted by the step's lists.
int mlstep_timed_b2b(int solver, const spreading_frame& f, int step) {
  if (!f.scope) return 0;
  return plmlclustersexist[step] == 2
             ? QP_resetup_B2B_timing_weights_mlclusters_cellgroups_all_clique_edges(solver, step, *f.scope)
             : QP_resetup_B2B_timing_weights_mlclusters_all_clique_edges(solver, step, *f.scope);
}

void mlstep_timing_weights(const spreading_frame& f, int step, const slack_thresholds& s) {
  // The frame lends the step's record read-only to the kernels; its weight lists are the one
  // part the loop renews.
  if (f.scope)
    store_componentmlindexhash_timing_weights(step, s.maximum, s.minimum, s.mean,
                                              const_cast<mlscopetables_record&>(*f.scope));
}

// The analysis times cells, not clusters: every member stands where its cluster stands.
void mlstep_before_timing(const spreading_frame& f, int step) {
  if (!f.scope) return;
  const int saved = setmlclustercomponentsasplaced;
  setmlclustercomponentsasplaced = 1;
  for (uint64_t m : f.scope->scopemlclusters) {
    if (m >= mlclusters[step].size()) continue;
    const mlclusters_record& r = mlclusters[step][size_t(m)];
    set_mlcluster_members_location_as_parent_location(m, step, r.x, r.y);
  }
  setmlclustercomponentsasplaced = saved;
}

}  // namespace

void mlstep_hpwl_begin(int step) {
  mlstep_hpwl_end();
  // Only a scope's own cells move (its member clusters' and groups' cells included, before an
  // analysis or with a group's cells at its block); a level step measures the whole design.
  if (currentMLGPlevel != -2 || currentMLGPscope < 0 || uint64_t(currentMLGPscope) >= mlclusters[step].size()) {
    splitcache.reset();
    return;
  }
  std::vector<hashref> cells;
  get_mlcluster_cells(uint64_t(currentMLGPscope), cells, step);
  split = split_hpwl(cells, mlstep_measure(), step, &splitcache);
  scopesplit = split.split;
}

void mlstep_hpwl_end() {
  scopesplit = false;
  split = hpwl_split{};
}

const spreading_hooks& mlstep_spreading_hooks() {
  // The timing hooks serve -timing_driven runs (the loop re-times while GPtimingdriven is 1).
  static const spreading_hooks h{mlstep_hpwl,       mlstep_b2b,           nullptr, mlstep_write_back,
                                 mlstep_timing_weights, mlstep_before_timing};
  return h;
}

const spreading_hooks& mlstep_worker_spreading_hooks() {
  static const spreading_hooks h{mlstep_worker_hpwl, mlstep_b2b, nullptr, mlstep_worker_write_back, nullptr, nullptr};
  return h;
}

const spreading_hooks& mlstep_timed_spreading_hooks() {
  static const spreading_hooks h{mlstep_hpwl,       mlstep_timed_b2b,      nullptr, mlstep_write_back,
                                 mlstep_timing_weights, mlstep_before_timing};
  return h;
}

const spreading_hooks& flat_spreading_hooks() {
  static const spreading_hooks h{flat_hpwl, nullptr, nullptr, flat_write_back, nullptr, nullptr, flat_hpwl_job};
  return h;
}

const spreading_hooks& cellgroup_spreading_hooks() {
  static const spreading_hooks h{cellgroup_hpwl, cellgroup_b2b, cellgroup_hybrid, cellgroup_write_back,
                                 cellgroup_timing_weights, nullptr};
  return h;
}
