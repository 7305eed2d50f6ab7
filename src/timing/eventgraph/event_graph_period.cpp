#include "timing/eventgraph/event_graph_period.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "io/output_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"
#include "timing/eventgraph/event_graph_covers.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"

namespace {

constexpr double TIGHT = 1e-6;  // an edge with at most this slack is critical

double edge_slack(const eventgraph_record& g, const eventgraph_edge_record& e, double period) {
  return g.nodes[e.destination].x - g.nodes[e.source].x - e.delay + double(e.tokens) * period;
}

// Levels of the enabled subgraph, forward (from the sources) or backward (from the sinks).
void sort_by_levels(const eventgraph_record& g, bool forward, std::vector<uint64_t>& order) {
  order.clear();
  order.reserve(g.nodes.size());
  std::vector<uint64_t> waiting(g.nodes.size());
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const eventgraph_node_record& n = g.nodes[i];
    waiting[i] = forward ? n.predecessoredges.size() - n.disabledpredecessors
                         : n.successoredges.size() - n.disabledsuccessors;
    if (waiting[i] == 0) order.push_back(i);
  }
  // The order itself is the queue: each level is appended after the one before it.
  for (size_t at = 0; at < order.size(); ++at) {
    const eventgraph_node_record& n = g.nodes[order[at]];
    for (uint64_t ei : forward ? n.successoredges : n.predecessoredges) {
      const eventgraph_edge_record& e = g.edges[ei];
      if (!e.enabled) continue;
      const uint64_t next = forward ? e.destination : e.source;
      if (--waiting[next] == 0) order.push_back(next);
    }
  }
}

// The depth-first searches of the feedback marking and the cycle search: from every source of
// the enabled subgraph, then from every node not yet visited, in index order. `finished` is
// called for each finished node with the stack (the node on top); it returns false to stop.
template <class Finished>
void eventgraph_dfs(const eventgraph_record& g, Finished finished) {
  const size_t n = g.nodes.size();
  std::vector<char> visited(n, 0), onstack(n, 0);
  std::vector<size_t> position(n, 0);
  std::vector<uint64_t> stack;
  auto search = [&](uint64_t root) {
    stack.assign(1, root);
    visited[root] = onstack[root] = 1;
    while (!stack.empty()) {
      const uint64_t u = stack.back();
      const eventgraph_list<uint32_t, 2>& out = g.nodes[u].successoredges;
      size_t& p = position[u];
      while (p < out.size() && (!g.edges[out[p]].enabled || visited[g.edges[out[p]].destination])) ++p;
      if (p < out.size()) {
        const uint64_t v = g.edges[out[p]].destination;
        visited[v] = onstack[v] = 1;
        stack.push_back(v);
        continue;
      }
      if (!finished(u, stack, onstack)) return false;
      onstack[u] = 0;
      stack.pop_back();
    }
    return true;
  };
  for (uint64_t i = 0; i < n; ++i) {
    const eventgraph_node_record& r = g.nodes[i];
    if (visited[i] || r.predecessoredges.size() != r.disabledpredecessors) continue;
    if (r.successoredges.size() == r.disabledsuccessors) {
      visited[i] = 1;
      continue;
    }
    if (!search(i)) return;
  }
  for (uint64_t i = 0; i < n; ++i)
    if (!visited[i] && !search(i)) return;
}

std::string top_module_name(int step) {
  const DesignStep& d = design[step];
  return d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string();
}

// What a cycle listing says of the event it reaches.
struct cycle_node_info {
  bool gatepin = false, rise = false;
  std::string pinname, cell;
  double r = 0, f = 0, load = 0, wireload = 0;
};

