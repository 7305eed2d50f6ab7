#include "timing/interconnect/rc_response.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace {

// Room for a waveform's points on the stack: the timing engine's waveforms have a handful, a
// longer one goes to the heap.
template <typename T, int N>
class scratch {
 public:
  explicit scratch(int n) : data_(fixed_) {
    if (n > N) {
      heap_.resize(size_t(n));
      data_ = heap_.data();
    }
  }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }

 private:
  T fixed_[N];
  std::vector<T> heap_;
  T* data_;
};
constexpr int FIXEDPOINTS = 16;

// The ramps of n > 0 points into t, a and b (n each).
void decompose_into(const double* times_ns, const double* values, int n, double* t, double* a, double* b) {
  for (int i = 0; i < n; ++i) {
    t[i] = times_ns[i] * 1e-9;
    a[i] = b[i] = 0.0;
  }
  if (n == 1) {
    b[0] = values[0];
    return;
  }
  double previous = 0.0, intercepts = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const double dt = t[i + 1] - t[i];
    const double slope = dt != 0.0 ? (values[i + 1] - values[i]) / dt : 0.0;
    a[i] = slope - previous;
    const double intercept = values[i + 1] - slope * t[i + 1];
    b[i] = intercept - intercepts;
    intercepts += b[i];
    previous = slope;
  }
  a[n - 1] = -previous;
  b[n - 1] = t[n - 1] * previous;
}

// What a ramp contributes through one pole, less the part that depends on t: its level H at
// its own breakpoint, the derivatives' common factor h = k (p H - a), a k, and the settled
// ramp's a / p in long double (all with the operations the response would spend on them per
// evaluation, so the same bits).
struct ramp_term {
  long double settled;  // a / p
  double T, a, H, h, ak, k, p;
};

// The response of one node to one waveform, with the terms computed once for the many
// evaluations of a threshold search.
class node_waveform_response {
 public:
  node_waveform_response(const double* t, const double* a, const double* b, int n, const node_model& m)
      : t_(t), a_(a), b_(b), n_(n), source_(m.source), terms_(m.source ? 0 : 2 * n) {
    if (source_) return;
    for (int j = 0; j < 2; ++j)
      if (m.residue[j] != 0.0) poles_[npoles_++] = j;
    for (int i = 0; i < n; ++i)
      for (int q = 0; q < npoles_; ++q) {
        const int j = poles_[q];
        ramp_term& r = terms_[i * npoles_ + q];
        r.k = m.residue[j];
        r.p = m.pole[j];
        r.T = t[i];
        r.a = a[i];
        r.H = a[i] * t[i] + b[i];
        r.h = r.k * (r.p * r.H - r.a);
        r.ak = r.a * r.k;
        r.settled = (long double)r.a / r.p;
      }
  }

  // Each ramp switched on at T convolved with the node's impulse response:
  // -k [(aT + b)(1 - e^(-pD)) + aD - a(1 - e^(-pD))/p], D = t - T, per pole.
  long double at(double t, double* d1, double* d2, double* d3) const {
    long double v = 0.0L;
    if (source_) {
      for (int i = 0; i < n_; ++i) {
        if (i > 0 && !(t > t_[i])) break;
        v += (long double)a_[i] * t + b_[i];
        if (d1) *d1 += a_[i];
      }
      return v;
    }
    // The pole count as a constant lets the loops over the poles unroll to what they are.
    if (npoles_ == 2) return sum<2>(t, d1, d2, d3);
    if (npoles_ == 1) return sum<1>(t, d1, d2, d3);
    return v;
  }

  int n() const { return n_; }
  const double* t() const { return t_; }

 private:
  static constexpr int GROUP = 8;  // ramps whose exponentials are taken together
  // The exponentials of a group of ramps first, then the sums over them in the same order: a
  // call to exp between the long double operations would spill them to memory on every term.
  template <int NPOLES>
  long double sum(double t, double* d1, double* d2, double* d3) const {
    long double v = 0.0L;
    // The derivatives carry e^x itself, so they need it down to where it is +0.
    const double settledbelow = d1 || d2 || d3 ? EXP_IS_ZERO_BELOW : ONE_LESS_EXP_IS_ONE_BELOW;
    for (int first = 0; first < n_; first += GROUP) {
      double D[GROUP], e[NPOLES * GROUP];
      int end = first;
      for (; end < n_ && end < first + GROUP; ++end) {
        if (end > 0 && !(t > t_[end])) break;
        D[end - first] = t - t_[end];
        for (int q = 0; q < NPOLES; ++q) {
          const double x = -terms_[end * NPOLES + q].p * D[end - first];
          e[(end - first) * NPOLES + q] = x < settledbelow ? 0.0 : std::exp(x);
        }
      }
      for (int i = first; i < end; ++i)
        for (int q = 0; q < NPOLES; ++q) {
          const ramp_term& r = terms_[i * NPOLES + q];
          const double Di = D[i - first], ei = e[(i - first) * NPOLES + q];
          if (-r.p * Di < settledbelow) {
            // 1 - e^x is exactly 1, and a (1 - e) / p the settled a / p.
            v += -(long double)r.k * ((long double)r.H + (long double)r.a * Di - r.settled);
          } else {
            v += -(long double)r.k *
                 ((long double)r.H * (1.0L - ei) + (long double)r.a * Di - (long double)r.a * (1.0L - ei) / r.p);
          }
          if (d1) *d1 += -(r.ak + ei * r.h);
          if (d2) *d2 += ei * r.p * r.h;
          if (d3) *d3 += -ei * r.p * r.p * r.h;
        }
      if (end < first + GROUP) break;  // the later ramps are not switched on by t
    }
    return v;
  }

