// report_timing_arc_delay against the arc values OpenSTA reported for the TAU 2015 Late library
// (tests/data/tau2015/opensta_late_dcalc.txt, ps and fF; the command reads and prints ns and
// pF), its pi-model form, report_timing_arc_constraint, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../output_figures.h"
#include "../../io/design_session.h"
#include "../../test_files.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"

namespace {

const std::string kData = TALVO_SOURCE_DIR "/tests/data/tau2015/";

class DelayCalculationReports : public DesignSession {
 protected:
  void SetUp() override {
    DesignSession::SetUp();
    clear_design_and_library();
    ASSERT_EQ(run("load_lib {{" + kData + "c17_Late.lib}}").status, TCL_OK);
  }
};

TEST_F(DelayCalculationReports, ArcDelaysMatchTheReference) {
  std::ifstream in(kData + "opensta_late_dcalc.txt");
  ASSERT_TRUE(in.good());
  size_t compared = 0;
  const char* labels[][2] = {{"cell_rise", "Rise Delay: "},
                             {"cell_fall", "Fall Delay: "},
                             {"rise_transition", "Rise Transition: "},
                             {"fall_transition", "Fall Transition: "}};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string cell, from, to, table;
    double slew = 0, load = 0, value = 0;
    ASSERT_TRUE(bool(words >> cell >> from >> to >> table >> slew >> load >> value)) << line;
    char command[512];
    // The load with its scale letter, the transition in ns.
    snprintf(command, sizeof command,
             "report_timing_arc_delay -cell %s -pin %s -related_pin %s -corner 0 -input_transition %.9f -arc %s "
             "-output_load %.9ff",
             cell.c_str(), to.c_str(), from.c_str(), slew / 1000, table.c_str(), load);
    const Result r = run(command);
    ASSERT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    // Every container of the arc's timing type is printed; compare the one of the related pin
    // (arcs split by when conditions give several: those are left out).
    const std::string block = "\t related_pin : " + from + "\n";
    const size_t at = r.out.find(block);
    if (at == std::string::npos || r.out.find(block, at + 1) != std::string::npos) continue;
    for (const auto& l : labels) {
      if (table == l[0]) {
        EXPECT_NEAR(number_after(r.out.substr(at), l[1]), value / 1000, 1e-6) << line << "\n" << r.out;
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 1000u);
}

TEST_F(DelayCalculationReports, PiModelFormAndSwitchesPutBack) {
  RCmode = RCMODE_LUMPED;
  timingmodel = TIMINGMODEL_NLDM;
  // A pi model with no resistance behaves as its total capacitance as a lumped load.
  const Result lumped = run(
      "report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -arc cell_rise "
      "-output_load 10f");
  ASSERT_EQ(lumped.status, TCL_OK) << lumped.out;
  const Result pi = run(
      "report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -pimodel 4f 0 "
      "6f -rise");
  ASSERT_EQ(pi.status, TCL_OK) << pi.out;
  EXPECT_NE(pi.out.find("DEBUG: DRIVER WP:"), std::string::npos) << pi.out;
  EXPECT_NEAR(number_after(pi.out, "INFO: NLDM Pi-Model Rise Delay: "), number_after(lumped.out, "Rise Delay: "), 1e-4)
      << pi.out << lumped.out;
  EXPECT_EQ(RCmode, RCMODE_LUMPED);
  EXPECT_EQ(timingmodel, TIMINGMODEL_NLDM);
}

TEST_F(DelayCalculationReports, RefusalsAndMessages) {
  struct Case {
    const char* command;
    int status;
    const char* text;  // "" for a usage failure
  };
  const Case cases[] = {
      {"report_timing_arc_delay -cell NAND2_X4", TCL_ERROR, ""},
      // Both load forms, neither, "-arc" with the pi model, "-rise" with a load.
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -arc "
       "cell_rise -pimodel 1f 1 1f",
       TCL_ERROR, ""},
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -arc "
       "cell_rise -output_load 1f -rise",
       TCL_ERROR, ""},
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 3 -input_transition 0.03 -arc "
       "cell_rise -output_load 1f",
       TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"report_timing_arc_delay -cell NOSUCH -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -arc cell_rise "
       "-output_load 1f",
       TCL_OK, "ERROR: Specified Component NOSUCH, does not exist!"},
      {"report_timing_arc_delay -cell NAND2_X4 -pin Q -related_pin A1 -corner 0 -input_transition 0.03 -arc cell_rise "
       "-output_load 1f",
       TCL_OK, "ERROR: No Pin Q Exists in Component's NAND2_X4 Definition."},
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -arc "
       "cell_high -output_load 1f",
       TCL_OK, "ERROR: No Timing Arcs \"cell_high\" Exist for Related Pin A1."},
      // A table corner point reads the same whichever axis each transition indexes.
      {"report_timing_arc_constraint -cell DFFRS_X1 -pin D -related_pin CK -corner 0 -arc rise_constraint "
       "-relatedpintransition 0.005 -constrainedpintransition 0.005",
       TCL_OK, "timing_type : setup_rising"},
      {"report_timing_arc_constraint -cell DFFRS_X1 -pin D -related_pin CK -corner 0 -arc rise_constraint "
       "-relatedpintransition 0.005 -constrainedpintransition 0.005",
       TCL_OK, "Constraint Value: 0.0314220"},
      {"report_timing_arc_constraint -cell DFF_X1 -pin D -related_pin CK -corner 0 -arc rise_constraint "
       "-relatedpintransition 0.01",
       TCL_ERROR, ""},
      // Numbers that are no numbers or not finite, read as 0 before.
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner x -input_transition 0.03 -arc "
       "cell_rise -output_load 1f",
       TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition abc -arc "
       "cell_rise -output_load 1f",
       TCL_ERROR, "ERROR: TCL Error reading input_transition value."},
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition inf -arc "
       "cell_rise -output_load 1f",
       TCL_ERROR, "ERROR: TCL Error reading input_transition value."},
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -arc "
       "cell_rise -output_load nan",
       TCL_ERROR, "ERROR: TCL Error reading capacitance value nan."},
      {"report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -pimodel 4f "
       "1e400 6f -rise",
       TCL_ERROR, "ERROR: TCL Error reading resistance value 1e400."},
      {"report_timing_arc_constraint -cell DFFRS_X1 -pin D -related_pin CK -corner 0 -arc rise_constraint "
       "-relatedpintransition x -constrainedpintransition 0.005",
       TCL_ERROR, "ERROR: TCL Error reading relatedpintransition value."},
  };
  for (const Case& c : cases) expect_outcome(c.command, c.status, c.text);
  clear_design_and_library();
  const Result none = run(
      "report_timing_arc_delay -cell NAND2_X4 -pin ZN -related_pin A1 -corner 0 -input_transition 0.03 -arc cell_rise "
      "-output_load 1f");
  EXPECT_EQ(none.status, TCL_ERROR);
  EXPECT_NE(none.out.find("ERROR: No Timing Library Loaded."), std::string::npos);
}

}  // namespace

