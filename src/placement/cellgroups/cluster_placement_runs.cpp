#include "placement/cellgroups/cluster_placement_runs.h"

#include <cstdio>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_optimisation.h"
#include "placement/cellgroups/cluster_phase1.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

phaseI_trial_engine trial_engine = init_PhaseI_placement;

}  // namespace

void print_placement_state_line(int step) {
  printf("Design is in Placement State: ");
  dump_placementstate(step);
  printf(".\n");
}

phaseI_trial_engine set_phaseI_trial_engine(phaseI_trial_engine engine) {
  const phaseI_trial_engine was = trial_engine;
  trial_engine = engine ? engine : init_PhaseI_placement;
  return was;
}

bool run_phaseI_trials(int step, int trials, bool incremental, bool statelines) {
  const int state = placementstate[step];
  const bool snapshot = state != 0;
  if (snapshot) store_temp_placement(step);
  extract_group_connected_components(2, incremental ? 1 : 0, step);
  for (int t = 0; t < trials; ++t) {
    print_info("INFO: Initial Clustered Placement Trial %d\n", t);
    reset_cccomponenthash_placed_flag_grouped_cells(step);
    if (rownum(step) != 0) {
      clear_row_contents(step);
      clear_defrows(step);
    }
    check_placement_site(step);
    if (create_placement_rows(step) != 0) break;
    insert_plblockages_to_rows(step);
    insert_plfixedcomponents_to_rows(step);
    if (trial_engine(step) == 0) {
      if (statelines) print_placement_state_line(step);
      refresh_view();
      clear_temp_placement(step);
      print_info("INFO: Initial Clustered Placement Complete.\n");
      return true;
    }
  }
  if (statelines) print_placement_state_line(step);
  // Every trial failed: the prior placement comes back.
  if (snapshot) {
    load_temp_placement(step);
    placementstate[step] = state;
    print_info("INFO: Reverting to Prior Placement Data.\n");
    clear_temp_placement(step);
    refresh_view();
  }
  return false;
}

uint64_t optimisation_iterations(int step, uint64_t operations) {
  return get_total_cellgroups(step) * get_total_grouped_cells(step) * operations * 10;
}

void build_optimisation_connections(int step, const cluster_optimisation_run& r) {
  const int state = placementstate[step];
  if (state == 3 || state == 4 || r.ignoreGP) {
    extract_group_connected_components(r.intra ? 1 : 2, 1, step);
  } else if (r.pinconnections) {
    if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
    extract_componenthashp_connected_components(CC_GATEOUT, step);
  } else {
    extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  }
}

int optimise_clusters(int step, const cluster_optimisation_run& r) {
  return r.intra ? optimise_intra_cluster_PhaseI_placement(step, r.maxiterations, r.deltaiterations,
                                                           r.initialiterations, r.deltacutoffperc / 100.0,
                                                           double(r.costcutoffperc) / 100.0)
                 : optimise_PhaseI_placement(step, r.maxiterations, r.maxdistancereductionperc, r.maxcompactionperc,
                                             r.deltaiterations, r.initialiterations, r.deltacutoffperc / 100.0,
                                             double(r.costcutoffperc) / 100.0);
}

int optimise_largest_HPWL_nets(int step, uint64_t maxiterations, uint64_t deltaiterations, double deltacutoffperc) {
  extract_componenthashp_connected_components(CC_GATEOUT, step);
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  print_info("INFO: Attempting to run Clustered Placement Optimisation (largest HPWL nets)\n");
  const int result =
      optimise_intra_cluster_PhaseI_placement_largest_HPWL_nets(step, maxiterations, deltaiterations, deltacutoffperc / 100.0);
  print_info("INFO: Clustered Placement Optimisation (largest HPWL nets) Complete.\n");
  clear_componentclusterindexhash();
  clear_level0grouplists();
  return result;
}
