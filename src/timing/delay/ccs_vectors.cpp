#include "timing/delay/ccs_vectors.h"

#include <cmath>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/timing_library.h"

namespace {

// The pin's last timing group's set being read: the one the reader has just appended to.
timinghash_ccsvectorset_record* newest_set(uint64_t b, int s, int corner, int pin, int edge) {
  if (corner != 0) return nullptr;
  timinghash_pin_record* p = timing_pin(b, s, corner, pin);
  if (!p || p->containers.empty()) return nullptr;
  auto& c = p->containers.back();
  return edge == 1 ? c.outputcurrentrise.get() : c.outputcurrentfall.get();
}

const timinghash_ccsvector_record* vector_at(uint64_t b, int s, int corner, int pin, int group, int edge, int k) {
  const timinghash_ccsvectorset_record* set = get_ccs_vector_set(b, s, corner, pin, group, edge);
  if (!set || k < 0 || k >= set->vectorcount()) return nullptr;
  return set->vectors[size_t(k)].get();
}

double operating_voltage(int corner) {
  if (corner < 0 || size_t(corner) >= operatingconditions.size() || !operatingconditions[size_t(corner)]) return 0.0;
  return operatingconditions[size_t(corner)]->voltage;
}

double supply_voltage(int corner) {
  if (corner < 0 || size_t(corner) >= operatingconditions.size() || !operatingconditions[size_t(corner)]) return 0.0;
  const operatingconditions_record& o = *operatingconditions[size_t(corner)];
  return o.nominalvoltage != 0.0 ? o.nominalvoltage : o.voltage;
}

// The run layout the search relies on: every run as long as the first.
struct runs {
  int n = 0, R = 0, K = 0;
  const timinghash_ccsvectorset_record* set = nullptr;
  double slew(int k) const { return set->vectors[size_t(k)]->inputnettransition; }
  double load(int k) const { return set->vectors[size_t(k)]->totaloutputnetcapacitance; }
  int start(int r) const { return r < int(set->inputslewstarts.size()) ? set->inputslewstarts[size_t(r)] : r * K; }
};

bool layout(const timinghash_ccsvectorset_record* set, runs& out) {
  if (!set || set->vectorcount() == 0) return false;
  for (const auto& v : set->vectors)
    if (!v) return false;
  out.set = set;
  out.n = set->vectorcount();
  out.R = std::max(1, int(set->inputslewstarts.size()));
  out.K = out.R > 1 ? set->inputslewstarts[1] : out.n;
  return out.K > 0;
}

// The run pair around slew x by the binary search; (0, 0) when it finds none.
void run_pair_binary(const runs& r, double x, int& r1, int& r2) {
  r1 = r2 = 0;
  if (r.R <= 1) return;
  auto s = [&](int run) { return r.slew(r.start(run)); };
  int lo = 0, hi = r.R - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const double v = s(mid);
    if (std::fabs(x - v) < 1e-13) {
      if (mid == 0) r1 = 0, r2 = 1;
      else r1 = mid - 1, r2 = mid;
      return;
    }
    if (v > x) {
      if (mid > 0 && x >= s(mid - 1)) {
        r1 = mid - 1, r2 = mid;
        return;
      }
      hi = mid - 1;
    } else {
      if (mid + 1 < r.R && x <= s(mid + 1)) {
        r1 = mid, r2 = mid + 1;
        return;
      }
      lo = mid + 1;
    }
  }
}

// The load pair around c among the positions of a run; an exact hit takes that load and the
// next one (the last two at the last load, so the pair stays inside the run).
void load_pair_binary(const runs& r, double c, int& l1, int& l2) {
  l1 = l2 = 0;
  if (r.K <= 1) return;
  int lo = 0, hi = r.K - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const double v = r.load(mid);
    if (std::fabs(c - v) < 1e-13) {
      if (mid + 1 < r.K) l1 = mid, l2 = mid + 1;
      else l1 = r.K - 2, l2 = r.K - 1;
      return;
    }
    if (v > c) {
      if (mid > 0 && c >= r.load(mid - 1)) {
        l1 = mid - 1, l2 = mid;
        return;
      }
      hi = mid - 1;
    } else {
      if (mid + 1 < r.K && c <= r.load(mid + 1)) {
        l1 = mid, l2 = mid + 1;
        return;
      }
      lo = mid + 1;
    }
  }
}

void run_pair_linear(const runs& r, double x, int& r1, int& r2) {
  r1 = r2 = 0;
  for (int i = 0; i + 1 < r.R; ++i) {
    const double a = r.slew(r.start(i)), b = r.slew(r.start(i + 1));
    if (a <= x && x <= b) r1 = i, r2 = i + 1;
  }
}

