#include "placement/cellgroups/cellgroup_swaps.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "shell/messages.h"

int get_optimal_intra_cluster_swap(uint64_t group, hashref module, uint64_t& position, uint64_t& target,
                                   uint64_t& distance, int step) {
  if (!cccomponenthash_exists(step)) {
    print_error("ERROR: CCs are Empty - Cannot Obtain the Optimal Intra-Cluster Swap.\n");
    return 0;
  }
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  if (group >= groups.size()) return 0;
  const cellgroup_record& g = groups[group];
  // A connection counts only as a member of the group itself: found elsewhere in the cluster or
  // nowhere, it is the same miss. The first position of a member repeated in the group wins.
  std::unordered_map<hashref, int64_t, hashref_hash> positions;
  positions.reserve(g.members.size());
  for (size_t k = 0; k < g.members.size(); ++k) positions.emplace(g.members[k], int64_t(k));
  const CCComponentTable& cc = *cccomponenthash[step];
  const DesignStep& d = design[step];
  uint64_t best = 0, bestposition = 0, besttarget = 0;
  for (size_t i = 0; i < g.members.size(); ++i) {
    uint64_t sum = 0;
    int64_t mean = 0, n = 1;
    for (hashref w : cc[g.members[i]].cc) {
      const ComponentRec* c = d.components.find_record(w);
      if (!c || c->libcell.none() || !libcell_is_flipflop(c->libcell)) continue;
      const auto it = positions.find(w);
      if (it == positions.end()) {
        if (CCstate[step] != CC_INTRAGROUP) continue;
        print_error("ERROR: Unable to find CC %s in Group %s!\n", d.components.name(w).c_str(), g.name.c_str());
        return 0;
      }
      const int64_t o = it->second;
      sum += uint64_t(std::abs(int32_t(i) - int32_t(o)));
      // The running mean, rounded after every step (halves upward).
      mean = int64_t(std::floor(double(o + mean * (n - 1)) / double(n) + 0.5));
      ++n;
    }
    if (sum > best) {
      best = sum;
      bestposition = i;
      besttarget = uint64_t(mean);
    }
  }
  position = bestposition;
  target = besttarget;
  distance = best;
  return best > 0 ? 1 : 0;
}

int get_globally_optimal_intra_cluster_swap(hashref& module, uint64_t& group, int step) {
  uint64_t best = 0;
  bool found = false;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    for (uint64_t k = 0; k < r.cellgroups.size(); ++k) {
      if (r.cellgroups[k].level != 0) continue;
      uint64_t position = 0, target = 0, distance = 0;
      if (get_optimal_intra_cluster_swap(k, m, position, target, distance, step) != 1) continue;
      if (distance <= best || target == position) continue;
      best = distance;
      module = m;
      group = k;
      found = true;
    }
  });
  return found ? 1 : 0;
}
