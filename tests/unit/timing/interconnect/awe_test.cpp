#include "timing/interconnect/awe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "interconnect_session.h"
#include "timing/interconnect/awe_response.h"
#include "timing/interconnect/downstream_capacitance.h"
#include "timing/library/timing_library.h"

namespace {

class Awe : public InterconnectSession {
 protected:
  // The ladder of rc_chain(): n1 and u2 (inst_2/A2) kept for the tests.
  spefnet_record* chain() {
    const HandNet c = rc_chain();
    driver = c.driver;
    n1 = c.a;
    u2 = c.b;
    return c.net;
  }
  // The driving-point admittance as the capacitance-weighted sums of the node moments with pin
  // loads (the driver's own pin counted in the moments, not in the sums).
  void summed_admittance(spefnet_record* net, double y[3], double& pins) {
    spefnet_moments m;
    ASSERT_EQ(calculate_spefnet_moments(driver, m, 3, 0, 0, 1), 1);
    long double y1 = 0.0L, y2 = 0.0L, y3 = 0.0L, pin = 0.0L;
    for (int i = 0; i < net->nodecount(); ++i) {
      long double c = (long double)net->node_capacitance(i);
      if (i != net->drivernode) {
        const double p = spefnode_named_load(*net, i, 0, 0);
        c += p;
        pin += p;
      }
      y1 += c * 1e-12L;
      y2 -= c * 1e-12L * m[size_t(i)][1];
      y3 += c * 1e-12L * m[size_t(i)][2];
    }
    y[0] = double(y1), y[1] = double(y2), y[2] = double(y3);
    pins = double(pin);
  }
  hashref driver;
  int n1 = -1, u2 = -1;
};

// Once the tree is built the timing reads only the capacitor lists: the resistor lists go and
// come back, the same, when asked for.
TEST_F(Awe, ResistorListsGoOnceTheTreeIsBuilt) {
  spefnet_record* net = chain();
  const rcnet_adjacency before = net->adjacency();
  const double load = net->node_capacitance(u2);
  ASSERT_FALSE(before.res.empty());
  EXPECT_EQ(perform_spefnet_tree_link_analysis(driver, 0), 1);
  EXPECT_TRUE(net->analysis->adjacency->res.empty());
  EXPECT_EQ(net->analysis->adjacency->caps, before.caps);
  EXPECT_EQ(net->node_capacitance(u2), load);
  const rcnet_adjacency& after = net->adjacency();
  EXPECT_EQ(after.resstart, before.resstart);
  EXPECT_EQ(after.res, before.res);
  EXPECT_EQ(after.capstart, before.capstart);
}

// The two-pole model of a two-node ladder is exact: its poles are (3 +- sqrt 5) / 2 / RC and
// the residues follow from the ladder's eigenvectors.
TEST_F(Awe, ChainMomentsPolesAndResidues) {
  spefnet_record* net = chain();
  EXPECT_EQ(perform_spefnet_tree_link_analysis(driver, 0), 1);
  EXPECT_EQ(perform_spefnet_tree_link_analysis(driver, 0), -1);  // built once
  spefnet_moments m;
  ASSERT_EQ(calculate_spefnet_moments(driver, m, 5, 0, 0, 0), 1);
  EXPECT_NEAR(double(m[size_t(n1)][1]), 2e-9, 1e-21);
  EXPECT_NEAR(double(m[size_t(u2)][1]), 3e-9, 1e-21);
  EXPECT_NEAR(double(m[size_t(n1)][2]), 5e-18, 1e-30);  // R1 (C1 m1(n1) + C2 m1(u2))
  EXPECT_EQ(m[size_t(net->drivernode)][1], 0.0L);

  const std::string out = captured([&] { obtain_awe_spefnet_poles_and_residues(driver, 0, 0, 0); });
  EXPECT_EQ(out, "");
  const double s5 = std::sqrt(5.0);
  const double p1 = (3 + s5) / 2 * 1e9, p2 = (3 - s5) / 2 * 1e9;
  EXPECT_NEAR(p1, 2618033988.7, 0.1);
  EXPECT_NEAR(p2, 381966011.25, 0.01);
  struct Expected {
    int node;
    double k1, k2;
  } expected[] = {{n1, -(5 - s5) / 10, -(5 + s5) / 10}, {u2, (3 * s5 - 5) / 10, -(5 + 3 * s5) / 10}};
  for (const Expected& e : expected) {
    const spefnode_awe a = net->awe(e.node);
    EXPECT_EQ(a.awecomputed, 1);
    EXPECT_NEAR(double(a.pole1), p1, p1 * 1e-9) << e.node;
    EXPECT_NEAR(double(a.pole2), p2, p2 * 1e-9) << e.node;
    EXPECT_NEAR(double(a.residue1), e.k1, 1e-9) << e.node;
    EXPECT_NEAR(double(a.residue2), e.k2, 1e-9) << e.node;
  }
  EXPECT_EQ(net->awe(net->drivernode).awecomputed, 0);
  // Levels came from the downstream walk that ran first.
  EXPECT_EQ(net->nodes[size_t(u2)].level, 2);
}

TEST_F(Awe, PinCapacitanceAddsAtNodesNamedLikePins) {
  chain();
  perform_spefnet_tree_link_analysis(driver, 0);
  spefnet_moments without, with;
  calculate_spefnet_moments(driver, without, 5, 0, 0, 0);
  calculate_spefnet_moments(driver, with, 5, 0, 0, 1);
  // NAND2_X1 A2: 1.6642 fF at u2 only; n1 is no pin.
  EXPECT_NEAR(double(with[size_t(u2)][1] - without[size_t(u2)][1]), 2 * 1.6642e-15 * 1000, 1e-20);
  EXPECT_NEAR(double(with[size_t(n1)][1] - without[size_t(n1)][1]), 1.6642e-15 * 1000, 1e-20);
}

// The pin loads are looked up once per net: a node added afterwards is looked up too.
TEST_F(Awe, PinLoadsFollowANetEditedAfterTheFirstMoments) {
  chain();
  perform_spefnet_tree_link_analysis(driver, 0);
  spefnet_moments before;
  calculate_spefnet_moments(driver, before, 5, 0, 0, 1);
  const int u3 = insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_3/A2", 0);
  ASSERT_GE(u3, 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, driver, n1, u3, 0, 1.0);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, u3, 0, 1.0);
  perform_spefnet_tree_link_analysis(driver, 0);
  spefnet_moments without, with;
  calculate_spefnet_moments(driver, without, 5, 0, 0, 0);
  calculate_spefnet_moments(driver, with, 5, 0, 0, 1);
  // NAND2_X1 A2 (1.6642 fF) at u2 and u3, both behind n1's 1 kOhm.
  EXPECT_NEAR(double(with[size_t(n1)][1] - without[size_t(n1)][1]), 2 * 1.6642e-15 * 1000, 1e-20);
  EXPECT_NEAR(double(with[size_t(u3)][1] - without[size_t(u3)][1]), 3 * 1.6642e-15 * 1000, 1e-20);
}

