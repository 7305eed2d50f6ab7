#include "timing/delay/ccs_annotation.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/delay/arc_delays.h"
#include "timing/delay/ccs_delay.h"
#include "timing/delay/ccs_vectors.h"
#include "timing/delay/load_capacitance.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/delay/nldm_delay.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/forward_flags.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/timing_library.h"

namespace {

// Where one direction of an arc takes its delay from: the driver's RC network first, else the
// interconnect model. False when nothing is computed for it (no vectors for the edge); a
// detailed-RC driver without a network gets a delay of 0, never its preset.
struct direction_source {
  TimingTable& table;
  hashref driver, cell;
  int corner, pin, step;
  double cnear, r, cfar;

  // Detailed RC without the driver's network has no delay source: the annotation takes such a
  // direction as a delay of 0; the arc calculations for given slews leave it out altogether.
  bool has_source() const { return table.spefnet(driver) || RCmode != RCMODE_DETAILED; }

  bool compute(int group, int edge, double slew, double* times, double* volts, int points, double& delay,
               double& outslew) const {
    const timinghash_ccsvectorset_record* set = get_ccs_vector_set(cell.bucket, cell.slot, corner, pin, group, edge);
    if (!set || set->vectorcount() == 0) return false;
    delay = 0.0, outslew = 0.0;
    std::vector<double> t, v;
    if (!times || !volts || points < FWPpointsnum) {
      t.assign(size_t(std::max(FWPpointsnum, 1)), 0.0), v = t;
      times = t.data(), volts = v.data(), points = FWPpointsnum;
    }
    spefnet_record* net = table.spefnet(driver);
    if (net) {
      get_CCS_FWPtimepoints_ceff(table, driver, cell, corner, slew, 0.0, 0.0, 0.0, pin, group, edge, net, times, volts,
                                 points, delay, outslew, step);
    } else if (RCmode == RCMODE_LUMPED) {
      get_CCS_delay(table, driver, cell, corner, slew, pin, group, edge, delay, outslew, step);
    } else if (RCmode == RCMODE_PIMODEL) {
      get_CCS_FWPtimepoints_ceff(table, driver, cell, corner, slew, cnear, r, cfar, pin, group, edge, nullptr, times,
                                 volts, points, delay, outslew, step);
    }
    // The waveform is built as the fraction of the swing covered; the wire calculation takes a
    // falling output as falling.
    if ((net || RCmode == RCMODE_PIMODEL) && edge != 1)
      for (int i = 0; i < std::min(points, FWPpointsnum); ++i) volts[i] = 1.0 - volts[i];
    return true;
  }
};

bool constrained_by(int q, bool opposite) {
  // The related pin's bit of the driving transition, or any special bit.
  return (q & (opposite ? ~0x1D : ~0x1E)) != 0;
}

void reset_pin(delaygatepinhash_record& P) {
  P.rise_transition = P.fall_transition = 0.0;
  P.rise_arrival = P.fall_arrival = 0.0;
  P.rise_from_fall = P.fall_from_rise = 0;
  P.constraint_flag = CONSTRAINT_NONE;
}

bool user_annotated(const TimingTable& table, hashref g, const delaygatepinhash_record& P) {
  const gatepin_sdc_record* sdc = table.sdc(g, P);
  return sdc && sdc->annotated == 1;
}

std::string component_pin_name(hashref component, const std::string& pin, int step) {
  return design[size_t(step)].components.name(component) + "/" + pin;
}

// Every fan-out entry must be a gatepin; fills `pins`. -1 after the error exit.
int resolve_fanout(TimingTable& table, const gatepinflatconns_record* fanout, int step, std::vector<hashref>& pins) {
  const size_t n = fanout ? fanout->gatepins.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    const hashref e = fanout->gatepins[i];
    const int libpin = fanout->libpins[i];
    if (libpin < 0) {
      pins.push_back(e);
      continue;
    }
    hashref g;
    if (!find_component_pin_gatepin(e, libpin, g, step) || !table.in_range(g)) {
      const ComponentRec& c = design[size_t(step)].components[e];
      const libcell_record* lc = get_libcell(c.libcell.bucket, c.libcell.slot);
      const std::string pin = lc && size_t(libpin) < lc->pins.size() ? lc->pins[size_t(libpin)].name : "";
      return gatepin_error(table, step, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                           component_pin_name(e, pin, step).c_str());
    }
    pins.push_back(g);
  }
  return 0;
}

}  // namespace

