#include "timing/interconnect/rc_net.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "interconnect_session.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"

namespace {

using RcNet = InterconnectSession;

TEST_F(RcNet, NodesAreBoundToTheReceiversTheyName) {
  const hashref driver = gatepin("c17/inst_0/ZN");
  ASSERT_NE(allocate_spefnet(RCNET_LONGEST, driver, 0), nullptr);
  struct Case {
    const char* name;
    const char* bound;  // the receiver the node stands for, "" for none
  } cases[] = {
      {"c17/inst_2/A2", "c17/inst_2/A2"},  // a component input pin
      {"c17/inst_1/ZN", ""},               // a component output pin
      {"c17/nx3", ""},                     // a top-level input port
      {"c17/nx23", "c17/nx23"},            // a top-level output port
      {"net_1:1", ""},                     // an internal node
      {"inst_3/A2", "c17/inst_3/A2"},      // a user hierarchical name
      {"c17/inst_0/ZN", ""},               // the driver itself: the driver node, unbound
  };
  for (const Case& c : cases) {
    const int i = insert_gatepin_spefnode(RCNET_LONGEST, driver, c.name, 0);
    ASSERT_GE(i, 0) << c.name;
    const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, 0);
    EXPECT_STREQ(net->nodename(i), c.name);
    const hashref g = net->nodes[size_t(i)].gatepin;
    EXPECT_EQ(g.none() ? std::string() : design[0].gatepins.name(g), c.bound) << c.name;
  }
  spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, 0);
  EXPECT_EQ(net->drivernode, 6);
  // A known name gives its node and adds nothing.
  EXPECT_EQ(insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_1/ZN", 0), 1);
  EXPECT_EQ(net->nodecount(), 7);
  EXPECT_EQ(find_spefnode_index_by_name(RCNET_LONGEST, driver, "NET_1:1", 0), -1);
  EXPECT_EQ(find_spefnode_index_by_name_case_insensitive(RCNET_LONGEST, driver, "NET_1:1", 0), 4);
  // The hold analysis keeps nets of its own.
  EXPECT_EQ(get_gatepin_spefnet(RCNET_SHORTEST, driver, 0), nullptr);
  EXPECT_EQ(insert_gatepin_spefnode(RCNET_SHORTEST, driver, "x", 0), -1);
}

TEST_F(RcNet, StarNetOfComponentInputsAndOfAPort) {
  spefnet_record* net = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_0/ZN"), &net, 0, 0), 1);
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(net->nodecount(), 3);
  EXPECT_STREQ(net->nodename(net->drivernode), "c17/inst_0/ZN");
  ASSERT_EQ(net->rescount(), 2);
  ASSERT_EQ(net->capcount(), 2);
  for (const auto& r : net->resistors) {
    EXPECT_EQ(r.nodeA, net->drivernode);
    EXPECT_DOUBLE_EQ(r.value, 1e-8);
  }
  // NAND2_X1 A2: 1.6642 fF.
  for (const auto& c : net->capacitors) EXPECT_NEAR(c.value, 0.0016642, 1e-12);
  for (int i = 1; i < 3; ++i) EXPECT_FALSE(net->nodes[size_t(i)].gatepin.none());

  levelise_spefnet(*net, net->drivernode);
  EXPECT_EQ(net->levelised, 1);
  EXPECT_EQ(net->nodes[0].level, 0);
  EXPECT_EQ(net->nodes[1].level, 1);
  EXPECT_EQ(net->nodes[2].level, 1);
  ASSERT_NE(net->ceffinfo(1), nullptr);
  EXPECT_EQ(net->ceffinfo(1)->written_regions(), nullptr);  // none until handed out for writing
  EXPECT_EQ(net->ceffinfo(1)->regions().ceffrise.size(), 3u);  // three voltage regions
  EXPECT_EQ(net->ceffinfo(1)->regions().shieldingfall[2], 1.0);
  EXPECT_EQ(net->ceffinfo(1)->written_regions(), &net->ceffinfo(1)->regions());
  {
    // A region written keeps its value, the others their first one, until the next assign.
    region_values& slews = net->ceffinfo(1)->regions().slewrise;
    slews[1] = 0.25;
    const region_values& read = slews;
    EXPECT_EQ(read[0], 0.0);
    EXPECT_EQ(read[1], 0.25);
    EXPECT_EQ(read[2], 0.0);
    slews.assign(4, 1.0);
    EXPECT_EQ(read.size(), 4u);
    EXPECT_EQ(read[1], 1.0);
    EXPECT_EQ(read[3], 1.0);
  }

  spefnet_record* portnet = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_4/ZN"), &portnet, 0, 0), 1);
  ASSERT_EQ(portnet->nodecount(), 2);
  EXPECT_STREQ(portnet->nodename(1), "c17/nx23");
  EXPECT_DOUBLE_EQ(portnet->capacitors[0].value, 1e-11);  // a port without a load
  // A port with its wire and pin loads in the setup timing table.
  init_delaylongestgatepinhash(0);
  insert_gatepin_SDC_wireload_longest(gatepin("c17/nx22"), 0.02);
  insert_gatepin_SDC_pinload_longest(gatepin("c17/nx22"), 0.005);
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_5/ZN"), &portnet, 0, 0), 1);
  EXPECT_DOUBLE_EQ(portnet->capacitors[0].value, 0.025);
  clear_delaylongestgatepinhash(0);

  // No fan-out: nothing is made.
  EXPECT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/nx23"), &net, 0, 0), -1);
  EXPECT_EQ(get_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/nx23"), 0), nullptr);
}

// A finished net takes an injection node and capacitor and gives them back.
TEST_F(RcNet, AppendAndRemoveRestoreTheNet) {
  const hashref driver = gatepin("c17/inst_0/ZN");
  spefnet_record* net = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, driver, &net, 0, 0), 1);
  const int node = append_gatepin_spefnode(RCNET_LONGEST, driver, "inject", 0);
  EXPECT_EQ(node, 3);
  ASSERT_EQ(append_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, node, 0, 0.5), 2);
  EXPECT_DOUBLE_EQ(net->node_capacitance(node), 0.5);
  const std::string refused =
      captured([&] { EXPECT_EQ(remove_gatepin_spefnode(RCNET_LONGEST, driver, "inject", 0), -1); });
  EXPECT_TRUE(contains(refused, "ERROR: Capacitors or Resistors are connected to inject node.")) << refused;
  remove_last_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, 0);
  EXPECT_EQ(remove_gatepin_spefnode(RCNET_LONGEST, driver, "inject", 0), 3);
  EXPECT_EQ(net->nodecount(), 3);
  EXPECT_EQ(net->capcount(), 2);
  EXPECT_NEAR(net->node_capacitance(1) + net->node_capacitance(2), 2 * 0.0016642, 1e-12);
}