// The driving-point admittance moments are the capacitance-weighted sums of the node moments
// with pin loads (the driver's own pin counted in the moments, not in the sums), to the bit, on
// a tree with a branch.
TEST_F(Awe, AdmittanceMomentsSumTheNodeMoments) {
  spefnet_record* net = chain();
  const int u3 = insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_3/A2", 0);
  ASSERT_GE(u3, 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, driver, n1, u3, 0, 2.0);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, u3, 0, 0.5);
  perform_spefnet_tree_link_analysis(driver, 0);
  double y[3] = {0, 0, 0}, pins = 0;
  ASSERT_EQ(calculate_spefnet_admittance_moments(driver, 0, 0, y, pins), 1);
  double sums[3] = {0, 0, 0}, pin = 0;
  summed_admittance(net, sums, pin);
  EXPECT_EQ(y[0], sums[0]);
  EXPECT_EQ(y[1], sums[1]);
  EXPECT_EQ(y[2], sums[2]);
  EXPECT_EQ(pins, pin);
  EXPECT_NEAR(pins, 2 * 1.6642e-3, 1e-12);  // u2 and u3, pF
  EXPECT_LT(y[1], 0.0);
  EXPECT_GT(y[2], 0.0);
}

// The admittance is reduced again when the net changes after its first reduction: a receiver
// added behind a resistor, then a capacitor added at a node that was there before.
TEST_F(Awe, AdmittanceFollowsANetEditedAfterItsFirstReduction) {
  spefnet_record* net = chain();
  double y[3] = {0, 0, 0}, pins = 0, sums[3] = {0, 0, 0}, pin = 0;
  ASSERT_EQ(calculate_spefnet_admittance_moments(driver, 0, 0, y, pins), 1);
  const double first[3] = {y[0], y[1], y[2]};
  const int u3 = insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_3/A2", 0);
  ASSERT_GE(u3, 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, driver, n1, u3, 0, 2.0);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, u3, 0, 0.5);
  // After an edit the moments are the edited net's, summed afresh, and not the ones before it.
  auto expect_follows = [&](const double (&before)[3], const char* edit) {
    ASSERT_EQ(calculate_spefnet_admittance_moments(driver, 0, 0, y, pins), 1) << edit;
    summed_admittance(net, sums, pin);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NE(y[k], before[k]) << edit << " " << k;
      EXPECT_EQ(y[k], sums[k]) << edit << " " << k;
    }
  };
  expect_follows(first, "a receiver added");
  EXPECT_EQ(pins, pin);
  EXPECT_NEAR(pins, 2 * 1.6642e-3, 1e-12);  // u2 and u3, pF
  const double second[3] = {y[0], y[1], y[2]};
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, n1, 0, 0.25);
  expect_follows(second, "a capacitor added");
}

