#include "timing/interconnect/simulation/probe_edges.h"

#include <cmath>

#include "shell/messages.h"

int generationpulsemappingmethod = 2;
int setpulsemappinghiftingenable = 1;

namespace {

void shift(pulse_times& p, double w) {
  if (setpulsemappinghiftingenable != 1) return;
  p.rl += w;
  p.ro += w;
  p.ru += w;
  p.fu += w;
  p.fo += w;
  p.fl += w;
}

}  // namespace

pulse_times convert_non_full_swing_pulse_to_full_swing_with_scaled_slews(int positive, const pulse_times& in,
                                                                          double va, double vu, double vref) {
  const double d = vu - va;
  pulse_times o;
  double w = 0;
  if (positive) {
    const double k = d / (vref - va);
    o.rl = in.rl;
    o.ru = in.rl + (in.ru - in.rl) * k;
    o.fu = o.ru + (in.fu - in.ru) * k;
    o.fl = o.fu + (in.fl - in.fu) * k;
    o.ro = in.rl + (o.ru - in.rl) * (in.ro - in.rl) / (in.ru - in.rl);
    o.fo = o.fu + (o.fl - o.fu) * (in.fo - in.fu) / (in.fl - in.fu);
    w = ((in.fl - in.rl) + (o.fl - o.rl)) / 2;
  } else {
    const double k = d / (vu - vref);
    o.fu = in.fu;
    o.fl = in.fu + (in.fl - in.fu) * k;
    o.rl = o.fl + (in.rl - in.fl) * k;
    o.ru = o.rl + (in.ru - in.rl) * k;
    o.fo = in.fu + (o.fl - in.fu) * (in.fo - in.fu) / (in.fl - in.fu);
    o.ro = o.rl + (o.ru - o.rl) * (in.ro - in.rl) / (in.ru - in.rl);
    w = ((in.ru - in.fu) - (o.ru - o.fu)) / 2;
  }
  shift(o, w);
  return o;
}

pulse_times convert_non_full_swing_pulse_to_full_swing_preserving_slews(int positive, const pulse_times& in,
                                                                         double va, double vu, double vref) {
  const double d = vu - va;
  const double sr = in.ru - in.rl, sf = in.fl - in.fu, m = (sr + sf) / 2;
  pulse_times o;
  double w = 0;
  if (positive) {
    const double e = vref - va;
    o.rl = in.rl;
    o.ro = in.ro;
    o.ru = in.ru;
    o.fu = in.ru + ((in.fu - in.ru) * d + m * (d - e)) / e;
    o.fl = o.fu + sf;
    o.fo = o.fu + (in.fo - in.fu);
    w = ((in.fl - in.rl) - (in.rl - o.fl)) / 2;
  } else {
    const double e = vu - vref;
    o.fu = in.fu;
    o.fo = in.fo;
    o.fl = in.fl;
    o.rl = in.fl + ((in.rl - in.fl) * d + m * (d - e)) / e;
    o.ru = o.rl + sr;
    o.ro = o.rl + (in.ro - in.rl);
    w = ((in.ru - in.fu) - (o.ru - in.fu)) / 2;
  }
  shift(o, w);
  return o;
}

pulse_times convert_non_full_swing_pulse_to_full_swing_linear_equation_method(const pulse_times& in, double va,
                                                                               double vu, double low, double mid,
                                                                               double high) {
  const double j = (vu - va) / (in.ru - in.rl), a = va - in.rl * j;
  const double i = (vu - va) / (in.fu - in.fl), b = va - in.fl * i;
  pulse_times o;
  o.rl = (low - a) / j;
  o.ro = (mid - a) / j;
  o.ru = (high - a) / j;
  o.fu = (high - b) / i;
  o.fo = (mid - b) / i;
  o.fl = (low - b) / i;
  if (o.fu < 0) {
    print_warning("WARNING: Fall upper time is negative (%g)\n", o.fu);
    const double s = o.fu;
    o.rl -= s;
    o.ro -= s;
    o.ru -= s;
    o.fu -= s;
    o.fo -= s;
    o.fl -= s;
  }
  return o;
}

