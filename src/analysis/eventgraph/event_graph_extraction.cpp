#include "analysis/eventgraph/event_graph_extraction.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"
#include "timing/delay/output_annotation.h"
#include "timing/eventgraph/event_graph_timing.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

int enableWCtransitions = 1;
int eventgraphcyclic = 0;
char eventgraphincludePIs = 1;
char eventgraphincludeasyncmoduleinputpins = 0;

namespace {

// Event names of a gatepin: its key with every '/' made '#', then "#+" or "#-"; the signal
// is the same text without the sign.
// Written into a buffer the caller keeps, which then needs no heap block per gatepin.
void signal_name(std::string& s, hashref pin, int step) {
  s.assign(design[step].gatepins.name(pin));
  std::replace(s.begin(), s.end(), '/', '#');
  s += '#';
}

// The buffer of the event names being made or looked for: one thread walks the netlist.
std::string& name_buffer() {
  thread_local std::string buffer;
  return buffer;
}

const gatepin_event_list* events_of(hashref pin) {
  if (!gatepineventlookup) return nullptr;
  const gatepin_event_list* events = gatepineventlookup->find(pin);
  return !events || events->empty() ? nullptr : events;
}

// '+' or '-': the last sign of the name; 0 when it has none.
char last_sign(const eventgraph_name& name) {
  const size_t at = name.find_last_of("+-");
  return at == std::string::npos ? 0 : name[at];
}

void insert_edge_once(eventgraph_record& g, uint64_t from, uint64_t to) {
  if (find_eventgraph_edge_between(g, from, to, 0, 0.0) < 0) insert_eventgraph_edge_between(g, from, to, 0, 0.0);
}

bool is_sequential(hashref libcell) {
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  return t && t->celltype == CELLTYPE_SEQUENTIAL;
}

}  // namespace

namespace {

// The gatepin's two events unless it has them, and their bindings: the gatepin's list of the
// lookup when an event was made, else nullptr. Each name is looked up once, to find it or add it.
gatepin_event_list* make_gatepin_events(eventgraph_record& g, hashref pin, int signalclass, int step) {
  if (!gatepineventlookup) init_gatepineventlookup(step);
  gatepin_event_list* events = nullptr;
  // One buffer for the signal and both event names: "<signal>+", then "<signal>-".
  std::string& name = name_buffer();
  signal_name(name, pin, step);
  const size_t signalsize = name.size();
  name += '+';
  bool inserted = false;
  int64_t n = find_or_insert_eventgraph_node(g, name, inserted);
  if (inserted) {
    events = &(*gatepineventlookup)[pin];
    insert_gatepin_to_eventgraph_node(g, pin, uint64_t(n), 1, *events);
    if (!signals) init_signal_lists();
    insert_signal(*signals, std::string_view(name).substr(0, signalsize),
                  signalclass == 1 ? SIGNAL_INPUT : SIGNAL_OUTPUT);
  }
  name[signalsize] = '-';
  n = find_or_insert_eventgraph_node(g, name, inserted);
  if (inserted) {
    if (!events) events = &(*gatepineventlookup)[pin];
    insert_gatepin_to_eventgraph_node(g, pin, uint64_t(n), 0, *events);
  }
  return events;
}

}  // namespace

int create_gatepin_eventgraph_nodes(eventgraph_record& g, hashref pin, int signalclass, int step) {
  if (!design[step].gatepins.valid(pin)) return -1;
  make_gatepin_events(g, pin, signalclass, step);
  return 0;
}