cycle_node_info node_info(const eventgraph_record& g, uint64_t node, int step) {
  cycle_node_info info;
  const eventgraph_node_record& n = g.nodes[node];
  info.rise = n.name.find('+') != std::string::npos;
  if (n.gatepins.empty()) {
    print_warning("WARNING: Node %s does NOT have associated gatepins.\n", n.name.c_str());
    return info;
  }
  if (n.gatepins.size() != 1)
    print_warning("WARNING: Node %s has too many or two few associated gatepins (%d).\n", n.name.c_str(),
                  int(n.gatepins.size()));
  const hashref pin = n.gatepins[0];
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(pin)) return info;
  info.gatepin = true;
  if (get_gatepin_hierarchy_name(info.pinname, pin, step) != 1) {
    print_warning("WARNING: Cannot Identify Hierarchical Gatepin Name for Gatepin %s!\n",
                  d.gatepins.name(pin).c_str());
    info.pinname = d.gatepins.name(pin);
  }
  hashref cell;
  if (get_gatepin_libindices(pin, cell, step) == 1 && library.libhash.valid(cell))
    info.cell = library.libhash.name(cell);
  if (delaylongestgatepinhash.at_step(step) && delaylongestgatepinhash.in_range(pin)) {
    const delaygatepinhash_record& t = delaylongestgatepinhash[pin];
    info.r = t.rise_transition;
    info.f = t.fall_transition;
    const driver_load_record& l = delaylongestgatepinhash.loads(pin);
    info.load = info.rise ? l.rise_load : l.fall_load;
    if (!(info.load > 0)) info.load = l.total_load;
    if (lowestmetalh != 0) info.wireload = get_net_BB_capacitance(lowestmetalh, lowestmetald, l.net_hpwl);
  }
  return info;
}

// The delay of the first edge from -> to, with the error line when there is none.
double edge_delay(const eventgraph_record& g, uint64_t from, uint64_t to) {
  for (uint64_t ei : g.nodes[from].successoredges)
    if (g.edges[ei].destination == to) return g.edges[ei].delay;
  print_error("ERROR: Cannot find Edge %s -> %s in Event Graph.\n", g.nodes[from].name.c_str(),
              g.nodes[to].name.c_str());
  return 0.0;
}

void node_line(FILE* out, const char* number, const eventgraph_record& g, uint64_t node, const cycle_node_info& i,
               double delay, double incr, bool incrfall) {
  const char* name = g.nodes[node].name.c_str();
  const char rf = i.rise ? 'r' : 'f';
  const char ir = incrfall ? 'f' : rf;
  if (!i.gatepin) return;
  if (!i.cell.empty())
    fprintf(out, "%s: Node %s, %s (%s) (Delay = %.7lf %c) (Incr = %.7lf %c) (r: %.7lf, f: %.7lf) (Load: %lf) "
                 "(Wireload: %lf)\n",
            number, name, i.pinname.c_str(), i.cell.c_str(), delay, rf, incr, ir, i.r, i.f, i.load, i.wireload);
  else
    fprintf(out, "%s: Node %s, %s (Delay = %.7lf %c) (Incr = %.7lf %c) (r: %.7lf, f: %.7lf) (Load: %lf) "
                 "(Wireload: %lf)\n",
            number, name, i.pinname.c_str(), delay, rf, incr, ir, i.r, i.f, i.load, i.wireload);
}

// The delay listing of a cycle (nodes in cycle order, closed back to the first) into `out`.
void list_cycle(const eventgraph_record& g, const std::vector<uint64_t>& cycle, FILE* out, bool storedform) {
  const int step = currentflowstep;
  fprintf(out, "Startpoint: %s\n", g.nodes[cycle[0]].name.c_str());
  double total = 0.0;
  for (size_t k = 1; k <= cycle.size(); ++k) {
    const uint64_t node = cycle[k % cycle.size()];
    const double incr = edge_delay(g, cycle[k - 1], node);
    total += incr;
    const cycle_node_info info = node_info(g, node, step);
    const bool end = k == cycle.size();
    if (!info.gatepin) {
      if (end)
        fprintf(out, "End: Node: %s\n", g.nodes[node].name.c_str());
      else
        fprintf(out, "%lu: Node: %s\n", (unsigned long)k, g.nodes[node].name.c_str());
      continue;
    }
    const std::string number = end ? std::to_string(k) + " (Endpoint)" : std::to_string(k);
    node_line(out, number.c_str(), g, node, info, total, incr, end && storedform && info.rise);
  }
  fprintf(out, "Total Cycle Delay: %.7lf\n", total);
}

