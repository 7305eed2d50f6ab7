// SET analyses, statistics and sensitivity metrics: the exhaustive analysis of c17 (six NAND2X1
// of the OSU 0.18 current-source library) with two profiles, the listed-gatepin analysis, a design
// without endpoints, and the metrics on hand-made timing points of the flat-table chain.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../../timing/graph/timing_session.h"
#include "analysis/power/power_tables.h"
#include "analysis/set/set_metrics.h"
#include "analysis/set/set_propagation.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "analysis/set/set_timing_points.h"
#include "timing/delay/ccs_delay.h"
#include "timing/delay/nldm_delay.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/timing_library.h"

namespace {

const std::string kCcsLib = TALVO_SOURCE_DIR "/tests/data/ccs/osu018_ccs.lib";
const std::string kFlatLib = TALVO_SOURCE_DIR "/tests/data/set/flat_cells.lib";
const std::string kChain = TALVO_SOURCE_DIR "/tests/data/set/flat_chain.v";
const std::string kC17 = TALVO_SOURCE_DIR "/tests/data/set/c17_osu018.v";

class SetAnalyses : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    saved_ = setanalysismode;
  }
  void TearDown() override {
    clear_SET_scenarios();
    clear_setanalysisinfo();
    std::vector<std::unique_ptr<particleprofiles_record>>().swap(particleprofiles);
    setanalysismode = saved_;
    currentSETscenarioindex = -1;
    TimingSession::TearDown();
  }
  void load_c17() {
    use_osu(false);
    ASSERT_EQ(run("load_lib {{" + kCcsLib + "}}").status, TCL_OK);
    ASSERT_EQ(run("load_verilog " + kC17).status, TCL_OK);
    const Result r = run("foreach p {N1 N2 N3 N6 N7} { set_input_delay 0 $p }\n"
                         "report_timing -corner 0 -longest -backannotate\n"
                         "set_static_probability -value 0.5 -startpoints\n"
                         "list_static_probabilities -significant_digits 3");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  int saved_ = 1;
};

TEST_F(SetAnalyses, ExhaustiveAnalysisOfC17WithTwoProfiles) {
  load_c17();
  Result r = run("report_SET_statistics");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (const char* line : {"INFO: Top-Level Module is \"c17\"\n", "INFO: \"c17\" Contains Total of 6 Gate-Level Instances\n",
                           "\tCell: NAND2X1 (6 instances)\n", "INFO: # Top-Level Module Pins: 7\n\t# Input: 5\n\t# Output: 2\n",
                           "INFO: # Sequential Elements: 0\n", "INFO: # SET Generation Targets: 6\n",
                           "INFO: Cannot compute Reachable Endpoints. Perform SET Analysis before.\n",
                           "INFO: # Static Pins: 0\n"})
    EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;

  ASSERT_EQ(run("create_particle_profile -name p1 -tdelay 0 -tau1 10p -tau2 50p -q 100f; "
                "create_particle_profile -name p2 -tdelay 0 -tau1 10p -tau2 50p -q -100f")
                .status,
            TCL_OK);
  // Without a load on the outputs their drivers have no resistance to strike: each such
  // scenario's ERROR, the rest analysed, and a failure at the end.
  r = run("perform_exhaustive_SET_analysis -req 2");
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: No Equivalent Resistance for Driver c17/U6/Y")) << r.out;
  EXPECT_TRUE(contains(r.out, "REPORT: Endpoints: 2\n")) << r.out;
  ASSERT_EQ(run("set_load 0.01 -max -pin_load [all_outputs]; report_timing -corner 0 -longest -backannotate").status,
            TCL_OK);
  r = run("perform_exhaustive_SET_analysis -req 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  ASSERT_EQ(setscenariossize(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(setscenarios[size_t(i)]->profile->name, i < 6 ? "p1" : "p2") << i;
    EXPECT_EQ(setscenarios[size_t(i)]->driver, setscenarios[size_t(i % 6)]->driver) << i;
    EXPECT_NE(setscenarios[size_t(i)]->state, SET_PRE_GENERATION) << i;
  }
  for (const char* line :
       {"REPORT: SET Generation Elapsed Runtime: [ TOTAL: ", "REPORT: SET Propagation Elapsed Runtime: [ TOTAL: ",
        "REPORT: Total SET Analysis Runtime: ", "REPORT: AVG SET Analysis Runtime per Scenario: ",
        "REPORT: Total ASET: ", "REPORT: Total Accumulated Pulse Widths (ΣPW): ", "REPORT: Avg ΣPW per Terminal Node: ",
        "REPORT: Endpoints: 2\n", "REPORT: Avg ASET per Terminal Node: ", "REPORT: Electrically masked pulses num: "})
    EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  r = run("report_SET_statistics");
  EXPECT_TRUE(contains(r.out, "INFO: Reachable Endpoints (Min / Avg / Max):  ")) << r.out;
}

