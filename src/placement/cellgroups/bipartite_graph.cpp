#include "placement/cellgroups/bipartite_graph.h"

#include <algorithm>

#include "shell/messages.h"

namespace {

const char* const PATH_NOT_EMPTY = "ERROR: Path is not empty! Cannot Find Path to Unmarked RHS Node.\n";

// State of one search. A node waits in the queue at most once: its side's `queued` flag says so
// without scanning the queue, and the queue order is unchanged by it.
struct search_state {
  std::vector<int64_t> parent[2];
  std::vector<char> visited[2], queued[2];
  std::vector<uint64_t> queuenodes;
  std::vector<int> queuesides;
  size_t head = 0;

  explicit search_state(const bipartite_graph& g) {
    const size_t counts[2] = {g.lhs.size(), g.rhs.size()};
    for (int side = 0; side < 2; ++side) {
      parent[side].assign(counts[side], -1);
      visited[side].assign(counts[side], 0);
      queued[side].assign(counts[side], 0);
    }
  }
  bool empty() const { return head == queuenodes.size(); }
  void push(uint64_t node, int side) {
    if (queued[side][node]) return;
    queued[side][node] = 1;
    queuenodes.push_back(node);
    queuesides.push_back(side);
  }
  std::pair<uint64_t, int> pop() {
    const uint64_t node = queuenodes[head];
    const int side = queuesides[head++];
    queued[side][node] = 0;
    return {node, side};
  }
};

const std::vector<bipartite_graph_node_record>& side_nodes(const bipartite_graph& g, int side) {
  return side == 0 ? g.lhs : g.rhs;
}

// Expands node u of `side`; returns the unmatched RHS node that ends the search, or -1. An LHS node
// reaches every unvisited RHS neighbour; an RHS node follows only its matched edge to a matched
// LHS node. A node reached again while it waits keeps its place and takes the newer parent.
int64_t expand(const bipartite_graph& g, search_state& st, uint64_t u, int side) {
  const bipartite_graph_node_record& node = side_nodes(g, side)[u];
  const int other = 1 - side;
  for (size_t e = 0; e < node.targets.size(); ++e) {
    const uint64_t t = node.targets[e];
    if (st.visited[other][t]) continue;
    if (side == 0) {
      st.parent[1][t] = static_cast<int64_t>(u);
      if (g.rhs[t].matched == 0) return static_cast<int64_t>(t);
      st.push(t, 1);
    } else if (node.marks[e] == 1 && node.matched == 1 && g.lhs[t].matched == 1) {
      st.parent[0][t] = static_cast<int64_t>(u);
      st.push(t, 0);
    }
  }
  return -1;
}

// From the RHS end node back through the parents, alternating sides, to the start LHS node.
void build_path(const search_state& st, uint64_t end, std::vector<uint64_t>& path) {
  int side = 1;
  int64_t node = static_cast<int64_t>(end);
  while (node >= 0) {
    path.push_back(static_cast<uint64_t>(node));
    node = st.parent[side][node];
    side = 1 - side;
  }
}

// Marks every (RHS, its LHS parent) pair of the path and unmarks every (LHS, its RHS parent) pair:
// the matching grows by one. Matched flags are only ever set.
void augment(bipartite_graph& g, const std::vector<uint64_t>& path) {
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    if (k % 2 == 0) {
      const uint64_t r = path[k], l = path[k + 1];
      g.lhs[l].matched = 1;
      g.rhs[r].matched = 1;
      mark_unmark_edge(g.lhs, l, r, 1);
      mark_unmark_edge(g.rhs, r, l, 1);
    } else {
      const uint64_t l = path[k], r = path[k + 1];
      mark_unmark_edge(g.rhs, r, l, 0);
      mark_unmark_edge(g.lhs, l, r, 0);
    }
  }
}

// The index of the first entry of `node`'s list holding `target`, or -1 after the error line.
int64_t find_edge(const std::vector<bipartite_graph_node_record>& nodes, uint64_t node, uint64_t target,
                  const char* noedges, const char* missing) {
  const std::vector<uint64_t>& targets = nodes[node].targets;
  if (targets.empty()) {
    print_error(noedges, static_cast<unsigned long>(node), static_cast<unsigned long>(target),
                static_cast<unsigned long>(node));
    return -1;
  }
  const auto it = std::find(targets.begin(), targets.end(), target);
  if (it == targets.end()) {
    print_error(missing, static_cast<unsigned long>(node), static_cast<unsigned long>(target));
    return -1;
  }
  return it - targets.begin();
}

}  // namespace

void init_bipartite_graph(bipartite_graph& g, uint64_t lhscount, uint64_t rhscount) {
  g.lhs.assign(lhscount, bipartite_graph_node_record());
  g.rhs.assign(rhscount, bipartite_graph_node_record());
}

void add_bipartite_graph_edge(bipartite_graph& g, uint64_t l, uint64_t r, uint64_t weight) {
  bipartite_graph_node_record& node = g.lhs[l];
  node.targets.push_back(r);
  node.marks.push_back(0);
  node.weights.push_back(weight);
}

void add_bipartite_graph_reverse_edges(bipartite_graph& g) {
  for (uint64_t i = 0; i < g.lhs.size(); ++i) {
    const bipartite_graph_node_record& node = g.lhs[i];
    for (size_t e = 0; e < node.targets.size(); ++e) {
      bipartite_graph_node_record& r = g.rhs[node.targets[e]];
      r.targets.push_back(i);
      r.marks.push_back(0);
      r.weights.push_back(node.weights[e]);
    }
  }
}

void clear_bipartite_graph(bipartite_graph& g) {
  g.lhs.clear();
  g.lhs.shrink_to_fit();
  g.rhs.clear();
  g.rhs.shrink_to_fit();
}

