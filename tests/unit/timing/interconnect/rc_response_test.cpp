#include "timing/interconnect/rc_response.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "timing/interconnect/pi_model.h"
#include "timing/library/timing_library.h"
#include "../../netlist/netlist_test_util.h"

namespace {

// Thresholds of 10, 50 and 90 percent for both edges, as the libraries in use have them.
class RcResponse : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = {slewlowerthresholdpctrise, outputthresholdpctrise, slewupperthresholdpctrise,
             slewlowerthresholdpctfall, outputthresholdpctfall, slewupperthresholdpctfall};
    slewlowerthresholdpctrise = slewlowerthresholdpctfall = 0.1;
    outputthresholdpctrise = outputthresholdpctfall = 0.5;
    slewupperthresholdpctrise = slewupperthresholdpctfall = 0.9;
  }
  void TearDown() override {
    slewlowerthresholdpctrise = saved[0];
    outputthresholdpctrise = saved[1];
    slewupperthresholdpctrise = saved[2];
    slewlowerthresholdpctfall = saved[3];
    outputthresholdpctfall = saved[4];
    slewupperthresholdpctfall = saved[5];
  }
  std::vector<double> saved;
};

TEST_F(RcResponse, DecompositionRebuildsTheWaveform) {
  const double t[] = {1, 2, 2, 4};
  const double v[] = {0.2, 0.6, 0.8, 0.3};
  const multiramp w = decompose_multiramp(t, v, 4);
  node_model source;
  source.source = true;
  struct Case {
    double t, v;
  } cases[] = {{1.5, 0.4}, {2.0, 0.6}, {2.5, 0.8 - 0.5 * 0.25}, {4.0, 0.3}, {9.0, 0.3}};
  for (const Case& c : cases) EXPECT_NEAR(double(node_response(w, source, c.t * 1e-9)), c.v, 1e-12) << c.t;
}

// The responses take e^x as +0 below a bound instead of calling exp: exp itself must give +0
// there (volatile so that the calls are made at run time, not folded by the compiler).
TEST(ExpZeroBound, ExpIsPositiveZeroAtAndBelowTheBound) {
  const double below[] = {EXP_IS_ZERO_BELOW, std::nextafter(EXP_IS_ZERO_BELOW, -INFINITY), -745.5, -746.0, -900.0,
                          -1023.999, -1024.0, -1e5, -DBL_MAX, -INFINITY};
  for (double x : below) {
    volatile double in = x;
    const double e = std::exp(in);
    EXPECT_EQ(e, 0.0) << x;
    EXPECT_FALSE(std::signbit(e)) << x;
  }
  // Not far below the bound exp still gives the least subnormal: the bound is close to the edge.
  volatile double edge = -745.1;
  EXPECT_GT(std::exp(edge), 0.0);
}

// A response without derivatives takes a term as settled below a second bound: there 1 - e^x
// must round to exactly 1 in long double (the term's bits are then the settled term's), and a
// little above it must not, or the bound would be further out than it need be.
TEST(ExpZeroBound, OneLessExpIsOneBelowTheSettledBound) {
  const double below[] = {ONE_LESS_EXP_IS_ONE_BELOW, std::nextafter(ONE_LESS_EXP_IS_ONE_BELOW, -INFINITY), -46.0,
                          -60.0, -700.0, EXP_IS_ZERO_BELOW};
  for (double x : below) {
    volatile double in = x;
    const long double e = std::exp(in);
    EXPECT_EQ(1.0L - e, 1.0L) << x;
  }
  volatile double above = -44.0;
  EXPECT_LT(1.0L - (long double)std::exp(above), 1.0L);
  EXPECT_GT(ONE_LESS_EXP_IS_ONE_BELOW, EXP_IS_ZERO_BELOW);
}

