#include "timing/interconnect/rc_response.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "shell/messages.h"
#include "timing/library/timing_library.h"

multiramp decompose_multiramp(const double* times_ns, const double* values, int n) {
  multiramp w;
  if (n <= 0) return w;
  w.t.resize(size_t(n));
  w.a.assign(size_t(n), 0.0);
  w.b.assign(size_t(n), 0.0);
  for (int i = 0; i < n; ++i) w.t[size_t(i)] = times_ns[i] * 1e-9;
  if (n == 1) {
    w.b[0] = values[0];
    return w;
  }
  double previous = 0.0, intercepts = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const double dt = w.t[size_t(i) + 1] - w.t[size_t(i)];
    const double slope = dt != 0.0 ? (values[i + 1] - values[i]) / dt : 0.0;
    w.a[size_t(i)] = slope - previous;
    const double intercept = values[i + 1] - slope * w.t[size_t(i) + 1];
    w.b[size_t(i)] = intercept - intercepts;
    intercepts += w.b[size_t(i)];
    previous = slope;
  }
  w.a[size_t(n) - 1] = -previous;
  w.b[size_t(n) - 1] = w.t[size_t(n) - 1] * previous;
  return w;
}

node_model single_pole_model(double tau) {
  node_model m;
  if (tau == 0.0) tau = 1e-18;
  m.pole[0] = m.pole[1] = 1.0 / tau;
  m.residue[0] = -1.0;
  m.residue[1] = 0.0;
  return m;
}

// Each ramp switched on at T convolved with the node's impulse response:
// -k [(aT + b)(1 - e^(-pD)) + aD - a(1 - e^(-pD))/p], D = t - T, per pole.
long double node_response(const multiramp& w, const node_model& m, double t, double* d1, double* d2, double* d3) {
  const int n = w.n();
  long double v = 0.0L;
  for (int i = 0; i < n; ++i) {
    if (i > 0 && !(t > w.t[size_t(i)])) break;
    const double a = w.a[size_t(i)], b = w.b[size_t(i)], T = w.t[size_t(i)];
    const double D = t - T;
    if (m.source) {
      v += (long double)a * t + b;
      if (d1) *d1 += a;
      continue;
    }
    for (int j = 0; j < 2; ++j) {
      const double k = m.residue[j], p = m.pole[j];
      if (k == 0.0) continue;
      const double e = std::exp(-p * D);
      const double H = a * T + b;
      v += -(long double)k * ((long double)H * (1.0L - e) + (long double)a * D - (long double)a * (1.0L - e) / p);
      const double h = k * (p * H - a);
      if (d1) *d1 += -(a * k + e * h);
      if (d2) *d2 += e * p * h;
      if (d3) *d3 += -e * p * p * h;
    }
  }
  return v;
}

namespace {

// One threshold search over the response of a node to the shifted waveform plus the offset.
class EdgeSearch {
 public:
  EdgeSearch(const multiramp& w, const node_model& m, double offset, double scale, int edge,
             const threshold_search& s)
      : w_(w), m_(m), offset_(offset), scale_(scale), rising_(edge == 1), s_(s) {
    // A hundred of the slowest time constants after the last breakpoint the response has
    // settled to double precision: a level it has not passed by then is never passed. Further
    // out the ramp terms cancel in rounding and the voltage is noise that can seem to cross.
    horizon_ = w.t[size_t(w.n()) - 1];
    double slowest = 0.0;
    if (!m.source)
      for (int j = 0; j < 2; ++j)
        if (m.residue[j] != 0.0 && m.pole[j] > 0.0 && (slowest == 0.0 || m.pole[j] < slowest)) slowest = m.pole[j];
    if (slowest > 0.0) horizon_ += 100.0 / slowest;
    minwidth_ = (w.t[size_t(w.n()) - 1] - w.t[0]) / MINWIDTHPARTS;
  }

