// Cyclic slews on the OSU 0.18 um cells (a ring of inverters and a C-element loop settle; a
// walk that cannot settle stops at its cap with a failure), and the synthesised two-phase latch
// pipeline timed by both latch iterations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latch_session.h"
#include "timing/library/ccs_thresholds.h"

namespace {

struct cap_guard {
  uint64_t waves = cyclicslewsmaxwaves, visits = cyclicslewsvisitsperpin;
  ~cap_guard() {
    cyclicslewsmaxwaves = waves;
    cyclicslewsvisitsperpin = visits;
  }
};

// A ring of three inverters closed through a NAND driven from the input a (cells that the
// characterised CCS library has too).
const char* kRing = R"(module ring (a, y);
input a;
output y;
wire n0, n1, n2, n3;
NAND2X1 g0 (.A(a), .B(n3), .Y(n0));
INVX1 i1 (.A(n0), .Y(n1));
INVX1 i2 (.A(n1), .Y(n2));
INVX1 i3 (.A(n2), .Y(n3));
INVX1 b0 (.A(n3), .Y(y));
endmodule
)";

// A C-element: the output is the majority of the two inputs and itself.
const char* kCElement = R"(module celement (a, b, c);
input a, b;
output c;
wire n1, n2, n3;
NAND2X1 g1 (.A(a), .B(b), .Y(n1));
NAND2X1 g2 (.A(a), .B(c), .Y(n2));
NAND2X1 g3 (.A(b), .B(c), .Y(n3));
NAND3X1 g4 (.A(n1), .B(n2), .C(n3), .Y(c));
endmodule
)";

class CyclicSlews : public LatchSession {
 protected:
  void SetUp() override {
    LatchSession::SetUp();
    use_osu(true);
  }
};

TEST_F(CyclicSlews, CyclesSettleAndLeaveTheTableWithSlewsOnly) {
  struct Case {
    const char* design;
    const char* pin;
  };
  for (const Case& c : {Case{kRing, "ring/i3/Y"}, Case{kCElement, "celement/g4/Y"}}) {
    clear_all_timing_data();
    ASSERT_EQ(load_text(c.design).status, TCL_OK);
    const Result r = run("compute_cyclic_slews -corner 0 -longest");
    EXPECT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_EQ(delaylongestgatepinhash.state, TABLE_CYCLIC_SLEWS);
    EXPECT_GT(delaylongestgatepinhash[gatepin(c.pin)].rise_transition, 0.0) << c.pin;
    EXPECT_GT(delaylongestgatepinhash[gatepin(c.pin)].fall_transition, 0.0) << c.pin;
    clear_design_and_library();
    use_osu(true);
  }
}

TEST_F(CyclicSlews, AWalkThatCannotSettleStopsAtItsCap) {
  cap_guard guard;
  ASSERT_EQ(load_text(kRing).status, TCL_OK);
  cyclicslewsmaxwaves = 3;
  const Result r = run("compute_cyclic_slews -corner 0 -longest");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Cyclic Slews did NOT Settle after 3 Waves.")) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: Cyclic Slew Computation Failed.")) << r.out;
  // Every input counts as reached: the ring is walked until the cap, which must be reached
  // in bounded time.
  cyclicslewsmaxwaves = guard.waves;
  cyclicslewsvisitsperpin = 50;
  pessimisticcyclicslewsNOprevannotation = 1;
  const Result p = run("compute_cyclic_slews -corner 0 -longest");
  if (p.status != TCL_OK) {
    EXPECT_TRUE(contains(p.out, "ERROR: Cyclic Slew Computation Failed.")) << p.out;
  }
  const Result hold = run("compute_cyclic_slews -corner 0 -shortest");
  EXPECT_EQ(hold.status, TCL_ERROR);
  EXPECT_TRUE(contains(hold.out, "ERROR: Cyclic Slew computation for shortest delay is NOT supported!")) << hold.out;
}

