// Probe recording, simulator stop times and sources, the early exit of glitch generation, the
// edges of recorded pulses, and the refusals of the net simulation commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "interconnect_session.h"
#include "timing/interconnect/simulation/net_sources.h"
#include "timing/interconnect/simulation/probe_edges.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/library/timing_library.h"

namespace {

class NetSources : public InterconnectSession {
 protected:
  void SetUp() override {
    InterconnectSession::SetUp();
    spicetimestep = 1e-13;
    spicetotalduration = 1e-8;
    generationpulsemappingmethod = 2;
  }
  void TearDown() override {
    spiceprobes.clear();
    spicetimestep = 1e-13;
    spicetotalduration = 1e-8;
    SETgenerationactive = 0;
    generationpulsemappingmethod = 2;
    InterconnectSession::TearDown();
  }
  // c17/inst_0/ZN drives a chain of `n` nodes (1 fF each, 100 Ohm between), the last one the
  // receiver inst_2/A2.
  spefnet_record& chain(int n) {
    const hashref d = gatepin("c17/inst_0/ZN");
    allocate_spefnet(RCNET_LONGEST, d, 0);
    int prev = insert_gatepin_spefnode(RCNET_LONGEST, d, "c17/inst_0/ZN", 0);
    for (int i = 1; i <= n; ++i) {
      const std::string name = i == n ? "c17/inst_2/A2" : "n" + std::to_string(i);
      const int node = insert_gatepin_spefnode(RCNET_LONGEST, d, name, 0);
      insert_gatepin_spefresistor(RCNET_LONGEST, d, prev, node, 0, 0.1);
      insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, d, node, 0, 0.001);
      prev = node;
    }
    return *get_gatepin_spefnet(RCNET_LONGEST, d, 0);
  }
  // A voltage probe with the given recorded waveform.
  static spiceprobes_record waveform(const std::vector<double>& t, const std::vector<double>& v) {
    spiceprobes_record p;
    for (size_t k = 0; k < t.size(); ++k) {
      p.time.push_back(t[k]);
      p.value.push_back(v[k]);
      p.max = std::max(p.max, v[k]);
      p.min = std::min(p.min, v[k]);
    }
    return p;
  }
};

TEST_F(NetSources, RecorderKeepsOnlyTheCorners) {
  spiceprobes_record p;
  std::vector<probe_binding> b{{&p, 0}};
  const double h = 1.0;
  // value per step 1..7: 0 0 0 5 5 6 6
  const double values[] = {0, 0, 0, 5, 5, 6, 6};
  for (int k = 1; k <= 7; ++k) store_spice_solution_to_probes(b, &values[k - 1], k * h, (k - 1) * h);
  // (1,0); at 4 the flat stretch ends: (3,0) and (4,5); (6,6) follows (5,5)'s flat point.
  const std::vector<double> times{1, 3, 4, 5, 6}, vals{0, 0, 5, 5, 6};
  EXPECT_EQ(p.time, times);
  EXPECT_EQ(p.value, vals);
  EXPECT_EQ(p.max, 6);
  EXPECT_EQ(p.min, 0);
  // A value that never changes leaves one point.
  spiceprobes_record q;
  std::vector<probe_binding> c{{&q, 0}};
  for (int k = 1; k <= 5; ++k) store_spice_solution_to_probes(c, &values[0], k * h, (k - 1) * h);
  EXPECT_EQ(q.points(), 1);
}