int timing_annotate_CCS_output_gatepin(TimingTable& table, hashref g, const gatepinflatconns_record* fanout,
                                       double cnear, double r, double cfar, int corner, int step, uint8_t save,
                                       double* risetimes, double* risevolts, int risepoints, double* falltimes,
                                       double* fallvolts, int fallpoints) {
  const bool longest = table.longest();
  const DesignStep& d = design[size_t(step)];
  if (!table.exists() || !table.in_range(g) || !d.gatepins.valid(g)) return 0;
  if (save) save_gatepin_in_incrementalrestorehash(table, g, step);
  hashref cell, component;
  const int outpin = get_gatepin_libindices(g, cell, step);
  delaygatepinhash_record& P = table[g];
  if (!delay_incremental_queue(table).empty() && !user_annotated(table, g, P)) reset_pin(P);
  const bool waveforms = RCmode == RCMODE_PIMODEL || RCmode == RCMODE_DETAILED;
  const libcell_record* lc = outpin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
  if (outpin < 0 || !lc || get_component_from_gatepin(g, component, step) != 1) {
    if (waveforms) {
      saturated_ramp(P.rise_transition, P.rise_arrival, risepoints, risetimes, risevolts);
      saturated_ramp(P.fall_transition, P.fall_arrival, fallpoints, falltimes, fallvolts);
    }
  } else {
    const componentderatehash_record derate =
        get_gatepin_derates(longest ? componentderatehashlongest : componentderatehashshortest, g, step);
    std::vector<hashref> receivers;
    if (resolve_fanout(table, fanout, step, receivers) < 0) return -1;
    for (hashref q : receivers) {
      delaygatepinhash_record& Q = table[q];
      // Clock-network and asynchronous marks are the clock walk's, not a data driver's.
      if (!user_annotated(table, q, Q) && Q.constraint_flag >= 0) reset_pin(Q);
    }
    const timinghash_pin_record* pinrec = timing_pin(cell.bucket, cell.slot, corner, outpin);
    const int containers = pinrec ? pinrec->containercount() : 0;
    init_gatepin_arcdelays(table, g, containers);
    const direction_source src{table, g, cell, corner, outpin, step, cnear, r, cfar};
    const int n = std::max({risepoints, fallpoints, FWPpointsnum, 1});
    std::vector<double> lrt(static_cast<size_t>(n)), lrv(lrt), lft(lrt), lfv(lrt);
    double worstrise = longest ? 0.0 : DBL_MAX, worstfall = worstrise;
    double riserecv = 0.0, fallrecv = 0.0;
    double sir = 0.0, sif = 0.0;
    auto better = [longest](double a, double than) { return longest ? a > than : (a > 0.0 && a < than); };
    auto replaces = [longest](double a, double stored) { return longest ? a > stored : (stored <= 0.0 || a < stored); };
    // The output's arrivals per launch clock and edge, stored once all inputs are read.
    launch_arrivals clocked;

    for (size_t ip = 0; ip < lc->pins.size() && containers > 0; ++ip) {
      if (lc->pins[ip].direction != LIBPIN_INPUT) continue;
      hashref qg;
      if (!find_component_pin_gatepin(component, int(ip), qg, step) || !table.in_range(qg)) continue;
      const delaygatepinhash_record Q = [&] {
        delaygatepinhash_record copy;
        const delaygatepinhash_record& q = table[qg];
        copy.rise_transition = q.rise_transition, copy.fall_transition = q.fall_transition;
        copy.rise_arrival = q.rise_arrival, copy.fall_arrival = q.fall_arrival;
        copy.constraint_flag = int8_t(forward_flag(table, qg)), copy.previous_rise_gatepin = q.previous_rise_gatepin;
        copy.constant_value = q.constant_value;
        return copy;
      }();
      if (Q.previous_rise_gatepin.none() || Q.constant_value != 'x') continue;
      const double w = longest ? std::max(Q.rise_transition, Q.fall_transition)
                               : std::min(Q.rise_transition, Q.fall_transition);
      const int q = Q.constraint_flag;
      // Per launch entry of the input, with clock pairs: the edges of its clock its rise and fall
      // are launched on (-1: none of the entry's data).
      std::vector<std::array<int, 2>> entryedges;
      if (clocksnum() > 1 && ICVactive != 1)
        if (const gatepinclockdomainhash_record* e = get_gatepin_clockdomains(qg))
          for (int j = 0; j < e->launchcount(); ++j)
            entryedges.push_back(
                {launch_entry_edge(table, qg, *e, j, true, step), launch_entry_edge(table, qg, *e, j, false, step)});
      for (int k = 0; k < containers; ++k) {
        const timinghash_arccontainer_record& c = pinrec->containers[size_t(k)];
        if (c.relatedpin != int(ip)) continue;
        if (c.when) {
          char value = 0;
          if (calculate_when_constant_value(table, c.when->c_str(), component, step, value) < 0) return -1;
          if (value != 'x' && value != '1' && value != 0) continue;
        }
        const bool perclock = clocksnum() > 1 && ICVactive != 1;
        const gatepinclockdomainhash_record* qd = nullptr;
        std::vector<int> clocks{-1};
        if (perclock) {
          qd = get_gatepin_clockdomains(qg);
          if (!qd || qd->launchcount() == 0) continue;
          clocks.assign(qd->launchclocks.begin(), qd->launchclocks.end());
        }
        for (size_t ci = 0; ci < clocks.size(); ++ci) {
          double ar = Q.rise_arrival, af = Q.fall_arrival;
          if (qd && qd->launchcount() > 1) ar = qd->launch_arrival(longest, true, int(ci)), af = qd->launch_arrival(longest, false, int(ci));
          const int sense = arc_sense_under_constants(table, c, component, cell, outpin, step);
          if (sense == ARC_SENSE_NONE) continue;
          arc_selection sel = select_arc(c, Q.rise_transition, Q.fall_transition, w, sir, sif);
          narrow_arc_edges(sel, c, sense);
          if (sel.unknown)
            return gatepin_error(table, step, "ERROR: Undefined Unateness AND Timing Type in Gatepin %s.\n",
                                 d.gatepins.name(qg).c_str());
          if (sel.skip) {
            if (delaylongestgatepinhash.exists() && delaylongestgatepinhash.in_range(qg) &&
                delaylongestgatepinhash[qg].constraint_flag > 0)
              print_warning(
                  "WARNING: Gatepin %s, with Preset/Clear Timing Type Arc attribute, is Timing Constrained. Slew "
                  "values will be Ignored!\n",
                  d.gatepins.name(qg).c_str());
            continue;
          }
          double dr = 0.0, df = 0.0, sr = 0.0, sf = 0.0;
          if (perclock) std::fill(lft.begin(), lft.end(), 0.0), std::fill(lfv.begin(), lfv.end(), 0.0);
          const bool fall = src.compute(k, 0, sif, lft.data(), lfv.data(), n, df, sf);
          if (perclock) std::fill(lrt.begin(), lrt.end(), 0.0), std::fill(lrv.begin(), lrv.end(), 0.0);
          const bool rise = src.compute(k, 1, sir, lrt.data(), lrv.data(), n, dr, sr);
          double arise = (dr + (sel.x ? af : ar)) * derate.risedelay;
          double afall = (df + (sel.y ? ar : af)) * derate.falldelay;
          if (!table.spefnet(g) && c.timingsense != TSENSE_NONE) {
            double rs = sr, fs = sf;
            if (c.timingsense == TSENSE_NEGATIVE) rs = sf, fs = sr;
            if (c.timingsense == TSENSE_NON_UNATE) rs = fs = longest ? std::max(sr, sf) : std::min(sr, sf);
            double c1 = 0.0, c2 = 0.0;
            if (get_gatepin_total_output_net_CCS_receiver_capacitance(table, g, uint8_t(corner), 1, 0, rs, c1, c2,
                                                                      step) < 0)
              return -1;
            riserecv = c1;
            if (get_gatepin_total_output_net_CCS_receiver_capacitance(table, g, uint8_t(corner), 0, 0, fs, c1, c2,
                                                                      step) < 0)
              return -1;
            fallrecv = c1;
          }
          if (!table.spefnet(g)) table.write_loads(g).rise_load = riserecv, table.write_loads(g).fall_load = fallrecv;
          if (longest) {
            if (rise) P.rise_transition = std::max(P.rise_transition, sr);
            if (fall) P.fall_transition = std::max(P.fall_transition, sf);
          } else {
            if (rise && sr > 0.0) P.rise_transition = P.rise_transition <= 0.0 ? sr : std::min(P.rise_transition, sr);
            if (fall && sf > 0.0) P.fall_transition = P.fall_transition <= 0.0 ? sf : std::min(P.fall_transition, sf);
          }
          if (P.arcdelays_small)
            insert_gatepin_arcdelay(table, g, k, rise ? dr : get_gatepin_arcdelay(table, g, k, 1),
                                    fall ? df : get_gatepin_arcdelay(table, g, k, 0));
          if (rise && !(P.false_path_bits & 1) && constrained_by(q, sel.x) && better(arise, worstrise)) {
            P.constraint_flag = int8_t(P.constraint_flag | CONSTRAINT_RISE);
            worstrise = arise;
            if (replaces(arise, P.rise_arrival)) {
              P.rise_arrival = arise;
              P.previous_rise_gatepin = qg;
              P.rise_from_fall = sel.x ? 1 : 0;
              if (waveforms && risepoints > 0 && risetimes && risevolts) {
                std::copy(lrt.begin(), lrt.begin() + std::min(risepoints, n), risetimes);
                std::copy(lrv.begin(), lrv.begin() + std::min(risepoints, n), risevolts);
              }
            }
          }
          if (fall && !(P.false_path_bits & 2) && constrained_by(q, sel.y) && better(afall, worstfall)) {
            P.constraint_flag = int8_t(P.constraint_flag | CONSTRAINT_FALL);
            worstfall = afall;
            if (replaces(afall, P.fall_arrival)) {
              P.fall_arrival = afall;
              P.previous_fall_gatepin = qg;
              P.fall_from_rise = sel.y ? 1 : 0;
              if (waveforms && fallpoints > 0 && falltimes && fallvolts) {
                std::copy(lft.begin(), lft.begin() + std::min(fallpoints, n), falltimes);
                std::copy(lfv.begin(), lfv.begin() + std::min(fallpoints, n), fallvolts);
              }
            }
          }
          if (sel.edge && (P.false_path_bits & 3)) {
            int8_t f = P.constraint_flag;
            if (P.false_path_bits & 1) f = int8_t(f & 2);
            if (P.false_path_bits & 2) f = int8_t(f & 1);
            P.constraint_flag = f;
          }
          if (qd) {
            // From the input's arrival for this clock: of an input an input port drives, the
            // stored arrival also holds the clock's edge, which the clock pair adds.
            const std::array<int, 2> inedge = ci < entryedges.size() ? entryedges[ci] : std::array<int, 2>{0, 0};
            const double cr = qd->launch_arrival(longest, true, int(ci)), cf = qd->launch_arrival(longest, false, int(ci));
            const double crise = (dr + (sel.x ? cf : cr)) * derate.risedelay;
            const double cfall = (df + (sel.y ? cr : cf)) * derate.falldelay;
            const int erise = inedge[sel.x ? 1 : 0], efall = inedge[sel.y ? 0 : 1];
            if (rise && erise >= 0 && constrained_by(q, sel.x)) clocked.add(clocks[ci], erise, true, crise);
            if (fall && efall >= 0 && constrained_by(q, sel.y)) clocked.add(clocks[ci], efall, false, cfall);
          }
        }
      }
    }
    gatepinclockdomainhash_record* pd = clocksnum() > 1 && ICVactive != 1 ? get_gatepin_clockdomains(g) : nullptr;
    if (pd) {
      clocked.store(*pd, longest, [longest](double stored, double v) {
        return stored == 0.0 ? v : (longest ? std::max(stored, v) : std::min(stored, v));
      });
    }
  }
  const gatepin_sdc_record* sdc = table.sdc(g, P);
  if ((incrementaltimingoverwritemode == 2 || incrementaltimingoverwritemode == 3) && sdc) {
    const double sign = longest ? 1.0 : -1.0;
    P.rise_arrival *= 1.0 + sign * sdc->rise_uncertainty;
    P.fall_arrival *= 1.0 + sign * sdc->fall_uncertainty;
    gatepinclockdomainhash_record* pd = get_gatepin_clockdomains(g);
    if (pd && pd->launchcount() > 0) {
      for (double& v : pd->write_arrivals(longest, true)) v *= 1.0 + sign * sdc->rise_uncertainty;
      for (double& v : pd->write_arrivals(longest, false)) v *= 1.0 + sign * sdc->fall_uncertainty;
    }
  }
  return 0;
}

