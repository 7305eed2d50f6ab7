// Flip-flop endpoints of a design with two clocks, against OpenSTA (Debian opensta, read_liberty of
// the same OSU 0.18 um file, set_propagated_clock [all_clocks], report_checks -format end): data
// that inputs launch with a delay on either clock, straight into a flip-flop or through a gate,
// captured by the input's own clock or by the other one, and data a flip-flop launches into the
// other clock's flip-flop, and inputs through a gate to an output of either clock. The design has no
// placement, so its wires have no delay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../graph/timing_session.h"

namespace {

const char* const kTwoClocks = R"(module tc (clk1, clk2, a, b, c, d, y0, y1, y2, y3, y4, y5, y6, y7);
  input clk1, clk2, a, b, c, d;
  output y0, y1, y2, y3, y4, y5, y6, y7;
  wire q0, q1, q2, q3, q4, q5, n1, n3, n5;
  DFFPOSX1 f0 (.CLK(clk1), .D(a), .Q(q0));
  NAND2X1 g1 (.A(b), .B(c), .Y(n1));
  DFFPOSX1 f1 (.CLK(clk1), .D(n1), .Q(q1));
  DFFPOSX1 f2 (.CLK(clk2), .D(b), .Q(q2));
  INVX1 g3 (.A(d), .Y(n3));
  DFFPOSX1 f3 (.CLK(clk2), .D(n3), .Q(q3));
  DFFPOSX1 f4 (.CLK(clk2), .D(d), .Q(q4));
  INVX1 g5 (.A(q3), .Y(n5));
  DFFPOSX1 f5 (.CLK(clk1), .D(n5), .Q(q5));
  BUFX2 o0 (.A(q0), .Y(y0));
  BUFX2 o1 (.A(q1), .Y(y1));
  BUFX2 o2 (.A(q2), .Y(y2));
  BUFX2 o3 (.A(q3), .Y(y3));
  BUFX2 o4 (.A(q4), .Y(y4));
  BUFX2 o5 (.A(q5), .Y(y5));
  INVX1 g6 (.A(c), .Y(y6));
  INVX1 g7 (.A(d), .Y(y7));
endmodule
)";

class ClockPairEndpoints : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    use_osu(true);
    const Result r = load_text(kTwoClocks);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  // The slack (ps) of one endpoint after a full run of the analysis; NAN when it has none.
  double slack_ps(const std::string& pin, const char* side) {
    const Result r = run(std::string("get_pin_slack tc/") + pin + " " + side + " -min");
    EXPECT_EQ(r.status, TCL_OK) << pin << "\n" << r.out;
    return r.status == TCL_OK ? std::strtod(result().c_str(), nullptr) * 1000.0 : NAN;
  }
};

struct Endpoint {
  const char* pin;
  double setup, hold;  // OpenSTA's slacks, ps
};

// Both clocks with their first rising edge at 0: a (clk1, 0.5 ns) straight into f0, and into f2 of
// clk2; d (clk2, 0.3 ns) straight into f4 and through an inverter into f3; b and c through a NAND
// into f1; f3 of clk2 through an inverter into f5 of clk1; c and d through an inverter each to the
// outputs y6 (clk1) and y7 (clk2). The inputs wired straight to a flip-flop were once timed as if
// their delay were 0 (setup 0.5 ns too good, hold 0.5 ns too bad).
TEST_F(ClockPairEndpoints, InputDelaysIntoFlipFlopsOfBothClocks) {
  // Each variant times both analyses in one session, in its own order: the second analysis uses
  // the clock pairs of its own relation, not those the first one built the pair table with.
  struct Variant {
    const char* clocks;
    std::vector<Endpoint> endpoints;
    std::vector<const char*> sides;
  };
  const Variant variants[] = {
      {"create_clock -name clk1 -period 4 [get_ports clk1]\n"
       "create_clock -name clk2 -period 3 [get_ports clk2]\n",
       {{"f0/D", 3336.588379, 499.348938},
        {"f1/D", 3217.837646, 582.765869},
        {"f2/D", 336.588196, 499.348938},
        {"f3/D", 2445.596436, 369.123718},
        {"f4/D", 2536.588379, 299.348969},
        {"f5/D", 592.457520, 216.020248},
        {"y6", 3058.825684, 923.316223},
        {"y7", 2458.825684, 523.316223}},
       {"-longest", "-shortest"}},
      // First rising edges at 1 and 0.5 ns: an input's delay counts from its clock's edge, once
      // (an input through a gate once had it twice, wired straight not at all).
      {"create_clock -name clk1 -period 4 -waveform {1 3} [get_ports clk1]\n"
       "create_clock -name clk2 -period 3 -waveform {0.5 2} [get_ports clk2]\n",
       {{"f0/D", 3336.588623, 499.348907},
        {"f1/D", 3217.837891, 582.765808},
        {"f2/D", -163.411728, 999.348816},
        {"f3/D", 2445.596680, 369.123718},
        {"f4/D", 2536.588379, 299.348938},
        {"f5/D", 92.457489, 716.019836},
        {"y6", 3058.825684, 923.316162},
        {"y7", 2458.825684, 523.316162}},
       {"-shortest", "-longest"}},
  };
  for (const Variant& v : variants) {
    clear_all_timing_data();
    const Result c = run(std::string(v.clocks) +
                         "set_input_delay 0.5 -clock clk1 [get_ports {a b c}]\n"
                         "set_input_delay 0.3 -clock clk2 [get_ports {d}]\n"
                         "set_input_transition 0.2 [get_ports {a b c d}]\n"
                         "set_output_delay 0.4 -clock clk1 [get_ports {y0 y1 y5 y6}]\n"
                         "set_output_delay 0.2 -clock clk2 [get_ports {y2 y3 y4 y7}]\n");
    ASSERT_EQ(c.status, TCL_OK) << c.out;
    for (const char* side : v.sides) {
      const Result r = run(std::string("report_timing -corner 0 ") + side + " -backannotate");
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      for (const Endpoint& e : v.endpoints) {
        const double expected = side[1] == 'l' ? e.setup : e.hold;
        EXPECT_NEAR(slack_ps(e.pin, side), expected, 1.0) << v.clocks << side << " " << e.pin;
      }
    }
  }
}

}  // namespace
