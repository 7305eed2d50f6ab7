#include "placement/cellgroups/cellgroup_reports.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlist/design/physical_containers.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_constraints.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "placement/cellgroups/cellgroup_swaps.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cluster_intersection.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

const KeyName& module_name(hashref module, int step) { return design[step].modules.name(module); }

bool is_container(hashref module, int step) { return design[step].modules[module].physicalcontainer != 0; }

// Segment i of a name cut into segments of width - 1 characters (empty past its end).
std::string segment(const std::string& name, size_t i, int width) {
  const size_t n = size_t(width - 1);
  return i * n < name.size() ? name.substr(i * n, n) : std::string();
}
size_t segments(const std::string& name, int width) {
  const size_t n = size_t(width - 1);
  return std::max<size_t>(1, (name.size() + n - 1) / n);
}

void dash_line(int columns, int width) { printf("%s\n", std::string(size_t(columns) * size_t(width), '-').c_str()); }

void print_relatives(const cellgroup_record& g) {
  if (g.relatives.empty()) {
    printf("No Relatives to this Group.\n");
    return;
  }
  for (size_t k = 0; k < g.relatives.size(); ++k)
    printf("%d: Relative Group Index %ld\n", int(k), long(g.relatives[k] + 1));
}

// Members, relatives, parameters and box: the body every full group listing shares.
void print_group_body(hashref module, uint64_t group, int step) {
  print_cellgroup_members(module, group, step);
  print_relatives(plmodule(step, module).cellgroups[group]);
  print_cellgroup_parameters(module, group, "Group Physical Parameters:", step);
  dump_plmodulehash_cellgroup_preplacementBBs(module, group, step);
}

}  // namespace

int cellgroup_report_column_width(uint64_t longest, bool summary) {
  int width = summary && longest < 12 ? 13 : int(longest) + 1;
  if (listcellgroupsmaxcolumnwidth != 0 && listcellgroupsmaxcolumnwidth < width) width = listcellgroupsmaxcolumnwidth;
  // One character of a name per line at the least: a width of 1 or below would print no segment.
  return std::max(width, 2);
}

bool find_cellgroup_by_member_or_name(const std::string& name, hashref& module, uint64_t& group, int step) {
  hashref component;
  uint64_t member = 0;
  bool found = design[step].components.find(name, component) &&
               get_cellgroup_of_component(component, module, group, member, step) == 1;
  if (!found) found = get_cellgroup_by_cellgroup_name(name, module, group, step) == 1;
  if (!found) {
    print_error("ERROR: Specified Cell Group %s does not exist!\n", name.c_str());
    return false;
  }
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  const int64_t root = get_cellgroup_cluster_parent(group, module, step);
  const uint64_t shown = root >= 0 ? uint64_t(root) : group;
  print_info("INFO: Component %s, Associated Cluster %lu - Group Name %s.\n", name.c_str(), (unsigned long)(shown + 1),
             groups[shown].name.c_str());
  return true;
}

void print_cellgroup_members(hashref module, uint64_t group, int step) {
  const cellgroup_record& g = plmodule(step, module).cellgroups[group];
  printf("Group Members: ");
  for (size_t k = 0; k < g.members.size(); ++k)
    printf(k + 1 < g.members.size() ? "%s, " : "%s.\n", design[step].components.name(g.members[k]).c_str());
}

void print_cellgroup_parameters(hashref module, uint64_t group, const char* heading, int step) {
  const plmodule_record& r = plmodule(step, module);
  if (r.cellgroupconstraints) {
    dump_plmodulehash_cellgroup_parameters_constraints(module, group, step);
    return;
  }
  const cellgroup_record& g = r.cellgroups[group];
  printf("%s\n", heading);
  printf("Strides (x, y): (%.3f, %d), RxC Organisation: (%d, %d), Group Origin (x, y): (%.3f, %d)\n", g.xstride,
         g.ystride, g.rows, g.columns, g.originx, g.originy);
}

// ---- summary table ---------------------------------------------------------------------------

