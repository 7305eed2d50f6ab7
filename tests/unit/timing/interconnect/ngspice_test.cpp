// Wire delays and slews of the AWE and pi models against an ngspice transient of the same
// circuit: within 2% at the 50% point (and for the 10-90% slew). Skipped without ngspice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "interconnect_session.h"
#include "io/verilog_reader.h"
#include "shell/shell_commands.h"
#include "timing/delay/nldm_delay.h"
#include "timing/interconnect/awe.h"
#include "timing/interconnect/awe_response.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/spef_reader.h"
#include "timing/library/timing_library.h"
#include "../../test_files.h"

namespace {

// Runs `deck` as <name>.cir in `dir` and returns the measures of the lines "<key> = <value>"
// whose key matches `key`; what ngspice printed is in <name>.out.
std::map<std::string, double> ngspice_measures(const ScratchDir& dir, const std::string& name, const std::string& deck,
                                               const std::regex& key) {
  write_file(dir.file(name + ".cir"), deck);
  program_options options;
  options.workdir = dir.path;
  options.output = dir.file(name + ".out");
  EXPECT_EQ(run_program({"ngspice", "-b", name + ".cir"}, options), 0);
  std::map<std::string, double> m;
  std::istringstream in(read_file(dir.file(name + ".out")));
  for (std::string l; std::getline(in, l);) {
    std::smatch s;
    if (std::regex_search(l, s, key)) m[s[1]] = std::strtod(s[2].str().c_str(), nullptr);
  }
  return m;
}

struct Crossings {
  double delay = 0, slew = 0;  // ns
};

// Runs a deck whose circuit drives node "in" with a ramp and measures the output nodes.
std::vector<Crossings> simulate(const ScratchDir& dir, const std::string& circuit, const std::vector<std::string>& outs,
                                bool rising, double ramp, double stop) {
  const char* edge = rising ? "rise=1" : "fall=1";
  std::ostringstream deck;
  deck.precision(12);
  deck << "* wire timing\n"
       << "Vin in 0 PWL(0 " << (rising ? 0 : 1) << " " << ramp << " " << (rising ? 1 : 0) << ")\n"
       << circuit << ".options reltol=1e-7 abstol=1e-20 vntol=1e-9 chgtol=1e-30\n"
       << ".tran " << stop / 4000 << " " << stop << " 0 " << stop / 4000 << "\n"
       << ".meas tran tin when v(in)=0.5 " << edge << "\n";
  for (size_t k = 0; k < outs.size(); ++k)
    deck << ".meas tran tlow" << k << " when v(" << outs[k] << ")=0.1 " << edge << "\n"
         << ".meas tran tmid" << k << " when v(" << outs[k] << ")=0.5 " << edge << "\n"
         << ".meas tran thigh" << k << " when v(" << outs[k] << ")=0.9 " << edge << "\n";
  deck << ".end\n";
  static const std::regex line(R"(^(\w+)\s*=\s*([-+0-9.eE]+))");
  std::map<std::string, double> m = ngspice_measures(dir, "deck", deck.str(), line);
  std::vector<Crossings> result(outs.size());
  for (size_t k = 0; k < outs.size(); ++k) {
    const std::string i = std::to_string(k);
    EXPECT_EQ(m.count("tmid" + i), 1u) << read_file(dir.file("deck.out"));
    result[k].delay = (m["tmid" + i] - m["tin"]) * 1e9;
    result[k].slew = std::fabs(m["thigh" + i] - m["tlow" + i]) * 1e9;
  }
  return result;
}

// The net as a circuit: its driver node is "in", every other node "n<index>".
std::string net_circuit(const spefnet_record& net) {
  auto node = [&](int i) { return i < 0 ? std::string("0") : i == net.drivernode ? "in" : "n" + std::to_string(i); };
  std::ostringstream o;
  o.precision(12);
  for (int k = 0; k < net.rescount(); ++k)
    o << "R" << k << " " << node(net.resistors[size_t(k)].nodeA) << " " << node(net.resistors[size_t(k)].nodeB) << " "
      << net.resistors[size_t(k)].value * 1e3 << "\n";
  for (int k = 0; k < net.capcount(); ++k)
    if (net.capacitors[size_t(k)].nodeA != net.drivernode)
      o << "C" << k << " " << node(net.capacitors[size_t(k)].nodeA) << " 0 " << net.capacitors[size_t(k)].value * 1e-12
        << "\n";
  return o.str();
}

void expect_within(double model, double spice, double tolerance, const std::string& what) {
  EXPECT_NEAR(model, spice, tolerance * std::fabs(spice))
      << what << ": model " << model << " ns, ngspice " << spice << " ns";
}

class AgainstNgspice : public InterconnectSession {
 protected:
  void SetUp() override {
    if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
    InterconnectSession::SetUp();
  }
  // AWE at nodes of a net, both edges, against one transient of the whole net per edge. The
  // delay is held to 2%; a two-pole model's slew to `slewtolerance`.
  void compare_awe(hashref driver, int step, const std::vector<int>& nodes, double ramp, double stop,
                   double slewtolerance, const std::string& what) {
    spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, step);
    ASSERT_NE(net, nullptr);
    std::vector<std::string> outs;
    for (int node : nodes) outs.push_back("n" + std::to_string(node));
    for (int rising = 1; rising >= 0; --rising) {
      const std::vector<Crossings> spice = simulate(dir, net_circuit(*net), outs, rising, ramp, stop);
      for (size_t k = 0; k < nodes.size(); ++k) {
        const double times[] = {0, ramp * 1e9};
        const double values[] = {double(1 - rising), double(rising)};
        double delay = 0, slew = 0;
        ASSERT_TRUE(compute_awe_model_analytical_delay_slew_multiramp(driver, 0, nodes[k], times, 1.0, values, 2,
                                                                      rising, delay, slew, 0, step, 1));
        const std::string label = what + " at " + net->nodename(nodes[k]) + (rising ? " rise" : " fall");
        expect_within(delay, spice[k].delay, 0.02, label + " delay");
        expect_within(slew, spice[k].slew, slewtolerance, label + " slew");
      }
    }
  }
  // The pi model's far end, both edges, against a transient of the pi circuit.
  void compare_pi(const pi_model& pi, double ramp, const std::string& what) {
    std::ostringstream circuit;
    circuit.precision(12);
    circuit << "Cnear in 0 " << pi.cnear << "p\nR in out " << pi.r << "k\nCfar out 0 " << pi.cfar << "p\n";
    const double tau = pi_model_time_constant(pi.r, pi.cfar);
    for (int rising = 1; rising >= 0; --rising) {
      const double times[] = {0, ramp};
      const double values[] = {double(1 - rising), double(rising)};
      double delay = 0, slew = 0;
      ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp(times, values, 2, rising, delay, slew, 1.0, pi.r,
                                                                   pi.cfar, 1));
      const Crossings spice = simulate(dir, circuit.str(), {"out"}, rising, ramp * 1e-9, ramp * 1e-9 + 12 * tau)[0];
      std::ostringstream label;
      label << what << " " << pi.r << "k " << pi.cfar << "p" << (rising ? " rise" : " fall");
      expect_within(delay, spice.delay, 0.02, label.str() + " delay");
      expect_within(slew, spice.slew, 0.02, label.str() + " slew");
    }
  }
  // The three real nets of c7552 (10 to 46 nodes) the comparisons use, read into `step`.
  static constexpr const char* kC7552Drivers[] = {"c7552/inst_646/ZN", "c7552/inst_724/ZN", "c7552/inst_1008/ZN"};
  void load_c7552_three_nets(int step) {
    const int saved = currentflowstep;
    currentflowstep = step;
    const Result netlist = run("load_verilog " + kTauData + "c7552.v");
    const Result r = run("load_spef " + kTauData + "c7552_three_nets.spef");
    currentflowstep = saved;
    ASSERT_EQ(netlist.status, TCL_OK) << netlist.out;
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  void find_driver_net(const char* name, int step, hashref& driver, spefnet_record*& net) {
    ASSERT_EQ(get_gatepinhash_indices(name, driver, step), 1) << name;
    net = get_gatepin_spefnet(RCNET_LONGEST, driver, step);
    ASSERT_NE(net, nullptr) << name;
  }
  ScratchDir dir;
};

