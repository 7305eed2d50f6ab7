#include "timing/latches/latch_departures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/interpolation.h"
#include "timing/delay/nldm_delay.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/latches/latch_graph.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"
#include "timing/required/sequential_pins.h"

uint8_t latchdataoverruncheck = 0;

namespace {

const KeyName& component_name(hashref c, int step) { return design[step].components.name(c); }

const bool hooked = (latch_departures_of_output = latch_output_departures, true);

// Worst cell_rise / cell_fall delays from one input library pin to the output gatepin q.
// `enable`: the input is the latch enable (slews by latch type), else the data input (slews by
// the arc's unateness).
void latch_arc_delay(hashref q, int corner, int pin, bool enable, double& rise, double& fall, int step) {
  rise = fall = 0.0;
  const TimingTable& setup = delaylongestgatepinhash;
  if (!setup.exists() || !setup.in_range(q)) return;
  const driver_load_record& Q = setup.loads(q);
  double riseload = Q.rise_load, fallload = Q.fall_load;
  if (riseload == 0.0 && fallload == 0.0) riseload = fallload = Q.total_load;
  hashref cell;
  const int qpin = get_gatepin_libindices(q, cell, step);
  if (qpin < 0) return;
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  const auto& cellname = get_libcell_name(cell.bucket, cell.slot);
  if (!t || t->seqgroup.type == SEQ_NONE) {
    print_error("ERROR: Cell %s is NOT Sequential!\n", cellname.c_str());
    return;
  }
  if (t->seqgroup.type != SEQ_LATCH) {
    print_error("ERROR: Cell %s is NOT Latch!\n", cellname.c_str());
    return;
  }
  const std::string* attr = latch_group_attribute(cell, enable ? SEQATTR_CLOCKED_ON : SEQATTR_DATA_IN);
  const int inpin = attr ? libcell_pin_index(cell, *attr, LIBPIN_INPUT) : -1;
  if (inpin < 0) {
    print_error(enable ? "ERROR: Latch Enable Pin %s NOT Found!\n" : "ERROR: Latch Data Pin %s NOT Found!\n",
                attr ? attr->c_str() : "");
    return;
  }
  const auto& qname = design[step].gatepins.name(q);
  const size_t cut = qname.rfind('/');
  const std::string inname = (cut == std::string::npos ? std::string() : qname.substr(0, cut + 1)) + *attr;
  hashref in;
  if (!find_gatepin_by_name(inname, in, step)) {
    print_error("ERROR: Pin %s not found on gatepinhash\n", inname.c_str());
    return;
  }
  const double sr = setup[in].rise_transition, sf = setup[in].fall_transition;
  const int type = enable ? get_latch_type(cell.bucket, cell.slot, uint8_t(corner), pin) : -1;
  const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, corner, qpin);
  for (int k = 0; tp && k < tp->containercount(); ++k) {
    const timinghash_arccontainer_record& c = tp->containers[size_t(k)];
    if (c.relatedpin != inpin) continue;
    double slewrise, slewfall;
    if (enable) {
      if (type != 0 && type != 1) continue;
      slewrise = slewfall = type == 1 ? sr : sf;
    } else if (c.timingsense == TSENSE_POSITIVE) {
      slewrise = sr, slewfall = sf;
    } else if (c.timingsense == TSENSE_NEGATIVE) {
      slewrise = sf, slewfall = sr;
    } else {
      continue;
    }
    for (int a = 0; a < c.arccount() && a < int(c.arcnames.size()); ++a) {
      if (c.arcnames[size_t(a)] == "cell_rise")
        rise = std::max(rise, get_LUT_delay(cell.bucket, cell.slot, uint8_t(corner), qpin, k, a, slewrise, riseload));
      else if (c.arcnames[size_t(a)] == "cell_fall")
        fall = std::max(fall, get_LUT_delay(cell.bucket, cell.slot, uint8_t(corner), qpin, k, a, slewfall, fallload));
    }
  }
}

