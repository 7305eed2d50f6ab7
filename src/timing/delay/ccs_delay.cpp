#include "timing/delay/ccs_delay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/delay/ccs_vectors.h"
#include "timing/delay/interpolation.h"
#include "timing/delay/load_capacitance.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/awe.h"
#include "timing/interconnect/awe_response.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/timing_library.h"

namespace {

// The smaller value at x0 and the larger at x1 (times grow with load and slew); one value when
// the two abscissas coincide.
double tp(double x0, double x1, double x, double y0, double y1) {
  if (x0 == x1) return std::min(y0, y1);
  return linear_interpolation_timepoints(x0, x1, x, y0, y1);
}

// The four vectors around (slew, load) of one timing group and edge, and how to interpolate
// any per-vector quantity over them.
struct surrounding {
  const timinghash_ccsvectorset_record* set = nullptr;
  int a1 = 0, a2 = 0, b1 = -1, b2 = -1;
  double slew = 0.0, load = 0.0;

  bool find(uint64_t b, int s, int corner, int pin, int group, int edge, double x, double c) {
    set = get_ccs_vector_set(b, s, corner, pin, group, edge);
    slew = x, load = c;
    return set && find_interpolation_current_vector_indices(b, s, corner, pin, group, edge, x, c, a1, a2, b1, b2) == 1;
  }
  const timinghash_ccsvector_record& v(int k) const { return *set->vectors[size_t(k)]; }
  bool holds(double c) const {
    const double l0 = v(a1).totaloutputnetcapacitance, l1 = v(a2).totaloutputnetcapacitance;
    return std::min(l0, l1) < c && c < std::max(l0, l1);
  }
  template <class F>
  double at(F value) const {
    const double x0 = v(a1).totaloutputnetcapacitance, x1 = v(a2).totaloutputnetcapacitance;
    if (b1 < 0 || b2 < 0) return tp(x0, x1, load, value(a1), value(a2));
    const double y0 = v(a1).inputnettransition, y1 = v(b1).inputnettransition;
    const double r0 = tp(x0, x1, load, value(a1), value(a2));
    const double r1 = tp(x0, x1, load, value(b1), value(b2));
    return tp(y0, y1, slew, r0, r1);
  }
};

struct trip_times {
  double lower = 0.0, output = 0.0, upper = 0.0;
};

struct arc_key {
  uint64_t b;
  int s, corner, pin, group, edge;
};

double trip(const arc_key& k, int vector, int which) {
  double t[3] = {0.0, 0.0, 0.0};
  get_current_vector_trip_point_time_values(k.b, k.s, k.corner, k.pin, k.group, k.edge, vector, t[0], t[1], t[2]);
  return t[which];
}

// The input's reference time, interpolated in slew from the smaller to the larger value.
double reference_time(const arc_key& k, double x) {
  int first = 0, second = -1;
  if (find_reference_time_interpolation_current_vector_indices(k.b, k.s, k.corner, k.pin, k.group, k.edge, x, first,
                                                               second) != 1)
    return 0.0;
  const timinghash_ccsvectorset_record* set = get_ccs_vector_set(k.b, k.s, k.corner, k.pin, k.group, k.edge);
  const timinghash_ccsvector_record& f = *set->vectors[size_t(first)];
  if (second < 0) return f.referencetime;
  const timinghash_ccsvector_record& g = *set->vectors[size_t(second)];
  const double lo = std::min(f.referencetime, g.referencetime), hi = std::max(f.referencetime, g.referencetime);
  if (lo == hi || g.inputnettransition == f.inputnettransition) return lo;
  return lo + (x - f.inputnettransition) / (g.inputnettransition - f.inputnettransition) * (hi - lo);
}

// Below the fastest characterised input the output's transition no longer follows the input's:
// it tends to the step response, which the fastest run already shows (an INVX1 at 2 fF switches
// with the same 20-80 % transition for a step as for its fastest 10 ps ramp). Extrapolating every
// trip time linearly in slew shrinks the transition without a floor instead, and far enough
// below the grid later points come out before earlier ones: an unloaded INVX1 driven by a step
// got a negative slew. So the waveform keeps the shape of the fastest run, and only its timing
// follows the slew, to the output crossing extrapolated as before. The input slew the shape is
// read at:
double shape_slew(const arc_key& k, double x) {
  const timinghash_ccsvectorset_record* set = get_ccs_vector_set(k.b, k.s, k.corner, k.pin, k.group, k.edge);
  return set && set->vectorcount() > 0 && set->vectors[0] ? std::max(x, set->vectors[0]->inputnettransition) : x;
}

// How far the output crossing at slew x and load c lies from that of the shape's run.
double timing_shift(const arc_key& k, double x, double c) {
  const double xs = shape_slew(k, x);
  if (xs == x) return 0.0;
  surrounding at, shape;
  if (!at.find(k.b, k.s, k.corner, k.pin, k.group, k.edge, x, c) ||
      !shape.find(k.b, k.s, k.corner, k.pin, k.group, k.edge, xs, c))
    return 0.0;
  return at.at([&](int v) { return trip(k, v, 1); }) - shape.at([&](int v) { return trip(k, v, 1); });
}

// Trip times at loads (c1 for the lower and output times, c2 for the upper one).
bool evaluate(const arc_key& k, double x, double c1, double c2, trip_times& t) {
  const double xs = shape_slew(k, x);
  surrounding s1, s2;
  if (!s1.find(k.b, k.s, k.corner, k.pin, k.group, k.edge, xs, c1)) return false;
  if (!s2.find(k.b, k.s, k.corner, k.pin, k.group, k.edge, xs, c2)) return false;
  const double shift = timing_shift(k, x, c1);
  t.lower = s1.at([&](int v) { return trip(k, v, 0); }) + shift;
  t.output = s1.at([&](int v) { return trip(k, v, 1); }) + shift;
  t.upper = s2.at([&](int v) { return trip(k, v, 2); }) + shift;
  return true;
}

bool has_vectors(const arc_key& k) {
  const timinghash_ccsvectorset_record* set = get_ccs_vector_set(k.b, k.s, k.corner, k.pin, k.group, k.edge);
  return set && set->vectorcount() > 0;
}

// The receivers' CCS loads of the next iteration, from the previous trip times.
int receiver_loads(TimingTable& table, hashref driver, const arc_key& k, const trip_times& prev, double prevslew,
                   double& c1, double& c2, int step) {
  if (ccsreceivercapheuristicmethodenable == 1)
    return get_gatepin_total_output_net_CCS_receiver_capacitance_heuristic_method(
        table, driver, uint8_t(k.corner), k.edge, c1, 2.0 * (prev.output - prev.lower),
        2.0 * (prev.upper - prev.output), c2, step);
  return get_gatepin_total_output_net_CCS_receiver_capacitance(table, driver, uint8_t(k.corner), k.edge, 0, prevslew,
                                                                c1, c2, step);
}

void max_iterations_warning(hashref driver, int step, int k, double prev, double slew) {
  const DesignStep& d = design[size_t(step)];
  print_warning("WARNING: CCS MAX ITERS, gatepin %s, iter = %d, prev slew = %lf, slew = %lf, diff = %lf\n",
                d.gatepins.valid(driver) ? d.gatepins.name(driver).c_str() : "", k, prev, slew, slew - prev);
}

}  // namespace