namespace {

// The net edges between a driver's events and a load's.
void net_event_edges(eventgraph_record& g, const gatepin_event_list* from, const gatepin_event_list* to) {
  if (!from || !to) return;
  // Inserting edges leaves the lookup alone, so its lists are walked in place.
  for (uint64_t e : *from) {
    const char se = last_sign(g.nodes[e].name);
    for (uint64_t f : *to) {
      const char sf = last_sign(g.nodes[f].name);
      if (!se || !sf) {
        print_error("ERROR: Node Name %s Direction NOT Found!\n", g.nodes[se ? f : e].name.c_str());
        return;
      }
      if (se == sf) insert_edge_once(g, e, f);
    }
  }
}

// The node of that name among a gatepin's events (no hashing), else by name in the whole graph.
int64_t find_event_named(const eventgraph_record& g, const gatepin_event_list& events, std::string_view name) {
  for (uint32_t n : events)
    if (g.nodes[n].name == name) return int64_t(n);
  return find_eventgraph_node(g, name);
}

// A timing arc without a timing sense (and no clock edge of a sequential cell) is taken as
// non-unate: joining both input transitions can only add constraints, never hide one.
void cell_event_edges(eventgraph_record& g, hashref input, const gatepin_event_list* inevents, hashref output,
                      const gatepin_event_list* outevents, int corner, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(output) || !d.gatepins.valid(input)) return;
  if (!outevents || !inevents) return;
  hashref incell, outcell;
  const int inpin = get_gatepin_libindices(input, incell, step);
  const int outpin = get_gatepin_libindices(output, outcell, step);
  if (inpin < 0 || outpin < 0) return;
  if (!(incell == outcell)) {
    print_error("ERROR: Gatepins %s, %s are NOT On Same Component!\n", d.gatepins.name(input).c_str(),
                d.gatepins.name(output).c_str());
    return;
  }
  const timinghash_pin_record* arcs = timing_pin(outcell.bucket, outcell.slot, corner, outpin);
  if (!arcs) return;
  const bool sequential = is_sequential(outcell);
  // The input's event names differ only in the last character: one buffer serves both.
  std::string& inname = name_buffer();
  signal_name(inname, input, step);
  inname += '+';
  const size_t signat = inname.size() - 1;
  for (const timinghash_arccontainer_record& c : arcs->containers) {
    if (c.relatedpin != inpin) continue;
    char fixed = 0;
    if (sequential && c.timingtype == TIMINGTYPE_RISING_EDGE) fixed = '+';
    if (sequential && c.timingtype == TIMINGTYPE_FALLING_EDGE) fixed = '-';
    // Inserting edges leaves the lookup alone, so its list is walked in place.
    for (uint64_t e : *outevents) {
      const eventgraph_name outname = g.nodes[e].name;
      const char sign = outname.find('+') != std::string::npos   ? '+'
                        : outname.find('-') != std::string::npos ? '-'
                                                                 : 0;
      if (!sign) {
        print_error("ERROR: Node Name %s Direction NOT Found!\n", outname.c_str());
        return;
      }
      const char opposite = sign == '+' ? '-' : '+';
      char signs[2] = {0, 0};
      if (c.timingsense == TSENSE_POSITIVE)
        signs[0] = fixed ? fixed : sign;
      else if (c.timingsense == TSENSE_NEGATIVE)
        signs[0] = fixed ? fixed : opposite;
      else if (fixed)
        signs[0] = fixed;
      else
        signs[0] = '+', signs[1] = '-';
      for (char s : signs) {
        if (!s) break;
        inname[signat] = s;
        const int64_t from = find_event_named(g, *inevents, inname);
        if (from >= 0)
          insert_edge_once(g, uint64_t(from), e);
        else if (find_eventgraph_edge(g, inname, outname, 0, 0.0) < 0)
          insert_eventgraph_edge(g, inname, outname, 0, 0.0);
      }
    }
  }
}

}  // namespace

void create_output_input_connection_eventgraph_edge(eventgraph_record& g, hashref output, hashref input, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(output) || !d.gatepins.valid(input)) return;
  net_event_edges(g, events_of(output), events_of(input));
}

void create_input_output_connection_eventgraph_edge(eventgraph_record& g, hashref input, hashref output, int corner,
                                                    int step) {
  cell_event_edges(g, input, events_of(input), output, events_of(output), corner, step);
}

namespace {

// The outbound walk shared by the extraction and the barrier report.
class OutboundWalk {
 public:
  OutboundWalk(eventgraph_record* g, int step, int corner, bool extraction)
      : g_(g), step_(step), corner_(corner), extraction_(extraction), d_(design[step]) {}

