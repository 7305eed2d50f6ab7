// Multi-level clusters: per flow step one array of every cluster of every level, with the box
// each occupies once placed. The layout view draws the placed ones. Empty until clustering
// builds clusters (mlclustersnum = size()).
#pragma once

#include <string>
#include <vector>

#include "netlist/flow_step.h"

struct mlclusters_record {
  std::string name;
  double x = 0, y = 0;  // origin (lower left corner)
  double width = 0, height = 0;
  char placed = 0;  // 1 = placed
};

extern per_flow_step<std::vector<mlclusters_record>> mlclusters;
