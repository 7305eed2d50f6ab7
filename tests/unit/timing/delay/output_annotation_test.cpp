// NLDM output annotation on OSU 0.18 um cells: arrivals from the right input edge, the first of
// equal candidates, constraint bits, derates, uncertainties, RC modes, the hold table, stored
// arc delays and the pi-model waveform.
#include "timing/delay/output_annotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "delay_session.h"
#include "netlist/tables/crossreferencing.h"
#include "timing/delay/arc_delays.h"
#include "timing/delay/nldm_delay.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/sdc_records.h"
#include "timing/interconnect/awe.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/wire_estimates.h"

namespace {

const char* chain = R"(module top (a, b, y);
input a, b;
output y;
wire n1, n2, n3;
INVX1 u1 (.A(a), .Y(n1));
NAND2X1 u2 (.A(n1), .B(b), .Y(n2));
BUFX2 u3 (.A(n2), .Y(y));
XOR2X1 u4 (.A(a), .B(b), .Y(n3));
endmodule
)";

class OutputAnnotation : public DelaySession {
 protected:
  void SetUp() override {
    DelaySession::SetUp();
    use_osu(true);
    ASSERT_EQ(load_text(chain).status, TCL_OK);
    init_lumped_delay_tables();
  }
  void TearDown() override {
    clear_componentderatehashlongest();
    DelaySession::TearDown();
  }
  // An annotated input: slews, arrivals, constraint flag, a predecessor.
  void set_input(TimingTable& t, const char* name, double r, double f, double ar, double af, int flag = 3) {
    delaygatepinhash_record& q = t[gatepin(name)];
    q.rise_transition = r, q.fall_transition = f, q.rise_arrival = ar, q.fall_arrival = af;
    q.constraint_flag = int8_t(flag);
    q.previous_rise_gatepin = gatepin("top/a");
  }
  double annotate(TimingTable& t, const char* name, double load = 0.02) {
    const hashref g = gatepin(name);
    t.write_loads(g).total_load = load;
    return timing_annotate_output_gatepin(t, g, 0, 0, 0, times_[0], 0, 0, 0, volts_[0], 5, times_[1], volts_[1], 5);
  }
  // The lumped delay and slew of a cell's arc from `from` to its output Y.
  static void arc(const char* cell, const char* from, double slew, double load, int edge, double& delay,
                  double& outslew) {
    hashref c;
    get_libhash_indices(cell, &c.bucket, &c.slot);
    const int y = find_libhashpin(c.bucket, c.slot, "Y");
    const int k = find_container(c.bucket, c.slot, 0, y, from);
    double rd = 0, fd = 0, rs = 0, fs = 0;
    delay = get_NLDM_delay_and_slew_lumped(c.bucket, c.slot, y, 0, k, slew, load, edge, rd, fd, rs, fs);
    outslew = edge == 1 ? rs : fs;
  }
  double times_[2][80] = {}, volts_[2][80] = {};
  TimingTable& L = delaylongestgatepinhash;
  TimingTable& S = delayshortestgatepinhash;
};

TEST_F(OutputAnnotation, InverterTakesTheOppositeInputEdge) {
  set_input(L, "top/u1/A", 0.1, 0.2, 1.0, 2.0);
  const double result = annotate(L, "top/u1/Y");
  const delaygatepinhash_record& p = L[gatepin("top/u1/Y")];
  double dr, sr, df, sf;
  arc("INVX1", "A", 0.2, 0.02, 1, dr, sr);  // rise from the input's fall
  arc("INVX1", "A", 0.1, 0.02, 0, df, sf);
  EXPECT_DOUBLE_EQ(p.rise_arrival, 2.0 + dr);
  EXPECT_DOUBLE_EQ(p.fall_arrival, 1.0 + df);
  EXPECT_DOUBLE_EQ(p.rise_transition, sr);
  EXPECT_DOUBLE_EQ(p.fall_transition, sf);
  EXPECT_EQ(p.rise_from_fall, 1);
  EXPECT_EQ(p.fall_from_rise, 1);
  EXPECT_TRUE(p.previous_rise_gatepin == gatepinref(gatepin("top/u1/A")));
  EXPECT_EQ(p.constraint_flag, 3);
  EXPECT_DOUBLE_EQ(result, std::max(2.0 + dr, 1.0 + df));
  // The stored arc delays are the arc's, not derated, one entry per timing group.
  EXPECT_EQ(get_gatepin_arcdelays_count(L, gatepin("top/u1/Y")), 1);
  EXPECT_DOUBLE_EQ(get_gatepin_arcdelay(L, gatepin("top/u1/Y"), 0, 1), dr);
  EXPECT_DOUBLE_EQ(get_gatepin_arcdelay(L, gatepin("top/u1/Y"), 0, 0), df);
}