void list_cycle_offsets(const eventgraph_record& g, const std::vector<uint64_t>& cycle) {
  printf("Startpoint: %s\n", g.nodes[cycle[0]].name.c_str());
  for (size_t k = 1; k <= cycle.size(); ++k) {
    const uint64_t prev = cycle[k - 1], node = cycle[k % cycle.size()];
    const eventgraph_node_record& n = g.nodes[node];
    int64_t distance = n.xdot;
    if (distance == 0)
      for (uint64_t ei : g.nodes[prev].successoredges)
        if (g.edges[ei].destination == node) {
          distance = g.edges[ei].tokens;
          break;
        }
    if (!node_info(g, node, currentflowstep).gatepin) {
      if (k == cycle.size())
        printf("End: Node: %s\n", n.name.c_str());
      else
        printf("%lu: Node: %s\n", (unsigned long)k, n.name.c_str());
      continue;
    }
    printf("%lu: Node: %s, Offset: %.7lf, Sequential Distance = %ld\n", (unsigned long)k, n.name.c_str(), n.x,
           (long)distance);
  }
}

const char* const kRule = "###############################################################\n";

// Opens the cycles file (truncated or appended); null when it cannot be opened.
FILE* open_cycles_file(bool append) { return fopen(eventgraph_cycles_file_path().c_str(), append ? "a" : "w"); }

}  // namespace

std::string eventgraph_cycles_file_path() {
  if (enableASTAwriteallcycles) return temp_output_directory() + top_module_name(currentflowstep) + "_all_cycles.temp";
  return temp_output_directory() + "allcycles.temp";
}

bool eventgraph_topological_sort(const eventgraph_record& g, std::vector<uint64_t>& order) {
  sort_by_levels(g, true, order);
  if (order.size() == g.nodes.size()) return true;
  order.clear();
  return false;
}

void eventgraph_topological_sort_ignore_cycles(const eventgraph_record& g, std::vector<uint64_t>& order) {
  sort_by_levels(g, true, order);
}

bool eventgraph_reverse_topological_sort(const eventgraph_record& g, std::vector<uint64_t>& order) {
  sort_by_levels(g, false, order);
  if (order.size() == g.nodes.size()) return true;
  order.clear();
  return false;
}

namespace {

int shortest_path(const eventgraph_record& g, const std::vector<uint64_t>& order, const std::string& source,
                  const std::string& destination, double& distance, bool forward) {
  distance = 0.0;
  std::vector<double> dist(g.nodes.size(), DBL_MAX);
  size_t at = 0;
  while (at < order.size() && g.nodes[order[at]].name != source) ++at;
  if (at + 1 >= order.size()) {
    print_error("ERROR: No Path Exists!\n");
    return -1;
  }
  dist[order[at]] = 0.0;
  for (++at; at < order.size(); ++at) {
    const uint64_t v = order[at];
    for (uint64_t ei : forward ? g.nodes[v].predecessoredges : g.nodes[v].successoredges) {
      const eventgraph_edge_record& e = g.edges[ei];
      const double d = dist[forward ? e.source : e.destination] + e.mindelay;
      if (d < dist[v]) dist[v] = d;
    }
    if (g.nodes[v].name == destination) {
      distance = dist[v];
      return 0;
    }
  }
  print_warning("WARNING: Cannot find Destination Event Graph Node (looking for %s to %s)!\n", source.c_str(),
                destination.c_str());
  return -1;
}

}  // namespace

int eventgraph_shortest_path_forward(const eventgraph_record& g, const std::vector<uint64_t>& order,
                                     const std::string& source, const std::string& destination, double& distance) {
  return shortest_path(g, order, source, destination, distance, true);
}

