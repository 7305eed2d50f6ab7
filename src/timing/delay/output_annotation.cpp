#include "timing/delay/output_annotation.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/arc_delays.h"
#include "timing/delay/interpolation.h"
#include "timing/delay/load_capacitance.h"
#include "timing/delay/nldm_delay.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/forward_flags.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/restore_store.h"
#include "timing/interconnect/awe.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/timing_library.h"

int ICVactive = 0;
latch_departure_lookup latch_departures_of_output = nullptr;

void saturated_ramp(double transition, double arrival, int n, double* times, double* volts) {
  if (!times || !volts) return;
  const double s = transition > 0.0 ? transition : 0.001;
  const double t = arrival > 0.0 ? arrival : 0.001;
  const double k = (slewupperthresholdpctrise - slewlowerthresholdpctrise) / s;
  const double b = 0.5 - t * k;
  const double T = (1.0 - b) / k;
  const double start = (0.0 - b) / k;
  for (int i = 0; i < n; ++i) {
    times[i] = double(i + 1) * T / double(n);
    volts[i] = start > times[i] ? 0.0 : k * times[i] + b;
  }
}

namespace {

// A full-swing straight ramp from 0 to 1 that crosses the output threshold at `arrival` (ns)
// with `transition` between the slew thresholds, n points evenly spaced; it may start before 0.
void full_swing_ramp(double transition, double arrival, int n, double* times, double* volts) {
  if (!times || !volts || n <= 0) return;
  const double s = transition > 0.0 ? transition : 0.001;
  const double span = slewupperthresholdpctrise - slewlowerthresholdpctrise;
  const double full = span > 0.0 ? s / span : s;  // time for the whole swing
  const double start = arrival - outputthresholdpctrise * full;
  for (int i = 0; i < n; ++i) {
    const double f = n > 1 ? double(i) / double(n - 1) : 1.0;
    times[i] = start + f * full;
    volts[i] = f;
  }
}

// One arc's delays and slews, with which edges were actually computed.
struct arc_result {
  double dr = 0.0, df = 0.0, sr = 0.0, sf = 0.0;
  bool rise = false, fall = false;
  bool waveform = false;  // the edges came from the pi, whose waveforms the arrays hold
  // Read in the pi-model and detailed RC modes only, and zeroed by compute_arc there: an arc is
  // timed once or twice per input of every driver, and in lumped mode clearing them was most of
  // what making a result cost.
  double risetimes[NLDM_WAVEFORM_POINTS], risevolts[NLDM_WAVEFORM_POINTS];
  double falltimes[NLDM_WAVEFORM_POINTS], fallvolts[NLDM_WAVEFORM_POINTS];
};

struct arc_inputs {
  hashref cell;
  int pin = 0;
  uint8_t corner = 0;
  int container = 0;
  // The container's record when the caller has it at hand (else found from the four above).
  const timinghash_arccontainer_record* group = nullptr;
  double sir = 0.0, sif = 0.0, riseload = 0.0, fallload = 0.0;
  int flag = 0;  // the output's constraint flag
  double cnear = 0.0, r = 0.0, cfar = 0.0;
  int risepoints = 0, fallpoints = 0;
  bool network = false;  // detailed RC: the driver's RC network, reduced to (cnear, r, cfar)
};

// Detailed RC: the driver's RC network as the pi whose admittance matches its first three
// moments, with the receivers' pin capacitances at their nodes (the network its receivers' wire
// responses come from). What the loads hold beyond those pins (port and declared loads, a
// receiver the network does not name) joins the far capacitance, as the pi-model mode adds the
// loads. A driver without a network keeps the lumped form with its pin loads.
void reduce_detailed_network(const TimingTable& table, hashref g, int corner, int step, arc_inputs& in) {
  in.network = false;
  if (RCmode != RCMODE_DETAILED) return;
  double y[3] = {0.0, 0.0, 0.0}, pins = 0.0;
  if (calculate_spefnet_admittance_moments(g, step, corner, y, pins, table.rcnet_side()) != 1) return;
  const pi_model pi = reduce_admittance_moments_to_pi(y[0], y[1], y[2]);
  in.network = true;
  in.cnear = pi.cnear, in.r = pi.r, in.cfar = pi.cfar;
  in.riseload = std::max(0.0, in.riseload - pins);
  in.fallload = std::max(0.0, in.fallload - pins);
}

void compute_arc(const arc_inputs& in, arc_result& out) {
  if (RCmode != RCMODE_LUMPED)
    for (double* a : {out.risetimes, out.risevolts, out.falltimes, out.fallvolts})
      std::fill(a, a + NLDM_WAVEFORM_POINTS, 0.0);
  const bool special = in.flag < 0 || in.flag >= 32;
  // Lumped: the pin loads; so is a detailed-RC driver without a network.
  if (RCmode == RCMODE_LUMPED || special || (RCmode != RCMODE_PIMODEL && !in.network)) {
    if (in.group)
      NLDM_delays_and_slews_lumped(*in.group, in.sir, in.riseload, in.sif, in.fallload, out.dr, out.df, out.sr,
                                   out.sf);
    else
      get_NLDM_delays_and_slews_lumped(in.cell.bucket, in.cell.slot, in.pin, in.corner, in.container, in.sir,
                                       in.riseload, in.sif, in.fallload, out.dr, out.df, out.sr, out.sf);
    out.rise = out.fall = true;
    return;
  }
  // The pi: in pi-model mode an edge without a five-point waveform is not computed, and so
  // neither combined nor stored; a reduced network times both edges.
  const double tolerance = in.network ? PI_CEFF_NETWORK_TOLERANCE : PI_CEFF_ESTIMATE_TOLERANCE;
  if (in.network || in.risepoints == NLDM_WAVEFORM_POINTS) {
    get_NLDM_delay_and_slew_pi_ceff(in.cell.bucket, in.cell.slot, in.pin, in.corner, in.container, in.sir, in.cnear,
                                    in.r, in.cfar + in.riseload, 1, out.risetimes, out.risevolts,
                                    NLDM_WAVEFORM_POINTS, out.dr, out.df, out.sr, out.sf, tolerance);
    out.rise = true;
  }
  if (in.network || in.fallpoints == NLDM_WAVEFORM_POINTS) {
    get_NLDM_delay_and_slew_pi_ceff(in.cell.bucket, in.cell.slot, in.pin, in.corner, in.container, in.sif, in.cnear,
                                    in.r, in.cfar + in.fallload, 0, out.falltimes, out.fallvolts,
                                    NLDM_WAVEFORM_POINTS, out.dr, out.df, out.sr, out.sf, tolerance);
    out.fall = true;
  }
  out.waveform = true;
}

// The gatepin of a component's library pin, or none.
hashref input_gatepin(hashref component, int libpin, int step) {
  hashref g;
  if (!find_component_pin_gatepin(component, libpin, g, step)) return hashref{};
  return g;
}

}  // namespace

