// Reshaping a placed cluster keeps one organisation and one pair of strides for all its groups:
// each change is a fit test against the container box and an update of every group below the
// given one. Also the cluster origins from their centroids and the pre-placement boxes.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// 1 when the group and every group below it have exactly R and C.
int check_cluster_RC_organisation_is_valid(hashref module, uint64_t group, int R, int C, int fs);

// Whether the cluster fits its box with new strides (or a new R x C): every group's extent at
// the root's origin x, and the root's row span. Box row and box x are not read.
int check_cluster_xystrides_update(hashref module, uint64_t group, int originy, int boxrow, int rowsinbox,
                                   double originx, double boxx, double boxwidth, double xstride, double Wt, int R,
                                   int C, int ystride, int fs);
void update_cluster_xystrides(hashref module, uint64_t group, int ystride, int fs, double xstride);
int check_cluster_RC_update(hashref module, uint64_t group, int originy, int boxrow, int rowsinbox, double originx,
                            double boxx, double boxwidth, double xstride, double Wt, int R, int C, int ystride, int fs);
void update_cluster_RC(hashref module, uint64_t group, int R, int C, int fs);
// Exchanges members a and b in the group and at the same places in every group below it.
void update_cluster_swap_cells(hashref module, uint64_t group, uint64_t a, uint64_t b, int fs);

// Whether every group fits after the cluster moves from the old origin to the new one.
int check_cluster_origin_update(hashref module, uint64_t group, int oldoriginy, int neworiginy, int boxrow,
                                double oldoriginx, double neworiginx, double boxx, double boxwidth, double xstride,
                                double Wt, int rowsinbox, int R, int C, int ystride, int fs);
// Level-0 groups take the new origin, the others shift by the same offset.
void update_cluster_origin(hashref module, uint64_t group, int oldoriginy, int neworiginy, int boxrow,
                           double oldoriginx, double neworiginx, double boxx, double boxwidth, double xstride,
                           double Wt, int rowsinbox, int R, int C, int ystride, int fs);

// Every numbered cluster root's origin from its centroid, kept in the core; its cells unplaced.
void set_clusters_origin_from_cluster_tree_centroid(int fs);

// A zeroed pre-placement box for every group of every placeable module; an ERROR when a module
// has them already.
void init_module_cellgroups_preplacementBBs(int fs);