void dump_plmodule_cellgroups(hashref module, int width, int step) {
  const plmodule_record& r = plmodule(step, module);
  const auto& name = module_name(module, step);
  const std::string& hier = design[step].modules[module].hierarchyname;
  const int half = width / 2;
  print_coloured(COLOUR_INFO, "%-*s%-*s", width, segment(name, 0, width).c_str(), width,
                 segment(hier, 0, width).c_str());
  uint64_t cells = 0, flipflops = 0;
  const uint64_t grouped = get_plmodule_total_grouped_cells_down(module, cells, step);
  const uint64_t groupedff = get_plmodule_total_grouped_sequential_cells_down(module, flipflops, step);
  print_coloured(COLOUR_ERROR, "%*.1f", half, cellgroup_ratio(double(grouped), double(cells)));
  print_coloured(COLOUR_ERROR, "%*.1f", width, cellgroup_ratio(get_cellgroups_area(module, step), r.area));
  print_coloured(COLOUR_ERROR, "%*.1f", width, cellgroup_ratio(double(groupedff), double(flipflops)));
  print_coloured(COLOUR_ERROR, "%*.1f", width, cellgroup_ratio(r.area, topmodulearea[step]));
  print_coloured(COLOUR_INFO, "%*.2f", width, 100.0 * r.utilisation);
  uint64_t largest = 0, depth = 0, size = 0;
  for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
    largest = std::max<uint64_t>(largest, r.cellgroups[g].members.size());
    depth = std::max(depth, get_cluster_tree_depth(g, module, step));
    size = std::max(size, get_cluster_tree_size(g, module, step));
  }
  const uint64_t figures[4] = {r.cellgroups.size(), largest, depth, size};
  for (uint64_t v : figures) {
    if (v != 0)
      print_coloured(COLOUR_INFO, "%*lu", width, (unsigned long)v);
    else
      printf("%*lu", width, 0ul);
  }
  printf("\n");
  const size_t more = std::max(segments(name, width), segments(hier, width));
  if (more <= 1) return;
  for (size_t i = 1; i < more; ++i)
    print_coloured(COLOUR_INFO, "%-*s%-*s\n", width, segment(name, i, width).c_str(), width,
                   segment(hier, i, width).c_str());
  printf("\n");
}

void dump_plmodulehash_cellgroups(int step) {
  print_divider_line();
  printf("Reporting Cell Groups for all Placeable Modules:\n");
  print_divider_line();
  size_t longest = 0;
  for_each_placeable_module(step, [&](hashref m, plmodule_record&) {
    longest = std::max({longest, module_name(m, step).size(), design[step].modules[m].hierarchyname.size()});
  });
  const int w = cellgroup_report_column_width(longest, true);
  const char* headings[3][11] = {{"Module", "Hierarchical", "Grouping", "Grouping", "FF Grouping", "Module",
                                  "Utilisation", "Total", "Largest", "Largest", "Largest"},
                                 {"Name", "Name", "Ratio %", "Area Ratio %", "Ratio %", "Area %", "%", "Cell Groups",
                                  "Group Size", "Cluster", "Cluster"},
                                 {"", "", "", "", "", "", "", "", "", "Tree Depth", "Tree Size"}};
  for (const auto& line : headings) {
    for (const char* h : line) printf("%-*s", w, h);
    printf("\n");
  }
  dash_line(10, w);
  for_each_placeable_module(step, [&](hashref m, plmodule_record&) {
    if (!is_container(m, step)) dump_plmodule_cellgroups(m, w, step);
  });
  dash_line(10, w);
  print_divider_line();
}

// ---- details table ---------------------------------------------------------------------------

void dump_plmodulehash_cellgroups_details(int step) {
  print_divider_line();
  printf("Reporting Cell Groups Details for all Placeable Modules:\n");
  print_divider_line();
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    if (is_container(m, step)) return;
    std::vector<uint64_t> roots;
    size_t longest = 0;
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g)
      if (r.cellgroups[g].level == 0) {
        roots.push_back(g);
        longest = std::max(longest, r.cellgroups[g].name.size());
      }
    printf("Module: %s, Total Level 0 (FF) Groups: %lu\n", module_name(m, step).c_str(), (unsigned long)roots.size());
    if (roots.empty()) return;
    const int w = cellgroup_report_column_width(longest, false);
    dash_line(4, w);
    printf("%-*s%-*s%-*s%-*s\n", w, "FF Group Name", w, "Group Size", w, "Tree Size", w, "Tree Depth");
    dash_line(4, w);
    for (uint64_t g : roots) {
      const auto& name = r.cellgroups[g].name;
      print_coloured(COLOUR_INFO, "%-*s", w, segment(name, 0, w).c_str());
      print_coloured(COLOUR_INFO, "%*lu", w / 2, (unsigned long)r.cellgroups[g].members.size());
      print_coloured(COLOUR_ERROR, "%*lu", w, (unsigned long)get_cluster_tree_size(g, m, step));
      printf("%*lu\n", w, (unsigned long)get_cluster_tree_depth(g, m, step));
      const size_t more = segments(name, w);
      if (more <= 1) continue;
      for (size_t i = 1; i < more; ++i) print_coloured(COLOUR_INFO, "%-*s\n", w, segment(name, i, w).c_str());
      printf("\n");
    }
    dash_line(4, w);
  });
  print_divider_line();
}

// ---- cluster contents ----------------------------------------------------------------------

