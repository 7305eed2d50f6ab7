#include "timing/latches/latch_checks.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"
#include "timing/delay/interpolation.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/latch_command_helpers.h"
#include "timing/latches/latch_graph.h"
#include "timing/library/timing_library.h"
#include "timing/required/sequential_pins.h"

namespace {

const KeyName& component_name(hashref c, int step) { return design[step].components.name(c); }

// The first launch clock of a gatepin's clock domains, or -1.
int first_launch_clock(hashref g) {
  if (!gatepinclockdomainhash.exists() || g.bucket == 0) return -1;
  const gatepinclockdomainhash_record* cd = get_gatepin_clockdomains(g);
  return cd && cd->launchcount() > 0 ? cd->launchclocks[0] : -1;
}

bool valid_clock(int clock) { return clock >= 0 && uint64_t(clock) < clocksnum(); }

// The clock edge that closes a latch of this type before the next period: the first falling
// edge for a rising-edge enable, the first rising edge otherwise.
double base_closing_edge(int clock, int type) {
  const clock_waveform_record& w = clocksarray[size_t(clock)].waveform;
  const std::vector<double>& edges = type == 1 ? w.falling : w.rising;
  return edges.empty() ? 0.0 : edges[0];
}

}  // namespace

double latch_closing_edge(double c0, double period, double e, double ar, double af) {
  const bool late = (e < ar && c0 < ar && ar < c0 + period) || (e < af && c0 < af && af < c0 + period);
  return late ? c0 + period : c0;
}

int latch_clock_index(uint64_t bucket, int slot, int step) {
  const latch_record* l = latch_at(bucket, slot);
  if (!l) return -1;
  const latch_pins p = resolve_latch_pins(l->component, step);
  return p.hasen ? first_launch_clock(p.EN) : -1;
}

int latch_type_of(uint64_t bucket, int slot, int corner, int step) {
  const latch_record* l = latch_at(bucket, slot);
  if (!l) return -1;
  const hashref cell = component_cell(l->component, step);
  const int out = first_output_pin(cell);
  return get_latch_type(cell.bucket, cell.slot, uint8_t(corner), out < 0 ? 0 : out);
}

void get_latch_setup_time(uint64_t bucket, int slot, double& rise, double& fall, int step, int corner) {
  const latch_record* l = latch_at(bucket, slot);
  if (!l) {
    print_error("ERROR: Latch NOT Found!\n");
    return;
  }
  const latch_pins p = resolve_latch_pins(l->component, step);
  if (!is_latch_cell(p.cell)) return;
  if (!p.hasd) {
    print_warning("WARNING: Cannot Find Latch Input Gatepin %s\n", p.dname.c_str());
    return;
  }
  const std::string* dattr = latch_group_attribute(p.cell, SEQATTR_DATA_IN);
  const int dpin = dattr ? libcell_pin_index(p.cell, *dattr) : -1;
  if (dpin < 0) {
    print_warning("WARNING: Cannot Find Latch Input Gatepin %s, Libhash index\n", p.dname.c_str());
    return;
  }
  if (!p.hasen) {
    print_error("ERROR: Cannot Identify Latch Enable Gatepin %s!\n", p.enname.c_str());
    return;
  }
  const TimingTable& setup = delaylongestgatepinhash;
  const delaygatepinhash_record& D = setup[p.D];
  const delaygatepinhash_record& EN = setup[p.EN];
  const double dataslew =
      l->latest_arrival_rise_time > l->latest_arrival_fall_time ? D.rise_transition : D.fall_transition;
  const double clockslew = std::max(EN.rise_transition, EN.fall_transition);
  const std::string* enattr = latch_group_attribute(p.cell, SEQATTR_CLOCKED_ON);
  rise = fall = 0.0;
  int container = -1, arc = -1;
  find_tarc(p.cell.bucket, p.cell.slot, uint8_t(corner), dpin, "rise_constraint", TIMINGTYPE_SETUP_FALLING,
            enattr->c_str(), &container, &arc);
  if (container >= 0 && arc >= 0)
    rise = get_LUT_constraint(p.cell.bucket, p.cell.slot, uint8_t(corner), dpin, container, arc, clockslew, dataslew);
  find_tarc(p.cell.bucket, p.cell.slot, uint8_t(corner), dpin, "fall_constraint", TIMINGTYPE_SETUP_FALLING,
            enattr->c_str(), &container, &arc);
  if (container >= 0 && arc >= 0)
    fall = get_LUT_constraint(p.cell.bucket, p.cell.slot, uint8_t(corner), dpin, container, arc, clockslew, dataslew);
  const componentderatehash_record derate = get_component_derates(componentderatehashlongest, l->component, step);
  rise *= derate.riseconstraint;
  fall *= derate.fallconstraint;
}