// XOR2X1's arcs are non-unate: either input edge can cause either output edge, so each output
// edge takes the worse of the two input edges, each timed at its own slew (the same edge on a
// tie). The output's slews and stored arc delays are the worse of both edges' for the table; the
// input's constraint bits still decide which edges count.
TEST_F(OutputAnnotation, NonUnateArcTimesEachInputEdgeAtItsSlew) {
  struct Case {
    const char* what;
    bool longest;
    double r, f, ar, af;  // the input's slews and arrivals
    int flag;
    int risefromfall, fallfromrise;
  } cases[] = {
      {"setup, fall later", true, 0.1, 0.2, 1.0, 2.0, 3, 1, 0},
      {"setup, rise later", true, 0.1, 0.2, 2.0, 1.0, 3, 0, 1},
      {"setup, equal arrivals: the slower edge", true, 0.1, 0.4, 1.5, 1.5, 3, 1, 0},
      {"setup, equal arrivals and slews keep the same edge", true, 0.2, 0.2, 1.5, 1.5, 3, 0, 0},
      {"setup, fall constrained only", true, 0.1, 0.2, 3.0, 1.0, 2, 1, 0},
      {"hold, fall later", false, 0.1, 0.2, 1.0, 2.0, 3, 0, 1},
      {"hold, rise later", false, 0.1, 0.2, 2.0, 1.0, 3, 1, 0},
      {"hold, equal arrivals: the faster edge", false, 0.4, 0.1, 1.5, 1.5, 3, 1, 0},
      {"hold, equal arrivals and slews keep the same edge", false, 0.2, 0.2, 1.5, 1.5, 3, 0, 0},
  };
  const hashref y = gatepin("top/u4/Y");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Delays and slews of each output edge (rise 1, fall 0) caused by each input edge.
    double d[2][2], sl[2][2];  // [input edge][output edge], input edge 1 rise
    for (int in = 0; in < 2; ++in)
      for (int out = 0; out < 2; ++out) arc("XOR2X1", "A", in ? c.r : c.f, 0.02, out, d[in][out], sl[in][out]);
    init_delaylongestgatepinhash(0);
    init_delayshortestgatepinhash(0);
    TimingTable& t = c.longest ? L : S;
    set_input(t, "top/u4/A", c.r, c.f, c.ar, c.af, c.flag);
    const double result = annotate(t, "top/u4/Y");
    const delaygatepinhash_record& p = t[y];
    const double rise = c.risefromfall ? c.af + d[0][1] : c.ar + d[1][1];
    const double fall = c.fallfromrise ? c.ar + d[1][0] : c.af + d[0][0];
    auto worse = [&](double x, double z) { return c.longest ? std::max(x, z) : std::min(x, z); };
    EXPECT_DOUBLE_EQ(p.rise_arrival, rise);
    EXPECT_DOUBLE_EQ(p.fall_arrival, fall);
    EXPECT_EQ(p.rise_from_fall, c.risefromfall);
    EXPECT_EQ(p.fall_from_rise, c.fallfromrise);
    EXPECT_TRUE(p.previous_rise_gatepin == gatepinref(gatepin("top/u4/A")));
    EXPECT_DOUBLE_EQ(p.rise_transition, worse(sl[0][1], sl[1][1]));
    EXPECT_DOUBLE_EQ(p.fall_transition, worse(sl[0][0], sl[1][0]));
    EXPECT_DOUBLE_EQ(get_gatepin_arcdelay(t, y, 0, 1), worse(d[0][1], d[1][1]));
    EXPECT_DOUBLE_EQ(get_gatepin_arcdelay(t, y, 0, 0), worse(d[0][0], d[1][0]));
    EXPECT_EQ(p.constraint_flag, 3);
    EXPECT_DOUBLE_EQ(result, worse(rise, fall));
  }
}