double get_CCS_delay_at_load(hashref cell, int corner, double x, double load, int pin, int group, int edge,
                             double& delay, double& outslew) {
  const arc_key k{cell.bucket, cell.slot, corner, pin, group, edge};
  trip_times t;
  if (corner != 0 || !has_vectors(k) || !evaluate(k, x, load, load, t)) return 0.0;
  outslew = t.upper - t.lower;
  delay = t.output - reference_time(k, x);
  return delay;
}

double get_CCS_slew(hashref cell, int corner, int pin, int edge, double& slew, double x, double load1, double load2) {
  const timinghash_pin_record* p = corner == 0 ? timing_pin(cell.bucket, cell.slot, corner, pin) : nullptr;
  for (int group = 0; p && group < p->containercount(); ++group) {
    const arc_key k{cell.bucket, cell.slot, corner, pin, group, edge};
    trip_times t;
    if (has_vectors(k) && evaluate(k, x, load1, load2, t)) slew = t.upper - t.lower;
  }
  return slew;
}

void get_CCS_delay_and_multiregion_slews(hashref cell, int corner, int pin, int group, int edge, double x,
                                         double& delay, double& slew, double* durations, const double* loads,
                                         const double* bounds, int boundcount) {
  delay = slew = 0.0;
  const timinghash_pin_record* p = corner == 0 ? timing_pin(cell.bucket, cell.slot, corner, pin) : nullptr;
  if (!p || !durations || !loads || !bounds || boundcount < 2) return;
  const bool rise = edge == 1;
  const double L = rise ? slewlowerthresholdpctrise : slewlowerthresholdpctfall;
  const double O = rise ? outputthresholdpctrise : outputthresholdpctfall;
  const double U = rise ? slewupperthresholdpctrise : slewupperthresholdpctfall;
  auto region = [&](int j, double lo, double hi) {
    return std::fabs(bounds[j] - lo) <= 1e-10 && std::fabs(bounds[j + 1] - hi) <= 1e-10;
  };
  const int first = group < 0 ? 0 : group, last = group < 0 ? p->containercount() - 1 : group;
  for (int g = first; g <= last && g < p->containercount(); ++g) {
    const arc_key k{cell.bucket, cell.slot, corner, pin, g, edge};
    if (!has_vectors(k)) continue;
    double previous = 0.0, lower = 0.0, upper = 0.0;
    bool haslower = false, hasupper = false, fromoutput = false;
    const double xs = shape_slew(k, x);
    for (int j = 0; j + 1 < boundcount; ++j) {
      surrounding s;
      double duration = previous;
      if (s.find(k.b, k.s, corner, pin, g, edge, xs, loads[j])) {
        const double shift = timing_shift(k, x, loads[j]);
        const double start = s.at([&](int v) { return s.v(v).firsttimepoint; }) + shift;
        const double tl = s.at([&](int v) { return trip(k, v, 0); }) + shift;
        const double to = s.at([&](int v) { return trip(k, v, 1); }) + shift;
        const double tu = s.at([&](int v) { return trip(k, v, 2); }) + shift;
        if (region(j, 0.0, L)) {
          duration = tl - start;
          if (!fromoutput) lower = tl, haslower = true;
        } else if (region(j, L, O)) {
          duration = to - tl;
          delay = to - reference_time(k, x);
          lower = tl, haslower = fromoutput = true;
        } else if (region(j, O, U)) {
          duration = tu - to;
          upper = tu, hasupper = true;
        }
      }
      durations[j] = previous = duration;
    }
    slew = haslower && hasupper ? upper - lower : 0.0;
  }
}