TEST_F(NetSources, StopTimesAndHeldSourceValues) {
  spefnet_record& net = chain(3);
  const hashref d = gatepin("c17/inst_0/ZN");
  const double t[] = {1e-9, 2e-9}, v[] = {0.5, 1.0};
  ASSERT_EQ(insert_spefnet_supply(net, "V1", 'V', SUPPLY_PWL, net.drivernode, -1), 0);
  insert_spefnet_supply_time_points_and_values(net, "V1", 'V', t, v, 2);
  ASSERT_EQ(insert_spefnet_node_probe(RCNET_LONGEST, d, 0, net.drivernode), 0);
  struct Case {
    double duration, step;
    bool dexp;
    long steps;
  } cases[] = {{1e-9, 1e-13, false, 80000}, {1e-9, 1e-12, true, 10000}, {2e-8, 1e-12, false, 20000}};
  for (const Case& c : cases) {
    spicetotalduration = c.duration;
    spicetimestep = c.step;
    if (c.dexp) {
      insert_spefnet_supply(net, "I1", 'I', SUPPLY_DEXP, net.nodecount() - 1, -1);
      insert_spefnet_supply_dexp_parameters(net, "I1", 'I', 1e-9, 1e-12, 1e-11, 0.0);
    }
    const transient_result r = simulate_gatepin_spefnet(RCNET_LONGEST, d, 1, 0);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.steps, c.steps) << c.duration << " " << c.dexp;
    if (c.dexp) remove_last_spefnet_supply(net);
  }
  // The source holds its first value before its first point and its last after the last.
  const spiceprobes_record& p = *spiceprobes[0];
  EXPECT_EQ(p.value.front(), 0.5);
  EXPECT_EQ(p.value.back(), 1.0);
  // A stop time below the step records nothing.
  spiceprobes.clear();
  insert_spefnet_node_probe(RCNET_LONGEST, d, 0, net.drivernode);
  EXPECT_EQ(simulate_spefnet(net, RCNET_LONGEST, 1e-12, 5e-13, 1, 0).steps, 0);
  EXPECT_EQ(spiceprobes[0]->points(), 0);
  // A zero step is refused, not looped on.
  const Result z = run("set_spice_simulation_parameters -timestep 0");
  EXPECT_EQ(z.status, TCL_ERROR);
  EXPECT_FALSE(simulate_spefnet(net, RCNET_LONGEST, 0.0, 1e-9, 1, 0).ok);
}

// A current pulse injected at the far end of a 10-node net: with the early exit the run stops
// once the pulse has passed every node, well within twice its length.
TEST_F(NetSources, EarlyExitOfGlitchGeneration) {
  spefnet_record& net = chain(10);
  const hashref d = gatepin("c17/inst_0/ZN");
  // The driver holds its node at 0 through 1 kOhm; the pulse lifts the net for about 100 ps.
  const int hold = insert_spefnet_supply(net, "V0", 'V', SUPPLY_PWL, -1, -1);
  (void)hold;
  remove_last_spefnet_supply(net);
  insert_gatepin_spefresistor(RCNET_LONGEST, d, net.drivernode, -1, 0, 1.0);
  insert_spefnet_supply(net, "I1", 'I', SUPPLY_DEXP, -1, net.nodecount() - 1);
  insert_spefnet_supply_dexp_parameters(net, "I1", 'I', 1e-11, 2e-12, 2e-11, 30e-15);
  for (int i = 0; i < net.nodecount(); ++i) insert_spefnet_node_probe(RCNET_LONGEST, d, 0, i);
  simulatorVDD = 1.8;
  SETgenerationactive = 1;
  SETgenerationearlyexit = 1;
  const transient_result r = simulate_spefnet(net, RCNET_LONGEST, 1e-13, 1e-8, 1, 0);
  SETgenerationactive = 0;
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.earlyexit);
  // The pulse: from its start (10 ps) until the injection node falls below 10% of its peak.
  const spiceprobes_record& inj = *spiceprobes.back();
  double end = 0;
  for (size_t k = 0; k < inj.time.size(); ++k)
    if (inj.value[k] >= 0.1 * inj.max) end = inj.time[k];
  const double length = end - 1e-11;
  EXPECT_GT(inj.max, 0.1);
  EXPECT_LT(r.steps * 1e-13, 1e-11 + 2 * length);
}

