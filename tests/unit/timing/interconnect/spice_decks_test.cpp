// SPICE decks, the measurement reader and the cross-checks against the two outside simulators
// (run by the ngspice stand-ins beside this file): decks of real OSU 0.18 um cells run in
// ngspice, the moments and AWE delays of the c7552 nets agree with the simulators, and names
// from the design never reach a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "interconnect_session.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/decks/rc_crosschecks.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/interconnect/decks/spice_decks.h"
#include "timing/interconnect/decks/spice_measurements.h"
#include "timing/library/pce_logic.h"
#include "timing/interconnect/waveform_files.h"
#include "timing/library/lowest_metal.h"
#include "../../test_files.h"

namespace {

const std::string kStandins = TALVO_SOURCE_DIR "/tests/unit/timing/interconnect/simulator_standins";
const std::string kOsu = "/usr/share/qflow/tech/osu018/";

class SpiceDecks : public InterconnectSession {
 protected:
  void SetUp() override {
    InterconnectSession::SetUp();
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The stand-ins answer under the outside simulators' program names, from a folder of links.
    standins_ = dir.path + "/standins";
    ASSERT_EQ(mkdir(standins_.c_str(), 0755), 0);
    ASSERT_EQ(symlink((kStandins + "/transient_standin.py").c_str(), (standins_ + "/Xyce").c_str()), 0);
    ASSERT_EQ(symlink((kStandins + "/moments_standin.py").c_str(), (standins_ + "/spectre").c_str()), 0);
    setenv("PATH", (standins_ + ":" + path_).c_str(), 1);
    savedtemp_ = temp_output_directory();
    choose_temp_output_directory(dir.path + "/");
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    choose_temp_output_directory(savedtemp_);
    InterconnectSession::TearDown();
  }
  void load_c7552(int step) {
    currentflowstep = step;
    const Result v = run("load_verilog " + kTauData + "c7552.v");
    const Result p = run("load_spef " + kTauData + "c7552_three_nets.spef");
    ASSERT_EQ(v.status, TCL_OK) << v.out;
    ASSERT_EQ(p.status, TCL_OK) << p.out;
  }
  // The OSU library and LEF, and a netlist, in `step`; the session's library is put back by
  // restore_library.
  void load_osu(const std::string& verilog, int step) {
    currentflowstep = step;
    const Result r = run("clear_design_data -lef; clear_lib_data; load_lef " + kOsu + "osu018_stdcells.lef; load_lib {{" TALVO_SOURCE_DIR
                         "/tests/data/ccs/osu018_ccs.lib}}; load_verilog " + verilog);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  void restore_library(int step) {
    clear_verilog_designdata(step);
    currentflowstep = 0;
    ASSERT_EQ(run("clear_lib_data; load_lib {{" + kTauData + "c17_Late.lib}}").status, TCL_OK);
  }
  std::string path_, savedtemp_, standins_;
  ScratchDir dir;
};

TEST_F(SpiceDecks, CrossChecksAgainstTheStandIns) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  ASSERT_NO_FATAL_FAILURE(load_c7552(1));
  for (const char* driver : {"c7552/inst_646/ZN", "c7552/inst_724/ZN", "c7552/inst_1008/ZN"}) {
    const Result x = run(std::string("estimate_detailed_RC_model_delay_and_slew ") + driver +
                         " -rise_slew 50p -xyce -corner 0");
    ASSERT_EQ(x.status, TCL_OK) << x.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(x.out, m, std::regex(R"(INFO: Delay Error \(Average\): ([-0-9.e+]+)%)"))) << x.out;
    EXPECT_LT(std::stod(m[1]), 2.0) << driver;
    const Result f = run(std::string("estimate_detailed_RC_model_delay_and_slew ") + driver +
                         " -fall_slew 80p -xyce -corner 0");
    ASSERT_EQ(f.status, TCL_OK) << f.out;
    ASSERT_TRUE(std::regex_search(f.out, m, std::regex(R"(INFO: Delay Error \(Average\): ([-0-9.e+]+)%)"))) << f.out;
    // The lags are femtoseconds on a 0.1 ns edge: the transient's default tolerances resolve a
    // falling edge's to about 3% (2.7% on inst_1008/ZN, every receiver alike).
    EXPECT_LT(std::stod(m[1]), 5.0) << driver;
    const Result s = run(std::string("compare_spef_node_moments_against_spectre -gatepin ") + driver + " -moments 3");
    ASSERT_EQ(s.status, TCL_OK) << s.out;
    ASSERT_TRUE(std::regex_search(s.out, m, std::regex(R"(Largest Relative Moment Difference: ([-0-9.e+]+))")));
    EXPECT_LT(std::stod(m[1]), 1e-6) << driver;
  }
  // A simulator that writes nothing is an error, not an infinite error.
  write_file(dir.file("Xyce"), "#!/bin/sh\nexit 0\n");
  chmod(dir.file("Xyce").c_str(), 0755);
  setenv("PATH", (dir.path + ":" + standins_ + ":" + path_).c_str(), 1);
  const Result none = run("estimate_detailed_RC_model_delay_and_slew c7552/inst_646/ZN -rise_slew 50p -xyce -corner 0");
  EXPECT_EQ(none.status, TCL_ERROR);
  EXPECT_NE(none.out.find("_Vuruzavuvudar_generated_deck.sp.mt0 does not exist."), std::string::npos) << none.out;
  EXPECT_EQ(none.out.find("inf"), std::string::npos) << none.out;
  struct Case {
    std::string command, error;
  } cases[] = {
      {"estimate_detailed_RC_model_delay_and_slew c7552/inst_646/ZN -rise_slew 50p -xyce -spef_node x -corner 0",
       "ERROR: -spef_node and -xyce parameters are mutually exclusive"},
      {"estimate_detailed_RC_model_delay_and_slew c7552/inst_646/ZN -rise_slew 50p -xyce -corner 7",
       "ERROR: Invalid Corner Number."},
      {"estimate_detailed_RC_model_delay_and_slew c7552/inst_646/A1 -rise_slew 50p -xyce -corner 0",
       "ERROR: Gatepin c7552/inst_646/A1 does NOT contain any SPEF Annotated Parasitics!"},
      {"compare_spef_node_moments_against_spectre -gatepin c7552/inst_646/A1 -moments 3",
       "ERROR: Gatepin c7552/inst_646/A1 has no RC Net!"},
      {"compare_spef_node_moments_against_spectre -gatepin c7552/inst_646/ZN -moments x",
       "ERROR: Number of Moments Must Be an Integer from 1 to 16!"},
      {"compare_spef_node_moments_against_spectre -gatepin nosuch -moments 3",
       "ERROR: Gatepin nosuch not found in netlist!"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << c.command << "\n" << r.out;
  }
  clear_verilog_designdata(1);
  currentflowstep = 0;
}

// Names from the design become file name parts of the safe alphabet; the deck's node names keep
// their characters but never reach a shell (the simulators get argument vectors).
TEST_F(SpiceDecks, NamesNeverReachAShell) {
  EXPECT_EQ(file_name_part("top/u1;rm -rf $HOME \"x\"'y'"), "top#u1_rm_-rf__HOME__x__y_");
  EXPECT_EQ(moment_deck_node_name("top/u1/A:2"), "u1_A_2");
  EXPECT_EQ(moment_measurement_name("top/u1/A:2"), "u1:A#2");
  EXPECT_EQ(transient_deck_node_name("top/u1/A:2"), "u1_A_2");
  EXPECT_EQ(transient_deck_node_name("top/dout|3"), "dout[3");
}

TEST_F(SpiceDecks, MeasurementNumbersAndLines) {
  struct Number {
    const char* text;
    double value;
  } numbers[] = {{"10p", 1e-11}, {"2k", 2000}, {"3K", 3}, {"5", 5}, {"1.5n", 1.5e-9}};
  for (const Number& n : numbers) EXPECT_DOUBLE_EQ(convert_spice_values_to_double(n.text), n.value) << n.text;
  ASSERT_EQ(run("load_spef " + kTauData + "c17.spef").status, TCL_OK);
  // A timing table for the report; measured slews land in the nodes' records.
  ASSERT_EQ(run("compute_delay -longest -corner 0").status, TCL_OK);
  spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_0/ZN"), 0);
  ASSERT_NE(net, nullptr);
  levelise_spefnet(*net, net->drivernode);
  write_file(dir.file("m.txt"),
             "header\n.tran 1p 3n\ndriver:inst_0:zn:rise_slew = 2.5e-11\nreceiver:inst_2:a2:fall_delay = 1e-11\n"
             "node:net_1:1:fall_slew = 4e-11\nrise_time = 1\ndriver:inst_9:zn:rise_slew = 1e-11\nnothing = 3\n");
  const Result r = run("load_spice_measurements " + dir.file("m.txt"));
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("WARNING: Line 6. Invalid Measurement Type! Valid Types: delay | slew"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WARNING: Line 7. Gatepin c17/inst_9/zn NOT Found!"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WARNING: Line 8. Measurement Direction NOT Found!"), std::string::npos) << r.out;
  const nodeceffinfo_record* d = net->ceffinfo(net->drivernode);
  ASSERT_TRUE(d && d->measured_slews());
  EXPECT_DOUBLE_EQ(d->measured_slews()[0], 0.025);
  const nodeceffinfo_record* n1 = net->ceffinfo(net->find_node("net_1:1"));
  ASSERT_TRUE(n1 && n1->measured_slews());
  EXPECT_DOUBLE_EQ(n1->measured_slews()[1], 0.04);
  EXPECT_NE(r.out.find("Gatepin c17/inst_0/ZN:"), std::string::npos);
  // A net whose nodes have no measurements.
  EXPECT_NE(r.out.find("Average Rise Slew Error -100.000, Average Fall Slew Error -100.000"), std::string::npos);
  const Result missing = run("load_spice_measurements " + dir.file("none.txt"));
  EXPECT_EQ(missing.status, TCL_ERROR);
  EXPECT_NE(missing.out.find("ERROR: File " + dir.file("none.txt") + " does NOT Exist!"), std::string::npos);
  // A file of which no line could be used is a failure, after each line's warning.
  write_file(dir.file("none_read.txt"), ".tran 1p 3n\nrise_time = 1\ndriver:inst_9:zn:rise_slew = 1e-11\n");
  const Result none = run("load_spice_measurements " + dir.file("none_read.txt"));
  EXPECT_EQ(none.status, TCL_ERROR) << none.out;
  EXPECT_NE(none.out.find("WARNING: Line 2. Invalid Measurement Type!"), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("ERROR: No SPICE Measurement read from " + dir.file("none_read.txt")), std::string::npos)
      << none.out;
}