double get_CCS_delay(TimingTable& table, hashref driver, hashref cell, int corner, double x, int pin, int group,
                     int edge, double& delay, double& outslew, int step) {
  const arc_key k{cell.bucket, cell.slot, corner, pin, group, edge};
  if (corner != 0 || !timing_cell(cell.bucket, cell.slot) || timing_cell(cell.bucket, cell.slot)->present != 1)
    return 0.0;
  if (!has_vectors(k)) {
    delay = 0.0;
    return 0.0;
  }
  double c1 = 0.0, c2 = 0.0;
  if (get_gatepin_total_output_net_CCS_receiver_capacitance(table, driver, uint8_t(corner), edge, 1, x, c1, c2,
                                                            step) < 0)
    return 0.0;
  c2 = c1;  // the first evaluation uses the NLDM load for both regions
  trip_times t;
  double prev = 0.0;
  for (int it = 0;;) {
    if (it > 0 && receiver_loads(table, driver, k, t, prev, c1, c2, step) < 0) return 0.0;
    if (!evaluate(k, x, c1, c2, t)) return 0.0;
    const double slew = t.upper - t.lower;
    outslew = slew;
    const bool converged = std::fabs(prev - slew) <= ccstol;
    if (!converged) {
      ++it;
      if (it == maxccsiterations) max_iterations_warning(driver, step, it, prev, slew);
    }
    if (converged || it >= maxccsiterations) break;
    prev = slew;
  }
  delay = t.output - reference_time(k, x);
  return delay;
}

