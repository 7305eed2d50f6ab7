// Multi-net growth of one coarsening level: a net whose own candidates are used up goes on with
// the output nets of the cluster its driver joined ("additional nets"), best first.
#pragma once

struct coarsening_state;

// Grows level s.L; the clusters made (0: none).
int grow_mlclusters_multinet(coarsening_state& s);

// The per-net state lives for one build: freed when the build ends.
void clear_mlclusters_multinet_state();
