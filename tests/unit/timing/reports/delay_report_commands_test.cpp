// report_delay (a driver and its receivers annotated again for display, then put back) and
// report_CCS_timing_arc_delay (the CCS arcs of a gatepin's library pin) on the characterised OSU
// cells: the CCS lumped delay agrees with the NLDM tables of the same simulations at a table
// point, a pi model of zero adds nothing to it, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../output_figures.h"
#include "../../io/design_session.h"
#include "../../test_files.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"

namespace {

// u1 drives the inputs of u2 and u3; u2 drives a top-level output.
const char* kStage = R"(module top (a, clk, y1, y2);
input a, clk;
output y1, y2;
wire n1;
INVX1 u1 (.A(a), .Y(n1));
INVX1 u2 (.A(n1), .Y(y1));
INVX1 u3 (.A(n1), .Y(y2));
endmodule
)";

const std::string kOsu = TALVO_SOURCE_DIR "/tests/data/osu/";
const std::string kCcsLib = TALVO_SOURCE_DIR "/tests/data/ccs/osu018_ccs.lib";

class DelayReports : public DesignSession {
 protected:
  void SetUp() override {
    DesignSession::SetUp();
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kOsu + "osu018_stdcells.lef").status, TCL_OK);
    ASSERT_EQ(run("load_lib {{" + kCcsLib + "}}").status, TCL_OK);
    const std::string file = scratch_.file("stage.v");
    write_file(file, kStage);
    ASSERT_EQ(run("load_verilog " + file).status, TCL_OK);
  }
  void TearDown() override {
    clear_delaygatepinhash(delaylongestgatepinhash, 0);
    clear_delaygatepinhash(delayshortestgatepinhash, 0);
    DesignSession::TearDown();
  }
  static hashref gatepin(const std::string& name) {
    hashref g;
    EXPECT_TRUE(design[0].gatepins.find(name, g)) << name;
    return g;
  }
  // What report_delay must leave as it was, for the driver and its receivers.
  static std::vector<double> kept(const TimingTable& t) {
    std::vector<double> v;
    for (const char* name : {"top/u1/A", "top/u1/Y", "top/u2/A", "top/u3/A"}) {
      const delaygatepinhash_record& r = t[gatepin(name)];
      const driver_load_record& l = t.loads(gatepin(name));
      const fanout_counts& c = t.fanouts(gatepin(name));
      v.insert(v.end(), {r.rise_arrival, r.fall_arrival, r.rise_transition, r.fall_transition, l.total_load,
                         l.rise_load, l.fall_load, double(c.processed_fanouts), double(c.fanout_count),
                         double(r.constraint_flag), double(hashref(r.previous_rise_gatepin).bucket),
                         double(hashref(r.previous_fall_gatepin).bucket), double(t.arcdelay_count(r))});
      const arcdelays_view a = t.arcdelays(r);
      v.insert(v.end(), a.entries, a.entries + 2 * a.size());
    }
    return v;
  }

  const ScratchDir scratch_;
};

TEST_F(DelayReports, CcsLumpedDelayAgreesWithTheTablesAndAZeroPiModelAddsNothing) {
  // u2 drives the port alone: its load is the port's, on a point of the tables' grid.
  ASSERT_EQ(run("set_load 0.02 -max -pin_load {top/y1}").status, TCL_OK);
  const std::string base =
      "report_CCS_timing_arc_delay -gatepin top/u2/Y -related_pin A -corner 0 -input_transition 0.2 ";
  const char* nldm =
      "report_timing_arc_delay -cell INVX1 -pin Y -related_pin A -corner 0 -input_transition 0.2 -arc %s "
      "-output_load 0.02";
  const int savedmodel = timingmodel, savedrc = RCmode;
  for (const bool rise : {true, false}) {
    const std::string edge = rise ? "Rise" : "Fall";
    const Result lumped = run(base + (rise ? "-rise" : "-fall"));
    ASSERT_EQ(lumped.status, TCL_OK) << lumped.out;
    const double ccs = number_after(lumped.out, "INFO: CCS LumpedRC " + edge + " Delay: ");
    char command[512];
    snprintf(command, sizeof command, nldm, rise ? "cell_rise" : "cell_fall");
    const double table = number_after(run(command).out, edge + " Delay: ");
    ASSERT_GT(table, 0.0);
    EXPECT_NEAR(ccs, table, 0.01 * table) << edge << "\n" << lumped.out;
    const Result pi = run(base + (rise ? "-rise" : "-fall") + " -pimodel 0 0 0");
    ASSERT_EQ(pi.status, TCL_OK);
    EXPECT_NE(pi.out.find("DEBUG: DRIVER WP:"), std::string::npos);
    EXPECT_NEAR(number_after(pi.out, "INFO: CCS Pi-Model " + edge + " Delay: "), ccs, 1e-9) << pi.out;
    EXPECT_EQ(timingmodel, savedmodel);
    EXPECT_EQ(RCmode, savedrc);
  }
}

