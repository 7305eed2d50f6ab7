#include "placement/cellgroups/cellgroup_swaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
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
  // A register's few bits are found by a look along them; a large group's through a table.
  constexpr size_t kScanned = 32;
  thread_local std::unordered_map<hashref, int64_t, hashref_hash> positions;  // its buckets kept from call to call
  if (g.members.size() > kScanned) {
    positions.clear();
    positions.reserve(g.members.size());
    for (size_t k = 0; k < g.members.size(); ++k) positions.emplace(g.members[k], int64_t(k));
  }
  auto position_of = [&](hashref w) -> int64_t {
    if (g.members.size() > kScanned) {
      const auto it = positions.find(w);
      return it == positions.end() ? -1 : it->second;
    }
    const auto it = std::find(g.members.begin(), g.members.end(), w);
    return it == g.members.end() ? -1 : int64_t(it - g.members.begin());
  };
  const CCComponentTable& cc = *cccomponenthash[step];
  const DesignStep& d = design[step];
  auto is_flipflop = [&](hashref w) {
    const ComponentRec* c = d.components.find_record(w);
    return c && !c->libcell.none() && libcell_is_flipflop(c->libcell);
  };
  // Outside intra-group mode a connection that is no member is skipped whatever its cell, so the
  // membership look along the group comes first and only a member's cell is read, once a
  // member: most connections lead out of the group, to cells whose records a search over every
  // cluster would otherwise fetch from all over the table.
  const bool intragroup = CCstate[step] == CC_INTRAGROUP;
  thread_local std::vector<int8_t> memberff;  // per position: -1 not read yet, else 0 or 1
  memberff.assign(intragroup ? 0 : g.members.size(), -1);
  // The members' connection lists sit all over the table: their places are fetched first, all
  // at once, and their contents asked for before the walk reads them one by one.
  thread_local std::vector<const hashref_list*> lists;
  lists.clear();
  for (hashref m : g.members) lists.push_back(&cc[m].cc);
  for (const hashref_list* l : lists)
    if (l->size() > 1) __builtin_prefetch(&*l->begin());
  uint64_t best = 0, bestposition = 0, besttarget = 0;
  for (size_t i = 0; i < g.members.size(); ++i) {
    uint64_t sum = 0;
    int64_t mean = 0, n = 1;
    for (hashref w : *lists[i]) {
      int64_t o = -1;
      if (intragroup) {
        if (!is_flipflop(w)) continue;
        o = position_of(w);
        if (o < 0) {
          print_error("ERROR: Unable to find CC %s in Group %s!\n", d.components.name(w).c_str(), g.name.c_str());
          printed = true;
          return 0;
        }
      } else {
        o = position_of(w);
        if (o < 0) continue;
        int8_t& ff = memberff[size_t(o)];
        if (ff < 0) ff = is_flipflop(w) ? 1 : 0;
        if (ff == 0) continue;
      }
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

bool intra_cluster_swap_cache::ask(answer& a, size_t i, int step) {
  if (a.ranked) candidates_.erase({a.distance, i});
  bool printed = false;
  a.result = optimal_intra_cluster_swap(a.group, a.module, a.position, a.target, a.distance, printed, step);
  a.known = !printed;
  // The search's rule: a nonzero distance with a target other than the position.
  a.ranked = a.result == 1 && a.distance > 0 && a.target != a.position;
  if (a.ranked) candidates_.insert({a.distance, i});
  return a.known;
}

int intra_cluster_swap_cache::best(hashref& module, uint64_t& group, int step) {
  if (!built_) {
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
      std::vector<size_t>& at = where_[m];
      at.assign(r.cellgroups.size(), SIZE_MAX);
      for (uint64_t k = 0; k < r.cellgroups.size(); ++k) {
        if (r.cellgroups[k].level != 0) continue;
        at[k] = answers_.size();
        answer a;
        a.module = m;
        a.group = k;
        answers_.push_back(a);
      }
    });
    built_ = true;
    // Every group asked in walk order, as the global search meets them; only those to ask again
    // are listed.
    for (size_t i = 0; i < answers_.size(); ++i)
      if (!ask(answers_[i], i, step)) unknown_.insert(unknown_.end(), i);
  } else {
    for (auto it = unknown_.begin(); it != unknown_.end();)
      it = ask(answers_[*it], *it, step) ? unknown_.erase(it) : std::next(it);
  }
  if (candidates_.empty()) return 0;
  const answer& a = answers_[candidates_.begin()->second];
  module = a.module;
  group = a.group;
  return 1;
}

void intra_cluster_swap_cache::forget(hashref module, uint64_t group) {
  const auto it = where_.find(module);
  if (it == where_.end() || group >= it->second.size() || it->second[group] == SIZE_MAX) return;
  const size_t i = it->second[group];
  if (!answers_[i].known) return;
  answers_[i].known = false;
  unknown_.insert(i);
}
