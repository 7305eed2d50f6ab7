#include "analysis/eventgraph/event_graph_annotation.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "analysis/eventgraph/event_graph_extraction.h"
#include "analysis/eventgraph/side_input_support.h"
#include "io/output_file.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/arc_delays.h"
#include "timing/delay/ccs_annotation.h"
#include "timing/delay/interpolation.h"
#include "timing/eventgraph/event_graph_timing.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/interconnect/wire_timing.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"

namespace {

std::string pin_name(hashref g, int step) {
  const DesignStep& d = design[step];
  return d.gatepins.valid(g) ? d.gatepins.name(g) : std::string("?");
}

struct pin_facts {
  hashref cell, component;
  int libpin = -1;
  int direction = LIBPIN_UNKNOWN;
  bool componentpin = false;
};

pin_facts facts_of(hashref g, int step) {
  pin_facts f;
  f.libpin = get_gatepin_libindices(g, f.cell, step);
  f.componentpin = f.libpin >= 0 && get_component_from_gatepin(g, f.component, step) == 1;
  const libcell_record* lc = f.libpin >= 0 ? get_libcell(f.cell.bucket, f.cell.slot) : nullptr;
  if (lc && size_t(f.libpin) < lc->pins.size()) f.direction = lc->pins[size_t(f.libpin)].direction;
  return f;
}

int celltype_of(hashref cell) {
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  return t ? t->celltype : CELLTYPE_COMBINATIONAL;
}

bool bound_to_any_event(hashref g) {
  if (!gatepineventlookup) return false;
  const gatepin_event_list* events = gatepineventlookup->find(g);
  return events && !events->empty();
}

// transition -1: any.
bool bound_to(const eventgraph_node_record& n, hashref g, int transition = -1) {
  for (size_t i = 0; i < n.gatepins.size(); ++i)
    if (n.gatepins[i] == g && (transition < 0 || n.gatepintransitions[i] == transition)) return true;
  return false;
}

// The events of a path's gatepins, the launch transition's in brackets.
void print_path_events(const eventgraph_record& g, const std::vector<hashref>& path, int transition, int step,
                       bool inred) {
  auto out = [&](const std::string& text) {
    if (inred)
      print_error("%s", text.c_str());
    else
      print_warning("%s", text.c_str());
  };
  for (hashref p : path) {
    std::string line = formatted_text("\t%s: ", pin_name(p, step).c_str());
    if (gatepineventlookup) {
      if (const gatepin_event_list* events = gatepineventlookup->find(p))
        for (uint64_t n : *events) {
          if (n >= g.nodes.size()) continue;
          const eventgraph_node_record& node = g.nodes[n];
          for (size_t k = 0; k < node.gatepins.size(); ++k)
            if (node.gatepins[k] == p)
              line += formatted_text(node.gatepintransitions[k] == transition ? "[%s] " : "%s ", node.name.c_str());
        }
    }
    out(line + "\n");
  }
}

// Arrivals are the timing's scratch values: put back what the table held before.
class ArrivalRollback {
 public:
  ArrivalRollback(TimingTable& t, const std::vector<hashref>& path) : table_(t), path_(path) {
    for (hashref g : path) saved_.push_back({t[g].rise_arrival, t[g].fall_arrival});
  }
  ~ArrivalRollback() {
    for (size_t i = 0; i < path_.size(); ++i) {
      table_[path_[i]].rise_arrival = saved_[i].first;
      table_[path_[i]].fall_arrival = saved_[i].second;
    }
  }

