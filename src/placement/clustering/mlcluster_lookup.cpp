#include "placement/clustering/mlcluster_lookup.h"

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlclusters.h"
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

void build_componentmllookuphash(int fs) {
  auto table = std::make_unique<MLLookupTable>();
  const std::vector<uint64_t>& levels = mlclusterslevels[fs];
  const auto& all = mlclusters[fs];
  std::vector<hashref> cells;
  uint64_t begin = 0;
  for (size_t L = 0; L < levels.size(); ++L) {
    auto level = std::make_unique<MLLookupLevel>(SideTableKind::Component, mllookup_entry{}, fs);
    level->build_like(design[fs].components, fs);
    // A component clustered at no lower level than L keeps the answer of the level below.
    if (L > 0) {
      const MLLookupLevel& below = *table->levels.back();
      design[fs].components.for_each([&](hashref c, auto&) {
        if (covers(below, c) && covers(*level, c)) (*level)[c] = below[c];
      });
    }
    for (uint64_t i = begin; i < levels[L] && i < all.size(); ++i) {
      cells.clear();
      get_mlcluster_cells(i, cells, fs);
      for (hashref c : cells)
        if (covers(*level, c)) (*level)[c] = mllookup_entry{int64_t(i), int64_t(L)};
    }
    table->levels.push_back(std::move(level));
    begin = levels[L];
  }
  componentmllookuphash[fs] = std::move(table);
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

void get_mlcluster_cells(uint64_t index, std::vector<hashref>& out, int fs) {
  const auto& all = mlclusters[fs];
  std::vector<uint64_t> stack{index};
  // Members point to lower levels only; the bound guards a record set that loops.
  for (size_t steps = 0; !stack.empty() && steps <= all.size(); ++steps) {
    const uint64_t i = stack.back();
    stack.pop_back();
    if (i >= all.size()) continue;
    const mlclusters_record& r = all[i];
    out.insert(out.end(), r.members.begin(), r.members.end());
    for (const auto& g : r.groupmembers) get_cluster_cells(g.group, g.module, out, fs);
    for (auto it = r.mlmembers.rbegin(); it != r.mlmembers.rend(); ++it) stack.push_back(*it);
  }
}

namespace {

// The cluster number of a structural member: that of the first cell of its level-0 group.
int64_t structural_cluster_number(const mlclusters_record::group_member& g, int fs) {
  const auto& groups = plmodule(fs, g.module).cellgroups;
  if (g.group >= groups.size() || groups[g.group].members.empty()) return -1;
  return get_componentclusterindex(groups[g.group].members.front());
}

void place_members(uint64_t index, int fs, double x, double y, int depth) {
  auto& all = mlclusters[fs];
  if (index >= all.size() || depth > int(all.size())) return;
  const double W = all[index].width, H = all[index].height;
  const bool centre = placementlocationreference == 1;
  for (hashref c : all[index].members) {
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
    if (setmlclustercomponentsasplaced == 1 && cccomponenthash_exists(fs)) (*cccomponenthash[fs])[c].state = CC_PLACED;
  }
  for (const auto& g : all[index].groupmembers) {
    const int64_t k = structural_cluster_number(g, fs);
    if (k < 0 || uint64_t(k) >= totalindexedgroups) continue;
    const uint64_t n = sclusterWH.size() / 2;
    double cx = x, cy = y;
    if (centre && uint64_t(k) < n) {
      cx = x + W / 2 - sclusterWH[uint64_t(k)] / 2;
      cy = y + H / 2 - sclusterWH[n + uint64_t(k)] / 2;
    }
    const plmodule_record& r = plmodule(fs, g.module);
    if (plmodulecellgroupspreplacementBBs[fs] && g.group < r.cellgrouppreplacementBBs.size()) {
      cx -= r.cellgrouppreplacementBBs[g.group].x;
      cy -= r.cellgrouppreplacementBBs[g.group].y;
    }
    set_cellgroup_cluster_corner(uint64_t(k), fs, cx, cy);
  }
  for (uint64_t m : all[index].mlmembers) {
    if (m >= all.size()) continue;
    double mx = x, my = y;
    if (centre) {
      mx = x + W / 2 - all[m].width / 2;
      my = y + H / 2 - all[m].height / 2;
    }
    all[m].x = mx;
    all[m].y = my;
    place_members(m, fs, mx, my, depth + 1);
  }
}

}  // namespace

int set_mlcluster_members_location_as_parent_location(uint64_t index, int fs, double x, double y) {
  if (plmlclustersexist[fs] == 2 && sclusterWH.empty()) {
    print_error("ERROR: Multi-Level Cluster Type is with cellgroups, but global Cluster W, H array is not "
                "available!\n");
    return -1;
  }
  place_members(index, fs, x, y, 0);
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