// Under the current-source model a pulse is timed through a cell by the CCS delay engine (on
// the lumped load here), under NLDM by the tables: a positive pulse on U3/B of c17 leaves
// U3/Y negative, its fall after the input's rise by the arc's fall delay at the pulse's slew.
TEST_F(SetAnalyses, CcsModelTimesPulsesThroughTheCurrentVectors) {
  load_c17();
  setanalysismode = 0;
  const hashref out = gatepin("c17/U3/Y");
  hashref libcell;
  const int outpin = get_gatepin_libindices(out, libcell, 0);
  const timinghash_pin_record* pin = timing_pin(libcell.bucket, libcell.slot, 0, outpin);
  ASSERT_NE(pin, nullptr);
  int group = -1, b = -1;
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  for (size_t p = 0; p < cell->pins.size(); ++p)
    if (cell->pins[p].name == "B") b = int(p);
  for (size_t k = 0; k < pin->containers.size(); ++k)
    if (pin->containers[k].relatedpin == b) group = int(k);
  ASSERT_GE(group, 0);
  double falldelay[2] = {0, 0};
  const int saved = timingmodel;
  for (int model : {TIMINGMODEL_NLDM, TIMINGMODEL_CCS}) {
    timingmodel = model;
    ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
    clear_SET_scenarios();
    clear_setanalysisinfo();
    ASSERT_EQ(run("create_SET_scenario U2/Y 0 10p 50p 20f").status, TCL_OK);
    setscenarios_record& s = *setscenarios.at(0);
    s.risearrival = 1.0e-9, s.fallarrival = 1.5e-9, s.riseslew = s.fallslew = 0.05e-9;
    set_receiver_pulse r;
    r.gatepin = gatepin("c17/U3/B");
    r.risearrivals = {1.0e-9}, r.fallarrivals = {1.5e-9};
    r.riseslews = {0.05e-9}, r.fallslews = {0.05e-9};
    s.receivers = {r};
    s.state = SET_POST_GENERATION;
    propagate_scenario_SET_glitch(0, 0, 0);
    const setscenarios_timingpoint_record* point = nullptr;
    for (const auto& p : s.timingpoints)
      if (p.gatepin == out) point = &p;
    ASSERT_NE(point, nullptr) << model;
    ASSERT_FALSE(point->cases.empty());
    const setscenarios_pulse_record& c = point->cases[0];
    ASSERT_EQ(c.risecount(), 1);
    EXPECT_EQ(c.directions[0], 0);
    falldelay[model] = c.fallarrivals[0] - 1.0;
    EXPECT_NEAR(c.falldelays[0], falldelay[model], 1e-12);
  }
  timingmodel = TIMINGMODEL_CCS;
  double d = 0, sl = 0;
  get_CCS_delay(delaylongestgatepinhash, out, libcell, 0, 0.05, outpin, group, 0, d, sl, 0);
  EXPECT_NEAR(falldelay[TIMINGMODEL_CCS], d, 1e-9);
  timingmodel = saved;
  const driver_load_record& t = delaylongestgatepinhash.loads(out);
  double rd = 0, fd = 0, rs = 0, fs = 0;
  get_NLDM_delay_and_slew_lumped(libcell.bucket, libcell.slot, outpin, 0, group, 0.05,
                                 t.fall_load != 0 ? t.fall_load : t.total_load, 0, rd, fd, rs, fs);
  EXPECT_NEAR(falldelay[TIMINGMODEL_NLDM], fd, 1e-9);
  // The two models are characterised from the same runs but not read alike.
  EXPECT_GT(std::fabs(falldelay[TIMINGMODEL_CCS] - falldelay[TIMINGMODEL_NLDM]), 1e-6);
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
}