TEST_F(OutputAnnotation, FirstOfEqualArrivalsAndConstraintBits) {
  // Both inputs of the NAND give the same rise arrival: A (first in pin order) stays.
  set_input(L, "top/u2/A", 0.1, 0.1, 1.0, 1.0);
  set_input(L, "top/u2/B", 0.1, 0.1, 1.0, 1.0);
  hashref c;
  get_libhash_indices("NAND2X1", &c.bucket, &c.slot);
  double da, db, s;
  arc("NAND2X1", "A", 0.1, 0.02, 1, da, s);
  arc("NAND2X1", "B", 0.1, 0.02, 1, db, s);
  annotate(L, "top/u2/Y");
  const delaygatepinhash_record& p = L[gatepin("top/u2/Y")];
  EXPECT_DOUBLE_EQ(p.rise_arrival, 1.0 + std::max(da, db));
  if (da == db) {
    EXPECT_TRUE(p.previous_rise_gatepin == gatepinref(gatepin("top/u2/A")));
  }
  // A buffer input constrained on its fall only (flag 2) gives the output a fall arrival only.
  set_input(L, "top/u3/A", 0.1, 0.1, 1.0, 1.5, 2);
  annotate(L, "top/u3/Y");
  const delaygatepinhash_record& b = L[gatepin("top/u3/Y")];
  EXPECT_EQ(b.rise_arrival, 0.0);
  EXPECT_GT(b.fall_arrival, 1.5);
  EXPECT_EQ(b.constraint_flag, 2);
}

TEST_F(OutputAnnotation, DeratesUncertaintiesAndSpecialPins) {
  set_input(L, "top/u3/A", 0.1, 0.1, 1.0, 1.0);
  double dr, s;
  arc("BUFX2", "A", 0.1, 0.02, 1, dr, s);
  hashref comp;
  ASSERT_EQ(get_componenthash_indices("top/u3", comp, 0), 1);
  ASSERT_EQ(insert_derate_componentderatehashlongest(comp, 0, 1.1, 1.1, 1, 1), 0);
  annotate(L, "top/u3/Y");
  const hashref y = gatepin("top/u3/Y");
  EXPECT_DOUBLE_EQ(L[y].rise_arrival, 1.1 * (1.0 + dr));
  EXPECT_DOUBLE_EQ(get_gatepin_arcdelay(L, y, 0, 1), dr);
  // Uncertainty: setup grows, hold shrinks by 10 %.
  init_delaylongestgatepinhash(0);
  clear_componentderatehashlongest();
  set_input(L, "top/u3/A", 0.1, 0.1, 1.0, 1.0);
  set_input(S, "top/u3/A", 0.1, 0.1, 1.0, 1.0);
  init_gatepin_SDC(L, y)->rise_uncertainty = 0.1;
  init_gatepin_SDC(S, y)->rise_uncertainty = 0.1;
  annotate(L, "top/u3/Y");
  annotate(S, "top/u3/Y");
  EXPECT_DOUBLE_EQ(L[y].rise_arrival, (1.0 + dr) * 1.1);
  EXPECT_DOUBLE_EQ(S[y].rise_arrival, (1.0 + dr) * 0.9);
  // An asynchronously generated clock pin keeps everything.
  init_delaylongestgatepinhash(0);
  set_input(L, "top/u3/A", 0.1, 0.1, 1.0, 1.0);
  L[y].constraint_flag = CONSTRAINT_ASYNC_GENERATED_CLOCK;
  L[y].rise_arrival = 42;
  EXPECT_EQ(annotate(L, "top/u3/Y"), -128);
  EXPECT_EQ(L[y].rise_arrival, 42);
}