// Star nets: every receiver sees one time constant; it gets that one pole, without errors.
TEST_F(Awe, SingleTimeConstantNodes) {
  spefnet_record* net = nullptr;
  driver = gatepin("c17/inst_0/ZN");
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, driver, &net, 0, 0), 1);
  const std::string out = captured([&] { obtain_awe_spefnet_poles_and_residues(driver, 0, 0, 0); });
  EXPECT_EQ(out, "");
  const double tau = 1e-8 * 1000 * 0.0016642e-12;
  for (int i = 1; i < net->nodecount(); ++i) {
    const spefnode_awe a = net->awe(i);
    EXPECT_EQ(a.awecomputed, 1);
    EXPECT_NEAR(double(a.pole1), 1 / tau, 1 / tau * 1e-9);
    EXPECT_EQ(a.residue1, -1.0L);
    EXPECT_EQ(a.residue2, 0.0L);
  }
}

TEST_F(Awe, NetWithoutCapacitanceReportsTheSolveFailure) {
  driver = gatepin("c17/inst_0/ZN");
  spefnet_record* net = allocate_spefnet(RCNET_LONGEST, driver, 0);
  const int d = insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_0/ZN", 0);
  const int a = insert_gatepin_spefnode(RCNET_LONGEST, driver, "a", 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, driver, d, a, 0, 1.0);
  const std::string out = captured([&] { obtain_awe_spefnet_poles_and_residues(driver, 0, 0, 0); });
  EXPECT_TRUE(contains(out, "ERROR: GSL Library Reports ERROR \"input domain error\" at LU Solve Step!!!")) << out;
  EXPECT_EQ(net->awe(a).awecomputed, 0);
}

TEST_F(Awe, DriverNodeAloneHasNoModel) {
  driver = gatepin("c17/inst_0/ZN");
  spefnet_record* net = allocate_spefnet(RCNET_LONGEST, driver, 0);
  insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_0/ZN", 0);
  EXPECT_EQ(captured([&] { obtain_awe_spefnet_poles_and_residues(driver, 0, 0, 0); }), "");
  EXPECT_EQ(net->awe(0).awecomputed, 0);
}

