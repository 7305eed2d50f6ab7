// Slack of a gatepin and of a component, the total negative slack and the worst endpoint.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "timing/graph/slack_queries.h"
#include "timing_session.h"

namespace {

class SlackQueries : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/s27.v"));
    init_delaylongestgatepinhash(0);
    init_delayshortestgatepinhash(0);
    delaylongestgatepinhash.state = TABLE_REQUIRED;
    delayshortestgatepinhash.state = TABLE_REQUIRED;
  }
  static hashref component(const std::string& name) {
    hashref c;
    EXPECT_EQ(get_componenthash_indices(name.c_str(), c, 0), 1) << name;
    return c;
  }
  static void slacks(TimingTable& t, hashref g, int flag, double rise, double fall) {
    t[g].constraint_flag = int8_t(flag);
    t[g].rise_slack = rise;
    t[g].fall_slack = fall;
  }
};

TEST_F(SlackQueries, GatepinSlackByConstrainedEdges) {
  TimingTable& t = delaylongestgatepinhash;
  const hashref g = gatepin("s27/inst_7/ZN");
  const struct {
    int flag;
    double expected;
  } cases[] = {{1, -1.0}, {2, 3.0}, {3, -1.0}, {0, DBL_MAX}, {-32, DBL_MAX}};
  for (const auto& c : cases) {
    slacks(t, g, c.flag, -1.0, 3.0);
    EXPECT_EQ(get_gatepin_slack_longest(g, 0), c.expected) << "flag " << c.flag;
  }
  slacks(t, g, 3, -1.0, 3.0);
  t.state = TABLE_CYCLIC_SLEWS;
  EXPECT_EQ(get_gatepin_slack_longest(g, 0), DBL_MAX);
  t.state = TABLE_REQUIRED;
  ASSERT_EQ(delete_gatepin(0, "s27/inst_7/ZN"), 0);
  EXPECT_EQ(get_gatepin_slack_longest(g, 0), DBL_MAX);
  slacks(delayshortestgatepinhash, gatepin("s27/G17"), 1, 0.5, -7.0);
  EXPECT_EQ(get_gatepin_slack_shortest(gatepin("s27/G17"), 0), 0.5);
}