int32_t get_edge_is_marked(const std::vector<bipartite_graph_node_record>& nodes, uint64_t node, uint64_t target) {
  const int64_t e = find_edge(nodes, node, target,
                              "ERROR: Cannot Get if Graph Edge (%lu, %lu) is Marked - Node %lu has no Edges!\n",
                              "ERROR: Cannot Get if Graph Edge (%lu, %lu) is Marked - Edge does not exist!\n");
  return e < 0 ? 0 : nodes[node].marks[e];
}

uint64_t get_edge_weight(const std::vector<bipartite_graph_node_record>& nodes, uint64_t node, uint64_t target) {
  const int64_t e = find_edge(nodes, node, target,
                              "ERROR: Cannot Get Graph Edge (%lu, %lu) Weight - Node %lu has no Edges!\n",
                              "ERROR: Cannot Get Graph Edge (%lu, %lu) Weight - Edge does not exist!\n");
  return e < 0 ? 0 : nodes[node].weights[e];
}

void mark_unmark_edge(std::vector<bipartite_graph_node_record>& nodes, uint64_t node, uint64_t target, int32_t mark) {
  const int64_t e = find_edge(nodes, node, target,
                              "ERROR: Cannot Mark/Unmark Bipartite Graph Edge (%lu, %lu) - Node %lu has no Edges!\n",
                              "ERROR: Cannot Mark/Unmark Bipartite Graph Edge (%lu, %lu) - Edge does not exist!\n");
  if (e >= 0) nodes[node].marks[e] = mark;
}

uint64_t get_total_matched_weight(const std::vector<bipartite_graph_node_record>& nodes) {
  uint64_t total = 0;
  for (const bipartite_graph_node_record& node : nodes)
    for (size_t e = 0; e < node.targets.size(); ++e)
      if (node.marks[e] == 1) total += node.weights[e];
  return total;
}

void find_path_to_unmarked_RHS_node(const bipartite_graph& g, uint64_t start, std::vector<uint64_t>& path) {
  if (!path.empty()) {
    print_error("%s", PATH_NOT_EMPTY);
    return;
  }
  search_state st(g);
  st.visited[0][start] = 1;
  st.push(start, 0);
  while (!st.empty()) {
    const auto [u, side] = st.pop();
    const int64_t end = expand(g, st, u, side);
    if (end >= 0) {
      build_path(st, static_cast<uint64_t>(end), path);
      return;
    }
    st.visited[side][u] = 1;
  }
}

int64_t find_weighted_path_to_unmarked_RHS_node(const bipartite_graph& g, uint64_t start, uint64_t startrhs,
                                                std::vector<uint64_t>& path) {
  if (!path.empty()) {
    print_error("%s", PATH_NOT_EMPTY);
    return 0;
  }
  search_state st(g);
  st.visited[0][start] = 1;
  st.parent[1][startrhs] = static_cast<int64_t>(start);
  st.push(startrhs, 1);
  int64_t end = -1;
  while (!st.empty() && end < 0) {
    const auto [u, side] = st.pop();
    if (side == 1) {
      const uint64_t p = static_cast<uint64_t>(st.parent[1][u]);
      if (g.rhs[u].matched == 0 && g.lhs[p].matched == 0 && get_edge_is_marked(g.lhs, p, u) == 0) {
        end = static_cast<int64_t>(u);
        break;
      }
    }
    end = expand(g, st, u, side);
    st.visited[side][u] = 1;
  }
  if (end < 0) return 0;
  build_path(st, static_cast<uint64_t>(end), path);
  // Each step to a parent: an RHS node's edge is marked by the augmentation, an LHS node's unmarked.
  int64_t gain = 0;
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    if (k % 2 == 0)
      gain += static_cast<int64_t>(get_edge_weight(g.lhs, path[k + 1], path[k]));
    else
      gain -= static_cast<int64_t>(get_edge_weight(g.rhs, path[k + 1], path[k]));
  }
  return gain;
}

uint64_t get_bipartite_graph_maximum_matching(bipartite_graph& g) {
  if (g.lhs.empty() || g.rhs.empty()) return 0;
  uint64_t augmented = 0;
  for (uint64_t j = 0; j < g.lhs.size() && augmented < g.lhs.size() && augmented < g.rhs.size(); ++j) {
    std::vector<uint64_t> path;
    find_path_to_unmarked_RHS_node(g, j, path);
    if (path.empty()) continue;
    augment(g, path);
    ++augmented;
  }
  return augmented;
}

uint64_t get_bipartite_graph_weighted_maximum_matching(bipartite_graph& g) {
  if (g.lhs.empty()) return 0;
  std::vector<bipartite_graph_edge_record> edges;
  for (uint64_t i = 0; i < g.lhs.size(); ++i)
    for (size_t e = 0; e < g.lhs[i].targets.size(); ++e)
      edges.push_back({i, g.lhs[i].targets[e], g.lhs[i].weights[e]});
  // Heaviest first; a stable sort keeps equal weights in LHS-index and edge order.
  std::stable_sort(edges.begin(), edges.end(),
                   [](const bipartite_graph_edge_record& a, const bipartite_graph_edge_record& b) {
                     return a.weight > b.weight;
                   });
  if (edges.empty() || g.rhs.empty()) return 0;
  uint64_t augmented = 0;
  for (const bipartite_graph_edge_record& edge : edges) {
    if (augmented == g.lhs.size() || augmented == g.rhs.size()) break;
    if (g.lhs[edge.lhs].matched == 1) continue;
    std::vector<uint64_t> path;
    const int64_t gain = find_weighted_path_to_unmarked_RHS_node(g, edge.lhs, edge.rhs, path);
    if (path.empty() || gain <= 0) continue;
    augment(g, path);
    ++augmented;
  }
  return augmented;
}
