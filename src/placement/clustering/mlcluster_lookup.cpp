#include "placement/clustering/mlcluster_lookup.h"

#include <cmath>
#include <cstdio>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlclusters.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

per_flow_step<std::vector<uint64_t>> mlclusterslevels;
per_flow_step<int> plmlclustersexist{};
per_flow_step<std::unique_ptr<MLLookupTable>> componentmllookuphash;
thread_local int64_t currentMLGPscope = -2;
thread_local int64_t currentMLGPlevel = -2;
int GPcurrenteffectivelevel = -1;
int setmlclustercomponentsasplaced = 0;

uint64_t mlclustersmaxlevel(int fs) { return mlclusterslevels[fs].size(); }

void print_invalid_mlcluster_level(uint64_t levels, uint64_t highest) {
  if (levels == 0)
    print_error("ERROR: Invalid Multi-Level Cluster Level! No Multi-Level Cluster Level exists.\n");
  else
    print_error("ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level is %lu.\n",
                (unsigned long)highest);
}

uint64_t get_mlcluster_nearest_mlclusterslevels_index(uint64_t a, uint64_t lo, uint64_t hi, int fs) {
  const std::vector<uint64_t>& levels = mlclusterslevels[fs];
  if (levels.empty()) return 0;
  if (lo == 0 && hi == 0) hi = levels.size() - 1;
  while (true) {
    if (hi <= lo) return lo;
    if (hi - lo == 1) return a < levels[hi] ? lo : hi;
    const uint64_t mid = lo + (hi - lo) / 2;
    if (levels[mid - 1] <= a && a < levels[mid]) return mid - 1;
    if (a < levels[mid])
      hi = mid;
    else
      lo = mid;
  }
}

namespace {
bool covers(const MLLookupLevel& t, hashref c) {
  return c.bucket < t.bucketcount() && c.slot >= 0 && c.slot < t.depth(c.bucket);
}
}  // namespace

void clear_componentmllookuphash(int fs) { componentmllookuphash[fs].reset(); }

namespace {

// Entries L.. of a component from its raw entries: a level without its own cluster stands at
// the nearest lower level's.
void resolve_from(MLLookupTable& table, hashref c, size_t L) {
  for (size_t l = L; l < table.levels.size(); ++l) {
    MLLookupLevel& t = *table.levels[l];
    if (!covers(t, c)) return;
    mllookup_entry& e = t[c];
    if (e.raw != -1) {
      e.cluster = e.raw;
      e.level = int64_t(l);
    } else if (l > 0 && covers(*table.levels[l - 1], c)) {
      const mllookup_entry& below = (*table.levels[l - 1])[c];
      e.cluster = below.cluster;
      e.level = below.level;
    } else {
      e.cluster = e.level = -1;
    }
  }
}

std::unique_ptr<MLLookupLevel> lookup_level(int fs) {
  auto level = std::make_unique<MLLookupLevel>(SideTableKind::Component, mllookup_entry{}, fs);
  level->build_like(design[fs].components, fs);
  return level;
}

}  // namespace

int init_componentmllookuphash(int L, int fs) {
  auto& table = componentmllookuphash[fs];
  if (L == 0) {
    if (table) {
      print_error("ERROR: Component Multi-Level Cluster Lookup already exists - Cannot Initialise Multi-Level "
                  "Cluster Lookup.\n");
      return -1;
    }
    table = std::make_unique<MLLookupTable>();
    table->levels.push_back(lookup_level(fs));
    return 0;
  }
  if (!table) {
    print_error("ERROR: Component Multi-Level Cluster Lookup does not exist - Cannot add Level %d to Multi-Level "
                "Cluster Lookup.\n",
                L);
    return -1;
  }
  while (table->levels.size() < size_t(L) + 1) {
    auto level = lookup_level(fs);
    const MLLookupLevel& below = *table->levels.back();
    design[fs].components.for_each([&](hashref c, auto&) {
      if (covers(below, c) && covers(*level, c)) {
        (*level)[c].cluster = below[c].cluster;
        (*level)[c].level = below[c].level;
      }
    });
    table->levels.push_back(std::move(level));
  }
  return 0;
}

int64_t get_component_level_mlcluster(hashref c, int L, int fs) {
  const auto& table = componentmllookuphash[fs];
  if (!table || L < 0 || size_t(L) >= table->levels.size() || !covers(*table->levels[size_t(L)], c)) return -1;
  return (*table->levels[size_t(L)])[c].raw;
}

void set_component_level_mlcluster(hashref c, int L, int64_t value, int fs) {
  auto& table = componentmllookuphash[fs];
  if (!table || L < 0 || size_t(L) >= table->levels.size() || !covers(*table->levels[size_t(L)], c)) return;
  (*table->levels[size_t(L)])[c].raw = value;
  resolve_from(*table, c, size_t(L));
}

void update_componentmllookuphash_for_mlcluster(int L, uint64_t index, int64_t value, int fs) {
  std::vector<hashref> cells;
  get_mlcluster_cells(index, cells, fs);
  for (hashref c : cells) set_component_level_mlcluster(c, L, value, fs);
}