  int64_t run(bool verbose) {
    if (!d_.modules.valid(d_.topmodule)) {
      print_error("ERROR: No Top-Level Module Found - Cannot Levelise.\n");
      return -1;
    }
    if (verbose || !extraction_)
      print_info("INFO: Top-Level Module is %s.\n", d_.modules.name(d_.topmodule).c_str());
    if (!delaylongestgatepinhash.at_step(step_)) init_delaylongestgatepinhash(step_);
    init_llgatepinhash(step_);
    // The walk asks for the fan-out of every reached pin and the fan-in of every cell input:
    // one sweep over the wires gives nearly all of those lists at once, instead of one
    // reachability walk per pin.
    fill_gatepin_flatconns(step_);
    // The receivers of a high-fanout net (kept as a special net) share what that net reaches:
    // it is walked once, not once per receiver.
    SpecialNetMemoScope memo(step_);
    const size_t n = d_.gatepins.record_numbers();
    visited_.assign(n, 0);
    pendingat_.assign(n, -1);
    processed_.assign(n, 0);
    expected_.assign(n, 0);
    made_.assign(n, 0);
    if (extraction_) eventsat_.assign(n, nullptr);
    // Every reached gatepin gets two events and up to about three edges (its fan-in, two signs):
    // room for them up front spares the regrowth copies of the big tables. Pages not written
    // are never touched.
    if (extraction_) {
      g_->nodes.reserve(g_->nodes.size() + 2 * n);
      g_->edges.reserve(g_->edges.size() + 3 * n);
      g_->nameindex.reserve(g_->nameindex.size() + 2 * n);
      if (!gatepineventlookup) init_gatepineventlookup(step_);
      gatepineventlookup->reserve(n);
      if (signals) {
        signals->entries.reserve(signals->entries.size() + n);
        signals->nameindex.reserve(signals->nameindex.size() + n);
        // Reached gatepins become input or output signals.
        for (int type : {SIGNAL_INPUT, SIGNAL_OUTPUT}) {
          std::vector<signals_entry_record>& list = signals->lists[type - 1];
          list.reserve(list.size() + n);
        }
      }
    }
    clocks_ = clocksnum() > 1 && ICVactive != 1;
    if (!seed() || !walk() || (extraction_ && eventgraphcyclic == 0 && !primary_outputs())) {
      clear_llgatepinhash();
      clear_delaylongestgatepinhash(step_);
      return -1;
    }
    return int64_t(largest_);
  }

 private:
  uint32_t number(hashref g) const { return d_.gatepins.record_number(g); }
  delaygatepinhash_record& timing(hashref g) { return delaylongestgatepinhash[g]; }
  bool clocktree(hashref g) { return is_clocktree_flag(timing(g).constraint_flag); }
  bool prunable(hashref a, hashref b) {
    const delaygatepinhash_record &ra = timing(a), &rb = timing(b);
    return ra.false_path_bits != 0 || rb.false_path_bits != 0 || ra.constant_value == 'd' || rb.constant_value == 'd';
  }
  bool filtered() const { return extraction_ && !asyncmodules.empty(); }
  bool listed(hashref g) const { return gatepin_module_in_asynchronous_modules(g, step_) == 1; }
  void level(hashref g, uint32_t l, hashref previous) {
    if (llgatepinhash_record* r = level_entry(llgatepinhash.get(), g)) {
      r->level = l;
      r->previous_gatepin = gatepinref(previous);
    }
    largest_ = std::max(largest_, l);
  }
  void clocks(hashref from, hashref to) {
    if (clocks_) extend_clock_domains_from_gatepin_to_gatepin(from, to, step_);
  }
  uint32_t levelof(hashref g) {
    const llgatepinhash_record* r = level_entry(llgatepinhash.get(), g);
    return r ? r->level : 0;
  }

  // The port gatepin of a module port (cross reference, else "module/port").
  bool port_gatepin(hashref module, const ModulePortEntry& p, hashref& out) const {
    if (globalcrossreferencing == 1 && d_.gatepins.valid(p.gatepin)) {
      out = p.gatepin;
      return true;
    }
    const std::string name = d_.modules.name(module) + "/" + p.name;
    return d_.gatepins.find(name, out) || get_gatepinhash_indices_from_hierarchy_name(name, out, step_) == 1;
  }