int calculate_CCS_timing_from_input_to_output_gatepin(TimingTable& table, hashref in, hashref out, int corner,
                                                      double cnear, double r, double cfar, int step,
                                                      double* risetimes, double* risevolts, int risepoints,
                                                      double* falltimes, double* fallvolts, int fallpoints,
                                                      double& riseslew, double& fallslew, double& risearrival,
                                                      double& fallarrival) {
  const bool longest = table.longest();
  const DesignStep& d = design[size_t(step)];
  if (!table.exists() || !table.in_range(in) || !table.in_range(out)) return 1;
  hashref outcell, incell, outcomp, incomp;
  const int outpin = get_gatepin_libindices(out, outcell, step);
  if (outpin < 0 || get_component_from_gatepin(out, outcomp, step) != 1) {
    print_error("ERROR: Gatepin %s is NOT a Component Pin!\n", d.gatepins.name(out).c_str());
    return 1;
  }
  const libcell_record* lc = get_libcell(outcell.bucket, outcell.slot);
  if (!lc || lc->pins[size_t(outpin)].direction != LIBPIN_OUTPUT) {
    print_error("ERROR: Gatepin %s is NOT a Component Output!\n", d.gatepins.name(out).c_str());
    return 1;
  }
  const int inpin = get_gatepin_libindices(in, incell, step);
  if (inpin < 0 || get_component_from_gatepin(in, incomp, step) != 1) {
    print_error("ERROR: Gatepin %s is NOT a Component Pin!\n", d.gatepins.name(in).c_str());
    return 1;
  }
  const libcell_record* ic = get_libcell(incell.bucket, incell.slot);
  if (!ic || ic->pins[size_t(inpin)].direction != LIBPIN_INPUT) {
    print_error("ERROR: Gatepin %s is NOT a Component Input!\n", d.gatepins.name(in).c_str());
    return 1;
  }
  // Two components of the same cell have no arc between them.
  if (incell != outcell || incomp != outcomp) {
    print_error("ERROR: No Timing Arcs Exist From %s To %s!\n", d.gatepins.name(in).c_str(),
                d.gatepins.name(out).c_str());
    return 1;
  }
  const componentderatehash_record derate =
      get_gatepin_derates(longest ? componentderatehashlongest : componentderatehashshortest, out, step);
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(out.bucket, out.slot, fanout, step);
  std::vector<hashref> receivers;
  if (resolve_fanout(table, fanout, step, receivers) < 0) return -1;
  const delaygatepinhash_record& Q = table[in];
  const double w = longest ? std::max(Q.rise_transition, Q.fall_transition)
                           : std::min(Q.rise_transition, Q.fall_transition);
  const timinghash_pin_record* pinrec = timing_pin(outcell.bucket, outcell.slot, corner, outpin);
  const int containers = pinrec ? pinrec->containercount() : 0;
  const direction_source src{table, out, outcell, corner, outpin, step, cnear, r, cfar};
  double worstrise = longest ? 0.0 : DBL_MAX, worstfall = worstrise, sir = 0.0, sif = 0.0;
  for (int k = 0; k < containers; ++k) {
    const timinghash_arccontainer_record& c = pinrec->containers[size_t(k)];
    if (c.relatedpin != inpin) continue;
    if (c.when) {
      char value = 0;
      if (calculate_when_constant_value(table, c.when->c_str(), outcomp, step, value) < 0) return -1;
      if (value != 'x' && value != '1' && value != 0) continue;
    }
    const int sense = arc_sense_under_constants(table, c, outcomp, outcell, outpin, step);
    if (sense == ARC_SENSE_NONE) continue;
    arc_selection sel = select_arc(c, Q.rise_transition, Q.fall_transition, w, sir, sif);
    narrow_arc_edges(sel, c, sense);
    if (sel.unknown)
      return gatepin_error(table, step, "ERROR: Undefined Unateness AND Timing Type in Gatepin %s.\n",
                           d.gatepins.name(in).c_str());
    if (sel.skip) {
      print_warning(
          "WARNING: Gatepin %s, with Preset/Clear Timing Type Arc attribute, is Timing Constrained. Slew values will "
          "be Ignored!\n",
          d.gatepins.name(in).c_str());
      continue;
    }
    double dr = 0.0, df = 0.0, sr = riseslew, sf = fallslew;
    // A direction that is not computed is neither combined nor stored.
    const bool fall = src.compute(k, 0, sif, falltimes, fallvolts, fallpoints, df, sf) && src.has_source();
    const bool rise = src.compute(k, 1, sir, risetimes, risevolts, risepoints, dr, sr) && src.has_source();
    const double arise = (dr + (sel.x ? Q.fall_arrival : Q.rise_arrival)) * derate.risedelay;
    const double afall = (df + (sel.y ? Q.rise_arrival : Q.fall_arrival)) * derate.falldelay;
    if (longest) {
      if (rise) riseslew = std::max(riseslew, sr);
      if (fall) fallslew = std::max(fallslew, sf);
      if (rise && arise > worstrise) worstrise = arise, risearrival = std::max(risearrival, arise);
      if (fall && afall > worstfall) worstfall = afall, fallarrival = std::max(fallarrival, afall);
    } else {
      if (rise && sr > 0.0) riseslew = riseslew <= 0.0 ? sr : std::min(riseslew, sr);
      if (fall && sf > 0.0) fallslew = fallslew <= 0.0 ? sf : std::min(fallslew, sf);
      if (rise && arise > 0.0 && arise < worstrise) {
        worstrise = arise;
        if (risearrival <= 0.0 || arise < risearrival) risearrival = arise;
      }
      if (fall && afall > 0.0 && afall < worstfall) {
        worstfall = afall;
        if (fallarrival <= 0.0 || afall < fallarrival) fallarrival = afall;
      }
    }
  }
  return 0;
}

