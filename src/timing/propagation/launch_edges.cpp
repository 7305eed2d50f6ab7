#include "timing/propagation/launch_edges.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "timing/delay/arc_delays.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/forward_flags.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/cell_facts.h"
#include "timing/propagation/propagation_settings.h"

namespace {

// The arrivals of each launch edge at a pin both edges reach, [edge][0 rise, 1 fall], worked out
// once per pass; none() where an edge does not reach the pin.
using edge_arrivals = std::array<std::array<double, 2>, 2>;
struct edge_check_record {
  bool kept[2] = {false, false};  // rise, fall
  double required[2] = {0.0, 0.0};
  double arrival[2] = {0.0, 0.0};
};
struct edge_memo {
  std::unordered_map<hashref, edge_arrivals, hashref_hash> pins;
  std::unordered_map<hashref, edge_check_record, hashref_hash> checks;
  int corner = 0;
};
edge_memo memos[2];  // setup, hold
edge_memo& memo_of(const TimingTable& table) { return memos[table.longest() ? 0 : 1]; }

bool one_clock() { return clocksnum() == 1 && ICVactive != 1; }

// The edges of an input port's rise and fall: the falling edge when its delay was given from it.
void input_port_edges(const gatepin_sdc_record* sdc, int& rise, int& fall) {
  rise = sdc && sdc->rise_clock_falling_index >= 0 ? EDGE_FALLING : EDGE_RISING;
  fall = sdc && sdc->fall_clock_falling_index >= 0 ? EDGE_FALLING : EDGE_RISING;
}

uint8_t edge_bit(int edge) { return edge == EDGE_FALLING ? EDGES_FALLING : EDGES_RISING; }

bool is_clock_source(hashref g) {
  for (const clocksarray_record& c : clocksarray)
    if (c.source == g) return true;
  return false;
}

// The edge a sequential output launches on: that of its clock pin's active transition, the one
// its arrival came from (the clock walk records the clock pin as the output's predecessor).
// `edge_of(pin, rise)`: clock_edge_of of the clock pin.
template <class EdgeOf>
int sequential_launch_edge_by(const TimingTable& table, hashref q, EdgeOf&& edge_of) {
  const delaygatepinhash_record& r = table[q];
  const hashref clockpin = r.previous_rise_gatepin;
  if (clockpin.none() || !table.in_range(clockpin)) return EDGE_RISING;
  const int flag = table[clockpin].constraint_flag;
  if (flag != -31 && flag != -30) return EDGE_RISING;  // a latch passing its data on
  return edge_of(clockpin, !r.rise_from_fall);
}
int sequential_launch_edge(const TimingTable& table, hashref q, int step) {
  return sequential_launch_edge_by(table, q, [&](hashref pin, bool rise) { return clock_edge_of(table, pin, rise, step); });
}

class EdgeMarks {
 public:
  EdgeMarks(TimingTable& table, int step, int corner)
      : table_(table), step_(step), corner_(corner), d_(design[step]), cells_(corner) {}