void calculate_latch_RAT(uint64_t bucket, int slot, int type, int clock, double& riserat, double& fallrat, int step,
                         int corner) {
  const latch_record* l = latch_at(bucket, slot);
  if (!l) {
    print_error("ERROR: Latch NOT Found!\n");
    return;
  }
  if (!valid_clock(clock)) {
    print_error("ERROR: Unable to determine Clock for Latch %s!\n", component_name(l->component, step).c_str());
    return;
  }
  double rise = 0.0, fall = 0.0;
  get_latch_setup_time(bucket, slot, rise, fall, step, corner);
  const double period = clocksarray[size_t(clock)].period;
  printf("Clock Period: %lf\n", period);
  if (type != 0 && type != 1) {
    print_error("ERROR: Latch Type NOT Found!\n");
    return;
  }
  const double edge = latch_closing_edge(base_closing_edge(clock, type), period, l->enabling_clock_edge,
                                         l->latest_arrival_rise_time, l->latest_arrival_fall_time);
  printf("Latch Closing Edge: %lf\n\n", edge);
  printf("Setup rise constraint: %lf\n", rise);
  printf("Setup fall constraint: %lf\n", fall);
  riserat = edge - rise;
  fallrat = edge - fall;
}

int constraint_verification_ICV(int step, int corner) {
  if (!latchgraph_exists()) return -1;
  for (uint64_t b = 1; b <= latchhashsize; ++b) {
    for (size_t s = 0; s < latchhash[b].size(); ++s) {
      const latch_record& l = latchhash[b][s];
      if (!l.used()) continue;
      const auto& name = component_name(l.component, step);
      const int type = latch_type_of(b, int(s), corner, step);
      const latch_pins p = resolve_latch_pins(l.component, step);
      if (!p.hasen) {
        print_error("ERROR: Cannot Identify Latch Enable Gatepin %s!\n", p.enname.c_str());
        return -1;
      }
      if (clocksnum() < 2) {
        print_error("ERROR: No Clocks Found!\n");
        return -1;
      }
      const int clock = first_launch_clock(p.EN);
      if (l.data_error_flag == '1') print_error("ERROR: SETUP Constraint Violation (Data Error) at Latch %s!\n", name.c_str());
      // Without a clock or a known type there is no closing edge to check against.
      if (!valid_clock(clock)) {
        print_warning("WARNING: Latch %s is NOT constrained by a clock, skipped.\n", name.c_str());
        continue;
      }
      double rr = DBL_MAX, rf = DBL_MAX;
      calculate_latch_RAT(b, int(s), type, clock, rr, rf, step, corner);
      if (type != 0 && type != 1) continue;
      if (rr < l.latest_arrival_rise_time || rf < l.latest_arrival_fall_time) {
        print_error("ERROR: Setup Violation at Latch %s!\n", name.c_str());
        printf("Latch Gatepin: %s\n", p.qname.c_str());
        printf("Latest Arrival Time (r): %.7lf\n", l.latest_arrival_rise_time);
        printf("Latest Arrival Time (f): %.7lf\n", l.latest_arrival_fall_time);
        printf("RAT (r): %.7lf\n", rr);
        printf("RAT (f): %.7lf\n", rf);
        printf("Slack (r): %.7lf\n", rr - l.latest_arrival_rise_time);
        printf("Slack (f): %.7lf\n", rf - l.latest_arrival_fall_time);
      }
    }
  }
  return 1;
}

