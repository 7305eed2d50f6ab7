#include "placement/ccnets/group_connections.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "netlist/tables/component_heap.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_walks.h"
#include "netlist/design/placeable_modules.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "shell/messages.h"

int enableinternalgroupconnections = 1;
int enableintragroupconnections = 0;
int intragroupconnectionslevels = 2;
int enableintergroupconnections = 0;

namespace {

// Every placeable module with cell groups, in table order.
template <class F>
void for_each_grouped_module(int step, F f) {
  design[step].modules.for_each([&](hashref m, auto&) {
    const plmodule_record& p = plmodule(step, m);
    if (p.placeable == 1 && !p.cellgroups.empty()) f(m, p.cellgroups);
  });
}

// The components on the nets of a component's pins of one direction (the walk of the
// component lists), with or without the flip-flop stop and within its module.
void connected(hashref c, int direction, int ffstop, int samemodule, hashref_list& out, int step) {
  get_component_connected_successors_or_predecessors(c.bucket, c.slot, direction, ffstop, samemodule, out, step);
  reinit_gatepinhashv(step);
}

bool is_flipflop(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  return !libffname.empty() && !lc.none() && get_libcell_name(lc.bucket, lc.slot).find(libffname) != std::string::npos;
}

}  // namespace

void get_cellgroup_cluster_leaves(uint64_t root, hashref module, std::vector<uint64_t>& leaves, int step) {
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  walk_cluster_groups(groups, root, [&](uint64_t g) {
    if (groups[g].relatives.empty()) leaves.push_back(g);
    return false;
  });
}

int get_cluster_cellgroup_of_component(uint64_t group, hashref module, hashref component, uint64_t& outgroup,
                                       uint64_t& member, int step) {
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  return walk_cluster_groups(groups, group, [&](uint64_t g) {
    for (size_t k = 0; k < groups[g].members.size(); ++k)
      if (groups[g].members[k] == component) {
        outgroup = g;
        member = k;
        return true;
      }
    return false;
  }) ? 1 : 0;
}

void append_plmodule_group_internal_connections_to_connected_components(hashref module, int step) {
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  for (size_t g = 0; g < groups.size(); ++g) {
    const cellgroup_record& group = groups[g];
    if (group.relatives.empty()) continue;
    for (uint64_t r : group.relatives) {
      const size_t size = r < groups.size() ? groups[r].members.size() : 0;
      if (size != group.members.size()) {
        print_error("ERROR: Group %lu - Size %lu - and its Relative %lu - Size %lu - do NOT match in size.\n",
                    (unsigned long)g, (unsigned long)group.members.size(), (unsigned long)r, (unsigned long)size);
        return;
      }
    }
    for (size_t k = 0; k < group.members.size(); ++k)
      for (uint64_t r : group.relatives)
        insert_componenthash_connected_component(group.members[k], step, groups[r].members[k]);
  }
}

void append_group_internal_connections_to_connected_components(int step) {
  for_each_grouped_module(step, [&](hashref m, const auto&) {
    append_plmodule_group_internal_connections_to_connected_components(m, step);
  });
}

void append_plmodule_intra_cluster_connections_to_connected_components(hashref module, uint64_t root, int levels,
                                                                        int step) {
  const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  if (root >= groups.size()) return;
  std::vector<uint64_t> leaves;
  get_cellgroup_cluster_leaves(root, module, leaves, step);
  const cellgroup_record& r = groups[root];
  hashref_list reached;
  for (uint64_t leaf : leaves) {
    const cellgroup_record& g = groups[leaf];
    for (size_t d = 0; d < g.members.size(); ++d) {
      // The fan-in cone of the bit, a level at a time.
      std::vector<hashref> cone{g.members[d]};
      size_t levelstart = 0;
      for (int level = 0; level < levels; ++level) {
        const size_t levelend = cone.size();
        for (size_t i = levelstart; i < levelend; ++i) {
          connected(cone[i], REACH_FANIN, 1, 1, reached, step);
          cone.insert(cone.end(), reached.begin(), reached.end());
          reached.clear();
        }
        if (cone.size() == levelend) break;
        levelstart = levelend;
      }
      // Where the cone's logic feeds another bit of the cluster.
      for (hashref x : cone) {
        connected(x, REACH_FANOUT, 1, 1, reached, step);
        for (hashref s : reached) {
          uint64_t og = 0, e = 0;
          if (get_cluster_cellgroup_of_component(root, module, s, og, e, step) != 1 || e == d) continue;
          if (e < r.members.size() && d < r.members.size())
            insert_componenthash_connected_component(r.members[d], step, r.members[e]);
        }
        reached.clear();
      }
    }
  }
}

