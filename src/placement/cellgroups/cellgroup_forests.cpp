#include "placement/cellgroups/cellgroup_forests.h"

#include <algorithm>
#include <unordered_map>

#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_model.h"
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

uint64_t nonlevel0foresttreestupleslimit = 512;

int prune_cgforests_mismatched_parenttrees(int step) {
  for (cgforests_record& forest : cgforests)
    for (size_t i = 1; i < forest.roots.size(); ++i) {
      std::vector<cgforests_rootlink>& links = forest.roots[i].links;
      if (links.empty()) {
        print_error("ERROR: Tree Root %s is Unlinked - Cannot Prune Mismatched Parent Trees.\n",
                    name(forest.roots[i].node, step));
        return -1;
      }
      links.erase(std::remove_if(links.begin(), links.end(),
                                 [](const cgforests_rootlink& l) {
                                   return cgtreenodecomponenthash.get(l.predecessor).state == CGTREE_UNMATCHED;
                                 }),
                  links.end());
    }
  remove_unlinked_cgtreenode_roots();
  return 0;
}

namespace {

uint64_t root_level(const cgforests_root& r) { return cgtreenodecomponenthash.get(r.node).globaltreelevel; }

// True when the forest has a linked secondary root of that (non-zero) level, unmatched in mode 1.
bool has_level_counterpart(const cgforests_record& forest, uint64_t level, int mode) {
  for (size_t i = 1; i < forest.roots.size(); ++i) {
    const cgforests_root& r = forest.roots[i];
    if (!r.links.empty() && root_level(r) == level && (mode != 1 || r.matchedtree == 0)) return true;
  }
  return false;
}

}  // namespace

void prune_cgforests_mismatched_globaltreelevel(int mode) {
  bool removed = true;
  while (removed) {
    removed = false;
    for (size_t f = 0; f < cgforests.size(); ++f) {
      std::vector<cgforests_root>& roots = cgforests[f].roots;
      for (size_t i = 1; i < roots.size();) {
        const cgforests_root& r = roots[i];
        const uint64_t level = root_level(r);
        bool stays = level == 0 || r.links.empty() || (mode == 1 && r.matchedtree != 0);
        if (!stays) {
          stays = true;
          for (size_t k = 0; k < cgforests.size() && stays; ++k)
            if (k != f) stays = has_level_counterpart(cgforests[k], level, mode);
        }
        if (stays) {
          ++i;
          continue;
        }
        remove_cgtreenode_root_from_cgforests(r.node, f);
        removed = true;
      }
    }
    remove_unlinked_cgtreenode_roots();
  }
}