TEST_F(OutputAnnotation, HoldKeepsTheSmallerAndNoneIsTheLargestDouble) {
  set_input(S, "top/u2/A", 0.1, 0.1, 1.0, 1.0);
  set_input(S, "top/u2/B", 0.3, 0.3, 0.5, 0.5);
  const double result = annotate(S, "top/u2/Y");
  double da, sa, db, sb;
  arc("NAND2X1", "A", 0.1, 0.02, 1, da, sa);
  arc("NAND2X1", "B", 0.3, 0.02, 1, db, sb);
  const delaygatepinhash_record& p = S[gatepin("top/u2/Y")];
  EXPECT_DOUBLE_EQ(p.rise_arrival, std::min(1.0 + da, 0.5 + db));
  EXPECT_DOUBLE_EQ(p.rise_transition, std::min(sa, sb));
  EXPECT_LE(result, p.rise_arrival);
  // A pin without a cell: the hold result is the largest double.
  EXPECT_EQ(annotate(S, "top/a"), DBL_MAX);
}

// Detailed RC: a driver with an RC network is timed on the pi its network reduces to, the
// loads the network does not hold (here the whole 0.02 pF: a port has no pin capacitance) at
// its far end, through the effective-capacitance iteration; the resistance shields part of the
// far capacitance, so the delay lies between the lumped delays of the near and of the whole
// capacitance.
TEST_F(OutputAnnotation, DetailedRcTimesTheReducedNetwork) {
  const hashref y = gatepin("top/u3/Y");
  ASSERT_NE(allocate_spefnet(RCNET_LONGEST, y, 0), nullptr);
  const int d = insert_gatepin_spefnode(RCNET_LONGEST, y, "top/u3/Y", 0);
  const int m = insert_gatepin_spefnode(RCNET_LONGEST, y, "top/u3/Y:1", 0);
  const int p = insert_gatepin_spefnode(RCNET_LONGEST, y, "top/y", 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, y, d, m, 0, 1.0);
  insert_gatepin_spefresistor(RCNET_LONGEST, y, m, p, 0, 1.0);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, y, m, 0, 0.01);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, y, p, 0, 0.01);
  double moments[3] = {0, 0, 0}, pins = -1;
  ASSERT_EQ(calculate_spefnet_admittance_moments(y, 0, 0, moments, pins), 1);
  EXPECT_EQ(pins, 0.0);
  const pi_model pi = reduce_admittance_moments_to_pi(moments[0], moments[1], moments[2]);
  EXPECT_NEAR(pi.cnear + pi.cfar, 0.02, 1e-12);
  EXPECT_GT(pi.r, 0.0);

  set_input(L, "top/u3/A", 0.1, 0.1, 1.0, 1.0);
  RCmode = RCMODE_DETAILED;
  annotate(L, "top/u3/Y", 0.02);
  hashref cell;
  get_libhash_indices("BUFX2", &cell.bucket, &cell.slot);
  const int out = find_libhashpin(cell.bucket, cell.slot, "Y");
  const int k = find_container(cell.bucket, cell.slot, 0, out, "A");
  double t[5], v[5], rd = 0, fd = 0, rs = 0, fs = 0;
  get_NLDM_delay_and_slew_pi_ceff(cell.bucket, cell.slot, out, 0, k, 0.1, pi.cnear, pi.r, pi.cfar + 0.02, 1, t, v, 5, rd,
                                  fd, rs, fs, PI_CEFF_NETWORK_TOLERANCE);
  get_NLDM_delay_and_slew_pi_ceff(cell.bucket, cell.slot, out, 0, k, 0.1, pi.cnear, pi.r, pi.cfar + 0.02, 0, t, v, 5, rd,
                                  fd, rs, fs, PI_CEFF_NETWORK_TOLERANCE);
  EXPECT_DOUBLE_EQ(L[y].rise_arrival, 1.0 + rd);
  EXPECT_DOUBLE_EQ(L[y].fall_arrival, 1.0 + fd);
  EXPECT_DOUBLE_EQ(L[y].rise_transition, rs);
  EXPECT_DOUBLE_EQ(L[y].fall_transition, fs);
  EXPECT_DOUBLE_EQ(get_gatepin_arcdelay(L, y, k, 1), rd);
  double whole = 0.0, wholeslew = 0.0;
  arc("BUFX2", "A", 0.1, 0.04, 1, whole, wholeslew);
  EXPECT_LT(rd, whole);
  arc("BUFX2", "A", 0.1, pi.cnear, 1, whole, wholeslew);
  EXPECT_GT(rd, whole);  // the near capacitance is never shielded
  clear_gatepin_spefnet(RCNET_LONGEST, y, 0);
}

