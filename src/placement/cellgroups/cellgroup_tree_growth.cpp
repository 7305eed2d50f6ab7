#include "placement/cellgroups/cellgroup_tree_growth.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "netlist/connectivity/reachability.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/visit_marks.h"
#include "placement/cellgroups/bipartite_graph.h"
#include "placement/cellgroups/cellgroup_forests.h"
#include "placement/cellgroups/cellgroup_growth.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_trees.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

// A cell a tree may take: combinational (a library cell whose name does not hold libffname) and
// in no group, not fixed, not kept out of clustering.
bool walkable(hashref component, int step) {
  const ComponentRec* c = design[step].components.find_record(component);
  if (!c || c->libcell.none()) return false;
  if (get_libcell_name(c->libcell.bucket, c->libcell.slot).find(libffname) != std::string::npos) return false;
  return cellgroup_component_is_free(component);
}

enum class tree_pass { survey, build };

// Frees what one growth call made, whatever the exit.
struct growth_scope {
  bool ownmarks;
  std::optional<SpecialNetMemoScope> memo;
  explicit growth_scope(int step) : ownmarks(!gatepinhashv.exists()) {
    if (ownmarks) {
      init_gatepinhashv(step);
      memo.emplace(step);
    }
    cgtreenodecomponenthash.clear();
  }
  ~growth_scope() {
    clear_cgforests();
    cgtreenodecomponenthash.clear();
    if (ownmarks) clear_gatepinhashv();
  }
};

// The visit of an already visited predecessor c of n in the walk of member i.
void revisit(tree_pass pass, hashref c, hashref n, uint64_t i, int step) {
  cgtree_node& cn = cgtreenodecomponenthash.node(c);
  const uint64_t reached = cgtreenodecomponenthash.get(n).globaltreelevel + 1;
  const int64_t me = static_cast<int64_t>(i);
  if (pass == tree_pass::survey) {
    if (cn.state == CGTREE_VISITED && cn.member == me) {
      cn.state = CGTREE_MULTIPLE_FANOUT;
      cn.treelevel = 0;
    } else if ((cn.state == CGTREE_VISITED || cn.state == CGTREE_MULTIPLE_FANOUT) && cn.member != me) {
      cn.state = CGTREE_COMMON;
      insert_cgtreenodecomponenthash_endpoint(c, static_cast<uint64_t>(cn.member), static_cast<int>(cn.globaltreelevel));
      insert_cgtreenodecomponenthash_endpoint(c, i, static_cast<int>(reached));
    } else if (cn.state == CGTREE_COMMON) {
      insert_cgtreenodecomponenthash_endpoint(c, i, static_cast<int>(reached));
    }
    return;
  }
  if (cn.state == CGTREE_VISITED && cn.member == me) {
    cn.state = CGTREE_MULTIPLE_FANOUT;
    cn.treelevel = 0;
    const hashref parent = cn.parent;
    insert_cgtreenode_root_to_cgforests(c, cn.globaltreelevel, i);
    insert_cgtreenode_root_link(c, parent, i, step);
    insert_cgtreenode_root_link(c, n, i, step);
  } else if (cn.state == CGTREE_VISITED) {
    cn.state = CGTREE_COMMON;
  } else if (cn.state == CGTREE_MULTIPLE_FANOUT && cn.member == me) {
    insert_cgtreenode_root_link(c, n, i, step);
  } else if (cn.state == CGTREE_MULTIPLE_FANOUT) {
    cn.state = CGTREE_COMMON;
    if (cn.member >= 0) remove_cgtreenode_root_from_cgforests(c, static_cast<uint64_t>(cn.member));
  }
}

