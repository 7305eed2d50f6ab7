// Latch timing on the hand-made library (every value worked out by hand): closing edges,
// required times and slacks, the departure update with and without the data-overrun check,
// the exact and the fast iteration (a pipeline that settles, a loop that does not), the
// worst-path report and the pulse-width check.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "latch_session.h"
#include "timing/latches/latch_checks.h"

namespace {

TEST(LatchClosingEdge, MovesToTheNextPeriodOnlyForDataBetweenTheEdges) {
  struct Case {
    double e, ar, af, expected;
  };
  // Closing edge 5 of a period of 10, enabling edge 0 unless said otherwise.
  const Case cases[] = {
      {0, 4, 3, 5},    // before the closing edge
      {0, 7, 3, 15},   // after it: the next closing edge
      {0, 3, 7, 15},   // the fall arrival moves it as well
      {0, 16, 3, 5},   // more than a period late: stays (and fails)
      {0, 5, 3, 5},    // exactly at the closing edge: strict
      {0, 15, 3, 5},   // exactly a period later: strict
      {0, -1, -1, 5},  // no arrival yet
      {8, 7, 7, 5},    // not after the enabling edge
  };
  for (const Case& c : cases)
    EXPECT_EQ(latch_closing_edge(5.0, 10.0, c.e, c.ar, c.af), c.expected) << c.e << " " << c.ar << " " << c.af;
}

// l1 (phi1) drives l2 (phi2) through an inverter; the input d reaches l1 from outside.
const char* kPair = R"(module top (d, phi1, phi2, q);
input d, phi1, phi2;
output q;
wire a, b, c;
HLATCH l1 (.D(d), .CLK(phi1), .Q(a));
HINV i1 (.A(a), .Y(b));
HLATCH l2 (.D(b), .CLK(phi2), .Q(c));
HBUF b1 (.A(c), .Y(q));
endmodule
)";

class LatchTiming : public LatchSession {
 protected:
  void SetUp() override {
    LatchSession::SetUp();
    use_hand_library();
  }
  void load_pair() {
    ASSERT_EQ(load_text(kPair).status, TCL_OK);
    two_phase_clocks();
    propagate();
    ok("init_latchgraph -corner 0");
  }
  void set_arrivals(const std::string& l, double rise, double fall) {
    ok("set_latch_latest_arrival_rise_time " + l + " -latestarrivalrisetime " + std::to_string(rise));
    ok("set_latch_latest_arrival_fall_time " + l + " -latestarrivalfalltime " + std::to_string(fall));
  }
};

TEST_F(LatchTiming, SlackIsTheClosingEdgeLessSetupLessArrival) {
  load_pair();
  struct Case {
    double ar, af;
    const char* edge;
    const char* rise;
    const char* fall;
  };
  // Setup 0.2 before the falling edge at 5 of phi1 (period 10).
  const Case cases[] = {
      {4, 3, "Latch Closing Edge: 5.000000", "Rise Slack: 0.800000", "Fall Slack: 1.800000"},
      {7, 3, "Latch Closing Edge: 15.000000", "Rise Slack: 7.800000", "Fall Slack: 11.800000"},
      {16, 3, "Latch Closing Edge: 5.000000", "Rise Slack: -11.200000", "Fall Slack: 1.800000"},
  };
  for (const Case& c : cases) {
    set_arrivals("top/l1", c.ar, c.af);
    const std::string out = ok("report_latch_slack -corner 0");
    const size_t at = out.find("Latch: top/l1\n");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string l1 = out.substr(at, out.find("Latch: top/l2") - at);
    EXPECT_TRUE(contains(l1, "Setup Rise Constraint: 0.200000\n")) << l1;
    EXPECT_TRUE(contains(l1, c.edge)) << l1;
    EXPECT_TRUE(contains(l1, c.rise)) << l1;
    EXPECT_TRUE(contains(l1, c.fall)) << l1;
    // The required times land on the data pin.
    const delaygatepinhash_record& d = delaylongestgatepinhash[gatepin("top/l1/D")];
    EXPECT_NEAR(d.rise_RAT, c.ar == 7 ? 14.8 : 4.8, 1e-9);
  }
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_REQUIRED);
  EXPECT_EQ(delaylongestgatepinhash.worstslack, gatepin("top/l1/D"));
}

