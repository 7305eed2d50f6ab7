#include "timing/interconnect/wire_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interconnect_session.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/sdc_records.h"
#include "timing/interconnect/awe.h"
#include "timing/interconnect/pi_model.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/lowest_metal.h"

namespace {

// What the driver's record in the setup timing table holds about its net.
struct driver_wire_data {
  double hpwl = 0.0, riseload = 0.0, fallload = 0.0;
};

class WireTiming : public InterconnectSession {
 protected:
  void TearDown() override {
    clear_delaylongestgatepinhash(0);
    InterconnectSession::TearDown();
  }
  // Runs a mode with the driver's record holding `data` (no table when it is all 0).
  wire_timing run_mode(int mode, const driver_wire_data& data, const pi_model& pi, hashref receiver,
                       std::string* out = nullptr, const double* fallvalues = nullptr) {
    RCmode = mode;
    const hashref driver = gatepin("c17/inst_0/ZN");
    clear_delaylongestgatepinhash(0);
    if (data.hpwl != 0.0 || data.riseload != 0.0 || data.fallload != 0.0) {
      init_delaylongestgatepinhash(0);
      driver_load_record& r = delaylongestgatepinhash.write_loads(driver);
      r.net_hpwl = data.hpwl;
      r.rise_load = data.riseload;
      r.fall_load = data.fallload;
    }
    wire_timing w;
    const std::string printed = captured([&] {
      w = calculate_interconnect_timing_from_output_to_input_gatepin(driver, receiver, 0, pi, times, rise, 2, times,
                                                                     fallvalues ? fallvalues : fall, 2);
    });
    if (out) *out = printed;
    return w;
  }
  const double times[2] = {0, 0.01};
  const double rise[2] = {0, 1};
  const double fall[2] = {1, 0};
};

TEST_F(WireTiming, NothingWithoutAWirelengthOrAKnownMode) {
  const pi_model pi{0.01, 1.0, 0.01};
  for (int mode : {int(RCMODE_LUMPED), int(RCMODE_PIMODEL), 7}) {
    std::string out;
    const wire_timing w = run_mode(mode, driver_wire_data{}, pi, gatepin("c17/inst_2/A2"), &out);
    EXPECT_EQ(out, "") << mode;
    EXPECT_EQ(w.risedelay + w.falldelay + w.riseslew + w.fallslew, 0.0) << mode;
  }
}

TEST_F(WireTiming, LumpedNeedsAChosenLayer) {
  // The suite has no LEF: no layer, zeros.
  const wire_timing w = run_mode(RCMODE_LUMPED, driver_wire_data{100, 0, 0}, pi_model{}, gatepin("c17/inst_2/A2"));
  EXPECT_EQ(w.risedelay, 0.0);
}

TEST_F(WireTiming, PiModelAddsTheDriverLoadsToTheFarCapacitance) {
  const pi_model pi{0.01, 1.0, 0.02};
  const wire_timing alone = run_mode(RCMODE_PIMODEL, driver_wire_data{10, 0, 0}, pi, gatepin("c17/inst_2/A2"));
  double delay = 0, slew = 0;
  compute_pi_model_analytical_delay_slew_multiramp_rise(times, rise, 2, delay, slew, 1.0, 0.02);
  EXPECT_DOUBLE_EQ(alone.risedelay, delay);
  const wire_timing loaded = run_mode(RCMODE_PIMODEL, driver_wire_data{10, 0.03, 0.05}, pi, gatepin("c17/inst_2/A2"));
  compute_pi_model_analytical_delay_slew_multiramp_fall(times, fall, 2, delay, slew, 1.0, 0.07);
  EXPECT_DOUBLE_EQ(loaded.falldelay, delay);
  EXPECT_GT(loaded.risedelay, alone.risedelay);
}

TEST_F(WireTiming, DetailedUsesTheReceiversNode) {
  spefnet_record* net = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_0/ZN"), &net, 0, 0), 1);
  net->resistors[0].value = 1.0;  // 1 kOhm into 1.6642 fF and the pin again
  std::string out;
  const wire_timing w = run_mode(RCMODE_DETAILED, driver_wire_data{}, pi_model{}, gatepin("c17/inst_2/A2"), &out);
  EXPECT_EQ(out, "");
  EXPECT_GT(w.risedelay, 0.0);
  EXPECT_NEAR(w.risedelay, w.falldelay, 1e-9);
  EXPECT_GT(w.riseslew, 0.0);
  EXPECT_FALSE(w.ideal);
  const wire_timing missing =
      run_mode(RCMODE_DETAILED, driver_wire_data{}, pi_model{}, gatepin("c17/inst_1/A1"), &out);
  EXPECT_TRUE(contains(out, "WARNING: Cannot Find SPEF Node c17/inst_1/A1, Wire Delay Annotation Skipped!")) << out;
  EXPECT_EQ(missing.risedelay, 0.0);
  EXPECT_TRUE(missing.ideal);
}

// A driver may store its fall edge as the fraction of the swing covered (a rising 0 to 1, as the
// NLDM ramps are) or already falling (as the CCS waveforms are): both give the same falling
// response, never a search for a fall the waveform does not make.
TEST_F(WireTiming, FallEdgeStoredRisingOrFalling) {
  spefnet_record* net = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_0/ZN"), &net, 0, 0), 1);
  net->resistors[0].value = 1.0;
  const double covered[2] = {0, 1};
  for (int mode : {int(RCMODE_PIMODEL), int(RCMODE_DETAILED)}) {
    const driver_wire_data data{10, 0.03, 0.03};
    std::string out;
    const wire_timing falling = run_mode(mode, data, pi_model{0.01, 1.0, 0.02}, gatepin("c17/inst_2/A2"), &out);
    EXPECT_EQ(out, "") << mode;
    const wire_timing rising =
        run_mode(mode, data, pi_model{0.01, 1.0, 0.02}, gatepin("c17/inst_2/A2"), &out, covered);
    EXPECT_EQ(out, "") << mode;
    EXPECT_GT(falling.falldelay, 0.0) << mode;
    EXPECT_GT(falling.fallslew, 0.0) << mode;
    EXPECT_DOUBLE_EQ(rising.falldelay, falling.falldelay) << mode;
    EXPECT_DOUBLE_EQ(rising.fallslew, falling.fallslew) << mode;
  }
}

// The load set on an output port hangs on the wire at the port: the port's response is that of
// the wire's resistance into the port node's capacitance and the load together, and the
// driver's reduced network holds the load at the far end. (Without it a port behind a resistive
// wire switched as if unloaded, however large its load.)
TEST_F(WireTiming, DetailedPortResponseCarriesTheDeclaredLoad) {
  RCmode = RCMODE_DETAILED;
  const hashref driver = gatepin("c17/inst_4/ZN"), port = gatepin("c17/nx23");
  const double R = 1.4, cnear = 0.0002, cport = 0.0005;  // kOhm, pF
  const double T = times[1];                             // the driver's 0-to-1 ramp, ns
  // A single pole driven by the ramp, in closed form: its 50% crossing less the ramp's.
  auto ramp_delay = [&](double tau) {
    auto v = [&](double t) {
      return t <= T ? (t - tau * (1 - std::exp(-t / tau))) / T : 1 - tau / T * (std::exp(T / tau) - 1) * std::exp(-t / tau);
    };
    double lo = 0.0, hi = T + 20 * tau;
    for (int i = 0; i < 200; ++i) (v((lo + hi) / 2) < 0.5 ? lo : hi) = (lo + hi) / 2;
    return lo - T / 2;
  };
  struct Case {
    double pinload, wireload;  // pF
  } cases[] = {{0.0, 0.0}, {0.004, 0.0}, {0.001, 0.003}};
  for (const Case& c : cases) {
    release_spefnets(0);
    clear_delaylongestgatepinhash(0);
    init_delaylongestgatepinhash(0);
    if (c.pinload > 0) insert_gatepin_SDC_pinload(delaylongestgatepinhash, port, c.pinload);
    if (c.wireload > 0) insert_gatepin_SDC_wireload(delaylongestgatepinhash, port, c.wireload);
    allocate_spefnet(RCNET_LONGEST, driver, 0);
    const int d = insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_4/ZN", 0);
    const int p = insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/nx23", 0);
    insert_gatepin_spefresistor(RCNET_LONGEST, driver, d, p, 0, R);
    insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, d, 0, cnear);
    insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, p, 0, cport);
    const double load = c.pinload + c.wireload, far = cport + load;
    wire_timing w;
    const std::string out = captured([&] {
      w = calculate_interconnect_timing_from_output_to_input_gatepin(driver, port, 0, pi_model{}, times, rise, 2,
                                                                     times, fall, 2);
    });
    EXPECT_EQ(out, "");
    EXPECT_NEAR(w.risedelay, ramp_delay(R * far), 1e-7) << load;
    EXPECT_NEAR(w.falldelay, w.risedelay, 1e-9) << load;
    double y[3] = {0, 0, 0}, pins = -1;
    ASSERT_EQ(calculate_spefnet_admittance_moments(driver, 0, 0, y, pins), 1);
    EXPECT_NEAR(pins, load, 1e-12);
    const pi_model pi = reduce_admittance_moments_to_pi(y[0], y[1], y[2]);
    EXPECT_NEAR(pi.cnear, cnear, 1e-9) << load;
    EXPECT_NEAR(pi.r, R, 1e-6) << load;
    EXPECT_NEAR(pi.cfar, far, 1e-9) << load;
  }
}

}  // namespace
