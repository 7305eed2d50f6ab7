#include "timing/required/endpoint_checks.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "timing/eventgraph/event_graph.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/delay/interpolation.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/launch_edges.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/required/required_common.h"
#include "timing/required/sequential_pins.h"

using namespace required;

int32_t worstslackgatepinclockindex = -1;
int32_t worstslacklaunchclockindex = -1;

namespace {

// The clock-pin transition a constraint arc is related to: RISE, FALL, or -1 for an arc that
// is no check of the analysis.
int check_edge(bool longest, int type) {
  if (longest) {
    if (type == 106 || type == 108) return RISE;
    if (type == 107 || type == 109) return FALL;
  } else {
    if (type == 104 || type == 112) return RISE;
    if (type == 105 || type == 113) return FALL;
  }
  return -1;
}

// The library pin of flip-flop clock pin `clockpin` (a pin of `libcell`), or -1 when it cannot
// be told.
int clock_library_pin(hashref libcell, hashref clockpin, int step) {
  hashref cell;
  const int pin = get_gatepin_libindices(clockpin, cell, step);
  return pin >= 0 && cell == libcell ? pin : -1;
}

// A check arc related to another input than the clock (the recovery of a reset after the
// release of the set of the same cell) is no check against the clock's edge: timed with the
// clock's slew and arrival it would replace the clock's own check of the pin.
bool against_clock(const timinghash_arccontainer_record& arc, int clocklibpin) {
  return arc.relatedpin < 0 || clocklibpin < 0 || arc.relatedpin == clocklibpin;
}

double start_worst(const TimingTable& table, int step) {
  if (table.worstslack.bucket == 0 || table.state < TABLE_ARRIVALS) return DBL_MAX;
  return get_gatepin_slack(table, table.worstslack, step);
}

}  // namespace

componentderatehash_record constraint_derates(const TimingTable& table, hashref gatepin, int step) {
  return get_gatepin_derates(table.longest() ? componentderatehashlongest : componentderatehashshortest, gatepin,
                             step);
}

bool ff_capture_period(const TimingTable& table, hashref clockpin, double& period, int step) {
  period = 0.0;
  if (!is_clocktree_flag(table[clockpin].constraint_flag)) return true;
  if (const gatepinclockdomainhash_record* k = get_gatepin_clockdomains(clockpin)) {
    if (k->launchcount() == 1 && k->launchclocks[0] >= 0 && uint64_t(k->launchclocks[0]) < clocksnum()) {
      period = clocksarray[size_t(k->launchclocks[0])].period;
      return true;
    }
  } else if (clocksnum() == 1) {
    // One clock reaches every clock-tree pin.
    period = clocksarray[0].period;
    return true;
  }
  const auto& name = design[step].gatepins.name(clockpin);
  if (eventgraph) {
    period = eventgraph->period;
  } else if (clocksnum() == 0) {
    print_error("ERROR: Unable to determine Clock for Gatepin %s, and no clock is defined!\n", name.c_str());
    return false;
  } else {
    period = clocksarray[0].period;
    print_error("ERROR: Unable to determine Clock for Gatepin %s.\n", name.c_str());
  }
  if (period == 0.0) {
    print_error("ERROR: Invalid Period Value.\n");
    return false;
  }
  return true;
}