TEST_F(DelayReports, CcsArcRefusals) {
  struct Case {
    const char* args;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {"-gatepin top/u1/Y -related_pin A", TCL_ERROR, "wrong # args"},
      {"-gatepin top/u1/Y -related_pin A -input_transition 0.2 -rise", TCL_ERROR, "ERROR: -corner parameter missing"},
      {"-gatepin top/u1/Y -related_pin A -corner 1 -input_transition 0.2", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"-gatepin top/u1/Y -related_pin A -corner 0 -rise", TCL_ERROR, "ERROR: -input_transition parameter missing"},
      {"-related_pin A -corner 0 -input_transition 0.2 -rise", TCL_ERROR, "ERROR: -gatepin parameter missing"},
      {"-gatepin top/u1/Y -corner 0 -input_transition 0.2 -rise", TCL_ERROR, "ERROR: -related_pin parameter missing"},
      {"-gatepin top/u1/Y -related_pin A -corner 0 -input_transition 0.2 -rise -fall", TCL_ERROR,
       "ERROR: -rise | -fall parameter not specified"},
      {"-gatepin top/u9/Y -related_pin A -corner 0 -input_transition 0.2", TCL_OK,
       "ERROR: Specified gatepin top/u9/Y, does not exist!"},
      {"-gatepin top/y1 -related_pin A -corner 0 -input_transition 0.2", TCL_OK,
       "ERROR: No Pin Exists in Gatepin's top/y1 Definition."},
      {"-gatepin top/u1/Y -related_pin A -corner 0 -input_transition 0.2 -spefnet", TCL_ERROR,
       "ERROR: No VERILOG Netlist or SPEF File Loaded For the Current Flow Step."},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("report_CCS_timing_arc_delay ") + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE((r.out + result()).find(c.text), std::string::npos) << c.args << "\n" << r.out << result();
  }
}

TEST_F(DelayReports, ReportDelayPutsEveryTouchedValueBack) {
  for (const char* c : {"create_clock top/clk -period 10 -name c", "set_input_delay 0.1 -clock c {top/a}",
                        "compute_delay -corner 0 -longest"})
    ASSERT_EQ(run(c).status, TCL_OK) << c;
  const std::vector<double> before = kept(delaylongestgatepinhash);
  ASSERT_GT(delaylongestgatepinhash[gatepin("top/u2/A")].rise_arrival, 0.0);
  for (const char* extra : {"", " -ccs"}) {
    const Result r = run(std::string("report_delay top/u1/Y -corner 0 -longest -successors") + extra);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_NE(r.out.find("DEBUG: Index 1, Gatepin top/u1/Y"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("DEBUG: Timing does NOT consider HPWL data."), std::string::npos);
    EXPECT_NE(r.out.find("DEBUG: Successor list Index 1 : Input Component Gatepin top/u3/A\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Floating Output"), std::string::npos) << r.out;  // supply pins are no timing pins
    EXPECT_EQ(kept(delaylongestgatepinhash), before) << extra;
  }
  // A top-level output port with -successors is recomputed but lists no receivers.
  Result r = run("report_delay top/y1 -corner 0 -longest -successors");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("Top-Level I/O Gatepin top/y1"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Successor list"), std::string::npos) << r.out;
  // The hold form lists the flags and recomputes nothing.
  const std::vector<double> hold = kept(delayshortestgatepinhash);
  r = run("report_delay top/u1/Y -corner 0 -shortest");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_EQ(r.out.find("Total Capacitance"), std::string::npos) << r.out;
  EXPECT_EQ(kept(delayshortestgatepinhash), hold);
  EXPECT_EQ(kept(delaylongestgatepinhash), before);
}

TEST_F(DelayReports, ReportDelayRefusals) {
  struct Case {
    const char* args;
    const char* text;
  };
  const Case cases[] = {
      {"top/u1/Y -corner 0", "wrong # args"},
      {"top/u1/Y -corner 0 -longest -shortest", "wrong # args"},
      {"top/u9/Y -corner 0 -longest", "ERROR: Specified Gatepin top/u9/Y, does not exist!"},
      {"top/u1/A -corner 0 -longest", "ERROR: Component Gatepins must correspond to Component Output Gatepins!"},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("report_delay ") + c.args);
    EXPECT_EQ(r.status, TCL_ERROR) << c.args;
    EXPECT_NE((r.out + result()).find(c.text), std::string::npos) << c.args << "\n" << r.out << result();
  }
}

}  // namespace