 private:
  TimingTable& table_;
  const std::vector<hashref>& path_;
  std::vector<std::pair<double, double>> saved_;
};

// The ramp of a driver without a library pin (a top-level input), crossing the half supply at
// its arrival, for the wire models that read a driver waveform.
void port_ramp(double slew, double arrival, std::vector<double>& times, std::vector<double>& volts) {
  if (slew <= 0) slew = 0.001;
  if (arrival <= 0) arrival = 0.001;
  const double a = (slewupperthresholdpctrise - slewlowerthresholdpctrise) / slew;
  const double b = 0.5 - arrival * a;
  const size_t n = times.size();
  const double h = ((1 - b) / a) / double(n);
  for (size_t k = 1; k <= n; ++k) {
    const double t = double(k) * h;
    times[k - 1] = t;
    volts[k - 1] = t < -b / a ? 0.0 : a * t + b;
  }
}

}  // namespace

int annotate_eventgraph_edge_delay_of_path(eventgraph_record& g, uint64_t edge, const std::vector<hashref>& path,
                                           int transition, int corner, bool verbose, int step) {
  if (path.size() < 2 || edge >= g.edges.size()) return -1;
  eventgraph_edge_record& e = g.edges[edge];
  const eventgraph_node_record& s = g.nodes[e.source];
  const eventgraph_node_record& d = g.nodes[e.destination];
  const hashref start = path.front(), end = path.back();
  if (!bound_to(s, start))
    print_warning("WARNING: Path Startpoint Gatepin %s is NOT Matched to Event %s!\n", pin_name(start, step).c_str(),
                  s.name.c_str());
  if (bound_to(d, start)) {
    print_warning("WARNING: Path Startpoint Gatepin %s IS Matched to Endpoint Event %s!\n",
                  pin_name(start, step).c_str(), d.name.c_str());
    return -1;
  }
  if (verbose) {
    print_info("INFO: Attempting to Annotate Edge %s -> %s, Gate Pins Path is %s -> %s.\n", s.name.c_str(),
               d.name.c_str(), pin_name(start, step).c_str(), pin_name(end, step).c_str());
    for (const auto& [pin, what] : {std::pair<hashref, const char*>{start, "Startpoint"}, {end, "Endpoint"}}) {
      print_info("INFO: Path %s Gatepin: %s - Stored Nodes:\n", what, pin_name(pin, step).c_str());
      if (!gatepineventlookup) continue;
      const gatepin_event_list* events = gatepineventlookup->find(pin);
      if (!events) continue;
      for (uint64_t n : *events)
        for (size_t k = 0; n < g.nodes.size() && k < g.nodes[n].gatepins.size(); ++k)
          if (g.nodes[n].gatepins[k] == pin)
            printf("\t%s r/f: %d\n", g.nodes[n].name.c_str(), g.nodes[n].gatepintransitions[k]);
    }
  }
  if (!bound_to(d, end)) {
    print_warning("WARNING: Path Endpoint Gatepin %s is NOT Matched to Event %s!\n", pin_name(end, step).c_str(),
                  d.name.c_str());
    return -1;
  }
  if (!delaylongestgatepinhash.at_step(step)) init_delaylongestgatepinhash(step);
  TimingTable& table = delaylongestgatepinhash;
  const ArrivalRollback rollback(table, path);
  const size_t points = size_t(std::max(FWPpointsnum, 2));
  std::vector<double> rt(points, 0.0), rv(points, 0.0), ft(points, 0.0), fv(points, 0.0);
  int t = transition, both = 0;
  hashref prev;
  pin_facts prevfacts;
  bool hasprev = false;
  pi_model pi;
  double minrise = 0, minfall = 0;
  size_t last = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const hashref p = path[i];
    delaygatepinhash_record& rec = table[p];
    rec.rise_arrival = rec.fall_arrival = 0;
    const pin_facts f = facts_of(p, step);
    if (f.componentpin && f.direction == LIBPIN_OUTPUT) {
      if (i > 0) {
        if (!hasprev || !prevfacts.componentpin || prevfacts.component != f.component) {
          print_error("ERROR: Gatepins %s and %s are NOT Related!\n", pin_name(hasprev ? prev : path[i - 1], step).c_str(),
                      pin_name(p, step).c_str());
          return -1;
        }
        if (celltype_of(f.cell) == CELLTYPE_SEQUENTIAL) {
          both = 1;
          if (i + 1 == path.size() && !d.gatepintransitions.empty())
            t = d.gatepintransitions[0];
          else if (prev == start && !s.gatepintransitions.empty())
            t = s.gatepintransitions[0];
        }
        struct {
          double rise_arrival, fall_arrival, rise_transition, fall_transition;
        } in = {table[prev].rise_arrival, table[prev].fall_arrival, table[prev].rise_transition,
                table[prev].fall_transition};
        double rise = 0, fall = 0;
        int out = t, risesource = -1, fallsource = -1, b = both;
        get_input_to_output_timing_arc_delays_for_annotated_slews_and_risefall(
            p, f.cell, f.libpin, prevfacts.libpin, in.rise_arrival, in.fall_arrival, in.rise_transition,
            in.fall_transition, pi.cnear, pi.r, pi.cfar, t, combine_max, &rise, &fall, &out, &risesource, &fallsource,
            &b, rt.data(), rv.data(), int(points), ft.data(), fv.data(), int(points), corner, step);
        delaygatepinhash_record& o = table[p];
        if (risesource >= 0) o.rise_arrival = rise;
        if (fallsource >= 0) o.fall_arrival = fall;
        o.rise_from_fall = risesource == 1 ? 1 : 0;
        o.fall_from_rise = fallsource == 1 ? 1 : 0;
        // The smallest path delay follows the same arcs, folded by the minimum; its waveforms
        // are not the ones the wires after this pin should see.
        std::vector<double> mrt(rt), mrv(rv), mft(ft), mfv(fv);
        double mrise = DBL_MAX, mfall = DBL_MAX;
        int mout = t, mrs = -1, mfs = -1, mb = both;
        get_input_to_output_timing_arc_delays_for_annotated_slews_and_risefall(
            p, f.cell, f.libpin, prevfacts.libpin, minrise, minfall, in.rise_transition, in.fall_transition, pi.cnear,
            pi.r, pi.cfar, t, combine_min, &mrise, &mfall, &mout, &mrs, &mfs, &mb, mrt.data(), mrv.data(),
            int(points), mft.data(), mfv.data(), int(points), corner, step);
        if (mrs >= 0) minrise = mrise;
        if (mfs >= 0) minfall = mfall;
        t = out;
        both = b;
      }
      prev = p;
      prevfacts = f;
      hasprev = true;
    } else if (!f.componentpin || f.direction == LIBPIN_INPUT) {
      if (i > 0 && hasprev) {
        const delaygatepinhash_record& from = table[prev];
        if (placementstate[step] > 1 && RCmode == RCMODE_PIMODEL && library.liblayerhash.built() && lowestmetalh != 0)
          pi = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, table.loads(prev).net_hpwl);
        if (prevfacts.libpin < 0 && RCmode != RCMODE_LUMPED) {
          port_ramp(from.rise_transition, from.rise_arrival, rt, rv);
          port_ramp(from.fall_transition, from.fall_arrival, ft, fv);
        }
        const wire_timing w = calculate_interconnect_timing_from_output_to_input_gatepin(
            prev, p, step, pi, rt.data(), rv.data(), int(points), ft.data(), fv.data(), int(points));
        if (get_gatepin_arcdelays_count(table, p) == 0) init_gatepin_arcdelays(table, p, 1);
        if (w.risedelay != 0 || w.falldelay != 0) insert_gatepin_arcdelay(table, p, 0, w.risedelay, w.falldelay);
        const double fromrise = table[prev].rise_arrival, fromfall = table[prev].fall_arrival;
        delaygatepinhash_record& r = table[p];
        if (t == 1 || both) {
          r.rise_arrival = fromrise + w.risedelay;
          minrise += w.risedelay;
        }
        if (t == 0 || both) {
          r.fall_arrival = fromfall + w.falldelay;
          minfall += w.falldelay;
        }
      }
      prev = p;
      prevfacts = f;
      hasprev = true;
    } else {
      continue;
    }
    last = i;
    if (i > 0 && bound_to_any_event(p)) break;
  }
  if (path[last] != end || last + 1 != path.size() || !bound_to(d, end, both ? -1 : t)) {
    print_warning("WARNING: Path Endpoint Direction/Unateness Mismatch! Cannot Match Event Graph Edge %s -> %s to "
                  "Path:\n",
                  s.name.c_str(), d.name.c_str());
    print_divider_line();
    print_path_events(g, path, transition, step, false);
    print_divider_line();
    return -1;
  }
  const delaygatepinhash_record& last_rec = table[end];
  bool changed = false;
  for (int dir : {1, 0}) {
    if (!(t == dir || both)) continue;
    const double arrival = dir == 1 ? last_rec.rise_arrival : last_rec.fall_arrival;
    const double minimum = dir == 1 ? minrise : minfall;
    const char* word = dir == 1 ? "Rise" : "Fall";
    if (arrival > e.delay) {
      e.delay = arrival;
      changed = true;
      if (verbose)
        print_info("INFO: Stored %s Delay %lf in Event Graph Edge %s -> %s.\n", word, arrival, s.name.c_str(),
                   d.name.c_str());
    }
    if (minimum < e.mindelay) {
      e.mindelay = minimum;
      if (verbose)
        print_info("INFO: Stored Minimum %s Delay %lf in Event Graph Edge %s -> %s.\n", word, minimum, s.name.c_str(),
                   d.name.c_str());
    }
  }
  if (changed) {
    eventgraph_edge_path& stored = g.edgepaths[edge];
    stored.gatepins = path;
    stored.cellrise.clear();
    stored.cellfall.clear();
    for (hashref p : path) {
      delaygatepinhash_record& r = table[p];
      stored.cellrise.push_back(r.rise_arrival);
      stored.cellfall.push_back(r.fall_arrival);
      r.constraint_flag = CONSTRAINT_ASYNC_CONTROL;
    }
  }
  if (verbose) dump_path(path, step);
  return 1;
}