double timing_annotate_output_gatepin(TimingTable& table, hashref g, int corner, int step, uint8_t save,
                                      double* risetimes, double cnear, double r, double cfar, double* risevolts,
                                      int risepoints, double* falltimes, double* fallvolts, int fallpoints) {
  const bool longest = table.longest();
  if (RCmode == RCMODE_PIMODEL) {
    if (!risetimes || !risevolts) {
      print_error("ERROR: Pi-Model Mode Rise Time Points or Voltages are NOT available!\n");
      return 0.0;
    }
    if (!falltimes || !fallvolts) {
      print_error("ERROR: Pi-Model Mode Fall Time Points or Voltages are NOT available!\n");
      return 0.0;
    }
  }
  for (double* a : {risetimes, risevolts, falltimes, fallvolts})
    if (a) std::fill(a, a + NLDM_WAVEFORM_POINTS, 0.0);
  if (!table.exists() || !table.in_range(g) || !design[step].gatepins.valid(g)) return longest ? 0.0 : DBL_MAX;
  if (save) save_gatepin_in_incrementalrestorehash(table, g, step);
  delaygatepinhash_record& P = table[g];
  if (P.constraint_flag == CONSTRAINT_ASYNC_GENERATED_CLOCK) return CONSTRAINT_ASYNC_GENERATED_CLOCK;

  const driver_load_record& L = table.loads(g);
  double riseload = L.rise_load, fallload = L.fall_load;
  if (std::fabs(riseload) <= DBL_THRSHLD && std::fabs(fallload) <= DBL_THRSHLD) riseload = fallload = L.total_load;

  const bool queued = !delay_incremental_queue(table).empty();
  const int mode = incrementaltimingoverwritemode;
  const gatepin_sdc_record* sdc = table.sdc(g, P);
  if (queued && (!sdc || sdc->annotated != 1)) {
    if (mode == 1 || mode == 3) P.rise_transition = P.fall_transition = 0.0;
    if (mode == 2 || mode == 3) {
      P.rise_arrival = P.fall_arrival = 0.0;
      P.rise_from_fall = P.fall_from_rise = 0;
    }
    P.constraint_flag = CONSTRAINT_NONE;
  }

  double result = longest ? 0.0 : DBL_MAX;
  // Detailed RC: whether the arrays hold the pi waveform of the arc that set the edge's arrival.
  bool risewaveform = false, fallwaveform = false;
  hashref cell, component;
  bool owned = false;
  const ComponentRec* crec = nullptr;  // the component's record, with the cross references
  const int outpin = gatepin_cell_and_component(g, cell, component, owned, step, &crec);
  const timinghash_pin_record* pinrec = outpin >= 0 ? timing_pin(cell.bucket, cell.slot, corner, outpin) : nullptr;
  const libcell_record* lc = outpin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
  if (outpin < 0 || !lc || !owned) {
    // No cell drives the net (a top-level input): its receivers' wire responses still follow
    // the pin loads the net has now.
    if (RCmode == RCMODE_DETAILED) refresh_spefnet_fits(g, step, corner, table.rcnet_side());
    if (RCmode == RCMODE_PIMODEL) {
      saturated_ramp(P.rise_transition, P.rise_arrival, risepoints, risetimes, risevolts);
      saturated_ramp(P.fall_transition, P.fall_arrival, fallpoints, falltimes, fallvolts);
    }
  } else {
    const componentderatehash_record derate =
        get_gatepin_derates(longest ? componentderatehashlongest : componentderatehashshortest, g, step);
    const int containers = pinrec ? pinrec->containercount() : 0;
    init_gatepin_arcdelays(table, g, containers);

    double worstrise = longest ? 0.0 : DBL_MAX, worstfall = worstrise;
    bool noncombinational = false;
    arc_inputs in;
    in.cell = cell, in.pin = outpin, in.corner = uint8_t(corner);
    in.riseload = riseload, in.fallload = fallload;
    in.cnear = cnear, in.r = r, in.cfar = cfar, in.risepoints = risepoints, in.fallpoints = fallpoints;
    reduce_detailed_network(table, g, corner, step, in);
    // The output's arrivals per launch clock and edge, stored once all inputs are read.
    launch_arrivals clocked;
    // Setup keeps the larger, hold the smaller of two arrivals; hold ignores arrivals of 0.
    auto better = [longest](double a, double than) { return longest ? a > than : (a > 0.0 && a < than); };
    auto replaces = [longest](double a, double stored) { return longest ? a > stored : (stored <= 0.0 || a < stored); };

    // The component's record serves all its inputs (input_gatepin finds it for each).
    for (size_t ip = 0; ip < lc->pins.size() && containers > 0; ++ip) {
      if (lc->pins[ip].direction != LIBPIN_INPUT) continue;
      const hashref qg = crec ? crec->pingatepin(int(ip)) : input_gatepin(component, int(ip), step);
      if (qg.none() || !table.in_range(qg)) continue;
      const delaygatepinhash_record& Q = table[qg];
      if (Q.previous_rise_gatepin.none() || Q.constant_value != 'x') continue;
      const double qr = Q.rise_transition, qf = Q.fall_transition;
      const int q = forward_flag(table, qg, Q);
      // Per launch entry of the input, with clock pairs: the edges of its clock its rise and fall
      // are launched on (-1: none of the entry's data).
      std::vector<std::array<int, 2>> entryedges;
      if (clocksnum() >= 2 && ICVactive != 1)
        if (const gatepinclockdomainhash_record* e = get_gatepin_clockdomains(qg))
          for (int j = 0; j < e->launchcount(); ++j)
            entryedges.push_back(
                {launch_entry_edge(table, qg, *e, j, true, step), launch_entry_edge(table, qg, *e, j, false, step)});
      for (int k = 0; k < containers; ++k) {
        const timinghash_arccontainer_record& c = pinrec->containers[size_t(k)];
        if (c.when) {
          char value = 0;
          if (calculate_when_constant_value(table, c.when->c_str(), component, step, value) < 0) return result;
          if (value != 'x' && value != '1' && value != 0) continue;
        }
        if (c.relatedpin != int(ip)) continue;
        const int sense = arc_sense_under_constants(table, c, component, cell, outpin, step);
        if (sense == ARC_SENSE_NONE) continue;

        // Once with the stored arrivals, or once per launch clock of the input.
        const gatepinclockdomainhash_record* qd = nullptr;
        const bool perclock = clocksnum() >= 2 && ICVactive != 1;
        if (perclock) {
          qd = get_gatepin_clockdomains(qg);
          if (!qd || qd->launchcount() == 0) continue;
        }
        const size_t clockcount = qd ? size_t(qd->launchcount()) : 1;
        for (size_t ci = 0; ci < clockcount; ++ci) {
          double ar = Q.rise_arrival, af = Q.fall_arrival;
          if (qd && qd->launchcount() > 1) ar = qd->launch_arrival(longest, true, int(ci)), af = qd->launch_arrival(longest, false, int(ci));
          // The input's arrival for this clock, from which the output's is made: of an input an
          // input port drives, the stored arrival also holds the clock's edge, which the clock
          // pair adds.
          const double cr = qd ? qd->launch_arrival(longest, true, int(ci)) : ar;
          const double cf = qd ? qd->launch_arrival(longest, false, int(ci)) : af;
          // The edges of the clock the input's rise and fall are launched on (-1: none for this clock).
          const std::array<int, 2> inedge = ci < entryedges.size() ? entryedges[ci] : std::array<int, 2>{0, 0};
          const arc_selection sel = select_arc(c, qr, qf, std::max(qr, qf), in.sir, in.sif);
          if (sel.skip) {
            if (q > 0)
              print_warning(
                  "WARNING: Gatepin %s, with Preset/Clear Timing Type Arc attribute, is Timing Constrained. Slew "
                  "values will be Ignored!\n",
                  design[step].gatepins.name(qg).c_str());
            continue;
          }
          noncombinational = noncombinational || sel.noncombinational();
          in.container = k, in.group = &c, in.flag = P.constraint_flag;
          // A non-unate arc is timed once per input edge, each edge at its own slew: `a` holds the
          // same-edge lookups (rise at the input's rise slew, fall at its fall slew), `o` the
          // opposite-edge ones, so that neither edge's slew stands in for the other's.
          arc_result a, o;
          if (sel.both) in.sir = qr, in.sif = qf;
          compute_arc(in, a);
          if (sel.both) {
            in.sir = qf, in.sif = qr;
            compute_arc(in, o);
            in.sir = in.sif = std::max(qr, qf);  // what a following arc without a sense keeps
          }
          const arc_result* halves[2] = {&a, &o};
          const int choices = sel.both ? 2 : 1;
          // The halves that pass arrivals on: a non-unate arc left one sense by the constants on
          // the cell's other inputs passes each output edge from one input edge only (the same
          // edge when positive, the other when negative). Its slews stay the worse of both input
          // edges', as for any non-unate arc: the constants narrow which arrivals the arc carries,
          // not the cell's output transition.
          const auto [first, last] = passed_halves(sel.both, sense);

          if (!(queued && mode == 2)) {
            for (int i = 0; i < choices; ++i) {
              const arc_result& h = *halves[i];
              if (longest) {
                if (h.rise) P.rise_transition = std::max(P.rise_transition, h.sr);
                if (h.fall) P.fall_transition = std::max(P.fall_transition, h.sf);
              } else {
                if (h.rise && h.sr > 0.0)
                  P.rise_transition = P.rise_transition <= 0.0 ? h.sr : std::min(P.rise_transition, h.sr);
                if (h.fall && h.sf > 0.0)
                  P.fall_transition = P.fall_transition <= 0.0 ? h.sf : std::min(P.fall_transition, h.sf);
              }
            }
          }
          bool risecomputed = false, fallcomputed = false;
          double arise = 0.0, afall = 0.0;
          // Per launch edge: the output's rise and fall from this clock's data of that edge.
          double crise[2] = {0.0, 0.0}, cfall[2] = {0.0, 0.0};
          bool hasrise[2] = {false, false}, hasfall[2] = {false, false};
          if (!(queued && mode == 1)) {
            // The arc keeps one delay per output edge: of a non-unate arc's two, the worse, or the
            // one of the input edge its narrowed sense passes.
            const arc_result& f = *halves[first];
            double dr = f.rise ? f.dr : get_gatepin_arcdelay(table, g, k, 1);
            double df = f.fall ? f.df : get_gatepin_arcdelay(table, g, k, 0);
            if (last - first == 2 && o.rise) dr = longest ? std::max(dr, o.dr) : std::min(dr, o.dr);
            if (last - first == 2 && o.fall) df = longest ? std::max(df, o.df) : std::min(df, o.df);
            insert_record_arcdelay(table, P, k, dr, df);
            // A non-unate arc offers each output edge both input edges (its x and y are false), the
            // same edge first so that it stays on a tie; the worse arrival wins.
            const bool from[2][2] = {{sel.x, true}, {sel.y, true}};
            if (a.rise && !(P.false_path_bits & 1)) {
              risecomputed = true;
              for (int i = first; i < last; ++i) {
                const bool x = from[0][i];
                const double cand = (halves[i]->dr + (x ? af : ar)) * derate.risedelay;
                if (i == first || better(cand, arise)) arise = cand;
                const double cand_clocked = (halves[i]->dr + (x ? cf : cr)) * derate.risedelay;
                const int e = inedge[x ? 1 : 0];
                if (e >= 0 && has_constrained_bit(q, x ? 2 : 1) && (!hasrise[e] || better(cand_clocked, crise[e]))) {
                  crise[e] = cand_clocked;
                  hasrise[e] = true;
                }
                if (!has_constrained_bit(q, x ? 2 : 1) || !better(cand, worstrise)) continue;
                P.constraint_flag = int8_t(P.constraint_flag | CONSTRAINT_RISE);
                if (replaces(cand, P.rise_arrival)) {
                  P.previous_rise_gatepin = qg;
                  P.rise_from_fall = x ? 1 : 0;
                  P.rise_arrival = cand;
                  // The receivers' wire responses take the waveform this arc has into its pi.
                  risewaveform = RCmode == RCMODE_DETAILED && halves[i]->waveform;
                  if ((RCmode == RCMODE_PIMODEL || risewaveform) && risepoints >= 1) {
                    const int n = std::min(risepoints, NLDM_WAVEFORM_POINTS);
                    std::copy(halves[i]->risetimes, halves[i]->risetimes + n, risetimes);
                    std::copy(halves[i]->risevolts, halves[i]->risevolts + n, risevolts);
                  }
                }
                if (longest ? cand > result : (result <= 0.0 || cand < result)) result = cand;
                worstrise = cand;
              }
            }
            if ((P.false_path_bits & 1) && noncombinational) P.constraint_flag = int8_t(P.constraint_flag & ~1);
            if (a.fall && !(P.false_path_bits & 2)) {
              fallcomputed = true;
              for (int i = first; i < last; ++i) {
                const bool y = from[1][i];
                const double cand = (halves[i]->df + (y ? ar : af)) * derate.falldelay;
                if (i == first || better(cand, afall)) afall = cand;
                const double cand_clocked = (halves[i]->df + (y ? cr : cf)) * derate.falldelay;
                const int e = inedge[y ? 0 : 1];
                if (e >= 0 && has_constrained_bit(q, y ? 1 : 2) && (!hasfall[e] || better(cand_clocked, cfall[e]))) {
                  cfall[e] = cand_clocked;
                  hasfall[e] = true;
                }
                if (!has_constrained_bit(q, y ? 1 : 2) || !better(cand, worstfall)) continue;
                P.constraint_flag = int8_t(P.constraint_flag | CONSTRAINT_FALL);
                if (replaces(cand, P.fall_arrival)) {
                  P.previous_fall_gatepin = qg;
                  P.fall_from_rise = y ? 1 : 0;
                  P.fall_arrival = cand;
                  // The receivers' wire responses take the waveform this arc has into its pi.
                  fallwaveform = RCmode == RCMODE_DETAILED && halves[i]->waveform;
                  if ((RCmode == RCMODE_PIMODEL || fallwaveform) && fallpoints >= 1) {
                    const int n = std::min(fallpoints, NLDM_WAVEFORM_POINTS);
                    std::copy(halves[i]->falltimes, halves[i]->falltimes + n, falltimes);
                    std::copy(halves[i]->fallvolts, halves[i]->fallvolts + n, fallvolts);
                  }
                }
                if (longest ? cand > result : (result <= 0.0 || cand < result)) result = cand;
                worstfall = cand;
              }
            }
            if ((P.false_path_bits & 2) && noncombinational) P.constraint_flag = int8_t(P.constraint_flag & ~2);
          }
          if (qd) {
            const int32_t clock = qd->launchclocks[ci];
            // An edge not computed takes the clock pin's delay of the arc's edge.
            const bool fromfall = c.timingtype == TIMINGTYPE_FALLING_EDGE;
            const double qclock = c.timingtype == TIMINGTYPE_RISING_EDGE    ? qd->launch_arrival(longest, true, int(ci))
                                  : c.timingtype == TIMINGTYPE_FALLING_EDGE ? qd->launch_arrival(longest, false, int(ci))
                                                                            : 0.0;
            const int qedge = inedge[fromfall ? 1 : 0];
            for (const bool rise : {true, false}) {
              const bool computed = rise ? risecomputed : fallcomputed;
              if (!computed) {
                if (qedge >= 0) clocked.add(clock, qedge, rise, qclock);
                continue;
              }
              for (const int e : {0, 1})
                if (rise ? hasrise[e] : hasfall[e]) clocked.add(clock, e, rise, rise ? crise[e] : cfall[e]);
            }
          }
        }
      }
    }
    gatepinclockdomainhash_record* pd = clocksnum() >= 2 && ICVactive != 1 ? get_gatepin_clockdomains(g) : nullptr;
    if (pd) {
      clocked.store(*pd, longest, [longest](double stored, double v) {
        if (longest) return std::max(stored, v);
        return stored == 0.0 ? v : std::min(stored, v);
      });
    }
  }

  if (!(queued && mode == 1)) {
    const double sign = longest ? 1.0 : -1.0;
    const gatepin_sdc_record* sdc = table.sdc(g, P);
    if (sdc) {
      P.rise_arrival *= 1.0 + sign * sdc->rise_uncertainty;
      P.fall_arrival *= 1.0 + sign * sdc->fall_uncertainty;
      gatepinclockdomainhash_record* pd = get_gatepin_clockdomains(g);
      if (pd && pd->launchcount() > 0) {
        for (double& v : pd->write_arrivals(longest, true)) v *= 1.0 + sign * sdc->rise_uncertainty;
        for (double& v : pd->write_arrivals(longest, false)) v *= 1.0 + sign * sdc->fall_uncertainty;
      }
    }
  }
  double departrise = 0.0, departfall = 0.0;
  if (longest && ICVactive == 1 && latch_departures_of_output &&
      latch_departures_of_output(g, step, departrise, departfall)) {
    P.rise_arrival = departrise;
    P.fall_arrival = departfall;
  }
  // Detailed RC keeps the waveform of the pi reduced from the driver's network: a ramp at the
  // effective capacitance's slew alone is too fast for the far nodes, which see the slow tail the
  // near end has while the far capacitance charges. A driver timed without its network (lumped)
  // has no waveform of its own; its wire responses need one that crosses the threshold at its
  // arrival with its slew, not the cleared buffers. The ramp starts from 0 so that the
  // receiver's crossings are measured against the whole swing.
  if (RCmode == RCMODE_DETAILED && !risewaveform)
    full_swing_ramp(P.rise_transition, P.rise_arrival, risepoints, risetimes, risevolts);
  if (RCmode == RCMODE_DETAILED && !fallwaveform)
    full_swing_ramp(P.fall_transition, P.fall_arrival, fallpoints, falltimes, fallvolts);
  return result;
}