void append_intra_cluster_connections_to_connected_components(int levels, int step) {
  init_gatepinhashv(step);
  for_each_grouped_module(step, [&](hashref m, const std::vector<cellgroup_record>& groups) {
    for (size_t g = 0; g < groups.size(); ++g)
      if (groups[g].level == 0) append_plmodule_intra_cluster_connections_to_connected_components(m, g, levels, step);
  });
  clear_gatepinhashv();
}

void append_inter_cluster_connections_to_connected_components(int step) {
  struct Longest {
    uint64_t level = 0;  // 0 = no path yet
    hashref start, previous;
  };
  SideTable<Longest> paths(SideTableKind::Component, Longest{}, step);
  paths.build_like(design[step].components);
  init_gatepinhashv(step);
  clear_componentheap();
  init_componentheaplookup(step);
  hashref_list reached;
  // Seeds: the combinational successors of every member of a cluster root.
  for_each_grouped_module(step, [&](hashref, const std::vector<cellgroup_record>& groups) {
    for (const cellgroup_record& g : groups) {
      if (g.level != 0) continue;
      for (hashref m : g.members) {
        connected(m, REACH_FANOUT, 0, 0, reached, step);
        for (hashref s : reached) {
          if (is_flipflop(s, step) || paths[s].level != 0) continue;
          paths[s] = Longest{1, m, m};
          componentheap_insert(1, s);
        }
        reached.clear();
      }
    }
  });
  // Longest paths, deepest first; a path ends at a flip-flop. A combinational loop would
  // lengthen its paths without end: no path is longer than the design has components.
  const uint64_t bound = design[step].components.count();
  uint64_t deepest = 1;
  while (componentheapsize() > 1) {
    hashref c;
    const uint64_t v = uint64_t(componentheap_extract_max(c));
    connected(c, REACH_FANOUT, 1, 0, reached, step);
    for (hashref s : reached) {
      if (paths[s].level >= v + 1 || v + 1 > bound) continue;
      paths[s] = Longest{v + 1, paths[c].start, c};
      deepest = std::max(deepest, v + 1);
      if (componentheaplookup[s] != 0) componentheap_direct_delete(componentheaplookup[s]);
      componentheap_insert(int64_t(v + 1), s);
    }
    reached.clear();
  }
  print_info("INFO: Clustered FF to FF Longest Path Level Depth = %lu\n", (unsigned long)deepest);
  for_each_grouped_module(step, [&](hashref module, const std::vector<cellgroup_record>& groups) {
    for (size_t g = 0; g < groups.size(); ++g) {
      if (groups[g].level != 0) continue;
      for (hashref m : groups[g].members) {
        const hashref start = paths[m].start;
        uint64_t og = 0, e = 0;
        if (start.none() || start == m || get_cluster_cellgroup_of_component(g, module, start, og, e, step) == 1) continue;
        insert_componenthash_connected_component(m, step, start);
      }
    }
  });
  clear_componentheap();
  clear_componentheaplookup();
  clear_gatepinhashv();
}

void extract_group_connected_components(int mode, int preserve, int step) {
  if (mode != CC_INTRAGROUP && mode != CC_ALLGROUP) {
    print_error("ERROR: Invalid Group CC Extraction Parameter.\n");
    return;
  }
  if (CCstate[step] == mode && cccomponenthash[step]) return;
  if (plmodulecellgroups[step] == 0) {
    print_error("ERROR: Module Groups do not exist - Cannot Extract Groups CCs.\n");
    return;
  }
  fflush(stdout);
  prepare_component_table(mode, preserve, step);
  if (enableinternalgroupconnections == 1) {
    print_info("INFO: Starting Group Internal CC Extraction...\n");
    fflush(stdout);
    append_group_internal_connections_to_connected_components(step);
    print_info("INFO: Group Internal CC Extraction Complete.\n");
  }
  if (enableintragroupconnections == 1) {
    print_info("INFO: Starting Intra-Cluster CC Extraction...\n");
    fflush(stdout);
    append_intra_cluster_connections_to_connected_components(intragroupconnectionslevels, step);
    print_info("INFO: Intra-Cluster CC Extraction Complete.\n");
  }
  if (mode == CC_ALLGROUP && enableintergroupconnections == 1) {
    print_info("INFO: Starting Inter-Cluster CC Extraction...\n");
    fflush(stdout);
    append_inter_cluster_connections_to_connected_components(step);
    print_info("INFO: Inter-Cluster CC Extraction Complete.\n");
  }
  CCstate[step] = mode;
}
