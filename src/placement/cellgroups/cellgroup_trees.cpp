#include "placement/cellgroups/cellgroup_trees.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/bipartite_graph.h"
#include "shell/messages.h"

cgtree_table cgtreenodecomponenthash;

const cgtree_node& cgtree_table::get(hashref component) const {
  static const cgtree_node untouched;
  const auto it = nodes_.find(component);
  return it == nodes_.end() ? untouched : it->second;
}

cgtree_node& cgtree_table::node(hashref component) { return nodes_[component]; }

std::vector<hashref> cgtree_table::touched_nodes() const {
  std::vector<hashref> refs;
  refs.reserve(nodes_.size());
  for (const auto& entry : nodes_) refs.push_back(entry.first);
  std::sort(refs.begin(), refs.end());
  return refs;
}

namespace {

std::vector<hashref> visited_children(hashref node) {
  std::vector<hashref> children;
  for (const hashref& child : cgtreenodecomponenthash.get(node).children)
    if (cgtreenodecomponenthash.get(child).state == CGTREE_VISITED) children.push_back(child);
  return children;
}

}  // namespace

void insert_cgtreenodecomponenthash_endpoint(hashref node, uint64_t member, int level) {
  cgtree_node& n = cgtreenodecomponenthash.node(node);
  if (std::find(n.endpoints.begin(), n.endpoints.end(), static_cast<int64_t>(member)) != n.endpoints.end()) return;
  n.endpoints.push_back(static_cast<int64_t>(member));
  n.endpointlevels.push_back(level);
}

// Depth-first over an explicit stack: a cone can be deeper than the call stack allows.
void update_cgtreenodecomponenthash_treelevel_node(hashref node, uint64_t level) {
  std::vector<std::pair<hashref, uint64_t>> stack{{node, level}};
  while (!stack.empty()) {
    const auto [ref, l] = stack.back();
    stack.pop_back();
    cgtreenodecomponenthash.node(ref).treelevel = l;
    for (const hashref& child : visited_children(ref)) stack.push_back({child, l + 1});
  }
}

uint64_t get_cgtreenodecomponenthash_maxtreelevel(hashref node) {
  uint64_t deepest = 0;
  std::vector<hashref> stack{node};
  while (!stack.empty()) {
    const hashref ref = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, cgtreenodecomponenthash.get(ref).treelevel);
    for (const hashref& child : visited_children(ref)) stack.push_back(child);
  }
  return deepest;
}

int get_cgtreenodecomponenthash_level_n_nodes(hashref node, uint64_t level, std::vector<hashref>& nodes) {
  if (!nodes.empty()) {
    print_error("ERROR: Component List is non-empty - Cannot Get Cell Group Tree Level N Nodes.\n");
    return -1;
  }
  std::deque<hashref> queue{node};
  while (!queue.empty()) {
    const hashref ref = queue.front();
    queue.pop_front();
    if (level == 0 || (ref != node && cgtreenodecomponenthash.get(ref).treelevel == level)) nodes.push_back(ref);
    for (const hashref& child : visited_children(ref)) queue.push_back(child);
  }
  return 0;
}