TEST_F(LatchTiming, VerificationReportsViolationsAndStillSucceeds) {
  load_pair();
  set_arrivals("top/l1", 4, 3);
  EXPECT_FALSE(contains(ok("verify_latch_constraints -corner 0"), "Setup Violation"));
  set_arrivals("top/l1", 16, 3);
  const std::string out = ok("verify_latch_constraints -corner 0");
  EXPECT_TRUE(contains(out, "ERROR: Setup Violation at Latch top/l1!\nLatch Gatepin: top/l1/Q\n")) << out;
  EXPECT_TRUE(contains(out, "Slack (r): -11.2000000\nSlack (f): 1.8000000\n")) << out;
  EXPECT_FALSE(contains(out, "Violation at Latch top/l2")) << out;
}

TEST_F(LatchTiming, DepartureFollowsTheDataWhileTheLatchIsTransparent) {
  load_pair();
  struct Case {
    double arrival;
    double departure;  // rise and fall
    const char* previous;
  };
  // l1 opens at 0 and closes at 5; D to Q 0.4, CLK to Q 0.3.
  const Case cases[] = {
      {3, 3.4, "top/l1/D"},     // transparent: through the data
      {0, 0.3, "top/l1/CLK"},   // at the enabling edge: from the enable
      {-1, 0.3, "top/l1/CLK"},  // no arrival yet
      {6, 0.3, "top/l1/CLK"},   // after the closing edge, without the overrun check
  };
  for (const Case& c : cases) {
    set_arrivals("top/l1", c.arrival, c.arrival);
    ok("compute_latch_latest_departure_time top/l1 -corner 0");
    const latch_record& l = latch("top/l1");
    EXPECT_NEAR(l.latest_departure_rise_time, c.departure, 1e-9) << c.arrival;
    EXPECT_NEAR(l.latest_departure_fall_time, c.departure, 1e-9) << c.arrival;
    EXPECT_EQ(names({l.previous_rise_gatepin}), c.previous) << c.arrival;
    EXPECT_NEAR(l.propagated_rise_transition, 0.05, 1e-9);
  }
}

TEST_F(LatchTiming, DataOverrunFailsTheCommandWithoutEndingTheProgram) {
  load_pair();
  ok("set_latchdataoverruncheck 1");
  set_arrivals("top/l1", 6, 2);
  const Result r = run("compute_latch_latest_departure_time top/l1 -corner 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Data Error (Data Overrun) at Latch top/l1!")) << r.out;
  EXPECT_EQ(latch("top/l1").data_error_flag, '1');
  // The session goes on.
  EXPECT_TRUE(contains(ok("report_latchdataoverruncheck"), "INFO: Latch STA Data Overrun Check is 1"));
  const Result flag = run("set_latchdataoverruncheck 2");
  EXPECT_EQ(flag.status, TCL_ERROR);
  EXPECT_TRUE(contains(flag.out, "ERROR: latchdataoverruncheck value must be 0 or 1.")) << flag.out;
}