// The walk of member i: false after the plain ERROR line of a node that has children already.
// `bound` is raised to every taken node's global tree level plus one.
bool member_walk(tree_pass pass, uint64_t i, hashref member, uint64_t& bound, int step) {
  {
    cgtree_node& m = cgtreenodecomponenthash.node(member);
    m.state = CGTREE_VISITED;
    m.member = static_cast<int64_t>(i);
    m.globaltreelevel = 0;
  }
  std::vector<hashref> stack{member};
  while (!stack.empty()) {
    const hashref n = stack.back();
    cgtree_node& nn = cgtreenodecomponenthash.node(n);
    bound = std::max(bound, nn.globaltreelevel + 1);
    if (!nn.children.empty()) {
      print_plain("ERROR: Component %s already contains Tree Node Successors!\n",
                  design[step].components.name(n).c_str());
      return false;
    }
    hashref_list predecessors;
    get_component_connected_successors_or_predecessors(n.bucket, n.slot, 0, nn.globaltreelevel != 0 ? 1 : 0,
                                                       growcellgroupstopatmodules, predecessors, step);
    reinit_gatepinhashv(step);
    stack.pop_back();
    for (hashref c : predecessors) {
      if (!walkable(c, step)) continue;
      cgtree_node& cn = cgtreenodecomponenthash.node(c);
      if (pass == tree_pass::build && cn.member != -1 && !cn.endpoints.empty() && cn.member != int64_t(i)) continue;
      if (cn.state != CGTREE_NOT_VISITED) {
        revisit(pass, c, n, i, step);
        continue;
      }
      const cgtree_node& parent = cgtreenodecomponenthash.get(n);
      cn.state = CGTREE_VISITED;
      cn.member = static_cast<int64_t>(i);
      cn.globaltreelevel = std::max(cn.globaltreelevel, parent.globaltreelevel + 1);
      cn.treelevel = std::max(cn.treelevel, parent.treelevel + 1);
      cn.parent = n;
      stack.push_back(c);
      cgtreenodecomponenthash.node(n).children.push_back(c);
    }
  }
  return true;
}

// Gives each LHS node matched to RHS place r the member r / cap.
void assign_matched_members(const bipartite_graph& g, const std::vector<hashref>& nodes, uint64_t cap) {
  for (size_t l = 0; l < nodes.size(); ++l)
    for (size_t e = 0; e < g.lhs[l].targets.size(); ++e)
      if (g.lhs[l].marks[e] == 1) cgtreenodecomponenthash.node(nodes[l]).member = int64_t(g.lhs[l].targets[e] / cap);
}

// Method 0: one matching over every common node, each member offered count / M places.
void share_common_nodes_across_levels(const std::vector<hashref>& common, uint64_t M) {
  const uint64_t cap = common.size() / M;
  if (cap == 0) return;
  bipartite_graph g;
  init_bipartite_graph(g, common.size(), cap * M);
  for (size_t l = 0; l < common.size(); ++l)
    for (int64_t j : cgtreenodecomponenthash.get(common[l]).endpoints)
      for (uint64_t k = 0; k < cap; ++k) add_bipartite_graph_edge(g, l, uint64_t(j) * cap + k, 1);
  add_bipartite_graph_reverse_edges(g);
  get_bipartite_graph_maximum_matching(g);
  assign_matched_members(g, common, cap);
  clear_bipartite_graph(g);
}

