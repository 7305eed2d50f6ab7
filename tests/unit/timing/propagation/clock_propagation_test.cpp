// Clock network propagation on the OSU 0.18 um cells: the clock network's flags, the clock
// pins of rising-edge, falling-edge ("(!CLK)") flip-flops and latches, the constrained outputs
// pointing back at their clock pin, the single warning of a clock mux, and the walk's abort.
#include <gtest/gtest.h>

#include <string>

#include "../../netlist/netlist_test_util.h"
#include "propagation_session.h"
#include "timing/graph/clock_domains.h"
#include "timing/propagation/clock_propagation.h"

namespace {

const char* kClocked = R"(module top (clk, d, sel, q1, q2, q3, q4);
input clk, d, sel;
output q1, q2, q3, q4;
wire cb, cm;
BUFX2 b1 (.A(clk), .Y(cb));
DFFPOSX1 f1 (.D(d), .CLK(cb), .Q(q1));
DFFNEGX1 f2 (.D(d), .CLK(cb), .Q(q2));
LATCH l1 (.D(d), .CLK(cb), .Q(q3));
MUX2X1 m1 (.A(clk), .B(cb), .S(sel), .Y(cm));
DFFPOSX1 f4 (.D(d), .CLK(cm), .Q(q4));
endmodule
)";

class ClockPropagation : public PropagationSession {};