int dump_local_delay_calculation(TimingTable& table, hashref in, hashref out, int corner, double cnear, double r,
                                 double cfar, int step, double* risetimes, double* risevolts, int risepoints,
                                 double* falltimes, double* fallvolts, int fallpoints, double& riseslew,
                                 double& fallslew, double& risearrival, double& fallarrival) {
  if (!table.exists() || in.bucket == 0 || out.bucket == 0) return 1;
  if (corner < 0 || corner >= int(libcornerscount)) corner = 0;
  const DesignStep& d = design[size_t(step)];
  print_divider_line();
  print_info("INFO: Reporting CCS Timing Annotation From %s To %s.\n", d.gatepins.name(in).c_str(),
             d.gatepins.name(out).c_str());
  double rs = 0.0, fs = 0.0, ra = 0.0, fa = 0.0;
  const int status = calculate_CCS_timing_from_input_to_output_gatepin(table, in, out, corner, cnear, r, cfar, step,
                                                                       risetimes, risevolts, risepoints, falltimes,
                                                                       fallvolts, fallpoints, rs, fs, ra, fa);
  if (status < 0) return status;
  print_info("INFO: Rise Delay: %.19lf, Fall Delay: %.19lf, Rise Transition: %.19lf, Fall Transition: %.19lf.\n", ra,
             fa, rs, fs);
  riseslew = rs, fallslew = fs, risearrival = ra, fallarrival = fa;
  return status;
}

