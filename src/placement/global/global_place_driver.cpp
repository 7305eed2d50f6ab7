#include "placement/global/global_place_driver.h"

#include <time.h>

#include "netlist/tables/design_tables.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/loop_parameters.h"
#include "netlist/design/placement_state.h"
#include "placement/global/spreading_hooks.h"
#include "placement/global/spreading_loop.h"
#include "placement/global/spreading_setup.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/netmetrics/wirelength_cellgroups.h"
#include "placement/placement_threads.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_cellgroups.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/kw2_solve.h"
#include "placement/solvers/qp_solve.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "placement/run_clock.h"

namespace {

constexpr int PHASE_GP_FLAT = 9;
constexpr int PHASE_GP_CLUSTERED = 12;

// The spreading's matrices, sizes and solution and the solver's systems of a run.
void clear_run_systems(int solver) {
  clear_KW2matrices();
  clear_KW2wh_vector();
  clear_KW2solution();
  clear_QPmatrices(solver);
  clear_QPmerge_scratch();
  clear_QPBvectors(solver);
}

// Every path out of a run leaves nothing of it behind: no half-set run values for the next
// set-up to keep, no vectors or factorisations, the state and the display list as before.
int fail_run(const placement_run_objects& o, int solver, int savedstate, int step) {
  KW2_reset_globals();
  o.release();
  clear_run_systems(solver);
  clear_QPsolution(solver);
  clear_QPwh_vector();
  placementstate[step] = savedstate;
  GPtimingdriven = 0;
  GPsizedmatrix = 0;
  enablesorteddrawbuffer = 1;
  refresh_view();
  refresh_progress_graphs();
  return 0;
}

int rebuild_b2b(int solver, b2b_builder builder, int step) {
  if (builder) return builder(solver, 0, 0, 0, 0, step);
  if (GPsizedmatrix == 1) return QP_sized_matrix_resetup_B2B(solver, 0, 0, 0, 0, step);
  return useallcliqueedges == 1 ? QP_resetup_B2B_all_clique_edges(solver, 0, 0, 0, 0, step)
                                : QP_resetup_B2B(solver, 0, 0, 0, 0, step);
}

void pin_level_components(int step) {
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
  extract_componenthashp_connected_components(CC_GATEOUT, step);
}

void write_solution(const placement_run_objects& o, int solver, int step) {
  o.from_solution(solver);
  reset_fixed_components_location_using_componentindexhash();
  if (enableccBBs == 1) o.refresh_boxes(step);
}

// An incremental run starts where the components stand; the placed flags the CC table lost
// when it was prepared come back with them, or every measure of the run would skip them.
bool start_from_present_positions(const placement_run_objects& o, int solver, int step) {
  init_QPwh_vector(solver, step);
  o.to_solution(solver);
  write_solution(o, solver, step);
  return true;
}

// The initial systems and their solution (or the present positions when incremental).
bool initial_placement(const placement_run_objects& o, int solver, int incremental, const flat_run_choice& choice,
                       int step) {
  if (qpnetmodel == NETMODEL_P2P || qpnetmodel == NETMODEL_CLIQUE) {
    const int built = qpnetmodel == NETMODEL_P2P ? o.p2p(solver, step) : o.clique(solver, step);
    if (!built || !remove_QPmatrices_duplicates(solver)) return false;
    if (incremental) return start_from_present_positions(o, solver, step);
    const double start = wall_clock();
    if (!o.solve(solver, step)) return false;
    print_times(start, wall_clock());
    o.from_solution(solver);
    reset_fixed_components_location_using_componentindexhash();
    if (enableccBBs == 1 && gpnetmodel == NETMODEL_B2B) {
      extract_componenthash_connected_components(CC_GATEOUT, 1, step);
      o.refresh_boxes(step);
    }
    if (uiqpiterationinterval != 0) refresh_view();
    return true;
  }
  if (incremental) {
    if (!o.number(solver, step) || !rebuild_b2b(solver, choice.incremental, step)) return false;
    return start_from_present_positions(o, solver, step);
  }
  if (GPHPWLtype == 1) pin_level_components(step);
  if (!o.number(solver, step)) return false;
  init_QPwh_vector(solver, step);
  o.at_core_centre();
  if (enableccBBs == 1) o.refresh_boxes(step);
  clear_QPwh_vector();
  const double start = wall_clock();
  uint64_t i = 0;
  for (; i < uint64_t(qpb2biterations > 0 ? qpb2biterations : 0); ++i) {
    print_plain("DEBUG: B2B QP Iteration %lu, HPWL = %.3f\n", (unsigned long)i, o.hpwl(step));
    if (!rebuild_b2b(solver, choice.rounds, step) || !remove_QPmatrices_duplicates(solver)) return false;
    clear_QPsolution(solver);
    if (!o.solve(solver, step)) return false;
    write_solution(o, solver, step);
    if (uiqpiterationinterval != 0 && i % uint64_t(uiqpiterationinterval) == 0) refresh_view();
  }
  print_plain("DEBUG: End of B2B QP Iteration %lu, HPWL = %.3f\n", (unsigned long)i, o.hpwl(step));
  print_times(start, wall_clock());
  // The spreading set-up starts from the solution vectors: the last round's positions.
  if (qpsystems->QPx_cs.empty()) {
    init_QPwh_vector(solver, step);
    o.to_solution(solver);
  }
  return true;
}

double flat_hpwl(int step) {
  return GPHPWLtype != 0 ? compute_placement_connections_cost_HPWL(step)
                         : compute_placement_connections_cost_CCs_HPWL(step);
}

double cellgroup_hpwl(int step) {
  return GPHPWLtype != 0 ? compute_placement_connections_cost_HPWL_cellgroups(step)
                         : compute_placement_connections_cost_CCs_HPWL_cellgroups(step);
}

void release_flat() { clear_componentindexhash(); }

void release_cellgroups() {
  clear_componentindexhash();
  clear_componentclusterindexhash();
  clear_level0grouplists();
  clear_componentclusterindexhash_timing_weights();
  // The sizes belong to this run's numbering.
  std::vector<double>().swap(sclusterWH);
  totalindexedgroups = 0;
}

void finish_cellgroups(int solver, int step) {
  set_clusters_origin_from_KW2xy_vectors(solver, step);
  if (enableccBBs == 1) update_componentccBBshash_cellgroups(step);
  // Descendant groups follow their level-0 group; the arrangement is then frozen for the steps
  // that follow (legalisation keeps it) and the origins saved for restoring.
  shift_clusters_relative_groups_origins(step);
  set_clusters_constraints_as_cluster_parameters(step);
  save_clusters_origins(step);
  // The run moved the blocks alone: their cells take the places the blocks stand for, so that the
  // placement it leaves has every cell at a position (a later Phase I lays them out afresh).
  position_cluster_members_at_blocks(step);
}

int number_flat(int solver, int step) { return QP_setup_globals_only(solver, step); }
int clique_flat(int solver, int step) { return QP_setup_clique_weights(solver, 0, 0, 0, 0, step); }
int clique_cellgroups(int solver, int step) { return QP_setup_clique_weights_cellgroups(solver, 0, 0, 0, 0, step); }

}  // namespace

