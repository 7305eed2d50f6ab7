// Half-perimeter wirelength while cell-group clusters are placed as single objects: a component
// that is not placed yet but belongs to a cluster stands at its cluster's point.
#pragma once

#include "placement/netmetrics/wirelength.h"

// THPWL over the CC nets / the pin-level nets with cluster points; both set THPWL and IOHPWL and
// print them. 0 after the ERROR line when the clusters are not numbered.
double compute_placement_connections_cost_CCs_HPWL_cellgroups(int step);
double compute_placement_connections_cost_HPWL_cellgroups(int step);
// Their per-net terms (pins: the pin-level nets); false after the ERROR line when the clusters are
// not numbered.
bool cellgroup_hpwl_terms(bool pins, int step, hpwl_terms& out);
