// The fan-in trees of the members of one seed group during tree-matched growth, and the matching
// of two trees. Only the nodes one growth call touches are held (a tree follows its member's cone,
// not the design), so creating, walking and clearing the table costs what the cones cost; the
// walks that must follow the design's component order sort the touched nodes by (bucket, slot).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"

enum cgtree_node_state : int32_t {
  CGTREE_NOT_VISITED = 0,
  CGTREE_VISITED = 1,    // an ordinary node of a tree
  CGTREE_UNMATCHED = 2,  // removed from its tree by matching
  CGTREE_MULTIPLE_FANOUT = 3,  // reached twice inside its own member's tree: a secondary root
  CGTREE_COMMON = 4,     // reached from the trees of two or more members
};

struct cgtree_node {
  hashref parent;                  // tree parent (bucket 0: a member, or in no tree)
  std::vector<hashref> children;   // in the order they were attached
  uint64_t globaltreelevel = 0;    // distance from the member along the walk
  uint64_t treelevel = 0;          // depth inside its own tree
  int64_t member = -1;             // the member whose tree holds the node
  int32_t state = CGTREE_NOT_VISITED;
  std::vector<int64_t> endpoints;  // members reaching a common node, each once, with their levels
  std::vector<int32_t> endpointlevels;
  hashref next, previous;          // corresponding nodes in the neighbouring members' trees
};

class cgtree_table {
 public:
  // The node of a component; an untouched component reads as a node at its creation values.
  const cgtree_node& get(hashref component) const;
  // For writing: the component's node, created at its creation values when untouched.
  cgtree_node& node(hashref component);
  bool touched(hashref component) const { return nodes_.count(component) != 0; }
  // Every touched component in (bucket, slot) order.
  std::vector<hashref> touched_nodes() const;
  size_t size() const { return nodes_.size(); }
  void clear() { nodes_.clear(); }

 private:
  std::unordered_map<hashref, cgtree_node, hashref_hash> nodes_;
};

// The table of the growth call running now; empty outside it.
extern cgtree_table cgtreenodecomponenthash;

// Adds the member to a common node's end points unless it is there already (the first level stays).
void insert_cgtreenodecomponenthash_endpoint(hashref node, uint64_t member, int level);
// Gives the node `level` and every node below it, through children in state 1, its parent's plus one.
void update_cgtreenodecomponenthash_treelevel_node(hashref node, uint64_t level);
// The largest tree level in the node's subtree (children in state 1), its own included.
uint64_t get_cgtreenodecomponenthash_maxtreelevel(hashref node);
// The node's subtree breadth-first: with level 0 the node and everything below it, else only the
// nodes below it at that tree level. A non-empty list is refused with its ERROR line (returns -1).
int get_cgtreenodecomponenthash_level_n_nodes(hashref node, uint64_t level, std::vector<hashref>& nodes);

// (left node, right node) pairs of corresponding nodes of two trees; may hold a pair twice.
using cgtree_match = std::vector<std::pair<hashref, hashref>>;

// The size of the best match of the subtrees of `a` and `b` (the pair itself counted), with the
// pairs below them appended to an empty `match`: children are paired level by level by the
// weighted bipartite matching, each pair weighted by the size of its own match.
uint64_t match_pairwise_across_trees(hashref a, hashref b, cgtree_match& match);

// Links every left node of the match to its right node (next) and back (previous); a node linked
// elsewhere already keeps its link after the ERROR line.
void store_match_arrays_matches_in_cgtreenodecomponenthash(const cgtree_match& match, int step);
// Unmatches (state 2) every node of the subtrees of `a` and `b`, other than the two, that the
// match leaves without a partner.
void prune_match_arrays_unmatched_nodes(hashref a, hashref b, const cgtree_match& match);
// For every node below `a` that lost its partner in the next tree, unmatches and unlinks its whole
// chain of partners in the earlier trees.
void prune_match_arrays_predecessors_tree_unmatched_nodes(hashref a, const cgtree_match& match);