// The response as a sum of terms, each evaluated in full: node_response, with its terms computed
// once per waveform and exp skipped where it is +0, gives these bits exactly.
long double termwise_response(const multiramp& w, const node_model& m, double t, double* d1, double* d2, double* d3) {
  long double v = 0.0L;
  for (int i = 0; i < w.n(); ++i) {
    if (i > 0 && !(t > w.t[size_t(i)])) break;
    const double a = w.a[size_t(i)], b = w.b[size_t(i)], T = w.t[size_t(i)];
    const double D = t - T;
    if (m.source) {
      v += (long double)a * t + b;
      *d1 += a;
      continue;
    }
    for (int j = 0; j < 2; ++j) {
      const double k = m.residue[j], p = m.pole[j];
      if (k == 0.0) continue;
      const double e = std::exp(-p * D);
      const double H = a * T + b;
      v += -(long double)k * ((long double)H * (1.0L - e) + (long double)a * D - (long double)a * (1.0L - e) / p);
      const double h = k * (p * H - a);
      *d1 += -(a * k + e * h);
      *d2 += e * p * h;
      *d3 += -e * p * p * h;
    }
  }
  return v;
}

TEST_F(RcResponse, ResponseBitsMatchTheTermwiseSum) {
  const double t5[] = {0, 0.01, 0.03, 0.08, 0.2}, v5[] = {0, 0.1, 0.4, 0.9, 1.0};
  const double tstep[] = {0, 2, 2, 5}, vstep[] = {0, 0, 1, 1};
  // More points than the responses keep on the stack.
  std::vector<double> t40, v40;
  for (int i = 0; i < 40; ++i) {
    t40.push_back(0.005 * i);
    v40.push_back(1.0 - std::exp(-0.1 * i));
  }
  node_model twopoles;  // a slow pole and one so fast that its old ramps have settled to +0
  twopoles.pole[0] = 1.0 / 0.4e-9;
  twopoles.pole[1] = 1.0 / 0.2e-12;
  twopoles.residue[0] = -1.1;
  twopoles.residue[1] = 0.1;
  node_model secondonly = twopoles;
  secondonly.residue[0] = 0.0;
  node_model source;
  source.source = true;
  struct Wave {
    const double *t, *v;
    int n;
  } waves[] = {{t5, v5, 5}, {tstep, vstep, 4}, {t40.data(), v40.data(), 40}};
  const node_model models[] = {twopoles, secondonly, single_pole_model(1e-11), single_pole_model(0.0), source};
  for (const Wave& wave : waves) {
    const multiramp w = decompose_multiramp(wave.t, wave.v, wave.n);
    for (const node_model& m : models)
      // 0.2094 and 20.0 ns put the fast and the slow pole's terms between the two bounds of exp.
      for (double tns : {-1.0, 0.0, 0.004, 0.01, 0.0300001, 0.1, 0.2094, 0.5, 2.0, 2.0000001, 3.0, 20.0, 40.0, 1e4}) {
        const double t = tns * 1e-9;
        double r1 = 0.25, r2 = 0.5, r3 = -1.0, n1 = 0.25, n2 = 0.5, n3 = -1.0;
        const long double want = termwise_response(w, m, t, &r1, &r2, &r3);
        const long double got = node_response(w, m, t, &n1, &n2, &n3);
        const long double plain = node_response(w, m, t);
        // Before the first point the fast pole's e^(-pD) overflows and the sum is not a number.
        auto same = [](long double x, long double y) {
          return std::isnan(x) ? std::isnan(y) : x == y && std::signbit(x) == std::signbit(y);
        };
        EXPECT_TRUE(same(got, want)) << wave.n << " points, t " << tns;
        EXPECT_TRUE(same(plain, want)) << wave.n << " points, t " << tns;
        EXPECT_EQ(std::memcmp(&n1, &r1, sizeof r1), 0) << wave.n << " points, t " << tns;
        EXPECT_EQ(std::memcmp(&n2, &r2, sizeof r2), 0) << wave.n << " points, t " << tns;
        EXPECT_EQ(std::memcmp(&n3, &r3, sizeof r3), 0) << wave.n << " points, t " << tns;
      }
  }
}

