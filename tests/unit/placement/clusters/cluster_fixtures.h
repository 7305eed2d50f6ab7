// Filling cell groups and multi-level clusters for the tests of the clustered placers, the way
// the extraction will once it exists: groups appended to a module's group array, clusters
// appended level by level, then the level layout and the component lookup made from them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/quadratic/qp_index.h"

// The rows of a progress file that are neither comments nor blank; -1 when it cannot be read.
inline int data_rows(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  int rows = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (line[0] != '#' && line[0] != '\n') ++rows;
  std::fclose(f);
  return rows;
}

// One group of `module`'s array: its index.
inline uint64_t add_cellgroup(int fs, hashref module, const std::string& name, const std::vector<hashref>& members,
                              int level = 0, int rows = 1, int columns = 1, double xstride = 0, int ystride = 1,
                              double originx = 0, int originy = 0) {
  plmodule_record& r = plmodule(fs, module);
  cellgroup_record g;
  g.name = name;
  g.level = level;
  g.members = members;
  g.rows = rows;
  g.columns = columns;
  g.xstride = xstride;
  g.ystride = ystride;
  g.originx = originx;
  g.originy = originy;
  r.cellgroups.push_back(g);
  plmodulecellgroups[fs] = 1;
  return r.cellgroups.size() - 1;
}

// Numbers the clusters and sizes them (sclusterWH), as a clustered run does first.
inline void number_cellgroup_clusters(int fs) {
  init_componentclusterindexhash(fs);
  create_componentclusterindexhash(fs);
  sclusterWH.clear();
  get_clusters_WH(sclusterWH, fs);
}

// One cluster of level `level` (1 = over components); clusters must be added level by level.
struct mlcluster_layout {
  int level = 1;
  std::vector<hashref> components;
  std::vector<uint64_t> mlmembers;
  std::vector<mlclusters_record::group_member> groups;
  double x = 0, y = 0, width = 0, height = 0;
};

// Built through the model's insert operation, members in the order components, structural
// clusters, clusters; the level is started when it is new, and the lookup follows each cluster.
inline uint64_t add_mlcluster(int fs, const mlcluster_layout& s) {
  auto& all = mlclusters[fs];
  while (mlclusterslevels[fs].size() < size_t(s.level)) begin_mlclusters_level(fs);
  const uint64_t index = all.size();
  double area = 0;
  for (hashref c : s.components) {
    area += component_cell_area(c, fs);
    insert_member_to_mlcluster(index, MLOBJECT_COMPONENT, c.bucket, c.slot, 0, area, fs);
  }
  for (const auto& g : s.groups) {
    mlobject m{MLOBJECT_SDP, mlobject_id_record{g.module.bucket, g.module.slot, g.group}};
    area += mlmember_area(m, fs);
    insert_member_to_mlcluster(index, MLOBJECT_SDP, g.module.bucket, g.module.slot, g.group, area, fs);
  }
  for (uint64_t m : s.mlmembers) {
    area += all[m].area;
    insert_member_to_mlcluster(index, MLOBJECT_MLCLUSTER, 0, 0, m, area, fs);
  }
  if (all.size() == index) {  // no member: an empty record
    all.emplace_back();
    all.back().level = s.level - 1;
  }
  mlclusters_record& r = all[index];
  r.name = "MLC" + std::to_string(index);
  r.x = s.x;
  r.y = s.y;
  r.width = s.width;
  r.height = s.height;
  r.placed = 1;
  end_mlclusters_level(fs);
  update_componentmllookuphash_for_mlcluster(s.level - 1, index, int64_t(index), fs);
  return index;
}

// Ends a build: the component lookup and the kind of hierarchy.
inline void finish_mlclusters(int fs) {
  build_componentmllookuphash(fs);
  plmlclustersexist[fs] = plmodulecellgroups[fs] ? 2 : 1;
}

inline void clear_test_clusters(int fs) {
  clear_mlclusters(fs);
  mlclusterslevels[fs].clear();
  plmlclustersexist[fs] = 0;
  clear_componentmllookuphash(fs);
  currentMLGPscope = currentMLGPlevel = -2;
  GPcurrenteffectivelevel = -1;
  design[fs].modules.for_each([&](hashref m, auto&) {
    if (plmodules_built(fs)) {
      plmodule(fs, m).cellgroups.clear();
      plmodule(fs, m).cellgrouppreplacementBBs.clear();
    }
  });
  plmodulecellgroups[fs] = 0;
  sclusterWH.clear();
  clear_componentclusterindexhash();
  clear_level0grouplists();
  totalindexedgroups = 0;
}
