// Where a cell-group cluster (a level-0 group with its relatives, placed as one rigid array)
// stands while the placers treat it as one object: its width and height, the point of its
// snapped lower-left corner (or centre), and its cells.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The widths of the numbered clusters (cluster number order) followed by their heights; empty
// while no run holds it.
extern std::vector<double> sclusterWH;

// Fills `out` (which must be empty) with 2 x totalindexedgroups values for the numbered
// clusters: the pre-placement box sizes when they exist, else C columns of the group's widest
// cell with the stride gaps of the cluster's widest cell, by R rows of the stride. 0, or -1
// after its ERROR line.
int get_clusters_WH(std::vector<double>& out, int fs);
// The widest member cell width of a group (a member replacing the width when the width is below
// the member's width plus the row spacing); the tallest member and the member count go out.
double get_group_maxcellwidth_maxcellheight_and_size(uint64_t group, hashref module, double& maxheight,
                                                     uint64_t& members, int fs);
// Looks up the frame of every level-0 group's module ahead of a parallel level, whose workers
// then only read the looked-up frames.
void prepare_cellgroup_frames(int fs);
// The row index a group's first row lies in: the module's (or its physical container's) row
// plus the group's row offset, held to the rows of the step.
int64_t cellgroup_cluster_row(uint64_t cluster, int fs);
// The point of numbered cluster k: its corner snapped to the site grid and onto its row, plus
// half its size (from `clusterWH`) with placementlocationreference 1.
void cellgroup_cluster_point(uint64_t cluster, const std::vector<double>& clusterWH, int fs, double& x, double& y);
// Writes a numbered cluster's corner back into its level-0 group, in the frame the point reads
// (site columns from the module's x, rows above the module's row).
void set_cellgroup_cluster_corner(uint64_t cluster, int fs, double x, double y);
// What a group's array covers, the group being one of numbered cluster k's module: its width,
// C - 1 x strides and its widest member (the block of get_clusters_WH, measured with the
// cluster's widest cell, is narrower for a group of narrower cells), and its height, R rows of
// its y stride (at least one row); its corner snapped to the site grid and onto its row as the
// cluster point is; and that corner written back as the group's origin.
void cellgroup_block_WH(uint64_t cluster, uint64_t group, int fs, double& w, double& h);
void cellgroup_block_corner(uint64_t cluster, uint64_t group, int fs, double& x, double& y);
void set_cellgroup_block_corner(uint64_t cluster, uint64_t group, int fs, double x, double y);
// A relative group laid into its cluster's array: `dx` right of the array's origin x, `rows`
// rows above its origin row.
struct relative_slot {
  uint64_t group = 0;
  int rows = 0;
  double dx = 0;
};
// The organised relatives (R and C set) of numbered cluster k, whose level-0 group is g, laid
// into the cluster's array. A slot is one row offset of the y stride s's band, in the array
// itself or in a whole array of R x s rows above it; each relative (in walk order) takes the
// first slot, nearest the array first, where its members fit abreast of those already there
// within the x stride (the stride the placement chose leaves room for one member of every group
// beside the widest), and where its rows stay in the band. The groups share R, C and strides, so
// no two members meet. `width` and `height` come in as the array's block and go out as the
// extent of them all; false (nothing written) when a relative is organised otherwise.
bool stack_cluster_relatives(uint64_t k, uint64_t g, int fs, std::vector<relative_slot>& slots, double& width,
                             double& height);
// Every member of every numbered cluster where the cluster's block stands (position_group): the
// level-0 group on its array, the relatives laid into the array beside it
// (stack_cluster_relatives), or, where they cannot be, on the array's own places; the whole
// arrangement centred on the array at the group's origin and held inside the core. A clustered
// global placement places the blocks alone; this gives their cells the places the blocks stand
// for, so that every cell of the design has a position. The groups' records are not changed.
void position_cluster_members_at_blocks(int fs);
// get_cluster_cellgroups as a list of its own.
std::vector<uint64_t> get_cluster_groups(uint64_t group, hashref module, int fs);
// Every cell of the group and, recursively, of its relatives.
void get_cluster_cells(uint64_t group, hashref module, std::vector<hashref>& out, int fs);
