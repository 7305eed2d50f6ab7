#include "analysis/event_graph_timing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/ccnets/cc_model.h"
#include "placement/ccnets/moduleport_extraction.h"
#include "shell/messages.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"

namespace {

constexpr double TIGHT = 1e-6;  // an edge with at most this slack is critical

double edge_slack(const eventgraph_record& g, const eventgraph_edge_record& e) {
  return g.nodes[e.destination].x - g.nodes[e.source].x - e.delay + double(e.tokens) * g.period;
}

void enable_all_edges(eventgraph_record& g) {
  for (eventgraph_edge_record& e : g.edges) e.enabled = 1;
  for (eventgraph_node_record& n : g.nodes) n.disabledpredecessors = n.disabledsuccessors = 0;
}

template <class Pred>
void disable_edges(eventgraph_record& g, Pred pred) {
  for (eventgraph_edge_record& e : g.edges) {
    if (!e.enabled || !pred(e)) continue;
    e.enabled = 0;
    ++g.nodes[e.source].disabledsuccessors;
    ++g.nodes[e.destination].disabledpredecessors;
  }
}

void mark_critical_edges(eventgraph_record& g) {
  for (eventgraph_edge_record& e : g.edges) e.critical = edge_slack(g, e) <= TIGHT ? 1 : 0;
  enable_all_edges(g);
  disable_edges(g, [](const eventgraph_edge_record& e) { return e.critical == 0; });
}

// True when the enabled edges form no cycle.
bool enabled_subgraph_acyclic(const eventgraph_record& g) {
  std::vector<uint64_t> waiting(g.nodes.size());
  std::vector<uint64_t> level;
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    waiting[i] = g.nodes[i].predecessoredges.size() - g.nodes[i].disabledpredecessors;
    if (waiting[i] == 0) level.push_back(i);
  }
  size_t ordered = 0;
  while (!level.empty()) {
    ordered += level.size();
    std::vector<uint64_t> next;
    for (uint64_t n : level)
      for (uint64_t ei : g.nodes[n].successoredges) {
        const eventgraph_edge_record& e = g.edges[ei];
        if (e.enabled && --waiting[e.destination] == 0) next.push_back(e.destination);
      }
    level.swap(next);
  }
  return ordered == g.nodes.size();
}

// Longest offsets for the edge weights delay - tokens * p, all starting at 0; false when a
// cycle of positive weight keeps them growing.
bool longest_offsets(const eventgraph_record& g, double p, std::vector<double>& x) {
  x.assign(g.nodes.size(), 0.0);
  for (size_t round = 0; round <= g.nodes.size(); ++round) {
    bool changed = false;
    for (const eventgraph_edge_record& e : g.edges) {
      const double v = x[e.source] + e.delay - double(e.tokens) * p;
      if (v > x[e.destination] + 1e-12 * std::max(1.0, std::fabs(v))) {
        x[e.destination] = v;
        changed = true;
      }
    }
    if (!changed) return true;
  }
  return false;
}

}  // namespace

int64_t find_eventgraph_node(const eventgraph_record& g, const std::string& name) {
  for (size_t i = 0; i < g.nodes.size(); ++i)
    if (g.nodes[i].name == name) return int64_t(i);
  return -1;
}

int64_t insert_eventgraph_node(eventgraph_record& g, const std::string& name) {
  const int64_t at = find_eventgraph_node(g, name);
  if (at >= 0) {
    printf("ERROR: Node \"%s\" already exists. Cannot insert\n", name.c_str());
    return at;
  }
  g.nodes.emplace_back();
  g.nodes.back().name = name;
  return int64_t(g.nodes.size() - 1);
}

uint64_t insert_eventgraph_edge(eventgraph_record& g, const std::string& source, const std::string& destination,
                                int64_t tokens, double delay) {
  int64_t s = find_eventgraph_node(g, source);
  if (s < 0) s = insert_eventgraph_node(g, source);
  int64_t d = find_eventgraph_node(g, destination);
  if (d < 0) d = insert_eventgraph_node(g, destination);
  eventgraph_edge_record e;
  e.source = uint64_t(s);
  e.destination = uint64_t(d);
  e.tokens = tokens;
  e.delay = delay;
  g.edges.push_back(e);
  const uint64_t index = g.edges.size() - 1;
  g.nodes[size_t(s)].successoredges.push_back(index);
  g.nodes[size_t(d)].predecessoredges.push_back(index);
  return index;
}

void clear_eventgraph_state(int) {
  if (!eventgraph) return;
  for (eventgraph_node_record& n : eventgraph->nodes) {
    n.disabledpredecessors = n.disabledsuccessors = 0;
    n.x = 0.0;
    n.xdot = 0;
  }
  for (eventgraph_edge_record& e : eventgraph->edges) {
    e.critical = 0;
    e.delay = 0.0;
    e.mindelay = DBL_MAX;
    e.enabled = 1;
    e.tokens = 0;
  }
  eventgraph->periodstate = -1;
  eventgraphstate = 1;
}

void init_gatepineventlookup(int) {
  if (gatepineventlookup) print_error("ERROR: Gatepin Event Lookup is not empty!\n");
  gatepineventlookup = std::make_unique<std::map<hashref, std::vector<uint64_t>>>();
}