int eventgraph_shortest_path_backward(const eventgraph_record& g, const std::vector<uint64_t>& order,
                                      const std::string& source, const std::string& destination, double& distance) {
  return shortest_path(g, order, source, destination, distance, false);
}

double get_eventgraph_nodes_x_distance(const eventgraph_record& g, const std::string& a, const std::string& b) {
  const int64_t i = find_eventgraph_node(g, a), j = find_eventgraph_node(g, b);
  if (i < 0 || j < 0) {
    print_error("ERROR: Node %s not found in Event Graph!\n", (i < 0 ? a : b).c_str());
    return 0.0;
  }
  return std::fabs(g.nodes[size_t(i)].x - g.nodes[size_t(j)].x);
}

void compute_eventgraph_critical_edges(eventgraph_record& g) {
  for (eventgraph_edge_record& e : g.edges) e.critical = edge_slack(g, e, g.period) <= TIGHT ? 1 : 0;
  enable_all_eventgraph_edges(g);
  disable_noncritical_eventgraph_edges(g);
}

void mark_unmarked_feedbacks_eventgraph(eventgraph_record& g) {
  FILE* cycles = open_cycles_file(false);
  if (cycles) {
    fprintf(cycles, "# Generated by Talvo (Version: %s) #\n", TALVO_VERSION);
    fprintf(cycles, "# Design: %s\n", top_module_name(currentflowstep).c_str());
    fprintf(cycles, "# All Cycles Reported by Cycle Index:\n%s", kRule);
  }
  int number = 0;
  std::vector<uint64_t> feedback;
  eventgraph_dfs(g, [&](uint64_t u, const std::vector<uint64_t>& stack, const std::vector<char>& onstack) {
    for (uint64_t ei : g.nodes[u].successoredges) {
      const eventgraph_edge_record& e = g.edges[ei];
      if (!e.enabled || !onstack[e.destination]) continue;
      if (cycles) {
        const auto from = std::find(stack.begin(), stack.end(), e.destination);
        fprintf(cycles, "Cycle %d:\n", number++);
        list_cycle(g, std::vector<uint64_t>(from, stack.end()), cycles, false);
        fputs(kRule, cycles);
      }
      feedback.push_back(ei);
    }
    return true;
  });
  // Tokens go on after the search so that the search sees one enabled subgraph throughout.
  for (uint64_t ei : feedback)
    if (g.edges[ei].tokens == 0) g.edges[ei].tokens = 1;
  if (cycles) fclose(cycles);
}

bool detect_cycle_eventgraph(eventgraph_record& g, int filemode, int listingmode) {
  std::vector<uint64_t> cycle;
  eventgraph_dfs(g, [&](uint64_t u, const std::vector<uint64_t>& stack, const std::vector<char>& onstack) {
    for (uint64_t ei : g.nodes[u].successoredges) {
      const eventgraph_edge_record& e = g.edges[ei];
      if (!e.enabled || !onstack[e.destination]) continue;
      cycle.assign(std::find(stack.begin(), stack.end(), e.destination), stack.end());
      return false;
    }
    return true;
  });
  if (cycle.empty()) {
    print_error("ERROR: No Cycles found in Event Graph!!! Please Check Circuit Structure!\n");
    return false;
  }
  criticalcyclenodeindices = cycle;
  if (listingmode == 1) {
    list_cycle_offsets(g, cycle);
    return true;
  }
  list_cycle(g, cycle, stdout, false);
  if (listingmode == 0 && (filemode == 0 || filemode == 1)) {
    if (FILE* f = open_cycles_file(filemode == 1)) {
      fprintf(f, "# Critical Cycle:\n%s", kRule);
      list_cycle(g, cycle, f, false);
      fputs(kRule, f);
      fclose(f);
    }
  }
  return true;
}

int check_if_eventgraph_node_is_in_critical_cycle(uint64_t node) {
  if (criticalcyclenodeindices.empty()) {
    print_error("ERROR: Critical Cycle does not exist!\n");
    return 0;
  }
  return std::find(criticalcyclenodeindices.begin(), criticalcyclenodeindices.end(), node) !=
         criticalcyclenodeindices.end();
}

