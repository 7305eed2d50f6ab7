// The records of one mlobject level by identity (kind and id): what a connection's target or
// an mlpartition member resolves to without making and hashing its name. Names are unique in
// a level and every name is its record's own, so the record found here is the one the name
// lookup finds, and its lookup cell is the one the name leads to.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "placement/clustering/mlclusters.h"

struct mlobjects_graph;

struct mlobjects_level_index {
  std::unique_ptr<SideTable<int64_t>> components;
  std::vector<int64_t> mlclusters;
  std::unordered_map<hashref, int64_t, hashref_hash> ports;
  std::unordered_map<uint64_t, int64_t> groups;  // (module bucket, slot, group) folded

  // Records [first, last) of the graph.
  mlobjects_level_index(const mlobjects_graph& g, uint64_t first, uint64_t last, int fs);
  static uint64_t group_key(const mlobject_id_record& id) {
    return (id.first * 1000003ull + uint64_t(id.slot)) * 1000003ull + id.group;
  }
  int64_t component(hashref c, int fs) const;
  int64_t mlcluster(uint64_t m) const { return m < mlclusters.size() ? mlclusters[m] : -1; }
  int64_t port(hashref p) const {
    auto it = ports.find(p);
    return it == ports.end() ? -1 : it->second;
  }
  int64_t group(const mlobject_id_record& id) const {
    auto it = groups.find(group_key(id));
    return it == groups.end() ? -1 : it->second;
  }
  // The record of an mlobject, -1 for none.
  int64_t find(int type, const mlobject_id_record& id, int fs) const;
};