int apply_ff_constraint_tables(TimingTable& table, hashref libcell, int datapin, hashref clockpin, hashref data,
                               double period, const componentderatehash_record& derates, int corner, double& worst,
                               hashref& worstpin, int step) {
  const bool longest = table.longest();
  const timinghash_pin_record* tp = timing_pin(libcell.bucket, libcell.slot, corner, datapin);
  if (!tp || tp->containercount() == 0) return -1;
  int seen = 0;
  const int clocklibpin = clock_library_pin(libcell, clockpin, step);
  const uint8_t launches = launch_edges_of(table, data);
  const delaygatepinhash_record k = [&] {
    const delaygatepinhash_record& r = table[clockpin];
    delaygatepinhash_record c;
    c.rise_arrival = r.rise_arrival, c.fall_arrival = r.fall_arrival;
    c.rise_transition = r.rise_transition, c.fall_transition = r.fall_transition;
    return c;
  }();
  for (int a = 0; a < tp->containercount(); ++a) {
    const timinghash_arccontainer_record& arc = tp->containers[size_t(a)];
    const int edge = check_edge(longest, arc.timingtype);
    if (edge < 0 || !against_clock(arc, clocklibpin)) continue;
    delaygatepinhash_record& d = table[data];
    d.rise_RAT = d.fall_RAT = table.none();
    for (int t = 0; t < arc.arccount(); ++t) {
      const std::string& name = arc.arcnames[size_t(t)];
      const int tr = name == "rise_constraint" ? RISE : name == "fall_constraint" ? FALL : -1;
      if (tr < 0) continue;
      const double c = get_LUT_constraint(libcell.bucket, libcell.slot, uint8_t(corner), datapin, a, t,
                                          transition_time(k, edge), transition_time(d, tr));
      const double derate = tr == RISE ? derates.riseconstraint : derates.fallconstraint;
      const double clock = arrival(k, edge);
      double& rat = RAT(d, tr);
      if (launches == EDGES_RISING && !table.falling_edges) {
        rat = longest ? std::min(rat, clock + period - c * derate) : std::max(rat, clock + c * derate);
        slack(d, tr) = slack_of(longest, rat, arrival(d, tr));
      } else {
        const int capture = clock_edge_of(table, clockpin, edge == RISE, step);
        double tight;
        const double s = edge_check_slack(table, data, tr == RISE, capture, period, clock,
                                          longest ? -c * derate : c * derate, step, tight);
        rat = longest ? std::min(rat, tight) : std::max(rat, tight);
        slack(d, tr) = s == DBL_MAX ? slack_of(longest, rat, arrival(d, tr)) : s;
      }
      if (slack(d, tr) < worst) {
        worst = slack(d, tr);
        worstpin = data;
      }
      seen |= bit(tr);
    }
  }
  return seen;
}

double store_worst_FF_slack_and_RAT_across_multiple_clock_domains(TimingTable& table, hashref clockpin, hashref data,
                                                                  int captureclock, int corner, int& launchclock,
                                                                  int step) {
  const bool longest = table.longest();
  const double none = table.none();
  hashref libcell;
  const int datapin = get_gatepin_libindices(data, libcell, step);
  if (datapin < 0) {
    print_error("ERROR: Data gatepin %s lib indices not found.\n", design[step].gatepins.name(data).c_str());
    return none;
  }
  const componentderatehash_record derates = constraint_derates(table, data, step);
  launchclock = 0;
  gatepinclockdomainhash_record* rec = get_gatepin_clockdomains(data);
  delaygatepinhash_record& d = table[data];
  d.rise_RAT = d.fall_RAT = none;
  if (!rec) return DBL_MAX;
  clock_capture_side& captures = rec->capture(table);
  if (timingmode != TIMINGMODE_INCREMENTAL || captures.capturecount() == 0) {
    captures.captureclocks.assign(1, captureclock);
    captures.RATreferencerise.assign(1, none);
    captures.RATreferencefall.assign(1, none);
  } else {
    captures.RATreferencerise[0] = captures.RATreferencefall[0] = none;
  }
  captures.captureedges.assign(1, uint8_t(EDGE_RISING));
  if (rec->launchcount() == 0) return DBL_MAX;
  const timinghash_pin_record* tp = timing_pin(libcell.bucket, libcell.slot, corner, datapin);
  const delaygatepinhash_record& k = table[clockpin];
  const int clocklibpin = clock_library_pin(libcell, clockpin, step);
  double best[2] = {DBL_MAX, DBL_MAX};
  for (int l = 0; l < rec->launchcount(); ++l) {
    const int L = rec->launchclocks[size_t(l)];
    bool seen[2] = {false, false};
    for (int a = 0; tp && a < tp->containercount(); ++a) {
      const timinghash_arccontainer_record& arc = tp->containers[size_t(a)];
      const int edge = check_edge(longest, arc.timingtype);
      if (edge < 0 || !against_clock(arc, clocklibpin)) continue;
      seen[RISE] = seen[FALL] = false;
      // The capture clock's edge the check is against: that of the clock pin's checked
      // transition (the falling edge for a flip-flop clocked on it, or behind an inversion).
      const int captureclass = clock_edge_of(table, clockpin, edge == RISE, step);
      // The pins before it take their required times from this edge too.
      captures.captureedges[0] = uint8_t(captureclass);
      for (int t = 0; t < arc.arccount(); ++t) {
        const std::string& name = arc.arcnames[size_t(t)];
        const int tr = name == "rise_constraint" ? RISE : name == "fall_constraint" ? FALL : -1;
        if (tr < 0) continue;
        const double c = get_LUT_constraint(libcell.bucket, libcell.slot, uint8_t(corner), datapin, a, t,
                                            transition_time(k, edge), transition_time(d, tr));
        const double derate = tr == RISE ? derates.riseconstraint : derates.fallconstraint;
        const double clock = arrival(k, edge);
        double& ref = tr == RISE ? captures.RATreferencerise[0] : captures.RATreferencefall[0];
        tighten_reference(ref, longest ? c * derate - clock : clock + c * derate, none);
        // The launch clock's edge the entry's data come from.
        // An entry none of whose data reach the transition has no path to check on it.
        const int launchclass = launch_entry_edge(table, data, *rec, l, tr == RISE, step);
        if (launchclass < 0) {
          seen[tr] = true;
          continue;
        }
        double CE, LE;
        pair_edges(captureclock, captureclass, L, launchclass, longest, CE, LE);
        const double R = longest ? CE + clock - derate * c : CE + clock + derate * c;
        const double A = rec->launch_arrival(table, tr == RISE, l) + LE;
        const double S = slack_of(longest, R, A);
        if (S < best[tr]) {
          best[tr] = S;
          launchclock = L;
          RAT(d, tr) = R;
          slack(d, tr) = S;
          (tr == RISE ? rec->worsecdcslackarrivalrise : rec->worsecdcslackarrivalfall) = A;
        }
        seen[tr] = true;
      }
    }
    if (!seen[RISE]) d.constraint_flag = int8_t(d.constraint_flag & 2);
    if (!seen[FALL]) d.constraint_flag = int8_t(d.constraint_flag & 1);
  }
  return std::min(best[RISE], best[FALL]);
}

