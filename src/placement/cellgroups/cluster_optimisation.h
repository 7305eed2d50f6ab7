// The optimisers of a Phase I clustered placement: random moves of the placed clusters drawn from
// intervals that grow with the cost reduction each kind of move earned, worse moves kept while a
// temperature lasts, the best placement put back at the end; and a greedy walk over the nets of
// largest HPWL that swaps bit positions toward each net's centroid. Each returns 0 when the
// final cost differs from the initial one (the placement state then advances 3 to 4, 5 to 6),
// else -1.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The cost the adaptive optimisers judge a placement by (into placementcost): the flyline cost,
// or in a state with global placement and HPWL cost type the HPWL of HPWLtype.
double evaluate_cluster_placement_cost(int fs);

int optimise_PhaseI_placement(int fs, uint64_t maxiterations, int maxdistancereductionperc, int maxcompactionperc,
                              uint64_t deltaiterations, int initialiterations, double deltacutoff,
                              double costcutoff);
int optimise_intra_cluster_PhaseI_placement(int fs, uint64_t maxiterations, uint64_t deltaiterations,
                                            int initialiterations, double deltacutoff, double costcutoff);
// Needs the pin-level CC tables, the port pin table, placed ports and the cluster numbering.
int optimise_intra_cluster_PhaseI_placement_largest_HPWL_nets(int fs, uint64_t maxiterations,
                                                              uint64_t deltaiterations, double deltacutoff);

// The components that a swap of members a and b of the cluster moves: the two members of the
// group and of every group below it, each once.
void get_swap_two_cluster_cells_incremental_components(uint64_t group, hashref module, uint64_t a, uint64_t b,
                                                       std::vector<hashref>& out, int fs);