double get_worst_slack_longest_latch_gatepin(int step, int corner) {
  TimingTable& setup = delaylongestgatepinhash;
  if (!setup.at_step(step)) {
    print_error("ERROR: Delay Information NOT Found!\n");
    return -DBL_MAX;
  }
  const DesignStep& d = design[step];
  double worst = DBL_MAX;
  hashref worstpin;
  if (setup.state > 2 && d.gatepins.valid(setup.worstslack) && setup[setup.worstslack].constraint_flag > 0) {
    const delaygatepinhash_record& w = setup[setup.worstslack];
    worstpin = setup.worstslack;
    if (w.constraint_flag & CONSTRAINT_RISE) worst = w.rise_slack;
    if (w.constraint_flag & CONSTRAINT_FALL) worst = std::min(worst, w.fall_slack);
  }
  print_divider_line();
  printf("Latch Graph Slack Analysis:\n");
  double result = 0.0;
  bool failed = false;
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (failed || !is_latch_cell(sl.rec.libcell)) return;
    const latch_pins p = resolve_latch_pins(c, step);
    const auto& name = d.components.name(c);
    if (!p.dattr) {
      print_warning("WARNING: Cannot Find Latch Input Gatepin %s.\n", p.dname.c_str());
      failed = true;
      return;
    }
    if (!p.hasd) {
      print_error("ERROR: Cannot Find Input Gatepin %s!\n", p.dname.c_str());
      failed = true;
      return;
    }
    if (!p.hasen) {
      print_error("ERROR: Cannot Identify Latch Enable Gatepin %s!\n", p.enname.c_str());
      failed = true;
      return;
    }
    if (!p.hasq) {
      print_warning("WARNING: Cannot Find Latch Output Gatepin %s, Floating Output?\n", p.qname.c_str());
      return;
    }
    print_divider_line();
    printf("Latch: %s\n", name.c_str());
    hashref lh;
    if (get_latchhash_indices(name, lh, step) != 1) {
      print_error("ERROR: Cannot Find Latch %s.\n", name.c_str());
      failed = true;
      return;
    }
    const latch_record& l = *latch_at(lh);
    if (l.data_error_flag == '1') {
      print_error("ERROR: SETUP Constraint Violation (Data Error) at Latch %s - Timing Values are Invalid!\n",
                  name.c_str());
      return;
    }
    delaygatepinhash_record& D = setup[p.D];
    D.rise_transition = l.incoming_rise_transition;
    D.fall_transition = l.incoming_fall_transition;
    double rise = 0.0, fall = 0.0;
    get_latch_setup_time(lh.bucket, lh.slot, rise, fall, step, corner);
    printf("Setup Rise Constraint: %lf\n", rise);
    printf("Setup Fall Constraint: %lf\n", fall);
    if (clocksnum() < 2) {
      print_error("ERROR: No Clocks Found!\n");
      failed = true;
      return;
    }
    const int clock = first_launch_clock(p.EN);
    if (!valid_clock(clock)) {
      print_warning("WARNING: Latch %s is NOT constrained by a clock, skipped.\n", name.c_str());
      return;
    }
    printf("Clock Period: %lf\n", clocksarray[size_t(clock)].period);
    const int type = latch_type_of(lh.bucket, lh.slot, corner, step);
    if (type != 0 && type != 1) {
      print_error("ERROR: Latch %s Type NOT Found!\n", name.c_str());
      failed = true;
      return;
    }
    const double edge = latch_closing_edge(base_closing_edge(clock, type), clocksarray[size_t(clock)].period,
                                           l.enabling_clock_edge, l.latest_arrival_rise_time,
                                           l.latest_arrival_fall_time);
    printf("Latch Closing Edge: %lf\n", edge);
    D.rise_RAT = edge - rise;
    D.fall_RAT = edge - fall;
    const double rs = D.rise_RAT - l.latest_arrival_rise_time, fs = D.fall_RAT - l.latest_arrival_fall_time;
    // Kept with the required times: the worst-slack endpoint and the total negative slack read
    // a latch's data pin as they read a flip-flop's.
    D.rise_slack = rs;
    D.fall_slack = fs;
    printf("Rise Slack: %lf\n", rs);
    printf("Fall Slack: %lf\n", fs);
    if (rs < worst) worst = rs, worstpin = p.D;
    if (fs < worst) worst = fs, worstpin = p.D;
  });
  if (failed) return -DBL_MAX;
  if (worstpin.bucket != 0 || worstpin.slot != 0) {
    print_divider_line();
    setup.worstslack = worstpin;
    setup.state = TABLE_REQUIRED;
    result = worst;
  } else {
    printf("No constrained paths found.\n");
  }
  return result;
}

