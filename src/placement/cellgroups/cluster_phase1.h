// The first (Phase I) placement of the cell groups: every group laid out as a rigid array in its
// module's box, cluster roots by a randomised search for the fewest overlaps with other clusters,
// relative groups with their cluster's shape near their parent or the cluster's centroid.
#pragma once

#include <cstdint>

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
// The point a cluster's relative groups are placed around: the mean centre of the first members
// of the cluster's groups placed so far (a group not yet placed stands nowhere: on a fresh load
// at the origin, which would pull its relatives towards the core's corner); with none placed,
// the centre of the root's own block. Returns the number of placed groups counted.
uint64_t phase1_cluster_centroid(hashref module, uint64_t root, const phase1_box& box, double& x, double& y, int fs);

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