void dump_critical_cycle(const eventgraph_record& g) {
  if (criticalcyclenodeindices.empty()) return;
  for (uint64_t n : criticalcyclenodeindices)
    if (n >= g.nodes.size()) return;  // a cycle of a graph since replaced
  list_cycle(g, criticalcyclenodeindices, stdout, true);
}

namespace {

// The edges as flat successor arrays: the minimisation walks them many times, and the records
// of the graph are too wide to keep in cache.
struct flat_edges {
  std::vector<uint64_t> first;  // per node, its first entry; first[n] = number of entries
  std::vector<uint64_t> to;
  std::vector<double> delay;
  std::vector<int64_t> tokens;
};

// Every edge when `comp` is empty, else only the edges inside a component.
void flatten(const eventgraph_record& g, const std::vector<uint64_t>& comp, flat_edges& f) {
  const size_t n = g.nodes.size();
  f.first.assign(n + 1, 0);
  f.to.clear();
  f.delay.clear();
  f.tokens.clear();
  for (size_t u = 0; u < n; ++u) {
    f.first[u] = f.to.size();
    for (uint64_t ei : g.nodes[u].successoredges) {
      const eventgraph_edge_record& e = g.edges[ei];
      if (!comp.empty() && comp[e.destination] != comp[u]) continue;
      f.to.push_back(e.destination);
      f.delay.push_back(e.delay);
      f.tokens.push_back(e.tokens);
    }
  }
  f.first[n] = f.to.size();
}

// Strongly connected components (iterative Tarjan); they come out in reverse topological order
// of the condensation.
void strong_components(const flat_edges& f, std::vector<uint64_t>& comp, std::vector<std::vector<uint64_t>>& comps) {
  const size_t n = f.first.size() - 1;
  const uint64_t none = UINT64_MAX;
  std::vector<uint64_t> index(n, none), low(n, 0), position(f.first.begin(), f.first.end() - 1);
  std::vector<char> onstack(n, 0);
  std::vector<uint64_t> stack, path;
  comp.assign(n, none);
  comps.clear();
  uint64_t counter = 0;
  for (uint64_t root = 0; root < n; ++root) {
    if (index[root] != none) continue;
    path.assign(1, root);
    index[root] = low[root] = counter++;
    stack.push_back(root);
    onstack[root] = 1;
    while (!path.empty()) {
      const uint64_t u = path.back();
      if (position[u] < f.first[u + 1]) {
        const uint64_t v = f.to[position[u]++];
        if (index[v] == none) {
          index[v] = low[v] = counter++;
          stack.push_back(v);
          onstack[v] = 1;
          path.push_back(v);
        } else if (onstack[v]) {
          low[u] = std::min(low[u], index[v]);
        }
        continue;
      }
      path.pop_back();
      if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[u]);
      if (low[u] != index[u]) continue;
      comps.emplace_back();
      uint64_t w;
      do {
        w = stack.back();
        stack.pop_back();
        onstack[w] = 0;
        comp[w] = comps.size() - 1;
        comps.back().push_back(w);
      } while (w != u);
    }
  }
}

