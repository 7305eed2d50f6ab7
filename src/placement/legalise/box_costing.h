// How the box legalisers weigh positions and orders, one measure for the 2D and the tier forms:
// by displacement; with a displacement or bound weight below 1.0 mixed with the total
// wirelength; in timing-driven mode by the all-pin negative slack. In the last two modes every box
// carries its cells, which stand at their legal positions moved by the box's displacement while
// it is tried, and every order starts again from the same legal positions, wirelength totals and
// timing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/legalise/mrhc_legalisation.h"

// The cells of a numbered cell-group cluster (its level-0 group and every relative) and of a
// multi-level cluster (its components, structural clusters and member clusters, at every depth).
std::vector<hashref> cellgroup_cluster_cells(uint64_t cluster, int fs);
std::vector<hashref> mlcluster_cells(uint64_t m, int fs);

class box_costing {
 public:
  // Reads the modes; in either of them prepares the wirelength measure (weighted mode) and the
  // legal positions of the step.
  explicit box_costing(int fs);
  ~box_costing();
  box_costing(const box_costing&) = delete;
  box_costing& operator=(const box_costing&) = delete;

  // True when positions are costed over the boxes' cells.
  bool over_cells() const { return timing_ || weighted_; }
  bool timing() const { return timing_; }
  bool weighted() const { return weighted_; }
  // Gives the boxes of v their cells (`kind` 1 cell-group clusters, 2 multi-level clusters; or
  // those `cellsof` names for a box id), when positions are costed over cells.
  void carry(mrhc_vectors& v, int kind, const std::function<std::vector<hashref>(uint64_t)>& cellsof = nullptr);

  // The starting best cost, the cost of an order that placed every box with the summed
  // displacement, and whether a cost beats the best (negative slack: larger; else smaller, ties
  // to the earlier order).
  double initial() const;
  double order_cost(double displacement) const;
  bool better(double cost, double best) const;
  // The cost line's label: " (All-Pin Negative Slack)" or " (Weighted Displacement/HPWL cost)".
  const char* label() const;

  // Around every order: the totals remembered before it; after it the legal positions,
  // wirelength measure, totals and timing as they were before it.
  void begin_order();
  void undo_order();
  // The totals the order just run left, for the best.
  void keep_order();
  // After the best corners are written back: the totals of the best order, the legal positions
  // of the carried cells moved with their boxes and, in timing-driven mode, the design re-timed
  // from them (its "DEBUG" line).
  void finish(const mrhc_vectors& v, const std::vector<double>& best, double bestcost);
  // The best order's wirelength lines, in weighted mode only.
  void print_best_wirelength() const;

 private:
  int fs_;
  bool timing_, weighted_;
  int kind_ = 1;
  std::vector<std::vector<hashref>> cells_;  // by box number
  std::vector<hashref> all_;
  double th_ = 0, io_ = 0, keptth_ = 0, keptio_ = 0;
};
