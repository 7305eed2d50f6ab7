#include "timing/eventgraph/event_graph_covers.h"

#include <cstdio>

#include "shell/messages.h"

bool get_handle_DFS(const eventgraph_record& g, uint64_t start, uint64_t startedge, std::vector<uint64_t>& nodes,
                    std::vector<uint64_t>& edges) {
  nodes.clear();
  edges.clear();
  if (start >= g.nodes.size() || startedge >= g.edges.size()) return false;
  const uint64_t first = g.edges[startedge].destination;
  nodes = {start, first};
  edges = {startedge};
  if (first == start) return true;  // a self-loop closes at once
  // A node entered once stays entered: every node is scanned at most once per search.
  std::vector<char> entered(g.nodes.size(), 0);
  std::vector<size_t> cursor(g.nodes.size(), 0);
  std::vector<uint64_t> stack = {first};
  entered[first] = 1;
  while (!stack.empty()) {
    const uint64_t u = stack.back();
    const eventgraph_list<uint32_t, 2>& out = g.nodes[u].successoredges;
    bool pushed = false;
    while (cursor[u] < out.size()) {
      const uint64_t ei = out[cursor[u]++];
      const uint64_t v = g.edges[ei].destination;
      if (v == start) {
        edges.push_back(ei);
        return true;
      }
      if (entered[v]) continue;
      entered[v] = 1;
      nodes.push_back(v);
      edges.push_back(ei);
      stack.push_back(v);
      pushed = true;
      break;
    }
    if (pushed) continue;
    nodes.pop_back();
    edges.pop_back();
    stack.pop_back();
  }
  nodes.clear();
  edges.clear();
  return false;
}

int compute_strongly_connected_RETG_edges(eventgraph_record& g) {
  std::vector<uint32_t> incycles(g.edges.size(), 0);  // found cycles holding each edge
  std::vector<std::vector<uint64_t>> cycles;
  std::vector<uint64_t> nodes, edges;
  for (uint64_t n = 0; n < g.nodes.size(); ++n)
    for (uint64_t ei : g.nodes[n].successoredges) {
      if (incycles[ei] != 0 || !get_handle_DFS(g, n, ei, nodes, edges)) continue;
      for (uint64_t e : edges) {
        g.edges[e].stronglyconnected = 1;
        ++incycles[e];
      }
      cycles.push_back(edges);
    }
  int result = 0;
  if (cycles.size() >= 2) {
    result = 1;
    for (const std::vector<uint64_t>& c : cycles) {
      bool shares = false;
      for (uint64_t e : c) shares = shares || incycles[e] >= 2;
      if (!shares) {
        print_warning("WARNING: Cyclic Portion of Event Graph is NOT Strongly-Connected!\n");
        result = 0;
        break;
      }
    }
  }
  unsigned long labelled = 0;
  for (const eventgraph_edge_record& e : g.edges) labelled += e.stronglyconnected == 1;
  print_info("INFO: Total Event Graph Edges: %lu, Total Strongly Connected Edges: %lu\n",
             (unsigned long)g.edges.size(), labelled);
  return result;
}

namespace {

// The token game on the strongly connected edges, with the list of marked edges kept so that
// choosing a node reads only the edges that hold tokens.
class TokenGame {
 public:
  explicit TokenGame(eventgraph_record& g) : g_(g), position_(g.edges.size(), NOT_LISTED) {
    for (uint64_t e = 0; e < g.edges.size(); ++e)
      if (g.edges[e].tokens > 0) list(e);
  }

  bool unmarked() const { return marked_.empty(); }
  const std::vector<uint64_t>& marked() const { return marked_; }
  uint64_t refinements() const { return refinements_; }

  bool sc(uint64_t e) const { return g_.edges[e].stronglyconnected == 1; }

  // No strongly connected entering edge without a token.
  bool enabled(uint64_t n) const {
    for (uint64_t e : g_.nodes[n].predecessoredges)
      if (sc(e) && g_.edges[e].tokens == 0) return false;
    return true;
  }

  void fire(uint64_t n) {
    for (uint64_t e : g_.nodes[n].predecessoredges) {
      eventgraph_edge_record& edge = g_.edges[e];
      if (!sc(e) || edge.tokens <= 0) continue;
      // An edge leaves the list only once it is empty, so that an edge marked with several
      // tokens by the file still answers for the tokens it keeps.
      if (--edge.tokens > 0) continue;
      if (position_[e] == NOT_LISTED) {
        print_warning("ERROR: Transition/Edge %lu NOT found in marked edges list!\n", (unsigned long)e);
        continue;
      }
      unlist(e);
    }
    for (uint64_t e : g_.nodes[n].successoredges) {
      if (!sc(e)) continue;
      eventgraph_edge_record& edge = g_.edges[e];
      if (++edge.tokens == 1) {
        list(e);
      } else if (edge.tokens >= 2) {
        edge.tokens = 1;
        ++refinements_;
        if (position_[e] == NOT_LISTED) list(e);
      }
    }
  }