  // The start points and their edges; true when any is the falling edge or any flip-flop
  // captures on it.
  bool seed() {
    bool falling = false;
    for_each_top_input_gatepin(step_, [&](size_t, hashref g, bool found) {
      if (!found || !table_.in_range(g)) return true;
      const delaygatepinhash_record& r = table_[g];
      if (r.constraint_flag < 0) return true;
      int rise, fall;
      input_port_edges(table_.sdc(g, r), rise, fall);
      falling = falling || rise == EDGE_FALLING || fall == EDGE_FALLING;
      start(g, uint8_t(edge_bit(rise) | edge_bit(fall)));
      return true;
    });
    for (const unconnectedmoduleports_record& u : unconnectedmoduleports[step_])
      if (table_.in_range(u.gatepin)) start(u.gatepin, EDGES_RISING);
    // A flip-flop's data pin that the clock reaches: each transition from the edge it came from.
    for (const clock_data_input& c : table_.clock_data_inputs) {
      if (!table_.in_range(c.pin) || table_[c.pin].constraint_flag < 0) continue;
      const int rise = clock_edge_of(table_, c.pin, true, step_), fall = clock_edge_of(table_, c.pin, false, step_);
      falling = falling || rise == EDGE_FALLING || fall == EDGE_FALLING;
      start(c.pin, uint8_t(edge_bit(rise) | edge_bit(fall)));
    }
    // A flip-flop's clock pin is walked back to the clock source for its check and again for
    // its outputs' launch, mostly for the same transition: the last walk's answer is kept (the
    // marks change nothing the walk reads).
    hashref lastpin;
    bool lastrise = false;
    int lastedge = EDGE_RISING;
    auto edge_of = [&](hashref pin, bool rise) {
      if (lastpin.none() || pin != lastpin || rise != lastrise) {
        lastedge = clock_edge_of(table_, pin, rise, step_);
        lastpin = pin;
        lastrise = rise;
      }
      return lastedge;
    };
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      const cell_facts& cell = cells_.get(sl.rec.libcell);
      if (!cell.sequential()) return;
      // The clock pin's transition the cell's checks name, and the clock edge it comes from.
      for (const int i : cell.inputs) {
        hashref g;
        if (falling || !component_pin_gatepin(c, i, g, step_) || !table_.in_range(g)) continue;
        const int flag = table_[g].constraint_flag;
        if (flag != -31 && flag != -30) continue;
        const int checked = checked_transition(sl.rec.libcell, cell);
        falling = checked >= 0 && edge_of(g, checked == 1) == EDGE_FALLING;
      }
      for (const int o : cell.outputs) {
        hashref g;
        if (!component_pin_gatepin(c, o, g, step_) || !table_.in_range(g)) continue;
        const int edge = sequential_launch_edge_by(table_, g, edge_of);
        falling = falling || edge == EDGE_FALLING;
        start(g, edge_bit(edge));
      }
    });
    return falling;
  }

  // Marks the start points and carries their edges to the pins they reach.
  void spread() {
    for (const auto& s : starts_) {
      if (table_[s.first].constraint_flag < 0) continue;
      grow(s.first, s.second);
      work_.push_back(s.first);
    }
    walk();
  }

  // The launch edges carried from the start points to the pins they reach: a pin's edges only
  // grow, so that each pin is handed on at most twice.
  void walk() {
    while (!work_.empty()) {
      const hashref dp = work_.back();
      work_.pop_back();
      const uint8_t edges = table_[dp].launch_edges;
      const gatepinflatconns_record* fanout = nullptr;
      get_gatepin_successors(dp.bucket, dp.slot, fanout, step_);
      const size_t n = fanout ? fanout->gatepins.size() : 0;
      for (size_t k = 0; k < n; ++k) {
        const hashref r = flatconns_gatepin(*fanout, k, step_);
        if (r.none() || !table_.in_range(r) || !grow(r, edges)) continue;
        const int libpin = fanout->libpins[k];
        if (libpin < 0) continue;
        const hashref c = fanout->gatepins[k];
        const cell_facts& cell = cells_.get(d_.components[c].libcell);
        if (cell.sequential()) continue;
        for (const int o : cell.outputs) {
          hashref g;
          if (component_pin_gatepin(c, o, g, step_) && table_.in_range(g) && grow(g, edges)) work_.push_back(g);
        }
      }
    }
  }

  void clear() {
    d_.gatepins.for_each([&](hashref g, const auto&) {
      if (table_.in_range(g)) table_[g].launch_edges = 0;
    });
  }

 private:
  void start(hashref g, uint8_t edges) { starts_.emplace_back(g, edges); }
  // The clock transition the checks of a sequential cell's inputs are related to: 1 rise, 0 fall,
  // -1 none.
  int checked_transition(hashref libcell, const cell_facts& cell) {
    const auto found = checked_.find(libcell);
    if (found != checked_.end()) return found->second;
    int checked = -1;
    for (const int i : cell.inputs) {
      const timinghash_pin_record* tp = timing_pin(libcell.bucket, libcell.slot, corner_, i);
      for (int k = 0; tp && checked < 0 && k < tp->containercount(); ++k) {
        const int type = tp->containers[size_t(k)].timingtype;
        // Hold, setup, recovery and removal on the clock's rise; the same on its fall.
        if (type == 104 || type == 106 || type == 108 || type == 112) checked = 1;
        if (type == 105 || type == 107 || type == 109 || type == 113) checked = 0;
      }
    }
    checked_.emplace(libcell, checked);
    return checked;
  }

  // Adds edges to a data pin's; false when it had them all (or is a clock-network pin).
  bool grow(hashref g, uint8_t edges) {
    delaygatepinhash_record& r = table_[g];
    if (r.constraint_flag < 0 || (r.launch_edges | edges) == r.launch_edges) return false;
    r.launch_edges = uint8_t(r.launch_edges | edges) & 3;
    return true;
  }

  TimingTable& table_;
  int step_;
  int corner_;
  const DesignStep& d_;
  cell_facts_cache cells_;
  std::unordered_map<hashref, int, hashref_hash> checked_;  // checked_transition by library cell
  std::vector<std::pair<hashref, uint8_t>> starts_;
  std::vector<hashref> work_;
};

