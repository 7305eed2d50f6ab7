// Shared by the multi-level placement benches: hand-built hierarchies on flow step 0 and the
// check that a run kept every member inside its parent's box.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../tests/unit/placement/clusters/hypergraph_bisection.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/coarsening.h"
#include "placement/clustering/mlclusters.h"
#include "placement/netmetrics/largest_nets.h"

// The multi-level hierarchy of flow step 0 coarsened from the connection tables, the nets in
// size order (the command's timing and affinity orders and its checks left out).
inline void build_mlclusters() {
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  if (moduleportspmhash[0].none()) moduleportspmhash[0] = design[0].topmodule;
  extract_moduleports_connected_components(design[0].topmodule, 0);
  extract_moduleportsp_connected_components(design[0].topmodule, 0);
  std::vector<net_entry> nets;
  get_largest_size_nets(nets, 0);
  create_mlclusters(nets, 0);
}

inline double cell_area(hashref c) {
  const hashref lc = design[0].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  return cell ? cell->width * cell->height : 0;
}

// A square box at 70 % fill for `area`, at the core's corner.
inline void box_for(mlclusters_record& r, double area) {
  r.area = area;
  r.width = r.height = std::sqrt(area / 0.7);
  r.x = corexoffset[0];
  r.y = coreyoffset[0];
  r.placed = 1;
}

// Appends a level-0 mlcluster of the cells [first, last) and gives its index.
template <class It>
uint64_t add_level0_mlcluster(It first, It last) {
  auto& all = mlclusters[0];
  mlclusters_record r;
  r.name = "MLC" + std::to_string(all.size());
  r.level = 0;
  double area = 0;
  for (It c = first; c != last; ++c) {
    r.members.push_back(mlobject{MLOBJECT_COMPONENT, mlobject_id_record{c->bucket, c->slot, 0}});
    area += cell_area(*c);
  }
  box_for(r, area);
  all.push_back(r);
  return all.size() - 1;
}

// Nets of more pins than this (clock, reset, wide enables) are left out of the clustering: one
// of them would tie a cluster's worth of otherwise unrelated cells together. Ordinary logic nets
// stay well under it.
constexpr size_t kClusterNetMaxPins = 50;

// The nets among `cells` of at most kClusterNetMaxPins pins, each as the positions in `cells`
// of its cells (driver first): each driver's output net of the placer's CC lists (made before,
// in the gate-output mode), in table order.
inline std::vector<std::vector<uint32_t>> nets_among(const std::vector<hashref>& cells) {
  const CCComponentTable& cc = *cccomponenthash[0];
  std::map<hashref, uint32_t> index;
  for (uint32_t i = 0; i < cells.size(); ++i) index.emplace(cells[i], i);
  std::vector<std::vector<uint32_t>> nets;
  for (uint32_t i = 0; i < cells.size(); ++i) {
    const hashref_list& sinks = cc[cells[i]].cc;
    if (sinks.empty() || sinks.size() + 1 > kClusterNetMaxPins) continue;
    std::vector<uint32_t> net{i};
    for (hashref s : sinks) {
      const auto found = index.find(s);
      if (found != index.end() && std::find(net.begin(), net.end(), found->second) == net.end())
        net.push_back(found->second);
    }
    if (net.size() > 1) nets.push_back(std::move(net));
  }
  return nets;
}

// Appends level-0 mlclusters of about `size` cells each over `cells` (at most `size` but for
// the cuts' 2 % balance tolerance), cut along the nets among them as a clusterer would: recursive
// min-cut bisection of their hypergraph. Gives their indices. Deterministic.
inline std::vector<uint64_t> add_connected_level0_mlclusters(const std::vector<hashref>& cells, size_t size) {
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  hypergraph_bisection::hypergraph h;
  h.weight.assign(cells.size(), 1);
  h.nets = nets_among(cells);
  std::vector<uint64_t> made;
  std::vector<hashref> members;
  for (const std::vector<uint32_t>& leaf : hypergraph_bisection::split_into_leaves(h, size)) {
    members.clear();
    for (uint32_t i : leaf) members.push_back(cells[i]);
    made.push_back(add_level0_mlcluster(members.begin(), members.end()));
  }
  return made;
}

// Appends a level-1 mlcluster over the given mlclusters, their parent from then on.
inline void add_level1_mlcluster(const std::vector<uint64_t>& members) {
  auto& all = mlclusters[0];
  mlclusters_record r;
  r.name = "MLC" + std::to_string(all.size());
  r.level = 1;
  double area = 0;
  for (uint64_t m : members) {
    r.members.push_back(mlobject{MLOBJECT_MLCLUSTER, mlobject_id_record{m, 0, 0}});
    area += all[m].area;
    all[m].parent = int64_t(all.size());
  }
  box_for(r, area);
  all.push_back(r);
}

// The two levels made, `level0` clusters in the first: the level layout and the lookup.
inline void finish_two_level_hierarchy(uint64_t level0) {
  mlclusterslevels[0] = {level0, mlclusters[0].size()};
  build_componentmllookuphash(0);
  plmlclustersexist[0] = 1;
}

// How many mlclusters and components lie outside their parent mlcluster's box. A parent the run
// left unplaced (a level above the one it started at) has no box of the run to keep to.
inline uint64_t members_outside_parents() {
  uint64_t bad = 0;
  const auto& all = mlclusters[0];
  auto in = [](double x, double y, double w, double h, const mlclusters_record& p) {
    return x >= p.x - 1e-6 && y >= p.y - 1e-6 && x + w <= p.x + p.width + 1e-6 && y + h <= p.y + p.height + 1e-6;
  };
  for (const mlclusters_record& r : all) {
    if (r.placed != 1) continue;
    for (uint64_t m : r.mlcluster_members()) bad += !in(all[m].x, all[m].y, all[m].width, all[m].height, r);
    for (hashref c : r.component_members()) {
      const ComponentRec& rec = design[0].components[c];
      const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
      bad += !in(rec.x, rec.y, cell->width, cell->height, r);
    }
  }
  return bad;
}
