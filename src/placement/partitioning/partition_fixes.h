// The components pinned to mlpartitions by fix files, per flow step: the identities are kept in
// mlpartitionfixedobjects (which the coarsening reads), the pinned mlpartition of each here.
#pragma once

#include <unordered_map>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"
#include "placement/clustering/mlclusters.h"

extern per_flow_step<std::vector<int>> mlpartitionfixedobjectspartitionslists;

// Component -> pinned mlpartition; a component pinned twice keeps its first pin.
std::unordered_map<hashref, int, hashref_hash> fixed_partitions(int fs);