// Works out the arrivals of each launch edge at a pin, as the propagation combined them: a
// receiver from its driver and wire delay, a cell output from its inputs and arc delays. A pin
// whose arrivals the walk does not reproduce (timing this walk does not model) gives each edge
// the pin's own worse arrival: on the safe side.
class EdgeArrivals {
 public:
  EdgeArrivals(TimingTable& table, int step) : table_(table), step_(step), memo_(memo_of(table)) {}

  edge_arrivals of(hashref g, int depth = 0) {
    const delaygatepinhash_record& r = table_[g];
    const double none = table_.none();
    edge_arrivals a{{{none, none}, {none, none}}};
    if (r.constraint_flag < 0) {
      // The clock network (the clock used as data): each transition comes from one edge.
      a[size_t(clock_edge_of(table_, g, true, step_))][0] = r.rise_arrival;
      a[size_t(clock_edge_of(table_, g, false, step_))][1] = r.fall_arrival;
      return a;
    }
    const uint8_t edges = r.launch_edges ? r.launch_edges : EDGES_RISING;
    if (edges != (EDGES_RISING | EDGES_FALLING) || toplevel_port_direction(g, step_) == PORT_INPUT) {
      int rise = edges == EDGES_FALLING ? EDGE_FALLING : EDGE_RISING, fall = rise;
      if (toplevel_port_direction(g, step_) == PORT_INPUT) input_port_edges(table_.sdc(g, r), rise, fall);
      a[size_t(rise)][0] = r.rise_arrival;
      a[size_t(fall)][1] = r.fall_arrival;
      return a;
    }
    const auto found = memo_.pins.find(g);
    if (found != memo_.pins.end()) return found->second;
    edge_arrivals w = stored(r);
    if (depth < 20000 && compute(g, r, depth, a) && agrees(r, a)) w = a;
    memo_.pins.emplace(g, w);
    return w;
  }

 private:
  // Each edge at the pin's own arrivals.
  static edge_arrivals stored(const delaygatepinhash_record& r) {
    return edge_arrivals{{{r.rise_arrival, r.fall_arrival}, {r.rise_arrival, r.fall_arrival}}};
  }

  // The worse of the two edges' arrivals is the pin's own.
  bool agrees(const delaygatepinhash_record& r, const edge_arrivals& a) const {
    const double tolerance = 1e-9;
    const double own[2] = {r.rise_arrival, r.fall_arrival};
    for (size_t t = 0; t < 2; ++t) {
      const bool l0 = a[0][t] != table_.none(), l1 = a[1][t] != table_.none();
      if (!l0 && !l1) return false;
      const double worse = !l0 ? a[1][t] : !l1 ? a[0][t] : table_.longest() ? std::max(a[0][t], a[1][t])
                                                                             : std::min(a[0][t], a[1][t]);
      if (std::fabs(worse - own[t]) > tolerance * std::max(1.0, std::fabs(own[t]))) return false;
    }
    return true;
  }

  // Setup keeps the larger, hold the smaller of two arrivals; hold ignores arrivals of 0.
  void keep(double& at, double cand) const {
    if (at == table_.none()) {
      at = cand;
    } else if (table_.longest() ? cand > at : (cand > 0.0 && cand < at)) {
      at = cand;
    }
  }

