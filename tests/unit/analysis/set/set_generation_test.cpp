// SET glitch generation against ngspice on the same circuit (the net, the receiver pin
// capacitances, the driver's equivalent resistance and the double-exponential strike as a B
// source, backward Euler at 0.1 ps): the stored waveform and the edges extracted from it, on
// the TAU 2015 c17 with its SPEF and on the OSU c17 with the CCS library's resistance; and what
// generation leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../../timing/interconnect/interconnect_session.h"
#include "analysis/set/set_generation.h"
#include "analysis/set/set_scenarios.h"
#include "shell/shell_commands.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/simulation/driver_resistance.h"
#include "timing/interconnect/simulation/net_sources.h"
#include "timing/interconnect/simulation/probe_edges.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/library/timing_library.h"
#include "../../test_files.h"

namespace {

std::vector<std::pair<double, double>> read_pairs(const std::string& text) {
  std::vector<std::pair<double, double>> out;
  std::istringstream in(text);
  for (double t, v; in >> t >> v;) out.push_back({t, v});
  return out;
}

double interpolate(const std::vector<std::pair<double, double>>& w, double t) {
  if (t <= w.front().first) return w.front().second;
  for (size_t i = 1; i < w.size(); ++i)
    if (w[i].first >= t) {
      const double t0 = w[i - 1].first, t1 = w[i].first;
      if (t1 == t0) return w[i].second;
      return w[i - 1].second + (w[i].second - w[i - 1].second) * (t - t0) / (t1 - t0);
    }
  return w.back().second;
}

class SetGeneration : public InterconnectSession {
 protected:
  void TearDown() override {
    clear_SET_scenarios();
    std::vector<std::unique_ptr<particleprofiles_record>>().swap(particleprofiles);
    spiceprobes.clear();
    InterconnectSession::TearDown();
  }
  // The generation's circuit in ngspice (the net, the receivers' pin capacitances, R in ohms to
  // ground and the strike of scenario s as a B source, backward Euler at 0.1 ps): the stored
  // waveform within 0.5 mV and the stored edges within 0.2 ps of the same extraction.
  void expect_equals_ngspice(const spefnet_record& net, double R, int step, int index) {
    const setscenarios_record& s = *setscenarios[size_t(index)];
    const particleprofiles_record& p = *s.profile;
    const double vdd = operatingconditions[0]->voltage;
    std::ostringstream deck;
    deck.precision(15);
    auto node = [&](int i) { return i < 0 ? std::string("0") : "n" + std::to_string(i); };
    deck << "* SET generation check\n.options method=gear maxord=1\n";
    for (int k = 0; k < net.rescount(); ++k)
      deck << "R" << k << " " << node(net.resistors[size_t(k)].nodeA) << " " << node(net.resistors[size_t(k)].nodeB)
           << " " << net.resistors[size_t(k)].value * 1e3 << "\n";
    for (int i = 0; i < net.nodecount(); ++i) {
      const double c =
          const_cast<spefnet_record&>(net).node_capacitance(i) + pin_capacitance(net.nodes[size_t(i)], step);
      if (c > 0) deck << "C" << i << " " << node(i) << " 0 " << c * 1e-12 << "\n";
    }
    deck << "Req " << node(net.drivernode) << " 0 " << R << "\n";
    deck << "BSET 0 " << node(net.drivernode) << " I=time > " << p.tdelay << " ? (" << p.q << "/(" << p.tau2 << "-"
         << p.tau1 << ")) * (exp(-(time-" << p.tdelay << ")/" << p.tau2 << ")-exp(-(time-" << p.tdelay << ")/"
         << p.tau1 << ")) : 0\n";
    deck << ".control\ntran 1e-13 1e-9 0 1e-13\nlinearize\nwrdata " << dir.file("spice.txt") << " v("
         << node(net.drivernode) << ")\nquit\n.endc\n.end\n";
    write_file(dir.file("deck.cir"), deck.str());
    program_options options;
    options.workdir = dir.path;
    options.output = dir.file("ngspice.out");
    run_program({"ngspice", "-b", "deck.cir"}, options);
    const auto spice = read_pairs(read_file(dir.file("spice.txt")));
    ASSERT_GT(spice.size(), 1000u) << read_file(dir.file("ngspice.out"));
    auto mine = read_pairs(read_file(dir.path + "/SET_" + std::to_string(index) + ".gnuplot"));
    ASSERT_GT(mine.size(), 100u);
    double worst = 0;
    for (const auto& q : spice)
      if (q.first >= 1e-13 && q.first <= mine.back().first)
        worst = std::max(worst, std::fabs(interpolate(mine, q.first) - q.second));
    EXPECT_LT(worst, 0.5e-3);

    // The stored edges are those the same extraction finds on ngspice's waveform.
    spiceprobes_record probe;
    probe.time.push_back(0.0);
    probe.value.push_back(0.0);
    probe.max = probe.min = 0.0;
    for (const auto& q : spice) {
      if (q.first <= 0) continue;
      probe.time.push_back(q.first);
      probe.value.push_back(q.second);
      probe.max = std::max(probe.max, q.second);
      probe.min = std::min(probe.min, q.second);
    }
    ASSERT_TRUE(get_spice_probe_edge_slews_and_arrivals(&probe, slewlowerthresholdpctrise, outputthresholdpctrise,
                                                        slewupperthresholdpctrise, vdd, 0.5 * vdd));
    EXPECT_NEAR(s.risearrival, probe.risearrivals[0], 0.2e-12);
    EXPECT_NEAR(s.fallarrival, probe.fallarrivals[0], 0.2e-12);
    EXPECT_NEAR(s.riseslew, probe.riseslews[0], 0.2e-12);
    EXPECT_NEAR(s.fallslew, probe.fallslews[0], 0.2e-12);
  }
  ScratchDir dir;
};

TEST_F(SetGeneration, PositiveStrikeEqualsNgspice) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  run("clear_spef_data");
  Result r = run("read_spef -longest " + kTauData + "c17.spef; set_timing_RC_mode detailedRC; "
                 "report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  r = run("create_SET_scenario inst_4/ZN 20p 10p 50p 20f; generate_SET_scenario_glitch -scenario 0 -corner 0 "
          "-req 2 -save_pwl " + dir.path + " -save_waveform " + dir.path);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: SET Generation for Scenario 0, Driver pin c17/inst_4/ZN")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Generation pulse saved to PWL in " + dir.path + "/SET_0.pwl")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Generation pulse saved to gnuplot in " + dir.path + "/SET_0.gnuplot")) << r.out;
  const setscenarios_record& s = *setscenarios[0];
  ASSERT_EQ(s.state, SET_POST_GENERATION);
  const double vdd = operatingconditions[0]->voltage;
  ASSERT_LT(s.wavemax, vdd);  // the clamp stays off
  const std::string pwl = read_file(dir.path + "/SET_0.pwl");
  EXPECT_EQ(pwl.rfind("PWL(0 0 ", 0), 0u) << pwl;
  EXPECT_EQ(pwl.substr(pwl.size() - 4), " 0)\n") << pwl;

  // The same circuit for ngspice.
  const hashref driver = gatepin("inst_4/ZN");
  const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, 0);
  ASSERT_NE(net, nullptr);
  const delaygatepinhash_record& t = delaylongestgatepinhash[driver];
  double load = delaylongestgatepinhash.loads(driver).fall_load != 0 ? delaylongestgatepinhash.loads(driver).fall_load
                                                                     : delaylongestgatepinhash.loads(driver).total_load;
  for (const spefcapacitor_record& c : net->capacitors) load += c.value;
  const double R = t.fall_transition * 1e-9 / (2.2 * load * 1e-12);
  expect_equals_ngspice(*net, R, 0, 0);
}