void load_pair_linear(const runs& r, double c, int& l1, int& l2) {
  l1 = l2 = 0;
  for (int i = 0; i + 1 < r.K; ++i)
    if (r.load(i) <= c && c <= r.load(i + 1)) l1 = i, l2 = i + 1;
}

using pair_search = void (*)(const runs&, double, int&, int&);

int find_four(uint64_t b, int s, int corner, int pin, int group, int edge, double x, double c, int& a1, int& a2,
              int& b1, int& b2, pair_search runsearch, pair_search loadsearch) {
  runs r;
  if (!layout(get_ccs_vector_set(b, s, corner, pin, group, edge), r)) return -1;
  a1 = a2 = b1 = b2 = 0;
  const double S0 = r.slew(0), SN = r.slew(r.n - 1), L0 = r.load(0), LN = r.load(r.n - 1);
  if (x < S0 && c < L0) {
    a1 = 0, a2 = std::min(1, r.n - 1);
    if (r.R > 1) b1 = r.start(1), b2 = r.start(1) + 1;
    else b1 = b2 = -1;
    return 1;
  }
  if (x > SN && c > LN) {
    if (r.R > 1) a1 = r.start(r.R - 1) - 2, a2 = r.start(r.R - 1) - 1, b1 = r.n - 2, b2 = r.n - 1;
    else a1 = r.n - 2, a2 = r.n - 1, b1 = b2 = -1;
    return 1;
  }
  int r1 = 0, r2 = 0, l1 = 0, l2 = 0;
  if (x < S0) r1 = 0, r2 = 1;
  else if (x > SN) r1 = r.R - 2, r2 = r.R - 1;
  else runsearch(r, x, r1, r2);
  if (c < L0) l1 = 0, l2 = 1;
  else if (c > LN) l1 = r.K - 2, l2 = r.K - 1;
  else loadsearch(r, c, l1, l2);
  if (r.K < 2) l1 = l2 = 0;
  if (r.R == 1) {
    a1 = l1, a2 = l2, b1 = b2 = -1;
  } else {
    a1 = r1 * r.K + l1, a2 = r1 * r.K + l2, b1 = r2 * r.K + l1, b2 = r2 * r.K + l2;
  }
  return 1;
}

}  // namespace

const timinghash_ccsvectorset_record* get_ccs_vector_set(uint64_t b, int s, int corner, int pin, int group,
                                                         int edge) {
  if (corner != 0) return nullptr;
  return get_current_vector_set(b, s, corner, pin, group, edge == 1 ? 1 : 0);
}

void calculate_vector_trip_times(const timinghash_ccsvector_record& v, int corner, int edge, double& lower,
                                 double& output, double& upper) {
  const double supply = supply_voltage(corner);
  const bool rise = edge == 1;
  const double th[3] = {supply * (rise ? slewlowerthresholdpctrise : slewlowerthresholdpctfall),
                        supply * (rise ? outputthresholdpctrise : outputthresholdpctfall),
                        supply * (rise ? slewupperthresholdpctrise : slewupperthresholdpctfall)};
  double* out[3] = {&lower, &output, &upper};
  std::vector<double> vs, ts;
  if (v.integrated) {
    const int n = v.pointcount();
    for (int k = 0; k < n && size_t(k) < v.timevalues.size() && size_t(k) < v.currentvalues.size(); ++k) {
      ts.push_back(v.timevalues[size_t(k)]);
      vs.push_back(v.totaloutputnetcapacitance != 0.0 ? v.currentvalues[size_t(k)] / v.totaloutputnetcapacitance
                                                      : 0.0);
    }
  } else {
    for (int k = 0; k < CCSTHRESHOLDNUM - 1 && size_t(k) < v.thresholdtimes.size(); ++k) {
      ts.push_back(v.thresholdtimes[size_t(k)]);
      vs.push_back(v.thresholdvoltages[size_t(k)]);
    }
  }
  const size_t m = vs.size();
  if (m < 2) return;
  auto along = [&](size_t k, double target) {
    if (ts[k] == ts[k + 1] || vs[k + 1] == vs[k]) return ts[k];
    return ts[k] + (target - vs[k]) / (vs[k + 1] - vs[k]) * (ts[k + 1] - ts[k]);
  };
  for (size_t k = 0; k + 1 < m; ++k) {
    for (int i = 0; i < 3; ++i) {
      const double lo = std::min(vs[k], vs[k + 1]), hi = std::max(vs[k], vs[k + 1]);
      if (std::fabs(th[i] - vs[k]) <= ccstol) *out[i] = ts[k];
      else if (lo < th[i] && th[i] < hi) *out[i] = along(k, th[i]);
      else if (k == 0 && th[i] < vs[0]) *out[i] = along(0, th[i]);
    }
  }
  for (int i = 0; i < 3; ++i)
    if (th[i] > vs[m - 1]) *out[i] = along(m - 2, th[i]);
}