// One edge of the departure update. false after a data overrun.
struct departure_side {
  double arrival, datadelay, enabledelay, dataslew, enableslew;
  double* transition;  // Q's slew of this edge in the setup table
  double* propagated;
  hashref* previous;
  double* departure;
};

bool depart(const departure_side& s, double e, double ce, hashref d, hashref en, const latch_record& l, int step) {
  if (e < s.arrival && s.arrival < ce) {
    if (*s.previous == d) {
      if (s.dataslew > *s.propagated) *s.transition = *s.propagated = s.dataslew;
    } else {
      *s.transition = *s.propagated = s.dataslew;
      *s.previous = d;
    }
    *s.departure = s.arrival + s.datadelay;
    return true;
  }
  if (latchdataoverruncheck == 1 && ce < s.arrival) {
    print_error("ERROR: Data Error (Data Overrun) at Latch %s!\n", component_name(l.component, step).c_str());
    return false;
  }
  *s.transition = *s.propagated = s.enableslew;
  *s.previous = en;
  *s.departure = e + s.enabledelay;
  return true;
}

bool is_launch_pin(hashref g, int step) {
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0) return false;
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  if (!t || t->celltype != CELLTYPE_SEQUENTIAL) return false;
  const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, 0, pin);
  if (!tp) return false;
  for (const timinghash_arccontainer_record& c : tp->containers)
    if (c.timingtype == TIMINGTYPE_RISING_EDGE || c.timingtype == TIMINGTYPE_FALLING_EDGE) return true;
  return false;
}

}  // namespace

bool latch_output_departures(hashref g, int step, double& rise, double& fall) {
  if (!latchgraph_exists() || !latchlookup.exists()) return false;
  hashref component;
  if (get_component_from_gatepin(g, component, step) != 1) return false;
  hashref l;
  if (get_latchhash_indices(component_name(component, step), l, step) != 1) return false;
  // Only the latch's own outputs list the latch among the latches reaching them with no
  // combinational logic in between; the component test above already settles that g is one.
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  if (pin < 0 || !lc || lc->pins[size_t(pin)].direction != LIBPIN_OUTPUT) return false;
  const latch_record* r = latch_at(l);
  rise = r->latest_departure_rise_time;
  fall = r->latest_departure_fall_time;
  return true;
}

void get_latch_data_in_to_output_arc_delay(hashref q, int corner, int pin, double& rise, double& fall, int step) {
  latch_arc_delay(q, corner, pin, false, rise, fall, step);
}
void get_latch_enable_to_output_arc_delay(hashref q, int corner, int pin, double& rise, double& fall, int step) {
  latch_arc_delay(q, corner, pin, true, rise, fall, step);
}