// The CCS walk on the characterised cells. On a chain without cycles it gives the slews of the
// CCS forward propagation exactly; around the ring it settles with the cyclic-slew state.
TEST_F(CyclicSlews, TheCcsWalkEqualsTheCcsPropagationOnAChainAndSettlesTheRing) {
  struct saved_model {
    int model = timingmodel;
    ~saved_model() { timingmodel = model; }
  } guard;
  const char* chain = R"(module chain (a, y);
input a;
output y;
wire n0, n1, n2;
INVX1 i0 (.A(a), .Y(n0));
NAND2X1 i1 (.A(n0), .B(a), .Y(n1));
INVX1 i2 (.A(n1), .Y(n2));
INVX1 i3 (.A(n2), .Y(y));
endmodule
)";
  const auto load = [&](const char* text) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kOsuLef).status, TCL_OK);
    const Result lib = run("load_lib {{" TALVO_SOURCE_DIR "/tests/data/ccs/osu018_ccs.lib}}");
    ASSERT_EQ(lib.status, TCL_OK) << lib.out;
    ASSERT_EQ(load_text(text).status, TCL_OK);
  };
  ASSERT_NO_FATAL_FAILURE(load(chain));
  const char* pins[] = {"chain/i0/Y", "chain/i1/Y", "chain/i2/Y", "chain/i3/Y"};
  std::vector<double> cyclic, forward;
  Result r = run("compute_cyclic_slews -corner 0 -longest -ccs");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_CYCLIC_SLEWS);
  for (const char* p : pins)
    for (const double v : {delaylongestgatepinhash[gatepin(p)].rise_transition,
                           delaylongestgatepinhash[gatepin(p)].fall_transition})
      cyclic.push_back(v);
  ASSERT_EQ(run("set_timing_model ccs").status, TCL_OK);
  r = run("compute_delay -corner 0 -longest");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (const char* p : pins)
    for (const double v : {delaylongestgatepinhash[gatepin(p)].rise_transition,
                           delaylongestgatepinhash[gatepin(p)].fall_transition})
      forward.push_back(v);
  EXPECT_EQ(cyclic, forward);
  for (const double v : cyclic) EXPECT_GT(v, 0.0);

  ASSERT_NO_FATAL_FAILURE(load(kRing));
  r = run("compute_cyclic_slews -corner 0 -longest -ccs");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_CYCLIC_SLEWS);
  EXPECT_GT(delaylongestgatepinhash[gatepin("ring/i3/Y")].rise_transition, 0.0);
  EXPECT_GT(delaylongestgatepinhash[gatepin("ring/i3/Y")].fall_transition, 0.0);
  EXPECT_EQ(run("compute_cyclic_slews -corner 0 -shortest -ccs").status, TCL_ERROR);
  // Only the two timing tables are walked.
  EXPECT_EQ(async_propagate_transition_iterative_BFS_CCS(nullptr, 0, 0), 0);
}

class LatchPipeline : public LatchSession {
 protected:
  void SetUp() override {
    LatchSession::SetUp();
    use_osu(true);
    ASSERT_EQ(run("load_verilog " + kLatchPipeline).status, TCL_OK);
    two_phase_clocks("{0 4}", "{5 9}");
    propagate();
  }
  double worst_slack() {
    ok("report_latch_slack -corner 0");
    return std::stod(result());
  }
};

TEST_F(LatchPipeline, BothIterationsGiveTheSameSettledTiming) {
  ASSERT_EQ(latchhashsize, 8u);
  for (uint64_t b = 1; b <= latchhashsize; ++b)
    for (const latch_record& l : latchhash[b]) EXPECT_FALSE(l.successor_connections.empty());
  ok("init_latchgraph -corner 0");
  const std::string exact = ok("compute_latch_delays -corner 0");
  EXPECT_FALSE(contains(exact, "Data Error")) << exact;
  std::vector<double> departures;
  for (uint64_t b = 1; b <= latchhashsize; ++b)
    for (const latch_record& l : latchhash[b]) departures.push_back(l.latest_departure_rise_time);
  const double exactslack = worst_slack();
  ok("init_latchgraph -corner 0");
  EXPECT_FALSE(contains(ok("compute_latch_delays_fast -corner 0"), "Data Error"));
  size_t k = 0;
  for (uint64_t b = 1; b <= latchhashsize; ++b)
    for (const latch_record& l : latchhash[b]) EXPECT_DOUBLE_EQ(l.latest_departure_rise_time, departures[k++]);
  EXPECT_DOUBLE_EQ(worst_slack(), exactslack);
  // A phi1 latch fed by a phi2 latch: data after the phi1 closing edge at 4 is checked against
  // the next one at 14, less the setup of about 0.16 and an arrival of about 5.3.
  EXPECT_NEAR(exactslack, 8.519, 0.01);
  EXPECT_TRUE(contains(ok("verify_latch_constraints -corner 0"), "Latch Closing Edge: 14.000000"));
  EXPECT_FALSE(contains(ok("check_pulse_width -corner 0"), "Pulse Width Violation"));
}

}  // namespace
