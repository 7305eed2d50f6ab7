#include "placement/clustering/mlcluster_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_boxes.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

bool structural_cluster_tables_exist() { return componentclusterindexhash && !sclusterWH.empty(); }

void free_structural_cluster_tables() {
  std::vector<double>().swap(sclusterWH);
  clear_componentclusterindexhash();
  clear_level0grouplists();
}

structural_cluster_tables::structural_cluster_tables(int fs, bool onlyifabsent) {
  if (onlyifabsent && structural_cluster_tables_exist()) return;
  init_componentclusterindexhash(fs);
  create_componentclusterindexhash(fs);
  sclusterWH.clear();
  get_clusters_WH(sclusterWH, fs);
  built_ = true;
}

structural_cluster_tables::~structural_cluster_tables() {
  if (built_) free_structural_cluster_tables();
}

namespace {

int level_index(uint64_t index, int fs) { return int(get_mlcluster_level(index, fs)) - 1; }

bool levels_exist(int fs, const char* what) {
  if (!mlclusterslevels[fs].empty()) return true;
  print_error("ERROR: Multi-Level Cluster Levels do not exist - Cannot %s!\n", what);
  return false;
}

// The cells below `holder`'s former member: their entries from level L up are those of the
// holder's chain (the holder and its ancestors); none when holder is -1.
void relink_cells(const std::vector<hashref>& cells, int L, int64_t holder, int fs) {
  const auto& all = mlclusters[fs];
  const int levels = int(mlclusterslevels[fs].size());
  std::vector<int64_t> chain(size_t(std::max(levels, 0)), -1);
  for (int64_t a = holder, guard = 0; a >= 0 && uint64_t(a) < all.size() && guard <= levels; a = all[size_t(a)].parent, ++guard) {
    const int l = level_index(uint64_t(a), fs);
    if (l >= L && l < levels && chain[size_t(l)] == -1) chain[size_t(l)] = a;
  }
  for (hashref c : cells)
    for (int l = L; l < levels; ++l) set_component_level_mlcluster(c, l, chain[size_t(l)], fs);
}

uint64_t member_position(const mlclusters_record& r, uint64_t m) {
  for (uint64_t p = 0; p < r.members.size(); ++p)
    if (r.members[p].type == MLOBJECT_MLCLUSTER && r.members[p].id.first == m) return p;
  return r.members.size();
}

void append_member(uint64_t index, const mlobject& m, double area, int fs) {
  insert_member_to_mlcluster(index, m.type, m.id.first, m.id.slot, m.type == MLOBJECT_MLCLUSTER ? m.id.first : m.id.group,
                             area, fs);
}

}  // namespace

void collapse_mlcluster_mlmember(uint64_t H, uint64_t M, int fs) {
  auto& all = mlclusters[fs];
  const int L = level_index(M, fs);
  std::vector<hashref> cells;
  get_mlcluster_cells(M, cells, fs);
  for (hashref c : cells) set_component_level_mlcluster(c, L, -1, fs);
  const double a = all[H].area;
  const uint64_t p = member_position(all[H], M);
  if (p < all[H].members.size()) remove_mlcluster_member(H, p, a, fs);
  const size_t n = all[M].members.size();
  for (size_t k = 0; k < n; ++k) {
    const mlobject m = all[M].members.front();
    remove_mlcluster_member(M, 0, all[M].area - mlmember_area(m, fs), fs);
    append_member(H, m, a, fs);
  }
  update_mlcluster_BB_size(M, fs);
  update_mlcluster_BB_size(H, fs);
}

int collapse_mlcluster_members(uint64_t index, int fs) {
  if (!levels_exist(fs, "Collapse Multi-Level Cluster")) return -1;
  for (uint64_t m : mlclusters[fs][index].mlcluster_members()) collapse_mlcluster_mlmember(index, m, fs);
  return 0;
}