double get_CCS_FWPtimepoints_ceff(TimingTable& table, hashref driver, hashref cell, int corner, double x,
                                  double cnear, double r, double cfar, int pin, int group, int edge,
                                  spefnet_record* net, double* times, double* volts, int points, double& delay,
                                  double& outslew, int step) {
  const arc_key k{cell.bucket, cell.slot, corner, pin, group, edge};
  if (corner != 0 || !times || !volts || !timing_cell(cell.bucket, cell.slot) ||
      timing_cell(cell.bucket, cell.slot)->present != 1)
    return 0.0;
  if (!has_vectors(k)) {
    delay = 0.0;
    return 0.0;
  }
  const int n = std::min(points, int(FWPthresholds.size()));
  const double xs = shape_slew(k, x);
  const bool pimodel = !net && RCmode == RCMODE_PIMODEL;
  double c1 = 0.0, c2 = 0.0, prev = 0.0, tref = 0.0;
  trip_times t;
  int it = 0;
  if (pimodel) {
    if (get_gatepin_total_output_net_CCS_receiver_capacitance(table, driver, uint8_t(corner), edge, 1, x, c1, c2,
                                                              step) < 0)
      return 0.0;
    c2 = c1;
  } else if (net) {
    obtain_awe_spefnet_poles_and_residues(driver, step, corner, 1, table.rcnet_side());
  }
  for (;;) {
    double L = 0.0;
    if (pimodel) {
      L = cnear + cfar + c1;
    } else if (net) {
      for (const auto& cap : net->capacitors) L += cap.value;
    }
    surrounding s;
    if (!s.find(k.b, k.s, corner, pin, group, edge, xs, L)) return 0.0;
    times[0] = s.at([&](int v) { return s.v(v).firsttimepoint; }) + timing_shift(k, x, L);
    volts[0] = 0.0;
    tref = reference_time(k, x);
    t = trip_times{};
    const double th[3] = {slewlowerthresholdpctrise, outputthresholdpctrise, slewupperthresholdpctrise};
    double* out[3] = {&t.lower, &t.output, &t.upper};
    for (int p = 1; p < n; ++p) {
      const double vp = FWPthresholds[size_t(p)], vq = FWPthresholds[size_t(p - 1)];
      if (pimodel && vp > outputthresholdpctrise) L = cnear + cfar + c2;
      double ceff = L, last = times[p - 1];
      for (int pass = 0; pass < 20; ++pass) {
        if (!s.holds(ceff)) s.find(k.b, k.s, corner, pin, group, edge, xs, ceff);
        s.load = ceff;
        const double Tp = s.at([&](int v) {
          return get_current_vector_voltage_timepoint_at_threshold_index(k.b, k.s, corner, pin, group, edge, v, p);
        });
        const double Tq = s.at([&](int v) {
          return get_current_vector_voltage_timepoint_at_threshold_index(k.b, k.s, corner, pin, group, edge, v,
                                                                         p - 1);
        });
        const double time = times[p - 1] + std::fabs(Tp - Tq);
        times[p] = time, volts[p] = vp;
        const bool moved = pass == 0 || std::fabs(time - last) > 1e-4;
        last = time;
        if (!moved) break;
        if (pimodel) {
          const double cf = cfar + (vp > outputthresholdpctrise ? c2 : c1);
          double f1 = 0.0, f2 = 0.0;
          compute_pi_model_far_voltage_at_timepoints_multiramp(times, volts, p + 1, f1, f2, 1.0, r, cf, times[p - 1],
                                                               time);
          ceff = cnear + cf * (f2 - f1) / (vp - vq);
          if (std::isnan(ceff)) print_error("ERROR: Ceff computed as NaN!\n");
        } else if (net) {
          ceff = compute_awe_region_ceff_multiramp(driver, corner, times, volts, times[p - 1], time, vq, vp, p + 1,
                                                   step, table.rcnet_side());
          if (!(ceff > 1e-17)) break;
        } else {
          break;
        }
        if (std::isnan(ceff)) {
          print_error("ERROR: Invalid Ceff value, is NaN!\n");
          break;
        }
      }
      for (int i = 0; i < 3; ++i) {
        if (th[i] < vq || th[i] > vp) continue;
        const double lo = std::min(times[p - 1], times[p]), hi = std::max(times[p - 1], times[p]);
        *out[i] = lo == hi || vp == vq ? lo : lo + (th[i] - vq) / (vp - vq) * (hi - lo);
      }
    }
    const double slew = t.upper - t.lower;
    outslew = slew;
    if (!pimodel) break;
    const bool converged = std::fabs(prev - slew) <= ccstol;
    if (converged) break;
    ++it;
    if (it == maxccsiterations) max_iterations_warning(driver, step, it, prev, slew);
    if (it >= maxccsiterations) break;
    trip_times prevt = t;
    if (receiver_loads(table, driver, k, prevt, slew, c1, c2, step) < 0) return 0.0;
    prev = slew;
  }
  delay = t.output - tref;
  return delay;
}
