// The forest of every member of the seed group under tree-matched growth: the member's own tree
// (root 0) and the secondary trees rooted at cells with several fan-outs inside its cone, each
// secondary root with the links to the tree nodes that reached it.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct cgforests_rootlink {
  hashref predecessor;      // the tree node the root was reached from
  int64_t parenttree = -1;  // index in the forest of the tree holding it; -1 not yet known
};

struct cgforests_root {
  hashref node;
  uint64_t matchedtree = 0;  // root of the next forest it was matched with; 0 = not matched
  std::vector<cgforests_rootlink> links;  // none for the primary root
};

struct cgforests_record {
  std::vector<cgforests_root> roots;  // 0 the member, then secondary roots by global tree level
};

// One forest per member while a growth call runs; empty otherwise.
extern std::vector<cgforests_record> cgforests;

void init_cgforests(uint64_t count);
void clear_cgforests();

// Before the first root of global tree level `level` or more (equal levels: the new one first).
void insert_cgtreenode_root_to_cgforests(hashref node, uint64_t level, uint64_t forest);
void insert_cgtreenode_root_link(hashref root, hashref predecessor, uint64_t forest, int step);
// Removes the first link of the secondary root to that predecessor; 0 when done, -1 after its ERROR.
int remove_cgtreenode_root_link(hashref root, hashref predecessor, uint64_t forest, int step);
// Removes the root; the links naming its tree go, those naming a later tree follow the shift.
void remove_cgtreenode_root_from_cgforests(hashref node, uint64_t forest);

// Links from nodes that are not plain tree nodes (state 1).
void remove_single_multiple_endpoint_tree_root_links();
void remove_unset_parenttreeindex_tree_root_links();
// Secondary roots without links, until a scan removes none (a removal can unlink others).
void remove_unlinked_cgtreenode_roots();
// Every root at tree level 0 and its tree renumbered from it.
void update_cgforests_treelevel();
// Gives every link the index of the forest's tree that holds its predecessor.
void update_cgforests_parenttreeindex();

// Matches the trees of `tuple` (a root index per forest) along the chain of forests, forest k with
// k + 1; returns the smallest pairwise score (all ones for fewer than two forests). Mode 0 also
// stores the links and unmatches every node without a partner along the whole chain, so that
// the plain nodes left below the first root each lead through one node of every tree.
uint64_t match_n_trees_across(const std::vector<uint64_t>& tuple, int mode, int step);

// The most tuples the exhaustive search of one global level may hold before it falls back to the
// single tuple of the deepest candidate trees.
extern uint64_t nonlevel0foresttreestupleslimit;

// Removes the root links from unmatched nodes, then every secondary root left without links;
// -1 (nothing removed after it) when a visited secondary root has no links already.
int prune_cgforests_mismatched_parenttrees(int step);
// Removes, until none goes, every linked secondary root whose global tree level has no linked
// secondary root in some other forest (mode 1: counting unmatched roots only, and leaving
// matched ones), then the roots left without links.
void prune_cgforests_mismatched_globaltreelevel(int mode);
// Matches the primary trees of all forests, then, level by level, the best tuple of secondary
// roots (one per forest), linking corresponding nodes and pruning what finds no partner.
void match_cgforests(int step);
// Makes one group per matched node of forest 0 (the node and its partners, in member order)
// below the seed group `group` of the module, each below the group of its tree parent, a
// secondary root's below the group of the node it was first reached from. A node whose chain of
// partners is not exactly one per forest makes no group, nor do the nodes below it.
void store_matched_cgforests_cellgroups(hashref module, uint64_t group, int step);