void build_componentmllookuphash(int fs) {
  componentmllookuphash[fs].reset();
  const std::vector<uint64_t>& levels = mlclusterslevels[fs];
  if (levels.empty()) return;
  init_componentmllookuphash(0, fs);
  if (levels.size() > 1) init_componentmllookuphash(int(levels.size() - 1), fs);
  MLLookupTable& table = *componentmllookuphash[fs];
  const auto& all = mlclusters[fs];
  std::vector<hashref> cells;
  uint64_t begin = 0;
  for (size_t L = 0; L < levels.size(); ++L) {
    MLLookupLevel& level = *table.levels[L];
    for (uint64_t i = begin; i < levels[L] && i < all.size(); ++i) {
      cells.clear();
      get_mlcluster_cells(i, cells, fs);
      for (hashref c : cells)
        if (covers(level, c)) level[c].raw = int64_t(i);
    }
    begin = levels[L];
  }
  design[fs].components.for_each([&](hashref c, auto&) { resolve_from(table, c, 0); });
}

void dump_componentmllookuphash(int fs) {
  const auto& table = componentmllookuphash[fs];
  if (!table) {
    print_plain("ERROR: Component Multi-Level Lookup does not exist!\n");
    return;
  }
  print_divider_line();
  printf("Dumping Component Multi-Level Lookup:\n");
  design[fs].components.for_each([&](hashref c, auto& slot) {
    print_divider_line();
    printf("Component: %s\n", slot.name.c_str());
    for (size_t L = 0; L < mlclusterslevels[fs].size(); ++L)
      printf("Level %d, Multi-Level Cluster Index %ld\n", int(L + 1), long(get_component_level_mlcluster(c, int(L), fs)));
  });
  print_divider_line();
}

int64_t get_component_mlcluster(hashref c, int level, int64_t& foundlevel, int fs) {
  foundlevel = level < 0 ? 0 : -1;
  const auto& table = componentmllookuphash[fs];
  if (level < 0 || !table || table->levels.empty()) return -1;
  const MLLookupLevel& t = *table->levels[std::min<size_t>(size_t(level), table->levels.size() - 1)];
  if (!covers(t, c)) return -1;
  const mllookup_entry& e = t[c];
  if (e.cluster != -1) foundlevel = e.level;
  return e.cluster;
}

void mlcluster_point(uint64_t index, int fs, double& x, double& y) {
  const mlclusters_record& r = mlclusters[fs][index];
  if (!anchored_mlcluster_origin(index, x, y)) {
    x = r.x;
    y = r.y;
  }
  if (placementlocationreference == 1) {
    x += r.width / 2;
    y += r.height / 2;
  }
}

namespace {

void collect_cells(uint64_t index, std::vector<hashref>& out, int fs, int depth) {
  const auto& all = mlclusters[fs];
  // Members point to lower levels only; the bound guards a record set that loops.
  if (index >= all.size() || depth > int(mlclusterslevels[fs].size()) + 1) return;
  for (const mlobject& m : all[index].members) {
    if (m.type == MLOBJECT_COMPONENT)
      out.push_back(m.component());
    else if (m.type == MLOBJECT_SDP)
      get_cluster_cells(m.id.group, m.module(), out, fs);
    else if (m.type == MLOBJECT_MLCLUSTER)
      collect_cells(m.id.first, out, fs, depth + 1);
  }
}

}  // namespace

void get_mlcluster_cells(uint64_t index, std::vector<hashref>& out, int fs) { collect_cells(index, out, fs, 0); }

