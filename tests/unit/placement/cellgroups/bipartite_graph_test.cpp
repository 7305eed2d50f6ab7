// The bipartite graph's two matchings on the hand cases that show their orders and gains, and a
// dump of random graphs that tests/tools/bipartite_matching_check.py compares with networkx.
#include "placement/cellgroups/bipartite_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <utility>

namespace {

struct Edge {
  uint64_t l, r, w;
};

bipartite_graph make_graph(uint64_t lhs, uint64_t rhs, const std::vector<Edge>& edges) {
  bipartite_graph g;
  init_bipartite_graph(g, lhs, rhs);
  for (const Edge& e : edges) add_bipartite_graph_edge(g, e.l, e.r, e.w);
  add_bipartite_graph_reverse_edges(g);
  return g;
}

// The matched (LHS, RHS) pairs, after checking that both copies of every edge agree, that each
// node has at most one marked edge and that its matched flag says whether it has one.
std::vector<std::pair<uint64_t, uint64_t>> matched_pairs(const bipartite_graph& g) {
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  for (int side = 0; side < 2; ++side) {
    const auto& nodes = side == 0 ? g.lhs : g.rhs;
    const auto& others = side == 0 ? g.rhs : g.lhs;
    for (uint64_t i = 0; i < nodes.size(); ++i) {
      int marked = 0;
      for (size_t e = 0; e < nodes[i].targets.size(); ++e) {
        if (nodes[i].marks[e] != 1) continue;
        ++marked;
        const auto& back = others[nodes[i].targets[e]];
        size_t b = 0;
        while (b < back.targets.size() && back.targets[b] != i) ++b;
        EXPECT_TRUE(b < back.targets.size() && back.marks[b] == 1) << "one copy of a marked edge is unmarked";
        if (side == 0) pairs.emplace_back(i, nodes[i].targets[e]);
      }
      EXPECT_LE(marked, 1) << "side " << side << " node " << i;
      EXPECT_EQ(nodes[i].matched, marked) << "side " << side << " node " << i;
    }
  }
  return pairs;
}

using Pairs = std::vector<std::pair<uint64_t, uint64_t>>;

TEST(BipartiteGraph, MaximumMatchingCases) {
  struct Case {
    const char* what;
    uint64_t lhs, rhs;
    std::vector<Edge> edges;
    uint64_t result;
    Pairs pairs;
  };
  const Case cases[] = {
      {"two LHS nodes on one RHS node: the lower index keeps it", 2, 1, {{0, 0, 1}, {1, 0, 1}}, 1, {{0, 0}}},
      // c1 {A,B,C}, c2 {A,B}, c3 {A,B}: c3's search moves c1 to C through A.
      {"three to three through an alternating path",
       3,
       3,
       {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 1}, {2, 1, 1}},
       3,
       {{0, 2}, {1, 1}, {2, 0}}},
      {"an LHS node without edges stays unmatched", 2, 2, {{1, 1, 1}}, 1, {{1, 1}}},
      {"no RHS nodes", 2, 0, {}, 0, {}},
      {"no LHS nodes", 0, 3, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bipartite_graph g = make_graph(c.lhs, c.rhs, c.edges);
    EXPECT_EQ(get_bipartite_graph_maximum_matching(g), c.result);
    EXPECT_EQ(matched_pairs(g), c.pairs);
    clear_bipartite_graph(g);
    EXPECT_TRUE(g.lhs.empty() && g.rhs.empty());
  }
}

TEST(BipartiteGraph, WeightedMatchingCases) {
  struct Case {
    const char* what;
    uint64_t lhs, rhs;
    std::vector<Edge> edges;
    uint64_t result, weight;
    Pairs pairs;
  };
  const Case cases[] = {
      // a-x first; (a,y) passed over; (b,x) finds y, a, x, b with gain 4 - 5 + 3.
      {"a positive gain moves a to y", 2, 2, {{0, 0, 5}, {0, 1, 4}, {1, 0, 3}}, 2, 7, {{0, 1}, {1, 0}}},
      {"a gain of 0 is dropped", 2, 2, {{0, 0, 5}, {0, 1, 4}, {1, 0, 1}}, 1, 5, {{0, 0}}},
      {"weights 0 are never matched", 2, 2, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 0, 0, {}},
      {"equal weights: the lower LHS index keeps the RHS node", 2, 1, {{1, 0, 3}, {0, 0, 3}}, 1, 3, {{0, 0}}},
      {"no RHS nodes", 2, 0, {}, 0, 0, {}},
      {"no LHS nodes", 0, 2, {}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bipartite_graph g = make_graph(c.lhs, c.rhs, c.edges);
    EXPECT_EQ(get_bipartite_graph_weighted_maximum_matching(g), c.result);
    EXPECT_EQ(get_total_matched_weight(g.lhs), c.weight);
    EXPECT_EQ(matched_pairs(g), c.pairs);
  }
}

TEST(BipartiteGraph, SearchesRefuseANonEmptyPath) {
  bipartite_graph g = make_graph(1, 1, {{0, 0, 2}});
  std::vector<uint64_t> path{7};
  testing::internal::CaptureStdout();
  find_path_to_unmarked_RHS_node(g, 0, path);
  EXPECT_EQ(find_weighted_path_to_unmarked_RHS_node(g, 0, 0, path), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(path, std::vector<uint64_t>{7});
  size_t count = 0;
  for (size_t at = out.find("ERROR: Path is not empty! Cannot Find Path to Unmarked RHS Node."); at != std::string::npos;
       at = out.find("ERROR: Path is not empty!", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  path.clear();
  EXPECT_EQ(find_weighted_path_to_unmarked_RHS_node(g, 0, 0, path), 2);
  EXPECT_EQ(path, (std::vector<uint64_t>{0, 0}));
}

TEST(BipartiteGraph, EdgeLookupsWithoutReverseEdges) {
  bipartite_graph g;
  init_bipartite_graph(g, 1, 2);
  add_bipartite_graph_edge(g, 0, 0, 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_edge_weight(g.rhs, 0, 0), 0u);
  EXPECT_EQ(get_edge_is_marked(g.lhs, 0, 1), 0);
  mark_unmark_edge(g.lhs, 0, 1, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Cannot Get Graph Edge (0, 0) Weight - Node 0 has no Edges!"), std::string::npos);
  EXPECT_NE(out.find("ERROR: Cannot Get if Graph Edge (0, 1) is Marked - Edge does not exist!"), std::string::npos);
  EXPECT_NE(out.find("ERROR: Cannot Mark/Unmark Bipartite Graph Edge (0, 1) - Edge does not exist!"),
            std::string::npos);
  EXPECT_EQ(g.lhs[0].marks, std::vector<int32_t>{0});
}

// Random graphs and both matchings' results, written for the networkx comparison when
// TALVO_BIPARTITE_CASES names a file: tests/tools/bipartite_matching_check.py runs it (ctest does
// not list it, a plain run has nothing to compare with).
TEST(BipartiteGraphDump, RandomCases) {
  const char* file = std::getenv("TALVO_BIPARTITE_CASES");
  if (!file) GTEST_SKIP() << "TALVO_BIPARTITE_CASES not set";
  std::ofstream out(file);
  ASSERT_TRUE(out);
  std::mt19937_64 random(83);
  for (int c = 0; c < 400; ++c) {
    const uint64_t lhs = random() % 9, rhs = random() % 9;
    const unsigned density = 1 + random() % 4;
    std::vector<Edge> edges;
    for (uint64_t l = 0; l < lhs; ++l) {
      std::vector<uint64_t> order(rhs);
      for (uint64_t r = 0; r < rhs; ++r) order[r] = r;
      std::shuffle(order.begin(), order.end(), random);
      for (uint64_t r : order)
        if (random() % 5 < density) edges.push_back({l, r, random() % 7});
    }
    out << "case " << lhs << ' ' << rhs << '\n';
    for (const Edge& e : edges) out << "edge " << e.l << ' ' << e.r << ' ' << e.w << '\n';
    for (int weighted = 0; weighted < 2; ++weighted) {
      bipartite_graph g = make_graph(lhs, rhs, edges);
      const uint64_t result =
          weighted ? get_bipartite_graph_weighted_maximum_matching(g) : get_bipartite_graph_maximum_matching(g);
      out << (weighted ? "weighted " : "maximum ") << result << ' ' << get_total_matched_weight(g.lhs);
      for (const auto& [l, r] : matched_pairs(g)) out << ' ' << l << ':' << r;
      out << '\n';
    }
  }
  ASSERT_TRUE(out.good());
}

}  // namespace
