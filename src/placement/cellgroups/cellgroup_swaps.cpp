#include "placement/cellgroups/cellgroup_swaps.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "shell/messages.h"

namespace {

// get_optimal_intra_cluster_swap, telling whether it printed an ERROR line.
int optimal_intra_cluster_swap(uint64_t group, hashref module, uint64_t& position, uint64_t& target,
                               uint64_t& distance, bool& printed, int step) {
  printed = false;
  if (!cccomponenthash_exists(step)) {
    print_error("ERROR: CCs are Empty - Cannot Obtain the Optimal Intra-Cluster Swap.\n");
    printed = true;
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
        printed = true;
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

}  // namespace

int get_optimal_intra_cluster_swap(uint64_t group, hashref module, uint64_t& position, uint64_t& target,
                                   uint64_t& distance, int step) {
  bool printed = false;
  return optimal_intra_cluster_swap(group, module, position, target, distance, printed, step);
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

int intra_cluster_swap_cache::best(hashref& module, uint64_t& group, int step) {
  if (!built_) {
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
      for (uint64_t k = 0; k < r.cellgroups.size(); ++k) {
        if (r.cellgroups[k].level != 0) continue;
        where_[{m, k}] = answers_.size();
        answer a;
        a.module = m;
        a.group = k;
        answers_.push_back(a);
      }
    });
    built_ = true;
  }
  // The global search's order and rule, on the kept answers.
  uint64_t best = 0;
  bool found = false;
  for (answer& a : answers_) {
    if (!a.known) {
      bool printed = false;
      a.result = optimal_intra_cluster_swap(a.group, a.module, a.position, a.target, a.distance, printed, step);
      a.known = !printed;
    }
    if (a.result != 1 || a.distance <= best || a.target == a.position) continue;
    best = a.distance;
    module = a.module;
    group = a.group;
    found = true;
  }
  return found ? 1 : 0;
}

void intra_cluster_swap_cache::forget(hashref module, uint64_t group) {
  const auto it = where_.find({module, group});
  if (it != where_.end()) answers_[it->second].known = false;
}