TEST_F(NetSources, PulseEdges) {
  const double vdd = 1.0;
  // A full-swing positive pulse: 0 -> 1 over 10..20, back over 50..60 (s).
  const spiceprobes_record full = waveform({0, 10, 20, 50, 60, 80}, {0, 0, 1, 1, 0, 0});
  for (int method : {1, 2, 3}) {
    generationpulsemappingmethod = method;
    spiceprobes_record p = full;
    ASSERT_TRUE(get_spice_probe_edge_slews_and_arrivals(&p, 0.2, 0.5, 0.8, vdd, 0.05));
    EXPECT_NEAR(p.riseslews[0], 6, 1e-12) << method;
    EXPECT_NEAR(p.risearrivals[0], 15, 1e-12) << method;
    EXPECT_NEAR(p.fallslews[0], 6, 1e-12) << method;
    EXPECT_NEAR(p.fallarrivals[0], 55, 1e-12) << method;
  }
  // Method 0 on a pulse peaking at half the supply: slews doubled, arrivals at its own middle.
  generationpulsemappingmethod = 0;
  spiceprobes_record half = waveform({0, 10, 20, 50, 60, 80}, {0, 0, 0.5, 0.5, 0, 0});
  ASSERT_TRUE(get_spice_probe_edge_slews_and_arrivals(&half, 0.2, 0.5, 0.8, vdd, 0.05));
  EXPECT_NEAR(half.riseslews[0], 12, 1e-12);
  EXPECT_NEAR(half.fallslews[0], 12, 1e-12);
  EXPECT_NEAR(half.risearrivals[0], 15, 1e-12);
  EXPECT_NEAR(half.fallarrivals[0], 55, 1e-12);
  // Method 2 keeps the rise slew of a partial pulse.
  generationpulsemappingmethod = 2;
  spiceprobes_record part = waveform({0, 10, 20, 50, 60, 80}, {0, 0, 0.5, 0.5, 0, 0});
  ASSERT_TRUE(get_spice_probe_edge_slews_and_arrivals(&part, 0.2, 0.5, 0.8, vdd, 0.05));
  EXPECT_NEAR(part.riseslews[0], 6, 1e-9);
  EXPECT_NEAR(part.fallslews[0], 6, 1e-9);
  // A waveform that starts between its extremes is noise; a peak below the minimum is nothing.
  spiceprobes_record noisy = waveform({0, 10, 20}, {0.5, 1, 0});
  const Result n = {TCL_OK, captured([&] { EXPECT_FALSE(get_spice_probe_edge_slews_and_arrivals(&noisy, 0.2, 0.5, 0.8, vdd, 0.05)); })};
  EXPECT_NE(n.out.find("WARNING: noisy signal"), std::string::npos);
  spiceprobes_record low = waveform({0, 10, 20}, {0, 0.01, 0});
  EXPECT_FALSE(get_spice_probe_edge_slews_and_arrivals(&low, 0.2, 0.5, 0.8, vdd, 0.05));
  EXPECT_TRUE(low.riseslews.empty());
}