void dump_latchgraph(int step, int corner) {
  if (!latchgraph_exists()) return;
  printf("Latch Graph Delay Analysis:\n");
  for (uint64_t b = 1; b <= latchhashsize; ++b) {
    for (const latch_record& l : latchhash[b]) {
      if (!l.used()) continue;
      const auto& name = component_name(l.component, step);
      print_divider_line();
      printf("Latch: %s\n", name.c_str());
      if (l.data_error_flag == '1')
        print_error("ERROR: SETUP Constraint Violation (Data Error) at Latch %s - Timing Values are Invalid!\n",
                    name.c_str());
      print_latch_times(l);
      if (l.successor_connections.empty()) {
        print_warning("WARNING: No Latch Connections Found for Latch %s.\n", name.c_str());
        continue;
      }
      printf("Latch to Latch Connections (%d): ", l.connection_count());
      const size_t n = l.successor_connections.size();
      for (size_t k = 0; k < n; ++k) {
        printf("(%d) %s -> %s\n", int(k + 1), name.c_str(),
               connection_component_name(l.successor_connections[k], step).c_str());
        printf("Timing Info:\n");
        if (l.connection_maximum_rise_delay.size() == n && l.connection_maximum_fall_delay.size() == n) {
          printf("Maximum Rise Delay: %.7lf\n", l.connection_maximum_rise_delay[k]);
          printf("Maximum Fall Delay: %.7lf\n", l.connection_maximum_fall_delay[k]);
        }
        if (l.connection_minimum_rise_delay.size() == n && l.connection_minimum_fall_delay.size() == n) {
          printf("Minimum Rise Delay: %.7lf\n", l.connection_minimum_rise_delay[k]);
          printf("Minimum Fall Delay: %.7lf\n", l.connection_minimum_fall_delay[k]);
        }
      }
    }
  }
  const double worst = get_worst_slack_longest_latch_gatepin(step, corner);
  const hashref w = delaylongestgatepinhash.worstslack;
  print_info("INFO: WNS Latch Graph Gatepin: %s, Worst Negative Slack: %lf\n",
             design[step].gatepins.valid(w) ? design[step].gatepins.name(w).c_str() : "none", worst);
}

double get_latch_min_pulse_width(uint64_t cellbucket, int cellslot, int pin, uint64_t componentbucket,
                                 int componentslot, const char* tablename, int step, int corner) {
  const timinghash_pin_record* tp = timing_pin(cellbucket, cellslot, corner, pin);
  const libcell_record* lc = get_libcell(cellbucket, cellslot);
  if (!tp || !lc) return 0.0;
  const auto& component = design[step].components.name(hashref{componentbucket, componentslot});
  double widest = 0.0;
  for (int k = 0; k < tp->containercount(); ++k) {
    const timinghash_arccontainer_record& c = tp->containers[size_t(k)];
    if (c.timingtype != TIMINGTYPE_MIN_PULSE_WIDTH || c.relatedpin < 0 || c.relatedpin >= int(lc->pins.size()))
      continue;
    for (int a = 0; a < c.arccount() && a < int(c.arcnames.size()); ++a) {
      if (c.arcnames[size_t(a)] != tablename) continue;
      const auto& related = lc->pins[size_t(c.relatedpin)].name;
      printf("DEBUG: related_pin : %s\n", related.c_str());
      hashref g;
      if (!find_gatepin_by_name(component + "/" + related, g, step)) {
        print_warning("WARNING: Cannot Find Related Gatepin %s, Floating Output?\n", (component + "/" + related).c_str());
        continue;
      }
      const delaygatepinhash_record& r = delaylongestgatepinhash[g];
      const double w = get_LUT_constraint(cellbucket, cellslot, uint8_t(corner), pin, k, a,
                                          std::max(r.rise_transition, r.fall_transition), 0.0);
      widest = std::max(widest, w);
    }
  }
  return widest;
}