TEST_F(LatchTiming, ExactAndFastIterationsAgreeOnAPipeline) {
  load_pair();
  for (const char* command : {"compute_latch_delays -corner 0", "compute_latch_delays_fast -corner 0"}) {
    ok("init_latchgraph -corner 0");
    const std::string out = ok(command);
    EXPECT_FALSE(contains(out, "Data Error")) << out;
    EXPECT_EQ(ICVactive, 0);
    EXPECT_EQ(incrementaltimingoverwritemode, 3);
    const latch_record& l1 = latch("top/l1");
    const latch_record& l2 = latch("top/l2");
    // l1 departs at its opening edge plus CLK to Q; l2 sees it through the inverter (0.1)
    // before it opens at 5, so it departs at 5.3.
    EXPECT_NEAR(l1.latest_departure_rise_time, 0.3, 1e-9) << command;
    EXPECT_NEAR(l2.latest_arrival_rise_time, 0.4, 1e-9) << command;
    EXPECT_NEAR(l2.latest_arrival_fall_time, 0.4, 1e-9) << command;
    EXPECT_NEAR(l2.latest_departure_rise_time, 5.3, 1e-9) << command;
    ASSERT_EQ(l1.connection_maximum_rise_delay.size(), 1u) << command;
    EXPECT_NEAR(l1.connection_maximum_rise_delay[0], 0.1, 1e-9) << command;
    EXPECT_NEAR(l1.connection_maximum_fall_delay[0], 0.1, 1e-9) << command;
  }
  const std::string report = ok("report_latch_timing -corner 0");
  EXPECT_TRUE(contains(report, "Latch to Latch Connections (1): (1) top/l1 -> top/l2\nTiming Info:\nMaximum Rise Delay: "
                               "0.1000000\n"))
      << report;
  EXPECT_TRUE(contains(report, "INFO: WNS Latch Graph Gatepin: top/l1/D, Worst Negative Slack: 5.800000")) << report;
}

TEST_F(LatchTiming, WorstPathReportShowsEachCapturingLatchOnce) {
  load_pair();
  ok("compute_latch_delays -corner 0");
  const std::string out = ok("report_latch_worst_path_analysis -corner 0");
  EXPECT_TRUE(contains(out, "top/l2 (positive level-sensitive latch clocked by phi2)\n")) << out;
  EXPECT_TRUE(contains(out, "Data required arrival rise time: 8.8000000\nData arrival rise time:\t-0.4000000\n\nRise "
                            "slack: 8.400000\n"))
      << out;
  EXPECT_TRUE(contains(out, "Fall slack: 8.400000")) << out;
  EXPECT_EQ(out.find("positive level-sensitive"), out.rfind("positive level-sensitive")) << out;
  EXPECT_FALSE(contains(out, "top/l1 (positive")) << out;
  EXPECT_EQ(ICVactive, 0);
}

// Two latches of one phase in a loop: transparent at the same time, each departure pushes the
// other's arrival further, so the departures never settle.
const char* kLoop = R"(module top (phi, other, q);
input phi, other;
output q;
wire a, b, c, e;
HLATCH l1 (.D(e), .CLK(phi), .Q(a));
HBUF b1 (.A(a), .Y(b));
HLATCH l2 (.D(b), .CLK(phi), .Q(c));
HBUF b2 (.A(c), .Y(e));
HBUF b3 (.A(c), .Y(q));
endmodule
)";

TEST_F(LatchTiming, ALoopThatNeverSettlesIsFlaggedInTheLastSweep) {
  ASSERT_EQ(load_text(kLoop).status, TCL_OK);
  // The latches' clock is the last one, so every sweep of the fast iteration ends on a pass
  // that changes something.
  ok("create_clock other -period 10 -waveform {0 5}");
  ok("create_clock phi -period 10 -waveform {0 9}");
  propagate();
  for (const char* command : {"compute_latch_delays -corner 0", "compute_latch_delays_fast -corner 0"}) {
    ok("init_latchgraph -corner 0");
    const std::string out = ok(command);
    EXPECT_TRUE(contains(out, "ERROR: SETUP Constraint Violation (Data Error) at Latch top/l1!")) << command;
    EXPECT_TRUE(contains(out, "ERROR: SETUP Constraint Violation (Data Error) at Latch top/l2!")) << command;
    EXPECT_EQ(latch("top/l1").data_error_flag, '1') << command;
    EXPECT_EQ(latch("top/l2").data_error_flag, '1') << command;
  }
  const std::string slack = ok("report_latch_slack -corner 0");
  EXPECT_TRUE(contains(slack, "at Latch top/l1 - Timing Values are Invalid!")) << slack;
}