const placement_run_objects& flat_run_objects() {
  static const placement_run_objects o{number_flat,
                                       QP_setup,
                                       clique_flat,
                                       QP_solve,
                                       set_components_location_as_core_area_centre_for_B2B_using_componentindexhash,
                                       set_components_location_from_QPx_QPy_vectors_using_componentindexhash,
                                       set_QPx_QPy_vectors_from_components_clusters_location_using_componentindexhash,
                                       update_componentccBBshash,
                                       flat_hpwl,
                                       flat_spreading_hooks,
                                       release_flat,
                                       nullptr,
                                       PHASE_GP_FLAT,
                                       "INFO: Global QP-based, minimum WL, minimum Overlap Analytical Placer "
                                       "Optimisation Complete.\n"};
  return o;
}

const placement_run_objects& cellgroup_run_objects() {
  static const placement_run_objects o{QP_setup_globals_only_cellgroups,
                                       QP_setup_cellgroups,
                                       clique_cellgroups,
                                       QP_solve_cellgroups,
                                       set_components_clusters_location_as_core_area_centre,
                                       set_components_clusters_location_from_QPx_QPy_vectors,
                                       set_QPx_QPy_vectors_from_components_clusters_location,
                                       update_componentccBBshash_cellgroups,
                                       cellgroup_hpwl,
                                       cellgroup_spreading_hooks,
                                       release_cellgroups,
                                       finish_cellgroups,
                                       PHASE_GP_CLUSTERED,
                                       "INFO: Global Clustered, QP-based, minimum WL, minimum Overlap Analytical "
                                       "Placer Optimisation Complete.\n"};
  return o;
}

