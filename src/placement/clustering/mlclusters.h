// Multi-level clusters: per flow step one array of every cluster of every level, with the box
// each occupies once placed. The layout view draws the placed ones. Empty until clustering
// builds clusters (mlclustersnum = size()).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"

struct mlclusters_record {
  std::string name;
  double x = 0, y = 0;  // origin (lower left corner)
  double width = 0, height = 0;
  char placed = 0;  // 1 = placed
  int level = 0;    // 0 = the finest clusters
  std::vector<hashref> members;  // the components clustered directly in this cluster
  // The other members: structural clusters (a level-0 cell group of a module, with its
  // relatives) and clusters of lower levels; the cluster holding this one (-1: none).
  struct group_member {
    hashref module;
    uint64_t group = 0;
  };
  std::vector<group_member> groupmembers{};
  std::vector<uint64_t> mlmembers{};
  int64_t parent = -1;
  double area = 0;
};

extern per_flow_step<std::vector<mlclusters_record>> mlclusters;

// The index of the component's cluster at the highest level where it is clustered; -1 when it
// is in no cluster.
int64_t get_component_topscope_mlcluster(hashref component, int fs);
// The same answer for every clustered component at once, for walks over all components.
std::unordered_map<hashref, int64_t, hashref_hash> topscope_mlclusters(int fs);
