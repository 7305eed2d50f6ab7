// The move inside a placed cluster that promises most: the member of a level-0 group whose
// flip-flop connections inside the group lie farthest from it in member order, and the member
// position it would take to sit among them.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"

// 1 when some member of the level-0 group has a nonzero distance: its position, the rounded
// running mean of the positions it connects to (target) and the sum of those distances. 0
// otherwise; 0 with the outputs untouched after the ERROR line of a missing CC table, or of a
// connection outside the group in intra-group mode.
int get_optimal_intra_cluster_swap(uint64_t group, hashref module, uint64_t& position, uint64_t& target,
                                   uint64_t& distance, int step);
// 1 with the module and level-0 group whose swap has the largest distance and a target other
// than its position (the first of equal distances); 0 with the outputs untouched when none has.
int get_globally_optimal_intra_cluster_swap(hashref& module, uint64_t& group, int step);

// get_globally_optimal_intra_cluster_swap over and over while moves change some member orders:
// each level-0 group's answer depends only on its member order and its cells' connections, so
// it is kept until forget() names the group (a move noted it), and the kept answers stay ranked
// so that a call asks again only the forgotten groups. The same answers and lines; an answer
// that printed an ERROR line is asked again each time, printing it again.
class intra_cluster_swap_cache {
 public:
  int best(hashref& module, uint64_t& group, int step);
  void forget(hashref module, uint64_t group);

 private:
  struct answer {
    hashref module;
    uint64_t group = 0;
    bool known = false;
    bool ranked = false;
    int result = 0;
    uint64_t position = 0, target = 0, distance = 0;
  };
  // The search's winner first: the largest distance, of equal ones the first in walk order.
  struct rank_order {
    bool operator()(const std::pair<uint64_t, size_t>& a, const std::pair<uint64_t, size_t>& b) const {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    }
  };
  bool built_ = false;
  std::vector<answer> answers_;  // the level-0 groups in walk order
  // Asks the group again; false when its answer printed an ERROR line (asked again next time).
  bool ask(answer& a, size_t i, int step);
  // Per module, per group index its answer's place (SIZE_MAX: not a cluster root).
  std::unordered_map<hashref, std::vector<size_t>, hashref_hash> where_;
  std::set<size_t> unknown_;                                      // to ask, in walk order
  std::set<std::pair<uint64_t, size_t>, rank_order> candidates_;  // (distance, answer) of the eligible
};
