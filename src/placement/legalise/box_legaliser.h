// Box legalisation: a cell-group cluster (a level-0 group with its descendants) or a multi-level
// cluster is moved as one rigid box, a multi-row-height object of the row legaliser, and the
// legal corner is written back as the cluster's origin. Cell-group boxes are legalised per
// physical container, each container taking only the clusters whose module it holds;
// multi-level cluster boxes over the core.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/mrhc_legalisation.h"

// The regions the cell-group boxes are legalised in: the core of a flat floorplan, else every
// physical container (`module` then names it) with its box.
struct box_region {
  hashref module;
  bool container = false;
  std::string name;
  legal_region region;
};
std::vector<box_region> cellgroup_box_regions(int fs);

// Cell-group boxes. The clusters must be numbered (componentclusterindexhash); box i stands for
// box id v.boxes[i]: the ids below `clusters` are cluster numbers (the level-0 group's array),
// the others relative groups with boxes of their own, id `clusters` + j being group
// relatives[j].second of cluster relatives[j].first. `halo` holds the margins each box was
// widened by, by id (x margins of every id, then y margins). `stacked` lists the relatives laid
// into their cluster's box: group `group` of cluster `cluster` `dx` right of the array's origin
// x, `rows` rows above its origin row.
struct stacked_relative {
  uint64_t cluster = 0, group = 0;
  int rows = 0;
  double dx = 0;
};
struct cluster_boxes {
  mrhc_vectors v;
  std::vector<double> halo;
  uint64_t clusters = 0;
  std::vector<std::pair<uint64_t, uint64_t>> relatives;
  std::vector<stacked_relative> stacked;
};
// The boxes of the clusters whose module lies in `region` (its array or pre-placement box on
// the site grid, widened by the halos and then, with halos on, pulled inside the core); the
// number of boxes. With `relativeboxes`, and no pre-placement boxes, every placed relative group
// (R and C set) has a box of its own at its array: Phase I puts relatives rows and sites away
// from their level-0 group, so a legal arrangement of the level-0 arrays alone leaves relatives
// on other clusters' arrays. After a global clustered placement, which costs a cluster's cells
// at its block, the relatives are laid into their cluster's box instead (`stacked`), unless the
// box would grow taller than the region, or `stack` is false; then theirs start at the
// cluster's corner.
uint64_t create_cluster_vectors_XY_and_WH(int fs, const box_region& region, cluster_boxes& b,
                                          bool relativeboxes = false, bool stack = true);
// Each box's legal corner (XY laid out like the box positions) back as its group's origin; the
// member cells stay where they are.
void set_clusters_origin_from_clusterXY_vectors(int fs, const cluster_boxes& b, const std::vector<double>& XY);
// The name of the level-0 group of a numbered cluster; of the group a box id stands for.
std::string cluster_name(uint64_t cluster, int fs);
std::string cluster_box_name(const cluster_boxes& b, uint64_t id, int fs);
// The cells a box id carries: a relative group's members; a cluster's cells but for those of its
// relatives with boxes of their own.
std::vector<hashref> cluster_box_cells(const cluster_boxes& b, uint64_t id, int fs);

// The multi-level clusters the box legalisers work on: the top of the hierarchy, every cluster
// that is in no other (their members follow them).
std::vector<uint64_t> box_scope_mlclusters(int fs);
// The box of a multi-level cluster: with the allowed overlap its size shrunk by the overlap
// fractions and centred on the cluster, rounded up to whole sites and rows.
void mlcluster_box(uint64_t m, int fs, double& x, double& y, double& w, double& h);
// The boxes of the listed clusters that have members (v.boxes: cluster indices).
uint64_t create_mlcluster_vectors_XY_and_WH(int fs, const std::vector<uint64_t>& list, mrhc_vectors& v);
// Each box's legal corner back as its cluster's origin; the members (components, structural
// clusters and member clusters, at every depth) move by the cluster's own displacement.
void set_mlclusters_origin_from_mlclusterXY_vectors(int fs, const mrhc_vectors& v, const std::vector<double>& XY);
// Moves a cluster's members by (dx, dy), recursively; the cluster's own origin stays.
void move_mlcluster_members(uint64_t m, double dx, double dy, int fs);
// Moves each listed cluster with members (and its members) inside the area; one wider or taller
// than the area stays where it is, with its WARNING line.
void move_mlclusters_within_specified_area(const std::vector<uint64_t>& list, int fs, double xl, double yl, double xh,
                                           double yh);

// Sorts box vectors by x (sort type 0) or by area (1); other values leave them as they are.
void sort_box_vectors(mrhc_vectors& v, int sorttype);

// The order a box legaliser kept (0: none; 1 increasing, 2 decreasing, 3 centre-outwards), the
// summed displacement of its boxes and its cost by the legaliser's measure.
struct box_order_choice {
  int order = 0;
  double displacement = 0;
  double cost = 0;
};

class box_costing;

// The boxes of every region, the level-0 groups' and the placed relatives', in the selected
// orders (0 all, 1 increasing, 2 decreasing, 3 centre-outwards), the cheapest written back as
// group origins, the unplaced relatives following their level-0 group, and the constraints
// frozen. False when a region with boxes kept no order (its groups stay as they were).
bool legalise_clusters_2D(int fs, int order);
// The container walk behind every form of group-box legalisation: `run` legalises one region's
// boxes (relative groups with boxes of their own with `relativeboxes`) in the selected orders
// and returns its choice, the best corners in `best`; the walk writes the origins back, the
// relatives without boxes following their level-0 group, and reports. With `totals` (the
// one-step forms) it also reports the best wirelength of a weighted run and closes with the
// summed cost and the total wirelength.
using cluster_box_runner = std::function<box_order_choice(const box_region& region, cluster_boxes& b,
                                                          std::vector<double>& best)>;
bool legalise_cluster_boxes(int fs, const cluster_box_runner& run, const box_costing* totals,
                            bool relativeboxes = false);
// The scope's multi-level cluster boxes over the core (`list`: the clusters a placement step
// numbered; null: the top of the hierarchy); false when no order placed them all (the clusters
// then stay as they were).
bool legalise_mlclusters_2D(int fs, int order, const std::vector<uint64_t>* list = nullptr);
// The walk behind every form of multi-level box legalisation over the core: `run` legalises the
// scope's boxes in the selected orders and returns its choice, the best corners in `best`; the
// walk writes the origins back, then `written` (may be empty) adds its form's own work, and
// reports, with `totals` as for the group boxes. `list` names the clusters to legalise (null: the
// top of the hierarchy).
using mlcluster_box_runner =
    std::function<box_order_choice(const legal_region& g, const mrhc_vectors& v, std::vector<double>& best)>;
bool legalise_mlcluster_boxes(int fs, const char* startline, const mlcluster_box_runner& run,
                              const std::function<void(const mrhc_vectors&, const std::vector<uint64_t>&)>& written,
                              const box_costing* totals, const std::vector<uint64_t>* list = nullptr);

// The direct member clusters of cluster `m` that have a box (positive area).
std::vector<uint64_t> mlcluster_immediate_members(uint64_t m, int fs);
// The rows and sites wholly inside cluster m's box: boxes legalised there end inside it.
legal_region mlcluster_region(uint64_t m, int fs);
// The direct member clusters of `m` legalised inside m's box in the selected orders, the cheapest
// written back (their members following by their own moves) and any left outside pulled in.
// True when they were legalised or there were none; false when no order placed them all (they
// then stay as they were).
bool legalise_mlcluster_mlclusters_members_2D(uint64_t m, int fs, int order);