// The largest delay-to-token ratio over the cycles of one strongly connected component, by
// policy iteration over its inner edges `f`: every node follows one leaving edge; the cycles of
// that choice give ratios and potentials h (h(u) = d - ratio * m + h(v) along the choice), and
// a node switches to an edge that reaches a larger ratio or, at equal ratio, a larger
// potential. At the end h(u) >= d - ratio * m + h(v) on every inner edge. Returns false after
// the error line when a chosen cycle holds no token; `rounds` counts the rounds that changed
// the policy.
bool component_cycle_ratio(const eventgraph_record& g, const flat_edges& f, const std::vector<uint64_t>& nodes,
                           std::vector<uint64_t>& policy, std::vector<double>& eta, std::vector<double>& h,
                           std::vector<uint32_t>& mark, uint32_t& stamp, double& ratio, int64_t& rounds) {
  for (uint64_t u : nodes) {
    policy[u] = f.first[u];
    for (uint64_t k = f.first[u]; k < f.first[u + 1]; ++k)
      if (f.delay[k] > f.delay[policy[u]]) policy[u] = k;
  }
  std::vector<uint64_t> walk;
  for (int round = 0;; ++round) {
    // Value determination: one pass per policy component, cycle first, then its trees.
    const uint32_t visiting = ++stamp, done = ++stamp;
    for (uint64_t s : nodes) {
      if (mark[s] == done) continue;
      walk.clear();
      uint64_t v = s;
      while (mark[v] != done && mark[v] != visiting) {
        mark[v] = visiting;
        walk.push_back(v);
        v = f.to[policy[v]];
      }
      size_t treeend = walk.size();
      if (mark[v] == visiting) {
        const size_t start = size_t(std::find(walk.begin(), walk.end(), v) - walk.begin());
        double d = 0.0;
        int64_t m = 0;
        for (size_t k = start; k < walk.size(); ++k) {
          d += f.delay[policy[walk[k]]];
          m += f.tokens[policy[walk[k]]];
        }
        if (m <= 0) {
          print_error("ERROR: Event Graph cycle through %s holds no tokens. No period exists.\n",
                      g.nodes[v].name.c_str());
          return false;
        }
        const double r = d / double(m);
        eta[v] = r;
        h[v] = 0.0;
        mark[v] = done;
        for (size_t k = walk.size(); k-- > start + 1;) {
          const uint64_t p = policy[walk[k]];
          eta[walk[k]] = r;
          h[walk[k]] = f.delay[p] - r * double(f.tokens[p]) + h[f.to[p]];
          mark[walk[k]] = done;
        }
        treeend = start;
      }
      for (size_t k = treeend; k-- > 0;) {
        const uint64_t p = policy[walk[k]];
        eta[walk[k]] = eta[f.to[p]];
        h[walk[k]] = f.delay[p] - eta[walk[k]] * double(f.tokens[p]) + h[f.to[p]];
        mark[walk[k]] = done;
      }
    }
    // Improvement: a larger ratio first; only without one, a larger potential.
    bool improved = false;
    for (uint64_t u : nodes) {
      double best = eta[u];
      uint64_t choice = policy[u];
      for (uint64_t k = f.first[u]; k < f.first[u + 1]; ++k)
        if (eta[f.to[k]] > best + 1e-12 * std::max(1.0, std::fabs(best))) {
          best = eta[f.to[k]];
          choice = k;
        }
      if (choice != policy[u]) {
        policy[u] = choice;
        improved = true;
      }
    }
    // Rounding can leave two potentials trading places for ever; by then the ratio is exact.
    if (!improved && round < 100000) {
      for (uint64_t u : nodes) {
        double best = h[u];
        uint64_t choice = policy[u];
        for (uint64_t k = f.first[u]; k < f.first[u + 1]; ++k) {
          const uint64_t v = f.to[k];
          if (eta[v] != eta[u]) continue;
          const double value = f.delay[k] - eta[u] * double(f.tokens[k]) + h[v];
          if (value > best + 1e-12 * std::max(1.0, std::fabs(best))) {
            best = value;
            choice = k;
          }
        }
        if (choice != policy[u]) {
          policy[u] = choice;
          improved = true;
        }
      }
    }
    if (!improved) break;
    ++rounds;
  }
  ratio = -DBL_MAX;
  for (uint64_t u : nodes) ratio = std::max(ratio, eta[u]);
  return true;
}

}  // namespace

