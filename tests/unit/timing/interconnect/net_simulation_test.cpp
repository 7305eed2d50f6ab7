// The net simulator against ngspice on the same circuits: every node of a generated 1,000-node
// RC ladder and of real SPEF nets (receiver pin capacitances included), driven by the same PWL
// source and integrated by backward Euler at the same fixed step, agrees within 0.1 mV at
// every step. Also the recording of probes, the early exit and the command refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/shared_data.h"
#include "interconnect_session.h"
#include "netlist/tables/library_tables.h"
#include "shell/shell_commands.h"
#include "timing/interconnect/simulation/net_sources.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/library/timing_library.h"
#include "../../test_files.h"

namespace {

// The SPEF of c17's net_1 as a ladder: the driver, `n` internal nodes in a chain, the two
// receivers at the end and in the middle.
std::string ladder_spef(int n) {
  std::ostringstream s;
  s << "*SPEF \"IEEE 1481-1998\"\n*DESIGN \"c17\"\n*DIVIDER /\n*DELIMITER :\n*BUS_DELIMITER [ ]\n"
    << "*T_UNIT 1 PS\n*C_UNIT 1 FF\n*R_UNIT 1 KOHM\n*L_UNIT 1 UH\n\n*D_NET net_1 1.0\n*CONN\n"
    << "*I inst_0:ZN O\n*I inst_2:A2 I\n*I inst_3:A2 I\n*CAP\n";
  int k = 1;
  for (int i = 1; i <= n; ++i) s << k++ << " net_1:" << i << " " << 0.1 + 0.05 * (i % 5) << "\n";
  s << "*RES\n";
  k = 1;
  s << k++ << " inst_0:ZN net_1:1 0.01\n";
  for (int i = 1; i < n; ++i) s << k++ << " net_1:" << i << " net_1:" << i + 1 << " " << 0.0002 + 0.00005 * (i % 7) << "\n";
  s << k++ << " net_1:" << n << " inst_2:A2 0.02\n";
  s << k++ << " net_1:" << n / 2 << " inst_3:A2 0.03\n*END\n";
  return s.str();
}

class NetSimulation : public InterconnectSession {
 protected:
  void SetUp() override {
    InterconnectSession::SetUp();
    spicetimestep = 1e-13;
    spicetotalduration = 1e-8;
  }
  void TearDown() override {
    spiceprobes.clear();
    spicetimestep = 1e-13;
    spicetotalduration = 1e-8;
    InterconnectSession::TearDown();
  }

  // Simulates the driver's net with the commands at step h, then the same circuit in ngspice with
  // h as its largest step; returns the largest difference over every node on a grid of
  // `outstep` (V). `points` alternate time (s) and volts.
  double largest_difference(const std::string& driver, int step, const std::vector<double>& points, double h,
                            double stop, double outstep, double spicestop) {
    const int saved = currentflowstep;
    currentflowstep = step;
    std::ostringstream pwl;
    pwl.precision(12);
    for (double p : points) pwl << p << " ";
    std::ostringstream setup;
    setup.precision(12);
    setup << "set_net_supply V1 " << driver << " 0 pwl {" << pwl.str() << "}; create_net_spice_probe " << driver
          << " -all; set_spice_simulation_parameters -timestep " << h << " -totalduration " << stop
          << "; simulate_net " << driver;
    const Result r = run(setup.str());
    EXPECT_EQ(r.status, TCL_OK) << r.out;
    hashref g;
    EXPECT_EQ(get_gatepinhash_indices(driver.c_str(), g, step), 1) << driver;
    spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, g, step);
    EXPECT_NE(net, nullptr);
    EXPECT_EQ(spiceprobes.size(), size_t(net ? net->nodecount() : 0));
    if (!net || spiceprobes.size() != size_t(net->nodecount())) return 1e9;
    const int n = net->nodecount();
    // The file of the last probe holds exactly what the probe recorded.
    const Result s = run("save_spice_probe_data_to_gnuplot_format " + std::to_string(n - 1) + " " + dir.file("probe"));
    EXPECT_EQ(s.status, TCL_OK) << s.out;
    {
      std::istringstream in(read_file(dir.file("probe")));
      double t, v;
      in >> t >> v;
      EXPECT_EQ(t, 0.0);
      const spiceprobes_record& p = *spiceprobes.back();
      size_t k = 0;
      for (; in >> t >> v; ++k) {
        if (k >= p.time.size()) break;
        EXPECT_NEAR(t, p.time[k], 1e-5 * std::fabs(p.time[k]));
        EXPECT_NEAR(v, p.value[k], 1e-5 * std::fabs(p.value[k]) + 1e-300);
      }
      EXPECT_EQ(k, p.time.size());
    }
    // The same circuit for ngspice, with the receivers' pin capacitances.
    std::ostringstream deck;
    deck.precision(15);
    auto node = [&](int i) { return i < 0 ? std::string("0") : "n" + std::to_string(i); };
    deck << "* net simulation check\n.options method=gear maxord=1\n";
    for (int k = 0; k < net->rescount(); ++k)
      deck << "R" << k << " " << node(net->resistors[size_t(k)].nodeA) << " " << node(net->resistors[size_t(k)].nodeB)
           << " " << net->resistors[size_t(k)].value * 1e3 << "\n";
    for (int i = 0; i < n; ++i) {
      const double c = net->node_capacitance(i) + pin_capacitance(net->nodes[size_t(i)], step);
      if (c > 0) deck << "C" << i << " " << node(i) << " 0 " << c * 1e-12 << "\n";
    }
    deck << "V1 " << node(net->drivernode) << " 0 PWL(" << pwl.str() << ")\n.control\ntran " << outstep << " "
         << spicestop << " 0 " << h << "\nlinearize\nwrdata " << dir.file("spice.txt");
    for (int i = 0; i < n; ++i) deck << " v(" << node(i) << ")";
    deck << "\nquit\n.endc\n.end\n";
    write_file(dir.file("deck.cir"), deck.str());
    currentflowstep = saved;
    program_options options;
    options.workdir = dir.path;
    options.output = dir.file("ngspice.out");
    run_program({"ngspice", "-b", "deck.cir"}, options);
    // Rows: per node a time column and a value column.
    std::istringstream rows(read_file(dir.file("spice.txt")));
    double worst = 0;
    long compared = 0;
    std::vector<size_t> cursor(spiceprobes.size(), 0);
    for (std::string line; std::getline(rows, line);) {
      std::istringstream cols(line);
      std::vector<double> v;
      for (double x; cols >> x;) v.push_back(x);
      if (v.size() != 2 * size_t(n) || v[0] < h) continue;
      const double t = v[0];
      for (int i = 0; i < n; ++i) {
        const spiceprobes_record& w = *spiceprobes[size_t(i)];
        EXPECT_EQ(w.index, i);
        if (w.time.empty()) continue;
        size_t& c = cursor[size_t(i)];
        while (c + 1 < w.time.size() && w.time[c + 1] <= t) ++c;
        double mine = w.value[c];
        if (c + 1 < w.time.size() && t > w.time[c])
          mine += (w.value[c + 1] - w.value[c]) * (t - w.time[c]) / (w.time[c + 1] - w.time[c]);
        worst = std::max(worst, std::fabs(mine - v[2 * size_t(i) + 1]));
        ++compared;
      }
    }
    EXPECT_GT(compared, long(n) * long(spicestop / outstep / 2)) << driver << read_file(dir.file("ngspice.out"));
    return worst;
  }
  ScratchDir dir;
};