int update_latch_latest_departure_time_propagate_slews_ICV(uint64_t bucket, int slot, int corner, int step) {
  if (!latchgraph_exists()) return -1;
  latch_record* l = latch_at(bucket, slot);
  if (!l) {
    print_error("ERROR: Latch NOT Found!\n");
    return -1;
  }
  TimingTable& setup = delaylongestgatepinhash;
  if (!setup.at_step(step)) {
    print_error("ERROR: Delay Information NOT Found!\n");
    return -1;
  }
  const latch_pins p = resolve_latch_pins(l->component, step);
  if (!p.hasq) {
    // Nothing leaves a floating latch output: the latch is skipped.
    print_warning("WARNING: Cannot Find Latch Output Gatepin %s, Floating Output?\n", p.qname.c_str());
    return 0;
  }
  if (!p.hasd) {
    print_error("ERROR: Cannot Identify Latch Data In Gatepin %s!\n", p.dname.c_str());
    return -1;
  }
  if (!p.hasen) {
    print_error("ERROR: Cannot Identify Latch Enable Gatepin %s!\n", p.enname.c_str());
    return -1;
  }
  delaygatepinhash_record& D = setup[p.D];
  D.rise_transition = l->incoming_rise_transition;
  D.fall_transition = l->incoming_fall_transition;
  const int outpin = p.outpin < 0 ? 0 : p.outpin;
  double dr = 0, df = 0, er = 0, ef = 0, sdr = 0, sdf = 0, ser = 0, sef = 0;
  get_latch_data_in_to_output_arc_delay(p.Q, corner, outpin, dr, df, step);
  get_latch_enable_to_output_arc_delay(p.Q, corner, outpin, er, ef, step);
  get_input_to_output_gatepin_slew(p.D, p.Q, sdr, sdf, corner, step);
  get_input_to_output_gatepin_slew(p.EN, p.Q, ser, sef, corner, step);
  if (clocksnum() < 2) {
    print_error("ERROR: No Clocks Found!\n");
    return -1;
  }
  double ce = 0.0;
  const gatepinclockdomainhash_record* cd = gatepinclockdomainhash.exists() ? get_gatepin_clockdomains(p.EN) : nullptr;
  if (cd && cd->launchcount() > 0) {
    const int clock = cd->launchclocks[0];
    const int type = get_latch_type(p.cell.bucket, p.cell.slot, uint8_t(corner), outpin);
    if (clock < 0 || uint64_t(clock) >= clocksnum() || (type != 0 && type != 1)) return 0;
    const clock_waveform_record& w = clocksarray[size_t(clock)].waveform;
    const std::vector<double>& edges = type == 1 ? w.falling : w.rising;
    ce = edges.empty() ? 0.0 : edges[0];
  }
  delaygatepinhash_record& Q = setup[p.Q];
  const double e = l->enabling_clock_edge;
  const departure_side rise{l->latest_arrival_rise_time, dr, er, sdr, ser, &Q.rise_transition,
                            &l->propagated_rise_transition, &l->previous_rise_gatepin, &l->latest_departure_rise_time};
  const departure_side fall{l->latest_arrival_fall_time, df, ef, sdf, sef, &Q.fall_transition,
                            &l->propagated_fall_transition, &l->previous_fall_gatepin, &l->latest_departure_fall_time};
  if (!depart(rise, e, ce, p.D, p.EN, *l, step) || !depart(fall, e, ce, p.D, p.EN, *l, step)) {
    l->data_error_flag = '1';
    return -2;
  }
  return 0;
}

int latch_to_latch_longest_path_unateness(hashref g, int start, int& launch, int step) {
  if (g.bucket == 0) return -1;
  const TimingTable& setup = delaylongestgatepinhash;
  const auto& gatepins = design[step].gatepins;
  if (!setup.exists() || !gatepins.valid(g)) return -1;
  print_divider_line();
  printf("Dumping Longest Path to Gatepin %s (unateness checking)\n", gatepins.name(g).c_str());
  int edge = start;
  if (edge != 0 && edge != 1) {
    const delaygatepinhash_record& r = setup[g];
    edge = r.fall_RAT - r.fall_arrival > r.rise_RAT - r.rise_arrival ? 1 : 0;
  }
  struct point {
    hashref pin;
    int edge;
  };
  std::vector<point> path;
  int found = -1;
  hashref at = g;
  // The previous links of a cyclic circuit can loop: no path is longer than the gatepin count.
  const uint64_t limit = gatepins.count() + 1;
  while (at.bucket != 0 && gatepins.valid(at) && path.size() <= limit) {
    path.push_back({at, edge});
    if (is_launch_pin(at, step) && at != g) {
      found = edge;
      break;
    }
    const delaygatepinhash_record& r = setup[at];
    // The predecessor on the worst arrival of this edge, and the edge there.
    hashref next;
    int nextedge;
    if (edge == 1) {
      next = r.previous_rise_gatepin;
      nextedge = r.rise_from_fall ? 0 : 1;
    } else {
      next = r.previous_fall_gatepin;
      nextedge = r.fall_from_rise ? 1 : 0;
    }
    if (next == at) break;
    at = next;
    edge = nextedge;
  }
  for (size_t k = path.size(); k-- > 0;) {
    const point& pt = path[k];
    const delaygatepinhash_record& r = setup[pt.pin];
    const driver_load_record& loads = setup.loads(pt.pin);
    double load = pt.edge == 1 ? loads.rise_load : loads.fall_load;
    if (load <= 0.0) load = loads.total_load;
    const double wire = lowestmetalh != 0 ? get_net_BB_capacitance(lowestmetalh, lowestmetald, loads.net_hpwl) : 0.0;
    printf(pt.edge == 1 ? "%lu: %s (Delay = %.7lf r) (r: %.7lf, f: %.7lf) (Load: %lf) (Wireload: %lf)\n"
                        : "%lu: %s (Delay = %.7lf f) (r: %.7lf, f: %.7lf) (Load: %lf) (Wireload: %lf)\n",
           (unsigned long)(path.size() - k), gatepins.name(pt.pin).c_str(),
           pt.edge == 1 ? r.rise_arrival : r.fall_arrival, r.rise_transition, r.fall_transition, load, wire);
  }
  if (found >= 0) launch = found;
  return found;
}