TEST_F(ClockPropagation, MarksTheNetworkAndTheSequentialPins) {
  ASSERT_EQ(load_text(kClocked).status, TCL_OK);
  ASSERT_EQ(insert_clock("clk", "", {0.0}, {5.0}, CLOCK_USER_DEFINED, 10.0, 0), 0);
  std::string out;
  int rc = -2;
  out = captured([&] { rc = propagate_clocks_longest(0, 0, 0); });
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(delaylongestgatepinhash.clocksstate, 1);
  struct Case {
    const char* pin;
    int flag;
  };
  const Case cases[] = {
      {"top/clk", -32}, {"top/b1/A", -32}, {"top/b1/Y", -32}, {"top/m1/A", -32}, {"top/m1/B", -32},
      {"top/m1/Y", -32}, {"top/f1/CLK", -31}, {"top/f4/CLK", -31}, {"top/f2/CLK", -30}, {"top/l1/CLK", -30},
      {"top/f1/Q", 3},   {"top/f2/Q", 3},     {"top/l1/Q", 3},    {"top/f4/Q", 3},    {"top/f1/D", 0},
      {"top/m1/S", 0},   {"top/sel", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(rec(c.pin).constraint_flag, c.flag) << c.pin;
  // A flip-flop output points back at its clock pin, so a path traced back ends there.
  for (const char* ff : {"f1", "f2", "l1", "f4"}) {
    const hashref clk = gatepin(std::string("top/") + ff + "/CLK");
    EXPECT_EQ(hashref(rec(std::string("top/") + ff + "/Q").previous_rise_gatepin), clk) << ff;
    EXPECT_EQ(hashref(rec(std::string("top/") + ff + "/Q").previous_fall_gatepin), clk) << ff;
    EXPECT_EQ(check_clock_domain_exists_in_gatepin(clk, 0), 1) << ff;
  }
  // One clock: its source carries the waveform's first edges.
  EXPECT_EQ(rec("top/clk").rise_arrival, 0.0);
  EXPECT_EQ(rec("top/clk").fall_arrival, 5.0);
  // The mux output is reached twice (through A at once, through B behind the buffer) and
  // expanded once: one warning.
  const std::string warning = "Clock Signal traversed through an Asynchronous Control Section, Gatepin top/m1/Y!";
  const size_t first = out.find(warning);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(warning, first + 1), std::string::npos) << out;
  EXPECT_EQ(out.find("Gatepin top/b1/Y!"), std::string::npos) << out;
}

TEST_F(ClockPropagation, KeepsConstantAndAsynchronousOutputsAndNeedsNoClock) {
  ASSERT_EQ(load_text(kClocked).status, TCL_OK);
  // No clocks: nothing is walked, the tables are made and the state set.
  EXPECT_EQ(propagate_clocks_shortest(0, 0, 0), 0);
  EXPECT_EQ(delayshortestgatepinhash.clocksstate, 1);
  EXPECT_TRUE(delayshortestgatepinhash.exists());
  EXPECT_EQ(delayshortestgatepinhash[gatepin("top/f1/Q")].constraint_flag, 0);

  ASSERT_EQ(insert_clock("clk", "", {0.0}, {5.0}, CLOCK_USER_DEFINED, 10.0, 0), 0);
  ASSERT_EQ(insert_clock("sel", "", {1.0}, {6.0}, CLOCK_USER_DEFINED, 10.0, 0), 1);
  init_delaylongestgatepinhash(0);
  delaylongestgatepinhash[gatepin("top/f1/Q")].constant_value = '0';
  delaylongestgatepinhash[gatepin("top/f2/Q")].constraint_flag = CONSTRAINT_ASYNC_CONTROL;
  delaylongestgatepinhash[gatepin("top/clk")].rise_arrival = 0.25;
  std::string out = captured([&] { EXPECT_EQ(propagate_clocks_longest(0, 0, 0), 0); });
  EXPECT_EQ(rec("top/f1/Q").constraint_flag, 0);
  EXPECT_EQ(rec("top/f2/Q").constraint_flag, CONSTRAINT_ASYNC_CONTROL);
  EXPECT_TRUE(rec("top/f2/Q").previous_rise_gatepin.none());
  // With two clocks the sources keep their arrivals; the mux output carries both clocks.
  EXPECT_EQ(rec("top/clk").rise_arrival, 0.25);
  EXPECT_EQ(check_clock_domain_exists_in_gatepin(gatepin("top/f4/CLK"), 0), 1);
  EXPECT_EQ(check_clock_domain_exists_in_gatepin(gatepin("top/f4/CLK"), 1), 1);
  EXPECT_EQ(check_clock_domain_exists_in_gatepin(gatepin("top/f1/CLK"), 1), -1);
}

TEST_F(ClockPropagation, AnnotatesDriversWhenAsked) {
  ASSERT_EQ(load_text(kClocked).status, TCL_OK);
  ASSERT_EQ(insert_clock("clk", "", {0.0}, {5.0}, CLOCK_USER_DEFINED, 10.0, 0), 0);
  stand_in_delays()["top/b1"] = 0.5;
  EXPECT_EQ(propagate_clocks_longest(0, 0, 1), 0);
  EXPECT_EQ(rec("top/b1/Y").rise_arrival, 5.5);  // the latest input (the fall at 5) + 0.5
  EXPECT_EQ(rec("top/f1/CLK").rise_arrival, 5.5);
  EXPECT_EQ(rec("top/f1/CLK").rise_transition, 0.05);
  // Without annotation the drivers keep their values and the receivers copy them.
  init_delaylongestgatepinhash(0);
  EXPECT_EQ(propagate_clocks_longest(0, 0, 0), 0);
  EXPECT_EQ(rec("top/b1/Y").rise_arrival, 0.0);
  EXPECT_EQ(rec("top/b1/A").fall_arrival, 5.0);
}

TEST_F(ClockPropagation, FailedAnnotationIsPassedUp) {
  ASSERT_EQ(load_text(kClocked).status, TCL_OK);
  ASSERT_EQ(insert_clock("clk", "", {0.0}, {5.0}, CLOCK_USER_DEFINED, 10.0, 0), 0);
  set_driver_annotator({stand_in_wirelength, failing_annotate});
  std::string out = captured([&] { EXPECT_EQ(propagate_clocks_longest(0, 0, 1), -1); });
  EXPECT_TRUE(contains(out, "ERROR: stand-in failure.")) << out;
  EXPECT_EQ(delaylongestgatepinhash.clocksstate, 0);
}

}  // namespace
