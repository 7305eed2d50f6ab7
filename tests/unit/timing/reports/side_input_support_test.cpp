// list_gatepin_side_input_support on two NAND gates in a row: the ports that drive the side
// inputs met from a gatepin, found through the components behind them, with the start port
// left out; and, with -iosucc, the pins those ports drive.
#include <gtest/gtest.h>

#include <string>

#include "../graph/timing_session.h"

namespace {

// g1 = NAND(x, y) drives g2 = NAND(g1, w), which drives z; x also drives q through g3.
const char* const kTwoNands = R"(module top (x, y, w, z, q);
input x, y, w;
output z, q;
wire n1;
NAND2_X1 g1 (.A1(x), .A2(y), .ZN(n1));
NAND2_X1 g2 (.A1(n1), .A2(w), .ZN(z));
INV_X1 g3 (.A(x), .ZN(q));
endmodule
)";

class SideInputSupport : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    const Result r = load_text(kTwoNands);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
};

TEST_F(SideInputSupport, SupportLines) {
  struct Case {
    const char* command;
    const char* support;   // the support line
    const char* warning;   // or ""
  } cases[] = {
      // g1's other input is driven by y; the start port x is never listed.
      {"list_gatepin_side_input_support top/x", "\ntop/y.\n", ""},
      // From w the side input g2/A1 leads back through g1 to both of its ports.
      {"list_gatepin_side_input_support top/w", "\ntop/x, top/y.\n", ""},
      {"list_gatepin_side_input_support -iosucc top/w", "\ntop/g1/A1 (x), top/g3/A (x), top/g1/A2 (y).\n", ""},
      // An inner pin starts from the port in its fan-in.
      {"list_gatepin_side_input_support top/g1/A2", "\ntop/x.\n", "WARNING: Specified Gatepin top/g1/A2, is NOT a Top-Level I/O."},
      {"list_gatepin_side_input_support top/z", "\nNo Connected Top-Level I/O Support Gatepins.\n",
       "WARNING: Specified Gatepin top/z, is NOT a Top-Level Input."},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    ASSERT_EQ(r.status, TCL_OK) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.support)) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.warning)) << c.command << "\n" << r.out;
  }
  EXPECT_TRUE(contains(run("list_gatepin_side_input_support -allios top/x").out, "(All Top-Level I/Os Enabled.)"));
}

TEST_F(SideInputSupport, Refusals) {
  struct Case {
    const char* command;
    const char* message;  // empty: the usage answer
  } cases[] = {
      {"list_gatepin_side_input_support top/nosuch", "ERROR: Specified Gatepin top/nosuch, does not exist!"},
      {"list_gatepin_side_input_support", ""},
      {"list_gatepin_side_input_support -allios", ""},
      {"list_gatepin_side_input_support -allios -iosucc top/x top/y", ""},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out, c.message)) << c.command << "\n" << r.out;
  }
  clear_design_and_library();
  EXPECT_TRUE(contains(run("list_gatepin_side_input_support top/x").out, "ERROR: No Design Information Loaded"));
}

}  // namespace