  double voltage(double t, double* d1 = nullptr, double* d2 = nullptr, double* d3 = nullptr) const {
    // A bracket's ends are mostly points the search has just evaluated: refine() asks for them
    // again, and a response is a pure function of t, so the value it had is the value it gets.
    if (!d1 && !d2 && !d3)
      for (int k = 0; k < recentcount_; ++k)
        if (std::memcmp(&recent_[k].t, &t, sizeof t) == 0) return recent_[k].v;
    double l1 = 0, l2 = 0, l3 = 0;
    const double v = double((node_response(w_, m_, t, d1 ? &l1 : nullptr, d2 ? &l2 : nullptr, d3 ? &l3 : nullptr) +
                             offset_) * scale_);
    if (d1) *d1 = l1 * scale_;
    if (d2) *d2 = l2 * scale_;
    if (d3) *d3 = l3 * scale_;
    recent_[nextrecent_] = recent{t, v};
    nextrecent_ = (nextrecent_ + 1) % RECENT;
    if (recentcount_ < RECENT) ++recentcount_;
    return v;
  }
  // Before the crossing: below the threshold on a rising edge, above it on a falling one.
  bool before(double v, double threshold) const { return rising_ ? v < threshold : v > threshold; }
  bool after(double v, double threshold) const { return rising_ ? v > threshold : v < threshold; }

  // Widens the bracket until it holds the crossing (each step doubles it), halves it once and
  // gives its midpoint.
  double refine(double threshold) {
    const double first = w_.t[0];
    lov_ = voltage(lo_);
    double width = hi_ - lo_;
    int steps = 0;
    while (after(lov_, threshold)) {
      if (++steps > 60 || lo_ <= first) {
        limit(threshold, "its bracket could not be widened", true);
        break;
      }
      lo_ -= width;
      if (lo_ < 0.0) lo_ = first;
      lov_ = voltage(lo_);
      width = hi_ - lo_ > 0.0 ? hi_ - lo_ : 1e-10;
    }
    hiv_ = voltage(hi_);
    // The end left by the search of the threshold before sits just past that crossing: doubling
    // from its distance to the other end would take a probe per bit of the gap to the next one.
    width = std::max(width, minwidth_);
    while (before(hiv_, threshold)) {
      if (++steps > 60 || hi_ >= horizon_) {
        limit(threshold, "it is not reached", true);
        break;
      }
      hi_ = std::min(hi_ + width, horizon_);
      hiv_ = voltage(hi_);
      width = hi_ - lo_ > 0.0 ? hi_ - lo_ : 1e-10;
    }
    const double mid = 0.5 * (lo_ + hi_);
    const double v = voltage(mid);
    if (before(v, threshold)) {
      lo_ = mid;
      lov_ = v;
    } else if (after(v, threshold)) {
      hi_ = mid;
      hiv_ = v;
    }
    return 0.5 * (lo_ + hi_);
  }

  // The crossing time of a threshold from an estimate.
  double search(double threshold, double t) {
    const double first = w_.t[0];
    for (int iteration = 0; iteration < s_.maxiterations; ++iteration) {
      double d1 = 0, d2 = 0, d3 = 0;
      const double v = voltage(t, &d1, &d2, &d3);
      const double r = v - threshold;
      if (std::fabs(r) < s_.tolerance) return t;
      double next = -1.0;
      if (s_.stepmethod == 1)
        next = t - (6 * r * d1 * d1 - 3 * r * r * d2) / (6 * d1 * d1 * d1 - 6 * r * d1 * d2 + r * r * d3);
      // A step is refused while the bracket does not hold the crossing (refine widens it, and
      // says so when it cannot), when it leaves the bracket, or when the point it came from sits
      // at the level of a bracket end the search had before it (the response is flat there and
      // the step would crawl). The point itself becomes a bracket end first, so the comparison
      // is with the ends as they were: against the new ends it would refuse every step.
      const double oldlov = lov_, oldhiv = hiv_;
      if (after(v, threshold)) {
        hi_ = t;
        hiv_ = v;
      } else if (before(v, threshold)) {
        lo_ = t;
        lov_ = v;
      }
      const bool ordered = lo_ < hi_ && (rising_ ? lov_ < hiv_ : lov_ > hiv_);
      const bool holds = before(lov_, threshold) && after(hiv_, threshold);
      if (std::fabs(d1) <= s_.tolerance || std::isnan(next) || next <= first ||
          (ordered && (!holds || next < lo_ || next > hi_ || std::fabs(v - oldlov) <= 1e-18 ||
                       std::fabs(v - oldhiv) <= 1e-18)))
        next = refine(threshold);
      // A bracket that cannot hold the crossing will not hold it on the next step either.
      if (stuck_) {
        stuck_ = false;
        return next;
      }
      t = next;
    }
    if (s_.warn) limit(threshold, "the search took its last estimate", false);
    return t;
  }