namespace {

// The depth-first enumeration of the simple paths from one gatepin that end at the first
// event-bound gatepin met, each timed for the edge.
class EdgeWalker {
 public:
  EdgeWalker(eventgraph_record& g, const std::string& file, int corner, bool verbose, int step)
      : g_(g), file_(file), corner_(corner), verbose_(verbose), step_(step),
        marks_(design[step].gatepins.record_numbers(), 0) {}

  // -1 when a fan-out gatepin cannot be found (the annotation stops), else 1.
  int walk(uint64_t edge, hashref start, int transition) {
    const eventgraph_edge_record& e = g_.edges[edge];
    const eventgraph_node_record& d = g_.nodes[e.destination];
    if (d.gatepins.empty()) return 1;
    const hashref destination = d.gatepins[0];
    ++walks;
    struct frame {
      hashref g;
      std::vector<hashref> children;
      size_t next = 0;
      bool expanded = false;
    };
    std::vector<frame> stack(1);
    stack[0].g = start;
    std::vector<hashref> path = {start};
    mark(start, 1);
    int result = 1;
    while (!stack.empty()) {
      frame& n = stack.back();
      if (!n.expanded) {
        n.expanded = true;
        if (stack.size() > 1 && bound_to_any_event(n.g)) {
          ++paths;
          append_path_to_file(path, file_, g_.nodes[e.source].name, d.name, step_);
          annotate_eventgraph_edge_delay_of_path(g_, edge, path, transition, corner_, verbose_, step_);
        } else if (!expand(n.g, destination, n.children)) {
          result = -1;
          break;
        }
      }
      bool advanced = false;
      while (n.next < n.children.size()) {
        const hashref c = n.children[n.next++];
        if (marked(c)) continue;
        mark(c, 1);
        frame child;
        child.g = c;
        stack.push_back(std::move(child));
        path.push_back(c);
        advanced = true;
        break;
      }
      if (!advanced) {
        mark(stack.back().g, 0);
        stack.pop_back();
        path.pop_back();
      }
    }
    for (hashref p : path) mark(p, 0);
    return result;
  }