  void uncertainty(hashref g, const delaygatepinhash_record& r, edge_arrivals& a) const {
    const gatepin_sdc_record* sdc = table_.sdc(g, r);
    if (!sdc) return;
    const double sign = table_.longest() ? 1.0 : -1.0;
    const double u[2] = {sdc->rise_uncertainty, sdc->fall_uncertainty};
    for (auto& edge : a)
      for (size_t t = 0; t < 2; ++t)
        if (edge[t] != table_.none()) edge[t] *= 1.0 + sign * u[t];
  }

  bool compute(hashref g, const delaygatepinhash_record& r, int depth, edge_arrivals& a) {
    hashref cell, component;
    const int libpin = get_gatepin_libindices(g, cell, step_);
    const libcell_record* lc = libpin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
    const bool receiver = !lc || lc->pins[size_t(libpin)].direction == LIBPIN_INPUT;
    if (receiver) {
      const hashref driver = r.previous_rise_gatepin;
      if (driver.none() || !table_.in_range(driver)) return false;
      const edge_arrivals from = of(driver, depth + 1);
      const double wire[2] = {get_gatepin_arcdelay(table_, g, 0, 1), get_gatepin_arcdelay(table_, g, 0, 0)};
      for (size_t e = 0; e < 2; ++e)
        for (size_t t = 0; t < 2; ++t)
          if (from[e][t] != table_.none()) a[e][t] = from[e][t] + wire[t];
      uncertainty(g, r, a);
      return true;
    }
    if (lc->pins[size_t(libpin)].direction != LIBPIN_OUTPUT || get_component_from_gatepin(g, component, step_) != 1)
      return false;
    const timinghash_pin_record* pinrec = timing_pin(cell.bucket, cell.slot, memo_.corner, libpin);
    if (!pinrec) return false;
    const componentderatehash_record derate =
        get_gatepin_derates(table_.longest() ? componentderatehashlongest : componentderatehashshortest, g, step_);
    const double scale[2] = {derate.risedelay, derate.falldelay};
    const int containers = pinrec->containercount();
    if (get_gatepin_arcdelays_count(table_, g) < containers) return false;
    for (int k = 0; k < containers; ++k) {
      const timinghash_arccontainer_record& c = pinrec->containers[size_t(k)];
      if (c.timingtype != TIMINGTYPE_COMBINATIONAL) return false;
      hashref qg;
      if (!component_pin_gatepin(component, c.relatedpin, qg, step_) || !table_.in_range(qg)) continue;
      const delaygatepinhash_record& Q = table_[qg];
      if (Q.previous_rise_gatepin.none() || Q.constant_value != 'x') continue;
      // The annotation left out the input edges that carry no constrained data (those a false
      // path starts on or passes): counted here, they give no edge the pin's arrival back, and
      // the check falls back to the pin's worse arrival for both edges.
      const int q = forward_flag(table_, qg, Q);
      const edge_arrivals in = of(qg, depth + 1);
      const int sense = arc_sense_under_constants(table_, c, component, cell, libpin, step_);
      if (sense == ARC_SENSE_NONE) continue;
      double sir = 0.0, sif = 0.0;
      const arc_selection sel = select_arc(c, 0.0, 0.0, 0.0, sir, sif);
      // A non-unate arc stores the worse of its two input edges' delays; each edge's arrival
      // takes the delay of its own input edge, as the annotation combined them.
      const double stored[2] = {get_gatepin_arcdelay(table_, g, k, 1), get_gatepin_arcdelay(table_, g, k, 0)};
      double halves[2][2] = {{stored[0], stored[1]}, {stored[0], stored[1]}};  // [same, opposite][t]
      if (sel.both) non_unate_arc_delays(table_, g, k, memo_.corner, step_, halves[0], halves[1]);
      for (size_t t = 0; t < 2; ++t) {
        const size_t same = t, opposite = 1 - t;
        const bool swapped = t == 0 ? sel.x : sel.y;
        for (size_t e = 0; e < 2; ++e) {
          const size_t from[2] = {swapped ? opposite : same, swapped ? same : opposite};
          // A non-unate arc the constants left one sense passes one input edge, as annotated.
          const auto [first, last] = passed_halves(sel.both, sense);
          for (int i = first; i < last; ++i) {
            if (!has_constrained_bit(q, from[i] == 0 ? 1 : 2)) continue;
            const double at = in[e][from[i]];
            if (at != table_.none()) keep(a[e][t], (halves[i][t] + at) * scale[t]);
          }
        }
      }
    }
    uncertainty(g, r, a);
    return true;
  }