// The pi model a driver sees of an RC tree, from the first three moments of its driving-point
// admittance: y1 = sum C, y2 = sum C m1, y3 = sum C m2 over the nodes; Cfar = y2^2 / y3,
// R = y3^2 / y2^3, Cnear = y1 - Cfar (pF, kOhm).
pi_model reduced_pi(hashref driver, int step) {
  spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, step);
  perform_spefnet_tree_link_analysis(driver, step);
  spefnet_moments m;
  EXPECT_EQ(calculate_spefnet_moments(driver, m, 3, step, 0, 0), 1);
  long double y1 = 0, y2 = 0, y3 = 0;
  for (int i = 0; i < net->nodecount(); ++i) {
    const long double c = net->node_capacitance(i) * 1e-12L;
    y1 += c;
    y2 += c * m[size_t(i)][1];
    y3 += c * m[size_t(i)][2];
  }
  const long double cfar = y2 * y2 / y3;
  return {double((y1 - cfar) * 1e12L), double(y3 * y3 / (y2 * y2 * y2) / 1000.0L), double(cfar * 1e12L)};
}

TEST_F(AgainstNgspice, Chain) {
  const HandNet c = rc_chain();
  // The two-pole model of this ladder is exact: slews too within 2%.
  for (double ramp : {0.1e-9, 2e-9}) compare_awe(c.driver, 0, {c.a, c.b}, ramp, 30e-9, 0.02, "chain");
}