TEST_F(LatchTiming, DataOverrunEndsTheIterationAndFailsTheCommand) {
  ASSERT_EQ(load_text(kLoop).status, TCL_OK);
  // Open for 1 only: the loop's data soon arrives after the closing edge.
  ok("create_clock other -period 10 -waveform {0 5}");
  ok("create_clock phi -period 10 -waveform {0 1}");
  propagate();
  ok("set_latchdataoverruncheck 1");
  for (const char* command : {"compute_latch_delays -corner 0", "compute_latch_delays_fast -corner 0"}) {
    ok("init_latchgraph -corner 0");
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_TRUE(contains(r.out, "ERROR: Data Error (Data Overrun) at Latch top/l")) << r.out;
    EXPECT_FALSE(contains(r.out, "SETUP Constraint Violation")) << r.out;
    EXPECT_EQ(ICVactive, 0);
    EXPECT_EQ(incrementaltimingoverwritemode, 3);
  }
}

TEST_F(LatchTiming, FastIterationEndsAfterASweepWhoseLastClockPassChangedNothing) {
  ASSERT_EQ(load_text(kLoop).status, TCL_OK);
  // As built: the latches' clock comes first, the last pass (clock "other") never changes
  // anything, so the loop above stops after one sweep, unsettled and unflagged.
  ok("create_clock phi -period 10 -waveform {0 9}");
  ok("create_clock other -period 10 -waveform {0 5}");
  propagate();
  ok("init_latchgraph -corner 0");
  const std::string out = ok("compute_latch_delays_fast -corner 0");
  EXPECT_TRUE(contains(out, "DEBUG: Iteration 0.")) << out;
  EXPECT_FALSE(contains(out, "DEBUG: Iteration 1.")) << out;
  EXPECT_EQ(latch("top/l1").data_error_flag, '0');
}

TEST_F(LatchTiming, FastIterationNeedsTwoClocks) {
  ASSERT_EQ(load_text(kPair).status, TCL_OK);
  ok("create_clock phi1 -period 10 -waveform {0 5}");
  propagate();
  const Result r = run("compute_latch_delays_fast -corner 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No Clocks Found!")) << r.out;
  EXPECT_EQ(ICVactive, 0);
  EXPECT_EQ(incrementaltimingoverwritemode, 3);
}

TEST_F(LatchTiming, PulseWidthsAreCheckedAtTheRootAndAtThePin) {
  ASSERT_EQ(load_text(kPair).status, TCL_OK);
  // phi1 is high for 2 (minimum 3), phi2 low for 6 (minimum 7).
  two_phase_clocks("{0 2}", "{5 9}");
  propagate();
  const std::string out = ok("check_pulse_width -corner 0");
  EXPECT_TRUE(contains(out, "INFO: Performing Latch Minimum Pulse Width Analysis.")) << out;
  EXPECT_TRUE(contains(out, "ERROR: Pulse Width Violation, Latch top/l1, Pulse Width (High) = 2.0000000 (clock "
                            "root)/2.0000000 (clock pin), Minimum Pulse Width Constraint = 3.0000000\n"))
      << out;
  EXPECT_TRUE(contains(out, "ERROR: Pulse Width Violation, Latch top/l2, Pulse Width (Low) = 6.0000000 (clock "
                            "root)/6.0000000 (clock pin), Minimum Pulse Width Constraint = 7.0000000\n"))
      << out;
  EXPECT_FALSE(contains(out, "Latch top/l2, Pulse Width (High)")) << out;
  const Result late = run("check_pulse_width 0 -corner");
  EXPECT_EQ(late.status, TCL_ERROR);
  const Result corner = run("compute_pulse_width -corner 3");
  EXPECT_EQ(corner.status, TCL_ERROR);
  EXPECT_TRUE(contains(corner.out, "ERROR: Invalid Corner Number.")) << corner.out;
}

}  // namespace
