#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "interconnect_session.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"
#include "timing/interconnect/awe_response.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/waveform_files.h"
#include "timing/library/timing_library.h"
#include "../../test_files.h"

namespace {

class EstimationCommands : public InterconnectSession {
 protected:
  void SetUp() override {
    InterconnectSession::SetUp();
    savedtemp = temp_output_directory();
    choose_temp_output_directory(dir.path + "/");
  }
  void TearDown() override {
    choose_temp_output_directory(savedtemp);
    InterconnectSession::TearDown();
  }
  static spefnet_record* chain() { return rc_chain().net; }
  struct Case {
    std::string command;
    int status;
    std::string message;
  };
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const Result r = run(c.command);
      EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
      EXPECT_TRUE(contains(r.out, c.message)) << c.command << "\n" << r.out;
    }
  }
  ScratchDir dir;
  std::string savedtemp;
};

TEST_F(EstimationCommands, AweReports) {
  check({
      {"report_AWE_spefnet_moments -gatepin inst_0/ZN", TCL_ERROR, "ERROR: Gatepin inst_0/ZN has no RC Net!"},
      {"report_AWE_spefnet_moments inst_0/ZN x", TCL_ERROR, ""},
      {"report_AWE_spefnet_moments x -gatepin", TCL_ERROR, "ERROR: No Gatepin Name Specified!"},
      {"report_AWE_spefnet_moments -gatepin nosuch/Z", TCL_ERROR, "ERROR: Gatepin nosuch/Z NOT Found!"},
  });
  spefnet_record* net = chain();
  check({
      {"report_AWE_spefnet_moments -gatepin inst_0/ZN", TCL_OK,
       "INFO: Gatepin inst_0/ZN:\n--------------------------------------\nSPEF node index: 0 (c17/inst_0/ZN), Moments:\n"
       "M0 = 1 M1 = 0 M2 = 0 M3 = 0 M4 = 0\nSPEF node index: 1 (n1), Moments:\nM0 = 1 M1 = 2e-09 M2 = 5e-18"},
      {"report_AWE_spefnet_poles_and_residues -gatepin inst_0/ZN", TCL_OK,
       "SPEF node index: 1 (n1), Poles and Residues:\nPole 0: 2618033988.7"},
      {"report_AWE_spefnet_moments -gatepin inst_0/ZN -addpincapacitance", TCL_OK, "SPEF node index: 1 (n1), Moments:\nM0 = 1 M1 = 2.00166e-09"},
  });
  EXPECT_EQ(net->levelised, 1);  // levelised by the first report
  // A net the solver cannot fit (no capacitance anywhere: what a zero capacitance unit made):
  // its ERROR line, and the command fails.
  const hashref bare = gatepin("c17/inst_1/ZN");
  allocate_spefnet(RCNET_LONGEST, bare, 0);
  const int d = insert_gatepin_spefnode(RCNET_LONGEST, bare, "c17/inst_1/ZN", 0);
  const int a = insert_gatepin_spefnode(RCNET_LONGEST, bare, "a", 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, bare, d, a, 0, 1.0);
  check({
      {"report_AWE_spefnet_poles_and_residues -gatepin inst_1/ZN", TCL_ERROR,
       "ERROR: GSL Library Reports ERROR \"input domain error\" at LU Solve Step!!!"},
  });
}

TEST_F(EstimationCommands, PiModelDelayAndSlew) {
  // 0.95 V corner: voltages become fractions of it; 2n and 2 are both 2 ns.
  const Result r = run("estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 0.1n 0.95} -corner 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Library Corner VDD = 0.950V")) << r.out;
  const double times[] = {0, 0.1};
  const double values[] = {0, 1};
  double delay = 0, slew = 0;
  compute_pi_model_analytical_delay_slew_multiramp_rise(times, values, 2, delay, slew, 1.0, 0.5);
  char line[128];
  snprintf(line, sizeof line, "INFO: Wire Delay: %g, Wire Slew: %g", delay, slew);
  EXPECT_TRUE(contains(r.out, line)) << r.out;
  EXPECT_TRUE(contains(run("estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 100p 950m} -corner 0").out, line));
  EXPECT_TRUE(
      contains(run("estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 0.1n 0.95} -corner 0 -bisection_only").out,
               "INFO: Wire Delay: "));
  check({
      {"estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 1n} -corner 0", TCL_ERROR,
       "ERROR: Time - Voltage Pairs Incomplete!"},
      {"estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0} -corner 0", TCL_ERROR,
       "ERROR: A Waveform needs at least two Time, Voltage Pairs!"},
      {"estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 1x5 1} -corner 0", TCL_ERROR,
       "ERROR: Tcl Could not Retrieve Point."},
      {"estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 1n 1} -xyce 0 -corner", TCL_ERROR,
       "ERROR: No Corner Specified!\nSyntax: estimate_pi_model_delay_and_slew <cnear>"},
      {"estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 1n 1} -corner x", TCL_ERROR,
       "ERROR: Corner Index Must Be An Integer!"},
      {"estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 1n 1} -corner 1", TCL_ERROR,
       "ERROR: Invalid Corner Number."},
      {"estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 1n 1} -corner -3", TCL_ERROR,
       "ERROR: Invalid Corner Number."},
      {"estimate_pi_model_delay_and_slew 0.5p 1K {0 0 1n 1} -corner 0", TCL_ERROR, ""},
  });
}

