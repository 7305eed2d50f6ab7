#include "placement/partitioning/outside/partition_mlclusters.h"

#include "netlist/design/placeable_modules.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_boxes.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/quadratic/qp_index.h"

bool partitions_to_mlclusters(const component_numbering& n, const std::vector<int>& parts, int k, int fs) {
  // Nothing of the old model may survive: its lookup and levels go even when no record is left.
  clear_mlclusters(fs);
  clear_componentmllookuphash(fs);
  std::vector<uint64_t>().swap(mlclusterslevels[fs]);

  std::vector<std::vector<hashref>> members(size_t(k > 0 ? k : 0));
  for (size_t i = 0; i < parts.size() && i < n.size(); ++i)
    if (parts[i] >= 0 && parts[i] < k) members[size_t(parts[i])].push_back(n.components[i]);

  begin_mlclusters_level(fs);
  auto& all = mlclusters[fs];
  all.reserve(members.size());
  for (size_t j = 0; j < members.size(); ++j) {
    if (members[j].empty()) {
      all.emplace_back();  // a part that received no node still counts as a cluster
      continue;
    }
    double area = 0;
    for (const hashref c : members[j]) {
      area += component_cell_area(c, fs);
      insert_member_to_mlcluster(j, MLOBJECT_COMPONENT, c.bucket, c.slot, 0, area, fs);
      set_component_level_mlcluster(c, 0, int64_t(j), fs);
    }
  }
  end_mlclusters_level(fs);
  init_mlclusters_parameters(fs);
  plmlclustersexist[fs] = plmodulecellgroups[fs] ? 2 : 1;
  // The placers' cluster tables describe the structural clusters the old model was built on.
  std::vector<double>().swap(sclusterWH);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  return create_mlobjectsCCs(fs) == 1;
}
