// report_timing as a user meets it: its own words checked before it composes anything, a
// floating pin named once per command, output delays of a design without a clock, and the hold
// analysis of such a design on a second corner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../graph/timing_session.h"
#include "timing/graph/clocks.h"

namespace {

class TimingRunCommands : public TimingSession {
 protected:
  void TearDown() override {
    clear_clocks();
    TimingSession::TearDown();
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  // The number of the last "Slack: (MET)\t x" or "(VIOLATED)" line of a path report.
  static double slack_of(const std::string& out) {
    const size_t at = out.rfind("Slack:");
    EXPECT_NE(at, std::string::npos) << out;
    const size_t close = at == std::string::npos ? std::string::npos : out.find(')', at);
    return close == std::string::npos ? 0.0 : std::strtod(out.c_str() + close + 1, nullptr);
  }
  const std::string lib_ = kDesignData + "tau2015/c17_Late.lib";
};

TEST_F(TimingRunCommands, ReportTimingRefusesWordsThatNoComposedCommandKnows) {
  ASSERT_EQ(run("load_lib {{" + lib_ + "}}").status, TCL_OK);
  ASSERT_TRUE(load_design("tau2015/s27.v"));
  const Result r = run("report_timing -corner 0 -longest -foo");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Unknown switch -foo for report_timing."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("compute_delay"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Timing RC Mode"), std::string::npos) << "nothing ran:\n" << r.out;
  EXPECT_NE(result().find("report_timing"), std::string::npos) << result();
  // The words it hands on are its own too; "-ccs" reaches compute_delay only.
  const Result ok = run("report_timing -corner 0 -delay_type max -ccs -backannotate");
  EXPECT_EQ(ok.status, TCL_OK) << ok.out;
}

TEST_F(TimingRunCommands, FloatingOutputIsNamedOncePerCommand) {
  // f1/QN is connected to nothing: every walk of the run meets it.
  ASSERT_EQ(run("load_lib {{" + lib_ + "}}").status, TCL_OK);
  ASSERT_EQ(load_text("module top (a, clk, y);\ninput a, clk;\noutput y;\nwire n;\n"
                      "INV_X1 u1 (.A(a), .ZN(n));\nDFF_X1 f1 (.D(n), .CK(clk), .Q(y));\nendmodule\n")
                .status,
            TCL_OK);
  ASSERT_EQ(run("create_clock clk -period 100").status, TCL_OK);
  ASSERT_EQ(run("set_input_delay 1 [get_ports a]").status, TCL_OK);
  ASSERT_EQ(run("set_output_delay 1 [get_ports y]").status, TCL_OK);
  for (const char* command : {"report_timing -corner 0 -longest -backannotate",
                              "report_timing -corner 0 -shortest -backannotate", "report_timing"}) {
    const Result r = run(command);
    ASSERT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    EXPECT_EQ(count(r.out, "Gatepin top/f1/QN,"), 1u) << command << "\n" << r.out;
  }
}

TEST_F(TimingRunCommands, OutputDelaysWithoutAClockSetTheRequiredTimes) {
  ASSERT_EQ(run("load_lib {{" + lib_ + "}}").status, TCL_OK);
  ASSERT_TRUE(load_design("tau2015/c7552.v"));
  ASSERT_EQ(run("set_input_delay 0 [all_inputs]").status, TCL_OK);
  double slack[2] = {0, 0};
  const double delays[2] = {11, 50};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(delays[i]);
    ASSERT_EQ(run("set_output_delay " + std::to_string(delays[i]) + " [all_outputs]").status, TCL_OK);
    const Result r = run("report_timing -corner 0 -longest -backannotate");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    slack[i] = slack_of(r.out);
    // Every output: 0 less the delay (library time unit ps; the tables hold ns).
    ASSERT_EQ(run("set outs [all_outputs]").status, TCL_OK);
    ASSERT_EQ(run("set bad {}; foreach o $outs { set r [get_pin_RAT $o -longest -rise];"
                  " if {abs($r + " + std::to_string(delays[i] * 1e-3) + ") > 1e-9} { lappend bad $o $r } }; set bad")
                  .status,
              TCL_OK);
    EXPECT_EQ(result(), "") << "outputs whose required time is not -" << delays[i] << " ps";
    ASSERT_EQ(run("llength $outs").status, TCL_OK);
    EXPECT_GT(std::atoi(result().c_str()), 100);
  }
  // The path report prints ns to six places: the worst slack moves by the change, 39 ps.
  EXPECT_NEAR(slack[0] - slack[1], 0.039, 2e-6);
}

TEST_F(TimingRunCommands, HoldOfADesignWithoutAClockOnASecondCorner) {
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Early.lib} {" + lib_ + "}}").status, TCL_OK);
  ASSERT_TRUE(load_design("tau2015/c7552.v"));
  ASSERT_EQ(run("set_input_delay 0 [all_inputs]").status, TCL_OK);
  ASSERT_EQ(run("set_output_delay 11 [all_outputs]").status, TCL_OK);
  const Result r = run("report_timing -corner 1 -shortest -backannotate");
  // Timed, or refused with its reason: never a bare error.
  if (r.status != TCL_OK) {
    EXPECT_NE(r.out.find("ERROR"), std::string::npos) << r.out;
  }
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Slack:"), std::string::npos) << r.out;
}

}  // namespace