TEST_F(SetAnalyses, ListedGatepinsTakeFlipFlopOutputsAndSkipInputs) {
  clear_design_and_library();
  ASSERT_EQ(run("load_lib {{" + kFlatLib + "}}").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " + kChain).status, TCL_OK);
  ASSERT_EQ(run("create_clock clk -period 10; set_input_delay 0 a; set_input_delay 0 b; "
                "report_timing -corner 0 -longest -backannotate; "
                "create_particle_profile -name p1 -tdelay 0 -tau1 10p -tau2 50p -q 100f")
                .status,
            TCL_OK);
  // u5/Q drives an output without a load: no resistance to strike, the analysis fails after it.
  Result r = run("perform_SET_analysis -profiles {p1 nosuch} -gatepins {u5/Q u2/A nowhere}");
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: No Equivalent Resistance for Driver chain/u5/Q")) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: Particle profile nosuch NOT Found!")) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: Gatepin nowhere NOT Found!")) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: skipping gatepin chain/u2/A because it is not an output gatepin")) << r.out;
  ASSERT_EQ(setscenariossize(), 1);
  EXPECT_EQ(setscenarios[0]->driver, gatepin("u5/Q"));
  // The flip-flop is no target of the exhaustive analysis, nor are the tie-free inputs.
  r = run("report_SET_statistics");
  EXPECT_TRUE(contains(r.out, "INFO: # SET Generation Targets: 5\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: # Sequential Elements: 1\n")) << r.out;
  EXPECT_EQ(run("perform_SET_analysis -gatepins {u5/Q}").status, TCL_ERROR);
  EXPECT_EQ(run("perform_QA_SET_analysis -profiles {p1}").status, TCL_ERROR);
}

// Under the current-source model a pulse's arc is timed on the output's RC net when it has one,
// whatever the RC mode: the same delay and slew as the waveform form on that net (not the
// lumped load's).
TEST_F(SetAnalyses, CcsArcOnAnRcNetWhateverTheRcMode) {
  load_c17();
  const int savedmodel = timingmodel, savedrc = RCmode;
  timingmodel = TIMINGMODEL_CCS;
  const hashref out = gatepin("c17/U2/Y");
  ASSERT_NE(allocate_spefnet(RCNET_LONGEST, out, 0), nullptr);
  const int d = insert_gatepin_spefnode(RCNET_LONGEST, out, "c17/U2/Y", 0);
  const int m = insert_gatepin_spefnode(RCNET_LONGEST, out, "c17/U2/Y:1", 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, out, d, m, 0, 2.0);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, out, m, 0, 0.02);
  for (const char* receiver : {"c17/U3/B", "c17/U4/A"}) {
    const int r = insert_gatepin_spefnode(RCNET_LONGEST, out, receiver, 0);
    insert_gatepin_spefresistor(RCNET_LONGEST, out, m, r, 0, 0.5);
    insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, out, r, 0, 0.005);
  }
  spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, out, 0);
  ASSERT_NE(net, nullptr);
  hashref libcell;
  const int outpin = get_gatepin_libindices(out, libcell, 0);
  ASSERT_GE(outpin, 0);
  const double load = delaylongestgatepinhash.loads(out).total_load;
  for (const int edge : {1, 0}) {
    std::vector<double> t(CCSTHRESHOLDNUM), v(CCSTHRESHOLDNUM);
    double dn = 0, sn = 0, dl = 0, sl = 0;
    get_CCS_FWPtimepoints_ceff(delaylongestgatepinhash, out, libcell, 0, 0.05, 0, 0, 0, outpin, 0, edge, net,
                               t.data(), v.data(), CCSTHRESHOLDNUM, dn, sn, 0);
    RCmode = RCMODE_LUMPED;
    get_CCS_delay(delaylongestgatepinhash, out, libcell, 0, 0.05, outpin, 0, edge, dl, sl, 0);
    // Behind the wire's resistance the driver sees less than the whole load.
    EXPECT_LT(dn, dl - 1e-3) << edge;
    for (const int mode : {RCMODE_LUMPED, RCMODE_PIMODEL, RCMODE_DETAILED}) {
      RCmode = mode;
      double delay = 0, slew = 0;
      ASSERT_TRUE(SET_arc_delay_and_slew(out, libcell, outpin, 0, 0, 0.05, edge, load, 0, delay, slew));
      EXPECT_NEAR(delay, dn, 1e-12) << mode << " " << edge;
      EXPECT_NEAR(slew, sn, 1e-12) << mode << " " << edge;
    }
  }
  clear_gatepin_spefnet(RCNET_LONGEST, out, 0);
  RCmode = savedrc;
  timingmodel = savedmodel;
}