bool get_spice_probe_edge_slews_and_arrivals(spiceprobes_record* probe, double a, double b, double c, double vdd,
                                             double minpeak) {
  if (!probe || probe->type != 'V' || probe->max < minpeak) return false;
  const std::vector<double>& t = probe->time;
  const std::vector<double>& y = probe->value;
  const double mx = probe->max, mn = probe->min;
  bool positive;
  if (!y.empty() && std::fabs(y[0] - mn) <= 1e-5) {
    positive = true;
  } else if (!y.empty() && std::fabs(y[0] - mx) <= 1e-5) {
    positive = false;
  } else {
    print_warning("WARNING: noisy signal\n");
    return false;
  }
  const bool fullswing = positive ? mx >= vdd : mn <= 0;
  auto threshold = [&](double f) {
    if (positive) return mx >= vdd ? f * vdd : f * (mx - mn);
    return mn <= 0 ? f * vdd : mn + f * (mx - mn);
  };
  const double L = threshold(a), M = threshold(b), U = threshold(c);
  // The last crossing of each threshold within its phase; a flat stretch exactly at a
  // threshold crosses at its start (rising) or its end (falling).
  pulse_times p;
  bool rising = positive;
  for (size_t k = 0; k + 1 < t.size(); ++k) {
    const double t0 = t[k], t1 = t[k + 1], y0 = y[k], y1 = y[k + 1];
    auto cross = [&](double x, double fallback) {
      return t0 == t1 || y1 == y0 ? fallback : t0 + (x - y0) / (y1 - y0) * (t1 - t0);
    };
    if (rising) {
      if (y0 <= L && L <= y1) p.rl = cross(L, t0);
      if (y0 <= M && M <= y1) p.ro = cross(M, t0);
      if (y0 <= U && U <= y1) p.ru = cross(U, t0);
      if (std::fabs(y1 - mx) <= 1e-12) rising = false;
    } else {
      if (y1 <= U && U <= y0) p.fu = cross(U, t1);
      if (y1 <= M && M <= y0) p.fo = cross(M, t1);
      if (y1 <= L && L <= y0) p.fl = cross(L, t1);
      if (std::fabs(y1 - mn) <= 1e-12) rising = true;
    }
  }
  double riseslew, fallslew, risearrival, fallarrival;
  if (generationpulsemappingmethod == 0) {
    riseslew = p.ru - p.rl;
    fallslew = p.fl - p.fu;
    if (mx < vdd) {
      const double scale = std::fabs(c * vdd - a * vdd) / std::fabs(U - L);
      riseslew *= scale;
      fallslew *= scale;
    }
    risearrival = p.ro;
    fallarrival = p.fo;
  } else {
    pulse_times q = p;
    if (!fullswing) {
      pulse_times ns{p.rl * 1e9, p.ro * 1e9, p.ru * 1e9, p.fu * 1e9, p.fo * 1e9, p.fl * 1e9};
      switch (generationpulsemappingmethod) {
        case 1:
          ns = convert_non_full_swing_pulse_to_full_swing_with_scaled_slews(positive, ns, L, U,
                                                                             positive ? c * vdd : a * vdd);
          break;
        case 2:
          ns = convert_non_full_swing_pulse_to_full_swing_preserving_slews(positive, ns, L, U,
                                                                            positive ? c * vdd : a * vdd);
          break;
        case 3:
          ns = convert_non_full_swing_pulse_to_full_swing_linear_equation_method(ns, L, U, a * vdd, b * vdd, c * vdd);
          break;
        default:
          ns = pulse_times{};
          break;
      }
      q = {ns.rl * 1e-9, ns.ro * 1e-9, ns.ru * 1e-9, ns.fu * 1e-9, ns.fo * 1e-9, ns.fl * 1e-9};
    }
    riseslew = q.ru - q.rl;
    fallslew = q.fl - q.fu;
    risearrival = q.ro;
    fallarrival = q.fo;
  }
  probe->riseslews.push_back(riseslew);
  probe->risearrivals.push_back(risearrival);
  probe->fallslews.push_back(fallslew);
  probe->fallarrivals.push_back(fallarrival);
  return true;
}