void dump_plmodulehash_cluster_cellgroups(int step) {
  print_divider_line();
  printf("Reporting Cluster Cell Group Contents for all Placeable Modules:\n");
  print_divider_line();
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    print_divider_line();
    print_plmodule_heading(m, "Floorplan Placeable: ", step);
    if (r.cellgroups.empty()) return;
    printf("Cluster (Level 0 Cell Groups) Group Contents:\n");
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
      const cellgroup_record& root = r.cellgroups[g];
      if (root.level != 0) continue;
      const uint64_t tree = get_cluster_tree_size(g, m, step);
      printf("Level 0 Group %lu - Group Name: %s, Group Size: %lu, Total Cluster Size: %lu:\n", (unsigned long)(g + 1),
             root.name.c_str(), (unsigned long)root.members.size(), (unsigned long)(tree * root.members.size()));
      std::vector<uint64_t> cluster;
      get_cluster_cellgroups(g, m, cluster, step);
      for (size_t k = 0; k < cluster.size(); ++k)
        printf("Group Index %lu : %s (%lu)\n", (unsigned long)(k + 1), r.cellgroups[cluster[k]].name.c_str(),
               (unsigned long)(cluster[k] + 1));
    }
  });
  print_divider_line();
}

// ---- groups of each module in size order -----------------------------------------------------

void dump_plmodulehash_sortedcellgroups(int step) {
  print_divider_line();
  printf("Dumping Placeable Modules:\n");
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    print_divider_line();
    print_plmodule_heading(m, "Floorplan Placeable: ", step);
    if (!r.cellgroups.empty()) {
      printf("Module Cell Groups:\n");
      for (uint64_t e : sort_plmodule_cellgroups_by_size(m, step)) {
        const cellgroup_record& g = r.cellgroups[e];
        printf("Sorted Group %lu - Group Name: %s - Level: %d - Size: ", (unsigned long)(e + 1), g.name.c_str(),
               g.level);
        printf("%lu\n", (unsigned long)g.members.size());
        print_group_body(m, e, step);
      }
      print_divider_line();
    }
    print_plmodule_tail(m, 2, step);
  });
  print_divider_line();
}

// ---- centroids, shapes and intersection costs -------------------------------------------------

namespace {

// Where each member of a cluster is found first (the group's members before the groups below
// it, depth first), as the cluster look-up of a component answers: built once per cluster.
using member_places = std::unordered_map<hashref, std::pair<uint64_t, uint64_t>, hashref_hash>;

member_places cluster_member_places(hashref module, uint64_t root, int step) {
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  std::vector<uint64_t> cluster;
  get_cluster_cellgroups(root, module, cluster, step);
  member_places places;
  for (uint64_t g : cluster)
    for (uint64_t k = 0; k < groups[g].members.size(); ++k) places.emplace(groups[g].members[k], std::make_pair(g, k));
  return places;
}

void dump_centroids_group(hashref m, uint64_t g, int64_t root, const member_places* places, int step) {
  const cellgroup_record& group = plmodule(step, m).cellgroups[g];
  const unsigned long j = (unsigned long)(g + 1);
  printf("Group %lu - Group Name: %s - Level: %d - Size: ", j, group.name.c_str(), group.level);
  printf("%lu\n", (unsigned long)group.members.size());
  printf("Group Members: ");
  for (size_t k = 0; k < group.members.size(); ++k) {
    const auto it = places ? places->find(group.members[k]) : member_places::const_iterator();
    if (places && it != places->end())
      printf("(groupindex = %lu, member index = %lu) ", (unsigned long)(it->second.first + 1),
             (unsigned long)it->second.second);
    else
      print_plain("ERROR: Component NOT found!\n");
    printf(k + 1 < group.members.size() ? "%s, " : "%s.\n", design[step].components.name(group.members[k]).c_str());
  }
  if (group.level == 0) {
    uint64_t position = 0, target = 0, distance = 0;
    get_optimal_intra_cluster_swap(g, m, position, target, distance, step);
    printf("(Intra-Cluster Optimal Swap Indices: %lu, %lu)\n", (unsigned long)position, (unsigned long)target);
  }
  print_relatives(group);
  std::vector<uint64_t> leaves;
  get_cellgroup_cluster_leaves(g, m, leaves, step);
  // A group without relatives is its own leaf, so the list is never empty.
  printf("Group Leaves List: ");
  for (size_t k = 0; k < leaves.size(); ++k)
    printf(k + 1 < leaves.size() ? "%lu, " : "%lu\n", (unsigned long)(leaves[k] + 1));
  double height = 0, average = 0;
  uint64_t tree = 0, size = 0;
  const double width =
      get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(g, m, height, average, tree, size, step);
  printf("Group %lu, Maximum Cluster Cell Width, Height = (%.3f, %.3f), Averaged Maximum Cluster Cell Width = %.3f\n",
         j, width, height, average);
  double rheight = 0, raverage = 0;
  uint64_t rsize = 0;
  const double rwidth =
      get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(g, m, rheight, raverage, rsize, step);
  printf(
      "Maximum Global (Level 0) Cluster Cell Width, Height = (%.3f, %.3f), Averaged Maximum Cluster Cell Width = "
      "%.3f\n",
      rwidth, rheight, raverage);
  printf("Cluster Parent Group: %lu\n", (unsigned long)(root + 1));
  double cx = 0, cy = 0;
  const uint64_t placed = get_cluster_tree_centroid(g, m, cx, cy, step);
  printf("Placed Cluster Tree Size (/Depth) = %lu (/%lu), Centroid: (%.3f, %.3f)\n", (unsigned long)placed,
         (unsigned long)get_cluster_tree_depth(g, m, step), cx, cy);
  printf("Cluster Tree Area = %.3fum^2\n", get_cluster_tree_area(g, m, step));
  print_cellgroup_parameters(m, g, "Group Physical Parameters:", step);
  dump_plmodulehash_cellgroup_preplacementBBs(m, g, step);
  double cost = 0;
  const cellgroup_block_shape shape{group.rows,    group.columns, group.ystride,
                                    group.xstride, group.originx, group.originy};
  const uint64_t overlaps = compute_group_intersection_cost(m, g, shape, cost, 1, step);
  printf("Group %lu: Intersection Cost = %lu, Distance Cost = %.3f\n", j, (unsigned long)overlaps, cost);
}

}  // namespace