void flatten_mlclusters(int fs) {
  if (!levels_exist(fs, "Dump Multi-Level Clusters")) return;
  auto& all = mlclusters[fs];
  const uint64_t m = mlminimumnumberofmembers;
  print_divider_line();
  print_info("INFO: Collapsing Multi-Level Clusters:\n");
  print_info("INFO: Starting Top-Down Collapsing...\n");
  uint64_t topdown = 0, bottomup = 0, cleanup = 0;
  for (uint64_t j = all.size(); j-- > 0;) {
    while (true) {
      const uint64_t n = all[j].members.size();
      if (n == 0 || n >= m) break;
      std::vector<uint64_t> candidates = all[j].mlcluster_members();
      if (candidates.empty()) break;
      std::stable_sort(candidates.begin(), candidates.end(),
                       [&](uint64_t a, uint64_t b) { return all[a].area > all[b].area; });
      const size_t considered = std::min(candidates.size(), size_t(std::max(topdownflatteningarearange, 0)));
      int64_t winner = -1;
      double best = 0;
      for (size_t k = 0; k < considered; ++k) {
        const mlclusters_record& cand = all[candidates[k]];
        if (cand.members.empty()) continue;
        const uint64_t c = cand.mlcluster_members().size();
        if (c == 0) continue;
        const double score = std::fabs(double(n) - 1 + double(c) - double(m));
        if (winner < 0 || score < best) {
          winner = int64_t(candidates[k]);
          best = score;
        }
      }
      if (winner < 0) break;
      collapse_mlcluster_mlmember(j, uint64_t(winner), fs);
      ++topdown;
    }
  }
  print_info("INFO: Top-Down Collapsing Complete.\n");
  print_info("INFO: Starting Bottom-Up, Clean-Up Collapsing...\n");
  for (uint64_t k = 0; k < all.size(); ++k) {
    const uint64_t e = all[k].members.size();
    if (e == 0) continue;
    bool collapsed = false;
    if (e < m && all[k].parent >= 0) {
      const double pc = double(all[size_t(all[k].parent)].members.size());
      if (std::fabs(double(m) - pc) > std::fabs(double(m) - (pc - 1 + double(e)))) {
        collapse_mlcluster_mlmember(uint64_t(all[k].parent), k, fs);
        ++bottomup;
        collapsed = true;
      }
    }
    if (!collapsed && double(e) < double(cleanupperc) / 100.0 * double(m) && all[k].parent >= 0) {
      collapse_mlcluster_mlmember(uint64_t(all[k].parent), k, fs);
      ++cleanup;
    }
  }
  print_info("INFO: Bottom-Up, Clean-Up Collapsing Complete.\n");
  const double total = all.empty() ? 1 : double(all.size());
  print_optinfo("OPT-INFO: Top-Down Collapsed Multi-Level Clusters %lu, %.3f%%.\n", (unsigned long)topdown,
                double(topdown) / total * 100);
  print_optinfo("OPT-INFO: Bottom-Up Collapsed Multi-Level Clusters %lu, %.3f%%.\n", (unsigned long)bottomup,
                double(bottomup) / total * 100);
  print_optinfo("OPT-INFO: Clean-Up Collapsed Multi-Level Clusters %lu, %.3f%%.\n", (unsigned long)cleanup,
                double(cleanup) / total * 100);
}

namespace {

void record_line(uint64_t i, int fs) {
  const mlclusters_record& r = mlclusters[fs][i];
  printf("Multi-Level Cluster Index: %lu, Name: %s, Level: %lu, Number of Members: %lu, Area: %.3fum^2, Origin (x, "
         "y): (%.3f, %.3f), Width, Height: (%.3f, %.3f)\n",
         (unsigned long)i, r.name.c_str(), (unsigned long)get_mlcluster_level(i, fs), (unsigned long)r.members.size(),
         r.area, r.x, r.y, r.width, r.height);
}

void member_lines(uint64_t i, int fs) {
  for (const mlobject& m : mlclusters[fs][i].members) {
    if (m.type == MLOBJECT_MLCLUSTER) {
      printf("Member is Multi-Level Cluster, Index %lu\n", (unsigned long)m.id.first);
    } else if (m.type == MLOBJECT_COMPONENT) {
      const hashref c = m.component();
      printf("Member is Component, Component %s\n",
             design[fs].components.valid(c) ? design[fs].components.name(c).c_str() : "");
    } else if (m.type == MLOBJECT_SDP) {
      const hashref mod = m.module();
      const auto& groups = plmodule(fs, mod).cellgroups;
      printf("Member is Structural Cluster, Module: %s, Group: %lu, Group Name: %s\n",
             design[fs].modules.valid(mod) ? design[fs].modules.name(mod).c_str() : "", (unsigned long)m.id.group,
             m.id.group < groups.size() ? groups[m.id.group].name.c_str() : "");
    }
  }
}

}  // namespace

void flatten_mlclusters_simple(int fs) {
  if (!levels_exist(fs, "Dump Multi-Level Clusters")) return;
  auto& all = mlclusters[fs];
  const uint64_t m = mlminimumnumberofmembers;
  print_divider_line();
  printf("Collapsing Multi-Level Clusters:\n");
  for (uint64_t j = all.size(); j-- > 0;) {
    while (true) {
      if (all[j].placed) printf("Multi-Level Cluster %ld is Placed.\n", long(j));
      if (all[j].members.size() >= m) break;
      record_line(j, fs);
      print_divider_line();
      member_lines(j, fs);
      if (all[j].mlcluster_members().empty()) break;
      printf("DEBUG: Collapsing Multi-Level Cluster %lu (Top-Down), as it violates mlminimumnumberofmembers.\n",
             (unsigned long)j);
      collapse_mlcluster_members(j, fs);
    }
  }
  for (uint64_t k = 0; k < all.size(); ++k) {
    if (all[k].placed) printf("Multi-Level Cluster %ld is Placed.\n", long(k));
    if (all[k].members.empty() || all[k].members.size() >= m || all[k].parent < 0) continue;
    const uint64_t P = uint64_t(all[k].parent);
    printf("Multi-Level Cluster %s has Multi-Level Cluster %s as Parent.\n", all[k].name.c_str(), all[P].name.c_str());
    record_line(P, fs);
    if (member_position(all[P], k) < all[P].members.size()) {
      printf("DEBUG: Collapsing Multi-Level Cluster %lu (Bottom-Up), as it violates mlminimumnumberofmembers.\n",
             (unsigned long)k);
      collapse_mlcluster_mlmember(P, k, fs);
    }
  }
  print_divider_line();
}