TEST_F(AgainstNgspice, PiModel) {
  struct Case {
    double cnear, r, cfar, ramp;  // pF, kOhm, pF, ns
  } cases[] = {{0.5, 1.0, 0.5, 0.1}, {0.01, 2.0, 0.2, 1.0}, {0.0, 0.05, 0.02, 0.01}};
  for (const Case& c : cases) compare_pi({c.cnear, c.r, c.cfar}, c.ramp, "pi");
}

// Three nets of c7552 with 10 to 46 nodes, at every receiver, with a ramp as long as the
// slowest receiver's time constant (the nets' time constants are femtoseconds).
TEST_F(AgainstNgspice, RealNetsOfC7552) {
  const int step = 1;
  ASSERT_NO_FATAL_FAILURE(load_c7552_three_nets(step));
  int compared = 0;
  for (const char* name : kC7552Drivers) {
    hashref driver;
    spefnet_record* net = nullptr;
    ASSERT_NO_FATAL_FAILURE(find_driver_net(name, step, driver, net));
    EXPECT_GE(net->nodecount(), 10);
    captured([&] { obtain_awe_spefnet_poles_and_residues(driver, step, 0, 0); });
    double slowest = 0;
    std::vector<int> receivers;
    for (int i = 0; i < net->nodecount(); ++i)
      if (!net->nodes[size_t(i)].gatepin.none()) {
        receivers.push_back(i);
        slowest = std::max(slowest, double(1 / net->awe(i).pole2));
      }
    ASSERT_GE(receivers.size(), 2u) << name;
    // Two poles of a branching net: the delay within 2%, the slew within 3% (2.7% is the
    // largest error, at inst_89/A of inst_646/ZN).
    compare_awe(driver, step, receivers, slowest, slowest * 25, 0.03, name);
    // The net's reduced pi model against its own circuit.
    const pi_model pi = reduced_pi(driver, step);
    EXPECT_GT(pi.cfar, 0.0) << name;
    EXPECT_GT(pi.cnear, 0.0) << name;
    compare_pi(pi, slowest * 1e9, std::string("pi of ") + name);
    compared += int(receivers.size());
  }
  EXPECT_GE(compared, 6);
  clear_verilog_designdata(step);
}

