#include "analysis/eventgraph/event_graph_period.h"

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
      const std::vector<uint64_t>& out = g.nodes[u].successoredges;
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
  if (delaylongestgatepinhash.exists() && delaylongestgatepinhash.step() == step &&
      delaylongestgatepinhash.in_range(pin)) {
    const delaygatepinhash_record& t = delaylongestgatepinhash[pin];
    info.r = t.rise_transition;
    info.f = t.fall_transition;
    info.load = info.rise ? t.rise_load : t.fall_load;
    if (!(info.load > 0)) info.load = t.total_load;
    if (lowestmetalh != 0) info.wireload = get_net_BB_capacitance(lowestmetalh, lowestmetald, t.net_hpwl);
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
  if (enableASTAwriteallcycles) return tempoutputdirectory + top_module_name(currentflowstep) + "_all_cycles.temp";
  return tempoutputdirectory + "allcycles.temp";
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
  // Earliest schedule of the token-free part.
  for (uint64_t v : order) {
    eventgraph_node_record& n = g.nodes[v];
    if (n.predecessoredges.size() == n.disabledpredecessors) {
      n.x = 0.0;
      continue;
    }
    double x = DBL_MIN;
    for (uint64_t ei : n.predecessoredges) {
      const eventgraph_edge_record& e = g.edges[ei];
      if (e.enabled) x = std::max(x, g.nodes[e.source].x + e.delay);
    }
    n.x = x;
  }
  for (eventgraph_node_record& n : g.nodes) n.xdot = 0;
  enable_all_eventgraph_edges(g);
  int64_t reductions = 0;
  g.period = 0.0;
  if (!g.edges.empty()) {
    // The smallest period for which these offsets meet every constraint.
    double p = 0.0;
    for (const eventgraph_edge_record& e : g.edges)
      if (e.enabled && e.tokens > 0)
        p = std::max(p, (g.nodes[e.source].x + e.delay - g.nodes[e.destination].x) / double(e.tokens));
    g.period = p;
    compute_eventgraph_critical_edges(g);
    // Lower the period while the tight edges form no cycle: move every offset along its
    // sequential distance until a further edge becomes tight.
    while (g.period != 0.0) {
      if (!eventgraph_topological_sort(g, order)) {
        print_info("INFO: Critical arc graph contains at least one cycle. Period cannot be further reduced\n");
        break;
      }
      g.periodstate = 1;
      for (uint64_t v : order) {
        eventgraph_node_record& n = g.nodes[v];
        int64_t s = n.predecessoredges.size() == n.disabledpredecessors ? 0 : INT64_MAX;
        for (uint64_t ei : n.predecessoredges) {
          const eventgraph_edge_record& e = g.edges[ei];
          if (e.enabled) s = std::min(s, g.nodes[e.source].xdot - e.tokens);
        }
        n.xdot = s;
      }
      double theta = DBL_MAX;
      for (const eventgraph_edge_record& e : g.edges) {
        if (e.critical) continue;
        const int64_t k = g.nodes[e.destination].xdot + g.periodstate * e.tokens - g.nodes[e.source].xdot;
        if (k > 0) theta = std::min(theta, edge_slack(g, e, g.period) / double(k));
      }
      if (theta == DBL_MAX || theta < 0) {
        // No edge limits the step: nothing closes a cycle (an acyclic marked graph), so no
        // period exists to be found.
        print_error(theta == DBL_MAX ? "ERROR: theta Computation error. Theta has initial value (DBL_MAX).\n"
                                     : "ERROR: Negative value theta\n");
        g.periodstate = -1;
        enable_all_eventgraph_edges(g);
        return EVENTGRAPH_PERIOD_FAILED;
      }
      g.period -= g.periodstate * theta;
      printf("NOTE: Period reduced to %.5lf\n", g.period);
      for (eventgraph_node_record& n : g.nodes) n.x -= double(n.xdot) * theta;
      ++reductions;
      compute_eventgraph_critical_edges(g);
    }
  }
  g.periodstate = 0;
  detect_cycle_eventgraph(g, marked ? 1 : 0, 0);
  return reductions;
}