  const double *t_, *a_, *b_;
  int n_;
  bool source_;
  int poles_[2] = {0, 0};
  int npoles_ = 0;
  scratch<ramp_term, 2 * FIXEDPOINTS> terms_;
};

}  // namespace

multiramp decompose_multiramp(const double* times_ns, const double* values, int n) {
  multiramp w;
  if (n <= 0) return w;
  w.t.resize(size_t(n));
  w.a.resize(size_t(n));
  w.b.resize(size_t(n));
  decompose_into(times_ns, values, n, w.t.data(), w.a.data(), w.b.data());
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

long double node_response(const multiramp& w, const node_model& m, double t, double* d1, double* d2, double* d3) {
  return node_waveform_response(w.t.data(), w.a.data(), w.b.data(), w.n(), m).at(t, d1, d2, d3);
}

void node_responses(const multiramp& w, const node_model& m, const double* ts, int count, long double* out) {
  const node_waveform_response r(w.t.data(), w.a.data(), w.b.data(), w.n(), m);
  for (int i = 0; i < count; ++i) out[i] = r.at(ts[i], nullptr, nullptr, nullptr);
}

void node_responses(const double* times_ns, const double* values, int n, const node_model& m, const double* ts,
                    int count, long double* out) {
  scratch<double, FIXEDPOINTS> t(n), a(n), b(n);
  decompose_into(times_ns, values, n, t.data(), a.data(), b.data());
  const node_waveform_response r(t.data(), a.data(), b.data(), n, m);
  for (int i = 0; i < count; ++i) out[i] = r.at(ts[i], nullptr, nullptr, nullptr);
}

namespace {

// One threshold search over the response of a node to the shifted waveform plus the offset.
class EdgeSearch {
 public:
  EdgeSearch(const node_waveform_response& r, const node_model& m, double offset, double scale, int edge,
             const threshold_search& s)
      : r_(r), offset_(offset), scale_(scale), rising_(edge == 1), s_(s) {
    // A hundred of the slowest time constants after the last breakpoint the response has
    // settled to double precision: a level it has not passed by then is never passed. Further
    // out the ramp terms cancel in rounding and the voltage is noise that can seem to cross.
    const double* t = r.t();
    const int n = r.n();
    horizon_ = t[n - 1];
    double slowest = 0.0;
    if (!m.source)
      for (int j = 0; j < 2; ++j)
        if (m.residue[j] != 0.0 && m.pole[j] > 0.0 && (slowest == 0.0 || m.pole[j] < slowest)) slowest = m.pole[j];
    if (slowest > 0.0) horizon_ += 100.0 / slowest;
    minwidth_ = (t[n - 1] - t[0]) / MINWIDTHPARTS;
  }

  double voltage(double t, double* d1 = nullptr, double* d2 = nullptr, double* d3 = nullptr) const {
    // A bracket's ends are mostly points the search has just evaluated: refine() asks for them
    // again, and a response is a pure function of t, so the value it had is the value it gets.
    if (!d1 && !d2 && !d3)
      for (int k = 0; k < recentcount_; ++k)
        if (std::memcmp(&recent_[k].t, &t, sizeof t) == 0) return recent_[k].v;
    double l1 = 0, l2 = 0, l3 = 0;
    const double v = double((r_.at(t, d1 ? &l1 : nullptr, d2 ? &l2 : nullptr, d3 ? &l3 : nullptr) +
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
    const double first = r_.t()[0];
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
    const double first = r_.t()[0];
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

  const node_waveform_response& r_;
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
  static constexpr int RECENT = 8;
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
  scratch<double, FIXEDPOINTS> shifted(n);
  bool swings = false;
  for (int i = 0; i < n; ++i) {
    shifted[i] = values[i] - offset;
    swings = swings || shifted[i] != 0.0;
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
  scratch<double, FIXEDPOINTS> t(n), a(n), b(n);
  decompose_into(times, shifted.data(), n, t.data(), a.data(), b.data());

  // The input crosses where it has moved by the output threshold from its first value.
  const double target = rising ? middle : -middle;
  double input = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const double v0 = shifted[i], v1 = shifted[i + 1];
    if (rising ? (v0 <= target && target <= v1) : (v0 >= target && target >= v1)) {
      const double T0 = t[i], T1 = t[i + 1];
      input = T0 == T1 ? T0 : T0 + (target - v0) / (v1 - v0) * (T1 - T0);
    }
  }

  // The output's crossings in time order: a falling edge passes the upper level first.
  const node_waveform_response response(t.data(), a.data(), b.data(), n, model);
  EdgeSearch s(response, model, offset, scale, edge, search);
  s.lo_ = t[0];
  s.hi_ = 2.0 * t[n - 1];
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
