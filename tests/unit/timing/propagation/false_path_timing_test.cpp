// set_false_path as SDC files write it, timed: the total negative slack of a small sequential
// design (two flip-flops, the second clocked behind four buffers so that it violates hold) after
// each false path, setup on the TAU Late library and hold on the Early one, against OpenSTA's
// figures on the same netlist, constraints and libraries (their output-pin capacitances set to 0,
// the load model of this program; OpenSTA's hold run with -analysis_type bc_wc).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

#include "../graph/timing_session.h"

namespace {

const char* const kNetlist =
    "module t (a, b, c, clk, y, z);\n"
    "input a, b, c, clk;\n"
    "output y, z;\n"
    "wire na, nb, q1, q2, d1, d2, w1, k1, k2, k3, k4;\n"
    "INV_X1 u1 ( .A(a), .ZN(na) );\n"
    "INV_X1 u2 ( .A(b), .ZN(nb) );\n"
    "NAND2_X1 u3 ( .A1(na), .A2(nb), .ZN(d1) );\n"
    "DFF_X1 f1 ( .D(d1), .CK(clk), .Q(q1) );\n"
    "INV_X1 u4 ( .A(q1), .ZN(w1) );\n"
    "NAND2_X1 u5 ( .A1(w1), .A2(c), .ZN(d2) );\n"
    "BUF_X1 k1b ( .A(clk), .Z(k1) );\n"
    "BUF_X1 k2b ( .A(k1), .Z(k2) );\n"
    "BUF_X1 k3b ( .A(k2), .Z(k3) );\n"
    "BUF_X1 k4b ( .A(k3), .Z(k4) );\n"
    "DFF_X1 f2 ( .D(d2), .CK(k4), .Q(q2) );\n"
    "BUF_X1 u6 ( .A(q2), .Z(z) );\n"
    "NOR2_X1 u7 ( .A1(na), .A2(w1), .ZN(y) );\n"
    "endmodule\n";

const char* const kConstraints =
    "create_clock -period 50 -name clk [get_ports clk]\n"
    "set_input_delay 20 -clock clk [get_ports {a b c}]\n"
    "set_output_delay 30 -clock clk -max [get_ports {y z}]\n"
    "set_output_delay -150 -clock clk -min [get_ports {y z}]\n";

class FalsePathTiming : public TimingSession {
 protected:
  // The TNS (ns) of one analysis after the constraints and `extra`, timed in full.
  double tns(bool setup, const std::string& extra) {
    const std::string side = setup ? "-longest" : "-shortest";
    const std::string lib = kDesignData + "tau2015/c17_" + (setup ? "Late" : "Early") + ".lib";
    EXPECT_EQ(run("load_lib {{" + lib + "}}").status, TCL_OK);
    const Result loaded = load_text(kNetlist);
    EXPECT_EQ(loaded.status, TCL_OK) << loaded.out;
    const std::string sdc = scratch_.file("t.sdc");
    write_file(sdc, std::string(kConstraints) + extra + "\n");
    const Result sourced = run("source " + sdc);
    EXPECT_EQ(sourced.status, TCL_OK) << sourced.out;
    EXPECT_EQ(run("report_timing -corner 0 " + side + " -backannotate").status, TCL_OK);
    EXPECT_EQ(run("get_TNS " + side).status, TCL_OK);
    return std::atof(result().c_str());
  }
};

struct FalsePathCase {
  const char* line;
  double setup_tns, hold_tns;  // OpenSTA, ns
};

void PrintTo(const FalsePathCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class FalsePathTimingCases : public FalsePathTiming, public ::testing::WithParamInterface<FalsePathCase> {};

TEST_P(FalsePathTimingCases, TotalNegativeSlackAsOpenSTA) {
  const FalsePathCase& c = GetParam();
  EXPECT_NEAR(tns(true, c.line), c.setup_tns, 2e-6) << c.line;
}

TEST_P(FalsePathTimingCases, HoldTotalNegativeSlackAsOpenSTA) {
  const FalsePathCase& c = GetParam();
  EXPECT_NEAR(tns(false, c.line), c.hold_tns, 2e-6) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    SdcLines, FalsePathTimingCases,
    ::testing::Values(
        FalsePathCase{"", -0.359235, -0.204455},
        // A flip-flop's data input and a through pin: pins without constraints of their own,
        // which the reset before the first full run used to take the marks off.
        FalsePathCase{"set_false_path -to [get_pins f1/D]", -0.345598, -0.204455},
        FalsePathCase{"set_false_path -through [get_pins u4/ZN]", -0.272964, -0.204455},
        // A false path without -setup or -hold holds for hold too, and -hold for hold alone.
        FalsePathCase{"set_false_path -hold -to [get_pins f2/D]", -0.359235, -0.117814},
        FalsePathCase{"set_false_path -from [get_ports a]", -0.359235, -0.131989},
        // One edge of an end point: the other edge still ends its paths there.
        FalsePathCase{"set_false_path -rise_to [get_ports y]", -0.348753, -0.204455},
        FalsePathCase{"set_false_path -setup -fall_to [get_ports z]", -0.351016, -0.204455},
        // Start and end lists together: only the paths from one to the other, also where an end
        // point has other paths (y from f1, f1/D from b, f2/D from f1) and from a port.
        FalsePathCase{"set_false_path -from [get_ports a] -to [get_ports y]", -0.359235, -0.131989},
        FalsePathCase{"set_false_path -from [get_ports c] -to [get_pins f2/D]", -0.359235, -0.130470},
        FalsePathCase{"set_false_path -from [get_ports {a b}] -to [get_pins f1/D]", -0.345598, -0.204455},
        FalsePathCase{"set_false_path -through [get_pins u4/ZN] -to [get_ports y]", -0.272964, -0.204455},
        FalsePathCase{"set_false_path -from [get_ports a] -through [get_pins u7/ZN]", -0.359235, -0.131989},
        // From a flip-flop's output (OpenSTA: -from f1/CK): f2/D's path from c is still timed.
        FalsePathCase{"set_false_path -from [get_pins f1/Q] -to [get_pins f2/D]", -0.359235, -0.204455}),
    [](const ::testing::TestParamInfo<FalsePathCase>& info) {
      // The SDC line's words, letters and digits only ("set_false_path -to [get_pins f1/D]":
      // tof1D), the case number first.
      std::string name = "c" + std::to_string(info.index) + "_";
      const std::string line = info.param.line;
      for (size_t i = line.find(' ') == std::string::npos ? line.size() : line.find(' '); i < line.size(); ++i)
        if (std::isalnum(static_cast<unsigned char>(line[i]))) name += line[i];
      return name;
    });

// A line that names paths through two lists in turn is refused whole: the analysis keeps every
// path, rather than all those through the first list.
TEST_F(FalsePathTiming, PathsThroughTwoListsAreRefusedWhole) {
  EXPECT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  ASSERT_EQ(load_text(kNetlist).status, TCL_OK);
  const std::string sdc = scratch_.file("t.sdc");
  write_file(sdc, kConstraints);
  ASSERT_EQ(run("source " + sdc).status, TCL_OK);
  const Result r = run("set_false_path -through [get_pins u4/ZN] -through [get_pins u5/ZN]");
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_EQ(result(),
            "ERROR: set_false_path: more than one through list; paths through several lists in turn are not "
            "supported.");
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
  ASSERT_EQ(run("get_TNS -longest").status, TCL_OK);
  EXPECT_NEAR(std::atof(result().c_str()), -0.359235, 2e-6);  // OpenSTA, both lists in turn
}

}  // namespace
