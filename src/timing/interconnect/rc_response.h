// Closed-form responses of RC nodes to a driver waveform, and the wire delay and slew found on
// them by a safeguarded third-order threshold search. Shared by the AWE model of RC-net nodes
// and the pi model of a net's bounding box.
//
// A multi-ramp waveform is n points: times in ns (increasing) and values (fractions of the
// supply in the timing engine); it starts at its first point and holds its last value. Times
// inside the responses are in seconds.
#pragma once

#include <vector>

// The waveform as ramps switched on at its breakpoints: term i adds a_i t + b_i from t_i on,
// so that the sum of the terms switched on by t is the waveform at t; the last term is the
// hold after the last point.
struct multiramp {
  std::vector<double> t;  // breakpoints (s)
  std::vector<double> a;  // slope changes (1/s)
  std::vector<double> b;  // intercept changes
  int n() const { return int(t.size()); }
};
multiramp decompose_multiramp(const double* times_ns, const double* values, int n);

// A node's model: its normalised step response 1 + residue1 e^(-pole1 t) + residue2 e^(-pole2 t)
// (poles in 1/s); a source node follows the waveform itself.
struct node_model {
  double pole[2] = {0.0, 0.0};
  double residue[2] = {0.0, 0.0};
  bool source = false;
};
// The far node of a pi model: one pole 1/tau.
node_model single_pole_model(double tau);

// e^x is below half the least subnormal, 2^-1075, for x below -1075 ln 2 = -745.1332...: it
// rounds to +0, and the responses take that value without calling exp (whose path for such
// arguments is slow).
constexpr double EXP_IS_ZERO_BELOW = -745.2;
// Below this x, e^x < 2^-65 (ln 2^-65 = -45.0546...): 1 - e^x rounds to 1 in long double, so
// a response that is not asked for its derivatives takes a term that far out as settled
// without calling exp, and gets the bits the full term would give.
constexpr double ONE_LESS_EXP_IS_ONE_BELOW = -45.1;

// The node's voltage at time t (s); the first three time derivatives are added to d1, d2, d3
// when they are given.
long double node_response(const multiramp& w, const node_model& m, double t, double* d1 = nullptr,
                          double* d2 = nullptr, double* d3 = nullptr);

// The node's voltage at each of `count` times (s) into out, as node_response gives it; the
// waveform's terms are made once for all of them.
void node_responses(const multiramp& w, const node_model& m, const double* ts, int count, long double* out);
// The same from a waveform's n > 0 points (times in ns), decomposed on the stack when it is short.
void node_responses(const double* times_ns, const double* values, int n, const node_model& m, const double* ts,
                    int count, long double* out);

// How the threshold search steps.
struct threshold_search {
  double tolerance;  // of |v - threshold| and of a vanishing slope
  int maxiterations; // per threshold; the last candidate is then taken
  bool warn;         // a WARNING when a search stops at its iteration limit (a bracket that
                     // cannot be widened to hold the crossing is always warned)
  int stepmethod;    // 1: third-order steps with bisection as safeguard; else bisection only
};
// The limits of the searches: the AWE response and the pi model.
constexpr threshold_search AWE_SEARCH{1e-12, 100, true, 1};
constexpr threshold_search PI_SEARCH{1e-8, 50, false, 1};

// The wire delay (output threshold crossing minus the input's) and slew (between the slew
// thresholds) in ns of a node's response to a waveform; edge 1 rising, 0 falling. The input is
// measured from its first value, the output at the absolute thresholds of the edge times
// `scale`. False, with 0 results, for fewer than two points.
bool rc_delay_and_slew(const double* times, const double* values, int n, int edge, double scale,
                       const node_model& model, const threshold_search& search, double& delay, double& slew);
