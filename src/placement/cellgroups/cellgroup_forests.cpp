#include "placement/cellgroups/cellgroup_forests.h"

#include <algorithm>
#include <unordered_map>

#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_trees.h"
#include "shell/messages.h"

std::vector<cgforests_record> cgforests;

namespace {

// The index of the node among the forest's secondary roots, or -1.
int64_t secondary_root(uint64_t forest, hashref node) {
  const std::vector<cgforests_root>& roots = cgforests[forest].roots;
  for (size_t i = 1; i < roots.size(); ++i)
    if (roots[i].node == node) return static_cast<int64_t>(i);
  return -1;
}

const char* name(hashref component, int step) { return design[step].components.name(component).c_str(); }

}  // namespace

void init_cgforests(uint64_t count) { cgforests.assign(count, cgforests_record()); }

void clear_cgforests() {
  cgforests.clear();
  cgforests.shrink_to_fit();
}

void insert_cgtreenode_root_to_cgforests(hashref node, uint64_t level, uint64_t forest) {
  std::vector<cgforests_root>& roots = cgforests[forest].roots;
  size_t at = 0;
  while (at < roots.size() && cgtreenodecomponenthash.get(roots[at].node).globaltreelevel < level) ++at;
  cgforests_root root;
  root.node = node;
  roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(at), root);
}

void insert_cgtreenode_root_link(hashref root, hashref predecessor, uint64_t forest, int step) {
  const int64_t i = secondary_root(forest, root);
  if (i < 0) {
    print_error("ERROR: Specified Cell Group Tree Root %s does not exist in Forest %lu - Cannot Insert Tree Root Link.\n",
                name(root, step), static_cast<unsigned long>(forest));
    return;
  }
  cgforests[forest].roots[i].links.push_back({predecessor, -1});
}

int remove_cgtreenode_root_link(hashref root, hashref predecessor, uint64_t forest, int step) {
  const int64_t i = secondary_root(forest, root);
  if (i < 0) {
    print_error("ERROR: Specified Cell Group Tree Root %s does not exist in Forest %lu - Cannot Remove Tree Root Link.\n",
                name(root, step), static_cast<unsigned long>(forest));
    return -1;
  }
  std::vector<cgforests_rootlink>& links = cgforests[forest].roots[i].links;
  if (links.empty()) {
    print_error("ERROR: Specified Cell Group Tree Root %s has no Tree Root Links - Cannot Remove Tree Root Link.\n",
                name(root, step));
    return -1;
  }
  const auto it = std::find_if(links.begin(), links.end(),
                               [&](const cgforests_rootlink& l) { return l.predecessor == predecessor; });
  if (it == links.end()) {
    print_error(
        "ERROR: Specified Tree Root Link %s does not exist in Tree Root %s, Forest %lu - Cannot Remove Tree Root "
        "Link.\n",
        name(predecessor, step), name(root, step), static_cast<unsigned long>(forest));
    return -1;
  }
  links.erase(it);
  return 0;
}

void remove_cgtreenode_root_from_cgforests(hashref node, uint64_t forest) {
  std::vector<cgforests_root>& roots = cgforests[forest].roots;
  if (roots.empty()) {
    print_plain("ERROR: Forest %lu is Empty - Cannot Remove Tree Cell Node Root!\n", static_cast<unsigned long>(forest));
    return;
  }
  const auto it = std::find_if(roots.begin(), roots.end(), [&](const cgforests_root& r) { return r.node == node; });
  if (it == roots.end()) {
    print_error("ERROR: Specified Cell Group Tree Root (%lu, %d) does not exist in Forest %lu - Cannot Remove Tree Cell "
                "Node Root!\n",
                static_cast<unsigned long>(node.bucket), node.slot, static_cast<unsigned long>(forest));
    return;
  }
  const int64_t removed = it - roots.begin();
  roots.erase(it);
  for (cgforests_root& root : roots) {
    std::vector<cgforests_rootlink>& links = root.links;
    links.erase(std::remove_if(links.begin(), links.end(),
                               [&](const cgforests_rootlink& l) { return l.parenttree == removed; }),
                links.end());
    for (cgforests_rootlink& link : links)
      if (link.parenttree > removed) --link.parenttree;
  }
}