// A waveform of more points than fit the search's stack buffers times as the same ramp in two.
TEST_F(RcResponse, LongWaveformTimesLikeItsTwoPoints) {
  std::vector<double> t, v;
  for (int i = 0; i <= 40; ++i) {
    t.push_back(0.025 * i);
    v.push_back(0.025 * i);
  }
  const double t2[] = {0, 1}, v2[] = {0, 1};
  double delay = 0, slew = 0, delay2 = 0, slew2 = 0;
  ASSERT_TRUE(rc_delay_and_slew(t.data(), v.data(), int(t.size()), 1, 1.0, single_pole_model(0.3e-9), AWE_SEARCH,
                                delay, slew));
  ASSERT_TRUE(rc_delay_and_slew(t2, v2, 2, 1, 1.0, single_pole_model(0.3e-9), AWE_SEARCH, delay2, slew2));
  EXPECT_NEAR(delay, delay2, 1e-9);
  EXPECT_NEAR(slew, slew2, 1e-9);
  EXPECT_GT(delay, 0.1);
}

// A fast ramp through one time constant: the 50% point lies tau ln 2 after the input's.
TEST_F(RcResponse, OnePoleDelayOfAFastRamp) {
  const double tau = 1e-9;
  const double t[] = {0, 1e-3};
  const double v[] = {0, 1};
  double delay = 0, slew = 0;
  ASSERT_TRUE(rc_delay_and_slew(t, v, 2, 1, 1.0, single_pole_model(tau), AWE_SEARCH, delay, slew));
  EXPECT_NEAR(delay, std::log(2.0), 1e-3);
  EXPECT_NEAR(slew, std::log(9.0), 1e-3);  // from 10% to 90%
  ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp_rise(t, v, 2, delay, slew, 1.0, 1.0));
  EXPECT_NEAR(delay, std::log(2.0), 1e-3);
  // Falling: the slew is still positive.
  const double fall[] = {1, 0};
  ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp_fall(t, fall, 2, delay, slew, 1.0, 1.0));
  EXPECT_NEAR(delay, std::log(2.0), 1e-3);
  EXPECT_NEAR(slew, std::log(9.0), 1e-3);
}

// A ramp of length T through one pole has a closed-form response; the delay matches it.
TEST_F(RcResponse, RampThroughOnePoleMatchesTheClosedForm) {
  const double tau = 0.3e-9, T = 1e-9;
  auto response = [&](double t) {  // unit ramp of length T into 1/(1 + s tau)
    if (t <= T) return (t - tau * (1 - std::exp(-t / tau))) / T;
    return 1.0 - tau / T * (std::exp(-(t - T) / tau) - std::exp(-t / tau));
  };
  const double times[] = {0, 1};
  const double values[] = {0, 1};
  double delay = 0, slew = 0;
  ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp(times, values, 2, 1, delay, slew, 1.0, 0.3, 1.0, 1));
  const double t50 = (0.5e-9 + delay * 1e-9);
  EXPECT_NEAR(response(t50), 0.5, 1e-6) << "t50 " << t50;
  double bisected = 0, bslew = 0;
  ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp(times, values, 2, 1, bisected, bslew, 1.0, 0.3, 1.0, 0));
  EXPECT_NEAR(bisected, delay, 1e-6);
  EXPECT_NEAR(bslew, slew, 1e-6);
}

// Without a time constant the far node follows the input.
TEST_F(RcResponse, ZeroTimeConstantFollowsTheInput) {
  const double t[] = {0, 1};
  const double v[] = {0, 1};
  double delay = 1, slew = 0;
  ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp_rise(t, v, 2, delay, slew, 0.0, 1.0));
  EXPECT_NEAR(delay, 0.0, 1e-6);
  EXPECT_NEAR(slew, 0.8, 1e-6);
}