// The OSU c17 timed from the CCS library, the driver's resistance from its output current
// vectors (-req 1): a driver without parasitics gets its star net, and the generation on it
// equals ngspice on the same circuit. The resistance is that of a conducting NAND2X1 pull-down
// (a few kOhm; reading the end swing with the wrong sign made it hundreds).
class SetGenerationOsu : public SetGeneration {
 protected:
  static void SetUpTestSuite() {
    clear_design_and_library();
    Tcl_Interp* interp = Tcl_CreateInterp();
    tclregistercommands(interp);
    const std::string load = "load_lef /usr/share/qflow/tech/osu018/osu018_stdcells.lef; load_lib {{" TALVO_SOURCE_DIR
                             "/tests/data/ccs/osu018_ccs.lib}}; load_verilog " TALVO_SOURCE_DIR
                             "/tests/data/set/c17_osu018.v";
    int status = TCL_OK;
    const std::string out = captured([&] { status = Tcl_Eval(interp, load.c_str()); });
    Tcl_DeleteInterp(interp);
    ASSERT_EQ(status, TCL_OK) << out;
  }
};

TEST_F(SetGenerationOsu, LibraryResistanceEqualsNgspice) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  Result r = run("foreach p {N1 N2 N3 N6 N7} { set_input_delay 0 $p }; report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  r = run("create_SET_scenario U3/Y 20p 10p 50p 150f; generate_SET_scenario_glitch -scenario 0 -corner 0 -req 1 "
          "-save_waveform " + dir.path);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Req computation mode set to lib interpolation")) << r.out;
  EXPECT_FALSE(contains(r.out, "Replaced by 1Ohm")) << r.out;
  const setscenarios_record& s = *setscenarios[0];
  ASSERT_EQ(s.state, SET_POST_GENERATION) << r.out;
  ASSERT_LT(s.wavemax, operatingconditions[0]->voltage);  // the clamp stays off
  ASSERT_FALSE(artificialspefnets.empty());
  const spefnet_record& net = *artificialspefnets.back();
  const hashref driver = gatepin("c17/U3/Y");
  hashref libcell;
  const int pin = get_gatepin_libindices(driver, libcell, 0);
  const driver_load_record& t = delaylongestgatepinhash.loads(driver);
  const double load = t.fall_load != 0 ? t.fall_load : t.total_load;
  const double R = get_cell_equivalent_pulldown_resistance(libcell.bucket, libcell.slot, 0, pin, 0, nullptr, load);
  EXPECT_GT(R, 0.5);
  EXPECT_LT(R, 5.0);
  expect_equals_ngspice(net, R * 1e3, 0, 0);
}