// The arc inputs of driver g's timing: its cell and output pin, the corner, its constraint flag,
// its loads (the total where no edge has its own) and its reduced detailed network.
static void driver_arc_inputs(const TimingTable& table, hashref g, hashref cell, int outpin, int corner, int step,
                              arc_inputs& in) {
  in.cell = cell, in.pin = outpin, in.corner = uint8_t(corner), in.flag = table[g].constraint_flag;
  const driver_load_record& loads = table.loads(g);
  in.riseload = loads.rise_load, in.fallload = loads.fall_load;
  if (std::fabs(in.riseload) <= DBL_THRSHLD && std::fabs(in.fallload) <= DBL_THRSHLD)
    in.riseload = in.fallload = loads.total_load;
  reduce_detailed_network(table, g, corner, step, in);
}

bool detailed_rc_driver_waveform(TimingTable& table, hashref g, int corner, int step, int edge, double* times,
                                 double* volts) {
  if (RCmode != RCMODE_DETAILED || !times || !volts) return false;
  if (!table.exists() || !table.in_range(g) || !design[step].gatepins.valid(g)) return false;
  const delaygatepinhash_record& P = table[g];
  const bool rising = edge == 1;
  const hashref from = rising ? P.previous_rise_gatepin : P.previous_fall_gatepin;
  const bool opposite = (rising ? P.rise_from_fall : P.fall_from_rise) != 0;
  hashref cell, component;
  const int outpin = get_gatepin_libindices(g, cell, step);
  const libcell_record* lc = outpin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
  const timinghash_pin_record* pinrec = lc ? timing_pin(cell.bucket, cell.slot, corner, outpin) : nullptr;
  if (from.none() || !pinrec || get_component_from_gatepin(g, component, step) != 1 || !table.in_range(from))
    return false;
  int libpin = -1;
  for (size_t ip = 0; ip < lc->pins.size() && libpin < 0; ++ip)
    if (lc->pins[ip].direction == LIBPIN_INPUT && input_gatepin(component, int(ip), step) == from) libpin = int(ip);
  if (libpin < 0) return false;

  arc_inputs in;
  driver_arc_inputs(table, g, cell, outpin, corner, step, in);
  if (!in.network) return false;
  const delaygatepinhash_record& Q = table[from];
  const double qr = Q.rise_transition, qf = Q.fall_transition;
  // Of the input's arcs to this output, the one whose delay the analysis keeps for the edge.
  bool found = false;
  double kept = 0.0;
  for (int k = 0; k < pinrec->containercount(); ++k) {
    const timinghash_arccontainer_record& c = pinrec->containers[size_t(k)];
    if (c.relatedpin != libpin) continue;
    if (c.when) {
      char value = 0;
      if (calculate_when_constant_value(table, c.when->c_str(), component, step, value) < 0) return false;
      if (value != 'x' && value != '1' && value != 0) continue;
    }
    if (arc_sense_under_constants(table, c, component, cell, outpin, step) == ARC_SENSE_NONE) continue;
    const arc_selection sel = select_arc(c, qr, qf, std::max(qr, qf), in.sir, in.sif);
    if (sel.skip) continue;
    // A non-unate arc times each output edge from the input edge that set its arrival.
    if (sel.both) in.sir = in.sif = opposite ? (rising ? qf : qr) : (rising ? qr : qf);
    in.container = k;
    arc_result a;
    compute_arc(in, a);
    if (!a.waveform) return false;
    const double d = rising ? a.dr : a.df;
    if (found && (table.longest() ? d <= kept : d >= kept)) continue;
    found = true;
    kept = d;
    std::copy(rising ? a.risetimes : a.falltimes, (rising ? a.risetimes : a.falltimes) + NLDM_WAVEFORM_POINTS, times);
    std::copy(rising ? a.risevolts : a.fallvolts, (rising ? a.risevolts : a.fallvolts) + NLDM_WAVEFORM_POINTS, volts);
  }
  return found;
}