int update_latch_latest_arrival_time_fast_ICV(const std::vector<hashref>& launching, int, int step) {
  const TimingTable& setup = delaylongestgatepinhash;
  if (!latchgraph_exists() || !setup.exists()) return -1;
  for (const hashref lh : launching) {
    latch_record* L = latch_at(lh);
    if (!L) continue;
    for (const hashref conn : L->successor_connections) {
      const std::string name = connection_component_name(conn, step);
      hashref kh;
      if (get_latchhash_indices(name, kh, step) != 1) {
        print_error("ERROR: Cannot Find Latch %s.\n", name.c_str());
        return -1;
      }
      latch_record* K = latch_at(kh);
      const hashref cell = component_cell(K->component, step);
      const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
      if (!t || t->seqgroup.type == SEQ_NONE) {
        print_warning("ERROR: Cell %s is NOT Sequential!\n", get_libcell_name(cell.bucket, cell.slot).c_str());
        return -1;
      }
      const latch_pins p = resolve_latch_pins(K->component, step);
      if (!p.hasd) {
        print_warning("WARNING: Cannot Find Latch Input Gatepin %s\n", p.dname.c_str());
        return -1;
      }
      // A connection through the enable pin carries no data into the capturing latch.
      if (conn != p.D) continue;
      const delaygatepinhash_record& D = setup[p.D];
      // Without a launch pin on the walk the path is taken as launched by the same edge.
      int gr = 1, gf = 0;
      latch_to_latch_longest_path_unateness(p.D, 1, gr, step);
      latch_to_latch_longest_path_unateness(p.D, 0, gf, step);
      const double maxrise = D.rise_arrival - (gr == 1 ? L->latest_departure_rise_time : L->latest_departure_fall_time);
      const double maxfall = D.fall_arrival - (gf == 1 ? L->latest_departure_rise_time : L->latest_departure_fall_time);
      K->latest_arrival_rise_time = std::max(K->latest_arrival_rise_time, D.rise_arrival);
      K->latest_arrival_fall_time = std::max(K->latest_arrival_fall_time, D.fall_arrival);
      K->incoming_rise_transition = std::max(K->incoming_rise_transition, D.rise_transition);
      K->incoming_fall_transition = std::max(K->incoming_fall_transition, D.fall_transition);
      insert_latch_connection_maximum_rise_delay(lh.bucket, lh.slot, p.D, step, maxrise);
      insert_latch_connection_maximum_fall_delay(lh.bucket, lh.slot, p.D, step, maxfall);
    }
  }
  return 0;
}
