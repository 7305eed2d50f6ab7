#include "timing/interconnect/wire_timing.h"

#include <gtest/gtest.h>

#include <string>

#include "interconnect_session.h"
#include "netlist/tables/library_tables.h"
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
      delaygatepinhash_record& r = delaylongestgatepinhash[driver];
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
  const wire_timing missing =
      run_mode(RCMODE_DETAILED, driver_wire_data{}, pi_model{}, gatepin("c17/inst_1/A1"), &out);
  EXPECT_TRUE(contains(out, "WARNING: Cannot Find SPEF Node c17/inst_1/A1, Wire Delay Annotation Skipped!")) << out;
  EXPECT_EQ(missing.risedelay, 0.0);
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

}  // namespace
