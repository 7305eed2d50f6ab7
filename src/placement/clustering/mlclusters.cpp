#include "placement/clustering/mlclusters.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfloat>

#include "netlist/design/blockages.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

per_flow_step<std::vector<mlclusters_record>> mlclusters;
per_flow_step<int> plmlclustersflattened{};
uint64_t totallevel0components = 0, totallevel0cellgroups = 0;
double avgmlclusterarea = 0;

std::vector<hashref> mlclusters_record::component_members() const {
  std::vector<hashref> out;
  for (const mlobject& m : members)
    if (m.type == MLOBJECT_COMPONENT) out.push_back(m.component());
  return out;
}

std::vector<mlclusters_record::group_member> mlclusters_record::group_members() const {
  std::vector<group_member> out;
  for (const mlobject& m : members)
    if (m.type == MLOBJECT_SDP) out.push_back(group_member{m.module(), m.id.group});
  return out;
}

std::vector<uint64_t> mlclusters_record::mlcluster_members() const {
  std::vector<uint64_t> out;
  for (const mlobject& m : members)
    if (m.type == MLOBJECT_MLCLUSTER) out.push_back(m.id.first);
  return out;
}

int insert_member_to_mlcluster(uint64_t index, int type, uint64_t bucket, int slot, uint64_t group, double newarea,
                               int fs) {
  auto& all = mlclusters[fs];
  const auto& levels = mlclusterslevels[fs];
  // Levels that claim records the array does not hold: the model is inconsistent.
  if (all.empty() && !levels.empty() && levels.back() > 0) {
    print_error("ERROR: Multi-Level Clusters do not exist but Multi-Level Cluster Levels exist - Cannot insert "
                "Multi-Level Cluster member!\n");
    return -1;
  }
  if (index >= all.size()) {
    index = all.size();
    all.emplace_back();
    all.back().level = levels.empty() ? 0 : int(levels.size() - 1);
  }
  mlobject m;
  m.type = type;
  if (type == MLOBJECT_MLCLUSTER) {
    m.id.first = group;
    if (group < all.size()) all[group].parent = int64_t(index);
  } else {
    m.id.first = bucket;
    m.id.slot = slot;
    if (type == MLOBJECT_SDP) m.id.group = group;
  }
  all[index].members.push_back(m);
  all[index].area = newarea;
  run_mlclusters_edit_hooks(fs);
  return 0;
}

int remove_mlcluster_member(uint64_t index, uint64_t position, double newarea, int fs) {
  auto& all = mlclusters[fs];
  mlclusters_record& r = all[index];
  if (position >= r.members.size()) {
    print_plain("ERROR: Invalid Member Index, %lu (%lu Members)- Cannot Remove Multi-Level Cluster Member.\n",
                (unsigned long)position, (unsigned long)r.members.size());
    return -1;
  }
  const mlobject m = r.members[position];
  if (m.type == MLOBJECT_MLCLUSTER && m.id.first < all.size()) all[m.id.first].parent = -1;
  r.members.erase(r.members.begin() + long(position));
  run_mlclusters_edit_hooks(fs);
  if (r.members.empty()) {
    std::vector<mlobject>().swap(r.members);
    r.area = 0;
  } else {
    r.area = newarea;
  }
  return 0;
}

void begin_mlclusters_level(int fs) {
  auto& levels = mlclusterslevels[fs];
  levels.push_back(mlclusters[fs].size());
  if (levels.size() == 1)
    init_componentmllookuphash(0, fs);
  else
    init_componentmllookuphash(int(levels.size() - 1), fs);
}

void end_mlclusters_level(int fs) {
  if (!mlclusterslevels[fs].empty()) mlclusterslevels[fs].back() = mlclusters[fs].size();
}

void enter_mlclusters_placed_state(int fs) {
  ensure_placement_rows(fs);
  currentMLGPscope = -2;
  currentMLGPlevel = int64_t(mlclusterslevels[fs].size()) - 1;
  placementstate[fs] = 9;
}

int64_t get_mlcluster_parent(uint64_t index, int fs) {
  if (mlclusterslevels[fs].empty()) {
    print_error("ERROR: Multi-Level Cluster Levels do not exist - Cannot Get Multi-Level Cluster Parent!\n");
    return -1;
  }
  return mlclusters[fs][index].parent;
}

void get_mlcluster_immediate_members(uint64_t index, std::vector<uint64_t>& out, int fs) {
  const auto& all = mlclusters[fs];
  for (const mlobject& m : all[index].members)
    if (m.type == MLOBJECT_MLCLUSTER && m.id.first < all.size() && all[m.id.first].area > 0) out.push_back(m.id.first);
}

