// Choosing a rows-by-columns organisation and strides for a cluster that has none, for the rows
// and aspect ratio of the core, at the start point of its block; a placer that cannot have one
// stops.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// Writes R, C and both strides into every group of the cluster (its relatives alike, so that a
// later placement of any of them finds the shape). True with the block's width and height; false
// after the chooser's ERROR line, nothing written.
bool choose_cellgroup_organisation(hashref module, uint64_t group, double x, double y, int step, double& width,
                                   double& height);
