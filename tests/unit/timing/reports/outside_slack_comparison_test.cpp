// An outside timer's global slack report: reading its records (missing slacks, units, names,
// malformed lines), the comparison's listing by threshold, extreme and undefined errors; and
// aes_core against the report written from OpenSTA's endpoint slacks by tests/tools.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>

#include "../propagation/tau2015_session.h"
#include "timing/graph/levels.h"
#include "timing/reports/outside_slack_comparison.h"

namespace {

class OutsideSlackComparison : public Tau2015Session {
 protected:
  void TearDown() override {
    clear_primetime_slack_tables();
    Tau2015Session::TearDown();
  }
  // s27 on the c17 Late library (ps), analysed with required times.
  void analyse_s27() {
    ASSERT_EQ(run("load_lib {{" TALVO_SOURCE_DIR "/tests/data/tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/tests/data/tau2015/s27.v").status, TCL_OK);
    ASSERT_EQ(run("create_clock clk_net -period 1000 -name clk").status, TCL_OK);
    ASSERT_EQ(run("set_input_delay 100 -clock clk [get_ports {G0 G1 G2 G3}]").status, TCL_OK);
    ASSERT_EQ(run("set_output_delay 50 -clock clk -max [get_ports G17]").status, TCL_OK);
    const Result r = run("report_timing -corner 0 -longest -backannotate");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    ASSERT_EQ(delaylongestgatepinhash.state, TABLE_REQUIRED);
  }
  std::string report(const std::string& records, bool header = true) {
    const std::string file = scratch_.file("slacks.txt");
    write_file(file, (header ? "Pin slacks\n--------\n" : "") + records);
    return file;
  }
  const ptgatepinhash_record& setup(const std::string& pin) { return (*ptgatepinhashlongest)[gatepin_of(pin)]; }
  const ptgatepinhash_record& hold(const std::string& pin) { return (*ptgatepinhashshortest)[gatepin_of(pin)]; }
  static hashref gatepin_of(const std::string& name) {
    hashref g;
    EXPECT_EQ(get_gatepinhash_indices(name.c_str(), g, 0), 1) << name;
    return g;
  }
};

TEST_F(OutsideSlackComparison, ReadingRecords) {
  analyse_s27();
  Result r = run("check_slack_against_primetime");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: PrimeTime Global Slack Info NOT Present!"), std::string::npos) << r.out;
  r = run("load_primetime_global_slack_report " +
          report("* -0.120 0.050 * inst_14/D\n1 2 3\n5 5 * * nosuch/Z\n7 8 9 10 G17\n\n1 1 1 1 inst_15/D\n"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("WARNING: Line 4 of"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WARNING: Report Gatepin s27/nosuch/Z NOT Found!"), std::string::npos) << r.out;
  // Library time units (ps) to ns; "*" leaves no slack.
  EXPECT_FALSE(setup("s27/inst_14/D").rise_present);
  EXPECT_EQ(setup("s27/inst_14/D").rise_slack, DBL_MAX);
  EXPECT_DOUBLE_EQ(setup("s27/inst_14/D").fall_slack, -0.00012);
  EXPECT_DOUBLE_EQ(hold("s27/inst_14/D").rise_slack, 0.00005);
  EXPECT_FALSE(hold("s27/inst_14/D").fall_present);
  EXPECT_TRUE(setup("s27/G17").found);
  EXPECT_DOUBLE_EQ(hold("s27/G17").fall_slack, 0.010);
  // The empty line ends the records.
  EXPECT_FALSE(setup("s27/inst_15/D").found);
  // Without the header line nothing is read; a missing file fails and keeps the tables.
  ASSERT_EQ(run("load_primetime_global_slack_report " + report("7 8 9 10 G17\n", false)).status, TCL_OK);
  EXPECT_FALSE(setup("s27/G17").found);
  r = run("load_primetime_global_slack_report /nonexistent/slacks.txt");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: File /nonexistent/slacks.txt does NOT Exist!"), std::string::npos);
  EXPECT_NE(ptgatepinhashlongest, nullptr);
  EXPECT_EQ(run("load_primetime_global_slack_report").status, TCL_ERROR);
  EXPECT_EQ(run("check_slack_against_primetime -threshold").status, TCL_ERROR);
  EXPECT_EQ(run("check_slack_against_primetime 5 -threshold").status, TCL_ERROR);
}

TEST_F(OutsideSlackComparison, ListingByThreshold) {
  analyse_s27();
  const delaygatepinhash_record& own = delaylongestgatepinhash[gatepin_of("s27/inst_14/D")];
  const delaygatepinhash_record& own16 = delaylongestgatepinhash[gatepin_of("s27/inst_16/D")];
  ASSERT_NE(own.rise_slack, 0.0);
  ASSERT_NE(own16.rise_slack, 0.0);
  // inst_14/D: 25% rise error, fall equal; inst_16/D: 600% (extreme), fall outside 0.
  char records[256];
  snprintf(records, sizeof records, "%.9f %.9f * * inst_14/D\n%.9f 0 * * inst_16/D\n", own.rise_slack * 1000 / 1.25,
           own.fall_slack * 1000, own16.rise_slack * 1000 / 7);
  ASSERT_EQ(run("load_primetime_global_slack_report " + report(records)).status, TCL_OK);
  // (The fall slacks went through text: their errors are tiny, not 0.)
  Result r = run("check_slack_against_primetime -threshold 1");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Longest STA Slack Comparison"), std::string::npos);
  EXPECT_NE(r.out.find("s27/inst_14/D Rise Slack Error: 25.00 Level: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ERROR: Extreme Rise Slack Error at Gatepin s27/inst_16/D!"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("s27/inst_16/D Fall"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Average Rise Slack Error: 25.00%, Average Fall Slack Error: "), std::string::npos)
      << r.out;
  r = run("check_slack_against_primetime -threshold 30");
  EXPECT_EQ(r.out.find("inst_14/D Rise Slack Error"), std::string::npos) << r.out;
  // An outside slack of 0 gives no percentage.
  snprintf(records, sizeof records, "0 %.9f * * inst_14/D\n", own.fall_slack * 1000);
  ASSERT_EQ(run("load_primetime_global_slack_report " + report(records)).status, TCL_OK);
  r = run("check_slack_against_primetime");
  EXPECT_NE(r.out.find("s27/inst_14/D Rise Slack Error: n/a"), std::string::npos) << r.out;
  // Without the level table the listing has no level.
  clear_llgatepinhash();
  snprintf(records, sizeof records, "%.9f %.9f * * inst_14/D\n", own.rise_slack * 1000 / 1.25, own.fall_slack * 1000);
  ASSERT_EQ(run("load_primetime_global_slack_report " + report(records)).status, TCL_OK);
  r = run("check_slack_against_primetime -threshold 1");
  EXPECT_NE(r.out.find("s27/inst_14/D Rise Slack Error: 25.00 \n"), std::string::npos) << r.out;
}

TEST_F(OutsideSlackComparison, AesCoreAgreesWithTheReference) {
  const std::string top = "aes_core";
  if (!file_exists(tau_dir(top) + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  const std::string dir = tau_dir(top);
  const std::string head = "read_liberty " + dir + "/" + top + "_Late.lib\nread_verilog " + dir + "/" + top +
                           ".v\nlink_design " + top + "\nread_sdc " + dir + "/" + top +
                           ".clamped.sdc\nset_propagated_clock [all_clocks]\n";
  const std::string ends = " [concat [all_registers -data_pins] [all_outputs]] -group_count 1000000 -endpoint_count 1 "
                           "-format end -digits 4\n";
  write_file(scratch_.file("rise.txt"), run_reference(head + "report_checks -path_delay max -rise_to" + ends));
  write_file(scratch_.file("fall.txt"), run_reference(head + "report_checks -path_delay max -fall_to" + ends));
  ASSERT_EQ(run_program({"python3", TALVO_SOURCE_DIR "/tests/tools/opensta_checks_to_global_slack.py",
                         scratch_.file("rise.txt"), scratch_.file("fall.txt"), scratch_.file("slacks.txt")}),
            0);
  ASSERT_TRUE(load_tau(top));
  ASSERT_EQ(run("source " + dir + "/" + top + ".constraints.tcl").status, TCL_OK);
  // The reference counts a driver's own pin capacitance in its load (see the session).
  add_driver_capacitances(delaylongestgatepinhash);
  Result r = run("report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
  r = run("load_primetime_global_slack_report " + scratch_.file("slacks.txt"));
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_EQ(r.out.find("NOT Found"), std::string::npos) << r.out.substr(0, 2000);
  r = run("check_slack_against_primetime -threshold 0.5");
  ASSERT_EQ(r.status, TCL_OK);
  // No endpoint listed (the average line aside), every average within the threshold.
  std::istringstream lines(r.out);
  int listed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Slack Error:") == std::string::npos || line.find("INFO: Average") == 0) continue;
    if (++listed <= 10) ADD_FAILURE() << line;
  }
  EXPECT_EQ(listed, 0);
  const size_t average = r.out.find("INFO: Average Rise Slack Error: ");
  ASSERT_NE(average, std::string::npos);
  EXPECT_LT(std::fabs(std::atof(r.out.c_str() + average + 32)), 0.5);
  EXPECT_EQ(r.out.find("Extreme"), std::string::npos);
  EXPECT_EQ(r.out.find("Slack Exists at"), std::string::npos);
}

}  // namespace