namespace {

uint64_t group_tree_size(const std::vector<cellgroup_record>& groups, uint64_t g, int depth) {
  if (g >= groups.size() || depth > int(groups.size())) return 0;
  uint64_t n = 1;
  for (uint64_t r : groups[g].relatives) n += group_tree_size(groups, r, depth + 1);
  return n;
}

}  // namespace

uint64_t get_mlcluster_total_objects_down(uint64_t index, int fs) {
  const auto& all = mlclusters[fs];
  uint64_t n = 0;
  for (const mlobject& m : all[index].members) {
    if (m.type == MLOBJECT_COMPONENT) {
      ++n;
    } else if (m.type == MLOBJECT_SDP) {
      const auto& groups = plmodule(fs, m.module()).cellgroups;
      if (m.id.group < groups.size()) n += group_tree_size(groups, m.id.group, 0) * groups[m.id.group].members.size();
    } else if (m.type == MLOBJECT_MLCLUSTER && m.id.first < all.size() && m.id.first != index) {
      n += 1 + get_mlcluster_total_objects_down(m.id.first, fs);
    }
  }
  return n;
}

uint64_t get_mlcluster_level(uint64_t index, int fs) {
  const auto& levels = mlclusterslevels[fs];
  for (size_t L = 0; L < levels.size(); ++L)
    if (levels[L] > index) return L + 1;
  return levels.size();
}

double component_cell_area(hashref c, int fs) {
  if (!design[fs].components.valid(c)) return 0;
  return libcell_area(design[fs].components[c].libcell);
}

namespace {

double structural_area(int64_t k) {
  const uint64_t n = sclusterWH.size() / 2;
  if (k < 0 || uint64_t(k) >= n) return 0;
  return sclusterWH[uint64_t(k)] * sclusterWH[n + uint64_t(k)];
}

int64_t structural_number(const mlobject& m, int fs) {
  const auto& groups = plmodule(fs, m.module()).cellgroups;
  if (m.id.group >= groups.size() || groups[m.id.group].members.empty()) return -1;
  return get_componentclusterindex(groups[m.id.group].members.front());
}

}  // namespace

double mlmember_area(const mlobject& m, int fs) {
  switch (m.type) {
    case MLOBJECT_COMPONENT:
      return component_cell_area(m.component(), fs);
    case MLOBJECT_MLCLUSTER:
      return m.id.first < mlclusters[fs].size() ? mlclusters[fs][m.id.first].area : 0;
    case MLOBJECT_SDP:
      return structural_area(structural_number(m, fs));
    default:
      return 0;
  }
}

namespace {

// What stands for a component at level index L: a cluster (>= 0, kind 1), a structural cluster
// (kind 2, its number), or the component itself (kind 0).
struct level_object {
  int kind = 0;
  int64_t index = -1;
};

level_object object_at(hashref c, int L, int fs) {
  int64_t found = -1;
  const int64_t m = L < 0 ? -1 : get_component_mlcluster(c, L, found, fs);
  if (m >= 0) return {1, m};
  const int64_t k = componentclusterindexhash ? get_componentclusterindex(c) : -1;
  if (k >= 0) return {2, k};
  return {0, -1};
}

}  // namespace

void get_level_objects(int L, uint64_t& components, uint64_t& clusters, uint64_t& groups, int fs) {
  auto& table = design[fs].components;
  const uint64_t buckets = table.bucketcount() + 1;
  std::vector<std::atomic<uint8_t>> mlflags(mlclusters[fs].size() + 1);
  // One flag per structural cluster: no shared list to search under a lock.
  std::vector<std::atomic<uint8_t>> groupflags(totalindexedgroups + 1);
  for (auto& f : mlflags) f.store(0, std::memory_order_relaxed);
  for (auto& f : groupflags) f.store(0, std::memory_order_relaxed);
  std::atomic<uint64_t> own{0};
  const int threads = std::max(1, maxthreads);
#pragma omp parallel num_threads(threads)
  {
    const int t = omp_get_thread_num(), n = omp_get_num_threads();
    const uint64_t first = buckets * uint64_t(t) / uint64_t(n), last = buckets * uint64_t(t + 1) / uint64_t(n);
    uint64_t mine = 0;
    table.for_each_in(first, last, [&](hashref c, auto&) {
      const level_object o = object_at(c, L, fs);
      if (o.kind == 1 && uint64_t(o.index) < mlflags.size())
        mlflags[size_t(o.index)].store(1, std::memory_order_relaxed);
      else if (o.kind == 2 && uint64_t(o.index) < groupflags.size())
        groupflags[size_t(o.index)].store(1, std::memory_order_relaxed);
      else if (o.kind == 0)
        ++mine;
    });
    own.fetch_add(mine);
  }
  uint64_t ml = 0, gr = 0;
#pragma omp parallel for num_threads(threads) reduction(+ : ml)
  for (int64_t i = 0; i < int64_t(mlflags.size()); ++i) ml += mlflags[size_t(i)].load(std::memory_order_relaxed);
  for (const auto& f : groupflags) gr += f.load(std::memory_order_relaxed);
  components = own.load();
  clusters = ml;
  groups = gr;
}