// Before a timing run there are no slews to compare the measurements with: an error at once.
TEST_F(SpiceDecks, MeasurementsBeforeATimingRunAreRefused) {
  clear_timing_designdata(0);  // the design is shared with the tests before
  write_file(dir.file("m.txt"), ".tran 1p 3n\ndriver:inst_0:zn:rise_slew = 2.5e-11\n");
  const Result r = run("load_spice_measurements " + dir.file("m.txt"));
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_NE(r.out.find("ERROR: Worst Case Delay Data Not Found."), std::string::npos) << r.out;
}

// The decks of the EPFL adder in OSU 0.18 um cells: the module deck lists every instance with
// its subcircuit ports, runs in ngspice, and the refusals leave no deck.
TEST_F(SpiceDecks, ModuleAndGatepinDecksOfOsuCells) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  ASSERT_NO_FATAL_FAILURE(load_osu(TALVO_SOURCE_DIR "/examples/adder_osu018.v", 3));
  const std::string sub = kOsu + "osu018_stdcells.sp";
  const Result m = run("save_module_spice_deck -setupsubcircuit {" + sub + "} -output " + dir.file("adder.sp") +
                       " -powernet vdd -groundnet gnd");
  ASSERT_EQ(m.status, TCL_OK) << m.out;
  const std::string deck = read_file(dir.file("adder.sp"));
  EXPECT_EQ(std::count(deck.begin(), deck.end(), '\n') > 700, true);
  EXPECT_NE(deck.find(".subckt adder vdd gnd"), std::string::npos);
  EXPECT_NE(deck.find(".ends"), std::string::npos);
  // A gatepin deck around a NOR2 driver (its side input at 0 lets the edge pass) runs in ngspice
  // and measures the driver's delays; the stimuli follow the arcs (and inversions) of the timed
  // worst paths.
  const Result t = run("set_input_delay 0 [all_inputs]; compute_delay -longest -corner 0");
  ASSERT_EQ(t.status, TCL_OK) << t.out;
  const Result g = run("save_gatepin_spice_deck adder/_0585_/Y -setupsubcircuit {" + sub + "} -include {" +
                       TALVO_SOURCE_DIR "/tests/data/ccs/mos018.mod} -output " + dir.file("gp.sp") +
                       " -powernet vdd -groundnet gnd -VDD 1.8");
  ASSERT_EQ(g.status, TCL_OK) << g.out;
  std::string gp = read_file(dir.file("gp.sp"));
  EXPECT_NE(gp.find("DRIVER:_0585_:Y:RISE_DELAY"), std::string::npos) << gp;
  // The copies' other input is held where the edge passes, not left floating.
  EXPECT_TRUE(std::regex_search(gp, std::regex(R"(\nVside__0585_:\w+_RISE _0585_:\w+_RISE 0 0\.000000\n)"))) << gp;
  EXPECT_TRUE(std::regex_search(gp, std::regex(R"(\nVside__0585_:\w+_FALL _0585_:\w+_FALL 0 0\.000000\n)"))) << gp;
  write_file(dir.file(".spiceinit"), "set no_auto_gnd\n");
  // The receivers' outputs drive nothing: a path to ground for them.
  write_file(dir.file("gp.cir"), gp.substr(0, gp.find('\n') + 1) + ".option rshunt=1e12\n" + gp.substr(gp.find('\n') + 1) + ".end\n");
  program_options options;
  options.workdir = dir.path;
  options.output = dir.file("gp.out");
  run_program({"ngspice", "-b", "gp.cir"}, options);
  const std::string out = read_file(dir.file("gp.out"));
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(driver:_0585_:y:rise_delay\s*=\s*[0-9])"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(driver:_0585_:y:fall_delay\s*=\s*[0-9])"))) << out;
  // Refusals: no subcircuit file, no -VDD, a header word that is no pin.
  write_file(dir.file("w.sp"), ".SUBCKT INVX1 A Y vdd gnd W=1u\n.ends\n");
  struct Case {
    std::string command, error;
  } cases[] = {
      {"save_module_spice_deck -setupsubcircuit {" + dir.file("nosuch.sp") + "} -output " + dir.file("x.sp") +
           " -powernet vdd -groundnet gnd",
       "ERROR: File " + dir.file("nosuch.sp") + " NOT Found!."},
      {"save_gatepin_spice_deck adder/_0585_/Y -setupsubcircuit {" + sub + "} -output " + dir.file("x.sp") +
           " -powernet vdd -groundnet gnd -include {x} -spectre",
       "ERROR: VDD NOT Specified!"},
      {"save_module_spice_deck -setupsubcircuit {" + dir.file("w.sp") + "} -output " + dir.file("x.sp") +
           " -powernet vdd -groundnet gnd",
       "ERROR: Cannot Find Library Pin W=1u of Component INVX1!"},
      {"save_module_spice_deck -setupsubcircuit {" + dir.file("w.sp") + "} -output " + dir.file("x.sp") +
           " -powernet vdd -groundnet gnd",
       "ERROR: SPICE Deck " + dir.file("x.sp") + " is Incomplete"},
      {"save_module_spice_deck -setupsubcircuit {" + sub + "} -output " + dir.file("nodir/x.sp") +
           " -powernet vdd -groundnet gnd",
       "ERROR: Can NOT Create File " + dir.file("nodir/x.sp")},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << c.command << "\n" << r.out;
  }
  EXPECT_FALSE(file_exists(dir.file("x.sp")));
  restore_library(3);
}