// s27 mapped onto the OSU cells: the listed-gatepins analysis strikes a flip-flop output, and
// generation and propagation run from it through the current-source library.
TEST_F(SetAnalyses, FlipFlopOutputOfS27) {
  clear_design_and_library();
  use_osu(false);
  ASSERT_EQ(run("load_lib {{" + kCcsLib + "}}").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/tests/data/set/s27_osu018.v").status, TCL_OK);
  Result r = run("create_clock CK -period 10; foreach p {G0 G1 G2 G3} { set_input_delay 0 $p }; "
                 "report_timing -corner 0 -longest -backannotate; set_static_probability -value 0.5 -startpoints; "
                 "create_particle_profile -name p1 -tdelay 0 -tau1 10p -tau2 50p -q 400f");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // _14_ is the flip-flop of G5; its Q drives an inverter and two gates.
  r = run("perform_SET_analysis -profiles {p1} -gatepins {_14_/Q} -req 1");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_EQ(setscenariossize(), 1);
  EXPECT_EQ(setscenarios[0]->driver, gatepin("_14_/Q"));
  EXPECT_EQ(setscenarios[0]->state, SET_POST_PROPAGATION) << r.out;
  EXPECT_EQ(setscenarios[0]->receivers.size(), 3u);
  EXPECT_FALSE(setscenarios[0]->timingpoints.empty());
}

// Without a design the analyses and the statistics refuse; the largest-nets analysis needs its count.
TEST_F(SetAnalyses, RefusalsWithoutADesignOrACount) {
  clear_design_and_library();
  ASSERT_EQ(run("create_particle_profile -name p1 -tdelay 0 -tau1 10p -tau2 50p -q 100f").status, TCL_OK);
  for (const char* command : {"perform_exhaustive_SET_analysis", "perform_SET_analysis -profiles {p1} -gatepins {x}",
                              "perform_QA_SET_analysis 2 -profiles {p1}", "report_SET_statistics"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_TRUE(contains(r.out, "ERROR: No Design Information Loaded For the Current Flow Step.")) << command << r.out;
  }
  load_c17();
  const Result r = run("perform_QA_SET_analysis -profiles {p1}");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(Tcl_GetStringResult(interp_),
                       "wrong # args: should be \"perform_QA_SET_analysis <number_of_largest_component_nets> -profiles"))
      << Tcl_GetStringResult(interp_);
  EXPECT_EQ(setscenariossize(), 0);
}

// Counts beyond the design, folders that cannot take the pulse files and propagation without
// scenarios: a count is clamped to the nets the design has, the others fail with their ERROR.
TEST_F(SetAnalyses, CountsFoldersAndMissingScenarios) {
  load_c17();
  // Loads on the outputs: every driver can be struck.
  ASSERT_EQ(run("set_load 0.01 -max -pin_load [all_outputs]; report_timing -corner 0 -longest -backannotate; "
                "create_particle_profile -name p1 -tdelay 0 -tau1 10p -tau2 50p -q 100f")
                .status,
            TCL_OK);
  Result r = run("propagate_SET_scenario_glitch -all");
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: SET Scenarios Do NOT Exist!")) << r.out;

  // 2^31 nets asked of a design of 6 components: all of them, not a list sized by the count.
  r = run("perform_QA_SET_analysis 2147483648 -profiles {p1} -req 2");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "taking them all")) << r.out;
  EXPECT_EQ(setscenariossize(), 6);

  const std::string file = scratch_.file("plain.txt");
  write_file(file, "x");
  for (const std::string& folder : {scratch_.file("nosuch/dir"), file}) {
    r = run("perform_exhaustive_SET_analysis -req 2 -save_pwl " + folder);
    EXPECT_EQ(r.status, TCL_ERROR) << folder << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "ERROR: Folder " + folder + " is not a directory that can be written.")) << r.out;
    EXPECT_FALSE(contains(r.out, "REPORT: SET Generation Elapsed Runtime")) << r.out;
  }
  // A folder where one pulse file cannot be written (its name is taken by a directory): that
  // scenario's error, the others analysed, and a failure at the end.
  const std::string folder = scratch_.file("pwl");
  ASSERT_TRUE(std::filesystem::create_directories(folder + "/SET_0.pwl"));
  r = run("perform_exhaustive_SET_analysis -req 2 -save_pwl " + folder);
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: SET generation pulse could not be saved to " + folder + "/SET_0.pwl")) << r.out;
  EXPECT_TRUE(std::filesystem::exists(folder + "/SET_1.pwl"));
  EXPECT_TRUE(contains(r.out, "REPORT: Endpoints: ")) << r.out;
}