uint64_t get_level_objects_and_components_mlclusters_clusters_lists(int L, uint64_t& components, uint64_t& clusters,
                                                                    uint64_t& groups, std::vector<hashref>& complist,
                                                                    std::vector<uint64_t>& mllist,
                                                                    std::vector<uint64_t>& grouplist, int fs) {
  complist.clear();
  mllist.clear();
  grouplist.clear();
  std::vector<uint8_t> mlseen(mlclusters[fs].size() + 1, 0), groupseen(totalindexedgroups + 1, 0);
  design[fs].components.for_each([&](hashref c, auto&) {
    const level_object o = object_at(c, L, fs);
    if (o.kind == 1) {
      if (uint64_t(o.index) < mlseen.size() && !mlseen[size_t(o.index)]) {
        mlseen[size_t(o.index)] = 1;
        mllist.push_back(uint64_t(o.index));
      }
    } else if (o.kind == 2) {
      if (uint64_t(o.index) < groupseen.size() && !groupseen[size_t(o.index)]) {
        groupseen[size_t(o.index)] = 1;
        grouplist.push_back(uint64_t(o.index));
      }
    } else {
      complist.push_back(c);
    }
  });
  components = complist.size();
  clusters = mllist.size();
  groups = grouplist.size();
  return groups;
}

double get_mlobject_area(int L, hashref c, int fs) {
  int64_t found = -1;
  const int64_t m = L < 0 ? -1 : get_component_mlcluster(c, L, found, fs);
  if (m >= 0) return mlclusters[fs][size_t(m)].area;
  const int64_t k = get_componentclusterindex(c);
  if (k >= 0) return structural_area(k);
  return component_cell_area(c, fs);
}

namespace {

bool level_in_range(int L, int fs) {
  const uint64_t n = mlclusterslevels[fs].size();
  if (L < 0 || uint64_t(L) >= n) {
    print_invalid_mlcluster_level(n, n - 1);
    return false;
  }
  return true;
}

void level_range(int L, int fs, uint64_t& begin, uint64_t& end, bool incremental) {
  const auto& levels = mlclusterslevels[fs];
  begin = L == 0 ? 0 : (uint64_t(L) - 1 < levels.size() ? levels[size_t(L) - 1] : mlclusters[fs].size());
  end = incremental && uint64_t(L) == levels.size() ? mlclusters[fs].size()
                                                    : (uint64_t(L) < levels.size() ? levels[size_t(L)] : begin);
  if (incremental && uint64_t(L) + 1 == levels.size() && end < mlclusters[fs].size()) end = mlclusters[fs].size();
  end = std::min<uint64_t>(end, mlclusters[fs].size());
}

}  // namespace

double compute_avgmlclusterarea(int L, int fs) {
  if (L < 0) {
    const double objects =
        double(totallevel0components) + double(totallevel0cellgroups) - double(get_total_grouped_cells(fs));
    avgmlclusterarea = objects > 0 ? topmodulearea[fs] / objects : 0;
    return avgmlclusterarea;
  }
  if (!level_in_range(L, fs)) return 0;
  uint64_t b = 0, e = 0;
  level_range(L, fs, b, e, false);
  double sum = 0;
  for (uint64_t i = b; i < e; ++i) sum += mlclusters[fs][i].area;
  print_info("INFO: Top-Level Module Area = %.3fum^2, Multi-Level Clusters Total Area at Level %d = %.3f\n",
             topmodulearea[fs], L, sum);
  avgmlclusterarea = e > b ? sum / double(e - b) : 0;
  return avgmlclusterarea;
}

// The area `pick` keeps of the clusters of level L, from `start` (what an empty level gives).
template <class Pick>
static double level_area_extreme(int L, int fs, double start, Pick pick) {
  if (L < 0) {
    print_error("ERROR: Invalid Multi-Level Cluster Level! Flat Level is not supported.\n");
    return 0;
  }
  if (!level_in_range(L, fs)) return 0;
  uint64_t b = 0, e = 0;
  level_range(L, fs, b, e, false);
  double v = start;
  for (uint64_t i = b; i < e; ++i) v = pick(v, mlclusters[fs][i].area);
  return v;
}