TEST_F(RcNet, RemovingANodeRenumbersTheNodeThatTakesItsPlace) {
  const hashref driver = gatepin("c17/inst_0/ZN");
  spefnet_record* net = allocate_spefnet(RCNET_LONGEST, driver, 0);
  const int d = insert_gatepin_spefnode(RCNET_LONGEST, driver, "c17/inst_0/ZN", 0);
  const int lonely = insert_gatepin_spefnode(RCNET_LONGEST, driver, "lonely", 0);
  const int a = insert_gatepin_spefnode(RCNET_LONGEST, driver, "a", 0);
  insert_gatepin_spefresistor(RCNET_LONGEST, driver, d, a, 0, 1.0);
  insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, driver, a, 0, 2.0);
  captured([&] { EXPECT_EQ(remove_gatepin_spefnode(RCNET_LONGEST, driver, "a", 0), -1); });
  EXPECT_EQ(remove_gatepin_spefnode(RCNET_LONGEST, driver, "lonely", 0), lonely);
  ASSERT_EQ(net->nodecount(), 2);
  EXPECT_STREQ(net->nodename(1), "a");
  EXPECT_EQ(net->resistors[0].nodeB, 1);
  EXPECT_EQ(net->capacitors[0].nodeA, 1);
  EXPECT_DOUBLE_EQ(net->node_capacitance(1), 2.0);
  // The node that moved keeps its record and its model; the freed position's are gone.
  levelise_spefnet(*net, d);
  EXPECT_NE(net->ceffinfo(1), nullptr);
  EXPECT_NE(insert_gatepin_spefnode(RCNET_LONGEST, driver, "lonely", 0), -1);
  EXPECT_EQ(net->ceffinfo(2), nullptr);
  remove_spefnet_resistor_by_index(*net, 5);  // out of range: nothing
  remove_spefnet_resistor_by_index(*net, 0);
  EXPECT_EQ(net->rescount(), 0);
}

// A node's model is kept packed; every value comes back to the last bit of an extended-precision
// number, whatever its range and sign.
TEST(PackedNodeModel, ValuesComeBackExactly) {
  using limits = std::numeric_limits<long double>;
  const long double values[] = {1.0L / 3.0L,       -1.0L, 0.0L, -0.0L, 1e12L + 1.0L / 7.0L, limits::min() / 4,
                                limits::max(),     -limits::max(), limits::infinity(), -limits::infinity(),
                                limits::quiet_NaN(), 2.0L / 3e-12L};
  for (long double v : values) {
    spefnode_awe a;
    a.pole1 = v;
    a.pole2 = -v / 3;
    a.residue1 = v * 7;
    a.residue2 = 1.0L - v;
    a.awecomputed = std::isnan(v) ? 0 : 1;
    const spefnode_awe b = packed_spefnode_awe(a).unpack();
    const long double in[4] = {a.pole1, a.pole2, a.residue1, a.residue2};
    const long double out[4] = {b.pole1, b.pole2, b.residue1, b.residue2};
    for (int k = 0; k < 4; ++k) {
      if (std::isnan(in[k])) {
        EXPECT_TRUE(std::isnan(out[k])) << k;
        continue;
      }
      EXPECT_EQ(in[k], out[k]) << double(v) << " " << k;
      EXPECT_EQ(std::signbit(in[k]), std::signbit(out[k])) << double(v) << " " << k;
    }
    EXPECT_EQ(b.awecomputed, a.awecomputed);
    EXPECT_EQ(packed_spefnode_awe(a).computed(), a.awecomputed != 0);
  }
  EXPECT_FALSE(packed_spefnode_awe().computed());
  EXPECT_EQ(packed_spefnode_awe().unpack().pole1, 0.0L);
}