double combine_max(double a, double b) { return a > b ? a : b; }
double combine_min(double a, double b) { return a < b ? a : b; }

void get_input_to_output_timing_arc_delays_for_annotated_slews_and_risefall(
    hashref g, hashref cell, int outpin, int relatedpin, double ar, double af, double sr, double sf, double cnear,
    double r, double cfar, int inputtransition, combine_function combine, double* riseresult, double* fallresult,
    int* outputtransition, int* risesource, int* fallsource, int* both, double* risetimes, double* risevolts,
    int risepoints, double* falltimes, double* fallvolts, int fallpoints, int corner, int step) {
  TimingTable& table = delaylongestgatepinhash;
  if (combine == combine_max) {
    *riseresult = *fallresult = 0.0;
  } else if (combine == combine_min) {
    *riseresult = *fallresult = DBL_MAX;
  } else {
    print_warning("WARNING: combinefunction is NOT min() or max()!\n");
  }
  *risesource = *fallsource = -1;
  const DesignStep& d = design[size_t(step)];
  if (!table.exists() || !table.in_range(g) || !d.gatepins.valid(g)) return;
  hashref libcell;
  if (get_gatepin_libindices(g, libcell, step) < 0) {
    print_warning("ERROR: Gatepin %s does NOT correspond to a Component Output!\n", d.gatepins.name(g).c_str());
    return;
  }
  const timinghash_slot* ts = timing_cell(cell.bucket, cell.slot);
  const timinghash_pin_record* pinrec = timing_pin(cell.bucket, cell.slot, corner, outpin);
  if (!ts || !pinrec) return;
  const bool sequential = ts->celltype == CELLTYPE_SEQUENTIAL;
  if (sequential) *both = 1;
  double riseload = table.loads(g).rise_load, fallload = table.loads(g).fall_load;
  if (riseload == 0.0 && fallload == 0.0) riseload = fallload = table.loads(g).total_load;
  if (!table[g].arcdelays_small) init_gatepin_arcdelays(table, g, pinrec->containercount());
  const direction_source src{table, g, cell, corner, outpin, step, cnear, r, cfar};
  int previoussense = -1;
  for (int k = 0; k < pinrec->containercount(); ++k) {
    const timinghash_arccontainer_record& c = pinrec->containers[size_t(k)];
    if (c.relatedpin != relatedpin) continue;
    if (previoussense >= 0 && c.timingsense != previoussense) *both = 1;
    previoussense = c.timingsense;
    double sir = 0.0, sif = 0.0;
    bool risefromfall = false, fallfromrise = false, opposite = false;
    int out = inputtransition;
    if (!sequential && ts->celltype == CELLTYPE_COMBINATIONAL && c.timingtype == TIMINGTYPE_COMBINATIONAL) {
      if (c.timingsense == TSENSE_POSITIVE) {
        sir = sr, sif = sf;
      } else if (c.timingsense == TSENSE_NEGATIVE) {
        out = inputtransition == 1 ? 0 : 1, opposite = risefromfall = fallfromrise = true;
        sir = sf, sif = sr;
      } else if (c.timingsense == TSENSE_NON_UNATE) {
        sir = sif = std::max(sr, sf);
      } else {
        continue;
      }
    } else if (sequential && c.timingtype == TIMINGTYPE_RISING_EDGE) {
      sir = sif = sr, fallfromrise = true;
    } else if (sequential && c.timingtype == TIMINGTYPE_FALLING_EDGE) {
      sir = sif = sf, risefromfall = true;
    } else {
      continue;
    }
    *outputtransition = out;
    const bool sourced = c.timingsense != TSENSE_NON_UNATE || sequential;
    const int source = opposite ? 1 : 0;
    double dr = 0.0, df = 0.0, rs = 0.0, fs = 0.0;
    bool rise = false, fall = false;
    auto nldm = [&](int edge, double slew, double load, double* times, double* volts, int points, double& delay) {
      if (RCmode == RCMODE_LUMPED) {
        get_NLDM_delay_and_slew_lumped(cell.bucket, cell.slot, outpin, uint8_t(corner), k, slew, load, edge, dr, df,
                                       rs, fs);
      } else if (RCmode == RCMODE_PIMODEL) {
        if (times && volts) std::fill(times, times + points, 0.0), std::fill(volts, volts + points, 0.0);
        if (!times || !volts || points != NLDM_WAVEFORM_POINTS) return false;
        get_NLDM_delay_and_slew_pi_ceff(cell.bucket, cell.slot, outpin, uint8_t(corner), k, slew, cnear, r,
                                        cfar + load, edge, times, volts, points, dr, df, rs, fs);
      } else {
        return false;
      }
      delay = edge == 1 ? dr : df;
      return true;
    };
    if (out == 1 || *both == 1) {
      rise = timingmodel == TIMINGMODEL_CCS
                 ? src.compute(k, 1, sir, risetimes, risevolts, risepoints, dr, rs) && src.has_source()
                 : nldm(1, sir, riseload, risetimes, risevolts, risepoints, dr);
    }
    if (out == 0 || *both == 1) {
      fall = timingmodel == TIMINGMODEL_CCS
                 ? src.compute(k, 0, sif, falltimes, fallvolts, fallpoints, df, fs) && src.has_source()
                 : nldm(0, sif, fallload, falltimes, fallvolts, fallpoints, df);
    }
    if (rise) {
      *riseresult = combine(*riseresult, dr + (risefromfall ? af : ar));
      if (sourced) *risesource = source;
    }
    if (fall) {
      *fallresult = combine(*fallresult, df + (fallfromrise ? ar : af));
      if (sourced) *fallsource = source;
    }
    if (combine == combine_max) insert_gatepin_rewrite_non_zero_arcdelay(table, g, k, rise ? dr : 0.0, fall ? df : 0.0);
  }
}