  uint64_t walks = 0, paths = 0;

 private:
  // The gatepins a path goes on to; false after the error of a fan-out pin without a gatepin.
  bool expand(hashref p, hashref destination, std::vector<hashref>& children) const {
    const pin_facts f = facts_of(p, step_);
    if (f.componentpin && f.direction == LIBPIN_INPUT) {
      const libcell_record* lc = get_libcell(f.cell.bucket, f.cell.slot);
      for (size_t k = 0; lc && k < lc->pins.size(); ++k) {
        if (lc->pins[k].direction != LIBPIN_OUTPUT) continue;
        hashref c;
        if (!component_pin_gatepin(f.component, int(k), c, step_)) {
          warn_missing_gatepin("Output", component_pin_name(f.component, int(k), step_), "Floating Output?");
          continue;
        }
        children.push_back(c);
      }
      return true;
    }
    if ((f.componentpin && f.direction != LIBPIN_OUTPUT) || p == destination) return true;
    const gatepinflatconns_record* list = nullptr;
    get_gatepin_successors(p.bucket, p.slot, list, step_);
    for (size_t i = 0; list && i < list->gatepins.size(); ++i) {
      if (list->libpins[i] < 0) continue;
      const hashref c = flatconns_gatepin(*list, i, step_);
      if (c.none() || !design[step_].gatepins.valid(c)) {
        print_error("ERROR: Cannot Find Gatepin %s!\n",
                    component_pin_name(list->gatepins[i], list->libpins[i], step_).c_str());
        return false;
      }
      if (!gatepin_module_in_asynchronous_modules(c, step_)) continue;
      children.push_back(c);
    }
    return true;
  }
  void mark(hashref g, char v) {
    const uint32_t k = design[step_].gatepins.record_number(g);
    if (k != KeyedTable<GatepinRec>::NO_RECORD && k < marks_.size()) marks_[k] = v;
  }
  bool marked(hashref g) const {
    const uint32_t k = design[step_].gatepins.record_number(g);
    return k != KeyedTable<GatepinRec>::NO_RECORD && k < marks_.size() && marks_[k] != 0;
  }