double store_worst_FF_slack_and_RAT_across_multiple_clock_domains_longest(uint64_t clockbucket, int clockslot,
                                                                          uint64_t databucket, int dataslot,
                                                                          int captureclock, int corner,
                                                                          int& launchclock, int step) {
  return store_worst_FF_slack_and_RAT_across_multiple_clock_domains(
      delaylongestgatepinhash, hashref{clockbucket, clockslot}, hashref{databucket, dataslot}, captureclock, corner,
      launchclock, step);
}
double store_worst_FF_slack_and_RAT_across_multiple_clock_domains_shortest(uint64_t clockbucket, int clockslot,
                                                                           uint64_t databucket, int dataslot,
                                                                           int captureclock, int corner,
                                                                           int& launchclock, int step) {
  return store_worst_FF_slack_and_RAT_across_multiple_clock_domains(
      delayshortestgatepinhash, hashref{clockbucket, clockslot}, hashref{databucket, dataslot}, captureclock, corner,
      launchclock, step);
}

// With clock pairs: checks data pin T against the first clock of its clock pin K and keeps the
// worst slack in W. False (one WARNING, nothing stored) when K has no clock.
static bool check_clock_pair_endpoint(TimingTable& table, hashref K, hashref T, int corner, int step, double& W) {
  const gatepinclockdomainhash_record* krec = get_gatepin_clockdomains(K);
  if (!krec || krec->launchcount() == 0) {
    print_warning("WARNING: Clock Gatepin %s has no Clock, Data Gatepin %s NOT Checked.\n",
                  design[step].gatepins.name(K).c_str(), design[step].gatepins.name(T).c_str());
    return false;
  }
  int launch = 0;
  const int capture = krec->launchclocks[0];
  const double s =
      store_worst_FF_slack_and_RAT_across_multiple_clock_domains(table, K, T, capture, corner, launch, step);
  if (s < W) {
    W = s;
    table.worstslack = T;
    worstslackgatepinclockindex = capture;
    worstslacklaunchclockindex = launch;
  }
  return true;
}

