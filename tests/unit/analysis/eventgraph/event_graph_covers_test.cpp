// The cyclic part of an event graph and its marking, on small hand-made graphs: which edges the
// cover labels and when the cycles hang together, and what the token game makes of correct,
// doubly marked, unmarked and deadlocked markings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../timing/graph/timing_session.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_covers.h"

namespace {

struct Edge {
  const char* from;
  const char* to;
  int64_t tokens;
};

eventgraph_record make(const std::vector<Edge>& edges) {
  eventgraph_record g;
  for (const Edge& e : edges) insert_eventgraph_edge(g, e.from, e.to, e.tokens, 1.0);
  return g;
}

class EventGraphCovers : public TimingSession {
 protected:
  void TearDown() override {
    forceverifyeventgraphmarking = 0;
    TimingSession::TearDown();
  }
};

TEST_F(EventGraphCovers, CoverLabelsCyclesAndTellsWhetherTheyHangTogether) {
  struct Case {
    const char* what;
    std::vector<Edge> edges;
    int result;
    bool warned;
    std::vector<int> labels;  // stronglyconnected per edge
  };
  const std::vector<Case> cases = {
      {"one ring", {{"a", "b", 0}, {"b", "c", 0}, {"c", "a", 0}}, 0, false, {1, 1, 1}},
      {"two rings sharing a -> b", {{"a", "b", 0}, {"b", "a", 0}, {"b", "c", 0}, {"c", "a", 0}}, 1, false, {1, 1, 1, 1}},
      {"two disjoint rings", {{"a", "b", 0}, {"b", "a", 0}, {"c", "d", 0}, {"d", "c", 0}}, 0, true, {1, 1, 1, 1}},
      {"a ring with a tail", {{"t", "a", 0}, {"a", "b", 0}, {"b", "a", 0}, {"b", "u", 0}}, 0, false, {0, 1, 1, 0}},
      {"no cycle", {{"a", "b", 0}, {"b", "c", 0}}, 0, false, {0, 0}},
  };
  for (const Case& c : cases) {
    eventgraph_record g = make(c.edges);
    int result = -1;
    const std::string out = captured([&] { result = compute_strongly_connected_RETG_edges(g); });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(contains(out, "WARNING: Cyclic Portion of Event Graph is NOT Strongly-Connected!"), c.warned)
        << c.what << "\n" << out;
    int labelled = 0;
    for (size_t e = 0; e < g.edges.size(); ++e) {
      EXPECT_EQ(g.edges[e].stronglyconnected, c.labels[e]) << c.what << " edge " << e;
      labelled += c.labels[e];
    }
    EXPECT_TRUE(contains(out, "INFO: Total Event Graph Edges: " + std::to_string(g.edges.size()) +
                                  ", Total Strongly Connected Edges: " + std::to_string(labelled)))
        << c.what << "\n" << out;
  }
}

TEST_F(EventGraphCovers, CycleSearchReturnsNodesAndEdgesInPathOrder) {
  eventgraph_record g = make({{"a", "b", 0}, {"b", "x", 0}, {"b", "c", 0}, {"c", "a", 0}});
  std::vector<uint64_t> nodes, edges;
  ASSERT_TRUE(get_handle_DFS(g, 0, 0, nodes, edges));
  EXPECT_EQ(nodes, (std::vector<uint64_t>{0, 1, 3}));  // a, b, c: the dead end x is dropped
  EXPECT_EQ(edges, (std::vector<uint64_t>{0, 2, 3}));
  EXPECT_FALSE(get_handle_DFS(g, 1, 1, nodes, edges));  // b -> x leads nowhere back
  EXPECT_TRUE(nodes.empty() && edges.empty());
}

// Two rings sharing a -> b, so the cover lets the check run without forcing.
const std::vector<Edge> kTwoRings = {{"a", "b", 0}, {"b", "a", 1}, {"b", "c", 0}, {"c", "a", 1}};

TEST_F(EventGraphCovers, TokenGameVerifiesRefinesOrFindsDeadlock) {
  struct Case {
    const char* what;
    std::vector<Edge> edges;
    bool force;
    int result;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"correct marking", kTwoRings, false, 0, {"INFO: Event Graph Verified OK."}, {"has NOT fired", "Refined"}},
      // A ring marked twice holds two tokens in a loop where one is safe: one is dropped.
      {"ring marked twice", {{"a", "b", 1}, {"b", "c", 0}, {"c", "a", 1}}, true, 1,
       {"Verification is Forced!", "INFO: Event Graph Refined (1)."}, {"Verified OK"}},
      {"single ring skipped", {{"a", "b", 1}, {"b", "c", 0}, {"c", "a", 1}}, false, 0,
       {"WARNING: Event Graph Cyclic Portion is NOT Strongly-Connected! Verification is Skipped!"}, {"Refined"}},
      {"unmarked", {{"a", "b", 0}, {"b", "a", 0}, {"b", "c", 0}, {"c", "a", 0}}, false, 0,
       {"INFO: Event Graph is not Marked."}, {"Verified OK"}},
      // b waits on c -> b, which no firing can ever mark (the rings share a node, not an edge,
      // so the check is forced).
      {"deadlock", {{"a", "b", 1}, {"b", "a", 0}, {"b", "c", 0}, {"c", "b", 0}}, true, -1,
       {"ERROR: Deadlock Detected. Unable to fire any transition.", "ERROR: Node a has NOT fired!",
        "ERROR: Node b has NOT fired!", "ERROR: Node c has NOT fired!"},
       {"Verified OK"}},
  };
  for (const Case& c : cases) {
    eventgraph_record g = make(c.edges);
    forceverifyeventgraphmarking = c.force ? 1 : 0;
    int result = -1;
    const std::string out = captured([&] { result = make_eventgraph_1_bounded(g); });
    EXPECT_EQ(result, c.result) << c.what << "\n" << out;
    for (const std::string& line : c.lines) EXPECT_TRUE(contains(out, line)) << c.what << ": " << line << "\n" << out;
    for (const std::string& line : c.absent) EXPECT_FALSE(contains(out, line)) << c.what << ": " << line << "\n" << out;
    // Whatever the game did, no edge is left holding more than one token.
    if (c.result == 1) {
      for (const eventgraph_edge_record& e : g.edges) EXPECT_LE(e.tokens, 1) << c.what;
    }
  }
}

TEST_F(EventGraphCovers, CorrectMarkingKeepsOneTokenPerRing) {
  eventgraph_record g = make(kTwoRings);
  captured([&] { make_eventgraph_1_bounded(g); });
  // Firing moves tokens but never changes how many each ring holds.
  EXPECT_EQ(g.edges[0].tokens + g.edges[1].tokens, 1);                     // a -> b -> a
  EXPECT_EQ(g.edges[0].tokens + g.edges[2].tokens + g.edges[3].tokens, 1);  // a -> b -> c -> a
}

}  // namespace