namespace {

// The cluster number of a structural member: that of the first cell of its level-0 group.
int64_t structural_cluster_number(const mlobject& g, int fs) {
  const auto& groups = plmodule(fs, g.module()).cellgroups;
  if (g.id.group >= groups.size() || groups[g.id.group].members.empty()) return -1;
  return get_componentclusterindex(groups[g.id.group].members.front());
}

void mark_placed(hashref c, int fs) {
  if (setmlclustercomponentsasplaced == 1) mark_cc_component_placed(fs, c);
}

void place_members(uint64_t index, int fs, double x, double y, int depth) {
  auto& all = mlclusters[fs];
  if (index >= all.size() || depth > int(mlclusterslevels[fs].size()) + 1) return;
  const double W = all[index].width, H = all[index].height;
  const bool centre = placementlocationreference == 1;
  // Copied: a member cluster's placement below does not change this list, but keeps it simple.
  const std::vector<mlobject> members = all[index].members;
  for (const mlobject& m : members) {
    if (m.type == MLOBJECT_COMPONENT) {
      const hashref c = m.component();
      if (!design[fs].components.valid(c)) continue;
      ComponentRec& rec = design[fs].components[c];
      double w = 0, h = 0;
      if (!rec.libcell.none())
        if (const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot)) {
          w = cell->width;
          h = cell->height;
        }
      if (rec.orientation > 3) std::swap(w, h);
      rec.x = centre ? x + W / 2 - w / 2 : x;
      rec.y = centre ? y + H / 2 - h / 2 : y;
      mark_placed(c, fs);
    } else if (m.type == MLOBJECT_SDP) {
      const int64_t k = structural_cluster_number(m, fs);
      if (k < 0 || uint64_t(k) >= totalindexedgroups) continue;
      const uint64_t n = sclusterWH.size() / 2;
      double cx = x, cy = y;
      if (centre && uint64_t(k) < n) {
        cx = x + W / 2 - sclusterWH[uint64_t(k)] / 2;
        cy = y + H / 2 - sclusterWH[n + uint64_t(k)] / 2;
      }
      const plmodule_record& r = plmodule(fs, m.module());
      if (plmodulecellgroupspreplacementBBs[fs] && m.id.group < r.cellgrouppreplacementBBs.size()) {
        cx -= r.cellgrouppreplacementBBs[m.id.group].x;
        cy -= r.cellgrouppreplacementBBs[m.id.group].y;
      }
      set_cellgroup_cluster_corner(uint64_t(k), fs, cx, cy);
      // A timing analysis during the run sees the cluster's cells where the cluster stands.
      if (GPsetclustercomponentsatclustercentreforSTA != 0) set_cluster_members_at_block(uint64_t(k), cx, cy, fs);
    } else if (m.type == MLOBJECT_MLCLUSTER) {
      const uint64_t k = m.id.first;
      if (k >= all.size()) continue;
      double mx = x, my = y;
      if (centre) {
        mx = x + W / 2 - all[k].width / 2;
        my = y + H / 2 - all[k].height / 2;
      }
      all[k].x = mx;
      all[k].y = my;
      place_members(k, fs, mx, my, depth + 1);
    }
  }
}

bool structural_sizes_ready(int fs) {
  if (plmlclustersexist[fs] == 2 && sclusterWH.empty()) {
    print_error("ERROR: Multi-Level Cluster Type is with cellgroups, but global Cluster W, H array is not "
                "available!\n");
    return false;
  }
  return true;
}

}  // namespace

int set_mlcluster_members_location_as_parent_location(uint64_t index, int fs, double x, double y) {
  if (!structural_sizes_ready(fs)) return -1;
  place_members(index, fs, x, y, 0);
  return 0;
}

void shift_cellgroup_cluster(hashref module, uint64_t group, double dx, int drows, int fs) {
  plmodule_record& r = plmodule(fs, module);
  walk_cluster_groups(r.cellgroups, group, [&](uint64_t k) {
    r.cellgroups[k].originx += dx;
    r.cellgroups[k].originy += drows;
    return false;
  });
}

void shift_mlcluster_members(uint64_t index, double dx, double dy, int fs) {
  auto& all = mlclusters[fs];
  const int drows = plsite.height > 0 ? int(std::lround(dy / plsite.height)) : 0;
  std::vector<uint64_t> stack{index};
  std::vector<char> seen(all.size(), 0);
  while (!stack.empty()) {
    const uint64_t k = stack.back();
    stack.pop_back();
    if (k >= all.size() || seen[k]) continue;
    seen[k] = 1;
    if (k != index) {
      all[k].x += dx;
      all[k].y += dy;
    }
    for (const mlobject& m : all[k].members) {
      if (m.type == MLOBJECT_COMPONENT) {
        const hashref c = m.component();
        if (!design[fs].components.valid(c)) continue;
        ComponentRec& r = design[fs].components[c];
        r.x += dx;
        r.y += dy;
        mark_placed(c, fs);
      } else if (m.type == MLOBJECT_SDP) {
        shift_cellgroup_cluster(m.module(), m.id.group, dx, drows, fs);
      } else if (m.type == MLOBJECT_MLCLUSTER) {
        stack.push_back(m.id.first);
      }
    }
  }
}

int move_mlcluster_members_location_as_parent_location(uint64_t index, int fs, double x, double y) {
  if (!structural_sizes_ready(fs)) return -1;
  const mlclusters_record& r = mlclusters[fs][index];
  // Every object below moves by the cluster's own displacement, grandchildren included.
  shift_mlcluster_members(index, x - r.x, y - r.y, fs);
  return 0;
}

uint64_t mlcluster_level(uint64_t index, int fs) {
  const std::vector<uint64_t>& levels = mlclusterslevels[fs];
  const uint64_t L = get_mlcluster_nearest_mlclusterslevels_index(index, 0, 0, fs);
  // The search answers the level below when the index lies at or past that level's end.
  return L < levels.size() && index >= levels[L] ? L + 1 : L;
}

void reset_mlclusters_placed_flag(int fs) {
  for (mlclusters_record& r : mlclusters[fs]) r.placed = 0;
}

const char* mlclusters_type_name(int fs) {
  switch (plmlclustersexist[fs]) {
    case 1:
      return "nocellgroups - Multi-Level Clusters exist, and do NOT include Structural Clusters";
    case 2:
      return "cellgroups - Multi-Level Clusters exist, and do include Structural Clusters";
    default:
      return "none - no Multi-Level Clusters available";
  }
}