void latch_pulse_width_check(int step, int corner) {
  const TimingTable& setup = delaylongestgatepinhash;
  if (!setup.at_step(step)) {
    print_error("ERROR: Delay Information NOT Found!\n");
    return;
  }
  const DesignStep& d = design[step];
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    const hashref cell = sl.rec.libcell;
    const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
    if (!t || t->celltype != CELLTYPE_SEQUENTIAL) return;
    const bool latch = t->seqgroup.type == SEQ_LATCH;
    if (!latch && t->seqgroup.type != SEQ_FF) return;
    const auto& name = d.components.name(c);
    hashref clk, data;
    const int pin = latch ? get_latch_enable_gatepin(c, cell, clk, corner, step)
                          : get_ff_clock_gatepin(c, cell, clk, corner, step);
    if (pin < 0 || clk.bucket == 0) return;
    if (!asyncmodules.empty()) {
      hashref module;
      if (get_gatepin_module(step, clk, module) == 1 && module_in_asynchronous_modules(module, step) == 1) {
        print_warning(latch ? "WARNING: Skipping Latch %s, as it belongs to the Asynchronous Modules design section.\n"
                            : "WARNING: Skipping FF %s, as it belongs to the Asynchronous Modules design section.\n",
                      name.c_str());
        return;
      }
    }
    if (latch)
      get_latch_data_gatepin(c, cell, data, corner, step);
    else
      get_ff_data_gatepin(c, cell, data, corner, step);
    double high = 0.0, low = 0.0;
    if (const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, corner, pin)) {
      if (tp->minpulsewidthhigh != 0.0) high = tp->minpulsewidthhigh;
      if (tp->minpulsewidthlow != 0.0) low = tp->minpulsewidthlow;
      if (tp->minpulsewidthhigh == 0.0 && tp->minpulsewidthlow == 0.0) {
        low = get_latch_min_pulse_width(cell.bucket, cell.slot, pin, c.bucket, c.slot, "fall_constraint", step, corner);
        high = get_latch_min_pulse_width(cell.bucket, cell.slot, pin, c.bucket, c.slot, "rise_constraint", step, corner);
      }
    }
    const delaygatepinhash_record& r = setup[clk];
    if (!is_clocktree_flag(r.constraint_flag)) {
      print_warning(latch ? "WARNING: Latch %s is NOT constrained by a clock. Pulse Width Analysis NOT performed for "
                            "Latch %s!\n"
                          : "WARNING: Flip-Flop %s is NOT constrained by a clock. Pulse Width Analysis NOT performed "
                            "for Latch %s!\n",
                    name.c_str(), name.c_str());
      return;
    }
    const gatepinclockdomainhash_record* cd = gatepinclockdomainhash.exists() ? get_gatepin_clockdomains(clk) : nullptr;
    if (cd && cd->launchcount() > 1) {
      print_warning(latch ? "WARNING: Latch %s is constrained by multiple clocks. Pulse Width Analysis NOT performed "
                            "for Latch %s!\n"
                          : "WARNING: Flip-Flop %s is constrained by multiple clocks. Pulse Width Analysis NOT "
                            "performed for Latch %s!\n",
                    name.c_str(), name.c_str());
      return;
    }
    // With one clock in the design the clock pins carry no domain record: that clock is theirs.
    int clock = cd && cd->launchcount() == 1 ? cd->launchclocks[0] : (clocksnum() == 1 ? 0 : -1);
    if (!valid_clock(clock)) {
      print_warning("ERROR: Unable to determine Clock for Gatepin %s, and no clock is defined!\n",
                    d.gatepins.name(clk).c_str());
      return;
    }
    const clocksarray_record& k = clocksarray[size_t(clock)];
    if (k.waveform.rising.empty() || k.waveform.falling.empty()) return;
    const double R = k.waveform.rising[0], F = k.waveform.falling[0], P = k.period;
    // The clock pin's edges: the waveform's edges delayed by the pin's latency from the source
    // (the source carries either the absolute edges or 0, depending on how it was propagated).
    const bool hassource = d.gatepins.valid(k.source) && setup.in_range(k.source);
    const double sr = hassource ? setup[k.source].rise_arrival : 0.0;
    const double sf = hassource ? setup[k.source].fall_arrival : 0.0;
    const double ar = R + (r.rise_arrival - sr), af = F + (r.fall_arrival - sf);
    double roothigh, rootlow, pinhigh, pinlow;
    if (R < F) {
      roothigh = F - R, rootlow = R + P - F, pinhigh = af - ar, pinlow = ar + P - af;
    } else {
      roothigh = F + P - R, rootlow = R - F, pinhigh = P + af - ar, pinlow = ar - af;
    }
    if (roothigh < high || pinhigh < high)
      print_error(latch ? "ERROR: Pulse Width Violation, Latch %s, Pulse Width (High) = %.7lf (clock root)/%.7lf (clock "
                          "pin), Minimum Pulse Width Constraint = %.7lf\n"
                        : "ERROR: Pulse Width Violation, Flip-Flop %s, Pulse Width (High) = %.7lf (clock root)/%.7lf "
                          "(clock pin), Minimum Pulse Width Constraint = %.7lf\n",
                  name.c_str(), roothigh, pinhigh, high);
    if (rootlow < low || pinlow < low)
      print_error("ERROR: Pulse Width Violation, Latch %s, Pulse Width (Low) = %.7lf (clock root)/%.7lf (clock pin), "
                  "Minimum Pulse Width Constraint = %.7lf\n",
                  name.c_str(), rootlow, pinlow, low);
  });
}