  eventgraph_record& g_;
  const std::string& file_;
  int corner_;
  bool verbose_;
  int step_;
  std::vector<char> marks_;
};

// The name of a top-level port by its index in the top module.
std::string top_port_name(uint64_t index, int step) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(d.topmodule)) return std::string();
  const auto& ports = d.modules[d.topmodule].ports;
  return index < ports.size() ? ports[index].name : std::string();
}

std::string signal_of(const std::string& event) {
  if (!event.empty() && (event.back() == '+' || event.back() == '-')) return event.substr(0, event.size() - 1);
  return event;
}

}  // namespace

int automatic_event_graph_edge_delay_annotation(eventgraph_record* g, const std::string& file, int corner,
                                                bool verbose, int step) {
  if (!g || !gatepineventlookup) return -1;
  if (!file.empty()) {
    OutputFile f;
    if (!f.open(file) || !f.commit("path")) {
      print_error("ERROR: Cannot Open File %s!\n", file.c_str());
      return -1;
    }
  }
  EdgeWalker walker(*g, file, corner, verbose, step);
  for (uint64_t e = 0; e < g->edges.size(); ++e) {
    const eventgraph_node_record& s = g->nodes[g->edges[e].source];
    const eventgraph_node_record& d = g->nodes[g->edges[e].destination];
    if (signals) {
      int ts = 0, td = 0;
      if (find_signal(*signals, signal_of(s.name), ts) >= 0 && find_signal(*signals, signal_of(d.name), td) >= 0 &&
          ts == SIGNAL_INPUT && td == SIGNAL_INPUT)
        printf("DEBUG: Event Graph Edge %s -> %s is input to input.\n", s.name.c_str(), d.name.c_str());
    }
    if (s.gatepins.empty()) continue;
    if (enableWCtransitions == 1) {
      // The side inputs must let the transition through: walk from the pins their ports drive,
      // in the direction of the port's last event before s, or both ways when none is known.
      std::vector<hashref> pins;
      std::vector<uint64_t> ports;
      if (get_gatepin_side_input_support(s.gatepins[0], pins, ports, true, true, step) > 0) {
        int direction = -1;
        for (size_t k = 0; k < pins.size(); ++k) {
          if (k == 0 || ports[k] != ports[k - 1])
            direction = get_side_input_event_direction(g, g->edges[e].source, top_port_name(ports[k], step), false);
          if (direction >= 0) {
            if (walker.walk(e, pins[k], direction) < 0) return -1;
          } else {
            const int first = s.gatepintransitions[0];
            if (walker.walk(e, pins[k], first) < 0 || walker.walk(e, pins[k], 1 - first) < 0) return -1;
          }
        }
      }
    }
    // The bindings may grow while walking; walk the ones there now.
    const eventgraph_list<hashref, 1> starts = g->nodes[g->edges[e].source].gatepins;
    const eventgraph_list<uint8_t, 8> transitions = g->nodes[g->edges[e].source].gatepintransitions;
    for (size_t b = 0; b < starts.size(); ++b)
      if (walker.walk(e, starts[b], transitions[b]) < 0) return -1;
  }
  if (verbose)
    print_info("INFO: Annotated %lu Event Graph Edges from %lu Walks over %lu Paths.\n", (unsigned long)g->edges.size(),
               (unsigned long)walker.walks, (unsigned long)walker.paths);
  eventgraphstate = 3;
  return 1;
}