void dump_plmodulehash_centroids_group_intersection(int step) {
  print_divider_line();
  printf("Dumping Placeable Modules Cluster Centroids/Group Intersections Cost:\n");
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    print_divider_line();
    print_plmodule_heading(m, "Floorplan: ", step);
    if (!r.cellgroups.empty()) {
      printf("Module Cell Groups:\n");
      const std::vector<int64_t> roots = get_cellgroup_cluster_roots(r.cellgroups);
      std::unordered_map<uint64_t, member_places> places;
      for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
        const member_places* p = nullptr;
        if (roots[g] >= 0) {
          auto it = places.find(uint64_t(roots[g]));
          if (it == places.end())
            it = places.emplace(uint64_t(roots[g]), cluster_member_places(m, uint64_t(roots[g]), step)).first;
          p = &it->second;
        }
        dump_centroids_group(m, g, roots[g], p, step);
      }
      print_divider_line();
    }
    print_plmodule_tail(m, 3, step);
  });
  print_divider_line();
}

// ---- every group in flat sorted order --------------------------------------------------------

void dump_plmodulehash_total_sortedcellgroups(int step) {
  const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(step);
  print_divider_line();
  printf("Dumping Total Sorted Cell Groups accross all Placeable Modules (%lu Total Groups):\n",
         (unsigned long)sorted.size());
  for (size_t id = 0; id < sorted.size(); ++id) {
    const hashref m = sorted[id].module;
    const uint64_t g = sorted[id].group;
    const plmodule_record& r = plmodule(step, m);
    const cellgroup_record& group = r.cellgroups[g];
    printf("Module: %s%s", module_name(m, step).c_str(), is_container(m, step) ? " (*), " : ", ");
    if (!r.globalhierarchyname.empty()) printf("Global Hierarchy Name: %s, ", r.globalhierarchyname.c_str());
    printf("Floorplan Placeable: %s", r.floorplanmodule == 1 ? "True, " : "False, ");
    hashref container;
    if (get_physicalcontainer(m, container, step) == 1)
      printf("Physical Container: %s, ", module_name(container, step).c_str());
    else
      printf("Physical Container: - (selfsame), ");
    printf("Group %lu - Group Name: %s, Level: %d, Size: %lu\n", (unsigned long)(g + 1), group.name.c_str(),
           group.level, (unsigned long)group.members.size());
    printf("Flat Sorted Group ID: %lu\n", (unsigned long)id);
    print_group_body(m, g, step);
    print_divider_line();
  }
}

void dump_plmodulehash_total_sortedcellgroups_list(int withparameters, int step) {
  const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(step);
  for (size_t id = 0; id < sorted.size(); ++id) {
    const hashref m = sorted[id].module;
    const uint64_t g = sorted[id].group;
    const cellgroup_record& group = plmodule(step, m).cellgroups[g];
    printf("Module: %s, Group %lu - Group Name: %s, Level: %d, Size: %lu, Flat Sorted Group ID: %lu\n",
           module_name(m, step).c_str(), (unsigned long)(g + 1), group.name.c_str(), group.level,
           (unsigned long)group.members.size(), (unsigned long)id);
    if (withparameters != 1) continue;
    print_cellgroup_parameters(m, g, "Group Physical Parameters (unconstrained):", step);
    dump_plmodulehash_cellgroup_preplacementBBs(m, g, step);
  }
}
