// An outside tool's result made into the step's multi-level clusters: every part becomes one
// level-0 mlcluster "MLC<part>" of its components, in place of the clusters the step had.
#pragma once

#include <vector>

#include "placement/partitioning/component_numbering.h"

// parts[i] is the part (0..k-1) of numbered component i, or -1 for none. Replaces the step's
// mlclusters and rebuilds its mlobject connectivity; true, or false after the ERROR line of the
// connectivity build (the new clusters then stand without it).
bool partitions_to_mlclusters(const component_numbering& n, const std::vector<int>& parts, int k, int fs);
