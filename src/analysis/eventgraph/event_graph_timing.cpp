#include "analysis/eventgraph/event_graph_timing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "analysis/eventgraph/event_graph_period.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/ccnets/cc_model.h"
#include "placement/ccnets/moduleport_extraction.h"
#include "shell/messages.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"

void init_gatepineventlookup(int) {
  if (gatepineventlookup) print_error("ERROR: Gatepin Event Lookup is not empty!\n");
  gatepineventlookup = std::make_unique<std::map<hashref, std::vector<uint64_t>>>();
}

void insert_gatepin_to_eventgraph_node(eventgraph_record& g, hashref pin, uint64_t node, int transition) {
  if (!gatepineventlookup || node >= g.nodes.size()) return;
  eventgraph_node_record& n = g.nodes[node];
  bool bound = false;
  for (size_t i = 0; i < n.gatepins.size(); ++i)
    bound = bound || (n.gatepins[i] == pin && n.gatepintransitions[i] == transition);
  if (!bound) {
    n.gatepins.push_back(pin);
    n.gatepintransitions.push_back(transition);
  }
  // A lookup made anew over a graph that keeps its bindings (matching again after an
  // annotation) must list them too, or no path could end at an event.
  std::vector<uint64_t>& events = (*gatepineventlookup)[pin];
  if (std::find(events.begin(), events.end(), node) == events.end()) events.push_back(node);
}

namespace {

std::string gatepin_name(hashref g, int step) {
  const DesignStep& d = design[step];
  return d.gatepins.valid(g) ? d.gatepins.name(g) : std::string("?");
}

}  // namespace

void dump_gatepineventlookup(int step) {
  if (!gatepineventlookup) return;
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping Gatepin Event Lookup:\n");
  for (const auto& [pin, nodes] : *gatepineventlookup) {
    if (nodes.empty() || !d.gatepins.valid(pin)) continue;
    print_divider_line();
    printf("Gatepin: %s - Stored Nodes:\n", d.gatepins.name(pin).c_str());
    for (uint64_t n : nodes) {
      printf("Node: %lu\n", (unsigned long)n);
      // A lookup outliving its graph has no bindings left to show.
      if (!eventgraph || n >= eventgraph->nodes.size()) continue;
      const eventgraph_node_record& node = eventgraph->nodes[n];
      for (size_t k = 0; k < node.gatepins.size(); ++k)
        if (node.gatepins[k] == pin) printf("\t%s r/f: %d\n", node.name.c_str(), node.gatepintransitions[k]);
    }
  }
  printf("Dumping Event Graph Nodes Gatepins Lookup:\n");
  if (eventgraph)
    for (const eventgraph_node_record& node : eventgraph->nodes) {
      printf("%s: \n", node.name.c_str());
      for (size_t k = 0; k < node.gatepins.size(); ++k)
        printf("\t%s r/f:%d\n", gatepin_name(node.gatepins[k], step).c_str(), node.gatepintransitions[k]);
    }
  print_divider_line();
}

void clear_eventgraph_all_annotation(int step) {
  if (!eventgraph) return;
  gatepineventlookup.reset();
  for (eventgraph_node_record& n : eventgraph->nodes) {
    std::vector<hashref>().swap(n.gatepins);
    std::vector<int>().swap(n.gatepintransitions);
  }
  // What is left to clear is what the state reset clears (the strongly connected labels stay).
  clear_eventgraph_state(step);
}

namespace {

// An append-mode file, or null after the warning (nothing for an empty path).
FILE* open_for_append(const std::string& file) {
  if (file.empty()) return nullptr;
  FILE* f = fopen(file.c_str(), "a");
  if (!f) print_warning("ERROR: Cannot Open File %s!\n", file.c_str());
  return f;
}

}  // namespace

void append_path_to_file(const std::vector<hashref>& path, const std::string& file, const std::string& from,
                         const std::string& to, int step) {
  FILE* f = open_for_append(file);
  if (!f) return;
  const DesignStep& d = design[step];
  fprintf(f, "Edge %s -> %s\n", from.c_str(), to.c_str());
  bool any = false;
  for (hashref g : path)
    if (d.gatepins.valid(g)) {
      fprintf(f, "%s ", d.gatepins.name(g).c_str());
      any = true;
    }
  if (any) fputc('\n', f);
  if (fclose(f) != 0) print_warning("ERROR: Cannot Open File %s!\n", file.c_str());
}

void append_gatepin_path_to_file(const std::vector<hashref>& path, int number, const std::string& file,
                                 const std::string& from, const std::string& to, int step) {
  FILE* f = open_for_append(file);
  if (!f) return;
  const DesignStep& d = design[step];
  fprintf(f, "Path %d: (%s -> %s)\n", number, from.c_str(), to.c_str());
  fprint_divider_line(f);
  for (hashref g : path)
    if (d.gatepins.valid(g)) fprintf(f, "\t%s\n", d.gatepins.name(g).c_str());
  fprint_divider_line(f);
  if (fclose(f) != 0) print_warning("ERROR: Cannot Open File %s!\n", file.c_str());
}

void add_module_and_submodules_to_asyncmodules(hashref module, int step) {
  const DesignStep& d = design[step];
  // Depth first, pre-order, without recursion: instance trees can be deep.
  std::vector<hashref> stack = {module};
  while (!stack.empty()) {
    const hashref m = stack.back();
    stack.pop_back();
    asyncmodules.push_back(m);
    if (!d.modules.valid(m)) continue;
    const hashref_list& subs = d.modules[m].submodules;
    for (size_t i = subs.size(); i-- > 0;)
      if (!subs[i].none()) stack.push_back(subs[i]);
  }
}

int gatepin_module_in_asynchronous_modules(hashref gatepin, int step) {
  if (asyncmodules.empty()) return 1;
  hashref module;
  if (get_gatepin_module(step, gatepin, module) != 1) return 0;
  return std::find(asyncmodules.begin(), asyncmodules.end(), module) != asyncmodules.end() ? 1 : 0;
}

void dump_asyncmodules(int step) {
  if (asyncmodules.empty()) {
    print_error("ERROR: Asynchronous Modules List is Empty!\n");
    return;
  }
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Asynchronous Modules: ");
  for (size_t i = 0; i < asyncmodules.size(); ++i) {
    const std::string name = d.modules.valid(asyncmodules[i]) ? d.modules.name(asyncmodules[i]) : std::string("?");
    printf(i + 1 < asyncmodules.size() ? "%s, " : "%s.\n", name.c_str());
  }
  print_divider_line();
}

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
      if (toggle || !minus) insert_gatepin_to_eventgraph_node(*g, pin, n, 1);
      if (toggle || minus || !plus) insert_gatepin_to_eventgraph_node(*g, pin, n, 0);
    }
  }
  eventgraphstate = 2;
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
  compute_eventgraph_critical_edges(g);
  return 0;
}
