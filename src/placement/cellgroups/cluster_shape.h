// The shape a placed cluster group takes: R rows by C columns of its members, x stride apart
// and y stride rows apart. The placers choose it here before they place or size a cluster.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// R x C for n members at an aspect ratio (columns per row), or the one-column / one-row
// organisation that specialRCconfiguration asks for. 1 on success (2 for one row), 0 after the
// "R Violation" line; R and C are written in every case.
int get_optimal_RC(uint64_t n, int& R, int& C, double aspectratio);

// R, C and both strides for a group at an aspect ratio within K available rows and an available
// width, at origin (originx, originy: a y coordinate); the right edge and the top row of the
// block go out. 1 when chosen, 0 when no organisation was found (R and C still written).
int get_cluster_xystrides_RC_width_height_for_AR(hashref module, uint64_t group, int K, double& xstride,
                                                 int& ystride, double aspectratio, double s0,
                                                 double availablewidth, double originx, double originy, int& R,
                                                 int& C, double& rightedge, int& toprow, int fs);