TEST_F(Awe, MomentsAndPolesReports) {
  chain();
  const std::string moments = captured([&] { obtain_awe_spefnet_moments(driver, 0, 0, 0); });
  EXPECT_TRUE(contains(moments, "SPEF node index: 1 (n1), Moments:\nM0 = 1 M1 = 2e-09 M2 = 5e-18")) << moments;
  obtain_awe_spefnet_poles_and_residues(driver, 0, 0, 0);
  const std::string poles = captured([&] { dump_gatepin_spefnet_poles_and_residues(driver, 0); });
  EXPECT_TRUE(contains(poles, "SPEF node index: 2 (c17/inst_2/A2), Poles and Residues:\nPole 0: 2618033988.7")) << poles;
  EXPECT_TRUE(contains(poles, "Pole 1: 381966011.25")) << poles;
}

// The downstream capacitance of a star: each receiver its capacitor and pin, the driver all.
TEST_F(Awe, DownstreamCapacitanceOfAStar) {
  driver = gatepin("c17/inst_0/ZN");
  spefnet_record* net = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, driver, &net, 0, 0), 1);
  net->capacitors[0].value = 0.002;
  net->capacitors[1].value = 0.003;
  const double pin = 0.0016642;  // NAND2_X1 A2, capacitance only
  for (int twice = 0; twice < 2; ++twice) {
    compute_gatepin_spefnet_total_capacitance(RCNET_LONGEST, driver, 0, -1, 0);
    EXPECT_NEAR(net->ceffinfo(1)->downstreamcaprise, 0.002 + pin, 1e-12);
    EXPECT_NEAR(net->ceffinfo(2)->downstreamcapfall, 0.003 + pin, 1e-12);
    EXPECT_NEAR(net->ceffinfo(0)->downstreamcaprise, 0.005 + 2 * pin, 1e-12);
    EXPECT_NEAR(net->ceffinfo(0)->downstreamcapfall, 0.005 + 2 * pin, 1e-12);
    EXPECT_EQ(net->nodes[1].level, 1);
    EXPECT_EQ(net->levelised, 1);
  }
  // A rise range gives its upper bound for rise; fall keeps the plain capacitance.
  hashref libcell;
  const int p = get_gatepin_libindices(gatepin("c17/inst_2/A2"), libcell, 0);
  timinghash_pin_record* record = timing_pin(libcell.bucket, libcell.slot, 0, p);
  ASSERT_NE(record, nullptr);
  record->risecapacitancerange.reset(new double[2]{0.001, 0.004});
  compute_gatepin_spefnet_total_capacitance(RCNET_LONGEST, driver, 0, -1, 0);
  const int node = net->find_node("c17/inst_2/A2");
  EXPECT_NEAR(net->ceffinfo(node)->pincaprise, 0.004, 1e-12);
  EXPECT_NEAR(net->ceffinfo(node)->pincapfall, pin, 1e-12);
  record->risecapacitancerange.reset();
  // A port node counts its capacitors only.
  spefnet_record* portnet = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_4/ZN"), &portnet, 0, 0), 1);
  compute_gatepin_spefnet_total_capacitance(RCNET_LONGEST, gatepin("c17/inst_4/ZN"), 0, -1, 0);
  EXPECT_DOUBLE_EQ(portnet->ceffinfo(1)->downstreamcaprise, 1e-11);
}

// A loop through the driver node: each node counts once.
TEST_F(Awe, DownstreamWalkOfALoop) {
  const HandNet loop = rc_loop();
  driver = loop.driver;
  spefnet_record* net = loop.net;
  const int d = loop.d, a = loop.a, b = loop.b;
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, a, 0, 1.0);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, b, 0, 2.0);
  const std::string out = captured([&] { obtain_awe_spefnet_poles_and_residues(driver, 0, 0, 0); });
  // One warning for the net, though the downstream walk and the tree orders both meet the loop.
  EXPECT_TRUE(contains(out, "Resistor Loop")) << out;
  EXPECT_EQ(out.find("Resistor Loop"), out.rfind("Resistor Loop")) << out;
  EXPECT_NEAR(net->ceffinfo(d)->downstreamcapfall, 3.0, 1e-12);
  EXPECT_EQ(net->awe(b).awecomputed, 1);
}

