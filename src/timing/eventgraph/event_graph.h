// The event graph of an asynchronous circuit: a timed marked graph whose nodes are events (a
// signal transition such as req+ or ack-) and, while a Petri net with explicit places is being
// read, places; its edges carry a delay and a number of tokens. Also the signal lists of the .g
// file it came from, the globals that describe its progress and its critical cycle, and the
// settings the timing engine reads.
#pragma once

#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/eventgraph/event_graph_storage.h"

enum eventgraph_node_kind : char { EVENTGRAPH_TRANSITION = 0, EVENTGRAPH_PLACE = 1 };
// The most tokens an edge or a place may hold: the readers and the token setter refuse more, so
// that the token sum of any cycle (at most 2^32 edges) stays within 64 bits.
constexpr int64_t EVENTGRAPH_MAX_TOKENS = 2147483647;

// An event (or a place) and the gatepins that carry it.
struct eventgraph_node_record {
  eventgraph_name name;
  uint64_t placetokens = 0;  // tokens of a place, from the .marking section
  double x = 0.0;            // offset of the event within one period
  int64_t xdot = 0;          // sequential distance of the period minimisation
  eventgraph_list<hashref, 1> gatepins;
  eventgraph_list<uint8_t, 8> gatepintransitions;        // per gatepin: 1 its rising, 0 its falling transition
  eventgraph_list<uint32_t, 2> successoredges, predecessoredges;  // edge indices, insertion order
  uint32_t disabledpredecessors = 0, disabledsuccessors = 0;
  char kind = EVENTGRAPH_TRANSITION;
};

// x(destination) >= x(source) + delay - tokens * period.
struct eventgraph_edge_record {
  uint32_t source = 0, destination = 0;
  double delay = 0.0;
  double mindelay = DBL_MAX;
  int64_t tokens = 0;  // negative only from an odd dot label
  char critical = 0;
  char enabled = 1;
  int stronglyconnected = 0;  // label of the S-cover analysis
};

// The annotated timing path of an edge and, per gatepin, its arrivals from the path start. Few
// edges have one, so they sit beside the edges rather than in every record.
struct eventgraph_edge_path {
  std::vector<hashref> gatepins;
  std::vector<double> cellrise, cellfall;
};

// A number of its own for every graph made, so that a graph loaded later is told apart from the
// one before even at the same address.
uint64_t next_eventgraph_serial();

struct eventgraph_record {
  uint64_t serial = next_eventgraph_serial();
  char hasplaces = 0;  // 1: a Petri net that must be converted before analysis
  double period = 0.0;
  int periodstate = -1;  // -1 not computed since the last load or reset, 1 while minimising, 0 computed
  std::vector<eventgraph_node_record> nodes;
  std::vector<eventgraph_edge_record> edges;
  // Annotated paths by edge index.
  std::unordered_map<uint64_t, eventgraph_edge_path> edgepaths;
  // Node names (shared by copies of the graph) and their index: every lookup by name is a hash
  // look-up.
  std::shared_ptr<eventgraph_name_pool> namepool = std::make_shared<eventgraph_name_pool>();
  eventgraph_name_index nameindex;
};

enum signal_type : char { SIGNAL_INPUT = 1, SIGNAL_OUTPUT = 2, SIGNAL_INTERNAL = 3, SIGNAL_DUMMY = 4 };

struct signals_entry_record {
  eventgraph_name name;
  char type = 0;
};

// The signal lists of a .g file: inputs, outputs, internals, dummies (index type - 1).
struct signals_record {
  std::vector<signals_entry_record> lists[4];
  // Every name of the four lists, by insertion order: its type and its index in that list.
  std::vector<std::pair<char, uint32_t>> entries;
  std::shared_ptr<eventgraph_name_pool> namepool = std::make_shared<eventgraph_name_pool>();
  eventgraph_name_index nameindex;  // names to positions in `entries`
};

// None while no event graph has been extracted or read.
extern std::unique_ptr<eventgraph_record> eventgraph;
// The signal lists of the last .g file read; none before.
extern std::unique_ptr<signals_record> signals;
// Node indices of the critical cycle in cycle order; empty when none is known.
extern std::vector<uint64_t> criticalcyclenodeindices;
// Modules declared asynchronous (with their submodules); empty when none were declared. The
// references belong to the module table of flow step asyncmodulesstep.
extern std::vector<hashref> asyncmodules;
extern int asyncmodulesstep;
// 1 when the module of flow step `step` is listed (by name when the list was made on another
// step, whose references would name other modules), else 0; 1 while nothing is listed.
int module_in_asynchronous_modules(hashref module, int step);
// 1: cyclic slews take every previous gatepin into account, so a timing reset keeps the
// previous-gatepin links.
extern int pessimisticcyclicslewsNOprevannotation;
// 1: during the latch iteration a latch output hands its slews and previous gatepins to the
// latch record; 0: it takes them from the record.
extern uint8_t latchcyclicslews;
// 1: a marking repaired by the period computation is made 1-bounded.
extern char verifyeventgraphmarking;
extern char forceverifyeventgraphmarking;

