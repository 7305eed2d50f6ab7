#include "placement/quadratic/qp_index.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "shell/messages.h"
#include "timing/propagation/timing_weights.h"

std::unique_ptr<QPIndexTable> componentindexhash;
std::unique_ptr<QPIndexTable> componentclusterindexhash;
uint64_t totalindexedcomponents = 0;
uint64_t totalindexedgroups = 0;
std::vector<uint64_t> level0pmhashlist;
std::vector<int> level0pmhashdepthlist;
std::vector<uint64_t> level0cellgrouplist;
std::vector<double> level0timingweightlist;

namespace {

std::unique_ptr<QPIndexTable> fresh_table(int step) {
  auto t = std::make_unique<QPIndexTable>(SideTableKind::Component, int64_t(-1), step);
  t->build_like(design[step].components, step);
  return t;
}

const std::vector<cellgroup_record>* groups_of(int step, hashref module) {
  if (!plmodules_built(step)) return nullptr;
  return &plmodule(step, module).cellgroups;
}

// The members of the group and, recursively, of its relative groups (each group once).
void cluster_cells(const std::vector<cellgroup_record>& groups, uint64_t g, std::vector<char>& seen,
                   std::vector<hashref>& out) {
  if (g >= groups.size() || seen[g]) return;
  seen[g] = 1;
  out.insert(out.end(), groups[g].members.begin(), groups[g].members.end());
  for (uint64_t r : groups[g].relatives) cluster_cells(groups, r, seen, out);
}

}  // namespace

void init_componentindexhash(int step) { componentindexhash = fresh_table(step); }
void clear_componentindexhash() { componentindexhash.reset(); }
void init_componentclusterindexhash(int step) { componentclusterindexhash = fresh_table(step); }
void clear_componentclusterindexhash() { componentclusterindexhash.reset(); }

cellgroup_record* level0_group_record(uint64_t k, int step) {
  if (k >= level0cellgrouplist.size() || k >= level0pmhashlist.size() || k >= level0pmhashdepthlist.size())
    return nullptr;
  plmodule_record& m = plmodule(step, hashref{level0pmhashlist[k], level0pmhashdepthlist[k]});
  return level0cellgrouplist[k] < m.cellgroups.size() ? &m.cellgroups[level0cellgrouplist[k]] : nullptr;
}

void clear_level0grouplists() {
  std::vector<uint64_t>().swap(level0pmhashlist);
  std::vector<int>().swap(level0pmhashdepthlist);
  std::vector<uint64_t>().swap(level0cellgrouplist);
  totalindexedgroups = 0;
}


std::vector<cellgroup_ref> sort_total_cellgroups_by_size(int step) {
  std::vector<cellgroup_ref> all;
  if (!plmodules_built(step)) return all;
  design[step].modules.for_each([&](hashref m, auto&) {
    const auto& groups = plmodule(step, m).cellgroups;
    for (uint64_t g = 0; g < groups.size(); ++g) all.push_back(cellgroup_ref{m, g});
  });
  std::stable_sort(all.begin(), all.end(), [&](const cellgroup_ref& a, const cellgroup_ref& b) {
    return plmodule(step, a.module).cellgroups[a.group].members.size() >
           plmodule(step, b.module).cellgroups[b.group].members.size();
  });
  return all;
}

int64_t get_level0_cellgroup_index(hashref module, uint64_t group, const std::vector<cellgroup_ref>& sorted,
                                   int step) {
  int64_t before = 0;
  for (const cellgroup_ref& r : sorted) {
    if (r.module == module && r.group == group) return before;
    if (plmodule(step, r.module).cellgroups[r.group].level == 0) ++before;
  }
  return -1;
}

void create_componentclusterindexhash(int step) {
  if (!componentclusterindexhash) return;
  const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(step);
  clear_level0grouplists();
  for (const cellgroup_ref& r : sorted) {
    if (plmodule(step, r.module).cellgroups[r.group].level != 0) continue;
    level0pmhashlist.push_back(r.module.bucket);
    level0pmhashdepthlist.push_back(r.module.slot);
    level0cellgrouplist.push_back(r.group);
  }
  totalindexedgroups = level0cellgrouplist.size();
  // The cluster number of each level-0 group, looked up by (module, group) in sorted order.
  std::map<std::tuple<uint64_t, int, uint64_t>, int64_t> numbers;
  for (size_t k = 0; k < level0cellgrouplist.size(); ++k)
    numbers[{level0pmhashlist[k], level0pmhashdepthlist[k], level0cellgrouplist[k]}] = int64_t(k);
  auto cluster_of = [&](hashref m, uint64_t g) -> int64_t {
    const auto it = numbers.find({m.bucket, m.slot, g});
    return it == numbers.end() ? -1 : it->second;
  };
  QPIndexTable& table = *componentclusterindexhash;
  design[step].modules.for_each([&](hashref m, auto&) {
    const auto& groups = plmodule(step, m).cellgroups;
    // The roots in one walk: a parent search per group costs the square of the groups.
    const std::vector<int64_t> roots = get_cellgroup_cluster_roots(groups);
    for (uint64_t g = 0; g < groups.size(); ++g) {
      const int64_t root = roots[g];
      const int64_t k = root >= 0 ? cluster_of(m, uint64_t(root)) : -1;
      if (k < 0) print_error("ERROR: Cannot identify Cluster, i.e. Level 0 group index, for Group %s!\n",
                             groups[g].name.c_str());
      for (hashref c : groups[g].members)
        if (c.bucket < table.bucketcount() && c.slot >= 0 && c.slot < table.depth(c.bucket)) table[c] = k;
    }
  });
}

double get_cluster_timing_weight(int step, uint64_t group, hashref module, const slack_thresholds& t) {
  const std::vector<cellgroup_record>* groups = groups_of(step, module);
  if (!groups || group >= groups->size()) return 1.0;
  std::vector<char> seen(groups->size(), 0);
  std::vector<hashref> cells;
  cluster_cells(*groups, group, seen, cells);
  double best = 0.0;
  bool any = false;
  for (hashref c : cells) {
    const ComponentRec& r = design[step].components[c];
    if (r.libcell.none()) continue;
    const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot);
    if (!cell) continue;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
      const hashref g = r.pingatepin(int(p));
      if (g.none()) continue;
      bool found = false;
      const double w = get_gatepin_timing_weight(step, g, found, t);
      if (found && (!any || w > best)) best = w, any = true;
    }
  }
  return any ? best : 1.0;
}

void store_componentclusterindexhash_timing_weights(int step, double maxslack, double minslack, double threshold) {
  // A list left from a run with another cluster count would be read past its end.
  if (level0timingweightlist.size() != totalindexedgroups) level0timingweightlist.assign(totalindexedgroups, 1.0);
  const slack_thresholds t{maxslack, minslack, threshold};
  for (uint64_t k = 0; k < totalindexedgroups && k < level0cellgrouplist.size(); ++k)
    level0timingweightlist[k] = get_cluster_timing_weight(
        step, level0cellgrouplist[k], hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}, t);
}

void clear_componentclusterindexhash_timing_weights() { std::vector<double>().swap(level0timingweightlist); }