// The Xyce run goes through a stand-in of the test suite, found first on the PATH.
TEST_F(EstimationCommands, XyceCrossCheck) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(TALVO_SOURCE_DIR) + "/tests/unit/timing/interconnect/xyce_standin:" + path).c_str(), 1);
  setenv("LD_LIBRARY_PATH", "/somewhere", 1);
  setenv("XYCE_STANDIN_DELAY", "2e-10", 1);
  setenv("XYCE_STANDIN_SLEW", "4e-10", 1);
  const std::string command = "estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0 0.1n 0.95} -xyce -corner 0";
  Result r = run(command);
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "DEBUG: timestep = 0.100ns, totalsimulationtime = 15.000ns")) << r.out;
  EXPECT_TRUE(contains(r.out, "Xyce Wire Delay: 0.2, Xyce Wire Slew: 0.4")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Relative Error:\n")) << r.out;
  const std::string deck = read_file(dir.file("given.deck"));
  EXPECT_TRUE(contains(deck, "*Talvo Toolset Generated Xyce Deck\nVVDD vdd 0 DC 1\nVVSS vss 0 DC 0\n"
                             "Vin in 0 PWL(0n 0 0.1n 1 )\nCnear in 0 5e-13\nCfar out 0 5e-13\nResistance in out  1000\n"))
      << deck;
  EXPECT_TRUE(contains(deck, ".meas tran wiredelay trig v(in)=0.500000 rise=1 targ v(out)=0.500000 rise=1 \n")) << deck;
  EXPECT_TRUE(contains(deck, ".tran 1e-10 1.5e-08\n")) << deck;
  EXPECT_EQ(read_file(dir.file("given.ld_library_path")), "unset\n");
  // A falling input: its measurements are parameters of the crossing times.
  r = run("estimate_pi_model_delay_and_slew 0.5p 1K 0.5p {0 0.95 0.1n 0} -xyce -corner 0");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(read_file(dir.file("given.deck")),
                       ".meas tran hightimepoint when v(out)=0.900000 fall=1 \n"
                       ".meas tran referencetime when v(in)=0.500000 fall=1 \n"
                       ".meas tran wiredelay param 'delaytimepoint - referencetime'\n"
                       ".meas tran wireslew param 'lowtimepoint - hightimepoint'\n"));

  setenv("XYCE_STANDIN_STATUS", "3", 1);
  check({{command, TCL_ERROR, "ERROR: Xyce Simulation Failed with Exit Status 3!"}});
  unsetenv("XYCE_STANDIN_STATUS");
  std::remove(dir.file("xyce.deck.mt0").c_str());
  setenv("XYCE_STANDIN_NOMEASURE", "1", 1);
  check({{command, TCL_ERROR, "ERROR: Xyce Measurements WIREDELAY and WIRESLEW NOT Found in"}});
  unsetenv("XYCE_STANDIN_NOMEASURE");
  setenv("XYCE_STANDIN_DELAY", "0", 1);
  check({{command, TCL_ERROR, "ERROR: Xyce Measurements WIREDELAY and WIRESLEW NOT Found in"}});
  // The simulator gets its words as they are: a directory name that a shell would take apart
  // runs no command.
  setenv("XYCE_STANDIN_DELAY", "2e-10", 1);
  const std::string odd = dir.path + "/a dir;touch pwned;$(touch pwned2)'\"`touch pwned3`/";
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  choose_temp_output_directory(odd);
  r = run(command);
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(file_exists(odd + "given.deck"));
  EXPECT_TRUE(file_exists(odd + "xyce.deck.mt0"));
  for (const char* f : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(file_exists(odd + f)) << f;
    EXPECT_FALSE(file_exists(dir.file(f))) << f;
    EXPECT_FALSE(file_exists(f)) << f;
  }
  choose_temp_output_directory(dir.path + "/");
  setenv("PATH", "/nonexistent", 1);
  check({{command, TCL_ERROR, "ERROR: Cannot Run Xyce:"}});
  setenv("PATH", path.c_str(), 1);
  unsetenv("LD_LIBRARY_PATH");
}

