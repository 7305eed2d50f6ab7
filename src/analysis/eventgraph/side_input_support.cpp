#include "analysis/eventgraph/side_input_support.h"

#include "timing/eventgraph/event_graph.h"

#include <set>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"

namespace {

// The walks of the reachability primitives; each leaves the marks clean for the next.
struct Walks {
  explicit Walks(int step) : step(step), ownmarks(!gatepinhashv.exists()) {
    if (ownmarks)
      init_gatepinhashv(step);
    else
      reinit_gatepinhashv(step);
  }
  ~Walks() {
    if (ownmarks)
      clear_gatepinhashv();
    else
      reinit_gatepinhashv(step);
  }
  // Entries with pin -1 are top-level port gatepins, the others components with a library pin.
  void from_gatepin(hashref g, int direction, int allios, hashref_list& entries, std::vector<int>& pins) const {
    gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, direction, allios, entries, pins,
                                                               step);
    reinit_gatepinhashv(step);
  }
  void predecessors(hashref c, int allios, hashref_list& entries, std::vector<int>& pins) const {
    get_component_connected_successors_or_predecessors_topmodulemoduleports_pins(c.bucket, c.slot, 0, 1, 0, allios,
                                                                                 entries, pins, step);
    reinit_gatepinhashv(step);
  }
  int step;
  bool ownmarks;
};

// The gatepin of a component's library pin; false after its ERROR line.
bool component_pin(hashref c, int pin, hashref& g, int step) {
  if (get_gatepin_from_component_pin(c, pin, g, step) == 1) return true;
  const DesignStep& d = design[step];
  const hashref cell = d.components[c].libcell;
  const std::string pinname = library.libhash.valid(cell) && size_t(pin) < library.libhash[cell].pins.size()
                                  ? library.libhash[cell].pins[size_t(pin)].name
                                  : std::to_string(pin);
  print_error("ERROR: Gatepin %s/%s Does Not Exist!\n", d.components.name(c).c_str(), pinname.c_str());
  return false;
}

}  // namespace

int get_gatepin_side_input_support(hashref gatepin, std::vector<hashref>& gatepins, std::vector<uint64_t>& ports,
                                   bool allios, bool iosuccessors, int step) {
  gatepins.clear();
  ports.clear();
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(gatepin) || !d.modules.valid(d.topmodule)) return 0;
  const std::vector<ModulePortEntry>& portlist = d.modules[d.topmodule].ports;
  const int all = allios ? 1 : 0;
  const Walks walks(step);
  std::vector<char> marked(portlist.size(), 0);
  // The port of a top-level port gatepin, or -1 after its ERROR line.
  auto port_of = [&](hashref g) {
    const long p = get_topmoduleport_index_from_gatepin(g, step);
    if (p < 0 || size_t(p) >= portlist.size()) {
      print_error("ERROR: Cannot Determine Top-Level I/O Port for Gatepin %s.\n", d.gatepins.name(g).c_str());
      return -1L;
    }
    return p;
  };
  auto take_port = [&](hashref g) {
    const long p = port_of(g);
    if (p < 0 || marked[size_t(p)]) return;
    marked[size_t(p)] = 1;
    gatepins.push_back(g);
  };

  // The root: the gatepin when it is a top-level port, else the first port in its fan-in.
  hashref root = gatepin;
  bool rootisport = get_topmoduleport_index_from_gatepin(gatepin, step) >= 0;
  if (rootisport) {
    const long p = get_topmoduleport_index_from_gatepin(gatepin, step);
    if (size_t(p) < portlist.size() && portlist[size_t(p)].direction != PORT_INPUT)
      print_warning("WARNING: Specified Gatepin %s, is NOT a Top-Level Input.\n", d.gatepins.name(gatepin).c_str());
  } else {
    print_warning("WARNING: Specified Gatepin %s, is NOT a Top-Level I/O.\n", d.gatepins.name(gatepin).c_str());
    hashref_list entries;
    std::vector<int> pins;
    walks.from_gatepin(gatepin, 0, all, entries, pins);
    for (size_t i = 0; i < entries.size(); ++i)
      if (pins[i] == -1) {
        root = entries[i];
        rootisport = true;
        break;
      }
  }
  if (rootisport) {
    const long p = port_of(root);
    if (p >= 0) marked[size_t(p)] = 1;  // the start port is never reported
  }

  // Forward: the ports reached, and the side inputs of every component reached.
  hashref_list reached;
  std::vector<int> reachedpins;
  walks.from_gatepin(root, 1, all, reached, reachedpins);
  std::vector<hashref> sideinputs;
  for (size_t i = 0; i < reached.size(); ++i) {
    if (reachedpins[i] == -1) {
      take_port(reached[i]);
      continue;
    }
    const hashref c = reached[i];
    const hashref cell = d.components[c].libcell;
    if (!library.libhash.valid(cell)) continue;
    const std::vector<libpin_record>& libpins = library.libhash[cell].pins;
    for (size_t p = 0; p < libpins.size(); ++p) {
      if (libpins[p].direction != LIBPIN_INPUT) continue;
      bool entered = false;
      for (size_t j = 0; j < reached.size() && !entered; ++j)
        entered = reachedpins[j] == int(p) && reached[j] == c;
      if (entered) continue;
      hashref g;
      if (!component_pin(c, int(p), g, step)) {
        gatepins.clear();
        return -1;
      }
      sideinputs.push_back(g);
    }
  }

  // Backward from the side inputs through the components to the ports.
  std::vector<hashref> queue;
  std::set<hashref> queued;
  auto enqueue = [&](hashref c) {
    if (queued.insert(c).second) queue.push_back(c);
  };
  for (const hashref s : sideinputs) {
    hashref_list entries;
    std::vector<int> pins;
    walks.from_gatepin(s, 0, all, entries, pins);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (pins[i] == -1)
        take_port(entries[i]);
      else
        enqueue(entries[i]);
    }
  }
  for (size_t q = 0; q < queue.size(); ++q) {
    const hashref c = queue[q];
    hashref_list entries;
    std::vector<int> pins;
    walks.predecessors(c, all, entries, pins);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (pins[i] == -1)
        take_port(entries[i]);
      else if (entries[i] != c)
        enqueue(entries[i]);
    }
  }

  if (!iosuccessors || gatepins.empty()) return int(gatepins.size());
  // Each supporting port replaced by the component pins it drives.
  const std::vector<hashref> supporting = gatepins;
  gatepins.clear();
  for (const hashref port : supporting) {
    const long p = port_of(port);
    if (p < 0) continue;
    hashref_list entries;
    std::vector<int> pins;
    walks.from_gatepin(port, 1, all, entries, pins);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (pins[i] == -1) continue;
      hashref g;
      if (!component_pin(entries[i], pins[i], g, step)) {
        gatepins.clear();
        ports.clear();
        return -1;
      }
      gatepins.push_back(g);
      ports.push_back(uint64_t(p));
    }
  }
  return int(gatepins.size());
}

