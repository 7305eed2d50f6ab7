// The tree of a recursive bipartition into k parts, kept in an array: node i has the children
// 2i + 1 (left, side 0) and 2i + 2 (right, side 1); nodes 0..k-2 are split, k-1..2k-2 are the
// leaves that become the mlpartitions. Every node aims at the area ratio its two subtrees
// should have when every leaf gets the same share of the area.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/flow_step.h"

struct recursivebipartitiontree_record {
  std::vector<uint64_t> mlobjects;  // level-relative indices
  int partitioned = 0;              // 1: takes part (to be split, or a leaf given area)
  double area = 0;
  int leaf = 0;
  int IOsincluded = 0;
  double areabalance = 0;     // target left area / right area
  double LHSchildarea = 0;    // share of the left subtree, percent of the root
  double RHSchildarea = 0;
  uint64_t leafcount = 0;     // 1 for a leaf; else twice the larger child's count
  int mostlhspartition = 0;   // lowest partition number below the node
  int mostrhspartition = 0;   // highest
};

extern per_flow_step<std::vector<recursivebipartitiontree_record>> recursivebipartitiontree;

// 2k - 1 nodes, the leaves marked, shares assigned; returns k - 1.
uint64_t init_recursive_partitions_tree(uint64_t k, int fs);
void assign_area_ratios_to_bipartition_tree_nodes(uint64_t k, int fs);
void clear_recursive_partitions_tree(int fs);
void dump_recursive_partitions_tree(int fs);