// Names of gatepins and nodes in file names: one file in the output directory, whatever the name.
TEST_F(EstimationCommands, FileNameParts) {
  struct Case {
    const char* name;
    const char* part;
  } cases[] = {
      {"c17/inst_0/ZN", "c17#inst_0#ZN"},  {"net_1:12", "net_1_12"},      {"a[3].b-c_d", "a_3_.b-c_d"},
      {"../../etc/x", "..#..#etc#x"},       {"..", "__"},                  {".", "_"},
      {"a b;$(rm x)`y`", "a_b___rm_x__y_"}, {"\\n\t*?", "_n___"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(file_name_part(c.name), c.part) << c.name;
  // A node named like a path is written beside the others.
  const hashref driver = gatepin("c17/inst_0/ZN");
  allocate_spefnet(RCNET_LONGEST, driver, 0);
  const int d = insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_0/ZN", 0);
  const int n = insert_gatepin_spefnode(RCNET_LONGEST, driver, "../../x y", 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, driver, d, n, 0, 1.0);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, n, 0, 1.0);
  const Result r = run("estimate_spefnet_pwl_output inst_0/ZN {0 0 1 0.95} -corner 0 -end 2 -step 1");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(file_exists(dir.file("spefnode_..#..#x_y.tmp")));
  EXPECT_TRUE(contains(read_file(dir.file("spefnode_..#..#x_y.tmp")), "# Node ../../x y:\n"));
}

TEST_F(EstimationCommands, PiEffectiveCapacitance) {
  check({
      {"estimate_pi_model_effective_capacitance 0.1 0.001 0.2 {0 0 1000 1} -timepoints 400 600", TCL_OK,
       "INFO: Voltage Region: 0.400000 - 0.600000\nINFO: Driver Side Timepoints: 400 - 600\n"
       "INFO: Effective Capacitance: 0.3"},
      {"estimate_pi_model_effective_capacitance 0.1 0.001 0.2 {0 0 1000 1} -voltages 0.4 0.6", TCL_OK,
       "INFO: Driver Side Timepoints: 400 - 600"},
      {"estimate_pi_model_effective_capacitance 0.1 0.001 0.2 {0 0 1000 1} -voltages 0.4 -timepoints", TCL_ERROR,
       "ERROR: Timepoints AND Voltages Specified Simultaneously!"},
      {"estimate_pi_model_effective_capacitance 0.1 0.001 0.2 {0 0 1000 1} -x 0.4 0.6", TCL_ERROR, ""},
      {"estimate_pi_model_effective_capacitance 0.1 0.001 0.2 {0 0 1000} -voltages 0.4 0.6", TCL_ERROR,
       "ERROR: Time - Voltage Pairs Incomplete!"},
  });
}

TEST_F(EstimationCommands, RcNetWaveforms) {
  chain();
  // From -1 ns every 0.5 ns before 2 ns: six samples.
  const Result r = run("estimate_spefnet_pwl_output inst_0/ZN {-1 0 0 0.95} -corner 0 -end 2 -step 0.5");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Corner Vdd = 0.950")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: FWP time start = -1.000ns, time end = 2.000ns, step = 0.500ns")) << r.out;
  EXPECT_TRUE(contains(r.out, "SPEF Node: 2 (c17/inst_2/A2):")) << r.out;
  const std::string input = read_file(dir.file("PWL_INPUT_spefnet_c17#inst_0#ZN.tmp"));
  EXPECT_TRUE(contains(input, "# Node c17/inst_0/ZN:\n")) << input;
  EXPECT_TRUE(contains(input, "-1.000 0.000\n0.000 1.000\n")) << input;
  const std::string u2 = read_file(dir.file("spefnode_c17#inst_2#A2.tmp"));
  EXPECT_TRUE(contains(u2, "# Generated by: Talvo")) << u2;
  EXPECT_TRUE(contains(u2, "-1.000 0.000\n-0.500 0.")) << u2;
  EXPECT_TRUE(contains(u2, "\n1.500 0.")) << u2;
  EXPECT_FALSE(contains(u2, "\n2.000 ")) << u2;
  // The driver node is the waveform itself.
  EXPECT_TRUE(contains(read_file(dir.file("spefnode_c17#inst_0#ZN.tmp")), "1.500 0.950\n"));
  check({
      {"estimate_spefnet_pwl_output inst_0/ZN {0 0 1 0.95} -corner 0 -end 2 -step 0", TCL_ERROR,
       "ERROR: The Time Step must be greater than 0!"},
      {"estimate_spefnet_pwl_output inst_0/ZN {0 0 1 0.95} -corner 0 -end 2 -step -1", TCL_ERROR,
       "ERROR: The Time Step must be greater than 0!"},
      {"estimate_spefnet_pwl_output inst_0/ZN {0 0 1 0.95} -corner 0 -end 0 -step 1", TCL_ERROR,
       "ERROR: The End Time must be later than the first Time Point!"},
      {"estimate_spefnet_pwl_output inst_0/ZN {0 0 1 0.95} -corner 0 -end 2 -longest -x 1", TCL_ERROR, ""},
      {"estimate_spefnet_pwl_output inst_0/ZN {0 0 1} -corner 0 -end 2 -step 1", TCL_ERROR,
       "ERROR: Time, Voltage Pairs are incomplete!"},
      {"estimate_spefnet_pwl_output inst_3/ZN {0 0 1 1} -corner 0 -end 2 -step 1", TCL_ERROR,
       "ERROR: Gatepin inst_3/ZN has no RC Net!"},
      {"estimate_spefnet_pwl_output inst_0/ZN {0 0 1 1} -corner 4 -end 2 -step 1", TCL_ERROR,
       "ERROR: Invalid Corner Number."},
  });
}