  bool seed() {
    if (extraction_ && eventgraphincludeasyncmoduleinputpins != 0)
      for (hashref m : asyncmodules) {
        if (!d_.modules.valid(m)) continue;
        if (!seed_ports(m)) return false;
      }
    if (!seed_ports(d_.topmodule)) return false;
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      const libcell_record* cell = get_libcell(sl.rec.libcell.bucket, sl.rec.libcell.slot);
      if (!cell || !is_sequential(sl.rec.libcell)) return;
      for (size_t p = 0; p < cell->pins.size(); ++p) {
        if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
        hashref out;
        if (!component_pin_gatepin(c, int(p), out, step_)) {
          print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                        component_pin_name(c, int(p), step_).c_str());
          continue;
        }
        const hashref clockpin = timing(out).previous_rise_gatepin;
        if (!clockpin.none()) clocks(clockpin, out);
        next_.push_back(out);
      }
    });
    return true;
  }

  bool seed_ports(hashref module) {
    for (const ModulePortEntry& p : d_.modules[module].ports) {
      if (p.direction != PORT_INPUT) continue;
      hashref g;
      if (!port_gatepin(module, p, g)) {
        print_error("ERROR: Cannot Find PI Gatepin %s.\n", (d_.modules.name(module) + "/" + p.name).c_str());
        return false;
      }
      if (timing(g).constraint_flag != CONSTRAINT_CLOCK_TREE) next_.push_back(g);
    }
    return true;
  }

  bool walk() {
    current_.swap(next_);
    next_.clear();
    for (;;) {
      while (!current_.empty()) {
        for (size_t i = 0; i < current_.size(); ++i)
          if (!take(current_[i])) return false;
        current_.swap(next_);
        next_.clear();
      }
      // Outputs still waiting for an input lie on loops: they are the barrier gatepins at
      // which this pass cuts them, and the next pass starts from them.
      bool any = false;
      for (hashref y : pending_) {
        if (y.none()) continue;
        any = true;
        const uint32_t k = number(y);
        if (visited_[k]) continue;
        processed_[k] = expected_[k];
        current_.push_back(y);
      }
      for (hashref y : pending_)
        if (!y.none()) pendingat_[number(y)] = -1;
      pending_.clear();
      ++pass_;
      if (!any) return true;
    }
  }

  bool events() const { return extraction_ && (pass_ > 0 || eventgraphcyclic == 0); }

  // A gatepin's events are made once; a later reach would find them by name and add nothing.
  void make_events(hashref p, int signalclass) {
    char& made = made_[number(p)];
    if (made) return;
    made = 1;
    if (!d_.gatepins.valid(p)) return;
    const gatepin_event_list* events = make_gatepin_events(*g_, p, signalclass, step_);
    eventsat_[number(p)] = events && !events->empty() ? events : events_of(p);
  }
  // A gatepin's events as the lookup has them (only make_events binds events during the walk),
  // without hashing.
  const gatepin_event_list* events_at(hashref p) const { return eventsat_[number(p)]; }
  void net_edges(hashref output, hashref input) {
    if (d_.gatepins.valid(output) && d_.gatepins.valid(input))
      net_event_edges(*g_, events_at(output), events_at(input));
  }
  void cell_edges(hashref input, hashref output) {
    cell_event_edges(*g_, input, events_at(input), output, events_at(output), corner_, step_);
  }

  void unpend(uint32_t k) {
    if (pendingat_[k] < 0) return;
    pending_[size_t(pendingat_[k])] = hashref{};
    pendingat_[k] = -1;
  }

  bool take(hashref r) {
    if (filtered() && !listed(r) && !(eventgraphincludePIs == 1 && gatepin_is_TopLevelIO(r, step_) == 1)) return true;
    const uint32_t rk = number(r);
    if (visited_[rk]) {
      processed_[rk] = expected_[rk] = 0;
      return true;
    }
    visited_[rk] = 1;
    if (clocktree(r)) return true;
    const bool makeevents = events();
    hashref rcomponent;
    const bool componentpin = get_component_from_gatepin(r, rcomponent, step_) == 1;
    if (makeevents) {
      timing(r).constraint_flag = CONSTRAINT_ASYNC_CONTROL;
      make_events(r, 2);
      if (componentpin) cell_edges_into(rcomponent, r);
    }
    const uint32_t l = levelof(r);
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(r.bucket, r.slot, fanout, step_);
    if (fanout)
      for (size_t i = 0; i < fanout->gatepins.size(); ++i) {
        if (fanout->libpins[i] < 0) continue;
        const hashref component = fanout->gatepins[i];
        const hashref v = flatconns_gatepin(*fanout, i, step_);
        if (!d_.gatepins.valid(v)) {
          print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                      component_pin_name(component, fanout->libpins[i], step_).c_str());
          return false;
        }
        if (filtered() && !listed(v)) continue;
        if (clocktree(v)) continue;
        level(v, l + 1, r);
        clocks(r, v);
        if (events()) {
          timing(v).constraint_flag = CONSTRAINT_ASYNC_CONTROL;
          make_events(v, 1);
          if (!prunable(r, v))
            net_edges(r, v);
          else
            print_warning("WARNING: Edge %s -> %s pruned due to False Path/DC Attributes.\n",
                          d_.gatepins.name(r).c_str(), d_.gatepins.name(v).c_str());
        }
        release_outputs(component, v, l);
      }
    processed_[rk] = expected_[rk] = 0;
    return true;
  }

  // The cell edges from the inputs of r's cell that carry events to r.
  void cell_edges_into(hashref component, hashref r) {
    const ComponentRec& rec = d_.components[component];
    const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
    if (!cell) return;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_INPUT) continue;
      hashref s;
      if (!component_pin_gatepin(component, int(p), s, step_)) continue;
      if (timing(s).constraint_flag != CONSTRAINT_ASYNC_CONTROL) continue;
      if (!prunable(s, r))
        cell_edges(s, r);
      else
        print_warning("WARNING: Edge %s -> %s pruned due to False Path/DC Attributes.\n",
                      d_.gatepins.name(s).c_str(), d_.gatepins.name(r).c_str());
    }
  }

  // An input v of a cell has arrived: its outputs go on once every connected input with timing
  // data has (a sequential cell ends the walk of a cyclic extraction and of the barrier report).
  void release_outputs(hashref component, hashref v, uint32_t l) {
    const ComponentRec& rec = d_.components[component];
    const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
    if (!cell) return;
    if (is_sequential(rec.libcell) && (!extraction_ || eventgraphcyclic == 1)) return;
    const timinghash_cellcorner_record* timed = timing_cellcorner(rec.libcell.bucket, rec.libcell.slot, corner_);
    int32_t c = 0;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_INPUT) continue;
      if (!timed || p >= timed->pins.size() || !timed->pins[p]) continue;
      hashref in;
      if (!component_pin_gatepin(component, int(p), in, step_)) {
        print_warning("WARNING: Cannot Find Input Gatepin %s, Floating Input?\n",
                      component_pin_name(component, int(p), step_).c_str());
        continue;
      }
      if (input_gatepin_is_unconnected(in.bucket, in.slot, step_) != 1) ++c;
    }
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref y;
      if (!component_pin_gatepin(component, int(p), y, step_)) {
        print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                      component_pin_name(component, int(p), step_).c_str());
        continue;
      }
      clocks(v, y);
      const uint32_t k = number(y);
      if (expected_[k] == 0) expected_[k] = c;
      if (!visited_[k]) {
        if (++processed_[k] == expected_[k]) {
          level(y, l + 1, v);
          next_.push_back(y);
          processed_[k] = expected_[k] = 0;
          unpend(k);
        } else if (pendingat_[k] < 0) {
          pendingat_[k] = int64_t(pending_.size());
          pending_.push_back(y);
        }
      } else if (events()) {
        processed_[k] = expected_[k] = 0;
        make_events(y, 2);
        if (!prunable(v, y))
          cell_edges(v, y);
        else
          print_warning("WARNING: Edge %s -> %s pruned due to False Path/DC Attributes.\n",
                        d_.gatepins.name(v).c_str(), d_.gatepins.name(y).c_str());
      }
    }
  }

  // Each top-level output gets events and the net edges from the first driver on its net.
  bool primary_outputs() {
    const std::vector<ModulePortEntry>& ports = d_.modules[d_.topmodule].ports;
    for (size_t p = 0; p < ports.size(); ++p) {
      if (ports[p].direction != PORT_OUTPUT) continue;
      hashref port;
      if (!port_gatepin(d_.topmodule, ports[p], port)) {
        print_error("ERROR: Cannot Find PO Gatepin %s.\n", (d_.modules.name(d_.topmodule) + "/" + ports[p].name).c_str());
        return false;
      }
      if (filtered() && !listed(port) && !(eventgraphincludePIs == 1 && gatepin_is_TopLevelIO(port, step_) == 1))
        continue;
      if (!moduleportsccp[step_] || p >= moduleportsccp[step_]->size()) continue;
      for (const ccportp_entry& e : (*moduleportsccp[step_])[p].cc) {
        if (e.type != CC_ENTRY_COMPONENT || !d_.components.valid(e.ref)) continue;
        const libcell_record* cell = get_libcell(d_.components[e.ref].libcell.bucket, d_.components[e.ref].libcell.slot);
        if (!cell || e.libpin < 0 || size_t(e.libpin) >= cell->pins.size() ||
            cell->pins[size_t(e.libpin)].direction != LIBPIN_OUTPUT)
          continue;
        hashref driver;
        if (!component_pin_gatepin(e.ref, e.libpin, driver, step_)) {
          print_error("ERROR: Cannot Find Output Gatepin %s!\n", component_pin_name(e.ref, e.libpin, step_).c_str());
          return false;
        }
        make_events(port, 2);
        if (!prunable(driver, port))
          net_edges(driver, port);
        else
          print_warning("WARNING: Edge %s -> %s pruned due to False Path Attributes.\n",
                        d_.gatepins.name(driver).c_str(), d_.gatepins.name(port).c_str());
        break;
      }
    }
    return true;
  }

  eventgraph_record* g_;
  int step_, corner_;
  bool extraction_;
  const DesignStep& d_;
  bool clocks_ = false;
  int pass_ = 0;
  uint32_t largest_ = 0;
  std::vector<hashref> current_, next_, pending_;
  std::vector<char> visited_, made_;
  std::vector<const gatepin_event_list*> eventsat_;
  std::vector<int64_t> pendingat_;
  std::vector<int32_t> processed_, expected_;
};

}  // namespace

