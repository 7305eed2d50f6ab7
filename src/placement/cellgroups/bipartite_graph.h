// A small bipartite graph with a maximum-cardinality and a greedy weighted matching, computed in
// place in the edge marks and matched flags. Tree matching pairs the children of two tree nodes
// with it and the common-node sharing gives each common node at most one member's place. A graph
// lives inside one call of its user: init, add forward edges, add the reverse edges, one matching,
// read the marks, clear.
#pragma once

#include <cstdint>
#include <vector>

// Side 0 is the left-hand side (LHS), side 1 the right-hand side (RHS); an edge target is an index
// into the other side's array.
struct bipartite_graph_node_record {
  uint64_t component_bucket = 0;  // the component the node stands for (bucket 0 = none)
  int32_t component_slot = 0;
  int32_t matched = 0;  // 1 = the node belongs to the matching
  std::vector<uint64_t> targets;
  std::vector<int32_t> marks;  // 1 = the edge belongs to the matching
  std::vector<uint64_t> weights;
};

struct bipartite_graph {
  std::vector<bipartite_graph_node_record> lhs, rhs;
};

// One entry of the weighted matching's edge list, kept heaviest first, equal weights in LHS-index
// and edge order.
struct bipartite_graph_edge_record {
  uint64_t lhs = 0, rhs = 0, weight = 0;
};

void init_bipartite_graph(bipartite_graph& g, uint64_t lhscount, uint64_t rhscount);
// A forward edge from LHS node `l` to RHS node `r`, unmarked.
void add_bipartite_graph_edge(bipartite_graph& g, uint64_t l, uint64_t r, uint64_t weight);
// Copies every forward edge into its RHS node, in LHS-index and edge order. Once, before a matching.
void add_bipartite_graph_reverse_edges(bipartite_graph& g);
// The number of augmenting paths applied (the matched pairs of a new graph).
uint64_t get_bipartite_graph_maximum_matching(bipartite_graph& g);
uint64_t get_bipartite_graph_weighted_maximum_matching(bipartite_graph& g);
// Sum of the weights of the marked edges of these nodes (over the LHS: the matching's weight).
uint64_t get_total_matched_weight(const std::vector<bipartite_graph_node_record>& nodes);
void clear_bipartite_graph(bipartite_graph& g);

// Alternating breadth-first searches. The path runs from the unmatched RHS end node back to the
// start LHS node and stays empty when none exists; a non-empty path on entry is refused.
void find_path_to_unmarked_RHS_node(const bipartite_graph& g, uint64_t start, std::vector<uint64_t>& path);
// Along the first edge (start, startrhs); returns the path's gain (weight marked minus weight
// unmarked by augmenting along it), 0 when no path is found.
int64_t find_weighted_path_to_unmarked_RHS_node(const bipartite_graph& g, uint64_t start, uint64_t startrhs,
                                                std::vector<uint64_t>& path);

// Edge lookups on one side's array: the first entry of `node`'s list that holds `target`.
int32_t get_edge_is_marked(const std::vector<bipartite_graph_node_record>& nodes, uint64_t node, uint64_t target);
uint64_t get_edge_weight(const std::vector<bipartite_graph_node_record>& nodes, uint64_t node, uint64_t target);
void mark_unmark_edge(std::vector<bipartite_graph_node_record>& nodes, uint64_t node, uint64_t target, int32_t mark);