uint64_t match_pairwise_across_trees(hashref a, hashref b, cgtree_match& match) {
  const std::vector<hashref> la = visited_children(a), lb = visited_children(b);
  const size_t p = la.size(), q = lb.size();
  if (p == 0 || q == 0) {
    if (!match.empty())
      print_plain("ERROR: LHS, RHS Match Arrays are not empty! Cannot Create Match Arrays for Base Case.\n");
    else
      match.push_back({a, b});
    return 1;
  }
  // Every pair of children is matched once and kept until the parents' pairing is chosen.
  std::vector<uint64_t> scores(p * q);
  std::vector<cgtree_match> matches(p * q);
  for (size_t l = 0; l < p; ++l)
    for (size_t r = 0; r < q; ++r) scores[l * q + r] = match_pairwise_across_trees(la[l], lb[r], matches[l * q + r]);

  bipartite_graph graph;
  init_bipartite_graph(graph, p, q);
  for (size_t l = 0; l < p; ++l) {
    graph.lhs[l].component_bucket = la[l].bucket;
    graph.lhs[l].component_slot = la[l].slot;
    for (size_t r = 0; r < q; ++r)
      if (scores[l * q + r] != 0) add_bipartite_graph_edge(graph, l, r, scores[l * q + r]);
  }
  for (size_t r = 0; r < q; ++r) {
    graph.rhs[r].component_bucket = lb[r].bucket;
    graph.rhs[r].component_slot = lb[r].slot;
  }
  add_bipartite_graph_reverse_edges(graph);
  get_bipartite_graph_weighted_maximum_matching(graph);

  if (!match.empty()) {
    print_plain("ERROR: LHS, RHS Match Arrays are not empty! Cannot Create Match Arrays.\n");
    return 1 + get_total_matched_weight(graph.lhs);
  }
  // Each matched pair of children, followed by the pairs below it; a pair whose own match was
  // a single pair is therefore listed twice, which every reader takes as a set.
  for (size_t l = 0; l < p; ++l) {
    const bipartite_graph_node_record& node = graph.lhs[l];
    for (size_t e = 0; e < node.targets.size(); ++e) {
      if (node.marks[e] != 1) continue;
      const size_t r = node.targets[e];
      match.push_back({la[l], lb[r]});
      const cgtree_match& below = matches[l * q + r];
      match.insert(match.end(), below.begin(), below.end());
    }
  }
  const uint64_t score = 1 + get_total_matched_weight(graph.lhs);
  clear_bipartite_graph(graph);
  return score;
}

void store_match_arrays_matches_in_cgtreenodecomponenthash(const cgtree_match& match, int step) {
  const auto& components = design[step].components;
  for (const auto& [l, r] : match) {
    cgtree_node& left = cgtreenodecomponenthash.node(l);
    if (left.next.none())
      left.next = r;
    else if (left.next != r)
      print_error("ERROR: Match Arrays LHS tree Component %s is already matched to next tree Component %s - Cannot "
                  "store match to RHS Component %s!\n",
                  components.name(l).c_str(), components.name(left.next).c_str(), components.name(r).c_str());
    cgtree_node& right = cgtreenodecomponenthash.node(r);
    if (right.previous.none())
      right.previous = l;
    else if (right.previous != l)
      print_error("ERROR: Match Arrays RHS tree Component %s is already matched to previous tree Component %s - "
                  "Cannot store match to LHS Component %s!\n",
                  components.name(r).c_str(), components.name(right.previous).c_str(), components.name(l).c_str());
  }
}

namespace {

std::unordered_set<hashref, hashref_hash> match_side(const cgtree_match& match, bool left) {
  std::unordered_set<hashref, hashref_hash> side;
  for (const auto& [l, r] : match) side.insert(left ? l : r);
  return side;
}

}  // namespace

void prune_match_arrays_unmatched_nodes(hashref a, hashref b, const cgtree_match& match) {
  std::vector<hashref> la, lb;
  get_cgtreenodecomponenthash_level_n_nodes(a, 0, la);
  get_cgtreenodecomponenthash_level_n_nodes(b, 0, lb);
  const auto lefts = match_side(match, true), rights = match_side(match, false);
  for (const hashref& n : la)
    if (n != a && !lefts.count(n)) cgtreenodecomponenthash.node(n).state = CGTREE_UNMATCHED;
  for (const hashref& n : lb)
    if (n != b && !rights.count(n)) cgtreenodecomponenthash.node(n).state = CGTREE_UNMATCHED;
}

void prune_match_arrays_predecessors_tree_unmatched_nodes(hashref a, const cgtree_match& match) {
  std::vector<hashref> la;
  get_cgtreenodecomponenthash_level_n_nodes(a, 0, la);
  const auto lefts = match_side(match, true);
  for (const hashref& x : la) {
    if (x == a || lefts.count(x)) continue;
    hashref p = cgtreenodecomponenthash.get(x).previous;
    cgtreenodecomponenthash.node(x).previous = hashref();
    while (!p.none()) {
      cgtree_node& before = cgtreenodecomponenthash.node(p);
      before.state = CGTREE_UNMATCHED;
      before.next = hashref();
      p = before.previous;
      before.previous = hashref();
    }
  }
}