// The input values decks tie cells' inputs to, from the output's cover (literal 0 in the low
// bits). With a switching literal: side values that let its edge through, 0 wherever 0 passes;
// without: a vector that holds the output at the level asked.
TEST(SpiceTiedInputs, FromTheCover) {
  auto cube = [](std::initializer_list<int> fields) {
    uint32_t c = 0;
    int i = 0;
    for (int f : fields) c |= uint32_t(f) << (2 * i++);
    return c;
  };
  const std::vector<uint32_t> nand2 = {cube({pce0, pcedc}), cube({pcedc, pce0})};  // !A + !B
  const std::vector<uint32_t> nor2 = {cube({pce0, pce0})};
  const std::vector<uint32_t> xor2 = {cube({pce1, pce0}), cube({pce0, pce1})};
  const std::vector<uint32_t> aoi21 = {cube({pce0, pcedc, pce0}), cube({pcedc, pce0, pce0})};  // !((A B) + C)
  const std::vector<uint32_t> buf_a = {cube({pce1, pcedc})};  // A alone, B unused
  struct Case {
    const char* what;
    const std::vector<uint32_t>* cover;
    int inputs, level, switching;
    bool found;
    std::vector<int> values;
  } cases[] = {
      {"NAND2 A switching: B at 1", &nand2, 2, 0, 0, true, {0, 1}},
      {"NAND2 B switching: A at 1", &nand2, 2, 0, 1, true, {1, 0}},
      {"NOR2 A switching: B at 0", &nor2, 2, 0, 0, true, {0, 0}},
      {"XOR2 B switching: A at 0 passes", &xor2, 2, 0, 1, true, {0, 0}},
      {"AOI21 A switching: B 1, C 0", &aoi21, 3, 0, 0, true, {0, 1, 0}},
      {"AOI21 C switching: A B not both 1", &aoi21, 3, 0, 2, true, {0, 0, 0}},
      {"an input the output ignores", &buf_a, 2, 0, 1, false, {0, 0}},
      {"switching literal out of range", &nand2, 2, 0, 2, false, {0, 0}},
      {"NAND2 held at 1: first cube, free literal 0", &nand2, 2, 1, -1, true, {0, 0}},
      {"NAND2 held at 0: both inputs 1", &nand2, 2, 0, -1, true, {1, 1}},
      {"NOR2 held at 1", &nor2, 2, 1, -1, true, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int> values;
    EXPECT_EQ(spice_tied_input_values(*c.cover, c.inputs, c.level, c.switching, values), c.found) << c.what;
    EXPECT_EQ(values, c.values) << c.what;
  }
  // A constant-1 output cannot be held at 0.
  std::vector<int> values;
  EXPECT_FALSE(spice_tied_input_values({cube({pcedc, pcedc})}, 2, 0, -1, values));
}

// Bounding-box wires in the module deck, for drivers without an RC net: the driver and its
// receivers are named apart and a lumped R and C (or a pi model) joins them, the output port's
// load hangs at the far end, and a net of no length stays a plain node.
TEST_F(SpiceDecks, ModuleDeckDrawsBoundingBoxWires) {
  const std::string fixture = TALVO_SOURCE_DIR "/tests/data/osu/five_cells/";
  ASSERT_NO_FATAL_FAILURE(load_osu(fixture + "five_cells.v", 3));
  ASSERT_EQ(run("set_input_delay 0 [all_inputs]; compute_delay -longest -corner 0").status, TCL_OK);
  // The lengths placement would give.
  for (auto [pin, hpwl] : {std::make_pair("u1/Y", 0.0), std::make_pair("u2/Y", 20.0), std::make_pair("u3/Y", 15.0),
                           std::make_pair("u4/Y", 0.0), std::make_pair("u5/Y", 0.0)})
  {
    hashref g;
    ASSERT_EQ(get_gatepinhash_indices((std::string("five_cells/") + pin).c_str(), g, 3), 1) << pin;
    delaylongestgatepinhash.write_loads(g).net_hpwl = hpwl;
  }
  const std::string deckcmd = "save_module_spice_deck -setupsubcircuit {" + kOsu + "osu018_stdcells.sp} -output " +
                              dir.file("w.sp") + " -powernet vdd -groundnet gnd -includewires";
  const Result lumped = run("set_timing_RC_mode lumpedRC; " + deckcmd);
  ASSERT_EQ(lumped.status, TCL_OK) << lumped.out;
  EXPECT_NE(lumped.out.find("INFO: Including also wire model in the output SPICE deck."), std::string::npos);
  EXPECT_NE(lumped.out.find("DEBUG: HPWL for specified net (five_cells/u1/Y) is 0"), std::string::npos) << lumped.out;
  ASSERT_NE(lowestmetalh, 0u);
  const double r = get_net_BB_resistance(lowestmetalh, lowestmetald, 20.0) * 1e-3;
  const double c = get_net_BB_capacitance(lowestmetalh, lowestmetald, 20.0);
  ASSERT_GT(r, 0.0);
  ASSERT_GT(c, 0.0);
  std::string deck = read_file(dir.file("w.sp"));
  for (const std::string& line :
       {std::string("\tXu2 u1:Y u2:Y_R_Lumped vdd gnd INVX1\n"), std::string("\tXu3 u2:Y_C_Lumped u3:Y_R_Lumped vdd gnd INVX1\n"),
        formatted_text("\tRu2:Y_R_Lumped u2:Y_R_Lumped u2:Y_C_Lumped %.10fK\n", r),
        formatted_text("\tCu2:Y_C_Lumped u2:Y_C_Lumped 0 %.10fp\n", c), std::string("\tCy1 u3:Y_C_Lumped 0 "),
        std::string("\tXu4 vdd y2 gnd u2:Y_C_Lumped b NAND2X1\n")})
    EXPECT_NE(deck.find(line), std::string::npos) << line << deck;
  const Result pi = run("set_timing_RC_mode pimodelRC; " + deckcmd);
  ASSERT_EQ(pi.status, TCL_OK) << pi.out;
  const pi_model m = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, 20.0);
  deck = read_file(dir.file("w.sp"));
  for (const std::string& line :
       {std::string("\tXu3 u2:Y_Cfar u3:Y_Cnear vdd gnd INVX1\n"),
        formatted_text("\tRu2:Y_Cnear u2:Y_Cnear u2:Y_Cfar %.10fK\n", m.r),
        formatted_text("\tCu2:Y_Cnear u2:Y_Cnear 0 %.10fp\n", m.cnear),
        formatted_text("\tCu2:Y_Cfar u2:Y_Cfar 0 %.10fp\n", m.cfar), std::string("\tCy1 u3:Y_Cfar 0 ")})
    EXPECT_NE(deck.find(line), std::string::npos) << line << deck;
  // With SPEF wires, a net without parasitics has nothing to draw: one node, driver included.
  ASSERT_EQ(run("set_timing_RC_mode detailedRC; " + deckcmd).status, TCL_OK);
  deck = read_file(dir.file("w.sp"));
  EXPECT_NE(deck.find("\tXu2 u1:Y u2:Y vdd gnd INVX1\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find("\tXu3 u2:Y "), std::string::npos) << deck;
  // Without the switch the nets are plain nodes and the ports name them.
  ASSERT_EQ(run("set_timing_RC_mode lumpedRC; " + deckcmd.substr(0, deckcmd.size() - 14)).status, TCL_OK);
  deck = read_file(dir.file("w.sp"));
  EXPECT_NE(deck.find("\tXu3 u2:Y y1 vdd gnd INVX1\n"), std::string::npos) << deck;
  EXPECT_EQ(deck.find("Lumped"), std::string::npos) << deck;
  restore_library(3);
}

// Gatepin decks of up to 30 NOR2X1 and OR2X1 drivers of the adder: ngspice's driver delays, 1 ps
// steps over 3 ns, agree within 5% with the analyser's cell delays at the same input slew and load
// (the library was characterised with the same transistor model, ramps of slew / 0.6 and side
// inputs held at their passing value). The deck holds each copy's side input where the edge
// passes (0 for these cells); left floating it followed the switching internal nodes through the
// gate capacitances (an OR2X1 fall took 2.4 times as long). The receivers are whole cells whose
// gate charge in the level-1 model is not the pin capacitance the library states (gate area
// times Cox plus overlap), which made the deck 8% to 13% fast, so here they give way to the
// capacitance the analyser used.
TEST_F(SpiceDecks, DriverDelaysOfNorAndOrCellsAgreeWithTheAnalyser) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  ASSERT_NO_FATAL_FAILURE(load_osu(TALVO_SOURCE_DIR "/examples/adder_osu018.v", 3));
  const Result t = run("set_input_delay 0 [all_inputs]; compute_delay -longest -corner 0; "
                       "set_spice_simulation_parameters -timestep 1e-12 -totalduration 3e-9");
  ASSERT_EQ(t.status, TCL_OK) << t.out;
  write_file(dir.file(".spiceinit"), "set no_auto_gnd\n");
  const TimingTable& table = delaylongestgatepinhash;
  std::vector<hashref> drivers;
  design[3].components.for_each([&](hashref, const auto& slot) {
    const std::string cell = get_libcell_name(slot.rec.libcell.bucket, slot.rec.libcell.slot);
    if (drivers.size() >= 30 || (cell != "NOR2X1" && cell != "OR2X1")) return;
    const libcell_record* rec = get_libcell(slot.rec.libcell.bucket, slot.rec.libcell.slot);
    for (size_t p = 0; p < rec->pins.size(); ++p) {
      const hashref g = slot.rec.pingatepin(int(p));
      if (rec->pins[p].direction != LIBPIN_OUTPUT || g.bucket == 0) continue;
      const delaygatepinhash_record& r = table[g];
      const hashref pr = r.previous_rise_gatepin, pf = r.previous_fall_gatepin;
      // Inputs driven by cells: the ports' ideal edges would give a ramp of no length.
      // Unloaded drivers (top-level outputs without set_load) too: below the library's smallest
      // load the analyser extrapolates the tables linearly, which no cell follows to 0 pF.
      if (pr.bucket != 0 && pf.bucket != 0 && table[pr].rise_transition > 0 && table[pf].fall_transition > 0 &&
          table.loads(g).rise_load > 0 && table.loads(g).fall_load > 0)
        drivers.push_back(g);
    }
  });
  ASSERT_GE(drivers.size(), 20u);  // the adder has 20 whose inputs are driven by cells and outputs loaded
  const std::string sub = kOsu + "osu018_stdcells.sp";
  double worst = 0;
  for (hashref g : drivers) {
    const std::string name = design[3].gatepins.name(g);
    const Result d = run("save_gatepin_spice_deck " + name + " -setupsubcircuit {" + sub + "} -include {" +
                         TALVO_SOURCE_DIR "/tests/data/ccs/mos018.mod} -output " + dir.file("d.sp") +
                         " -powernet vdd -groundnet gnd -VDD 1.8");
    ASSERT_EQ(d.status, TCL_OK) << d.out;
    const delaygatepinhash_record& r = table[g];
    const std::string inst = name.substr(name.find('/') + 1, name.rfind('/') - name.find('/') - 1);
    std::istringstream lines(read_file(dir.file("d.sp")));
    std::string cir;
    int sides = 0;
    bool receivers = false;
    for (std::string line; std::getline(lines, line);) {
      if (line == "* Receivers") receivers = true;
      if (receivers && line.rfind("\tX", 0) == 0) continue;
      if (line.rfind("\t.MEAS", 0) == 0) receivers = false;
      // Both copies' side inputs are held at 0, the value that lets a NOR2 or OR2 edge through.
      if (line.rfind("Vside_" + inst + ":", 0) == 0) {
        EXPECT_EQ(line.substr(line.size() - 9), " 0.000000") << line;
        ++sides;
      }
      cir += line + "\n";
      if (cir.find('\n') == cir.size() - 1) cir += ".option rshunt=1e12\n";
    }
    EXPECT_EQ(sides, 2) << name;
    cir += formatted_text("Cload_rise %s:Y_RISE 0 %.10gp\nCload_fall %s:Y_FALL 0 %.10gp\n.end\n", inst.c_str(),
                                  table.loads(g).rise_load, inst.c_str(), table.loads(g).fall_load);
    write_file(dir.file("d.cir"), cir);
    program_options options;
    options.workdir = dir.path;
    options.output = dir.file("d.out");
    run_program({"ngspice", "-b", "d.cir"}, options);
    const std::string out = read_file(dir.file("d.out"));
    std::smatch rm, fm;
    ASSERT_TRUE(std::regex_search(out, rm, std::regex(R"(driver:\S+:rise_delay\s*=\s*([-+0-9.eE]+))"))) << name << out;
    ASSERT_TRUE(std::regex_search(out, fm, std::regex(R"(driver:\S+:fall_delay\s*=\s*([-+0-9.eE]+))"))) << name << out;
    const delaygatepinhash_record& pr = table[hashref(r.previous_rise_gatepin)];
    const delaygatepinhash_record& pf = table[hashref(r.previous_fall_gatepin)];
    const double sta_rise = r.rise_arrival - (r.rise_from_fall ? pr.fall_arrival : pr.rise_arrival);
    const double sta_fall = r.fall_arrival - (r.fall_from_rise ? pf.rise_arrival : pf.fall_arrival);
    const double spice_rise = std::stod(rm[1]) * 1e9, spice_fall = std::stod(fm[1]) * 1e9;
    EXPECT_NEAR(spice_rise, sta_rise, 0.05 * sta_rise) << name;
    EXPECT_NEAR(spice_fall, sta_fall, 0.05 * sta_fall) << name;
    worst = std::max({worst, std::fabs(spice_rise - sta_rise) / sta_rise, std::fabs(spice_fall - sta_fall) / sta_fall});
  }
  RecordProperty("worst_relative_difference", std::to_string(worst));
  restore_library(3);
}

// Five OSU cells whose middle inverter drives a branching wire of a hand-written SPEF: the
// gatepin deck of that driver runs in ngspice, and its measured slews, read back by
// load_spice_measurements, are compared with the analyser's at the driver and at every node of
// the wire (internal nodes and receivers alike). The wire's 300 to 1,600 ohms are not small
// beside an INVX1, so the near end first moves with the near capacitance and then waits for the
// far capacitors: the simulated 10-90% slew at the driver (0.159 ns rise, 0.109 ns fall) is
// longer than even the lumped one (with the whole net lumped, 67.4 fF, ngspice and the
// library's tables give 0.134 and 0.096 ns). The driver's own slew, from the effective
// capacitances of its two voltage regions, is about 21% short of the simulated one, and that
// is the driver model: one capacitance per region gives a ramp shorter than the lumped one.
// The nodes are timed on the driver's whole waveform into its pi, whose tail stretches past the
// upper threshold while the far capacitance charges: every node is within 10% of ngspice
// (3% to 8.5%; a straight ramp at the driver's slew left them 29% to 32% short). The receivers'
// slews the report compares are those the propagation wrote.
TEST_F(SpiceDecks, MeasuredSlewsOfAHandWrittenWireFollowTheDriversError) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  const std::string fixture = TALVO_SOURCE_DIR "/tests/data/osu/five_cells/";
  ASSERT_NO_FATAL_FAILURE(load_osu(fixture + "five_cells.v", 3));
  const Result t = run("load_spef " + fixture + "five_cells.spef; set_timing_RC_mode detailedRC; "
                       "set_input_delay 0 [all_inputs]; set_input_transition 0.1 -max [all_inputs]; "
                       "set_load 0.01 -max -pin_load [all_outputs]; compute_delay -longest -corner 0; "
                       "set_spice_simulation_parameters -timestep 1e-12 -totalduration 3e-9");
  ASSERT_EQ(t.status, TCL_OK) << t.out;
  const Result d = run("save_gatepin_spice_deck five_cells/u2/Y -setupsubcircuit {" + kOsu +
                       "osu018_stdcells.sp} -include {" TALVO_SOURCE_DIR "/tests/data/ccs/mos018.mod} -output " +
                       dir.file("u2.sp") + " -powernet vdd -groundnet gnd -VDD 1.8");
  ASSERT_EQ(d.status, TCL_OK) << d.out;
  const std::string deck = read_file(dir.file("u2.sp"));
  write_file(dir.file(".spiceinit"), "set no_auto_gnd\n");
  // The receivers' outputs drive nothing: a path to ground for them.
  write_file(dir.file("u2.cir"),
             deck.substr(0, deck.find('\n') + 1) + ".option rshunt=1e12\n" + deck.substr(deck.find('\n') + 1) + ".end\n");
  program_options options;
  options.workdir = dir.path;
  options.output = dir.file("u2.out");
  run_program({"ngspice", "-b", "u2.cir"}, options);
  // The measurement lines after a line naming the transient, as the reader expects them.
  std::string measured = "* tran\n";
  std::istringstream out(read_file(dir.file("u2.out")));
  const std::regex measure(R"(((driver|node|receiver):\S+_slew)\s*=\s*([-+0-9.eE]+))");
  for (std::string line; std::getline(out, line);) {
    std::smatch m;
    if (std::regex_search(line, m, measure)) measured += m[1].str() + " = " + m[3].str() + "\n";
  }
  write_file(dir.file("u2.meas"), measured);
  const Result r = run("load_spice_measurements " + dir.file("u2.meas"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  const std::regex node(R"(Node (\S+), Rise Slew Error: ([-0-9.]+)%, Fall Slew Error: ([-0-9.]+)%)");
  std::map<std::string, std::pair<double, double>> errors;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), node); it != std::sregex_iterator(); ++it)
    errors[(*it)[1]] = {std::stod((*it)[2]), std::stod((*it)[3])};
  // The driver, three internal nodes and three receivers.
  ASSERT_EQ(errors.size(), 7u) << r.out << measured;
  ASSERT_TRUE(errors.count("five_cells/u2/Y")) << r.out;
  const auto [driverrise, driverfall] = errors["five_cells/u2/Y"];
  // The driver's slew: short of the simulated one, by less than 40%.
  EXPECT_GT(driverrise, 0.0);
  EXPECT_GT(driverfall, 0.0);
  EXPECT_LT(driverrise, 40.0);
  EXPECT_LT(driverfall, 40.0);
  // The wire, driven by the driver's waveform into its pi: every other node within 10%.
  for (const auto& [name, e] : errors) {
    if (name == "five_cells/u2/Y") continue;
    EXPECT_LT(e.first, 10.0) << name;
    EXPECT_LT(e.second, 10.0) << name;
  }
  // A receiver's error is that of the slew the propagation gave it.
  auto lower = [](std::string t) {
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  std::map<std::string, double> simulated;
  const std::regex receiver(R"(receiver:(\w+):(\w+):(rise|fall)_slew = (\S+))");
  for (auto it = std::sregex_iterator(measured.begin(), measured.end(), receiver); it != std::sregex_iterator(); ++it)
    simulated[lower((*it)[1].str() + "/" + (*it)[2].str()) + (*it)[3].str()] = std::stod((*it)[4]) * 1e9;
  for (const char* pin : {"u3/A", "u4/A", "u5/A"}) {
    hashref g;
    ASSERT_EQ(get_gatepinhash_indices_case_insensitive((std::string("five_cells/") + pin).c_str(), g, 3), 1) << pin;
    const delaygatepinhash_record& rec = delaylongestgatepinhash[g];
    const std::string key = lower(pin);
    ASSERT_TRUE(simulated.count(key + "rise") && simulated.count(key + "fall")) << measured;
    const double m[2] = {simulated[key + "rise"], simulated[key + "fall"]};
    const auto [rise, fall] = errors[std::string("five_cells/") + pin];
    EXPECT_NEAR(rise, 100.0 * std::fabs(rec.rise_transition - m[0]) / m[0], 0.002) << pin;
    EXPECT_NEAR(fall, 100.0 * std::fabs(rec.fall_transition - m[1]) / m[1], 0.002) << pin;
  }
  restore_library(3);
}