TEST_F(EstimationCommands, PiModelWaveforms) {
  const Result r = run("estimate_pi_model_pwl_output -pimodel 0.1p 1K 1p {0 0 0.01 0.95} -corner 0 -end 5 -step 1");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::string name = "0.100000_1.000000_1.000000";
  const std::string out = read_file(dir.file("PWL_OUTPUT_pi_" + name + ".tmp"));
  // One nanosecond time constant: 1 - e^-1 after 1 ns.
  EXPECT_TRUE(contains(out, "# Node " + name + ":")) << out;
  EXPECT_TRUE(contains(out, "\n1.000 0.63")) << out;
  EXPECT_TRUE(file_exists(dir.file("PWL_INPUT_pi_" + name + ".tmp")));
  check({
      {"estimate_pi_model_pwl_output -gatepin inst_0/ZN {0 0 1 0.95} -corner 0 -end 5 -step 1", TCL_ERROR,
       "ERROR: Tcl Could not Retrieve HPWL data."},
      {"estimate_pi_model_pwl_output {0 0 1 0.95} -gatepin inst_0/ZN -corner 0 -end 5 -step 1", TCL_ERROR,
       "ERROR: Parameter -gatepin must be the first parameter!"},
      {"estimate_pi_model_pwl_output -gatepin inst_0/ZN -pimodel 1 1 1 -corner 0 -end 5 -step 1", TCL_ERROR,
       "ERROR: Parameters -gatepin and -pimodel are mutually exclusive!"},
      {"estimate_pi_model_pwl_output -pimodel 0.1p 1K 1p {0 0 1 0.95} -corner 0 -end 5 -step 1 -addpincapacitance",
       TCL_ERROR, "ERROR: Parameter -addpincapacitance is specific to -gatepin!"},
      {"estimate_pi_model_pwl_output -pimodel 0.1p 1K 1p {0 0 1} -corner 0 -end 5 -step 1", TCL_ERROR,
       "ERROR: Time, Voltage Pairs are incomplete or parameters are incorrect!"},
      {"estimate_pi_model_pwl_output -pimodel 0.1p 1K 1p {0 0 1 1} -corner 0 -end 5 -step 0", TCL_ERROR,
       "ERROR: The Time Step must be greater than 0!"},
      {"estimate_pi_model_pwl_output -pimodel 0.1p 1K 1p {3 0 4 1} -corner 0 -end 3 -step 1", TCL_ERROR,
       "ERROR: The End Time must be later than the first Time Point!"},
      {"estimate_pi_model_pwl_output -pimodel 0.1p 1K 1p {0 0 1 1} -corner 2 -end 5 -step 1", TCL_ERROR,
       "ERROR: Invalid Corner Number."},
      {"estimate_pi_model_pwl_output -pimodel 0.1p 1K 1p {0 0 1 1} -end 5 -step 1 -corner", TCL_ERROR,
       "ERROR: No Corner Specified!\nSyntax: estimate_pi_model_pwl_output (-gatepin"},
  });
}

}  // namespace