int global_place_top(int solver, int gradient, uint64_t iterations, int qc, int mc, int weighting, int terminator,
                     int incremental, int sizedmatrix, int timingdriven, int step) {
  GPsizedmatrix = sizedmatrix == 1 ? 1 : 0;
  flat_run_choice choice;
  choice.timing = timingdriven == 1 ? 1 : 0;
  return global_place_flat_run(choice, solver, gradient, iterations, qc, mc, weighting, terminator, incremental,
                               step);
}

int global_place_flat_run(const flat_run_choice& choice, int solver, int gradient, uint64_t iterations, int qc,
                          int mc, int weighting, int terminator, int incremental, int step) {
  const placement_run_objects& o = choice.objects ? *choice.objects : flat_run_objects();
  // The rounds' and passes' loops over boxes, stamps and net lengths pay for a thread at a few
  // thousand records.
  const placement_loop_grain grain(kSpreadingRecordsPerLoopThread);
  const int savedstate = placementstate[step];
  // Another run's factorisation belongs to systems of another order.
  clear_KW2_factorisations();
  prepare_placement_rows_and_ccs(qpnetmodel == NETMODEL_P2P ? CC_ALL : CC_GATEOUT, step);
  if (choice.threadsline) print_plain("DEBUG: Maximum Number of Threads: %d\n", maxthreads);
  if (choice.timing == 2) GPtimingdriven = 1;
  enablesorteddrawbuffer = 0;
  if (!initial_placement(o, solver, incremental, choice, step)) return fail_run(o, solver, savedstate, step);
  clear_QPwh_vector();
  if (!KW2_setup(weighting, solver, gradient, step)) return fail_run(o, solver, savedstate, step);
  densitybinsx = kw2state->KW2binsx;
  densitybinsy = kw2state->KW2binsy;
  clear_QPsolution(solver);
  const double start = wall_clock();
  if (GPHPWLtype == 1) pin_level_components(step);
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  if (choice.timing == 1) GPtimingdriven = 1;
  // The loop's analyses time the placement it makes: without a placement state the timing would
  // leave the net lengths out, and every analysis would give the weights of the netlist alone.
  if (choice.timing != 0) placementstate[step] = 2;
  const spreading_hooks& h = o.loop_hooks();
  const spreading_frame frame = core_spreading_frame(step);
  int done = 0;
  if (choice.loop)
    done = choice.loop(solver, gradient, iterations, weighting, qc, mc, terminator, 0, 0, 0, 0, step);
  else if (choice.lean)
    done = KW2_lean_loop_hooked(h, frame, choice.leankind, solver, gradient, iterations, qc, mc, terminator, step);
  else
    done = KW2_optimise_placement_hooked(h, frame, solver, gradient, iterations, weighting, qc, mc, terminator,
                                         step);
  densitybinsx = kw2state->KW2binsx;
  densitybinsy = kw2state->KW2binsy;
  clear_KW2_factorisations();
  if (!done) return fail_run(o, solver, savedstate, step);
  print_times(start, wall_clock());
  set_components_location_from_KW2xy_vectors_using_componentindexhash(solver);
  reset_fixed_components_location_using_componentindexhash();
  if (o.finish)
    o.finish(solver, step);
  else if (enableccBBs == 1)
    o.refresh_boxes(step);
  enablesorteddrawbuffer = 1;
  refresh_view();
  // The graphs show the whole run, whatever the pacing of the loop's refreshes left out.
  refresh_progress_graphs();
  KW2_reset_globals();
  o.release();
  GPsizedmatrix = 0;
  GPtimingdriven = 0;
  clear_run_systems(solver);
  placementstate[step] = o.phase;
  print_info("%s", o.complete);
  return 1;
}