// A slow ramp: every node follows the driver, so the whole capacitance is effective; the
// driver node is the waveform itself.
TEST_F(Awe, RegionEffectiveCapacitanceAndVoltages) {
  spefnet_record* net = chain();
  const double times[] = {0, 1000};
  const double values[] = {0, 1};
  // Pin capacitances always count here: u2 is NAND2_X1 A2.
  const double ceff = compute_awe_region_ceff_multiramp(driver, 0, times, values, 400, 600, 0.4, 0.6, 2, 0);
  EXPECT_NEAR(ceff, 2.0 + 0.0016642, 1e-4);
  EXPECT_EQ(net->awe(u2).awecomputed, 1);
  std::vector<long double> v1, v2;
  ASSERT_TRUE(compute_awe_voltage_at_timepoints_multiramp(driver, times, values, 2.0, 400, 600, 2, v1, v2, 0));
  EXPECT_NEAR(double(v1[size_t(net->drivernode)]), 0.8, 1e-12);
  // Lagging by its Elmore delay (the fit added the pin capacitance at u2).
  EXPECT_NEAR(double(v2[size_t(u2)]), 2 * (0.6 - (3e-9 + 2 * 1.6642e-15 * 1000) / 1000e-9), 1e-9);
  EXPECT_NEAR(compute_awe_region_ceff_multiramp(driver, 0, times, values, 400, 600, 0.4, 0.6, 2, 0), 2.0 + 0.0016642,
              1e-4);
}

// The timing engine's forms fit a net that has no model yet, then reuse it.
TEST_F(Awe, DelayFormsFitOnFirstUse) {
  spefnet_record* net = chain();
  const double times[] = {0, 0.001};
  const double rise[] = {0, 1};
  const double fall[] = {1, 0};
  double delay = 0, slew = 0;
  ASSERT_TRUE(compute_awe_model_analytical_delay_slew_multiramp_rise(driver, u2, times, rise, 2, delay, slew, 0));
  EXPECT_EQ(net->awe(u2).awecomputed, 1);
  // Pin capacitance added: 1 pF + 1.6642 fF at u2. A step into the exact model.
  const double risedelay = delay;
  EXPECT_GT(risedelay, 0.69 * 3.0 * 0.9);
  EXPECT_LT(risedelay, 3.0 * 1.2);
  ASSERT_TRUE(compute_awe_model_analytical_delay_slew_multiramp_fall(driver, u2, times, fall, 2, delay, slew, 0));
  EXPECT_NEAR(delay, risedelay, 1e-6);
  EXPECT_GT(slew, 0.0);
  EXPECT_FALSE(compute_awe_model_analytical_delay_slew_multiramp_rise(driver, 7, times, rise, 2, delay, slew, 0));
}

// A chain of 100,000 nodes: the walks and the moment passes keep their own stacks.
TEST_F(Awe, LongChain) {
  driver = gatepin("c17/inst_0/ZN");
  spefnet_record* net = allocate_spefnet(RCNET_LONGEST, driver, 0);
  const int n = 100000;
  net->add_node("c17/inst_0/ZN");
  for (int i = 1; i < n; ++i) {
    net->add_node("n" + std::to_string(i));
    net->add_resistor(i - 1, i, 1e-3);
    net->add_capacitor(i, 1e-6);
  }
  captured([&] { obtain_awe_spefnet_poles_and_residues(driver, 0, 0, 0); });
  EXPECT_EQ(net->nodes[size_t(n - 1)].level, n - 1);
  EXPECT_EQ(net->awe(n - 1).awecomputed, 1);
  EXPECT_GT(net->awe(n - 1).pole1, 0.0L);
}

}  // namespace