int annotate_eventgraph_edge_delay_of_path_gatepin_names(eventgraph_record& g, const std::vector<std::string>& names,
                                                         int transition, int corner, int step, bool debug) {
  if (names.size() < 2) return -1;
  std::vector<hashref> path;
  for (const std::string& n : names) {
    hashref p;
    if (get_gatepinhash_indices(n.c_str(), p, step) != 1) {
      print_error("ERROR: Cannot Find Gatepin %s!\n", n.c_str());
      return -1;
    }
    path.push_back(p);
  }
  if (!bound_to_any_event(path.front())) {
    if (debug) print_error("ERROR: WARNING %s Corresponding Event Has NOT Been Defined!\n", names.front().c_str());
    return -1;
  }
  if (!bound_to_any_event(path.back())) {
    if (debug) print_error("ERROR: Gatepin %s Corresponding Event Has NOT Been Defined!\n", names.back().c_str());
    return -1;
  }
  if (!delaylongestgatepinhash.at_step(step)) init_delaylongestgatepinhash(step);
  TimingTable& table = delaylongestgatepinhash;
  const ArrivalRollback rollback(table, path);
  int t = transition;
  pin_facts input;
  hashref inputpin;
  bool hasinput = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const hashref p = path[i];
    delaygatepinhash_record& rec = table[p];
    rec.rise_arrival = rec.fall_arrival = 0;
    const pin_facts f = facts_of(p, step);
    if (!f.componentpin) {
      print_error("ERROR: Cannot Find Component Gatepin %s!\n", names[i].c_str());
      return -1;
    }
    if (f.direction == LIBPIN_INPUT) {
      // Wires count as zero delay here.
      if (i > 0) (t == 1 ? rec.rise_arrival : rec.fall_arrival) = t == 1 ? table[path[i - 1]].rise_arrival
                                                                         : table[path[i - 1]].fall_arrival;
      input = f;
      inputpin = p;
      hasinput = true;
    } else if (f.direction == LIBPIN_OUTPUT && i > 0) {
      if (!hasinput || input.component != f.component) {
        print_error("ERROR: Gatepins %s And %s Are NOT Related!\n", names[i - 1].c_str(), names[i].c_str());
        return -1;
      }
      if (celltype_of(f.cell) == CELLTYPE_COMBINATIONAL) {
        double riseload = table.loads(p).rise_load, fallload = table.loads(p).fall_load;
        if (riseload == 0 && fallload == 0) riseload = fallload = table.loads(p).total_load;
        const delaygatepinhash_record& in = table[inputpin];
        const timinghash_pin_record* tp = timing_pin(f.cell.bucket, f.cell.slot, corner, f.libpin);
        for (int k = 0; tp && k < tp->containercount(); ++k) {
          const timinghash_arccontainer_record& c = tp->containers[size_t(k)];
          if (c.relatedpin != input.libpin) continue;
          if (c.timingsense != TSENSE_POSITIVE && c.timingsense != TSENSE_NEGATIVE) continue;
          const bool negative = c.timingsense == TSENSE_NEGATIVE;
          const int inside = t;
          if (negative) t = 1 - t;
          const char* arc = t == 1 ? "cell_rise" : "cell_fall";
          for (int a = 0; a < c.arccount(); ++a) {
            if (c.arcnames[size_t(a)] != arc) continue;
            const double slew = inside == 1 ? in.rise_transition : in.fall_transition;
            const double delay = get_LUT_delay(f.cell.bucket, f.cell.slot, uint8_t(corner), f.libpin, k, a, slew,
                                               t == 1 ? riseload : fallload);
            const double arrival = delay + (inside == 1 ? in.rise_arrival : in.fall_arrival);
            delaygatepinhash_record& o = table[p];
            if (t == 1) {
              o.rise_arrival = arrival;
              o.rise_from_fall = negative ? 1 : 0;
            } else {
              o.fall_arrival = arrival;
              o.fall_from_rise = negative ? 1 : 0;
            }
          }
        }
      }
    }
    if (!bound_to_any_event(p)) continue;
    // The first edge from an event of the first gatepin (launch transition) to an event of
    // this one (current transition).
    for (uint64_t n : (*gatepineventlookup)[path.front()]) {
      if (n >= g.nodes.size() || !bound_to(g.nodes[n], path.front(), transition)) continue;
      for (uint64_t e : g.nodes[n].successoredges) {
        eventgraph_edge_record& edge = g.edges[e];
        if (!bound_to(g.nodes[edge.destination], p, t)) continue;
        edge.delay = std::max(edge.delay, t == 1 ? table[p].rise_arrival : table[p].fall_arrival);
        return 1;
      }
    }
  }
  if (debug) {
    print_error("ERROR: Cannot Find Event Graph Edge For Path:\n");
    print_divider_line();
    print_path_events(g, path, transition, step, true);
    print_divider_line();
  }
  return -1;
}

void dump_path(const std::vector<hashref>& path, int step) {
  if (!delaylongestgatepinhash.at_step(step)) {
    print_error("ERROR: Longest Delay Information NOT Available! Cannot Dump Path!\n");
    return;
  }
  const TimingTable& table = delaylongestgatepinhash;
  print_divider_line();
  double prise = 0, pfall = 0;
  for (hashref p : path) {
    if (!design[step].gatepins.valid(p)) continue;
    const delaygatepinhash_record& r = table[p];
    printf("\t%s\n", pin_name(p, step).c_str());
    printf("\t\tCell Rise Delay: %lf (Rise Slew: %lf), Increment: %lf\n", r.rise_arrival, r.rise_transition,
           r.rise_arrival - (r.rise_from_fall ? pfall : prise));
    printf("\t\tCell Fall Delay: %lf (Fall Slew: %lf), Increment: %lf\n", r.fall_arrival, r.fall_transition,
           r.fall_arrival - (r.fall_from_rise ? prise : pfall));
    prise = r.rise_arrival;
    pfall = r.fall_arrival;
  }
  print_divider_line();
}