// Strikes against the transistors: the deck Talvo writes for the scenario, run by ngspice on the
// cell netlists, measured at every receiver of the struck net (U1/Y drives U5/A; U2/Y U3/B and
// U4/A; U3/Y U5/B and U6/A). Small charges (10, 20, 50 fC) form no pulse at any receiver in
// either; 100 fC on U1/Y, which drives the node just past half the supply, gives widths within
// 25 %. With the driver resistance read at the vector's last sample (2-3x the transistor's)
// Talvo's width there was 56 % short. (Larger strikes drive the real node past VDD, where the
// transistor saturates and a linear resistance holds it too firmly: widths run short there.)
TEST_F(SetGenerationOsu, StrikeWidthsEqualTransistorLevel) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  const std::string cells = "/usr/share/qflow/tech/osu018/osu018_stdcells.sp";
  if (access(cells.c_str(), R_OK) != 0) GTEST_SKIP() << "no OSU 0.18 transistor netlists";
  Result r = run("foreach p {N1 N2 N3 N6 N7} { set_input_delay 0 $p }; report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const struct {
    const char* driver;
    const char* charge;
    size_t receivers;
    bool pulse;
  } cases[] = {{"U1/Y", "10f", 1, false}, {"U1/Y", "20f", 1, false}, {"U1/Y", "50f", 1, false},
               {"U1/Y", "100f", 1, true}, {"U2/Y", "10f", 2, false}, {"U2/Y", "20f", 2, false},
               {"U2/Y", "50f", 2, false}, {"U3/Y", "10f", 2, false}, {"U3/Y", "20f", 2, false},
               {"U3/Y", "50f", 2, false}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.driver) + " " + c.charge;
    run("clear_SET_info");
    const std::string deck = dir.file(std::string("strike") + c.charge + ".sp");
    r = run(std::string("create_SET_scenario ") + c.driver + " 0 10p 50p " + c.charge +
            "; generate_SET_scenario_glitch -scenario 0 -corner 0 -req 1; save_SET_scenario_spice_deck 0 "
            "-setupsubcircuit {" + cells + "} -output " + deck + " -powernet vdd -groundnet gnd -VDD 1.8 -include {" +
            TALVO_SOURCE_DIR "/tests/data/ccs/mos018.mod}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    ASSERT_EQ(setscenarios[0]->receivers.size(), c.receivers) << what;
    // ngspice takes neither "trig V(x)=v" nor parameters measured on other measures, and its
    // "gnd" must not be ground.
    std::istringstream in(read_file(deck));
    std::string kept;
    for (std::string line; std::getline(in, line);)
      if (!contains(line, "trig") && !contains(line, "param=") && !contains(line, "FULL_SWING")) kept += line + "\n";
    write_file(dir.file("deck.sp"), kept);
    write_file(dir.file(".spiceinit"), "set no_auto_gnd\n");
    program_options options;
    options.workdir = dir.path;
    options.output = dir.file("ngspice.out");
    run_program({"ngspice", "-b", "deck.sp"}, options);
    const std::string log = read_file(dir.file("ngspice.out"));
    auto value = [&](const std::string& name) {
      const size_t at = log.find(name + "   =");
      return at == std::string::npos ? std::nan("") : std::strtod(log.c_str() + log.find('=', at) + 1, nullptr);
    };
    for (const set_receiver_pulse& mine : setscenarios[0]->receivers) {
      // "c17/U5/A" is measured as "u5:a".
      std::string label = design[0].gatepins.name(mine.gatepin).substr(4);
      std::replace(label.begin(), label.end(), '/', ':');
      std::transform(label.begin(), label.end(), label.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
      ASSERT_TRUE(contains(log, label + ":rise_arrival")) << what << " " << label << "\n" << log;
      const double rise = value(label + ":rise_arrival"), fall = value(label + ":fall_arrival");
      if (!c.pulse) {
        EXPECT_TRUE(mine.risearrivals.empty() && mine.fallarrivals.empty()) << what << " " << label;
        EXPECT_TRUE(std::isnan(rise) && std::isnan(fall)) << what << " " << label << "\n" << log;
        continue;
      }
      ASSERT_FALSE(std::isnan(rise) || std::isnan(fall)) << log;
      ASSERT_EQ(mine.risearrivals.size(), 1u);
      ASSERT_EQ(mine.fallarrivals.size(), 1u);
      const double width = fall - rise, talvo = mine.fallarrivals[0] - mine.risearrivals[0];  // s
      EXPECT_NEAR(talvo, width, 0.25 * width) << what;
    }
  }
}