void prepare_current_vector_voltage_values(uint64_t b, int s, int corner, int pin, int edge) {
  timinghash_ccsvectorset_record* set = newest_set(b, s, corner, pin, edge);
  if (!set || set->vectors.empty() || !set->vectors.back()) return;
  timinghash_ccsvector_record& v = *set->vectors.back();
  const int n = std::min({v.pointcount(), int(v.timevalues.size()), int(v.currentvalues.size())});
  if (n < 1) return;
  const std::vector<double>& t = v.timevalues;
  const std::vector<double>& I = v.currentvalues;
  const double C = v.totaloutputnetcapacitance;
  // The magnitude makes the waveform rise from 0 whatever the sign of the edge's current.
  std::vector<double> V(size_t(n), 0.0);
  for (int k = 0; k + 1 < n; ++k)
    V[size_t(k + 1)] = V[size_t(k)] + std::fabs(calculate_trapezoidal_integral_part(
                                          t[size_t(k)], t[size_t(k + 1)], I[size_t(k)], I[size_t(k + 1)])) /
                                          C;
  if (CCSthresholds.size() < size_t(CCSTHRESHOLDNUM)) init_CCSthresholds(0);
  v.thresholdtimes.assign(CCSTHRESHOLDNUM, 0.0);
  v.thresholdvoltages.assign(CCSTHRESHOLDNUM, 0.0);
  const double vop = operating_voltage(corner);
  const auto& cell = get_libcell_name(b, s);
  int j = 0;
  for (int i = 0; i < CCSTHRESHOLDNUM; ++i) {
    const double target = vop * CCSthresholds[size_t(i)];
    double time;
    if (i == CCSTHRESHOLDNUM - 1 || n < 2) {
      time = t[size_t(n - 1)];
    } else {
      while (target >= V[size_t(j + 1)] && j < n - 2) ++j;
      const size_t a = size_t(j), c = size_t(j + 1);
      time = t[a] == t[c] ? t[a] : t[a] + (target - V[a]) / (V[c] - V[a]) * (t[c] - t[a]);
      time = std::min(time, t[size_t(n - 1)]);
    }
    if (i >= 2 && time < v.thresholdtimes[size_t(i - 1)])
      print_error("ERROR: .lib Current Vectors (Cell %s), Tn %lf < T(n-1) %lf!\n", cell.c_str(), time,
                  v.thresholdtimes[size_t(i - 1)]);
    if (std::isinf(time))
      print_error("ERROR: .lib Current Vectors (Cell %s), Tn is INF for point %d, Cell %s!\n", cell.c_str(), i,
                  cell.c_str());
    v.thresholdtimes[size_t(i)] = time;
    v.thresholdvoltages[size_t(i)] = target;
  }
  v.firsttimepoint = t[0];
  calculate_vector_trip_times(v, corner, edge, v.trippoints[0], v.trippoints[1], v.trippoints[2]);
}

void replace_current_vector_values_with_integral(uint64_t b, int s, int corner, int pin, int edge) {
  timinghash_ccsvectorset_record* set = newest_set(b, s, corner, pin, edge);
  if (!set || set->vectors.empty() || !set->vectors.back() || set->vectors.back()->integrated) return;
  timinghash_ccsvector_record& v = *set->vectors.back();
  const int n = std::min({v.pointcount(), int(v.timevalues.size()), int(v.currentvalues.size())});
  if (n < 2) return;
  std::vector<double> q(size_t(n - 1)), tq(size_t(n - 1));
  double sum = 0.0;
  for (int k = 0; k + 1 < n; ++k) {
    sum += calculate_trapezoidal_integral_part(v.timevalues[size_t(k)], v.timevalues[size_t(k + 1)],
                                               v.currentvalues[size_t(k)], v.currentvalues[size_t(k + 1)]);
    q[size_t(k)] = sum;
    tq[size_t(k)] = v.timevalues[size_t(k + 1)];
  }
  v.integrated = 1;
  v.currentvalues = q;
  v.timevalues = tq;
  v.firsttimepoint = tq[0];
  calculate_vector_trip_times(v, corner, edge, v.trippoints[0], v.trippoints[1], v.trippoints[2]);
}

void calculate_output_voltage_waveform_trippoint_and_slew(uint64_t b, int s, int corner, int pin, int group,
                                                          int edge, int k, double& lower, double& output,
                                                          double& upper) {
  const timinghash_ccsvector_record* v = vector_at(b, s, corner, pin, group, edge, k);
  if (v) calculate_vector_trip_times(*v, corner, edge, lower, output, upper);
}

