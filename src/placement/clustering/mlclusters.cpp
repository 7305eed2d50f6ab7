#include "placement/clustering/mlclusters.h"

per_flow_step<std::vector<mlclusters_record>> mlclusters;
