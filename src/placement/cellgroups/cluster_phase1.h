// The first (Phase I) placement of the cell groups: every group laid out as a rigid array in its
// module's box, cluster roots by a randomised search for the fewest overlaps with other clusters,
// relative groups with their cluster's shape near their parent or the cluster's centroid.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"

extern int maxgroupxstrideperc;  // random spread: x stride below this percentage of a column (50)
extern int maxgroupystrideperc;  // random spread: spare rows used for the y stride (20)
extern int minimumystride;       // added to every derived y stride (0)

// The box a module's groups are placed in: its physical container's floorplan rectangle (or its
// own) on the site grid, and the aspect ratio handed to the organisation chooser.
struct phase1_box {
  double x = 0, width = 0, height = 0;
  int row = 0, rows = 0;
  double aspectratio = 1;
};
phase1_box get_phase1_module_box(hashref module, int fs);
// What C columns of an array span: C - 1 strides and the widest member in the last column.
double phase1_array_width(int C, double stride, double widest);
// Whether an array whose right edge is `right` (from the box's left side) ends inside a box
// `width` wide (site width sw): sums of snapped origins and strides miss the box's edge by a
// rounding error, and an array flush with it (a cluster the box legaliser laid against the
// core's side) fits.
bool phase1_array_ends_inside(double right, double width, double sw);
// The point a cluster's relative groups are placed around: the mean centre of the first members
// of the cluster's groups placed so far (a group not yet placed stands nowhere: on a fresh load
// at the origin, which would pull its relatives towards the core's corner); with none placed,
// the centre of the root's own block. Returns the number of placed groups counted.
uint64_t phase1_cluster_centroid(hashref module, uint64_t root, const phase1_box& box, double& x, double& y, int fs);

// The order of a cluster's bit slices (slice i: member i of every group of the cluster) on an
// R x C array whose place j stands at (x0 + (j mod C) x xstride, y0 + (j div C) x ypitch): slice
// order[j] goes to place j. Each slice wants to stand at (wantx, wanty) with weight `weight` (0:
// anywhere). The slices are dealt into array rows by their wanted y and each row by their wanted
// x; that order is returned when it costs less (weighted Manhattan distance) than the given one,
// else the given one (0, 1, ...).
std::vector<uint32_t> order_cluster_slices(int R, int C, double x0, double y0, double xstride, double ypitch,
                                           const std::vector<double>& wantx, const std::vector<double>& wanty,
                                           const std::vector<double>& weight);
// After a global placement, each cluster's bit slices are put in the order that brings them
// nearest the ungrouped cells they are wired to (see order_cluster_slices), the same order in
// every group of the cluster. The groups' member lists change; `undo` gets what puts them back.
struct slice_order_undo {
  std::vector<std::pair<hashref, std::pair<uint64_t, std::vector<hashref>>>> groups;
  void restore(int fs) const;
};
void order_clusters_slices_by_connections(int fs, slice_order_undo& undo);

// One group (both variants: 0 random spread, else member cluster centroid). 0 placed, -1 not.
int init_plmodule_PhaseI_placement_group(hashref module, int sort, int distance, const phase1_box& box,
                                         uint64_t count, uint64_t position, uint64_t group, int allmodules, int keep,
                                         int fs);
int init_plmodule_PhaseI_placement_mcluster_centroid_group(hashref module, int sort, int distance,
                                                           const phase1_box& box, uint64_t count, uint64_t position,
                                                           uint64_t group, int allmodules, int keep, int fs);
// The group and, depth first, every relative group: 1 when all were placed, 0 at the first failure.
int init_place_cluster(hashref module, const phase1_box& box, uint64_t group, uint64_t count, int keep, int fs);

int init_plmodule_PhaseI_placement(hashref module, int sort, int distance, int fs);
int init_plmodule_cluster_PhaseI_placement(hashref module, int fs);
int init_total_sort_cellgroups_PhaseI_placement(int distance, int fs);
// Every group of the step, in the order initialplacementtotalsort names. 0, or -1 on any failure.
int init_PhaseI_placement(int fs);