void empty_mlcluster(uint64_t index, int fs) {
  auto& all = mlclusters[fs];
  std::vector<hashref> cells;
  get_mlcluster_cells(index, cells, fs);
  while (!all[index].members.empty()) {
    const uint64_t p = all[index].members.size() - 1;
    remove_mlcluster_member(index, p, all[index].area - mlmember_area(all[index].members[p], fs), fs);
  }
  all[index].area = 0;
  update_mlcluster_BB_size(index, fs);
  // The cells below are under none of its levels' clusters any more (its removed member clusters
  // keep their own, lower entries).
  relink_cells(cells, level_index(index, fs), -1, fs);
}

void collapse_mlclusters_of_level(int fs, int V) {
  if (!levels_exist(fs, "Dump Multi-Level Clusters")) return;
  auto& all = mlclusters[fs];
  print_divider_line();
  printf("Collapsing Multi-Level Clusters of level %d:\n", V);
  if (V > int(mlclustersmaxlevel(fs))) {
    print_warning("WARNING: Specified Level Does not Exists!\n");
    return;
  }
  if (V <= 0) return;
  const auto& levels = mlclusterslevels[fs];
  const uint64_t begin = V == 1 ? 0 : levels[size_t(V) - 2], end = levels[size_t(V) - 1];
  for (uint64_t i = begin; i < end && i < all.size(); ++i) {
    if (all[i].parent >= 0) {
      const uint64_t P = uint64_t(all[i].parent);
      printf("Multi-Level Cluster %s will move its members to %s.\n", all[i].name.c_str(), all[P].name.c_str());
      collapse_mlcluster_mlmember(P, i, fs);
    } else {
      printf("By Flattening Cluster %s will make its members unclustered.\n", all[i].name.c_str());
      const double ar = all[i].height > 0 ? all[i].width / all[i].height : 1, u = all[i].utilisation;
      empty_mlcluster(i, fs);
      if (all[i].placed) {
        all[i].x = all[i].y = 0;
        all[i].placed = 0;
      }
      set_mlcluster_BB_size(i, 0, 0, 1, 1, 0, 0, ar, u, fs);
    }
  }
}

namespace {

bool is_ancestor(uint64_t a, uint64_t of, int fs) {
  const auto& all = mlclusters[fs];
  for (int64_t p = all[of].parent, guard = 0; p >= 0 && guard <= int64_t(all.size()); p = all[size_t(p)].parent, ++guard)
    if (uint64_t(p) == a) return true;
  return false;
}

}  // namespace

void merge_mlcluster(uint64_t S, uint64_t D, int fs) {
  auto& all = mlclusters[fs];
  const int LD = level_index(D, fs), LS = level_index(S, fs);
  const bool ancestor = is_ancestor(D, S, fs);
  double s = all[S].area, d = all[D].area;
  std::vector<hashref> cells;
  get_mlcluster_cells(S, cells, fs);
  while (!all[S].members.empty()) {
    const uint64_t p = all[S].members.size() - 1;
    const mlobject m = all[S].members[p];
    const double x = mlmember_area(m, fs);
    s -= x;
    if (!ancestor) d += x;
    remove_mlcluster_member(S, p, s, fs);
    append_member(D, m, d, fs);
  }
  // The moved cells: under S's chain no more, under D's from S's level up.
  relink_cells(cells, std::min(LS, LD), int64_t(D), fs);
  update_mlcluster_BB_size(S, fs);
  update_mlcluster_BB_size(D, fs);
  mlclusters_record& r = all[D];
  if (r.x + r.width > coreareax[fs]) r.x = coreareax[fs] - r.width;
  if (r.y + r.height > coreareay[fs]) r.y = coreareay[fs] - r.height;
  if (r.placed) {
    setmlclustercomponentsasplaced = 1;
    set_mlcluster_members_location_as_parent_location(D, fs, r.x, r.y);
    setmlclustercomponentsasplaced = 0;
  }
}

void remove_mlclusters(int fs) {
  clear_componentmllookuphash(fs);
  std::vector<uint64_t>().swap(mlclusterslevels[fs]);
  clear_mlclusters(fs);
  clear_componentccBBshash(fs);
}