bool non_unate_arc_delays(const TimingTable& table, hashref g, int container, int corner, int step, double same[2],
                          double opposite[2]) {
  if (RCmode == RCMODE_PIMODEL) return false;
  if (!table.exists() || !table.in_range(g) || !design[step].gatepins.valid(g)) return false;
  hashref cell, component;
  const int outpin = get_gatepin_libindices(g, cell, step);
  const timinghash_pin_record* pinrec = outpin >= 0 ? timing_pin(cell.bucket, cell.slot, corner, outpin) : nullptr;
  if (!pinrec || container < 0 || container >= pinrec->containercount() ||
      get_component_from_gatepin(g, component, step) != 1)
    return false;
  const timinghash_arccontainer_record& c = pinrec->containers[size_t(container)];
  if (c.timingtype != TIMINGTYPE_COMBINATIONAL || c.timingsense != TSENSE_NON_UNATE) return false;
  const hashref qg = input_gatepin(component, c.relatedpin, step);
  if (qg.none() || !table.in_range(qg)) return false;
  const delaygatepinhash_record& Q = table[qg];
  arc_inputs in;
  driver_arc_inputs(table, g, cell, outpin, corner, step, in);
  in.container = container;
  arc_result a, o;
  in.sir = Q.rise_transition, in.sif = Q.fall_transition;
  compute_arc(in, a);
  in.sir = Q.fall_transition, in.sif = Q.rise_transition;
  compute_arc(in, o);
  if (!a.rise || !a.fall || !o.rise || !o.fall) return false;
  same[0] = a.dr, same[1] = a.df;
  opposite[0] = o.dr, opposite[1] = o.df;
  return true;
}