// A driver on three real nets of c7552: the net reduced to its pi from the first three moments
// of its driving-point admittance (receiver pin capacitances at their nodes), then the NLDM
// effective-capacitance iteration on that pi. The waveform the iteration ends with drives the
// whole net in ngspice as an ideal source (the table's ramp into the RC net); the charge the net
// draws over each of the iteration's two voltage regions, divided by the region's voltage step,
// is the net's true effective capacitance for that waveform. It agrees with the pi's within 3%,
// and so does the table delay read at it.
TEST_F(AgainstNgspice, DriverEffectiveCapacitanceOfRealNetsOfC7552) {
  const int step = 1;
  ASSERT_NO_FATAL_FAILURE(load_c7552_three_nets(step));
  int compared = 0;
  for (const char* name : kC7552Drivers) {
    hashref driver;
    spefnet_record* net = nullptr;
    ASSERT_NO_FATAL_FAILURE(find_driver_net(name, step, driver, net));
    double y[3] = {0, 0, 0}, pins = 0;
    ASSERT_EQ(calculate_spefnet_admittance_moments(driver, step, 0, y, pins), 1) << name;
    EXPECT_GT(pins, 0.0) << name;
    const pi_model pi = reduce_admittance_moments_to_pi(y[0], y[1], y[2]);
    EXPECT_NEAR(pi.cnear + pi.cfar, y[0] * 1e12, 1e-9) << name;
    EXPECT_GT(pi.r, 0.0) << name;
    EXPECT_GT(pi.cfar, 0.0) << name;

    // The net with its receivers' pin capacitances and the capacitors of the driver node.
    std::ostringstream circuit;
    circuit.precision(12);
    circuit << net_circuit(*net);
    for (int i = 0; i < net->nodecount(); ++i) {
      const std::string node = i == net->drivernode ? "in" : "n" + std::to_string(i);
      double c = i == net->drivernode ? net->node_capacitance(i) : 0.0;
      const hashref g = net->nodes[size_t(i)].gatepin;
      if (i != net->drivernode && !g.none()) {
        hashref cell;
        const int pin = get_gatepin_libindices(g, cell, step);
        ASSERT_GE(pin, 0) << net->nodename(i);
        c += timing_pin(cell.bucket, cell.slot, 0, pin)->capacitance;
      }
      if (c > 0.0) circuit << "Cx" << i << " " << node << " 0 " << c * 1e-12 << "\n";
    }

    hashref cell;
    const int outpin = get_gatepin_libindices(driver, cell, step);
    ASSERT_GE(outpin, 0) << name;
    for (const double inslew : {0.01, 0.2}) {
      for (int edge = 1; edge >= 0; --edge) {
        double times[NLDM_WAVEFORM_POINTS], volts[NLDM_WAVEFORM_POINTS];
        double dr = 0, df = 0, sr = 0, sf = 0;
        const double delay = get_NLDM_delay_and_slew_pi_ceff(cell.bucket, cell.slot, outpin, 0, 0, inslew, pi.cnear,
                                                             pi.r, pi.cfar, edge, times, volts, NLDM_WAVEFORM_POINTS,
                                                             dr, df, sr, sf);
        ASSERT_GT(delay, 0.0) << name;
        // The net is linear: the rising form of the waveform draws the charge of either edge.
        std::ostringstream deck;
        deck.precision(12);
        deck << "* effective capacitance\nVin in 0 PWL(";
        for (int k = 0; k < NLDM_WAVEFORM_POINTS; ++k) deck << (k ? " " : "") << times[k] * 1e-9 << " " << volts[k];
        const double stop = times[NLDM_WAVEFORM_POINTS - 1] * 1e-9 * 1.2;
        deck << ")\n"
             << circuit.str() << ".options reltol=1e-7 abstol=1e-20 vntol=1e-9 chgtol=1e-30\n"
             << ".tran " << stop / 4000 << " " << stop << " 0 " << stop / 4000 << "\n"
             << ".meas tran q1 integ i(Vin) from=" << times[0] * 1e-9 << " to=" << times[2] * 1e-9 << "\n"
             << ".meas tran q2 integ i(Vin) from=" << times[2] * 1e-9 << " to=" << times[3] * 1e-9 << "\n.end\n";
        static const std::regex line(R"(^(q\d)\s*=\s*([-+0-9.eE]+))");
        std::map<std::string, double> m = ngspice_measures(dir, "ceff", deck.str(), line);
        ASSERT_EQ(m.size(), 2u) << read_file(dir.file("ceff.out"));
        const double spice1 = std::fabs(m["q1"]) / (volts[2] - volts[0]) * 1e12;  // pF
        const double spice2 = std::fabs(m["q2"]) / (volts[3] - volts[2]) * 1e12;
        const double ceff1 = compute_pi_model_region_ceff_multiramp(times, volts, NLDM_WAVEFORM_POINTS, edge, 1.0,
                                                                    pi.cnear, pi.r, pi.cfar, times[0], times[2],
                                                                    volts[0], volts[2]);
        const double ceff2 = compute_pi_model_region_ceff_multiramp(times, volts, NLDM_WAVEFORM_POINTS, edge, 1.0,
                                                                    pi.cnear, pi.r, pi.cfar, times[2], times[3],
                                                                    volts[2], volts[3]);
        std::ostringstream label;
        label << name << (edge ? " rise" : " fall") << " at input slew " << inslew;
        EXPECT_NEAR(ceff1, spice1, 0.03 * spice1) << label.str() << " first region";
        EXPECT_NEAR(ceff2, spice2, 0.03 * spice2) << label.str() << " second region";
        // The table delay at the pi's effective capacitance and at the net's: within 3%. (The
        // iteration itself stops once the slew moves less than 0.01 ns, here after its first
        // pass, so the delay it returns is read at the whole capacitance.)
        auto table_delay = [&](double load) {
          double rise = 0, fall = 0, x = 0, z = 0;
          get_NLDM_delay_and_slew_lumped(cell.bucket, cell.slot, outpin, 0, 0, inslew, load, edge, rise, fall, x, z);
          return edge ? rise : fall;
        };
        EXPECT_NEAR(table_delay(ceff1), table_delay(spice1), 0.03 * table_delay(spice1)) << label.str() << " delay";
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 12);
  clear_verilog_designdata(step);
}

}  // namespace