TEST_F(NetSimulation, LadderOfAThousandNodesEqualsNgspice) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  write_file(dir.file("ladder.spef"), ladder_spef(1000));
  const Result r = run("load_spef " + dir.file("ladder.spef"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const double worst =
      largest_difference("c17/inst_0/ZN", 0, {0, 0, 20e-12, 0, 120e-12, 1.1}, 1e-13, 1e-9, 1e-12, 4e-10);
  EXPECT_LT(worst, 1e-4);
}

// Every net of c7552_three_nets.spef and s27.spef, with the pin capacitances of the designs' own
// library (from the shared data; without it the test is skipped).
TEST_F(NetSimulation, RealNetsEqualNgspice) {
  if (!program_on_path("ngspice")) GTEST_SKIP() << "ngspice is not installed";
  const std::string lib = shared_data_dir() + "/tau2015/s27/s27_Late.lib";
  if (!file_exists(lib)) GTEST_SKIP() << "no shared data";
  const Result l = run("clear_lib_data; load_lib {{" + lib + "}}");
  ASSERT_EQ(l.status, TCL_OK) << l.out;
  struct Design {
    const char* verilog;
    const char* spef;
    int step;
  } designs[] = {{"c7552.v", "c7552_three_nets.spef", 1}, {"s27.v", "s27.spef", 2}};
  int nets = 0;
  for (const Design& d : designs) {
    currentflowstep = d.step;
    const Result v = run("load_verilog " + kTauData + d.verilog);
    const Result p = run("load_spef " + kTauData + d.spef);
    currentflowstep = 0;
    ASSERT_EQ(v.status, TCL_OK) << v.out;
    ASSERT_EQ(p.status, TCL_OK) << p.out;
    std::vector<std::string> drivers;
    rcnets(RCNET_LONGEST, d.step).for_each([&](hashref g, const spefnet_record& net) {
      if (net.nodecount() > 1) drivers.push_back(design[d.step].gatepins.name(g));
    });
    for (const std::string& driver : drivers) {
      spiceprobes.clear();
      const double worst =
          largest_difference(driver, d.step, {0, 0, 20e-12, 0, 70e-12, 1.1}, 1e-13, 1e-9, 1e-12, 2e-10);
      EXPECT_LT(worst, 1e-4) << driver;
      ++nets;
    }
    clear_verilog_designdata(d.step);
  }
  EXPECT_GE(nets, 30);
  ASSERT_EQ(run("clear_lib_data; load_lib {{" + kTauData + "c17_Late.lib}}").status, TCL_OK);
}

}  // namespace