// The pin loads a net's fits were made with are kept as the loads that are not zero; they
// compare as the full list of numbers would.
TEST(NodeLoads, CompareAsTheFullList) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> fit = {0.0, 0.002, 0.0, 0.0, 0.004};
  struct Case {
    const char* what;
    std::vector<double> loads;
    bool same;
  } cases[] = {
      {"the same loads", {0.0, 0.002, 0.0, 0.0, 0.004}, true},
      {"a negative zero is zero", {-0.0, 0.002, 0.0, -0.0, 0.004}, true},
      {"a load where there was none", {0.0, 0.002, 0.001, 0.0, 0.004}, false},
      {"no load where there was one", {0.0, 0.0, 0.0, 0.0, 0.004}, false},
      {"another load", {0.0, 0.002, 0.0, 0.0, 0.005}, false},
      {"a node more", {0.0, 0.002, 0.0, 0.0, 0.004, 0.0}, false},
      {"a node fewer", {0.0, 0.002, 0.0, 0.0}, false},
      {"no nodes", {}, false},
  };
  node_loads held;
  EXPECT_TRUE(held.empty());
  EXPECT_TRUE(held.same({}));
  EXPECT_FALSE(held.same(fit));
  held.assign(fit);
  EXPECT_FALSE(held.empty());
  for (const Case& c : cases) EXPECT_EQ(held.same(c.loads), c.same) << c.what;
  // A NaN differs from everything, itself included.
  held.assign({0.0, nan});
  EXPECT_FALSE(held.same({0.0, nan}));
  EXPECT_FALSE(held.same({0.0, 0.0}));
}

// A resistor loop: every node is entered once and the closing resistor is left out, with one
// warning for the net however often it is walked.
TEST_F(RcNet, LoopsAreWalkedOnceWithOneWarning) {
  const HandNet loop = rc_loop();
  const hashref driver = loop.driver;
  spefnet_record* net = loop.net;
  const int d = loop.d, a = loop.a, b = loop.b;
  insert_gatepin_spefresistor(RCNET_LONGEST, driver, b, -1, 0, 1.0);  // to ground: not followed
  const std::string first = captured([&] { levelise_spefnet(*net, net->drivernode); });
  EXPECT_TRUE(contains(first, "WARNING: RC Net of Gatepin c17/inst_0/ZN has a Resistor Loop at Node")) << first;
  EXPECT_EQ(net->nodes[size_t(a)].level, 1);
  EXPECT_EQ(net->nodes[size_t(b)].level, 2);
  rcnet_tree tree;
  const std::string second = captured([&] { build_spefnet_tree(*net, d, tree); });
  EXPECT_EQ(second, "");
  EXPECT_EQ(tree.preorder.size(), 3u);
  EXPECT_EQ(tree.postorder.size(), 3u);
  EXPECT_EQ(tree.parentres[size_t(b)], 1);
}

// Walks keep their own stack: a chain of 100,000 nodes is levelised.
TEST_F(RcNet, LongChainIsLevelised) {
  const hashref driver = gatepin("c17/inst_0/ZN");
  spefnet_record* net = allocate_spefnet(RCNET_LONGEST, driver, 0);
  const int n = 100000;
  net->add_node("c17/inst_0/ZN");
  for (int i = 1; i < n; ++i) {
    net->add_node("n" + std::to_string(i));
    net->add_resistor(i - 1, i, 0.001);
  }
  levelise_spefnet(*net, 0);
  EXPECT_EQ(net->nodes[size_t(n - 1)].level, n - 1);
  EXPECT_EQ(net->levelised, 1);
}

TEST_F(RcNet, ClearingDropsTheNets) {
  const hashref driver = gatepin("c17/inst_0/ZN");
  ASSERT_NE(allocate_spefnet(RCNET_LONGEST, driver, 0), nullptr);
  ASSERT_NE(allocate_spefnet(RCNET_SHORTEST, driver, 0), nullptr);
  clear_gatepin_spefnet(RCNET_LONGEST, driver, 0);
  EXPECT_EQ(get_gatepin_spefnet(RCNET_LONGEST, driver, 0), nullptr);
  EXPECT_NE(get_gatepin_spefnet(RCNET_SHORTEST, driver, 0), nullptr);
  clear_spefnets(RCNET_SHORTEST, 0);
  EXPECT_EQ(get_gatepin_spefnet(RCNET_SHORTEST, driver, 0), nullptr);
  EXPECT_TRUE(rcnets(RCNET_SHORTEST, 0).exists());
  // A gatepin that is not in use owns nothing.
  EXPECT_EQ(allocate_spefnet(RCNET_LONGEST, hashref{0, 0}, 0), nullptr);
}

}  // namespace