int get_side_input_event_direction(const eventgraph_record* g, uint64_t start, const std::string& signal,
                                   bool includestart) {
  if (!g) {
    print_error("ERROR: Event Graph is empty\n");
    return -1;
  }
  const size_t n = g->nodes.size();
  std::vector<char> visited(n, 0), waiting(n, 0);
  std::vector<uint64_t> reached(n, 0), level{start}, next, waitlist;
  uint64_t visits = 0;
  while (!level.empty() && visits < n) {
    next.clear();
    for (uint64_t v : level) {
      if (visited[v]) continue;
      const auto& name = g->nodes[v].name;
      if (v != start || includestart) {
        size_t cut = name.rfind('+');
        int direction = 1;
        if (cut == std::string::npos) {
          cut = name.rfind('-');
          direction = 0;
        }
        if (cut != std::string::npos && name.compare(0, cut, signal) == 0 && cut == signal.size()) return direction;
      }
      visited[v] = 1;
      waiting[v] = 0;
      if (++visits >= n) break;
      for (uint64_t ei : g->nodes[v].predecessoredges) {
        const uint64_t s = g->edges[ei].source;
        const uint64_t out = g->nodes[s].successoredges.size();
        if (out > 1 && reached[s] + 1 < out) {
          ++reached[s];
          if (!waiting[s]) {
            waiting[s] = 1;
            waitlist.push_back(s);
          }
        } else {
          next.push_back(s);
        }
      }
    }
    if (next.empty()) {
      for (uint64_t s : waitlist)
        if (waiting[s]) {
          reached[s] = g->nodes[s].successoredges.size();
          waiting[s] = 0;
          next.push_back(s);
        }
      waitlist.clear();
    }
    level.swap(next);
  }
  return -1;
}

void get_eventgraph_all_signals_state_using_nodes_BFS(const eventgraph_record& g, const signals_record& s,
                                                      const std::vector<uint64_t>& start,
                                                      std::vector<signed char>& states,
                                                      std::vector<std::string>& names, bool stopatjoins) {
  const std::vector<signals_entry_record>& inputs = s.lists[SIGNAL_INPUT - 1];
  const std::vector<signals_entry_record>& outputs = s.lists[SIGNAL_OUTPUT - 1];
  states.assign(inputs.size() + outputs.size(), 0);
  names.clear();
  for (const signals_entry_record& e : inputs) names.push_back(e.name);
  for (const signals_entry_record& e : outputs) names.push_back(e.name);
  size_t unknown = states.size();
  std::vector<uint64_t> level = start;
  // A node once per level: joins would otherwise multiply the levels from one to the next.
  std::vector<char> inlevel(g.nodes.size(), 0);
  for (size_t levels = 0; unknown > 0 && !level.empty() && levels <= g.nodes.size(); ++levels) {
    std::vector<uint64_t> next;
    for (uint64_t v : level) {
      if (v >= g.nodes.size()) continue;
      for (uint64_t ei : g.nodes[v].predecessoredges) {
        const uint64_t d = g.edges[ei].source;
        const auto& name = g.nodes[d].name;
        size_t cut = name.find('+');
        signed char state = 1;
        if (cut == std::string::npos) {
          cut = name.find('-');
          state = -1;
        }
        // A toggle event or a place tells no level.
        if (cut != std::string::npos) {
          int type = 0;
          const int64_t index = find_signal(s, name.substr(0, cut), type);
          size_t at = states.size();
          if (index >= 0 && type == SIGNAL_INPUT) at = size_t(index);
          if (index >= 0 && type == SIGNAL_OUTPUT) at = inputs.size() + size_t(index);
          if (at < states.size() && states[at] == 0) {
            states[at] = state;
            --unknown;
          }
        }
        if (!(stopatjoins && g.nodes[d].predecessoredges.size() >= 2) && !inlevel[d]) {
          inlevel[d] = 1;
          next.push_back(d);
        }
      }
    }
    for (uint64_t v : next) inlevel[v] = 0;
    level.swap(next);
  }
}