TEST_F(OutputAnnotation, RcModesAndTheDriverWaveform) {
  const hashref y = gatepin("top/u3/Y");
  set_input(L, "top/u3/A", 0.1, 0.1, 1.0, 1.0);
  L[y].rise_transition = 0.05;
  RCmode = RCMODE_DETAILED;
  // A driver without an RC network: the lumped form on its pin loads.
  annotate(L, "top/u3/Y");
  double lumpeddelay = 0.0, lumpedslew = 0.0;
  arc("BUFX2", "A", 0.1, 0.02, 1, lumpeddelay, lumpedslew);
  ASSERT_GT(lumpeddelay, 0.0);
  EXPECT_DOUBLE_EQ(L[y].rise_transition, std::max(0.05, lumpedslew));
  EXPECT_DOUBLE_EQ(L[y].rise_arrival, 1.0 + lumpeddelay);
  EXPECT_DOUBLE_EQ(get_gatepin_arcdelay(L, y, 0, 1), lumpeddelay);
  // The wire responses get a full-swing ramp through the driver's arrival with its slew, for
  // both edges, rather than the cleared buffers.
  timing_annotate_output_gatepin(L, y, 0, 0, 0, times_[0], 0, 0, 0, volts_[0], 5, times_[1], volts_[1], 5);
  for (int e = 0; e < 2; ++e) {
    const double slew = e == 0 ? L[y].rise_transition : L[y].fall_transition;
    const double arrival = e == 0 ? L[y].rise_arrival : L[y].fall_arrival;
    EXPECT_EQ(volts_[e][0], 0.0) << e;
    EXPECT_EQ(volts_[e][4], 1.0) << e;
    const double k = (volts_[e][4] - volts_[e][0]) / (times_[e][4] - times_[e][0]);  // swing per ns
    EXPECT_NEAR(times_[e][0] + outputthresholdpctrise / k, arrival, 1e-12) << e;
    EXPECT_NEAR((slewupperthresholdpctrise - slewlowerthresholdpctrise) / k, slew > 0.0 ? slew : 0.001, 1e-12) << e;
  }

  RCmode = RCMODE_PIMODEL;
  const std::string out = captured([&] {
    EXPECT_EQ(timing_annotate_output_gatepin(L, y, 0, 0, 0, nullptr, 0.01, 1, 0.01, volts_[0], 5, times_[1],
                                             volts_[1], 5),
              0.0);
  });
  EXPECT_NE(out.find("ERROR: Pi-Model Mode Rise Time Points or Voltages are NOT available!"), std::string::npos);
  init_delaylongestgatepinhash(0);
  set_input(L, "top/u3/A", 0.1, 0.1, 1.0, 1.0);
  L.write_loads(y).total_load = 0.01;
  timing_annotate_output_gatepin(L, y, 0, 0, 0, times_[0], 0.005, 2, 0.01, volts_[0], 5, times_[1], volts_[1], 5);
  EXPECT_GT(L[y].rise_arrival, 1.0);
  EXPECT_DOUBLE_EQ(times_[0][2], L[y].rise_arrival - 1.0);  // the worst arc's waveform: t2 is its delay
  EXPECT_EQ(volts_[0][4], 1.0);
  // A rise edge without five points is neither computed nor combined: the fall side still is.
  init_delaylongestgatepinhash(0);
  set_input(L, "top/u3/A", 0.1, 0.1, 1.0, 1.0);
  L.write_loads(y).total_load = 0.01;
  timing_annotate_output_gatepin(L, y, 0, 0, 0, times_[0], 0.005, 2, 0.01, volts_[0], 3, times_[1], volts_[1], 5);
  EXPECT_EQ(L[y].rise_arrival, 0.0);
  EXPECT_EQ(L[y].rise_transition, 0.0);
  EXPECT_GT(L[y].fall_arrival, 1.0);
}

}  // namespace