  TimingTable& table_;
  int step_;
  edge_memo& memo_;
};

}  // namespace

int clock_edge_of(const TimingTable& table, hashref pin, bool rise, int step) {
  (void)step;
  for (size_t guard = 0; guard < 1000000 && !pin.none() && table.in_range(pin); ++guard) {
    if (is_clock_source(pin)) break;
    const delaygatepinhash_record& r = table[pin];
    const hashref previous = rise ? r.previous_rise_gatepin : r.previous_fall_gatepin;
    if (previous.none() || previous == pin) break;
    if (rise ? r.rise_from_fall : r.fall_from_rise) rise = !rise;
    pin = previous;
  }
  return rise ? EDGE_RISING : EDGE_FALLING;
}

void mark_launch_edges(TimingTable& table, int step, int corner, bool full) {
  edge_memo& memo = memo_of(table);
  memo.pins.clear();
  // The port checks of the pass, which ran before it, stay.
  if (full)
    for (auto c = memo.checks.begin(); c != memo.checks.end();)
      c = toplevel_port_direction(c->first, step) == PORT_OUTPUT ? std::next(c) : memo.checks.erase(c);
  memo.corner = corner;
  const bool was = table.falling_edges;
  table.falling_edges = false;
  if (!one_clock() || !table.at_step(step)) return;
  EdgeMarks marks(table, step, corner);
  if (was) marks.clear();
  if (!marks.seed()) return;
  marks.spread();
  table.falling_edges = true;
}

int start_launch_edge(const TimingTable& table, hashref start, bool rise, int step) {
  if (!one_clock() || !table.in_range(start)) return EDGE_RISING;
  const delaygatepinhash_record& r = table[start];
  if (toplevel_port_direction(start, step) == PORT_INPUT && !is_clock_source(start)) {
    int risen, fallen;
    input_port_edges(table.sdc(start, r), risen, fallen);
    return rise ? risen : fallen;
  }
  if (r.constraint_flag < 0) return clock_edge_of(table, start, rise, step);
  if (!r.previous_rise_gatepin.none() && table.in_range(r.previous_rise_gatepin)) {
    const int flag = table[r.previous_rise_gatepin].constraint_flag;
    if (flag == -31 || flag == -30) return sequential_launch_edge(table, start, step);
  }
  const uint8_t edges = launch_edges_of(table, start);
  return edges == EDGES_FALLING ? EDGE_FALLING : EDGE_RISING;
}

int clock_pair_launch_edge(const TimingTable& table, hashref pin, bool rise, int step) {
  for (size_t guard = 0; guard < 1000000 && !pin.none() && table.in_range(pin); ++guard) {
    if (!table.clock_gate_data_edges.empty()) {
      // Data through a gate of the clock network, whose records hold the clock's timing.
      const auto found = table.clock_gate_data_edges.find(pin);
      if (found != table.clock_gate_data_edges.end() &&
          (found->second & (rise ? DATA_EDGE_RISE_KNOWN : DATA_EDGE_FALL_KNOWN)))
        return data_launch_edge(found->second, rise);
    }
    const delaygatepinhash_record& r = table[pin];
    if (toplevel_port_direction(pin, step) == PORT_INPUT && !is_clock_source(pin)) {
      int risen, fallen;
      input_port_edges(table.sdc(pin, r), risen, fallen);
      return rise ? risen : fallen;
    }
    if (r.constraint_flag < 0) return clock_edge_of(table, pin, rise, step);
    const hashref previous = rise ? r.previous_rise_gatepin : r.previous_fall_gatepin;
    if (previous.none() || previous == pin || !table.in_range(previous)) break;
    const int flag = table[previous].constraint_flag;
    // A sequential output: the clock pin's transition its arrival came from.
    if (flag == -31 || flag == -30)
      return clock_edge_of(table, previous, rise ? !r.rise_from_fall : bool(r.fall_from_rise), step);
    if (rise ? r.rise_from_fall : r.fall_from_rise) rise = !rise;
    pin = previous;
  }
  return EDGE_RISING;
}