TEST_F(NetSources, CommandRefusals) {
  const Result s = run("load_spef " + kTauData + "c17.spef");
  ASSERT_EQ(s.status, TCL_OK) << s.out;
  const std::string g = "c17/inst_0/ZN";
  ASSERT_EQ(run("set_net_supply V1 " + g + " 0 pwl {0 0 10p 1.2 1n 1.2}").status, TCL_OK);
  ASSERT_EQ(run("create_net_spice_probe " + g + " -node c17/inst_2/A2").status, TCL_OK);
  struct Case {
    std::string command, error;
  } cases[] = {
      {"set_net_supply x1 " + g + " 0 PWL {0 1 1n 1}", "ERROR: Invalid Supply Name x1 Specified!"},
      {"set_net_supply V2 " + g + " 0 PWL {0 0 1n}", "ERROR: PWL <Time Point-Supply Value> pairs Incomplete!"},
      {"set_net_supply V2 " + g + " 0 PWL {0 0}", "ERROR: Supply V2 Needs at Least Two Time Points!"},
      {"set_net_supply V2 " + g + " 0 PWL {1n 0 0 1}", "ERROR: Time Points of Supply V2 Are NOT in Ascending Order!"},
      {"set_net_supply V2 " + g + " 0 VARR {0 1k 1n 2k}",
       "ERROR: Variable Resistor (VARR) Transient Waveform is NOT Compatible with Voltage Source Type."},
      {"set_net_supply i2 net_1:1 " + g + " VARR {0 1k 1n 0}",
       "ERROR: Variable Resistor (VARR) Values of Supply i2 Must Be Greater Than 0 Ohm!"},
      {"set_net_supply V2 nosuch " + g + " PWL {0 0 1n 1}", "ERROR: SPEF Node nosuch NOT Found!"},
      {"set_net_supply V2 a b PWL {0 0 1n 1}", "ERROR: No Gatepin Node Name Specified for Supply V2!"},
      {"set_net_supply V2 " + g + " 0 SIN {0 0 1n 1}", "ERROR: Transient Waveform SIN of Supply V2 NOT Supported!"},
      {"set_net_supply V2 c17/inst_5/A1 0 PWL {0 0 1n 1}", "ERROR: Spef net does NOT exist for specified gatepin"},
      {"set_spice_simulation_parameters -timestep 0", "ERROR: Time Step Must Be a Number of Seconds Greater Than 0."},
      {"set_spice_simulation_parameters -timestep -1p -totalduration 1n",
       "ERROR: Time Step Must Be a Number of Seconds Greater Than 0."},
      {"set_spice_simulation_parameters -totalduration 0",
       "ERROR: Total Duration Must Be a Number of Seconds Greater Than 0."},
      {"save_spice_probe_data_to_gnuplot_format 5 x.txt", "ERROR: SPICE Probe 5 Does NOT Exist!"},
      {"create_net_spice_probe " + g + " -node nosuch",
       "ERROR: Unable to Attach Voltage Probe! SPEF Net Node nosuch Does NOT Exist!"},
      {"create_net_spice_probe " + g + " -vsource V9",
       "ERROR: Unable to Attach Current Probe! SPEF Net Supply V9 Does NOT Exist!"},
      {"simulate_net nosuch", "ERROR: Gatepin nosuch NOT Found!"},
      {"set_spefnode_initial_condition " + g + " nosuch 1.0", "ERROR: Node nosuch does NOT exist in Gatepin"},
      {"set_spefnode_initial_condition " + g + " net_1:1 x", "ERROR: TCL Error reading voltage value."},
      {"set_net_voltage_controlled_voltage_supply " + g + " E1 nodeX 0 net_1:1 0 two",
       "ERROR: TCL Error reading voltage value."},
  };
  for (const Case& c : cases) {
    const double step = spicetimestep;
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << c.command << "\n" << r.out;
    EXPECT_EQ(spicetimestep, step) << c.command;
  }
  spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, gatepin(g), 0);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->supplies.size(), 1u);
  EXPECT_EQ(net->find_node("nodeX"), -1);
  // A VCVS names a node the net lacks: the node is made.
  ASSERT_EQ(run("set_net_voltage_controlled_voltage_supply " + g + " E1 nodeX 0 net_1:1 0 2.0").status, TCL_OK);
  EXPECT_GE(net->find_node("nodeX"), 0);
  EXPECT_EQ(net->supplies.back().type, 'E');
  // Probes go with their net: after clear_spef_data there is none left to save or list.
  ASSERT_EQ(run("clear_spef_data").status, TCL_OK);
  const Result gone = run("save_spice_probe_data_to_gnuplot_format 0 x.txt");
  EXPECT_EQ(gone.status, TCL_ERROR);
  EXPECT_NE(gone.out.find("ERROR: NO SPICE Probes Exist!"), std::string::npos) << gone.out;
  EXPECT_NE(run("list_spice_probes").out.find("No Spice Probes Found!"), std::string::npos);
}

}  // namespace