  double lo_ = 0, lov_ = 0, hi_ = 0, hiv_ = 0;

 private:
  // A threshold that is never crossed is worth a warning with either model; the pi model's
  // search ends at its iteration limit by design, silently.
  void limit(double threshold, const char* what, bool stuck) {
    stuck_ = stuck_ || stuck;
    if (warned_) return;
    warned_ = true;
    print_warning("WARNING: Wire Delay and Slew Threshold %g: %s, the last estimate is used!\n", threshold, what);
  }

  const multiramp& w_;
  const node_model& m_;
  double offset_, scale_;
  bool rising_;
  threshold_search s_;
  bool warned_ = false;
  bool stuck_ = false;  // the bracket could not be made to hold the crossing
  double horizon_ = 0.0;  // the latest time a bracket is widened to (s)
  // The least step of a widening towards later times: a part of the waveform's duration.
  static constexpr double MINWIDTHPARTS = 4.0;
  double minwidth_ = 0.0;
  // The last few responses evaluated, t compared bit for bit.
  struct recent {
    double t, v;
  };
  static constexpr int RECENT = 4;
  mutable recent recent_[RECENT] = {};
  mutable int recentcount_ = 0, nextrecent_ = 0;
};

}  // namespace

bool rc_delay_and_slew(const double* times, const double* values, int n, int edge, double scale,
                       const node_model& model, const threshold_search& search, double& delay, double& slew) {
  delay = slew = 0.0;
  if (n < 2) return false;
  const bool rising = edge == 1;
  const double offset = values[0];
  std::vector<double> shifted(values, values + n);
  bool swings = false;
  for (double& v : shifted) {
    v -= offset;
    swings = swings || v != 0.0;
  }
  // A driver waveform that never leaves its first value (one never filled by the driver's
  // annotation, for instance) has no edge to time: the search would widen its bracket to
  // absurd times, so there is no wire delay or slew to give.
  if (!swings) {
    print_warning("WARNING: Wire Delay and Slew: the driver waveform has no edge, no wire delay is computed!\n");
    return false;
  }
  const double lower = (rising ? slewlowerthresholdpctrise : slewlowerthresholdpctfall) * scale;
  const double middle = (rising ? outputthresholdpctrise : outputthresholdpctfall) * scale;
  const double upper = (rising ? slewupperthresholdpctrise : slewupperthresholdpctfall) * scale;
  const multiramp w = decompose_multiramp(times, shifted.data(), n);

  // The input crosses where it has moved by the output threshold from its first value.
  const double target = rising ? middle : -middle;
  double input = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const double v0 = shifted[size_t(i)], v1 = shifted[size_t(i) + 1];
    if (rising ? (v0 <= target && target <= v1) : (v0 >= target && target >= v1)) {
      const double T0 = w.t[size_t(i)], T1 = w.t[size_t(i) + 1];
      input = T0 == T1 ? T0 : T0 + (target - v0) / (v1 - v0) * (T1 - T0);
    }
  }

  // The output's crossings in time order: a falling edge passes the upper level first.
  EdgeSearch s(w, model, offset, scale, edge, search);
  s.lo_ = w.t[0];
  s.hi_ = 2.0 * w.t[size_t(n) - 1];
  const double firstlevel = rising ? lower : upper, lastlevel = rising ? upper : lower;
  const double tfirst = s.search(firstlevel, s.refine(firstlevel));
  s.lo_ = tfirst;
  s.lov_ = firstlevel;
  const double tmiddle = s.search(middle, 0.5 * (tfirst + s.hi_));
  s.lo_ = tmiddle;
  s.lov_ = middle;
  const double tlast = s.search(lastlevel, 0.5 * (tmiddle + s.hi_));
  delay = (tmiddle - input) / 1e-9;
  slew = (tlast - tfirst) / 1e-9;
  return true;
}