namespace {
// The clock-domain records find the edge of a pin's one launch clock through this walk.
const bool arrival_edge_set = (clock_domain_arrival_edge = clock_pair_launch_edge, true);
}  // namespace

uint8_t launch_edges_of(const TimingTable& table, hashref pin) {
  if (!table.falling_edges || !table.in_range(pin)) return EDGES_RISING;
  const uint8_t edges = table[pin].launch_edges;
  return edges ? edges : EDGES_RISING;
}

double clock_edge_time(int edge, double period) {
  if (clocksarray.empty()) return edge == EDGE_FALLING ? 0.5 * period : 0.0;
  const clock_waveform_record& w = clocksarray[0].waveform;
  if (edge == EDGE_FALLING) return w.falling.empty() ? 0.5 * period : w.falling[0];
  return w.rising.empty() ? 0.0 : w.rising[0];
}

bool outputs_required_from_falling_edge(const TimingTable& table, int step) {
  if (!one_clock() || !table.at_step(step)) return false;
  // The walk stops at the first such output.
  return !for_each_top_port_gatepin(step, PORT_OUTPUT, [&](size_t, hashref g, bool found) {
    return !found || (output_capture_edge(table, g, true) == EDGE_RISING &&
                      output_capture_edge(table, g, false) == EDGE_RISING);
  });
}

int output_capture_edge(const TimingTable& table, hashref port, bool rise) {
  if (!one_clock() || !table.in_range(port)) return EDGE_RISING;
  const gatepin_sdc_record* sdc = table.sdc(port);
  if (!sdc) return EDGE_RISING;
  return (rise ? sdc->rise_clock_falling_index : sdc->fall_clock_falling_index) >= 0 ? EDGE_FALLING : EDGE_RISING;
}

double capture_shift(bool longest, int launch, int capture, double period) {
  double setup = period;
  if (launch != capture && one_clock() && period > 0.0) {
    const double from = clock_edge_time(launch, period);
    const double to = clock_edge_time(capture, period);
    // The first capture edge strictly after the launch edge.
    setup = (std::floor((from - to) / period) + 1.0) * period;
  }
  return longest ? setup : setup - period;
}

double edge_check_slack(TimingTable& table, hashref pin, bool rise, int capture, double period, double base,
                        double offset, int step, double& required) {
  const bool longest = table.longest();
  const uint8_t launches = launch_edges_of(table, pin);
  const bool both = launches == (EDGES_RISING | EDGES_FALLING);
  const delaygatepinhash_record& r = table[pin];
  edge_arrivals a{};
  if (both) a = EdgeArrivals(table, step).of(pin);
  double s = DBL_MAX, sr = 0.0, sa = 0.0;
  required = table.none();
  for (const int launch : {EDGE_RISING, EDGE_FALLING}) {
    if (!(launches & edge_bit(launch))) continue;
    const double at = both ? a[size_t(launch)][rise ? 0 : 1] : rise ? r.rise_arrival : r.fall_arrival;
    if (both && at == table.none()) continue;  // that edge does not reach the pin
    const double R = base + capture_shift(longest, launch, capture, period) + offset;
    required = longest ? std::min(required, R) : std::max(required, R);
    const double here = longest ? R - at : at - R;
    if (here < s) s = here, sr = R, sa = at;
  }
  if (both && s != DBL_MAX) {
    edge_check_record& c = memo_of(table).checks[pin];
    const size_t t = rise ? 0 : 1;
    c.kept[t] = true;
    c.required[t] = sr;
    c.arrival[t] = sa;
  }
  return s;
}

bool edge_check(const TimingTable& table, hashref pin, bool rise, double& required, double& arrival) {
  if (!table.falling_edges || launch_edges_of(table, pin) != (EDGES_RISING | EDGES_FALLING)) return false;
  const edge_memo& memo = memo_of(table);
  const auto found = memo.checks.find(pin);
  const size_t t = rise ? 0 : 1;
  if (found == memo.checks.end() || !found->second.kept[t]) return false;
  required = found->second.required[t];
  arrival = found->second.arrival[t];
  return true;
}
