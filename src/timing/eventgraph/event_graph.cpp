#include "timing/eventgraph/event_graph.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "netlist/tables/design_tables.h"
#include "shell/messages.h"

std::unique_ptr<eventgraph_record> eventgraph;
std::unique_ptr<signals_record> signals;
std::vector<uint64_t> criticalcyclenodeindices;
std::vector<hashref> asyncmodules;
int asyncmodulesstep = 0;
int pessimisticcyclicslewsNOprevannotation = 0;
uint8_t latchcyclicslews = 1;
char verifyeventgraphmarking = 1;
char forceverifyeventgraphmarking = 0;
int eventgraphstate = 0;
uint8_t eventgraphisRETG = 0;
std::unique_ptr<gatepin_event_lookup> gatepineventlookup;
std::string allcyclesPTfilename;
int enableASTAwriteallcycles = 0;

gatepin_event_list& gatepin_event_lookup::operator[](hashref pin) {
  const int64_t at = index_.insert(hash(pin), uint32_t(entries_.size()),
                                   [&](uint32_t k) { return entries_[k].pin == pin; });
  if (at >= 0) return entries_[size_t(at)].events;
  entry& e = entries_.emplace_back();
  e.pin = pin;
  return e.events;
}

void gatepin_event_lookup::reserve(size_t n) {
  entries_.reserve(n);
  index_.reserve(n);
}

uint64_t next_eventgraph_serial() {
  static uint64_t serial = 0;
  return ++serial;
}

void init_eventgraph() {
  if (eventgraph) printf("INFO: Clearing stored graph data...\n");
  eventgraph = std::make_unique<eventgraph_record>();
}

void clear_eventgraph() {
  if (!eventgraph) return;
  eventgraph.reset();
  criticalcyclenodeindices.clear();
  eventgraphstate = 0;
}

