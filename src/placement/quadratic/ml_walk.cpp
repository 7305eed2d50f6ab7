#include "placement/quadratic/ml_walk.h"

#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "shell/messages.h"

namespace {

// The first index of 1-based level `level` in the cluster array (0 for the lowest).
int64_t level_start(int64_t level, int step) {
  const auto& levels = mlclusterslevels[step];
  if (level < 2 || size_t(level - 2) >= levels.size()) return 0;
  return int64_t(levels[size_t(level - 2)]);
}

}  // namespace

int mlclusters_scope_walk(int step, int64_t level, std::vector<char>& marks, const mlplace_step& place) {
  return mlclusters_scope_walk(step, level, marks, place, nullptr);
}

int mlclusters_scope_walk(int step, int64_t level, std::vector<char>& marks, const mlplace_step& place,
                          const mlplace_level_end& levelend) {
  const auto& all = mlclusters[step];
  marks.resize(all.size(), 0);
  currentMLGPlevel = level;
  currentMLGPscope = -2;
  print_info("INFO: Setting ML Scope to Level %ld.\n", long(level + 1));
  // The level counter labels the trace lines and the ends of the levels.
  int64_t counter = int64_t(mlclustersmaxlevel(step));
  if (!place() || (levelend && !levelend(uint64_t(counter)))) return 0;
  int64_t boundary = level_start(counter, step);
  for (int64_t M = int64_t(all.size()) - 1; M >= 0; --M) {
    print_plain("DEBUG: mlcluster %lu (%lu)\n", (unsigned long)M, (unsigned long)counter);
    if (all[size_t(M)].placed == 1) print_plain("DEBUG: mlcluster %lu is placed.\n", (unsigned long)M);
    if (marks[size_t(M)] == 1) print_plain("DEBUG: mlcluster %lu is scope placed.\n", (unsigned long)M);
    // The last cluster of its level: whatever the walk gathered of the level is placed before
    // any cluster below it, whether this one is a scope or not.
    const bool last = M == boundary;
    const uint64_t endcounter = uint64_t(counter);
    auto end_level = [&] { return !levelend || !last || levelend(endcounter); };
    if (M == boundary && M != 0) {
      --counter;
      boundary = level_start(counter, step);
      if (counter < 1) {
        print_error("ERROR: Not enough Multi-Level Cluster Levels Indices (-ve) - Cannot Dump Multi-Level Clusters!\n");
        return 0;
      }
    }
    if (marks[size_t(M)] == 1) {
      if (!end_level()) return 0;
      continue;
    }
    currentMLGPlevel = -2;
    currentMLGPscope = M;
    print_info("INFO: Setting ML Scope to Multi-Level Cluster %ld.\n", long(M));
    const mlclusters_record& r = all[size_t(M)];
    if (r.empty()) {
      if (!end_level()) return 0;
      continue;
    }
    if (!place()) return 0;
    marks[size_t(M)] = 1;
    if (!end_level()) return 0;
  }
  return 1;
}
