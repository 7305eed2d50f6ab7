#include "analysis/eventgraph/event_graph_simulation.h"

#include <cstdio>

namespace {

// The simulated graph is known by its serial: a graph loaded later at the same address is
// another graph and restarts the game.
uint64_t simulatedserial = 0;
const eventgraph_record* simulationeventgraph = nullptr;
std::vector<int64_t> markededgestokenslookup, stepedgestokenslookup;
std::vector<int32_t> nodeeventoccurrences;

}  // namespace

bool simulating_eventgraph(const eventgraph_record& g) {
  return simulationeventgraph == &g && simulatedserial == g.serial &&
         markededgestokenslookup.size() == g.edges.size() && nodeeventoccurrences.size() == g.nodes.size();
}

void initialise_eventgraph_simulation(const eventgraph_record& g) {
  simulationeventgraph = &g;
  simulatedserial = g.serial;
  markededgestokenslookup.assign(g.edges.size(), 0);
  for (size_t e = 0; e < g.edges.size(); ++e) markededgestokenslookup[e] = g.edges[e].tokens;
  stepedgestokenslookup.assign(g.edges.size(), 0);
  nodeeventoccurrences.assign(g.nodes.size(), 0);
}

size_t step_eventgraph_tokens(const eventgraph_record& g, std::vector<uint64_t>& fired) {
  if (!simulating_eventgraph(g)) initialise_eventgraph_simulation(g);
  fired.clear();
  for (uint64_t v = 0; v < g.nodes.size(); ++v) {
    const eventgraph_node_record& n = g.nodes[v];
    bool enabled = true;
    for (uint64_t ei : n.predecessoredges) enabled = enabled && markededgestokenslookup[ei] > 0;
    if (!enabled) continue;
    printf("DEBUG: Firing Event %s\n", n.name.c_str());
    for (uint64_t ei : n.predecessoredges) --stepedgestokenslookup[ei];
    for (uint64_t ei : n.successoredges) ++stepedgestokenslookup[ei];
    ++nodeeventoccurrences[v];
    fired.push_back(v);
  }
  // Tokens produced in this step enable only the next one.
  for (size_t e = 0; e < g.edges.size(); ++e) {
    markededgestokenslookup[e] += stepedgestokenslookup[e];
    stepedgestokenslookup[e] = 0;
  }
  dump_simulationeventgraph_tokens();
  return fired.size();
}

void dump_simulationeventgraph_tokens() {
  if (!simulationeventgraph) return;
  const eventgraph_record& g = *simulationeventgraph;
  printf("=== Eventgraph Markings ===\n");
  for (size_t e = 0; e < g.edges.size(); ++e) {
    if (markededgestokenslookup[e] == 0) continue;
    printf("Edge: %s -> %s\n", g.nodes[g.edges[e].source].name.c_str(), g.nodes[g.edges[e].destination].name.c_str());
    printf("Number of Tokens: %d\n\n", int(markededgestokenslookup[e]));
  }
}

void dump_simulationeventgraph_nodeeventoccurrences() {
  if (!simulationeventgraph) return;
  printf("=== Eventgraph Node Occurrences ===\n");
  for (size_t v = 0; v < simulationeventgraph->nodes.size(); ++v)
    printf("Node: %s, Ocurrences: %d\n", simulationeventgraph->nodes[v].name.c_str(), nodeeventoccurrences[v]);
}
