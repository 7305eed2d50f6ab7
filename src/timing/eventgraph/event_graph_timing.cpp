#include "timing/eventgraph/event_graph_timing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"
#include "timing/eventgraph/event_graph_period.h"
#include "timing/graph/clocks.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/required/sequential_pins.h"

void init_gatepineventlookup(int) {
  if (gatepineventlookup) print_error("ERROR: Gatepin Event Lookup is not empty!\n");
  gatepineventlookup = std::make_unique<gatepin_event_lookup>();
}

void insert_gatepin_to_eventgraph_node(eventgraph_record& g, hashref pin, uint64_t node, int transition) {
  if (!gatepineventlookup || node >= g.nodes.size()) return;
  insert_gatepin_to_eventgraph_node(g, pin, node, transition, (*gatepineventlookup)[pin]);
}

void insert_gatepin_to_eventgraph_node(eventgraph_record& g, hashref pin, uint64_t node, int transition,
                                       gatepin_event_list& events) {
  if (node >= g.nodes.size()) return;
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
  // Listed in gatepin order, whatever the order of the hash table.
  std::vector<hashref> pins;
  pins.reserve(gatepineventlookup->size());
  gatepineventlookup->for_each([&](hashref pin, const gatepin_event_list&) { pins.push_back(pin); });
  std::sort(pins.begin(), pins.end());
  for (hashref pin : pins) {
    const gatepin_event_list& nodes = *gatepineventlookup->find(pin);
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
    n.gatepins = eventgraph_list<hashref, 1>();
    n.gatepintransitions = eventgraph_list<uint8_t, 8>();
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

int module_in_asynchronous_modules(hashref module, int step) {
  if (asyncmodules.empty()) return 1;
  if (step == asyncmodulesstep)
    return std::find(asyncmodules.begin(), asyncmodules.end(), module) != asyncmodules.end() ? 1 : 0;
  const DesignStep& here = design[step];
  const DesignStep& there = design[asyncmodulesstep];
  if (!here.modules.valid(module)) return 0;
  const std::string name = here.modules.name(module);
  for (hashref m : asyncmodules)
    if (there.modules.valid(m) && there.modules.name(m) == name) return 1;
  return 0;
}

void add_module_and_submodules_to_asyncmodules(hashref module, int step) {
  // A list holds the modules of one step.
  if (asyncmodules.empty() || asyncmodulesstep != step) {
    asyncmodules.clear();
    asyncmodulesstep = step;
  }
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
  return module_in_asynchronous_modules(module, step);
}

void dump_asyncmodules(int) {
  // The list always exists (empty until modules are declared): an empty listing, not an error.
  if (asyncmodules.empty()) {
    print_info("INFO: Asynchronous Modules List is Empty.\n");
    return;
  }
  // The references name modules of the step the list was made on.
  const DesignStep& d = design[asyncmodulesstep];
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
    const auto& name = g->nodes[n].name;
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
        const hashref cell = d.components.valid(e.ref) ? hashref(d.components[e.ref].libcell) : hashref{};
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

namespace {

// The current rise (fall) event of the arrival walk and the event graph's distance searches
// that give a generated clock its second edge.
class ClockEdges {
 public:
  ClockEdges(eventgraph_record& g, const std::vector<uint64_t>& order, const std::vector<uint64_t>& reverse)
      : g_(g), order_(order), reverse_(reverse) {}

  // An event with no successor edge has no forward distance: the first event up its chain of
  // first predecessors that fans out stands in for it. -1 when there is none (after the lines).
  int64_t substitute(uint64_t candidate, uint64_t event) const {
    if (!g_.nodes[event].successoredges.empty()) return int64_t(event);
    print_warning("WARNING: RETG Node %s, has No Direct Successors!\n", g_.nodes[event].name.c_str());
    uint64_t at = event;
    // A chain that comes back on itself ends after as many steps as there are events.
    for (size_t steps = 0; steps <= g_.nodes.size(); ++steps) {
      const eventgraph_node_record& n = g_.nodes[at];
      if (n.predecessoredges.empty()) {
        print_error("ERROR: Node #%lu: %s has no incoming Edges! Cannot identify substitute RETG Node!\n",
                    (unsigned long)at, n.name.c_str());
        return -1;
      }
      at = g_.edges[n.predecessoredges[0]].source;
      if (g_.nodes[at].successoredges.size() > 1) break;
    }
    if (g_.nodes[at].successoredges.size() <= 1 || g_.nodes[at].predecessoredges.empty()) return -1;
    print_info("INFO: Node #%lu: %s may be substituted by RETG Node #%lu: %s for Clock Shortest Path Analysis.\n",
               (unsigned long)candidate, g_.nodes[candidate].name.c_str(), (unsigned long)at,
               g_.nodes[at].name.c_str());
    return int64_t(at);
  }

  // The other edge of a clock whose active edge is the offset of `from`: x(from) plus the
  // forward distance to `to`, or minus the backward one (wrapped into the period); false when
  // neither exists.
  bool other_edge(uint64_t from, uint64_t to, const char* attempt, double& edge) const {
    double d = 0.0;
    const double x = g_.nodes[from].x;
    // An event the walk cannot reach keeps the largest double as its distance.
    if (eventgraph_shortest_path_forward(g_, order_, g_.nodes[from].name, g_.nodes[to].name, d) >= 0 &&
        d < DBL_MAX / 2) {
      edge = x + d;
      return true;
    }
    print_warning("%s\n", attempt);
    if (eventgraph_shortest_path_backward(g_, reverse_, g_.nodes[from].name, g_.nodes[to].name, d) >= 0 &&
        d < DBL_MAX / 2) {
      edge = x - d;
      if (edge < 0) edge += g_.period;
      return true;
    }
    return false;
  }

 private:
  eventgraph_record& g_;
  const std::vector<uint64_t>& order_;
  const std::vector<uint64_t>& reverse_;
};

struct pin_kind {
  hashref cell, component;
  int libpin = -1, direction = LIBPIN_UNKNOWN;
};

pin_kind kind_of(hashref g, int step) {
  pin_kind k;
  k.libpin = get_gatepin_libindices(g, k.cell, step);
  if (k.libpin < 0 || get_component_from_gatepin(g, k.component, step) != 1) {
    k.libpin = -1;
    return k;
  }
  const libcell_record* lc = get_libcell(k.cell.bucket, k.cell.slot);
  if (lc && size_t(k.libpin) < lc->pins.size()) k.direction = lc->pins[size_t(k.libpin)].direction;
  return k;
}

int first_output_pin(hashref cell) {
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  for (size_t p = 0; lc && p < lc->pins.size(); ++p)
    if (lc->pins[p].direction == LIBPIN_OUTPUT) return int(p);
  return -1;
}

int seqgroup_type(hashref cell) {
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  return t ? t->seqgroup.type : SEQ_NONE;
}

bool is_sequential_cell(hashref cell) {
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  return t && t->celltype == CELLTYPE_SEQUENTIAL;
}

}  // namespace

int annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(int step) {
  if (!eventgraph) return -1;
  eventgraph_record& g = *eventgraph;
  if (!delaylongestgatepinhash.at_step(step)) init_delaylongestgatepinhash(step);
  TimingTable& table = delaylongestgatepinhash;
  clear_async_clocks();
  const size_t c0 = clocksnum();
  // Distances between events run over the token-free part of the graph.
  enable_all_eventgraph_edges(g);
  disable_eventgraph_edges_with_positive_e(g);
  std::vector<uint64_t> order, reverse;
  eventgraph_topological_sort(g, order);
  eventgraph_reverse_topological_sort(g, reverse);
  const ClockEdges edges(g, order, reverse);
  if (g.period == 0.0)
    print_warning(
        "WARNING: No Cycles found in Event Graph!!! Skipping Bundled-Data, Asynchronous Generated Clock Analysis!\n");
  const DesignStep& d = design[step];
  bool ffclocked = false, latchenabled = false;
  int64_t r = -1, f = -1;
  // One mark per gatepin record: a combinational loop outside the asynchronous modules would
  // otherwise keep the search going.
  std::vector<char> seen(d.gatepins.record_numbers(), 0);
  std::vector<uint32_t> seenlist;
  auto visit = [&](hashref p) {
    const uint32_t k = d.gatepins.record_number(p);
    if (k == KeyedTable<GatepinRec>::NO_RECORD || k >= seen.size() || seen[k]) return false;
    seen[k] = 1;
    seenlist.push_back(k);
    return true;
  };
  for (uint64_t n = 0; n < g.nodes.size(); ++n) {
    const eventgraph_node_record& node = g.nodes[n];
    for (size_t i = 0; i < node.gatepins.size(); ++i) {
      if (!d.gatepins.valid(node.gatepins[i])) continue;
      delaygatepinhash_record& rec = table[node.gatepins[i]];
      if (node.gatepintransitions[i] == 1) {
        rec.rise_arrival = node.x;
        r = int64_t(n);
      } else {
        rec.fall_arrival = node.x;
        f = int64_t(n);
      }
    }
    if (node.gatepins.empty() || g.period == 0.0) continue;
    // An extracted graph holds each gatepin's rise event directly before its fall event: the
    // search runs once per gatepin, at its fall event.
    if (eventgraphisRETG == 1 && n % 2 == 0) continue;
    const hashref candidate = node.gatepins.back();
    const pin_kind ck = kind_of(candidate, step);
    if (ck.libpin < 0 || ck.direction != LIBPIN_OUTPUT) continue;
    const std::string cname = d.gatepins.name(candidate);
    if (is_sequential_cell(ck.cell)) {
      print_warning("WARNING: Ignoring Sequential Component Output Gatepin %s for Bundled-Data Clock Creation.\n",
                    cname.c_str());
      continue;
    }
    // Without a list of asynchronous modules no receiver belongs to a datapath.
    if (asyncmodules.empty()) continue;
    for (uint32_t k : seenlist) seen[k] = 0;
    seenlist.clear();
    visit(candidate);
    std::vector<hashref> frontier = {candidate};
    while (!frontier.empty()) {
      std::vector<hashref> next;
      for (hashref p : frontier) {
        const gatepinflatconns_record* list = nullptr;
        get_gatepin_successors(p.bucket, p.slot, list, step);
        for (size_t i = 0; list && i < list->gatepins.size(); ++i) {
          if (list->libpins[i] < 0) continue;
          const hashref c = flatconns_gatepin(*list, i, step);
          if (c.none() || !d.gatepins.valid(c)) {
            print_error("ERROR: Successor Gatepin %s NOT Found.\n",
                        component_pin_name(list->gatepins[i], list->libpins[i], step).c_str());
            return -1;
          }
          if (gatepin_module_in_asynchronous_modules(c, step)) continue;
          if (!visit(c)) continue;
          const pin_kind rk = kind_of(c, step);
          if (rk.libpin < 0) continue;
          if (!is_sequential_cell(rk.cell)) {
            const libcell_record* lc = get_libcell(rk.cell.bucket, rk.cell.slot);
            for (size_t q = 0; lc && q < lc->pins.size(); ++q) {
              if (lc->pins[q].direction != LIBPIN_OUTPUT) continue;
              hashref out;
              if (!component_pin_gatepin(rk.component, int(q), out, step)) {
                warn_missing_gatepin("Output", component_pin_name(rk.component, int(q), step), "Floating Output?");
                continue;
              }
              if (visit(out)) next.push_back(out);
            }
            continue;
          }
          if (rk.direction != LIBPIN_INPUT || table[c].constraint_flag == CONSTRAINT_ASYNC_CONTROL) continue;
          const int group = seqgroup_type(rk.cell);
          hashref control;
          const bool ffclock = group == SEQ_FF &&
                               get_ff_clock_gatepin(rk.component, rk.cell, control, 0, step) >= 0 && control == c;
          const bool latchenable = group == SEQ_LATCH &&
                                   get_latch_enable_gatepin(rk.component, rk.cell, control, 0, step) >= 0 &&
                                   control == c;
          if (!ffclock && !latchenable) continue;
          if (latchenable) latchenabled = true;
          if (find_clock_by_name(cname) >= 0) {
            if (ffclock) ffclocked = true;
            continue;
          }
          // Both events of the candidate are needed; the later one of the pair comes back to it.
          if (r < 0 || f < 0) continue;
          const double xr = g.nodes[size_t(r)].x, xf = g.nodes[size_t(f)].x;
          double rise = xr, fall = xf;
          const int outpin = first_output_pin(rk.cell);
          const std::string component = d.components.valid(rk.component) ? d.components.name(rk.component).str() : "?";
          if (ffclock) {
            const int type = get_ff_type(rk.cell, 0, outpin);
            if (type == 0 || type == 1) {
              // The active edge is the offset of its event; the other edge follows from the
              // distance to the opposite event.
              const bool rising = type == 0;
              const int64_t active = rising ? r : f, other = rising ? f : r;
              const int64_t start = active >= 0 ? edges.substitute(n, uint64_t(active)) : -1;
              if (start < 0) {
                print_warning("WARNING: Skipping RETG Node %s for Clock Shortest Path Analysis!\n",
                              other >= 0 ? g.nodes[size_t(other)].name.c_str() : "?");
                continue;
              }
              double edge = 0.0;
              if (other >= 0 && edges.other_edge(uint64_t(start), uint64_t(other),
                                                 rising ? "WARNING: Attempting to Identify Falling FF Clock Edge"
                                                        : "WARNING: Attempting to Identify Rising FF Clock Edge",
                                                 edge)) {
                // The forward distance runs from the substitute; the active edge stays x(active).
                edge += (rising ? xr : xf) - g.nodes[size_t(start)].x;
                (rising ? fall : rise) = edge;
              } else {
                print_error(rising ? "ERROR: Unable to Identify FF Clock Edge Offset, annotating with Critical Cycle "
                                     "value.\n"
                                   : "ERROR: Unable to Identify FF Rising Clock Edge Offset, annotating with Critical "
                                     "Cycle value.\n");
                rise = xr;
                fall = xf;
              }
            } else {
              print_warning("WARNING: Cannot determine FF %s active edge, annotating FF signals with Critical Cycle "
                            "values.\n",
                            component.c_str());
            }
          } else {
            const int type = get_latch_type(rk.cell.bucket, rk.cell.slot, 0, outpin);
            if ((type == 1 || type == 0) && r >= 0 && f >= 0) {
              const bool high = type == 1;
              double edge = 0.0;
              if (edges.other_edge(uint64_t(high ? r : f), uint64_t(high ? f : r),
                                   high ? "WARNING: Attempting to Identify Falling Latch Clock Edge"
                                        : "WARNING: Attempting to Identify Rising Latch Clock Edge",
                                   edge)) {
                (high ? fall : rise) = edge;
              } else {
                print_error(high ? "ERROR: Unable to Identify Latch Falling Edge Clock Offset, annotating with "
                                   "Critical Cycle value.\n"
                                 : "ERROR: Unable to Identify Latch Rising Edge Clock Offset, annotating with "
                                   "Critical Cycle value.\n");
              }
            } else {
              print_warning("WARNING: Cannot determine Latch %s active level, annotating Latch signals with Critical "
                            "Cycle values.\n",
                            component.c_str());
            }
          }
          if (ffclock) ffclocked = true;
          if (insert_clock(cname, cname, {rise}, {fall}, CLOCK_ASYNC_GENERATED, g.period, step) < 0) continue;
          delaygatepinhash_record& crec = table[candidate];
          crec.constraint_flag = CONSTRAINT_ASYNC_GENERATED_CLOCK;
          if (ffclock) crec.rise_arrival = crec.fall_arrival = 0.0;
        }
      }
      frontier.swap(next);
    }
  }
  compute_eventgraph_critical_edges(g);
  if ((ffclocked || latchenabled) && clocksnum() > c0) align_async_clocks(c0);
  if (ffclocked && latchenabled) return 4;
  return ffclocked ? 2 : latchenabled ? 3 : 0;
}

void align_async_clocks(size_t first) {
  double m = DBL_MAX;
  for (size_t c = first; c < clocksarray.size(); ++c)
    for (double e : {clocksarray[c].waveform.rising[0], clocksarray[c].waveform.falling[0]}) m = std::min(m, e);
  for (size_t c = first; c < clocksarray.size(); ++c) {
    clocksarray_record& k = clocksarray[c];
    k.asyncoffset = m;
    for (auto [edge, word] : {std::pair<double*, const char*>{&k.waveform.rising[0], "Rising"},
                              {&k.waveform.falling[0], "Falling"}}) {
      *edge -= m;
      if (*edge > k.period && k.period > 0) *edge -= std::floor(*edge / k.period) * k.period;
      if (*edge > k.period)
        print_warning("WARNING: Asynchronous Generated Clock %s, %s Edge %.7lf is beyond Clock Period, %.7lf\n",
                      k.name.c_str(), word, *edge, k.period);
    }
  }
  ++clocksversion;
}
