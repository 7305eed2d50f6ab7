#include "placement/clustering/mlclusters.h"

per_flow_step<std::vector<mlclusters_record>> mlclusters;

std::unordered_map<hashref, int64_t, hashref_hash> topscope_mlclusters(int fs) {
  std::unordered_map<hashref, int64_t, hashref_hash> top;
  const std::vector<mlclusters_record>& all = mlclusters[fs];
  for (size_t i = 0; i < all.size(); ++i)
    for (hashref c : all[i].members) {
      auto [it, fresh] = top.emplace(c, int64_t(i));
      // On equal levels the first cluster in the table keeps the component.
      if (!fresh && all[i].level > all[size_t(it->second)].level) it->second = int64_t(i);
    }
  return top;
}

int64_t get_component_topscope_mlcluster(hashref component, int fs) {
  int64_t best = -1;
  const std::vector<mlclusters_record>& all = mlclusters[fs];
  for (size_t i = 0; i < all.size(); ++i)
    for (hashref c : all[i].members)
      if (c == component && (best < 0 || all[i].level > all[size_t(best)].level)) best = int64_t(i);
  return best;
}