// Progress of the event graph: 0 none, 1 loaded or reset, 2 events bound to gatepins, 3 edge
// delays annotated.
extern int eventgraphstate;
// 1 when the graph was extracted from the netlist rather than read from a file.
extern uint8_t eventgraphisRETG;
// The events of each gatepin; absent until the events are bound to gatepins.
using gatepin_event_list = eventgraph_list<uint32_t, 2>;
// Gatepins to their events by open addressing. An extraction binds the events of every gatepin
// it reaches: a heap node per gatepin cost more than the binding itself. The lists never move,
// so a reference to one stays valid while more gatepins are added.
class gatepin_event_lookup {
 public:
  // The gatepin's list, nullptr when it has none.
  gatepin_event_list* find(hashref pin) {
    const int64_t at = locate(pin, hash(pin));
    return at < 0 ? nullptr : &entries_[size_t(at)].events;
  }
  const gatepin_event_list* find(hashref pin) const { return const_cast<gatepin_event_lookup*>(this)->find(pin); }
  // The gatepin's list, made empty when it has none.
  gatepin_event_list& operator[](hashref pin);
  size_t size() const { return entries_.size(); }
  void reserve(size_t n);
  // Visits every gatepin and its list in the order they were added: f(hashref, const list&).
  template <class F>
  void for_each(F&& f) const {
    for (size_t i = 0; i < entries_.size(); ++i) f(entries_[i].pin, entries_[i].events);
  }

 private:
  struct entry {
    hashref pin;
    gatepin_event_list events;
  };
  static uint32_t hash(hashref pin) {
    const uint64_t h = hashref_hash()(pin) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 32);
  }
  int64_t locate(hashref pin, uint32_t h) const {
    return index_.find(h, [&](uint32_t k) { return entries_[k].pin == pin; });
  }

  open_index index_;
  RecordPool<entry> entries_;
};
extern std::unique_ptr<gatepin_event_lookup> gatepineventlookup;
// With enableASTAwriteallcycles 1 the cycle analysis writes every cycle into the directory
// allcyclesPTfilename (report_timing -async -save_cycles_PT).
extern std::string allcyclesPTfilename;
extern int enableASTAwriteallcycles;

// Replaces the graph by a new empty one ("INFO: Clearing stored graph data..." when one existed).
void init_eventgraph();
// Drops the graph; eventgraphstate becomes 0.
void clear_eventgraph();
// Keeps events, edges and bindings; drops offsets, delays, tokens, critical marks, paths and
// the period, and sets eventgraphstate to 1. Nothing without a graph.
void clear_eventgraph_state(int step);
// Replaces the signal lists by empty ones ("INFO: Clearing stored signal data..." when some existed).
void init_signal_lists();
void clear_signal_lists();

// Index of the node of that name, -1 when there is none.
int64_t find_eventgraph_node(const eventgraph_record& g, std::string_view name);
// Appends a node ("ERROR: Node ... already exists" and -1 when one has the name); returns its index.
int64_t insert_eventgraph_node(eventgraph_record& g, std::string_view name,
                               char kind = EVENTGRAPH_TRANSITION);
// The index of the node of that name, appended when there is none (`inserted` tells which): one
// look-up of the name instead of a find and an insert.
int64_t find_or_insert_eventgraph_node(eventgraph_record& g, std::string_view name, bool& inserted,
                                       char kind = EVENTGRAPH_TRANSITION);
// Appends an edge, creating a missing end node as a transition (source first); returns its
// index. Parallel edges are kept.
uint64_t insert_eventgraph_edge(eventgraph_record& g, std::string_view source, std::string_view destination,
                                int64_t tokens, double delay = 0.0);
// The same between two existing nodes given by index.
uint64_t insert_eventgraph_edge_between(eventgraph_record& g, uint64_t source, uint64_t destination, int64_t tokens,
                                        double delay = 0.0);
// The node indices of an edge's ends: false after a warning naming the end that is missing.
bool find_eventgraph_edge_ends(const eventgraph_record& g, std::string_view source, std::string_view destination,
                               int64_t& s, int64_t& d);
// Index of the first edge source -> destination holding exactly `tokens` and a delay of at most
// `delay`; -1 (with a warning for a missing node) when there is none.
int64_t find_eventgraph_edge(const eventgraph_record& g, std::string_view source, std::string_view destination,
                             int64_t tokens, double delay);
// The same between two existing nodes given by index.
int64_t find_eventgraph_edge_between(const eventgraph_record& g, uint64_t source, uint64_t destination, int64_t tokens,
                                     double delay);
// Inserts a .g name as a transition or a place by the signal lists; 0 after its errors when it
// names a transition of an unknown signal, else 1.
int determine_eventgraph_node_type_and_insert(eventgraph_record& g, const signals_record& s, const std::string& name);
// Appends a signal of type 1..4; false after its error for a bad type or a duplicate name.
bool insert_signal(signals_record& s, std::string_view name, int type);
// Index of the signal within its list and the list's type; -1 and type 0 when absent.
int64_t find_signal(const signals_record& s, std::string_view name, int& type);

// The enabling family: each disables the enabled edges that match, keeping the counters.
void disable_eventgraph_edges_with_positive_e(eventgraph_record& g);
void disable_eventgraph_edges_with_nonzero_e(eventgraph_record& g);
void disable_critical_eventgraph_edges(eventgraph_record& g);
void disable_noncritical_eventgraph_edges(eventgraph_record& g);
void enable_all_eventgraph_edges(eventgraph_record& g);

// Console dumps.
void dump_eventgraph_nodes(const eventgraph_record* g, int step);
void dump_eventgraph_edges(const eventgraph_record* g, int step);
void dump_eventgraph_marked_edges(const eventgraph_record* g);
void dump_eventgraph_toposorted_nodes(const eventgraph_record* g, const std::vector<uint64_t>* order);
void dump_signals(const signals_record* s);
// One node's block of the node dump (`single`: the form of list_eventgraph_node).
void dump_eventgraph_node(const eventgraph_record& g, uint64_t n, int step, bool single);
// One edge's block of the edge dump.
void dump_eventgraph_edge(const eventgraph_record& g, uint64_t e, int step);
