// The setup timing of the TAU 2015 designs through the console, as a user runs it: the design
// is loaded with its Late library, its constraint script is sourced line by line (a refused or
// complaining line fails the test), and report_timing prints the worst path, whose slack must
// lie within 0.5% of the reference WNS.
//
// The reference figures are OpenSTA's (REFERENCE.md setup: the Late library, ideal wires,
// propagated clocks, <design>.clamped.sdc) with one difference in the load model: the load of a
// net here is its receivers' pin capacitances plus the declared loads, without the driving
// pin's own output capacitance, which OpenSTA adds. The figures below were measured with
// OpenSTA on copies of the Late libraries whose output pins have capacitance 0, the load this
// program defines. REFERENCE.md's own WNS, with the driver's capacitance, is larger by 1.5% to
// 2.1% (see kDesigns); simple's library gives outputs no capacitance, so there both agree.
//
// get_TNS, as the reference's report_tns, sums over the endpoints (flip-flop data pins and
// constrained output ports) each endpoint's worst negative slack: it must agree within 0.01%
// with the reference's figure of the same load model (REFERENCE.md, second table).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>

#include "../propagation/tau2015_session.h"
#include "timing/interconnect/sdf_writer.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"

namespace {

struct Design {
  const char* top;
  double wns;            // ps, OpenSTA with this program's load model
  double referencewns;   // ps, REFERENCE.md (the driver's capacitance included)
  double tns;            // ps, OpenSTA with this program's load model
};
const Design kDesigns[] = {
    {"s27", -418.8231, -426.6263, -1117.4809},           {"s1196", -730.6243, -745.8867, -12111.1032},
    {"s1494", -575.4299, -584.5905, -11874.2252},        {"simple", -115.6280, -115.6280, -174.0726},
    {"ac97_ctrl", -1802.0851, -1823.4292, -1345045.5754}, {"aes_core", -1442.8240, -1470.7759, -412029.4363},
};

class TimingComparison : public Tau2015Session, public ::testing::WithParamInterface<Design> {};

TEST_P(TimingComparison, WorstSlackOfReportTiming) {
  const Design p = GetParam();
  const std::string top = p.top;
  if (!file_exists(tau_dir(top) + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  // As a user without a LEF (and as the reference) runs it: the Liberty file gives the cells.
  clear_design_and_library();
  ASSERT_TRUE(load_tau(top));
  std::ifstream in(tau_dir(top) + "/" + top + ".constraints.tcl");
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const Result r = run(line);
    ASSERT_EQ(r.status, TCL_OK) << line << "\n" << r.out << result();
    ASSERT_EQ(r.out.find("ERROR"), std::string::npos) << line << "\n" << r.out;
    ++lines;
  }
  ASSERT_GT(lines, 0);
  const Result r = run("report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(Slack: \((MET|VIOLATED)\)\t (\S+))"))) << r.out;
  const double wns = std::stod(m[2]) * 1e3;
  EXPECT_NEAR(wns, p.wns, 0.005 * std::fabs(p.wns));
  // The load model's difference, in the direction it must have: a smaller load, a smaller
  // violation.
  EXPECT_GE(wns, p.referencewns - 0.005 * std::fabs(p.referencewns));

  const double tns = std::stod(result_of("get_TNS -longest")) * 1e3;
  EXPECT_LE(tns, wns);
  EXPECT_NEAR(tns, p.tns, 1e-4 * std::fabs(p.tns));
}

INSTANTIATE_TEST_SUITE_P(Tau2015, TimingComparison, ::testing::ValuesIn(kDesigns),
                         [](const ::testing::TestParamInfo<Design>& i) { return std::string(i.param.top); });

// The SDF file of s1494 timed with its SPEF (lumped RC mode: in the detailed mode these NLDM
// cells get no arc delays, see SpefComparison): the reference analyser reads it
// without an error or warning, and its worst setup slack with the file's delays agrees with the
// worst slack printed here within 0.5%.
TEST_F(Tau2015Session, SdfOfS1494ReadByTheReference) {
  const std::string top = "s1494", dir = tau_dir(top);
  if (!file_exists(dir + "/" + top + ".spef")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  ASSERT_TRUE(load_tau(top));
  ASSERT_EQ(run("source " + dir + "/" + top + ".constraints.tcl").status, TCL_OK);
  ASSERT_EQ(run("load_spef -longest " + dir + "/" + top + ".spef").status, TCL_OK);
  const int saved = RCmode;
  RCmode = RCMODE_LUMPED;
  int64_t deepest = -1;
  const std::string log = captured([&] {
    if (propagate_clocks_longest(0, 0, 1) == 0) deepest = propagate_delay_longest_BFS(0, 0);
  });
  RCmode = saved;
  ASSERT_GT(deepest, 0) << log.substr(0, 2000);
  const Result slack = run("compute_slack -corner 0 -longest -backannotate");
  ASSERT_EQ(slack.status, TCL_OK) << slack.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(slack.out, m, std::regex(R"(Slack: \((MET|VIOLATED)\)\t (\S+))"))) << slack.out;
  const double wns = std::stod(m[2]) * 1e3;
  std::string out;
  ASSERT_EQ(captured([&] { EXPECT_EQ(saveSDF(scratch_.file("s1494.sdf"), 0, 1, 0), 0); }).find("ERROR"),
            std::string::npos);
  out = run_reference("read_liberty " + dir + "/" + top + "_Late.lib\nread_verilog " + dir + "/" + top +
                      ".v\nlink_design " + top + "\nread_sdc " + dir + "/" + top +
                      ".clamped.sdc\nset_propagated_clock [all_clocks]\nread_sdf s1494.sdf\nreport_wns -digits 4\n");
  EXPECT_EQ(out.find("Error"), std::string::npos) << out.substr(0, 3000);
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(wns (\S+))"))) << out.substr(0, 3000);
  const double reference = std::stod(m[1]);
  EXPECT_NEAR(wns, reference, 0.005 * std::fabs(reference)) << out.substr(0, 3000);
}

}  // namespace