// The module deck of the adder with a testbench of a = 0xFFFF, b = 0 and b[0] rising (0.1 ns
// slew): the carry ripples through f[0] to f[16], and ngspice's 50% delays are compared with
// the analyser's arrivals under the same constants (the outputs carry 10 fF in both, so that no
// load lies below the library's tables; one edge per output: f[0] to f[15] fall, f[16] rises).
// The deck is faithful, the cell model is not exact, and the figures say where:
// - f[0] is one XOR2X1 from b[0], 46 ps against 77 ps. The library holds one non-unate
//   table per pin, characterised with the other input at the first value that lets the pin
//   switch (A = 0, so B falling makes Y fall), and the analyser reads it for either edge. The
//   cell alone in ngspice, 0.1 ns edge, 10 fF: A = 0 and B falling 77.0 ps, the analyser's;
//   A = 1 and B rising, the edge this testbench sensitises, 46.4 ps, the deck's. The test
//   repeats that measurement.
// - f[1] to f[16], the ripple, are 11% to 17% early (f[4] 294 against 340 ps, f[10] 777 against
//   905 ps, f[16] 1281 against 1456 ps; f[1] 109 against 95 ps is 15% late). Node by node along
//   the carry chain the AOI21X1 stages agree within 5% (89 against 92 ps, 111 against 113 ps)
//   and the OAI21X1 stages (B falling, Y rising) are 35% to 40% early (67 against 105 ps). An
//   OAI21X1 alone, driven by a ramp of the analysed slew into a capacitor of the analysed load
//   (41.1 fF), takes the library's 105 ps; into its real receivers (an AOI21X1 B pin and an
//   XNOR2X1 A pin, 13.7 + 27.4 fF in the library) 86 to 95 ps: the receivers' gate charge lies
//   below the pin capacitances the library states, and the faster edges that follow compound
//   it down the chain.
// So the test checks the first output's cause and bounds the ripple's lead.
TEST_F(SpiceDecks, ModuleDeckOfTheAdderAgainstTheAnalysersArrivals) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  ASSERT_NO_FATAL_FAILURE(load_osu(TALVO_SOURCE_DIR "/examples/adder_osu018.v", 3));
  std::string ones, zeros;
  for (int k = 0; k < 128; ++k) (k < 16 ? ones : zeros) += "{adder/\\a[" + std::to_string(k) + "]} ";
  for (int k = 1; k < 128; ++k) zeros += "{adder/\\b[" + std::to_string(k) + "]} ";
  const Result t = run("set_case_analysis 1 {" + ones + "}; set_case_analysis 0 {" + zeros +
                       "}; set_input_delay 0 [all_inputs]; set_input_transition 0.1 -rise -max {{adder/\\b[0]}}; "
                       "set_load 0.01 -max -pin_load [all_outputs]; "
                       "compute_delay -longest -corner 0");
  ASSERT_EQ(t.status, TCL_OK) << t.out;
  const std::string sub = kOsu + "osu018_stdcells.sp";
  const Result d = run("save_module_spice_deck -setupsubcircuit {" + sub + "} -output " + dir.file("m.sp") +
                       " -powernet vdd -groundnet gnd");
  ASSERT_EQ(d.status, TCL_OK) << d.out;
  write_file(dir.file(".spiceinit"), "set no_auto_gnd\n");
  const std::string deck = read_file(dir.file("m.sp"));
  const size_t at = deck.find(".subckt ");
  ASSERT_NE(at, std::string::npos);
  std::istringstream header(deck.substr(at, deck.find('\n', at) - at));
  std::vector<std::string> ports;
  for (std::string w; header >> w;) ports.push_back(w);
  std::string tb = "* adder testbench\n.option rshunt=1e12\n.include \"" + sub + "\"\n.include \"" TALVO_SOURCE_DIR
                   "/tests/data/ccs/mos018.mod\"\n.include \"m.sp\"\nVvdd vdd 0 1.8\nVgnd gnd 0 0\nXdut vdd gnd";
  std::string sources, measures, b0;
  std::map<int, std::string> f;
  const std::regex bit(R"(\\?([abf])\[(\d+)\])");
  for (size_t i = 4; i < ports.size(); ++i) {
    const std::string n = "n" + std::to_string(i);
    tb += " " + n;
    std::smatch m;
    if (!std::regex_match(ports[i], m, bit)) continue;
    const int k = std::stoi(m[2]);
    if (m[1] == "f") f[k] = n;
    else if (m[1] == "b" && k == 0) b0 = n, sources += "Vb0 " + n + " 0 PWL(0 0 0.5n 0 " + std::to_string(0.5 + 0.1 / 0.6) + "n 1.8)\n";
    else sources += "V" + n + " " + n + " 0 " + (m[1] == "a" && k < 16 ? "1.8" : "0") + "\n";
  }
  tb += " adder\n" + sources;
  for (int k = 0; k <= 16; ++k)
    tb += ".meas tran f" + std::to_string(k) + " trig v(" + b0 + ") val=0.9 rise=1 targ v(" + f[k] + ") val=0.9 cross=1\n";
  write_file(dir.file("tb.cir"), tb + ".tran 1p 2.5n\n.end\n");
  program_options options;
  options.workdir = dir.path;
  options.output = dir.file("tb.out");
  run_program({"ngspice", "-b", "tb.cir"}, options);
  const std::string out = read_file(dir.file("tb.out"));
  const TimingTable& table = delaylongestgatepinhash;
  double xor_sta = 0;
  for (int k = 0; k <= 16; ++k) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("\\bf" + std::to_string(k) + R"(\s*=\s*([-+0-9.eE]+))"))) << out;
    const double spice = std::stod(m[1]) * 1e9;
    hashref g;
    ASSERT_EQ(get_gatepinhash_indices(("adder/\\f[" + std::to_string(k) + "]").c_str(), g, 3), 1) << k;
    // 0xFFFF + 1 = 0x10000: f[0] to f[15] fall, f[16] rises; the arrival of that edge.
    const double sta = k == 16 ? table[g].rise_arrival : table[g].fall_arrival;
    if (k == 0) {
      xor_sta = sta;
      EXPECT_NEAR(spice, 0.6 * sta, 0.06 * sta) << "f[0]";
    } else {
      EXPECT_GT(spice, 0.8 * sta) << "f[" << k << "]";
      EXPECT_LT(spice, 1.2 * sta) << "f[" << k << "]";
    }
  }
  // f[0]'s cell alone: under the side value the library was characterised with, the analyser's
  // delay; under the one the testbench sets, the deck's.
  std::string cell = "* XOR2X1 B arcs under both side values\n.option rshunt=1e12\n.include \"" + sub +
                     "\"\n.include \"" TALVO_SOURCE_DIR "/tests/data/ccs/mos018.mod\"\nVvdd vdd 0 1.8\nVgnd gnd 0 0\n"
                     "Va0 a0 0 0\nVa1 a1 0 1.8\nVbf bf 0 PWL(0 1.8 0.5n 1.8 " + std::to_string(0.5 + 0.1 / 0.6) + "n 0)\n"
                     "Vbr br 0 PWL(0 0 0.5n 0 " + std::to_string(0.5 + 0.1 / 0.6) + "n 1.8)\n"
                     "X0 y0 vdd bf a0 gnd XOR2X1\nX1 y1 vdd br a1 gnd XOR2X1\nC0 y0 0 0.01p\nC1 y1 0 0.01p\n"
                     ".meas tran characterised trig v(bf) val=0.9 fall=1 targ v(y0) val=0.9 fall=1\n"
                     ".meas tran sensitised trig v(br) val=0.9 rise=1 targ v(y1) val=0.9 fall=1\n.tran 1p 2n\n.end\n";
  write_file(dir.file("xor.cir"), cell);
  options.output = dir.file("xor.out");
  run_program({"ngspice", "-b", "xor.cir"}, options);
  const std::string xor_out = read_file(dir.file("xor.out"));
  std::smatch characterised, sensitised, f0;
  ASSERT_TRUE(std::regex_search(xor_out, characterised, std::regex(R"(characterised\s*=\s*([-+0-9.eE]+))"))) << xor_out;
  ASSERT_TRUE(std::regex_search(xor_out, sensitised, std::regex(R"(sensitised\s*=\s*([-+0-9.eE]+))"))) << xor_out;
  EXPECT_NEAR(std::stod(characterised[1]) * 1e9, xor_sta, 0.05 * xor_sta);
  ASSERT_TRUE(std::regex_search(out, f0, std::regex(R"(\bf0\s*=\s*([-+0-9.eE]+))")));
  EXPECT_NEAR(std::stod(sensitised[1]), std::stod(f0[1]), 0.05 * std::stod(f0[1]));
  restore_library(3);
}

}  // namespace