// A waveform from 0.2: the input is measured from its first value, the output at the
// absolute levels.
TEST_F(RcResponse, WaveformStartingAboveZero) {
  const double t[] = {0, 1};
  const double v[] = {0.2, 1.0};
  double delay = 0, slew = 0;
  const std::string out =
      captured([&] { ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp_rise(t, v, 2, delay, slew, 0.0, 1.0)); });
  // The input moves by 0.5 at 0.625 ns; the output reaches the absolute 0.5 at 0.375 ns. It
  // starts beyond the absolute 10%: that crossing is never found, and said so.
  EXPECT_NEAR(delay, 0.375 - 0.625, 1e-6);
  EXPECT_TRUE(contains(out, "WARNING: Wire Delay and Slew Threshold 0.1: its bracket could not be widened")) << out;
}

// Two points at one time: a step. The input crosses at that time.
TEST_F(RcResponse, StepInput) {
  const double t[] = {0, 2, 2, 5};
  const double v[] = {0, 0, 1, 1};
  double delay = 0, slew = 0;
  ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp_rise(t, v, 4, delay, slew, 1.0, 1.0));
  EXPECT_NEAR(delay, std::log(2.0), 1e-6);
}

// A breakpoint far beyond the time constant keeps the voltage finite.
TEST_F(RcResponse, LateBreakpoint) {
  const double t[] = {0, 1000, 1001};
  const double v[] = {0, 0, 1};
  double out1 = 0, out2 = 0;
  compute_pi_model_far_voltage_at_timepoints_multiramp(t, v, 3, out1, out2, 1.0, 1.0, 0.001, 1000.5, 2000);
  EXPECT_TRUE(std::isfinite(out1));
  EXPECT_NEAR(out1, 0.5 - 1e-3, 1e-6);
  EXPECT_NEAR(out2, 1.0, 1e-9);
}

// A level that is never reached: the search stops and warns instead of running on.
// A threshold the response never crosses, and a search that runs out of steps: each ends, with
// its last estimate and one warning; the pi model's own iteration limit is silent.
TEST_F(RcResponse, SearchLimits) {
  const double t[] = {0, 1};
  const double low[] = {0, 0.3};      // never reaches 50%
  const double high[] = {0.6, 1.0};   // starts beyond 10%
  const double ramp[] = {0, 1};
  const threshold_search fewsteps{1e-15, 3, true, 0};
  const threshold_search fewstepssilent{1e-15, 3, false, 0};
  struct Case {
    const char* what;
    const double* values;
    threshold_search search;
    const char* warning;  // "" for none
  } cases[] = {
      {"AWE, never reached", low, AWE_SEARCH, "Threshold 0.5: it is not reached, the last estimate is used!"},
      {"pi, never reached", low, PI_SEARCH, "Threshold 0.5: it is not reached, the last estimate is used!"},
      {"pi, beyond the first level at the start", high, PI_SEARCH,
       "Threshold 0.1: its bracket could not be widened, the last estimate is used!"},
      {"out of steps", ramp, fewsteps, "Threshold 0.1: the search took its last estimate, the last estimate is used!"},
      {"out of steps, silent", ramp, fewstepssilent, ""},
      {"converges", ramp, AWE_SEARCH, ""},
  };
  for (const Case& c : cases) {
    double delay = -1, slew = -1;
    bool ok = false;
    const std::string out = captured([&] {
      ok = rc_delay_and_slew(t, c.values, 2, 1, 1.0, single_pole_model(1e-9), c.search, delay, slew);
    });
    EXPECT_TRUE(ok) << c.what;
    EXPECT_TRUE(std::isfinite(delay) && std::isfinite(slew)) << c.what;
    if (*c.warning) {
      EXPECT_TRUE(contains(out, std::string("WARNING: Wire Delay and Slew ") + c.warning)) << c.what << "\n" << out;
      EXPECT_EQ(out.find("WARNING"), out.rfind("WARNING")) << c.what << ": one warning\n" << out;
    } else {
      EXPECT_EQ(out, "") << c.what;
    }
  }
}