void ff_endpoint_required_times(TimingTable& table, hashref libcell, int pin, hashref K, hashref T, int corner,
                                int step, double& W) {
  delaygatepinhash_record& t = table[T];
  if (table[K].constraint_flag >= 0) t.constraint_flag = CONSTRAINT_NONE;
  if (clock_pairs()) {
    const gatepinclockdomainhash_record* trec = get_gatepin_clockdomains(T);
    if (!trec || trec->launchcount() == 0) return;
    if (!check_clock_pair_endpoint(table, K, T, corner, step, W)) t.constraint_flag = CONSTRAINT_NONE;
    return;
  }
  double period = 0.0;
  if (!ff_capture_period(table, K, period, step)) return;
  hashref worstpin = table.worstslack;
  const int seen = apply_ff_constraint_tables(table, libcell, pin, K, T, period, constraint_derates(table, T, step),
                                              corner, W, worstpin, step);
  table.worstslack = worstpin;
  if (seen < 0) {
    t.constraint_flag = CONSTRAINT_NONE;
    return;
  }
  if (!(seen & CONSTRAINT_RISE)) t.constraint_flag = int8_t(t.constraint_flag & ~CONSTRAINT_RISE);
  if (!(seen & CONSTRAINT_FALL)) t.constraint_flag = int8_t(t.constraint_flag & ~CONSTRAINT_FALL);
}

double ff_check(TimingTable& table, int step, int corner) {
  if (!table.at_step(step)) {
    print_plain("No constrained paths found.\n");
    return 0.0;
  }
  const DesignStep& ds = design[step];
  double W = start_worst(table, step);
  const bool pairs = clock_pairs();
  if (!pairs) mark_launch_edges(table, step, corner, true);
  ds.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (!is_flipflop_cell(sl.rec.libcell)) return;
    const hashref libcell = sl.rec.libcell;
    hashref K;
    if (get_ff_clock_gatepin(c, libcell, K, corner, step) < 0) {
      print_error("ERROR: Inconsistent Lib Info. Cannot Find FF Clock Pin. %s.\n", ds.components.name(c).c_str());
      return;
    }
    const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_INPUT) continue;
      hashref T;
      if (!component_pin_gatepin(c, int(p), T, step)) continue;  // an unconnected input
      const componentderatehash_record derates = constraint_derates(table, T, step);
      delaygatepinhash_record& t = table[T];
      if (t.constraint_flag <= 0 || T == K) continue;
      if (table[K].constraint_flag >= 0) t.constraint_flag = CONSTRAINT_NONE;
      if (!pairs) {
        double period = 0.0;
        if (!ff_capture_period(table, K, period, step)) continue;
        hashref worstpin = table.worstslack;
        apply_ff_constraint_tables(table, libcell, int(p), K, T, period, derates, corner, W, worstpin, step);
        table.worstslack = worstpin;
        continue;
      }
      const gatepinclockdomainhash_record* trec = get_gatepin_clockdomains(T);
      if (trec && trec->launchcount() > 0) check_clock_pair_endpoint(table, K, T, corner, step, W);
      insert_successoroutputgatepin(T.bucket, T.slot);
    }
  });
  if (table.worstslack.bucket != 0) {
    table.state = TABLE_REQUIRED;
    return W;
  }
  print_plain("No constrained paths found.\n");
  return 0.0;
}

double ff_setup_check(int step, int corner) { return ff_check(delaylongestgatepinhash, step, corner); }
double ff_hold_check(int step, int corner) { return ff_check(delayshortestgatepinhash, step, corner); }

int constrain_all_connected_ff_input_gatepins_longest(int step) {
  TimingTable& table = delaylongestgatepinhash;
  if (!table.at_step(step)) init_delaygatepinhash(table, step);
  int marked = -1;
  const DesignStep& ds = design[step];
  ds.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    const timinghash_slot* t = timing_cell(sl.rec.libcell.bucket, sl.rec.libcell.slot);
    const libcell_record* cell = get_libcell(sl.rec.libcell.bucket, sl.rec.libcell.slot);
    if (!t || !cell || t->celltype != CELLTYPE_SEQUENTIAL) return;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_INPUT) continue;
      hashref g;
      if (!component_pin_gatepin(c, int(p), g, step)) {
        warn_missing_gatepin("Input", component_pin_name(c, int(p), step), "Floating Input?");
        continue;
      }
      if (input_gatepin_is_unconnected(g.bucket, g.slot, step) == 1) continue;
      delaygatepinhash_record& r = table[g];
      if (r.constraint_flag == CONSTRAINT_CLOCK_TREE || r.constraint_flag == CONSTRAINT_ASYNC_CONTROL) continue;
      r.constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
      marked = 1;
    }
  });
  return marked;
}

