#include "timing/delay/nldm_delay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/delay/interpolation.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/pi_model.h"
#include "timing/library/timing_library.h"

namespace {

const timinghash_arccontainer_record* arc_container(uint64_t bucket, int slot, uint8_t corner, int pin,
                                                    int container) {
  const timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  if (!p || container < 0 || container >= p->containercount()) return nullptr;
  return &p->containers[size_t(container)];
}


// Lower slew, delay and upper slew thresholds of the edge.
void thresholds_of(int edge, double& L, double& O, double& U) {
  if (edge == 1) {
    L = slewlowerthresholdpctrise, O = outputthresholdpctrise, U = slewupperthresholdpctrise;
  } else {
    L = slewlowerthresholdpctfall, O = outputthresholdpctfall, U = slewupperthresholdpctfall;
  }
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

void write_edge(int edge, double delay, double slew, double& risedelay, double& falldelay, double& riseslew,
                double& fallslew) {
  if (edge == 1) {
    risedelay = delay, riseslew = slew;
  } else {
    falldelay = delay, fallslew = slew;
  }
}

// The group's tables as index_lumped_tables found them, while the group has the tables it had.
bool lumped_tables_indexed(const timinghash_arccontainer_record& c) {
  return c.indexedtables != 0 && c.indexedtables == c.arcs.size();
}

// The edge's delay and transition tables of the group (edge 1 rise, else fall), the last of each
// name, nullptr for none: from the group's index while it has the tables it was indexed with,
// else by name.
void edge_table_records(const timinghash_arccontainer_record& c, int edge, const timinghash_arc_record*& delay,
                        const timinghash_arc_record*& transition) {
  const int e = edge == 1 ? 1 : 0;
  delay = transition = nullptr;
  if (lumped_tables_indexed(c)) {
    if (c.delaytable[e] >= 0) delay = &c.arcs[size_t(c.delaytable[e])];
    if (c.transitiontable[e] >= 0) transition = &c.arcs[size_t(c.transitiontable[e])];
    return;
  }
  for (int i = 0; i < c.arccount() && i < int(c.arcnames.size()); ++i) {
    if (c.arcnames[size_t(i)] == LUMPED_DELAY_TABLE[e])
      delay = &c.arcs[size_t(i)];
    else if (c.arcnames[size_t(i)] == LUMPED_TRANSITION_TABLE[e])
      transition = &c.arcs[size_t(i)];
  }
}

// One edge's delay and transition (0 without the table); two tables on the same axes are
// bracketed once.
void lumped_edge(const timinghash_arccontainer_record& c, int edge, double slew, double load, double& delay,
                 double& outslew) {
  const int e = edge == 1 ? 1 : 0;
  if (lumped_tables_indexed(c) && (c.sharedaxes & (1u << e))) {
    LUT_delay_pair(c.arcs[size_t(c.delaytable[e])], c.arcs[size_t(c.transitiontable[e])],
                   (c.sharedaxes & (4u << e)) != 0, slew, load, delay, outslew);
    return;
  }
  const timinghash_arc_record *d = nullptr, *t = nullptr;
  edge_table_records(c, edge, d, t);
  delay = d ? LUT_delay(*d, slew, load) : 0.0;
  outslew = t ? LUT_delay(*t, slew, load) : 0.0;
}

// The lumped delay and slew of the edge at one load, without writing anything.
void lumped(uint64_t bucket, int slot, int pin, uint8_t corner, int container, double slew, double load, int edge,
            double& delay, double& outslew) {
  delay = outslew = 0.0;
  const timinghash_arccontainer_record* c = arc_container(bucket, slot, corner, pin, container);
  if (!c) return;
  lumped_edge(*c, edge, slew, load, delay, outslew);
  delay = finite_or_zero(delay);
  outslew = finite_or_zero(outslew);
}

// A straight full-swing ramp crossing the delay threshold at `delay`, whose lower-to-upper
// threshold time is `slew`, moved later when it would start before 0. A slew of 0 or less (a
// table extrapolated past its last index) is a step at the delay, not a ramp running backwards.
void straight_ramp(double delay, double slew, double L, double O, double U, double* times, double* volts) {
  if (!(slew > 0.0)) slew = 0.0;
  const double swing = std::fabs(U - L) > 0.0 ? slew / std::fabs(U - L) : slew;
  double start = delay - O * swing;
  const double shift = start < 0.0 ? -start : 0.0;
  for (int i = 0; i < NLDM_WAVEFORM_POINTS; ++i) times[i] = delay + shift + (volts[i] - O) * swing;
}

}  // namespace

double get_NLDM_delay_and_slew_lumped(uint64_t bucket, int slot, int pin, uint8_t corner, int container, double slew,
                                      double load, int edge, double& risedelay, double& falldelay, double& riseslew,
                                      double& fallslew) {
  double delay = 0.0, outslew = 0.0;
  lumped(bucket, slot, pin, corner, container, slew, load, edge, delay, outslew);
  write_edge(edge, delay, outslew, risedelay, falldelay, riseslew, fallslew);
  return delay;
}

void get_NLDM_delays_and_slews_lumped(uint64_t bucket, int slot, int pin, uint8_t corner, int container,
                                      double riseinslew, double riseload, double fallinslew, double fallload,
                                      double& risedelay, double& falldelay, double& riseslew, double& fallslew) {
  if (const timinghash_arccontainer_record* c = arc_container(bucket, slot, corner, pin, container)) {
    NLDM_delays_and_slews_lumped(*c, riseinslew, riseload, fallinslew, fallload, risedelay, falldelay, riseslew,
                                 fallslew);
    return;
  }
  risedelay = falldelay = riseslew = fallslew = 0.0;
}

void NLDM_delays_and_slews_lumped(const timinghash_arccontainer_record& c, double riseinslew, double riseload,
                                  double fallinslew, double fallload, double& risedelay, double& falldelay,
                                  double& riseslew, double& fallslew) {
  double dr = 0.0, df = 0.0, sr = 0.0, sf = 0.0;
  lumped_edge(c, 1, riseinslew, riseload, dr, sr);
  lumped_edge(c, 0, fallinslew, fallload, df, sf);
  risedelay = finite_or_zero(dr), riseslew = finite_or_zero(sr);
  falldelay = finite_or_zero(df), fallslew = finite_or_zero(sf);
}

double get_NLDM_delay_and_slew_pi_ceff(uint64_t bucket, int slot, int pin, uint8_t corner, int container, double slew,
                                       double cnear, double r, double cfar, int edge, double* times, double* volts,
                                       int n, double& risedelay, double& falldelay, double& riseslew,
                                       double& fallslew, double tolerance) {
  if (!times || !volts || n != NLDM_WAVEFORM_POINTS) return 0.0;
  double L, O, U;
  thresholds_of(edge, L, O, U);
  const double w[NLDM_WAVEFORM_POINTS] = {0.0, L, O, U, 1.0};
  std::copy(w, w + NLDM_WAVEFORM_POINTS, volts);
  const double A = std::fabs(U - L);
  const double ctotal = cnear + cfar;

  double d = 0.0, outslew = 0.0;
  // The regions divide by O and by U - O as well: thresholds that leave any of them empty
  // give no effective capacitance, so the load is taken whole.
  const bool regions = A > 0.0 && O != 0.0 && U != O && std::isfinite(A);
  bool done = false;
  if (regions) {
    const timinghash_arccontainer_record* c = arc_container(bucket, slot, corner, pin, container);
    // The edge's tables, found once for all the iterations; a name given twice: the last table wins.
    const timinghash_arc_record *delaytable = nullptr, *transitiontable = nullptr;
    if (c) edge_table_records(*c, edge, delaytable, transitiontable);
    double cd = ctotal, c1 = ctotal, c2 = ctotal;
    double s1 = 0.0, s2 = 0.0, previous = 0.0;
    for (int iteration = 1; iteration <= 50; ++iteration) {
      d = delaytable ? LUT_delay(*delaytable, slew, cd) : 0.0;
      if (transitiontable) {
        s1 = LUT_delay(*transitiontable, slew, c1);
        s2 = LUT_delay(*transitiontable, slew, c2);
      }
      // A table extrapolated far past its slews (an input slew of many times its last index) can
      // give a transition below 0: a ramp running backwards, whose regions weigh nothing. The
      // iteration then swings between ever larger negative values, so the load is taken whole.
      if (s1 < 0.0 || s2 < 0.0) break;
      // The first ramp, from 0 to the delay threshold, must start at 0 or later.
      const double B = s1 * std::fabs(O) / A;
      const double S = B > d ? B - d : 0.0;
      const double D = d + S;
      times[0] = D - B;
      times[1] = D - s1 * std::fabs(O - L) / A;
      times[2] = D;
      times[3] = D + s2 * std::fabs(U - O) / A;
      times[4] = times[3] + S + s2 * std::fabs(2.0 - U) / A;
      const double at[3] = {times[0], times[2], times[3]}, levels[3] = {w[0], w[2], w[3]};
      compute_pi_model_adjacent_region_ceffs_multiramp(times, volts, n, 1.0, cnear, r, cfar, at, levels, c1, c2);
      if (!std::isfinite(c1)) c1 = ctotal;
      cd = c1;
      if (!std::isfinite(c2)) c2 = ctotal;
      outslew = times[3] - times[1];
      if (!std::isfinite(d) || !std::isfinite(outslew)) break;
      if (std::fabs(outslew - previous) < tolerance || iteration == 50) {
        done = true;
        break;
      }
      previous = outslew;
    }
  }
  if (!done) {
    lumped(bucket, slot, pin, corner, container, slew, ctotal, edge, d, outslew);
    straight_ramp(d, outslew, L, O, U, times, volts);
  }
  write_edge(edge, d, outslew, risedelay, falldelay, riseslew, fallslew);
  return d;
}

void get_input_to_output_gatepin_slew(hashref in, hashref out, double& riseslew, double& fallslew, int corner,
                                      int step) {
  const TimingTable& t = delaylongestgatepinhash;
  const bool have = t.exists() && t.in_range(out) && t.in_range(in);
  const driver_load_record ol = have ? t.loads(out) : driver_load_record{};
  double riseload = ol.rise_load, fallload = ol.fall_load;
  if (std::fabs(riseload) <= DBL_THRSHLD && std::fabs(fallload) <= DBL_THRSHLD) riseload = fallload = ol.total_load;

  hashref outcell, incell;
  const int outpin = get_gatepin_libindices(out, outcell, step);
  const int inpin = get_gatepin_libindices(in, incell, step);
  if (outpin < 0 || inpin < 0) {
    const DesignStep& d = design[step];
    print_error("ERROR: Cannot Find Gatepins %s->%s to Compute Input to Output Gatepin Slew!\n",
                d.gatepins.name(in).c_str(), d.gatepins.name(out).c_str());
    return;
  }
  const delaygatepinhash_record& i = have ? t[in] : t.initial();
  const double r = i.rise_transition, f = i.fall_transition, m = std::max(r, f);
  riseslew = fallslew = 0.0;

  const timinghash_slot* cell = timing_cell(outcell.bucket, outcell.slot);
  const timinghash_pin_record* p = timing_pin(outcell.bucket, outcell.slot, corner, outpin);
  if (!cell || !p) return;
  for (int k = 0; k < p->containercount(); ++k) {
    const timinghash_arccontainer_record& c = p->containers[size_t(k)];
    if (c.relatedpin != inpin || c.arccount() == 0) continue;
    // Input slews for the rise and the fall transition table; NaN: not read.
    double forrise = NAN, forfall = NAN;
    if (cell->celltype == CELLTYPE_COMBINATIONAL) {
      if (c.timingsense == TSENSE_POSITIVE)
        forrise = r, forfall = f;
      else if (c.timingsense == TSENSE_NEGATIVE)
        forrise = f, forfall = r;
      else
        forrise = forfall = m;
    } else if (cell->celltype == CELLTYPE_SEQUENTIAL) {
      if (c.timingtype == TIMINGTYPE_RISING_EDGE)
        forrise = forfall = r;
      else if (c.timingtype == TIMINGTYPE_FALLING_EDGE)
        forrise = forfall = f;
      else if ((c.timingtype == 0 || c.timingtype == TIMINGTYPE_COMBINATIONAL) && c.timingsense == TSENSE_POSITIVE)
        forrise = r, forfall = f;
      else if ((c.timingtype == 0 || c.timingtype == TIMINGTYPE_COMBINATIONAL) && c.timingsense == TSENSE_NEGATIVE)
        forrise = f, forfall = r;
    }
    if (std::isnan(forrise)) continue;
    for (int a = 0; a < c.arccount() && a < int(c.arcnames.size()); ++a) {
      if (c.arcnames[size_t(a)] == "rise_transition")
        riseslew = finite_or_zero(
            get_LUT_delay(outcell.bucket, outcell.slot, uint8_t(corner), outpin, k, a, forrise, riseload));
      else if (c.arcnames[size_t(a)] == "fall_transition")
        fallslew = finite_or_zero(
            get_LUT_delay(outcell.bucket, outcell.slot, uint8_t(corner), outpin, k, a, forfall, fallload));
    }
  }
}
