#include "placement/legalise/box_costing.h"

#include <algorithm>
#include <cfloat>

#include "netlist/design/placement_positions.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlclusters.h"
#include "placement/legalise/legal_positions.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/legalisation_timing.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

bool less_ref(hashref a, hashref b) { return a.bucket != b.bucket ? a.bucket < b.bucket : a.slot < b.slot; }

// Sorted, each cell once (a cell listed by two members moves once).
void unique_cells(std::vector<hashref>& cells) {
  std::sort(cells.begin(), cells.end(), less_ref);
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

}  // namespace

std::vector<hashref> cellgroup_cluster_cells(uint64_t k, int fs) {
  std::vector<hashref> out;
  if (k >= level0cellgrouplist.size() || k >= level0pmhashlist.size() || k >= level0pmhashdepthlist.size())
    return out;
  get_cluster_cells(level0cellgrouplist[k], hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}, out, fs);
  unique_cells(out);
  return out;
}

std::vector<hashref> mlcluster_cells(uint64_t m, int fs) {
  const auto& all = mlclusters[fs];
  std::vector<hashref> out;
  std::vector<char> seen(all.size(), 0);
  std::vector<uint64_t> stack{m};
  while (!stack.empty()) {
    const uint64_t k = stack.back();
    stack.pop_back();
    if (k >= all.size() || seen[k]) continue;
    seen[k] = 1;
    for (const hashref c : all[k].component_members())
      if (design[fs].components.valid(c)) out.push_back(c);
    for (const auto& g : all[k].group_members()) get_cluster_cells(g.group, g.module, out, fs);
    for (const uint64_t s : all[k].mlcluster_members()) stack.push_back(s);
  }
  unique_cells(out);
  return out;
}

box_costing::box_costing(int fs)
    : fs_(fs), timing_(lgtimingdrivenmodeflag != 0), weighted_(legalisation_weighted_mode()) {
  if (over_cells()) start_legalisation_run(fs, weighted_);
}

box_costing::~box_costing() {
  if (over_cells()) clear_legalcomponenthash(fs_);
}

void box_costing::carry(mrhc_vectors& v, int kind, const std::function<std::vector<hashref>(uint64_t)>& cellsof) {
  kind_ = kind;
  if (!over_cells()) return;
  for (const uint64_t id : v.boxes) {
    if (id >= cells_.size()) cells_.resize(id + 1);
    cells_[id] = cellsof ? cellsof(id) : kind_ == 1 ? cellgroup_cluster_cells(id, fs_) : mlcluster_cells(id, fs_);
    all_.insert(all_.end(), cells_[id].begin(), cells_[id].end());
  }
  unique_cells(all_);
  v.boxcells = &cells_;
}

double box_costing::initial() const { return timing_ ? -DBL_MAX : DBL_MAX; }

double box_costing::order_cost(double displacement) const {
  if (timing_) return legalisation_all_pins_negative_slack(fs_);
  if (!weighted_) return displacement;
  return THPWL * (1 - displacementweight) + displacement * displacementweight;
}

bool box_costing::better(double cost, double best) const { return timing_ ? cost > best : cost < best; }

const char* box_costing::label() const {
  return timing_ ? " (All-Pin Negative Slack)" : " (Weighted Displacement/HPWL cost)";
}

void box_costing::begin_order() {
  th_ = THPWL;
  io_ = IOHPWL;
}

void box_costing::keep_order() {
  keptth_ = THPWL;
  keptio_ = IOHPWL;
}

void box_costing::undo_order() {
  if (over_cells()) {
    restore_legalcomponenthash(fs_);
    if (weighted_) follow_legal_positions(fs_, all_);
    if (timing_) {
      clear_timing_rollback(fs_);
      legalisation_retime_design();
    }
  }
  THPWL = th_;
  IOHPWL = io_;
}

void box_costing::finish(const mrhc_vectors& v, const std::vector<double>& best, double bestcost) {
  if (!over_cells()) return;
  THPWL = keptth_;
  IOHPWL = keptio_;
  const uint64_t n = v.size();
  for (uint64_t i = 0; i < n && v.boxcells; ++i) {
    const uint64_t id = v.boxes[i];
    if (id >= cells_.size()) continue;
    const double dx = best[i] - v.positions[i], dy = best[n + i] - v.positions[n + i];
    auto& legal = *legalcomponenthash[size_t(fs_)];
    for (const hashref c : cells_[id]) {
      const placement_position p = legal[c];
      legal[c] = placement_position{p.x + dx, p.y + dy};
    }
  }
  if (timing_) {
    clear_timing_rollback(fs_);
    legalisation_retime_design();
    if (kind_ == 1)
      print_info("DEBUG: Best clusters order All-Pin Negative Slack = %lf, Post-LG All-Pin Negative Slack: %lf\n",
                 bestcost, legalisation_all_pins_negative_slack(fs_));
    else
      print_info("DEBUG: Post-LG All-Pin Negative Slack: %lf\n", legalisation_all_pins_negative_slack(fs_));
  }
}

void box_costing::print_best_wirelength() const {
  if (!weighted_) return;
  const char* what = kind_ == 1 ? "Clusters" : "Multi-level Clusters";
  print_info("INFO: %s Best HPWL : %.3lf\n", what, THPWL);
  print_info("INFO: %s Best IO HPWL: %.3lf\n", what, IOHPWL);
}