void clear_eventgraph_state(int) {
  if (!eventgraph) return;
  for (eventgraph_node_record& n : eventgraph->nodes) {
    n.disabledpredecessors = n.disabledsuccessors = 0;
    n.x = 0.0;
    n.xdot = 0;
  }
  eventgraph->edgepaths.clear();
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

void init_signal_lists() {
  if (signals) printf("INFO: Clearing stored signal data...\n");
  signals = std::make_unique<signals_record>();
}

void clear_signal_lists() { signals.reset(); }

int64_t find_eventgraph_node(const eventgraph_record& g, std::string_view name) {
  return g.nameindex.find(name, [&g](uint32_t i) { return g.nodes[i].name.view(); });
}

int64_t insert_eventgraph_node(eventgraph_record& g, std::string_view name, char kind) {
  bool inserted = false;
  const int64_t at = find_or_insert_eventgraph_node(g, name, inserted, kind);
  if (!inserted) {
    print_plain("ERROR: Node \"%s\" already exists. Cannot insert\n", std::string(name).c_str());
    return -1;
  }
  return at;
}

int64_t find_or_insert_eventgraph_node(eventgraph_record& g, std::string_view name, bool& inserted, char kind) {
  const uint32_t index = uint32_t(g.nodes.size());
  const int64_t at = g.nameindex.insert(name, index, [&g](uint32_t i) { return g.nodes[i].name.view(); });
  inserted = at < 0;
  if (!inserted) return at;
  g.nodes.emplace_back();
  g.nodes.back().name = eventgraph_name(g.namepool->add(name));
  g.nodes.back().kind = kind;
  if (kind == EVENTGRAPH_PLACE) g.hasplaces = 1;
  return int64_t(index);
}

uint64_t insert_eventgraph_edge(eventgraph_record& g, std::string_view source, std::string_view destination,
                                int64_t tokens, double delay) {
  int64_t s = find_eventgraph_node(g, source);
  if (s < 0) s = insert_eventgraph_node(g, source);
  int64_t d = find_eventgraph_node(g, destination);
  if (d < 0) d = insert_eventgraph_node(g, destination);
  return insert_eventgraph_edge_between(g, uint64_t(s), uint64_t(d), tokens, delay);
}

uint64_t insert_eventgraph_edge_between(eventgraph_record& g, uint64_t source, uint64_t destination, int64_t tokens,
                                        double delay) {
  eventgraph_edge_record e;
  e.source = uint32_t(source);
  e.destination = uint32_t(destination);
  e.tokens = tokens;
  e.delay = delay;
  g.edges.push_back(std::move(e));
  const uint32_t index = uint32_t(g.edges.size() - 1);
  g.nodes[size_t(source)].successoredges.push_back(index);
  g.nodes[size_t(destination)].predecessoredges.push_back(index);
  return index;
}

bool find_eventgraph_edge_ends(const eventgraph_record& g, std::string_view source, std::string_view destination,
                               int64_t& s, int64_t& d) {
  s = find_eventgraph_node(g, source);
  if (s < 0) {
    print_warning("WARNING: find_evengraph_edge: Source node \"%s\" was NOT found!\n", std::string(source).c_str());
    return false;
  }
  d = find_eventgraph_node(g, destination);
  if (d < 0) {
    print_warning("WARNING: find_eventgraph_edge: Destination node \"%s\" was NOT found!\n",
                  std::string(destination).c_str());
    return false;
  }
  return true;
}

int64_t find_eventgraph_edge(const eventgraph_record& g, std::string_view source, std::string_view destination,
                             int64_t tokens, double delay) {
  int64_t s = -1, d = -1;
  if (!find_eventgraph_edge_ends(g, source, destination, s, d)) return -1;
  return find_eventgraph_edge_between(g, uint64_t(s), uint64_t(d), tokens, delay);
}

int64_t find_eventgraph_edge_between(const eventgraph_record& g, uint64_t source, uint64_t destination, int64_t tokens,
                                     double delay) {
  for (uint64_t ei : g.nodes[size_t(source)].successoredges) {
    const eventgraph_edge_record& e = g.edges[ei];
    if (e.destination == destination && e.tokens == tokens && e.delay - delay <= 0.0) return int64_t(ei);
  }
  return -1;
}

namespace {

std::string_view signal_name_at(const signals_record& s, uint32_t position) {
  const std::pair<char, uint32_t>& e = s.entries[position];
  return s.lists[e.first - 1][e.second].name.view();
}

}  // namespace

bool insert_signal(signals_record& s, std::string_view name, int type) {
  if (type < SIGNAL_INPUT || type > SIGNAL_DUMMY) {
    print_plain("ERROR: Invalid signal type given. Cannot insert\n");
    return false;
  }
  if (s.nameindex.insert(name, uint32_t(s.entries.size()),
                         [&s](uint32_t i) { return signal_name_at(s, i); }) >= 0) {
    print_plain("ERROR: Signal \"%s\" already exists. Cannot insert.\n", std::string(name).c_str());
    return false;
  }
  s.entries.emplace_back(char(type), uint32_t(s.lists[type - 1].size()));
  s.lists[type - 1].push_back({eventgraph_name(s.namepool->add(name)), char(type)});
  return true;
}

int64_t find_signal(const signals_record& s, std::string_view name, int& type) {
  type = 0;
  const int64_t at = s.nameindex.find(name, [&s](uint32_t i) { return signal_name_at(s, i); });
  if (at < 0) return -1;
  type = s.entries[size_t(at)].first;
  return int64_t(s.entries[size_t(at)].second);
}

int determine_eventgraph_node_type_and_insert(eventgraph_record& g, const signals_record& s,
                                              const std::string& name) {
  if (find_eventgraph_node(g, name) >= 0) return 1;
  const size_t sign = name.find_first_of("+-~");
  int type = 0;
  if (sign == std::string::npos) {
    insert_eventgraph_node(g, name, find_signal(s, name, type) >= 0 ? EVENTGRAPH_TRANSITION : EVENTGRAPH_PLACE);
    return 1;
  }
  const std::string signal = name.substr(0, sign);
  const bool known = find_signal(s, signal, type) >= 0;
  if (name[sign] == '~') {
    insert_eventgraph_node(g, name, known ? EVENTGRAPH_TRANSITION : EVENTGRAPH_PLACE);
    return 1;
  }
  if (!known) {
    print_plain("ERROR: There is no signal with name %s in the parsed lists.\n", signal.c_str());
    printf("Given node \"%s\" refers to transition of noexistent signal\n", name.c_str());
    return 0;
  }
  insert_eventgraph_node(g, name, EVENTGRAPH_TRANSITION);
  return 1;
}

namespace {

template <class Pred>
void disable_edges(eventgraph_record& g, Pred pred) {
  for (eventgraph_edge_record& e : g.edges) {
    if (!e.enabled || !pred(e)) continue;
    e.enabled = 0;
    ++g.nodes[e.source].disabledsuccessors;
    ++g.nodes[e.destination].disabledpredecessors;
  }
}

std::string gatepin_name(hashref g, int step) {
  const DesignStep& d = design[step];
  return d.gatepins.valid(g) ? d.gatepins.name(g) : std::string("?");
}

void print_edge_lines(const eventgraph_record& g, uint64_t ei, const char* delayline) {
  const eventgraph_edge_record& e = g.edges[ei];
  printf("\t\t%lu: %s (%lu) -> %s (%lu)\n", (unsigned long)ei, g.nodes[e.source].name.c_str(),
         (unsigned long)e.source, g.nodes[e.destination].name.c_str(), (unsigned long)e.destination);
  printf(delayline, e.delay, (long)e.tokens);
  printf("\t\tEdge Strongly Connected: %d\n", e.stronglyconnected);
}

}  // namespace

void disable_eventgraph_edges_with_positive_e(eventgraph_record& g) {
  disable_edges(g, [](const eventgraph_edge_record& e) { return e.tokens > 0; });
}
void disable_eventgraph_edges_with_nonzero_e(eventgraph_record& g) {
  disable_edges(g, [](const eventgraph_edge_record& e) { return e.tokens != 0; });
}
void disable_critical_eventgraph_edges(eventgraph_record& g) {
  disable_edges(g, [](const eventgraph_edge_record& e) { return e.critical == 1; });
}
void disable_noncritical_eventgraph_edges(eventgraph_record& g) {
  disable_edges(g, [](const eventgraph_edge_record& e) { return e.critical == 0; });
}
void enable_all_eventgraph_edges(eventgraph_record& g) {
  for (eventgraph_edge_record& e : g.edges) e.enabled = 1;
  for (eventgraph_node_record& n : g.nodes) n.disabledpredecessors = n.disabledsuccessors = 0;
}

void dump_eventgraph_node(const eventgraph_record& g, uint64_t i, int step, bool single) {
  const eventgraph_node_record& n = g.nodes[i];
  printf("Node #%lu: %s\n", (unsigned long)i, n.name.c_str());
  printf("Node Offset: %.7lf, Node Sequential Distance: %ld\n", n.x, (long)n.xdot);
  printf("Node Indegree = %lu, Node Outdegree = %lu\n", (unsigned long)n.predecessoredges.size(),
         (unsigned long)n.successoredges.size());
  if (!n.gatepins.empty()) {
    printf("Associated Gatepins: ");
    for (size_t k = 0; k < n.gatepins.size(); ++k)
      printf("%s%s", k ? ", " : "", gatepin_name(n.gatepins[k], step).c_str());
    printf("\n");
  } else if (!single) {
    printf("No Associated Gatepins.\n");
  }
  if (single)
    printf("\tSuccessor Edges: (%d)\n", int(n.successoredges.size()));
  else
    printf("\tSuccessor Edges: (%lu)\n", (unsigned long)n.successoredges.size());
  for (uint64_t ei : n.successoredges) print_edge_lines(g, ei, "\t\tEdge Delay: %.7lf (%ldp)\n");
  if (single)
    printf("\tPredecessor Edges (%d): \n", int(n.predecessoredges.size()));
  else
    printf("\tPredecessor Edges: (%lu)\n", (unsigned long)n.predecessoredges.size());
  for (uint64_t ei : n.predecessoredges)
    print_edge_lines(g, ei, single ? "\t\tEdge Delay: %.7lf (%ldp)\n" : "\t\tEdge Delay: %.7lf (%ldp) \n");
}

// The heading of a dump; false after its error line when there is no graph.
static bool dump_heading(const char* title, const eventgraph_record* g) {
  print_divider_line();
  printf("%s\n", title);
  print_divider_line();
  if (g) return true;
  print_error("ERROR: Graph is empty\n");
  return false;
}

void dump_eventgraph_nodes(const eventgraph_record* g, int step) {
  if (!dump_heading("Dumping Event Graph nodes:", g)) return;
  for (uint64_t i = 0; i < g->nodes.size(); ++i) {
    dump_eventgraph_node(*g, i, step, false);
    print_divider_line();
  }
}

// A delay in a label. An edge with no delay annotated holds DBL_MAX, which "%lf" would spell out
// in 309 digits: it reads as "inf".
static std::string eventgraph_label_delay(double delay) {
  if (delay >= DBL_MAX) return "inf";
  if (delay <= -DBL_MAX) return "-inf";
  return formatted_text("%lf", delay);
}

void dump_eventgraph_edge(const eventgraph_record& g, uint64_t i, int step) {
  const eventgraph_edge_record& e = g.edges[i];
  printf("Edge #%lu (%scritical): \n", (unsigned long)i, e.critical ? "" : "non");
  printf("\tNodes: %s(%lu) -> %s(%lu)\n", g.nodes[e.source].name.c_str(), (unsigned long)e.source,
         g.nodes[e.destination].name.c_str(), (unsigned long)e.destination);
  printf("\tLabel: (%s - %ldp)\n", eventgraph_label_delay(e.delay).c_str(), (long)e.tokens);
  printf("\tLabel (minimum delay): (%s - %ldp)\n", eventgraph_label_delay(e.mindelay).c_str(), (long)e.tokens);
  printf("\tLabel (strongly connected): %d)\n", e.stronglyconnected);
  const auto path = g.edgepaths.find(i);
  if (path == g.edgepaths.end() || path->second.gatepins.empty()) return;
  const eventgraph_edge_path& p = path->second;
  print_divider_line();
  for (size_t k = 0; k < p.gatepins.size(); ++k) {
    printf("\t%s\n", gatepin_name(p.gatepins[k], step).c_str());
    printf("\t\tCell Rise: %lf\n", k < p.cellrise.size() ? p.cellrise[k] : 0.0);
    printf("\t\tCell Fall: %lf\n", k < p.cellfall.size() ? p.cellfall[k] : 0.0);
  }
  print_divider_line();
}

void dump_eventgraph_edges(const eventgraph_record* g, int step) {
  if (!dump_heading("Dumping Event Graph Edges:", g)) return;
  for (uint64_t i = 0; i < g->edges.size(); ++i) {
    dump_eventgraph_edge(*g, i, step);
    print_divider_line();
  }
}

void dump_eventgraph_marked_edges(const eventgraph_record* g) {
  if (!dump_heading("Dumping Event Graph Edges:", g)) return;
  unsigned long marked = 0;
  for (uint64_t i = 0; i < g->edges.size(); ++i) {
    const eventgraph_edge_record& e = g->edges[i];
    if (e.tokens <= 0) continue;
    ++marked;
    printf("Edge #%lu (%scritical): \n", (unsigned long)i, e.critical ? "" : "non");
    printf("\tNodes: %s(%lu) -> %s(%lu)\n", g->nodes[e.source].name.c_str(), (unsigned long)e.source,
           g->nodes[e.destination].name.c_str(), (unsigned long)e.destination);
    printf("\tLabel: (%s - %ldp)\n", eventgraph_label_delay(e.delay).c_str(), (long)e.tokens);
  }
  print_info("INFO: Total Number of Marked Edges: %lu.\n", marked);
  print_divider_line();
}

void dump_eventgraph_toposorted_nodes(const eventgraph_record* g, const std::vector<uint64_t>* order) {
  if (!dump_heading("Dumping Topologically Sorted Event Graph nodes:", g)) return;
  if (!order) {
    print_error("ERROR: Graph is not Sorted.\n");
    return;
  }
  for (size_t i = 0; i < order->size(); ++i)
    printf(i + 1 < order->size() ? "%s (%lu), " : "%s (%lu)\n", g->nodes[(*order)[i]].name.c_str(),
           (unsigned long)(*order)[i]);
  print_divider_line();
}

void dump_signals(const signals_record* s) {
  print_divider_line();
  printf("Dumping .g File Signals:\n");
  print_divider_line();
  if (!s) {
    print_plain("ERROR: Signals are empty!\n");
    return;
  }
  static const char* const titles[4] = {"Input Signals (%lu):\n", "Output Signals (%lu):\n",
                                        "Internal Signals (%lu):\n", "Dummy Signals (%lu):\n"};
  for (int t = 0; t < 4; ++t) {
    printf(titles[t], (unsigned long)s->lists[t].size());
    for (const signals_entry_record& e : s->lists[t]) printf("%s (type: %d)\n", e.name.c_str(), int(e.type));
  }
  print_divider_line();
}