TEST_F(SlackQueries, ComponentSlackIgnoresMissingSlacks) {
  TimingTable& t = delaylongestgatepinhash;
  const hashref nand = component("s27/inst_7");
  slacks(t, gatepin("s27/inst_7/A1"), 0, 1.0, 2.0);
  slacks(t, gatepin("s27/inst_7/A2"), 0, 0.5, 4.0);
  slacks(t, gatepin("s27/inst_7/ZN"), 0, 3.0, 3.0);
  EXPECT_EQ(get_component_slack_longest(nand, 0), 0.0);
  slacks(t, gatepin("s27/inst_7/A2"), 0, DBL_MAX, -4.0);
  EXPECT_EQ(get_component_slack_longest(nand, 0), 0.0);
  slacks(t, gatepin("s27/inst_7/ZN"), 0, -0.25, -0.5);
  EXPECT_EQ(get_component_slack_longest(nand, 0), -0.5);
  // A pin without gatepin is reported and skipped.
  ASSERT_EQ(delete_gatepin(0, "s27/inst_7/A1"), 0);
  const std::string out = captured([&] { EXPECT_EQ(get_component_slack_longest(nand, 0), -0.5); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin s27/inst_7/A1 does not exist.\n")) << out;
  EXPECT_EQ(get_component_slack_longest(hashref{}, 0), 0.0);
}

TEST_F(SlackQueries, AllPinsNegativeSlack) {
  TimingTable& t = delaylongestgatepinhash;
  t.allpinsnegativeslack = -0.123456789;
  EXPECT_DOUBLE_EQ(get_all_pins_negative_slack_longest(0), -0.1234568);
  t.state = TABLE_ARRIVALS;
  std::string out = captured([] { EXPECT_EQ(get_all_pins_negative_slack_longest(0), DBL_MAX); });
  EXPECT_TRUE(contains(out, "ERROR: Setup Slack Info NOT Present for TNS Computation!")) << out;
  // Not accumulated by a required-time pass: the sum over the constrained edges, with a warning.
  t.state = TABLE_REQUIRED;
  t.allpinsnegativeslack = DBL_MAX;
  const hashref a = gatepin("s27/inst_15/D"), b = gatepin("s27/G17"), c = gatepin("s27/inst_14/D");
  t[a].constraint_flag = 3;
  t[a].rise_RAT = 1.0, t[a].rise_arrival = 1.5;  // -0.5
  t[a].fall_RAT = 1.0, t[a].fall_arrival = 1.25;  // -0.25
  t[b].constraint_flag = 2;
  t[b].rise_RAT = 0.0, t[b].rise_arrival = 9.0;  // rise not constrained
  t[b].fall_RAT = 2.0, t[b].fall_arrival = 3.0;  // -1
  t[c].constraint_flag = 0;
  t[c].rise_RAT = 0.0, t[c].rise_arrival = 9.0;
  out = captured([] { EXPECT_DOUBLE_EQ(get_all_pins_negative_slack_longest(0), -1.75); });
  EXPECT_TRUE(contains(out, "WARNING: Negative slack of the constrained pins taken from their required times and "
                            "arrivals, as RAT backannotation has not been performed!"))
      << out;
  // The hold table counts arrival minus required time.
  TimingTable& h = delayshortestgatepinhash;
  h.allpinsnegativeslack = DBL_MAX;
  h[a].constraint_flag = 1;
  h[a].rise_arrival = 1.0, h[a].rise_RAT = 1.2;
  captured([] { EXPECT_DOUBLE_EQ(get_all_pins_negative_slack(delayshortestgatepinhash, 0), -0.2); });
}

// The total negative slack: each endpoint (flip-flop data pin, output port) once, with the worse
// of its constrained slacks when negative; no other pin, and not the all-pin sum the table keeps.
TEST_F(SlackQueries, TotalNegativeSlackCountsEachEndpointOnce) {
  TimingTable& t = delaylongestgatepinhash;
  TimingTable& h = delayshortestgatepinhash;
  t.allpinsnegativeslack = h.allpinsnegativeslack = -123.0;
  // Without a library no cell is a flip-flop: the output port alone counts.
  const hashref d15 = gatepin("s27/inst_15/D"), d16 = gatepin("s27/inst_16/D"), out = gatepin("s27/G17");
  slacks(t, d15, 3, -0.5, -0.25);
  slacks(t, out, 3, -7.0, -1.0);
  EXPECT_DOUBLE_EQ(get_total_negative_slack_longest(0), -7.0);
  // With it, the flip-flops' data pins join (the list kept from before is not reused).
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  const struct {
    const char* pin;
    int flag;
    double rise, fall;
  } cases[] = {
      {"s27/inst_15/D", 3, -0.5, -0.25},     // the worse edge, once: -0.5
      {"s27/inst_16/D", 1, -2.0, -9.0},      // the fall edge is not constrained: -2
      {"s27/G17", 2, -7.0, -1.0},            // an output port, its constrained edge: -1
      {"s27/inst_14/D", 3, DBL_MAX, DBL_MAX},  // no slack: nothing
      {"s27/inst_14/RN", 0, -4.0, -4.0},     // not constrained: nothing
      {"s27/inst_14/CK", 3, -5.0, -5.0},     // a clock pin is no endpoint
      {"s27/inst_7/ZN", 3, -6.0, -6.0},      // nor is a gate on the path
      {"s27/inst_7/A1", 3, -6.0, -6.0},
  };
  for (const auto& c : cases) slacks(t, gatepin(c.pin), c.flag, c.rise, c.fall);
  const double expected = -0.5 - 2.0 - 1.0;
  std::string printed = captured([&] { EXPECT_DOUBLE_EQ(get_total_negative_slack_longest(0), expected); });
  EXPECT_EQ(printed, "");
  // A slack moved in place (an incremental update, a restore) shows at once.
  t[d16].rise_slack = -3.0;
  EXPECT_DOUBLE_EQ(get_total_negative_slack_longest(0), expected - 1.0);
  t[d16].rise_slack = -2.0;
  // An endpoint taken out of the netlist no longer counts.
  ASSERT_EQ(delete_gatepin(0, "s27/inst_15/D"), 0);
  EXPECT_DOUBLE_EQ(get_total_negative_slack_longest(0), expected + 0.5);
  // The hold table: arrival less required time, the lowest double for a missing slack.
  slacks(h, d16, 3, -0.125, 0.5);
  slacks(h, out, 3, -DBL_MAX, -DBL_MAX);
  EXPECT_DOUBLE_EQ(get_total_negative_slack_shortest(0), -0.125);
  // No required times: the ERROR line and the largest double.
  t.state = TABLE_ARRIVALS;
  printed = captured([] { EXPECT_EQ(get_total_negative_slack_longest(0), DBL_MAX); });
  EXPECT_TRUE(contains(printed, "ERROR: Setup Slack Info NOT Present for TNS Computation!")) << printed;
}

TEST_F(SlackQueries, WorstEndpointAmongFlipFlopInputsAndOutputs) {
  // Without a library no cell is a flip-flop, and unconstrained outputs are no endpoint.
  TimingTable& t = delaylongestgatepinhash;
  t.worstslack = gatepin("s27/G0");
  EXPECT_EQ(update_worstslack_gatepin(t, 0, 0), 0);
  EXPECT_TRUE(t.worstslack.none());

  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  const hashref d15 = gatepin("s27/inst_15/D"), d16 = gatepin("s27/inst_16/D"), out = gatepin("s27/G17");
  // The endpoints found through the components' and ports' cross references, and again by
  // their names with the cross references off: the same pin either way.
  auto worst = [&](TimingTable& table) {
    captured([&] { EXPECT_EQ(update_worstslack_gatepin(table, 0, 0), 0); });
    const hashref crossreferenced = table.worstslack;
    const int kept = globalcrossreferencing;
    globalcrossreferencing = 0;
    table.worstslack = hashref{};
    captured([&] { EXPECT_EQ(update_worstslack_gatepin(table, 0, 0), 0); });
    globalcrossreferencing = kept;
    EXPECT_EQ(table.worstslack, crossreferenced) << "by name";
    return crossreferenced;
  };
  ASSERT_EQ(globalcrossreferencing, 1);
  // A flip-flop input counts only when constrained; earlier endpoints win ties.
  slacks(t, d15, 0, -5.0, -5.0);
  slacks(t, d16, 1, -2.0, 1.0);
  EXPECT_EQ(worst(t), d16);
  slacks(t, out, 0, 4.0, -2.0);
  EXPECT_EQ(worst(t), d16);
  // An output port takes part without a flag test.
  slacks(t, out, 0, 4.0, -3.0);
  EXPECT_EQ(worst(t), out);
  // In the hold table a missing slack (the lowest double) is no endpoint either.
  TimingTable& h = delayshortestgatepinhash;
  slacks(h, d16, 1, 0.5, 0.25);
  EXPECT_EQ(worst(h), d16);
  // A flip-flop input whose gatepin is gone since: its cross reference names no pin, and
  // the name finds none either ("Floating Input?"), so the other endpoints decide.
  slacks(h, d15, 1, 0.125, 0.125);
  EXPECT_EQ(worst(h), d15);
  ASSERT_EQ(delete_gatepin(0, "s27/inst_15/D"), 0);
  EXPECT_EQ(worst(h), d16);
}

}  // namespace