int annotate_output_gatepin_iterative_transition_longest(uint64_t bucket, int slot, int corner, int step,
                                                         double* risetimes, double cnear, double r, double cfar,
                                                         double* risevolts, int risepoints, double* falltimes,
                                                         double* fallvolts, int fallpoints) {
  TimingTable& table = delaylongestgatepinhash;
  const hashref g{bucket, slot};
  if (RCmode == RCMODE_PIMODEL) {
    if (!risetimes || !risevolts) {
      print_error("ERROR: Pi-Model Mode Rise Time Points or Voltages are NOT available!\n");
      return 0;
    }
    if (!falltimes || !fallvolts) {
      print_error("ERROR: Pi-Model Mode Fall Time Points or Voltages are NOT available!\n");
      return 0;
    }
  }
  for (double* a : {risetimes, risevolts, falltimes, fallvolts})
    if (a) std::fill(a, a + NLDM_WAVEFORM_POINTS, 0.0);
  if (!table.exists() || !table.in_range(g) || !design[step].gatepins.valid(g)) return 0;
  delaygatepinhash_record& P = table[g];
  const driver_load_record& L = table.loads(g);
  double riseload = L.rise_load, fallload = L.fall_load;
  if (std::fabs(riseload) <= DBL_THRSHLD && std::fabs(fallload) <= DBL_THRSHLD) riseload = fallload = L.total_load;

  hashref cell, component;
  const int outpin = get_gatepin_libindices(g, cell, step);
  const libcell_record* lc = outpin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
  if (outpin < 0 || !lc || get_component_from_gatepin(g, component, step) != 1) {
    // No cell drives the net (a top-level input): its receivers' wire responses still follow
    // the pin loads the net has now.
    if (RCmode == RCMODE_DETAILED) refresh_spefnet_fits(g, step, corner, table.rcnet_side());
    if (RCmode == RCMODE_PIMODEL) {
      saturated_ramp(P.rise_transition, P.rise_arrival, risepoints, risetimes, risevolts);
      saturated_ramp(P.fall_transition, P.fall_arrival, fallpoints, falltimes, fallvolts);
    }
    return 0;
  }
  if (lc->pins.empty()) return 1;
  const timinghash_pin_record* pinrec = timing_pin(cell.bucket, cell.slot, corner, outpin);
  const int containers = pinrec ? pinrec->containercount() : 0;
  bool changed = false, unknownseen = false, annotatedseen = false, noncombinational = false;
  arc_inputs in;
  in.cell = cell, in.pin = outpin, in.corner = uint8_t(corner);
  in.riseload = riseload, in.fallload = fallload;
  in.cnear = cnear, in.r = r, in.cfar = cfar, in.risepoints = risepoints, in.fallpoints = fallpoints;
  reduce_detailed_network(table, g, corner, step, in);
  const DesignStep& d = design[step];
  for (size_t ip = 0; ip < lc->pins.size(); ++ip) {
    if (lc->pins[ip].direction != LIBPIN_INPUT) continue;
    hashref qg = input_gatepin(component, int(ip), step);
    if (qg.none() || !table.in_range(qg)) {
      if (globalcrossreferencing == 1)
        print_warning("WARNING: Cannot Find Input Gatepin %s/%s!\n", d.components.name(component).c_str(),
                      lc->pins[ip].name.c_str());
      else
        print_warning("WARNING: Cannot Find Input Gatepin %s!\n",
                      (d.components.name(component) + "/" + lc->pins[ip].name).c_str());
      continue;
    }
    const delaygatepinhash_record& Q = table[qg];
    if (Q.constant_value == 'x') unknownseen = true;
    if (pessimisticcyclicslewsNOprevannotation == 0) {
      if (Q.previous_rise_gatepin.none()) continue;
      annotatedseen = true;
    }
    if (Q.constant_value != 'x') continue;
    for (int k = 0; k < containers; ++k) {
      const timinghash_arccontainer_record& c = pinrec->containers[size_t(k)];
      if (c.when) {
        char value = 0;
        if (calculate_when_constant_value(table, c.when->c_str(), component, step, value) < 0) return 0;
        if (value != 'x' && value != '1' && value != 0) continue;
      }
      if (c.relatedpin != int(ip)) continue;
      if (arc_sense_under_constants(table, c, component, cell, outpin, step) == ARC_SENSE_NONE) continue;
      const arc_selection sel =
          select_arc(c, Q.rise_transition, Q.fall_transition, std::max(Q.rise_transition, Q.fall_transition), in.sir, in.sif);
      if (sel.skip) {
        if (Q.constraint_flag > 0)
          print_warning(
              "WARNING: Gatepin %s, with Preset/Clear Timing Type Arc attribute, is Timing Constrained. Slew values "
              "will be Ignored!\n",
              d.gatepins.name(qg).c_str());
        continue;
      }
      noncombinational = noncombinational || sel.noncombinational();
      in.container = k, in.flag = P.constraint_flag;
      // The slews the annotation gives: a non-unate arc once per input edge, at that edge's slew.
      for (int half = 0; half < (sel.both ? 2 : 1); ++half) {
        if (sel.both) in.sir = in.sif = half == 0 ? Q.rise_transition : Q.fall_transition;
        arc_result a;
        compute_arc(in, a);
        if (P.constraint_flag != CONSTRAINT_ASYNC_CONTROL)
          P.constraint_flag = int8_t(noncombinational ? 3 : forward_flag(table, qg));
        if (a.rise && a.sr - P.rise_transition > DBL_THRSHLD) P.rise_transition = a.sr, changed = true;
        if (a.fall && a.sf - P.fall_transition > DBL_THRSHLD) P.fall_transition = a.sf, changed = true;
      }
      if (sel.both) in.sir = in.sif = std::max(Q.rise_transition, Q.fall_transition);
    }
  }
  if (changed) return 0;
  return (!unknownseen || annotatedseen) ? 1 : 0;
}