double compute_minmlclusterarea(int L, int fs) {
  return level_area_extreme(L, fs, DBL_MAX, [](double a, double b) { return std::min(a, b); });
}

double compute_maxmlclusterarea(int L, int fs) {
  return level_area_extreme(L, fs, DBL_MIN, [](double a, double b) { return std::max(a, b); });
}

double compute_minmlclusterarea_incremental(int L, int64_t& at, int fs) {
  uint64_t b = 0, e = 0;
  level_range(L, fs, b, e, true);
  double v = DBL_MAX;
  at = -1;
  for (uint64_t i = b; i < e; ++i)
    if (at < 0 || mlclusters[fs][i].area < v) {
      v = mlclusters[fs][i].area;
      at = int64_t(i);
    }
  return v;
}

double compute_maxmlclusterarea_incremental(int L, int fs) {
  uint64_t b = 0, e = 0;
  level_range(L, fs, b, e, true);
  double v = DBL_MIN;
  for (uint64_t i = b; i < e; ++i) v = std::max(v, mlclusters[fs][i].area);
  return v;
}

double get_mlcluster_area(uint64_t index, int fs) {
  const mlclusters_record& r = mlclusters[fs][index];
  return (2 - r.utilisation) * r.area;
}

void clear_mlclusters(int fs) {
  if (mlclusters[fs].empty()) return;
  std::vector<mlclusters_record>().swap(mlclusters[fs]);
  std::vector<uint64_t>().swap(mlclusterslevels[fs]);
  plmlclustersexist[fs] = 0;
  plmlclustersflattened[fs] = 0;
  clear_componentmllookuphash(fs);
  run_mlclusters_clear_hooks(fs);
}

int64_t get_component_topscope_mlcluster(hashref c, int fs) {
  const auto& table = componentmllookuphash[fs];
  if (!table) return -1;
  for (size_t L = table->levels.size(); L-- > 0;) {
    const int64_t v = get_component_level_mlcluster(c, int(L), fs);
    if (v != -1) return v;
  }
  return -1;
}

int64_t get_component_max_mlcluster_level(hashref c, int fs) {
  const auto& table = componentmllookuphash[fs];
  if (!table) return -1;
  for (size_t L = table->levels.size(); L-- > 0;)
    if (get_component_level_mlcluster(c, int(L), fs) != -1) return int64_t(L) + 1;
  return -1;
}

std::unordered_map<hashref, int64_t, hashref_hash> topscope_mlclusters(int fs) {
  std::unordered_map<hashref, int64_t, hashref_hash> top;
  if (!componentmllookuphash[fs]) return top;
  design[fs].components.for_each([&](hashref c, auto&) {
    const int64_t m = get_component_topscope_mlcluster(c, fs);
    if (m >= 0) top.emplace(c, m);
  });
  return top;
}

per_flow_step<int> mlpartitionexcludelargeobjects{};
per_flow_step<std::vector<hashref>> mlpartitionexcludelargeobjectslist;
per_flow_step<std::vector<mlobject>> mlpartitionfixedobjects;

namespace {
// The hooks of one kind, built on first use (registration runs from static initialisers of other
// files) and never destroyed (the last clear may run at exit).
enum hook_kind { clear_hook, edit_hook, edited_hook };
std::vector<mlclusters_clear_hook>& hooks(hook_kind kind) {
  static auto* lists = new std::vector<mlclusters_clear_hook>[3];
  return lists[kind];
}
void run_hooks(hook_kind kind, int fs) {
  for (mlclusters_clear_hook h : hooks(kind)) h(fs);
}
}  // namespace

void add_mlclusters_clear_hook(mlclusters_clear_hook hook) { hooks(clear_hook).push_back(hook); }
void add_mlclusters_edit_hook(mlclusters_clear_hook hook) { hooks(edit_hook).push_back(hook); }
void run_mlclusters_edit_hooks(int fs) { run_hooks(edit_hook, fs); }
void add_mlclusters_edited_hook(mlclusters_clear_hook hook) { hooks(edited_hook).push_back(hook); }
void run_mlclusters_edited_hooks(int fs) { run_hooks(edited_hook, fs); }

void run_mlclusters_clear_hooks(int fs) {
  run_hooks(clear_hook, fs);
  std::vector<hashref>().swap(mlpartitionexcludelargeobjectslist[fs]);
}

bool parse_mlcluster_name(const std::string& name, uint64_t& index) {
  if (name.size() < 4 || name.compare(0, 3, "MLC") != 0 || name.size() > 3 + 19) return false;
  uint64_t v = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    v = v * 10 + uint64_t(name[i] - '0');
  }
  index = v;
  return true;
}