int annotate_output_gatepin_iterative_transition_CCS(TimingTable& table, hashref g,
                                                     const gatepinflatconns_record* fanout, double cnear, double r,
                                                     double cfar, int corner, int step, double* risetimes,
                                                     double* risevolts, int risepoints, double* falltimes,
                                                     double* fallvolts, int fallpoints) {
  const DesignStep& d = design[size_t(step)];
  if (!table.exists() || !table.in_range(g) || !d.gatepins.valid(g)) return 0;
  hashref cell, component;
  const int outpin = get_gatepin_libindices(g, cell, step);
  delaygatepinhash_record& P = table[g];
  const libcell_record* lc = outpin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
  if (outpin < 0 || !lc || get_component_from_gatepin(g, component, step) != 1) {
    if (RCmode == RCMODE_PIMODEL || RCmode == RCMODE_DETAILED) {
      saturated_ramp(P.rise_transition, P.rise_arrival, risepoints, risetimes, risevolts);
      saturated_ramp(P.fall_transition, P.fall_arrival, fallpoints, falltimes, fallvolts);
    }
    return 0;
  }
  std::vector<hashref> receivers;
  if (resolve_fanout(table, fanout, step, receivers) < 0) return -1;
  const timinghash_pin_record* pinrec = timing_pin(cell.bucket, cell.slot, corner, outpin);
  const int containers = pinrec ? pinrec->containercount() : 0;
  init_gatepin_arcdelays(table, g, containers);
  const timinghash_slot* ts = timing_cell(cell.bucket, cell.slot);
  const bool sequential = ts && ts->celltype == CELLTYPE_SEQUENTIAL;
  const direction_source src{table, g, cell, corner, outpin, step, cnear, r, cfar};
  bool changed = false, unknownseen = false, reached = false;
  for (size_t ip = 0; ip < lc->pins.size() && containers > 0; ++ip) {
    if (lc->pins[ip].direction != LIBPIN_INPUT) continue;
    hashref qg;
    if (!find_component_pin_gatepin(component, int(ip), qg, step) || !table.in_range(qg)) {
      print_warning("WARNING: Cannot Find Input Gatepin %s!\n",
                    component_pin_name(component, lc->pins[ip].name, step).c_str());
      continue;
    }
    const delaygatepinhash_record& Q = table[qg];
    if (Q.constant_value == 'x') unknownseen = true;
    if (pessimisticcyclicslewsNOprevannotation == 0) {
      if (Q.previous_rise_gatepin.none()) continue;
      reached = true;
    }
    if (Q.constant_value != 'x') continue;
    const double w = std::max(Q.rise_transition, Q.fall_transition);
    for (int k = 0; k < containers; ++k) {
      const timinghash_arccontainer_record& c = pinrec->containers[size_t(k)];
      if (c.relatedpin != int(ip)) continue;
      if (c.when) {
        char value = 0;
        if (calculate_when_constant_value(table, c.when->c_str(), component, step, value) < 0) return -1;
        if (value != 'x' && value != '1' && value != 0) continue;
      }
      if (arc_sense_under_constants(table, c, component, cell, outpin, step) == ARC_SENSE_NONE) continue;
      double sir = 0.0, sif = 0.0;
      const arc_selection sel = select_arc(c, Q.rise_transition, Q.fall_transition, w, sir, sif);
      if (sel.unknown)
        return gatepin_error(table, step, "ERROR: Undefined Unateness AND Timing Type in Gatepin %s.\n",
                             d.gatepins.name(qg).c_str());
      if (sel.skip) {
        if (Q.constraint_flag > 0)
          print_warning(
              "WARNING: Gatepin %s, with Preset/Clear Timing Type Arc attribute, is Timing Constrained. Slew values "
              "will be Ignored!\n",
              d.gatepins.name(qg).c_str());
        continue;
      }
      double dr = 0.0, df = 0.0, sr = P.rise_transition, sf = P.fall_transition;
      const bool fall = src.compute(k, 0, sif, falltimes, fallvolts, fallpoints, df, sf);
      const bool rise = src.compute(k, 1, sir, risetimes, risevolts, risepoints, dr, sr);
      if (!table.spefnet(g)) {
        double r1 = 0, f1 = 0, r2 = 0, f2 = 0;
        if (get_CCS_total_output_net_capacitance(table, g, fanout, uint8_t(corner), 0, r1, f1, r2, f2, step) < 0)
          return -1;
        table.write_loads(g).rise_load = r1, table.write_loads(g).fall_load = f1;
      }
      if (P.constraint_flag != CONSTRAINT_ASYNC_CONTROL)
        P.constraint_flag = int8_t(sel.edge && sequential ? 3 : Q.constraint_flag);
      if (rise && sr - P.rise_transition > 0.0) P.rise_transition = sr, changed = true;
      if (fall && sf - P.fall_transition > 0.0) P.fall_transition = sf, changed = true;
    }
  }
  if (changed) return 0;
  return (!unknownseen || reached) ? 1 : 0;
}