int64_t extract_RETG(eventgraph_record& g, int step, int corner, bool verbose) {
  const int64_t levels = OutboundWalk(&g, step, corner, true).run(verbose);
  if (levels >= 0) eventgraphisRETG = 1;
  return levels;
}

int64_t netlist_outbound_toposort(int step, int corner) { return OutboundWalk(nullptr, step, corner, false).run(true); }

bool extract_eventgraph(int step, bool verbose) {
  const DesignStep& d = design[step];
  if (eventgraphcyclic == 0 && d.modules.valid(d.topmodule)) {
    if (moduleportspmhash[step].none()) moduleportspmhash[step] = d.topmodule;
    if (!moduleportsccp[step]) extract_moduleportsp_connected_components(d.topmodule, step);
  }
  if (eventgraph) {
    // The extraction marks its event pins in the setup table: propagated timing must go first.
    if (delaylongestgatepinhash.at_step(step) && delaylongestgatepinhash.state >= TABLE_CYCLIC_SLEWS) {
      print_info("INFO: Clearing Stored Timing Data.\n");
      reset_delaylongestgatepinhash(step);
    }
    clear_eventgraph();
    gatepineventlookup.reset();
  }
  if (unconnectedmoduleportsstate[step] != 3) create_unconnectedmoduleports(3, 0, step);
  init_eventgraph();
  init_signal_lists();
  eventgraphisRETG = 0;
  eventgraphstate = 1;
  enableWCtransitions = 0;
  if (extract_RETG(*eventgraph, step, 0, verbose) >= 0) return true;
  // Half a graph would pass for the circuit's: a failed extraction leaves none.
  clear_eventgraph();
  clear_signal_lists();
  gatepineventlookup.reset();
  return false;
}

bool report_barrier_gatepins(int step) {
  if (unconnectedmoduleportsstate[step] != 3) create_unconnectedmoduleports(3, 0, step);
  return netlist_outbound_toposort(step, 0) >= 0;
}