namespace {

class DelayAnalysisCommand : public DelayCalculationReports {
 protected:
  // The curves go to the working directory: a scratch one for the test.
  Result in_scratch(const std::string& command) {
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path);
    Result r = run(command);
    std::filesystem::current_path(saved);
    return r;
  }
  const ScratchDir scratch_;
};

TEST_F(DelayAnalysisCommand, CurvesAndRefusals) {
  const std::string arc = "gatepin_delay_analysis -cell NAND2_X4 -related_pin A1 ";
  Result r = in_scratch(arc + "-pin ZN -corner {0} -arc cell_rise");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(file_exists(scratch_.file("gnuplot.tmp")));
  struct Case {
    const char* args;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {"-pin A1 -corner {0} -arc cell_rise", TCL_OK, "ERROR: Pin A1 is NOT an Output Pin."},
      {"-pin ZN -corner {0} -arc cell_high", TCL_OK, "ERROR: No Timing Arc cell_high Exist for Related Pin A1."},
      {"-pin ZN -corner {3} -arc cell_rise", TCL_ERROR, "ERROR: TCL Error reading .lib corners"},
      {"-pin ZN -corner {-1} -arc cell_rise", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"-pin ZN -corner {0}", TCL_ERROR, "wrong # args"},
  };
  for (const Case& c : cases) {
    r = in_scratch(arc + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE((r.out + result()).find(c.text), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST_F(DelayAnalysisCommand, StoredDelayCalculation) {
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/tests/data/tau2015/c17.v").status, TCL_OK);
  Result r = run("report_delay_calculation -gatepin c17/inst_1/ZN -longest");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Worst Case Delay Data Not Found."), std::string::npos) << r.out;
  r = run("report_delay_calculation -gatepin c17/inst_1/ZN -shortest");
  EXPECT_NE(r.out.find("ERROR: Best Case Delay Data Not Found."), std::string::npos) << r.out;
  ASSERT_EQ(run("report_timing -corner 0 -longest").status, TCL_OK);
  r = run("report_delay_calculation c17/inst_1/ZN");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  r = run("report_delay_calculation -gatepin c17/nosuch -longest");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Pin c17/nosuch Not Found."), std::string::npos) << r.out;
  EXPECT_EQ(run("report_delay_calculation -gatepin c17/inst_1/ZN -longest -shortest").status, TCL_ERROR);
}

}  // namespace