void get_current_vector_trip_point_time_values(uint64_t b, int s, int corner, int pin, int group, int edge, int k,
                                               double& lower, double& output, double& upper) {
  const timinghash_ccsvector_record* v = vector_at(b, s, corner, pin, group, edge, k);
  if (!v) return;
  if (v->integrated) {
    lower = v->trippoints[0], output = v->trippoints[1], upper = v->trippoints[2];
    return;
  }
  calculate_vector_trip_times(*v, corner, edge, lower, output, upper);
}

double get_current_vector_voltage_timepoint_at_threshold_index(uint64_t b, int s, int corner, int pin, int group,
                                                               int edge, int k, int point) {
  const timinghash_ccsvector_record* v = vector_at(b, s, corner, pin, group, edge, k);
  if (!v || point < 0 || size_t(point) >= v->thresholdtimes.size()) return 0.0;
  const double t = v->thresholdtimes[size_t(point)];
  if (!std::isfinite(t)) print_warning("ERROR: Invalid Current Vector voltage time value at Threshold point %d!\n", point);
  return t;
}

int find_interpolation_current_vector_indices(uint64_t b, int s, int corner, int pin, int group, int edge, double x,
                                              double c, int& a1, int& a2, int& b1, int& b2) {
  return find_four(b, s, corner, pin, group, edge, x, c, a1, a2, b1, b2, run_pair_binary, load_pair_binary);
}

int find_interpolation_current_vector_indices_linear_search(uint64_t b, int s, int corner, int pin, int group,
                                                            int edge, double x, double c, int& a1, int& a2, int& b1,
                                                            int& b2) {
  return find_four(b, s, corner, pin, group, edge, x, c, a1, a2, b1, b2, run_pair_linear, load_pair_linear);
}

static int find_reference(uint64_t b, int s, int corner, int pin, int group, int edge, double x, int& first,
                          int& second, pair_search runsearch) {
  runs r;
  if (!layout(get_ccs_vector_set(b, s, corner, pin, group, edge), r)) return -1;
  if (r.R == 1) {
    first = 0, second = -1;
    return 1;
  }
  if (x < r.slew(0)) {
    first = 0, second = r.start(1);
  } else if (x > r.slew(r.n - 1)) {
    first = r.start(r.R - 2), second = r.n - 2;
  } else {
    int r1 = 0, r2 = 0;
    runsearch(r, x, r1, r2);
    first = r1 * r.K, second = r2 * r.K;
  }
  return 1;
}

// The linear form takes the first enclosing run pair.
static void run_pair_first(const runs& r, double x, int& r1, int& r2) {
  r1 = r2 = 0;
  for (int i = 0; i + 1 < r.R; ++i) {
    if (r.slew(r.start(i)) <= x && x <= r.slew(r.start(i + 1))) {
      r1 = i, r2 = i + 1;
      return;
    }
  }
}

int find_reference_time_interpolation_current_vector_indices(uint64_t b, int s, int corner, int pin, int group,
                                                             int edge, double x, int& first, int& second) {
  return find_reference(b, s, corner, pin, group, edge, x, first, second, run_pair_binary);
}

int find_reference_time_interpolation_current_vector_indices_linear_search(uint64_t b, int s, int corner, int pin,
                                                                           int group, int edge, double x, int& first,
                                                                           int& second) {
  return find_reference(b, s, corner, pin, group, edge, x, first, second, run_pair_first);
}

double scale_value_to_new_thresholds(double value, double oldlow, double oldhigh, double newlow, double newhigh) {
  const double old = std::fabs(oldhigh - oldlow);
  return old == 0.0 ? value : value * std::fabs(newhigh - newlow) / old;
}

double calculate_trapezoidal_integral_part(double t1, double t2, double y1, double y2) {
  return (y1 + y2) * std::fabs(t2 - t1) * 0.5;
}

void create_input_FWP_rise_waveform(double* times, double* volts, int count, double t50, double slew) {
  if (!times || !volts || count < 1) return;
  if (!(slew > 0.0)) slew = 0.001;
  if (!(t50 > 0.0)) t50 = 0.001;
  const double k = (slewupperthresholdpctrise - slewlowerthresholdpctrise) / slew;
  if (!(k > 0.0) || !std::isfinite(k)) return;
  const double y0 = 0.5 - t50 * k;
  const double start = -y0 / k, dt = (1.0 - y0) / k / count;
  double time = 0.0;
  for (int i = 0; i < count; ++i) {
    time += dt;
    times[i] = time;
    volts[i] = time < start ? 0.0 : k * time + y0;
  }
}

// The reader prepares every vector through this hook once the delay calculation is linked in.
static const bool registered = (set_current_vector_hook(prepare_current_vector_voltage_values), true);