TEST_F(SetAnalyses, DesignWithoutEndpoints) {
  clear_design_and_library();
  ASSERT_EQ(run("load_lib {{" + kFlatLib + "}}").status, TCL_OK);
  ASSERT_EQ(load_text("module z (a);\n  input a;\n  wire n;\n  BUF u1 (.A(a), .Y(n));\nendmodule\n").status, TCL_OK);
  ASSERT_EQ(run("set_input_delay 0 a; report_timing -corner 0 -longest -backannotate; "
                "create_particle_profile -name p1 -tdelay 0 -tau1 10p -tau2 50p -q 100f")
                .status,
            TCL_OK);
  // The buffer drives nothing: no net to strike, and the analysis fails after its report.
  const Result r = run("perform_exhaustive_SET_analysis");
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: Cannot Build an RC Net for Gatepin z/u1/Y (no fan-out?).")) << r.out;
  EXPECT_TRUE(contains(r.out, "BUG: No Reachable Endpoints for Gatepin z/u1/Y")) << r.out;
  EXPECT_TRUE(contains(r.out, "REPORT: Endpoints: 0\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "REPORT: Avg ASET per Terminal Node: 0.000000 | Avg Latched ASET per Terminal Node: "
                              "0.000000\n"))
      << r.out;
}

// The metrics on pulses written by hand on the flat chain (scenario 0, probabilistic analysis).
TEST_F(SetAnalyses, SensitivityMetricsByHand) {
  clear_design_and_library();
  ASSERT_EQ(run("load_lib {{" + kFlatLib + "}}").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " + kChain).status, TCL_OK);
  ASSERT_EQ(run("create_clock clk -period 10; set_input_delay 0 a; set_input_delay 0 b; "
                "report_timing -corner 0 -longest -backannotate; report_timing -corner 0 -shortest -backannotate; "
                "set_static_probability -value 0.5 -startpoints; list_static_probabilities -significant_digits 3; "
                "create_SET_scenario u0/Y 0 10p 50p 20f")
                .status,
            TCL_OK);
  setanalysismode = 1;
  currentSETscenarioindex = 0;
  init_setanalysisinfo(0);
  setscenarios_record& s = *setscenarios[0];
  // (gatepin, per case the pulse widths)
  const std::vector<std::pair<const char*, std::vector<std::vector<double>>>> pulses = {
      {"u5/D", {{0.2, 0.5}, {0.3}}}, {"u4/A", {{0.2}}}, {"u4/B", {{0.3}}}, {"u4/Y", {{0.6}}},
      {"u3/Y", {}},  // reached, no pulse
      {"u1/Y", {{0.4}}},
  };
  for (const auto& [name, cases] : pulses) {
    allocate_gatepin_timingpoint(gatepin(name), s.timingpoints, setanalysisinfo.get(), 0);
    auto& p = s.timingpoints.back();
    for (const auto& widths : cases) {
      const int c = allocate_timingpoint_pulse_info(&p);
      double t = 1.0;
      for (double w : widths) {
        insert_timingpoint_pulse_info(&p.cases[size_t(c)], 1, t, t + w, 0.05, 0.05, 0.5, 0, 0);
        t += 2.0;
      }
      p.caseprobabilities[size_t(c)] = 0.5;
    }
  }
  (*setanalysisinfo)[gatepin("u5/D")].endpoint = 1;
  // A flip-flop input with setup required times 8.5 and hold required times 0.1 at period 10.
  delaylongestgatepinhash[gatepin("u5/D")].rise_RAT = delaylongestgatepinhash[gatepin("u5/D")].fall_RAT = 8.5;
  delayshortestgatepinhash[gatepin("u5/D")].rise_RAT = delayshortestgatepinhash[gatepin("u5/D")].fall_RAT = 0.1;
  for (const auto& p : pulses) compute_gatepin_sensitivity_metrics(gatepin(p.first), 0);
  auto rel = [&](const char* name) { return (*setanalysisinfo)[gatepin(name)].related.at(0); };
  EXPECT_DOUBLE_EQ(rel("u5/D").MPW, 0.5);
  EXPECT_DOUBLE_EQ(rel("u5/D").APW, 0.7);  // the first case's sum
  EXPECT_DOUBLE_EQ(rel("u5/D").BF, 1.0);   // an input
  EXPECT_NEAR((*setanalysisinfo)[gatepin("u5/D")].latchingwindow, 1.6, 1e-12);
  EXPECT_NEAR(rel("u5/D").TWM, (0.5 - 1.6) / 10, 1e-12);
  EXPECT_DOUBLE_EQ(rel("u4/Y").BF, 2.0);
  EXPECT_DOUBLE_EQ(rel("u3/Y").BF, 0.0);   // no pulse at the output
  EXPECT_DOUBLE_EQ(rel("u1/Y").BF, -1.0);  // no input reached
  EXPECT_DOUBLE_EQ(rel("u4/Y").APW, 0.0);  // not an endpoint
  // MPW 2.0 at the same window: TWM 0.04.
  setanalysis_related& d = (*setanalysisinfo)[gatepin("u5/D")].related.at(0);
  d.MPW = 2.0;
  compute_ff_gatepin_timing_window_masking_probability(gatepin("u5/D"), 0, 0);
  EXPECT_NEAR(d.TWM, 0.04, 1e-12);

  // 2 of 4 positive generations with logic 0 at probability 0.5.
  setanalysisinfo_record& u1 = (*setanalysisinfo)[gatepin("u1/Y")];
  u1.totalpositive = 4, u1.successfulpositive = 2;
  compute_SET_generation_probability_for_all_gatepins_and_scenarios(0);
  EXPECT_DOUBLE_EQ(u1.positiveprobability, 0.25);
  EXPECT_DOUBLE_EQ(u1.negativeprobability, 0.0);
}

// Without a hold analysis the window cannot be had: one warning, TWM 0, and no timing run inside.
TEST_F(SetAnalyses, MissingLatchingWindowWarnsOnce) {
  clear_design_and_library();
  ASSERT_EQ(run("load_lib {{" + kFlatLib + "}}").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " + kChain).status, TCL_OK);
  ASSERT_EQ(run("create_clock clk -period 10; set_input_delay 0 a; set_input_delay 0 b; "
                "report_timing -corner 0 -longest -backannotate; create_SET_scenario u0/Y 0 10p 50p 20f")
                .status,
            TCL_OK);
  setanalysismode = 1;
  currentSETscenarioindex = 0;
  init_setanalysisinfo(0);
  setscenarios_record& s = *setscenarios[0];
  allocate_gatepin_timingpoint(gatepin("u5/D"), s.timingpoints, setanalysisinfo.get(), 0);
  (*setanalysisinfo)[gatepin("u5/D")].endpoint = 1;
  (*setanalysisinfo)[gatepin("u5/D")].related[0].MPW = 2.0;
  begin_SET_metrics_run();
  const std::string out = captured([&] {
    compute_ff_gatepin_timing_window_masking_probability(gatepin("u5/D"), 0, 0);
    compute_ff_gatepin_timing_window_masking_probability(gatepin("u5/D"), 0, 0);
  });
  EXPECT_EQ(out.find("WARNING: No setup and hold timing"), out.rfind("WARNING: No setup and hold timing")) << out;
  EXPECT_TRUE(contains(out, "WARNING: No setup and hold timing")) << out;
  EXPECT_DOUBLE_EQ((*setanalysisinfo)[gatepin("u5/D")].related[0].TWM, 0.0);
  EXPECT_FALSE(delayshortestgatepinhash.exists() && delayshortestgatepinhash.state > TABLE_ARRIVALS);
}

}  // namespace