namespace {

constexpr uint64_t NO_ROOT = ~uint64_t(0);
using cgforests_tuple = std::vector<uint64_t>;

// The unmatched secondary roots of the forest at that global tree level, by index.
std::vector<uint64_t> level_candidates(const cgforests_record& forest, uint64_t level) {
  std::vector<uint64_t> out;
  for (size_t i = 1; i < forest.roots.size(); ++i)
    if (forest.roots[i].matchedtree == 0 && root_level(forest.roots[i]) == level) out.push_back(i);
  return out;
}

// Every combination of the level's candidates, one per forest (a forest without any keeps -1),
// or, past the limit, the one tuple of each forest's deepest candidate tree.
std::vector<cgforests_tuple> level_tuples(uint64_t level) {
  const size_t M = cgforests.size();
  std::vector<std::vector<uint64_t>> candidates(M);
  for (size_t k = 0; k < M; ++k) candidates[k] = level_candidates(cgforests[k], level);
  std::vector<cgforests_tuple> tuples;
  for (uint64_t c : candidates[0]) {
    tuples.emplace_back(M, NO_ROOT);
    tuples.back()[0] = c;
  }
  for (size_t k = 1; k < M; ++k) {
    if (!candidates[k].empty()) {
      std::vector<cgforests_tuple> extended;
      extended.reserve(tuples.size() * candidates[k].size());
      for (uint64_t c : candidates[k])
        for (const cgforests_tuple& t : tuples) {
          extended.push_back(t);
          extended.back()[k] = c;
          for (size_t e = 0; e < k; ++e)
            if (t[e] == NO_ROOT) {
              print_error("ERROR: Incomplete Tuple at Index %lu.\n", static_cast<unsigned long>(e));
              break;
            }
        }
      tuples.swap(extended);
    }
    if (tuples.size() > nonlevel0foresttreestupleslimit) {
      print_warning("WARNING: Global Tree Level %lu has too many Forest Tree Combinations!\n",
                    static_cast<unsigned long>(level));
      print_warning("WARNING: Reverting to Alternative Algorithm of Selecting a Maximum Tree Level Based Tuple.\n");
      cgforests_tuple deepest(M, NO_ROOT);
      for (size_t f = 0; f < M; ++f) {
        uint64_t best = 0;
        for (uint64_t c : candidates[f]) {
          const uint64_t depth = get_cgtreenodecomponenthash_maxtreelevel(cgforests[f].roots[c].node);
          if (deepest[f] == NO_ROOT || depth > best) {
            deepest[f] = c;
            best = depth;
          }
        }
      }
      return {deepest};
    }
  }
  return tuples;
}

// Scores the tuples, matches the best (the first of equal scores) and records which roots it
// paired. False when no tuple is complete.
bool match_best_tuple(const std::vector<cgforests_tuple>& tuples, int step) {
  const size_t M = cgforests.size();
  int64_t best = -1;
  size_t bestat = 0;
  for (size_t p = 0; p < tuples.size(); ++p) {
    const auto missing = std::find(tuples[p].begin(), tuples[p].end(), NO_ROOT);
    if (missing != tuples[p].end()) {
      print_error("ERROR: Incomplete Tuple at Index %lu, Entry %lu. Cannot Match Tuple Forests.\n",
                  static_cast<unsigned long>(p), static_cast<unsigned long>(missing - tuples[p].begin()));
      continue;
    }
    const int64_t score = static_cast<int64_t>(match_n_trees_across(tuples[p], 1, step));
    if (score > best) {
      best = score;
      bestat = p;
    }
  }
  if (best < 0) {
    print_error("ERROR: No Valid Best Tuple Identified.\n");
    return false;
  }
  const cgforests_tuple& t = tuples[bestat];
  match_n_trees_across(t, 0, step);
  for (size_t k = 0; k + 1 < M; ++k) cgforests[k].roots[t[k]].matchedtree = t[k + 1];
  cgforests[M - 1].roots[t[M - 1]].matchedtree = t[M - 1];
  return true;
}

bool every_secondary_root_matched() {
  const std::vector<cgforests_root>& roots = cgforests[0].roots;
  for (size_t i = 1; i < roots.size(); ++i)
    if (roots[i].matchedtree == 0) return false;
  return true;
}

}  // namespace

void match_cgforests(int step) {
  if (cgforests.empty()) {
    print_plain("ERROR: Cell Group Forests are Empty - Cannot Match Primary Forest Trees!\n");
    return;
  }
  if (cgtreenodecomponenthash.size() == 0) {
    print_plain("ERROR: Cell Group Tree Nodes are Empty - Cannot Match Primary Forest Trees!\n");
    return;
  }
  for (const cgforests_record& forest : cgforests)
    if (forest.roots.empty()) {
      print_plain("ERROR: Cell Group Forests are Empty - Cannot Match Primary Forest Trees!\n");
      return;
    }
  match_n_trees_across(cgforests_tuple(cgforests.size(), 0), 0, step);
  prune_cgforests_mismatched_parenttrees(step);
  prune_cgforests_mismatched_globaltreelevel(0);
  // Every visit matches or (through the pruning) removes a root of forest 0; a full pass over
  // the roots that changes neither ends the search rather than looping.
  size_t i = 1;
  bool changed = false;
  while (true) {
    std::vector<cgforests_root>& roots = cgforests[0].roots;
    if (i >= roots.size()) {
      if (roots.size() <= 1 || every_secondary_root_matched() || !changed) break;
      i = 1;
      changed = false;
      continue;
    }
    if (roots[i].matchedtree != 0) {
      ++i;
      continue;
    }
    const size_t before = roots.size();
    if (match_best_tuple(level_tuples(root_level(roots[i])), step)) changed = true;
    prune_cgforests_mismatched_parenttrees(step);
    prune_cgforests_mismatched_globaltreelevel(1);
    if (cgforests[0].roots.size() != before) changed = true;
    ++i;
    if (cgforests[0].roots.size() <= i - 1) i = 1;
  }
}

