// Pre-placement of the clusters: each cluster placed alone in fresh, empty rows, its y stride
// widened while its relative groups spread too far sideways, its cell spacing inflated while a
// density limit is broken, compacted, and the box its cells then take kept as its pre-placement
// box with its origin fixed by constraints.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// Every cluster (only 0) or the given cluster root alone (only 1). 0 on completion; -1 when no
// site is defined or a cluster cannot be pre-placed.
int auto_PhaseI_preplace_clusters_compute_BBs(int fs, int only, hashref module, uint64_t group);