void remove_single_multiple_endpoint_tree_root_links() {
  for (cgforests_record& forest : cgforests)
    for (size_t i = 1; i < forest.roots.size(); ++i) {
      std::vector<cgforests_rootlink>& links = forest.roots[i].links;
      links.erase(std::remove_if(links.begin(), links.end(),
                                 [](const cgforests_rootlink& l) {
                                   return cgtreenodecomponenthash.get(l.predecessor).state != CGTREE_VISITED;
                                 }),
                  links.end());
    }
}

void remove_unset_parenttreeindex_tree_root_links() {
  for (cgforests_record& forest : cgforests)
    for (cgforests_root& root : forest.roots)
      root.links.erase(std::remove_if(root.links.begin(), root.links.end(),
                                      [](const cgforests_rootlink& l) { return l.parenttree == -1; }),
                       root.links.end());
}

void remove_unlinked_cgtreenode_roots() {
  for (uint64_t f = 0; f < cgforests.size(); ++f) {
    bool removed = true;
    while (removed) {
      removed = false;
      const std::vector<cgforests_root>& roots = cgforests[f].roots;
      for (size_t i = 1; i < roots.size(); ++i)
        if (roots[i].links.empty()) {
          remove_cgtreenode_root_from_cgforests(roots[i].node, f);
          removed = true;
          break;
        }
    }
  }
}

void update_cgforests_treelevel() {
  if (cgforests.empty()) {
    print_plain("ERROR: Cell Group Forests are Empty - Cannot Update Local Tree Levels!\n");
    return;
  }
  for (const cgforests_record& forest : cgforests)
    for (const cgforests_root& root : forest.roots) update_cgtreenodecomponenthash_treelevel_node(root.node, 0);
}

void update_cgforests_parenttreeindex() {
  if (cgforests.empty()) {
    print_plain("ERROR: Cell Group Forests are Empty - Cannot Update Parent Tree Indices!\n");
    return;
  }
  for (cgforests_record& forest : cgforests) {
    if (forest.roots.empty()) continue;
    // The links of the secondary roots by predecessor, so that each node finds its own at once.
    std::unordered_map<hashref, std::vector<cgforests_rootlink*>, hashref_hash> linksof;
    for (size_t i = 1; i < forest.roots.size(); ++i)
      for (cgforests_rootlink& link : forest.roots[i].links) linksof[link.predecessor].push_back(&link);
    // A tree holds each node once, so the order of the walk does not change what is written.
    std::vector<std::pair<hashref, int64_t>> stack{{forest.roots[0].node, 0}};
    while (!stack.empty()) {
      auto [node, tree] = stack.back();
      stack.pop_back();
      const cgtree_node& n = cgtreenodecomponenthash.get(node);
      if (n.state == CGTREE_COMMON) continue;
      if (n.state == CGTREE_MULTIPLE_FANOUT) {
        tree = 0;
        for (size_t i = 1; i < forest.roots.size() && tree == 0; ++i)
          if (forest.roots[i].node == node) tree = static_cast<int64_t>(i);
        if (tree == 0) continue;
      }
      const auto it = linksof.find(node);
      if (it != linksof.end())
        for (cgforests_rootlink* link : it->second) link->parenttree = tree;
      for (const hashref& child : n.children) stack.push_back({child, tree});
    }
  }
}

uint64_t match_n_trees_across(const std::vector<uint64_t>& tuple, int mode, int step) {
  uint64_t smallest = ~uint64_t(0);
  for (size_t k = 0; k + 1 < tuple.size(); ++k) {
    const hashref a = cgforests[k].roots[tuple[k]].node, b = cgforests[k + 1].roots[tuple[k + 1]].node;
    cgtree_match match;
    smallest = std::min(smallest, match_pairwise_across_trees(a, b, match));
    if (mode != 0) continue;
    store_match_arrays_matches_in_cgtreenodecomponenthash(match, step);
    cgtreenodecomponenthash.node(a).next = b;
    if (k >= 1) prune_match_arrays_predecessors_tree_unmatched_nodes(a, match);
    prune_match_arrays_unmatched_nodes(a, b, match);
  }
  return smallest;
}
