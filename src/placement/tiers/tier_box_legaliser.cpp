#include "placement/tiers/tier_box_legaliser.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlclusters.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/legalise/box_costing.h"
#include "placement/legalise/box_legaliser.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

int tier_count() { return std::max(1, std::min(tiersnum, MAXTIERSNUM)); }

// Of every `step` boxes of an order's sequence one may leave the first tier; 1 without a limit.
uint64_t box_via_step(uint64_t n) {
  const uint64_t L = verticalintegrationmaxviasnum;
  if (L == VIASNUMUNSET || L == 0) return 1;
  return std::max<uint64_t>(1, (n + L - 1) / L);
}

void set_component_tier(hashref c, int tier) {
  if (componenttierhash.exists() && c.bucket < componenttierhash.bucketcount() &&
      c.slot < componenttierhash.depth(c.bucket))
    componenttierhash[c] = tier;
}

void set_group_tier(uint64_t group, int tier) {
  if (plcellgrouptier.size() <= group) plcellgrouptier.resize(group + 1, 0);
  plcellgrouptier[group] = tier;
}

// The selected orders of the boxes over the region on every tier, each costed by `costing`; the
// best order's corners and tiers go to `best` and `besttier` (an earlier order keeps a tie). Order
// 0 in the choice when none placed every box.
template <class Name>
box_order_choice run_box_orders_3D(int fs, int order, const legal_region& g, const mrhc_vectors& v, const char* what,
                                   Name name, box_costing& costing, std::vector<double>& best,
                                   std::vector<int>& besttier) {
  const uint64_t n = v.size();
  const int tiers = tier_count();
  const unsigned all = (1u << tiers) - 1;
  const uint64_t step = box_via_step(n);
  box_order_choice kept;
  kept.cost = costing.initial();
  std::vector<int> temptier(n, 0);
  for (int o = 1; o <= 3; ++o) {
    if (order != 0 && order != o) continue;
    for (int t = 0; t < tiers; ++t) {
      init_hyperrows(t, rownum(t));
      create_hyperrows(t, g.first, g.count, g.x0, g.width, fs);
      if (lgdensitymodeflag == 1) init_lgdensitybins(t, g.first, g.count, g.x0, g.width);
    }
    tempXY = v.positions;
    costing.begin_order();
    std::fill(temptier.begin(), temptier.end(), 0);
    std::vector<uint64_t> sequence;
    if (o == 3) {
      print_info("INFO: Starting Centre-Outwards Order MRHCs Legalisation...:\n");
      sequence = centre_outwards_sequence(v);
    } else {
      print_info("INFO: Starting %s Order MRHCs Legalisation...:\n", legalisation_order_name(o));
      for (uint64_t i = 0; i < n; ++i) sequence.push_back(o == 1 ? i : n - 1 - i);
    }
    double sum = 0;
    uint64_t failed = 0, counted = 0;
    bool ok = true;
    for (const uint64_t i : sequence) {
      const unsigned slots = ++counted % step == 0 ? all : 1u;
      int placed = 0;
      double d = 0;
      const double c =
          legalise_MRHC_slots(v, g.first, g.count, g.x0, i, failed, fs, slots, tiersdistance, placed, &d);
      if (c == -1.0) {
        ok = false;
        break;
      }
      temptier[i] = placed;
      sum += d;
    }
    if (!ok) {
      print_error("ERROR: %s BBs %s Selection Order Legalisation Failed!\n", what, legalisation_order_name(o));
      print_error("ERROR: Unable to Legalise %s %s!\n", what, name(v.boxes[failed]).c_str());
    } else {
      // The displacement measure keeps its unlabelled line.
      const double cost = costing.order_cost(sum);
      print_info("INFO: %s BBs %s Selection Order Legalisation Cost: %.3lf%s\n", what, legalisation_order_name(o), cost,
                 costing.over_cells() ? costing.label() : "");
      if (costing.better(cost, kept.cost)) {
        best = tempXY;
        besttier = temptier;
        kept = box_order_choice{o, sum, cost};
        costing.keep_order();
      }
    }
    costing.undo_order();
    std::vector<double>().swap(tempXY);
    for (int t = 0; t < tiers; ++t) {
      clear_hyperrows(t);
      free_lgdensitybins(t);
    }
  }
  if (kept.order == 0) return box_order_choice{};
  costing.finish(v, best, kept.cost);
  return kept;
}

}  // namespace

void transfer_mlcluster_tier_to_members(const std::vector<uint64_t>& ids, int fs) {
  const auto& all = mlclusters[fs];
  if (mlclustertier.size() < all.size()) mlclustertier.resize(all.size(), 0);
  std::vector<uint64_t> work;
  for (uint64_t m : ids)
    if (m < all.size()) work.push_back(m);
  // Breadth first; a member cluster listed twice is given its tier once.
  std::vector<char> seen(all.size(), 0);
  for (size_t k = 0; k < work.size(); ++k) {
    const uint64_t m = work[k];
    if (seen[m]) continue;
    seen[m] = 1;
    const int t = mlclustertier[m];
    for (uint64_t s : all[m].mlcluster_members())
      if (s < all.size()) {
        mlclustertier[s] = t;
        work.push_back(s);
      }
    for (hashref c : all[m].component_members()) set_component_tier(c, t);
    for (const auto& g : all[m].group_members()) set_group_tier(g.group, t);
  }
}

bool legalise_clusters_3D(int fs, int order) {
  box_costing costing(fs);
  // The tier forms close with the displacement totals only.
  return legalise_cluster_boxes(
      fs,
      [fs, order, &costing](const box_region& c, cluster_boxes& b, std::vector<double>& best) {
        std::vector<int> besttier;
        costing.carry(b.v, 1);
        const box_order_choice kept = run_box_orders_3D(
            fs, order, c.region, b.v, "Cluster", [fs](uint64_t k) { return cluster_name(k, fs); }, costing, best,
            besttier);
        if (kept.order != 0)
          for (uint64_t i = 0; i < b.v.size(); ++i) set_group_tier(level0cellgrouplist[b.v.boxes[i]], besttier[i]);
        return kept;
      },
      nullptr);
}

bool legalise_mlclusters_3D_flat(int fs, int order) {
  std::vector<int> besttier;
  box_costing costing(fs);
  return legalise_mlcluster_boxes(
      fs, "INFO: Starting 3D Multi-level Cluster BBs Flat Legalisation...:\n",
      [fs, order, &besttier, &costing](const legal_region& g, const mrhc_vectors& v, std::vector<double>& best) {
        mrhc_vectors carried = v;
        costing.carry(carried, 2);
        return run_box_orders_3D(fs, order, g, carried, "Multi-level Cluster",
                                 [fs](uint64_t m) { return mlclusters[fs][m].name; }, costing, best, besttier);
      },
      [fs, &besttier](const mrhc_vectors& v, const std::vector<uint64_t>&) {
        if (mlclustertier.size() < mlclusters[fs].size()) mlclustertier.resize(mlclusters[fs].size(), 0);
        for (uint64_t i = 0; i < v.size(); ++i) mlclustertier[v.boxes[i]] = besttier[i];
        transfer_mlcluster_tier_to_members(v.boxes, fs);
      },
      nullptr);
}
