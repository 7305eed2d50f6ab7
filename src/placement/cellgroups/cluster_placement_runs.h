// The clustered placement runs shared by the console commands and the window's dialogs: the
// trials of the initial (Phase I) placement with their way back, and the optimisers with the
// connection data each needs. Callers test their own preconditions first.
#pragma once

#include <cstdint>

// What one trial of the Phase I placement runs (init_PhaseI_placement, 0 on success); returns
// the engine set before. Tests put one in that fails.
using phaseI_trial_engine = int (*)(int step);
phaseI_trial_engine set_phaseI_trial_engine(phaseI_trial_engine engine);

// Up to `trials` Phase I placements on the step, from the state `state` it was in before the
// run; the first success stops. When every trial failed a prior placement (state not 0) comes
// back with its state. `statelines` prints the placement state after the trials, as the
// console command does. True on success.
bool run_phaseI_trials(int step, int trials, bool incremental, bool statelines);

// "Design is in Placement State: <state>." on a plain line, as the cluster commands report it.
void print_placement_state_line(int step);

// Groups x grouped cells x operations x 10: the iterations of an optimisation given none.
uint64_t optimisation_iterations(int step, uint64_t operations);

struct cluster_optimisation_run {
  bool intra = false;     // intra-group connections only, else all groups
  bool ignoreGP = false;  // group connections although the state holds a global placement
  // After a global placement: the pin-level (net-based HPWL) connections, else the
  // component connections.
  bool pinconnections = false;
  uint64_t maxiterations = 0;
  int maxdistancereductionperc = 50, maxcompactionperc = 30;
  uint64_t deltaiterations = 20;
  int initialiterations = 10;
  double deltacutoffperc = 2.0;
  int costcutoffperc = 200;
};
// The connection data the run works on, for the step's placement state.
void build_optimisation_connections(int step, const cluster_optimisation_run& run);
// The optimiser itself; 0 when it improved the placement.
int optimise_clusters(int step, const cluster_optimisation_run& run);
// The optimisation of the largest-HPWL nets: pin connections, the group numbering, the engine
// with its INFO lines, the numbering freed. 0 when it improved the placement.
int optimise_largest_HPWL_nets(int step, uint64_t maxiterations, uint64_t deltaiterations, double deltacutoffperc);