// The early exit stops a run once the pulse has passed every node; the edges it leaves must be
// those of the whole run (to a femtosecond: a later overshoot of the rest level moves the
// thresholds of a partial swing in the last bits). A recovering pulse stopped a hair below the upper slew threshold had
// no rise edge and came out with a negative slew.
TEST_F(SetGenerationOsu, EarlyExitKeepsTheEdgesOfTheWholeRun) {
  Result r = run("foreach p {N1 N2 N3 N6 N7} { set_input_delay 0 $p }; report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const int earlyexit = SETgenerationearlyexit;
  int pulses = 0;
  for (const char* driver : {"U1/Y", "U2/Y", "U3/Y", "U4/Y"})
    for (int fc = -300; fc <= 300; fc += 13) {
      run("clear_SET_info");
      r = run(std::string("create_SET_scenario ") + driver + " 0 10p 50p " + std::to_string(fc) + "f");
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      std::vector<set_receiver_pulse> pulse[2];
      for (int exit : {1, 0}) {
        SETgenerationearlyexit = exit;
        r = run("generate_SET_scenario_glitch -scenario 0 -corner 0 -req 2");
        SETgenerationearlyexit = earlyexit;
        ASSERT_EQ(r.status, TCL_OK) << r.out;
        pulse[exit] = setscenarios[0]->receivers;
      }
      const std::string what = std::string(driver) + " " + std::to_string(fc) + " fC";
      ASSERT_EQ(pulse[0].size(), pulse[1].size()) << what;
      for (size_t k = 0; k < pulse[0].size(); ++k) {
        const set_receiver_pulse &whole = pulse[0][k], &cut = pulse[1][k];
        ASSERT_EQ(whole.risearrivals.size(), cut.risearrivals.size()) << what;
        ASSERT_EQ(whole.fallarrivals.size(), cut.fallarrivals.size()) << what;
        for (size_t e = 0; e < whole.risearrivals.size(); ++e) {
          ++pulses;
          EXPECT_NEAR(cut.risearrivals[e], whole.risearrivals[e], 1e-15) << what;
          EXPECT_NEAR(cut.riseslews[e], whole.riseslews[e], 1e-15) << what;
          EXPECT_GT(cut.riseslews[e], 0.0) << what;
        }
        for (size_t e = 0; e < whole.fallarrivals.size(); ++e) {
          EXPECT_NEAR(cut.fallarrivals[e], whole.fallarrivals[e], 1e-15) << what;
          EXPECT_NEAR(cut.fallslews[e], whole.fallslews[e], 1e-15) << what;
          EXPECT_GT(cut.fallslews[e], 0.0) << what;
        }
      }
    }
  EXPECT_GT(pulses, 50);
}

// No charge: no pulse, and the net holds exactly what it held before.
TEST_F(SetGeneration, NoChargeNoPulseAndTheNetKeepsItsShape) {
  run("clear_spef_data");
  Result r = run("read_spef -longest " + kTauData + "c17.spef; set_timing_RC_mode detailedRC; "
                 "report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const hashref driver = gatepin("inst_4/ZN");
  const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, 0);
  ASSERT_NE(net, nullptr);
  const size_t nodes = net->nodes.size(), res = net->resistors.size(), caps = net->capacitors.size(),
               supplies = net->supplies.size(), conditions = net->initialconditions.size();
  r = run("create_SET_scenario inst_4/ZN 0 10p 50p 0; generate_SET_scenario_glitch -scenario 0 -corner 0 -req 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: No SET pulse generated at the output of the gate c17/inst_4/ZN")) << r.out;
  EXPECT_EQ(setscenarios[0]->state, SET_NO_PULSE_GENERATED);
  EXPECT_EQ(setscenarios[0]->risearrival, 0.0);
  r = run("report_SET_scenario_state -scenario 0");
  EXPECT_TRUE(contains(r.out, "INFO: SET scenario 0 is on NO PULSE GENERATED state")) << r.out;
  net = get_gatepin_spefnet(RCNET_LONGEST, driver, 0);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->nodes.size(), nodes);
  EXPECT_EQ(net->resistors.size(), res);
  EXPECT_EQ(net->capacitors.size(), caps);
  EXPECT_EQ(net->supplies.size(), supplies);
  EXPECT_EQ(net->initialconditions.size(), conditions);
  // A negative strike, then a positive one on the same driver: the second starts from 0 V.
  r = run("create_SET_scenario inst_4/ZN 0 10p 50p -20f; create_SET_scenario inst_4/ZN 0 10p 50p 20f; "
          "generate_SET_scenario_glitch -all -corner 0 -req 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(setscenarios[1]->state, SET_POST_GENERATION);
  EXPECT_EQ(setscenarios[2]->state, SET_POST_GENERATION);
  EXPECT_GT(setscenarios[2]->fallarrival, setscenarios[2]->risearrival);
  EXPECT_GE(setscenarios[2]->wavemin, 0.0);
  EXPECT_EQ(get_gatepin_spefnet(RCNET_LONGEST, driver, 0)->initialconditions.size(), conditions);
}

// A driver without parasitics gets a star net for the generation, kept out of the timing table.
TEST_F(SetGeneration, DriverWithoutParasiticsGetsAnArtificialNet) {
  Result r = run("report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const hashref driver = gatepin("inst_1/ZN");
  ASSERT_EQ(get_gatepin_spefnet(RCNET_LONGEST, driver, 0), nullptr);
  const size_t before = artificialspefnets.size();
  r = run("create_SET_scenario inst_1/ZN 0 10p 50p 2f; generate_SET_scenario_glitch -scenario 0 -corner 0 -req 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(get_gatepin_spefnet(RCNET_LONGEST, driver, 0), nullptr);
  EXPECT_EQ(artificialspefnets.size(), before + 1);
  ASSERT_FALSE(setscenarios[0]->receivers.empty());
  // Its probes went with it; the scenario keeps the receivers' pulses.
  for (const set_receiver_pulse& p : setscenarios[0]->receivers) EXPECT_EQ(p.probe, -1);
  r = run("list_SET_scenario 0");
  EXPECT_TRUE(contains(r.out, "\tSPICE Probes:\n\t\tNode: ")) << r.out;
  run("clear_SET_info");
  EXPECT_TRUE(artificialspefnets.empty());
}

}  // namespace