namespace {

// The first group of the module of that name, or -1.
int64_t module_group_named(const std::vector<cellgroup_record>& groups, const std::string& groupname) {
  for (size_t g = 0; g < groups.size(); ++g)
    if (groups[g].name == groupname) return static_cast<int64_t>(g);
  return -1;
}

struct node_store {
  hashref module;
  int step;
  uint64_t n;
};

// The group of the node and its partners, then those of the nodes below it. A chain of partners
// that is not exactly n long would make a group of another size than its cluster's, so it makes
// none, and nothing below it is stored.
void store_node_cellgroups(const node_store& s, hashref x, uint64_t parent, bool root, bool nolink) {
  const cgtree_node& node = cgtreenodecomponenthash.get(x);
  if (node.state != CGTREE_VISITED && !root) return;
  // Links only run from one forest to the next, so a chain ends; the bound only guards a table
  // gone wrong.
  std::vector<hashref> members{x};
  for (hashref next = node.next; !next.none() && members.size() <= cgtreenodecomponenthash.size();
       next = cgtreenodecomponenthash.get(next).next)
    members.push_back(next);
  const auto& xname = design[s.step].components.name(x);
  if (members.size() != s.n) {
    print_error("ERROR: Number of Tree Matches, %lu, at Tree Node %s, is Inconsistent with Group Size, %lu!\n",
                static_cast<unsigned long>(members.size()), xname.c_str(), static_cast<unsigned long>(s.n));
    return;
  }
  std::vector<cellgroup_record>& groups = plmodule(s.step, s.module).cellgroups;
  const uint64_t g = groups.size();
  if (!nolink) groups[parent].relatives.push_back(g);
  cellgroup_record group;
  group.name = xname;
  group.level = static_cast<int>(node.globaltreelevel);
  group.members = members;
  groups.push_back(std::move(group));
  for (uint64_t k = 0; k < s.n; ++k) record_cellgroup_member(members[k], s.module, g, k);
  cellgroups_changed();
  totalgroupedcells += s.n;
  print_added_group_line(s.n, s.step);
  const std::vector<hashref> children = node.children;  // the table does not change while storing
  for (const hashref& child : children) store_node_cellgroups(s, child, g, false, false);
}

}  // namespace

void store_matched_cgforests_cellgroups(hashref module, uint64_t group, int step) {
  if (cgforests.empty() || cgforests[0].roots.empty()) {
    print_plain("ERROR: Cell Group Forests are Empty - Cannot Store Forest Matches in Cell Groups!\n");
    return;
  }
  if (cgtreenodecomponenthash.size() == 0) {
    print_plain("ERROR: Cell Group Tree Nodes are Empty - Cannot Store Forest Matches in Cell Groups!\n");
    return;
  }
  const node_store s{module, step, cgforests.size()};
  const std::vector<cgforests_root>& roots = cgforests[0].roots;
  const std::vector<hashref> children = cgtreenodecomponenthash.get(roots[0].node).children;
  for (const hashref& child : children) store_node_cellgroups(s, child, group, false, false);
  for (size_t i = 1; i < roots.size(); ++i) store_node_cellgroups(s, roots[i].node, 0, true, true);
  const auto& modulename = design[step].modules.name(module);
  for (size_t i = 1; i < roots.size(); ++i) {
    const std::string& predecessor =
        roots[i].links.empty() ? std::string() : design[step].components.name(roots[i].links[0].predecessor);
    const plmodule_record& r = plmodule(step, module);
    const int64_t from = r.placeable == 1 ? module_group_named(r.cellgroups, predecessor) : -1;
    if (from < 0) {
      print_error("ERROR: Cannot Find Cell Group %s of Tree Root Predecessor Component, in Module %s - Cannot Store "
                  "Matches in Cell Groups for corresponding Component!\n",
                  predecessor.c_str(), modulename.c_str());
      return;
    }
    const auto& rootname = design[step].components.name(roots[i].node);
    const int64_t to = module_group_named(r.cellgroups, rootname);
    if (to < 0) {
      print_error("ERROR: Cannot Find Stored Cell Group %s of Tree Root Component, in Module %s - Cannot Store "
                  "Matches in Cell Groups for corresponding Component!\n",
                  rootname.c_str(), modulename.c_str());
      continue;
    }
    plmodule(step, module).cellgroups[static_cast<uint64_t>(from)].relatives.push_back(static_cast<uint64_t>(to));
  }
  cellgroups_changed();
}