 private:
  static constexpr size_t NOT_LISTED = ~size_t(0);
  void list(uint64_t e) {
    position_[e] = marked_.size();
    marked_.push_back(e);
  }
  void unlist(uint64_t e) {
    const size_t p = position_[e];
    marked_[p] = marked_.back();
    position_[marked_[p]] = p;
    marked_.pop_back();
    position_[e] = NOT_LISTED;
  }

  eventgraph_record& g_;
  std::vector<uint64_t> marked_;
  std::vector<size_t> position_;
  uint64_t refinements_ = 0;
};

}  // namespace

int make_eventgraph_1_bounded(eventgraph_record& g) {
  if (compute_strongly_connected_RETG_edges(g) == 0) {
    if (forceverifyeventgraphmarking == 0) {
      print_warning("WARNING: Event Graph Cyclic Portion is NOT Strongly-Connected! Verification is Skipped!\n");
      return 0;
    }
    print_warning("WARNING: Event Graph Cyclic Portion is NOT Strongly-Connected! Verification is Forced!\n");
  }
  TokenGame game(g);
  const size_t n = g.nodes.size();
  std::vector<uint64_t> fired(n, 0);
  uint64_t k = 0;
  for (uint64_t v = 0; v < n; ++v) {
    bool in = false, out = false;
    for (uint64_t e : g.nodes[v].predecessoredges) in = in || game.sc(e);
    for (uint64_t e : g.nodes[v].successoredges) out = out || game.sc(e);
    k += in && out;
  }
  const uint64_t progressstep = k * 5 / 100;
  if (game.unmarked()) {
    print_info("INFO: Event Graph is not Marked.\n");
    return 0;
  }
  uint64_t firsts = 0;
  int progress = 0;
  std::vector<char> reached(n, 0);
  std::vector<uint64_t> touched, stack;
  bool deadlock = false;
  // A node fired again and again never lowers k; the game ends once a whole round of nodes
  // and edges has passed without a first firing, since no new node can fire after that.
  const uint64_t idlelimit = n + g.edges.size() + 1;
  uint64_t idle = 0;
  while (k > 0 && idle < idlelimit) {
    if (game.unmarked()) {
      deadlock = true;
      break;
    }
    int64_t firstcandidate = -1, secondcandidate = -1;
    for (uint64_t e : game.marked()) {
      const uint64_t t = g.edges[e].destination;
      if (!game.enabled(t)) continue;
      if (firstcandidate < 0 || (fired[size_t(firstcandidate)] > 0 && fired[t] == 0)) firstcandidate = int64_t(t);
      for (uint64_t o : g.nodes[t].successoredges)
        if (game.sc(o) && g.edges[o].tokens > 0) {
          secondcandidate = int64_t(t);
          break;
        }
    }
    const int64_t chosen = secondcandidate >= 0 ? secondcandidate : firstcandidate;
    if (chosen < 0) {
      deadlock = true;
      break;
    }
    const uint64_t x = uint64_t(chosen);
    const bool first = fired[x] == 0;
    if (first) {
      if (++firsts >= progressstep && progress < 100) {
        progress += 5;
        printf("Verification Progress: %d%%\n", progress);
        fflush(stdout);
        firsts = 0;
      }
      --k;
      idle = 0;
    } else {
      ++idle;
    }
    ++fired[x];
    game.fire(x);
    if (!first) continue;
    // A first firing spreads along the strongly connected edges to every node it enables.
    reached[x] = 1;
    touched.assign(1, x);
    auto spread = [&](uint64_t from) {
      for (uint64_t o : g.nodes[from].successoredges) {
        const uint64_t y = g.edges[o].destination;
        if (!game.sc(o) || reached[y] || !game.enabled(y)) continue;
        reached[y] = 1;
        touched.push_back(y);
        stack.push_back(y);
      }
    };
    spread(x);
    while (!stack.empty()) {
      const uint64_t y = stack.back();
      stack.pop_back();
      game.fire(y);
      spread(y);
    }
    for (uint64_t v : touched) reached[v] = 0;
  }
  if (deadlock) print_error("ERROR: Deadlock Detected. Unable to fire any transition.\n");
  for (uint64_t v = 0; v < n; ++v) {
    if (fired[v] != 0) continue;
    for (uint64_t e : g.nodes[v].predecessoredges)
      if (game.sc(e)) {
        print_warning("ERROR: Node %s has NOT fired!\n", g.nodes[v].name.c_str());
        break;
      }
  }
  if (game.refinements() > 0) print_info("INFO: Event Graph Refined (%lu).\n", (unsigned long)game.refinements());
  // A deadlocked game verified nothing.
  if (deadlock) return -1;
  if (game.refinements() > 0) return 1;
  print_info("INFO: Event Graph Verified OK.\n");
  return 0;
}