// ---- ports ----------------------------------------------------------------------------------

void moduleport_required_times(TimingTable& table, hashref g, double& W) {
  const bool longest = table.longest();
  const bool pairs = clock_pairs();
  delaygatepinhash_record& r = table[g];
  // A record that holds no user constraint (one an incremental queue made) constrains nothing:
  // a reset releases it, so a full run never sees it either.
  const gatepin_sdc_record* sdc = table.sdc(g, r);
  if (!sdc || !sdc->annotated) return;
  // A port that no path reaches (driven by a constant, or only through false paths) is no end
  // point, as a flip-flop's data pin is none without a constrained path: it keeps no required
  // time and no slack, which would otherwise stand for the worst of the analysis.
  if (r.constraint_flag == CONSTRAINT_NONE) {
    r.rise_RAT = r.fall_RAT = table.none();
    r.rise_slack = r.fall_slack = table.none();
    return;
  }
  const double od[2] = {sdc->rise_output_delay, sdc->fall_output_delay};
  const gatepinclockdomainhash_record* crec = get_gatepin_clockdomains(g);
  double stored[2] = {r.rise_slack, r.fall_slack};
  auto consider = [&](double s) {
    if (s < W) {
      W = s;
      table.worstslack = g;
    }
  };
  // An edge a false path ends on (set_false_path -rise_to / -fall_to) is no check of the port: it
  // keeps no required time and no slack, and is no candidate for the worst end point. (A port
  // the clock network reaches, its flag negative, is checked on both edges.)
  const int flag = r.constraint_flag;
  const bool checked[2] = {flag < 0 || (flag & CONSTRAINT_RISE) != 0, flag < 0 || (flag & CONSTRAINT_FALL) != 0};
  auto checked_worst = [&]() {
    for (const int t : {RISE, FALL})
      if (!checked[t]) RAT(r, t) = stored[t] = table.none();
    if (checked[RISE]) consider(stored[RISE]);
    if (checked[FALL]) consider(stored[FALL]);
  };
  if (clocksnum() == 0) {
    // Unclocked input and output delays are relative to one capture at time 0; the port's slacks
    // follow from them as they would with a clock, so that a report without back-annotation
    // sees the same endpoint slacks as one with it.
    for (const int t : {RISE, FALL}) {
      RAT(r, t) = longest ? 0.0 - od[t] : od[t];
      stored[t] = slack_of(longest, RAT(r, t), arrival(r, t));
    }
    checked_worst();
  } else if (!pairs) {
    for (const int t : {RISE, FALL}) {
      const int wanted = t == RISE ? sdc->rise_clock_index : sdc->fall_clock_index;
      long clock = 0;
      if (crec && crec->launchcount() > 0)
        clock = std::find(crec->launchclocks.begin(), crec->launchclocks.end(), wanted) != crec->launchclocks.end()
                    ? wanted
                    : crec->launchclocks[0];
      if (clock < 0 || uint64_t(clock) >= clocksnum()) clock = 0;
      const clocksarray_record& ck = clocksarray[size_t(clock)];
      const int capture = output_capture_edge(table, g, t == RISE);
      if (capture == EDGE_RISING) {
        // A delay from the rising edge: a period after it, whichever edge launched the data.
        const double edge = ck.waveform.rising.empty() ? 0.0 : ck.waveform.rising[0];
        RAT(r, t) = longest ? ck.period + edge - od[t] : edge + od[t];
        stored[t] = slack_of(longest, RAT(r, t), arrival(r, t));
        continue;
      }
      // From the falling edge: the first one after the launch edge (setup), the one before that
      // (hold), for each edge whose data reach the port.
      const double s = edge_check_slack(table, g, t == RISE, capture, ck.period,
                                        clock_edge_time(EDGE_FALLING, ck.period), longest ? -od[t] : od[t],
                                        table.step(), RAT(r, t));
      stored[t] = s == DBL_MAX ? slack_of(longest, RAT(r, t), arrival(r, t)) : s;
    }
    checked_worst();
  } else {
    double best[2] = {DBL_MAX, DBL_MAX};
    gatepinclockdomainhash_record* rec = get_gatepin_clockdomains(g);
    if (rec) {
      const int capture = sdc->rise_clock_index;
      // The capture clock's falling edge for a delay given from it. The references the pins
      // before the port take their required times from are kept per edge: a port whose rise and
      // fall are required from different edges has an entry for each, with the other
      // transition's reference left at none.
      int captureclass[2];
      for (const int t : {RISE, FALL})
        captureclass[t] =
            (t == RISE ? sdc->rise_clock_falling_index : sdc->fall_clock_falling_index) >= 0 ? EDGE_FALLING
                                                                                                  : EDGE_RISING;
      clock_capture_side& captures = rec->capture(table);
      captures.clear_capture();
      int entry[2];
      for (const int t : {RISE, FALL}) entry[t] = captures.add_capture(capture, captureclass[t], table.none());
      for (int k = 0; k < rec->launchcount(); ++k) {
        const int L = rec->launchclocks[size_t(k)];
        // The port's arrival for this clock: its stored arrival, of data an input port launched,
        // also holds the clock's edge, which LE adds.
        const double A0[2] = {rec->launch_arrival(table, true, k), rec->launch_arrival(table, false, k)};
        for (const int t : {RISE, FALL}) {
          double& ref =
              t == RISE ? captures.RATreferencerise[size_t(entry[t])] : captures.RATreferencefall[size_t(entry[t])];
          tighten_reference(ref, od[t], table.none());
        }
        for (const int t : {RISE, FALL}) {
          // The launch clock's edge the entry's data come from.
          const int launchclass = launch_entry_edge(table, g, *rec, k, t == RISE, table.step());
          if (launchclass < 0) continue;
          double CE, LE;
          pair_edges(capture, captureclass[t], L, launchclass, longest, CE, LE);
          const double R = longest ? CE - od[t] : CE + od[t];
          const double A = A0[t] + LE;
          const double S = slack_of(longest, R, A);
          if (S < best[t]) {
            best[t] = S;
            RAT(r, t) = R;
            (t == RISE ? rec->worsecdcslackarrivalrise : rec->worsecdcslackarrivalfall) = A;
          }
        }
      }
    }
    stored[RISE] = best[RISE];
    stored[FALL] = best[FALL];
    checked_worst();
  }
  count_negative_slacks(table, r, r.constraint_flag, -1);
  r.rise_slack = stored[RISE];
  r.fall_slack = stored[FALL];
  count_negative_slacks(table, r, r.constraint_flag, 1);
}