// Method 1: level by level, the common nodes go to the members with the fewest cells of their own
// at that level, those shared by fewer members first.
void share_common_nodes_per_level(const std::vector<hashref>& touched, uint64_t M, uint64_t bound, int step) {
  std::vector<std::vector<hashref>> bylevel(bound);
  for (hashref c : touched) {
    const uint64_t level = cgtreenodecomponenthash.get(c).globaltreelevel;
    if (level >= 1 && level < bound) bylevel[level].push_back(c);
  }
  std::vector<uint64_t> counters(M);
  for (uint64_t K = 1; K < bound; ++K) {
    std::fill(counters.begin(), counters.end(), 0);
    std::vector<hashref> list;
    for (hashref c : bylevel[K]) {
      const cgtree_node& n = cgtreenodecomponenthash.get(c);
      if (n.state == CGTREE_VISITED) {
        if (n.member < 0 || uint64_t(n.member) >= M)
          print_error("ERROR: Invalid Member Index for Component %s!", design[step].components.name(c).c_str());
        else
          ++counters[uint64_t(n.member)];
      } else if (n.state == CGTREE_COMMON) {
        list.push_back(c);
      }
    }
    if (list.empty()) continue;
    std::vector<char> eligible(M);
    uint64_t eligibles = 0, sum = 0;
    for (uint64_t j = 0; j < M; ++j) {
      eligible[j] = counters[j] == 0;
      eligibles += eligible[j];
      sum += counters[j];
    }
    if (eligibles == 0) {
      const uint64_t h = (2 * sum + M) / (2 * M);  // the mean, halves up
      for (uint64_t j = 0; j < M; ++j)
        if (counters[j] < h) {
          counters[j] = 0;
          eligible[j] = 1;
          ++eligibles;
        }
    }
    size_t L = 0;
    for (hashref c : list) L = std::max(L, cgtreenodecomponenthash.get(c).endpoints.size());
    const uint64_t cap = eligibles == 0 ? 0 : list.size() / eligibles;
    if (cap == 0) continue;
    bipartite_graph g;
    init_bipartite_graph(g, list.size(), cap * M);
    std::vector<hashref> lhs;
    for (hashref c : list) {
      const cgtree_node& n = cgtreenodecomponenthash.get(c);
      if (n.endpoints.empty()) {
        print_error("ERROR: Common Component %s in Level %lu List does NOT have Multiple Endpoints!\n",
                    design[step].components.name(c).c_str(), static_cast<unsigned long>(K));
        continue;
      }
      bool any = false;
      for (int64_t j : n.endpoints) any = any || eligible[uint64_t(j)];
      if (!any) continue;
      const uint64_t l = lhs.size();
      lhs.push_back(c);
      for (int64_t j : n.endpoints)
        if (eligible[uint64_t(j)])
          for (uint64_t k = 0; k < cap; ++k) add_bipartite_graph_edge(g, l, uint64_t(j) * cap + k, L - n.endpoints.size());
    }
    add_bipartite_graph_reverse_edges(g);
    get_bipartite_graph_weighted_maximum_matching(g);
    assign_matched_members(g, lhs, cap);
    clear_bipartite_graph(g);
  }
}

}  // namespace

bool grow_level0_cellgroup_forests_of_trees_with_matched_common_nodes(hashref module, uint64_t group, int step) {
  std::vector<hashref> members;
  {
    const std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
    const int growable = cellgroup_growable(groups, group);
    if (growable <= 0) return growable == 0;
    members = groups[group].members;
  }
  const uint64_t M = members.size();
  growth_scope scope(step);

  uint64_t bound = 0;
  for (uint64_t i = 0; i < M; ++i)
    if (!member_walk(tree_pass::survey, i, members[i], bound, step)) return false;

  const std::vector<hashref> touched = cgtreenodecomponenthash.touched_nodes();
  std::vector<hashref> common;
  for (hashref c : touched)
    if (!cgtreenodecomponenthash.get(c).endpoints.empty()) common.push_back(c);
  if (storecommoncomponents == 1) commoncomponents.insert(commoncomponents.end(), common.begin(), common.end());
  if (commoncomponentsmatchingmethod == 0)
    share_common_nodes_across_levels(common, M);
  else if (commoncomponentsmatchingmethod == 1)
    share_common_nodes_per_level(touched, M, bound, step);

  for (hashref c : touched) {
    cgtree_node& n = cgtreenodecomponenthash.node(c);
    n.state = CGTREE_NOT_VISITED;
    n.parent = hashref{};
    n.children.clear();
    if (n.endpoints.empty()) n.member = -1;
  }
  init_cgforests(M);
  uint64_t buildbound = 0;
  for (uint64_t i = 0; i < M; ++i) {
    insert_cgtreenode_root_to_cgforests(members[i], 0, i);
    if (!member_walk(tree_pass::build, i, members[i], buildbound, step)) return false;
  }
  update_cgforests_treelevel();
  update_cgforests_parenttreeindex();
  remove_single_multiple_endpoint_tree_root_links();
  remove_unset_parenttreeindex_tree_root_links();
  remove_unlinked_cgtreenode_roots();
  match_cgforests(step);
  store_matched_cgforests_cellgroups(module, group, step);
  return true;
}

bool grow_module_cellgroups_forests_and_trees_isomorphism(int step) {
  return run_module_cellgroups_growth(step, [step] {
    // Growth appends to the array: the groups it adds are of higher levels and passed over.
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
      for (uint64_t k = 0; k < r.cellgroups.size(); ++k)
        if (r.cellgroups[k].level == 0) grow_level0_cellgroup_forests_of_trees_with_matched_common_nodes(m, k, step);
    });
  });
}