namespace {

void bind_gatepin(eventgraph_record& g, uint64_t node, hashref pin, int transition) {
  eventgraph_node_record& n = g.nodes[node];
  for (size_t i = 0; i < n.gatepins.size(); ++i)
    if (n.gatepins[i] == pin && n.gatepintransitions[i] == transition) return;
  n.gatepins.push_back(pin);
  n.gatepintransitions.push_back(transition);
  std::vector<uint64_t>& events = (*gatepineventlookup)[pin];
  if (std::find(events.begin(), events.end(), node) == events.end()) events.push_back(node);
}

}  // namespace

void match_eventgraph_nodes_to_gatepins(eventgraph_record* g, int step) {
  if (!g) return;
  if (!gatepineventlookup) init_gatepineventlookup(step);
  const DesignStep& d = design[step];
  if (!d.modules.valid(d.topmodule)) return;
  const std::vector<ModulePortEntry>& ports = d.modules[d.topmodule].ports;
  if (moduleportspmhash[step].none()) moduleportspmhash[step] = d.topmodule;
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(d.topmodule, step);
  for (size_t n = 0; n < g->nodes.size(); ++n) {
    const std::string& name = g->nodes[n].name;
    const bool toggle = name.find('~') != std::string::npos, plus = name.find('+') != std::string::npos,
               minus = name.find('-') != std::string::npos;
    const std::string port = name.substr(0, name.find_first_of("~+-"));
    size_t p = 0;
    while (p < ports.size() && ports[p].name != port) ++p;
    if (p == ports.size() || !moduleportsccp[step] || p >= moduleportsccp[step]->size()) {
      printf("DEBUG: Skipping Non Existent Port %s!\n", port.c_str());
      continue;
    }
    for (const ccportp_entry& e : (*moduleportsccp[step])[p].cc) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      hashref pin;
      if (get_gatepin_from_component_pin(e.ref, e.libpin, pin, step) != 1) {
        const hashref cell = d.components.valid(e.ref) ? d.components[e.ref].libcell : hashref{};
        const bool named = library.libhash.valid(cell) && size_t(e.libpin) < library.libhash[cell].pins.size();
        const std::string name = (d.components.valid(e.ref) ? d.components.name(e.ref) : std::string("?")) + "/" +
                                 (named ? library.libhash[cell].pins[size_t(e.libpin)].name : std::to_string(e.libpin));
        print_error("ERROR: Cannot Find Reachable Component Gatepin %s.\n", name.c_str());
        return;
      }
      if (toggle || !minus) bind_gatepin(*g, n, pin, 1);
      if (toggle || minus || !plus) bind_gatepin(*g, n, pin, 0);
    }
  }
  eventgraphstate = 2;
}

int64_t eventgraph_period_computation(eventgraph_record& g) {
  if (g.periodstate == 0) return -1;
  // Every cycle must hold a token, or the events on it could never happen.
  enable_all_edges(g);
  disable_edges(g, [](const eventgraph_edge_record& e) { return e.tokens > 0; });
  if (!enabled_subgraph_acyclic(g)) {
    enable_all_edges(g);
    print_error("ERROR: Event Graph contains a cycle without tokens; no period exists.\n");
    return 0;
  }
  enable_all_edges(g);
  // The period is the smallest p for which no cycle has positive weight delay - tokens * p:
  // halve the interval between a feasible and an infeasible p until it is exact to the
  // precision of the delays.
  double lo = 0.0, hi = 0.0;
  for (const eventgraph_edge_record& e : g.edges) hi += std::max(0.0, e.delay);
  std::vector<double> x;
  int64_t steps = 0;
  if (!longest_offsets(g, 0.0, x)) {
    while (hi - lo > 1e-12 * std::max(1.0, hi) && steps < 200) {
      const double mid = 0.5 * (lo + hi);
      (longest_offsets(g, mid, x) ? hi : lo) = mid;
      ++steps;
    }
  } else {
    hi = 0.0;
  }
  g.period = hi;
  longest_offsets(g, hi, x);
  for (size_t i = 0; i < g.nodes.size(); ++i) g.nodes[i].x = x[i];
  mark_critical_edges(g);
  g.periodstate = 0;
  return std::max<int64_t>(steps, 1);
}

int annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(int step) {
  if (!eventgraph) return -1;
  eventgraph_record& g = *eventgraph;
  // Without a list of asynchronous modules no receiver is examined, so no event can clock a
  // datapath; with one, the search for the flip-flops and latches they clock is needed.
  if (g.period != 0.0 && !asyncmodules.empty())
    for (const eventgraph_node_record& n : g.nodes)
      if (!n.gatepins.empty()) {
        print_error("ERROR: Clocks generated by events of asynchronous modules are not available yet.\n");
        return EVENTGRAPH_CLOCKS_NOT_BUILT;
      }
  if (!delaylongestgatepinhash.exists() || delaylongestgatepinhash.step() != step) init_delaylongestgatepinhash(step);
  clear_async_clocks();
  if (g.period == 0.0)
    print_warning(
        "WARNING: No Cycles found in Event Graph!!! Skipping Bundled-Data, Asynchronous Generated Clock Analysis!\n");
  const DesignStep& d = design[step];
  for (const eventgraph_node_record& n : g.nodes) {
    for (size_t i = 0; i < n.gatepins.size(); ++i) {
      if (!d.gatepins.valid(n.gatepins[i])) continue;
      delaygatepinhash_record& r = delaylongestgatepinhash[n.gatepins[i]];
      (n.gatepintransitions[i] == 1 ? r.rise_arrival : r.fall_arrival) = n.x;
    }
  }
  mark_critical_edges(g);
  return 0;
}