int64_t eventgraph_period_computation(eventgraph_record& g) {
  if (g.periodstate == 0) return EVENTGRAPH_PERIOD_KNOWN;
  std::vector<uint64_t> order;
  enable_all_eventgraph_edges(g);
  disable_eventgraph_edges_with_positive_e(g);
  bool marked = false;
  if (!eventgraph_topological_sort(g, order)) {
    print_warning("WARNING: Provided Event Graph, post marked edges removal, is NOT Acyclic!\n");
    print_info("INFO: Attempting to Mark additional Event Graph Edges...\n");
    mark_unmarked_feedbacks_eventgraph(g);
    if (verifyeventgraphmarking == 1) make_eventgraph_1_bounded(g);
    enable_all_eventgraph_edges(g);
    disable_eventgraph_edges_with_positive_e(g);
    if (!eventgraph_topological_sort(g, order)) {
      print_error("ERROR: Additional Event Graph Marking Failed!\n");
      enable_all_eventgraph_edges(g);
      return EVENTGRAPH_PERIOD_FAILED;
    }
    print_info("INFO: Additional Event Graph Marking Succeeded!\n");
    marked = true;
  }
  enable_all_eventgraph_edges(g);
  // The period is the largest ratio over the strongly connected components; each component's
  // potentials realise its own ratio, which is no more than the period, and the components are
  // then shifted in topological order so that the edges between them hold too.
  std::vector<uint64_t> comp;
  std::vector<std::vector<uint64_t>> comps;
  flat_edges f;
  flatten(g, comp, f);
  strong_components(f, comp, comps);
  flatten(g, comp, f);
  const size_t n = g.nodes.size();
  std::vector<uint64_t> policy(n, 0);
  std::vector<double> eta(n, 0.0), h(n, 0.0);
  std::vector<uint32_t> mark(n, 0);
  uint32_t stamp = 0;
  int64_t reductions = 0;
  bool cycles = false;
  double period = 0.0;
  for (uint64_t c = 0; c < comps.size(); ++c) {
    const std::vector<uint64_t>& nodes = comps[c];
    // A lone node is a component with a cycle only through a loop edge.
    if (f.first[nodes[0] + 1] == f.first[nodes[0]]) continue;
    double ratio = 0.0;
    if (!component_cycle_ratio(g, f, nodes, policy, eta, h, mark, stamp, ratio, reductions)) {
      g.periodstate = -1;
      return EVENTGRAPH_PERIOD_FAILED;
    }
    period = cycles ? std::max(period, ratio) : ratio;
    cycles = true;
  }
  if (!cycles) {
    bool marked_edges = false;
    for (const eventgraph_edge_record& e : g.edges) marked_edges = marked_edges || e.tokens > 0;
    // Tokens without a cycle let the events drift apart without bound; without tokens either
    // there is no cycle to repeat: no period exists.
    if (marked_edges)
      print_error("ERROR: theta Computation error. Theta has initial value (DBL_MAX).\n");
    else
      print_error("ERROR: No Cycles found in Event Graph!!! Please Check Circuit Structure!\n");
    g.periodstate = -1;
    return EVENTGRAPH_PERIOD_FAILED;
  }
  g.period = period;
  // Offsets: the negated potentials, each component shifted after its predecessors.
  for (size_t c = comps.size(); c-- > 0;) {
    double shift = -DBL_MAX, lowest = DBL_MAX;
    for (uint64_t v : comps[c]) {
      lowest = std::min(lowest, -h[v]);
      for (uint64_t ei : g.nodes[v].predecessoredges) {
        const eventgraph_edge_record& e = g.edges[ei];
        if (comp[e.source] == c) continue;
        shift = std::max(shift, g.nodes[e.source].x + e.delay - double(e.tokens) * period + h[v]);
      }
    }
    shift = std::max(shift, -lowest);
    for (uint64_t v : comps[c]) {
      g.nodes[v].x = shift - h[v];
      g.nodes[v].xdot = 0;
    }
  }
  compute_eventgraph_critical_edges(g);
  if (reductions > 0) printf("NOTE: Period reduced to %.5lf\n", g.period);
  g.periodstate = 0;
  detect_cycle_eventgraph(g, marked ? 1 : 0, 0);
  return reductions;
}