void moduleports_check(TimingTable& table, hashref module, int frontier, int step) {
  if (!table.at_step(step) || table.state <= TABLE_CYCLIC_SLEWS) return;
  const DesignStep& ds = design[step];
  if (!ds.modules.valid(module)) return;
  double W = table.worstslack.bucket != 0 ? get_gatepin_slack(table, table.worstslack, step) : DBL_MAX;
  const ModuleRec& m = ds.modules[module];
  for (size_t p = 0; p < m.ports.size(); ++p) {
    if (m.ports[p].direction != PORT_OUTPUT) continue;
    hashref g;
    if (get_gatepin_from_component_or_moduleport(module, int(p), g, 1, step) != 1 || !ds.gatepins.valid(g)) {
      print_error("ERROR: Cannot Find Module Port Gatepin %s!\n",
                  (ds.modules.name(module) + "/" + m.ports[p].name).c_str());
      return;
    }
    if (frontier == 1) insert_successoroutputgatepin(g.bucket, g.slot);
    moduleport_required_times(table, g, W);
  }
  for (const unconnectedmoduleports_record& u : unconnectedmoduleports[step])
    insert_successoroutputgatepin(u.gatepin.bucket, u.gatepin.slot);
}

void moduleports_setup_check(uint64_t bucket, int slot, int frontier, int step) {
  moduleports_check(delaylongestgatepinhash, hashref{bucket, slot}, frontier, step);
}
void moduleports_hold_check(uint64_t bucket, int slot, int frontier, int step) {
  moduleports_check(delayshortestgatepinhash, hashref{bucket, slot}, frontier, step);
}
