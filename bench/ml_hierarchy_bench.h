// Shared by the multi-level placement benches: hand-built hierarchies on flow step 0 and the
// check that a run kept every member inside its parent's box.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "io/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/ccnets/cc_extraction.h"
#include "placement/ccnets/cc_model.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"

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
  r.members.assign(first, last);
  double area = 0;
  for (hashref c : r.members) area += cell_area(c);
  box_for(r, area);
  all.push_back(r);
  return all.size() - 1;
}

// Nets of more pins than this (clock, reset, wide enables) are left out of the walk below: one
// of them would pull a cluster's worth of otherwise unrelated cells into whichever cluster
// meets it first. Ordinary logic nets stay well under it.
constexpr size_t kClusterWalkMaxPins = 50;

// Appends level-0 mlclusters of at most `size` cells each over `cells`, grouped by connectivity
// as a clusterer would, and gives their indices. A breadth-first walk over the nets among
// `cells` (each driver's output net of the placer's CC lists, in table order), seeded at the
// lowest cell not yet taken, takes the untaken cells of each net in net order; a full cluster
// is cut and the next one grows from a single untaken neighbour of the cut one's unvisited
// cells, so that it is a ball of its own rather than a rim around the last. Deterministic.
inline std::vector<uint64_t> add_connected_level0_mlclusters(const std::vector<hashref>& cells, size_t size) {
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  const CCComponentTable& cc = *cccomponenthash[0];
  std::map<hashref, size_t> index;
  for (size_t i = 0; i < cells.size(); ++i) index.emplace(cells[i], i);
  // Each net as the positions of its cells (driver first), and each cell's nets in net order.
  std::vector<std::vector<size_t>> nets, netsof(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    const hashref_list& sinks = cc[cells[i]].cc;
    if (sinks.empty() || sinks.size() + 1 > kClusterWalkMaxPins) continue;
    std::vector<size_t> net{i};
    for (hashref s : sinks) {
      const auto found = index.find(s);
      if (found != index.end() && found->second != i) net.push_back(found->second);
    }
    if (net.size() < 2) continue;
    for (size_t m : net) netsof[m].push_back(nets.size());
    nets.push_back(std::move(net));
  }
  std::vector<uint64_t> made;
  std::vector<char> taken(cells.size(), 0);
  std::vector<hashref> cluster;
  std::deque<size_t> frontier;  // the cluster's taken cells whose nets the walk has still to visit
  std::deque<size_t> rest;      // the same of the cluster cut last: where the next one starts
  auto take = [&](size_t i) {
    taken[i] = 1;
    cluster.push_back(cells[i]);
    frontier.push_back(i);
    if (cluster.size() < size) return false;
    made.push_back(add_level0_mlcluster(cluster.begin(), cluster.end()));
    cluster.clear();
    rest = std::move(frontier);
    frontier.clear();
    return true;
  };
  // The first untaken cell on a net of `u`, or none.
  auto untaken_neighbour = [&](size_t u) {
    for (size_t n : netsof[u])
      for (size_t m : nets[n])
        if (!taken[m]) return m;
    return cells.size();
  };
  size_t lowest = 0;
  for (;;) {
    if (frontier.empty()) {
      // A new cluster, or this one's cells reach no further: go on next to the cluster cut
      // last, and only when that has no untaken neighbour either at the lowest untaken cell.
      size_t seed = cells.size();
      while (!rest.empty() && (seed = untaken_neighbour(rest.front())) == cells.size()) rest.pop_front();
      if (seed == cells.size()) {
        while (lowest < cells.size() && taken[lowest]) ++lowest;
        if (lowest == cells.size()) break;
        seed = lowest;
      }
      take(seed);
      continue;
    }
    const size_t u = frontier.front();
    frontier.pop_front();
    bool cut = false;
    for (size_t n : netsof[u]) {
      for (size_t m : nets[n])
        if (!taken[m] && (cut = take(m))) break;
      if (cut) break;
    }
    // A cluster cut halfway through u's nets: the next one starts from u's remaining ones.
    if (cut) rest.push_front(u);
  }
  if (!cluster.empty()) made.push_back(add_level0_mlcluster(cluster.begin(), cluster.end()));
  return made;
}

// Appends a level-1 mlcluster over the given mlclusters, their parent from then on.
inline void add_level1_mlcluster(const std::vector<uint64_t>& members) {
  auto& all = mlclusters[0];
  mlclusters_record r;
  r.name = "MLC" + std::to_string(all.size());
  r.level = 1;
  r.mlmembers = members;
  double area = 0;
  for (uint64_t m : members) {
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
    for (uint64_t m : r.mlmembers) bad += !in(all[m].x, all[m].y, all[m].width, all[m].height, r);
    for (hashref c : r.members) {
      const ComponentRec& rec = design[0].components[c];
      const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
      bad += !in(rec.x, rec.y, cell->width, cell->height, r);
    }
  }
  return bad;
}