// The third-order steps reach the tolerance of the full search in a handful of iterations, on
// one and two poles, rising and falling: a search that fell back to halving its bracket would
// still be far off after eight.
TEST_F(RcResponse, ThirdOrderStepsConvergeInAFewIterations) {
  const double t[] = {0, 0.2};
  const double rise[] = {0, 1}, fall[] = {1, 0};
  node_model twopoles;
  twopoles.pole[0] = 1.0 / 0.4e-9;
  twopoles.pole[1] = 1.0 / 0.05e-9;
  twopoles.residue[0] = -1.1;
  twopoles.residue[1] = 0.1;
  const threshold_search fewsteps{AWE_SEARCH.tolerance, 8, true, 1};
  struct Case {
    const char* what;
    const double* values;
    int edge;
    node_model model;
  } cases[] = {{"one pole, rise", rise, 1, single_pole_model(1e-9)},
               {"one pole, fall", fall, 0, single_pole_model(1e-9)},
               {"two poles, rise", rise, 1, twopoles},
               {"two poles, fall", fall, 0, twopoles}};
  for (const Case& c : cases) {
    double delay = -1, slew = -1, fulldelay = -1, fullslew = -1;
    const std::string out = captured([&] {
      ASSERT_TRUE(rc_delay_and_slew(t, c.values, 2, c.edge, 1.0, c.model, fewsteps, delay, slew));
      ASSERT_TRUE(rc_delay_and_slew(t, c.values, 2, c.edge, 1.0, c.model, AWE_SEARCH, fulldelay, fullslew));
    });
    EXPECT_EQ(out, "") << c.what;
    EXPECT_NEAR(delay, fulldelay, 1e-9) << c.what;
    EXPECT_NEAR(slew, fullslew, 1e-9) << c.what;
    EXPECT_GT(delay, 0.0) << c.what;
  }
}

// A driver waveform that never moves (empty buffers: every point 0 at time 0, or a flat line)
// has no edge: no delay or slew rather than the huge times of a bracket widened without end.
TEST_F(RcResponse, FlatDriverWaveformHasNoEdge) {
  const double zeros[] = {0, 0, 0, 0, 0};
  const double times[] = {0, 0.1, 0.2, 0.3, 0.4};
  const double ones[] = {1, 1, 1, 1, 1};
  struct Case {
    const char* what;
    const double* times;
    const double* values;
    int edge;
  } cases[] = {{"empty buffers, rise", zeros, zeros, 1},
               {"empty buffers, fall", zeros, zeros, 0},
               {"flat at the supply", times, ones, 0}};
  for (const Case& c : cases) {
    for (const node_model& m : {single_pole_model(1e-11), node_model{}}) {
      double delay = -1, slew = -1;
      bool ok = true;
      const std::string out = captured([&] {
        ok = rc_delay_and_slew(c.times, c.values, 5, c.edge, 1.0, m, AWE_SEARCH, delay, slew);
      });
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(delay, 0.0) << c.what;
      EXPECT_EQ(slew, 0.0) << c.what;
      EXPECT_TRUE(contains(out, "WARNING: Wire Delay and Slew: the driver waveform has no edge")) << c.what << out;
    }
  }
}

TEST_F(RcResponse, PiEffectiveCapacitance) {
  // A slow ramp: the far node follows, the whole far capacitance counts.
  const double t[] = {0, 1000};
  const double v[] = {0, 1};
  EXPECT_NEAR(compute_pi_model_region_ceff_multiramp(t, v, 2, 1, 1.0, 0.1, 0.001, 0.2, 400, 600, 0.4, 0.6), 0.3,
              1e-6);
  // A fast one: the far node lags and shields part of it.
  const double fast[] = {0, 0.01};
  const double ceff = compute_pi_model_region_ceff_multiramp(fast, v, 2, 1, 1.0, 0.1, 1.0, 0.2, 0.004, 0.006, 0.4, 0.6);
  EXPECT_GT(ceff, 0.1);
  EXPECT_LT(ceff, 0.11);
  // An empty region.
  EXPECT_TRUE(contains(
      captured([&] { compute_pi_model_region_ceff_multiramp(t, v, 2, 1, 1.0, 0.1, 1, 0.2, 1, 1, 0.5, 0.5); }),
      "ERROR: Ceff computed as NaN!"));
}

}  // namespace
