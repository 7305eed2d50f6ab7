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
  const hashref g = pin("s27/inst_7/ZN");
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
  slacks(delayshortestgatepinhash, pin("s27/G17"), 1, 0.5, -7.0);
  EXPECT_EQ(get_gatepin_slack_shortest(pin("s27/G17"), 0), 0.5);
}

TEST_F(SlackQueries, ComponentSlackIgnoresMissingSlacks) {
  TimingTable& t = delaylongestgatepinhash;
  const hashref nand = component("s27/inst_7");
  slacks(t, pin("s27/inst_7/A1"), 0, 1.0, 2.0);
  slacks(t, pin("s27/inst_7/A2"), 0, 0.5, 4.0);
  slacks(t, pin("s27/inst_7/ZN"), 0, 3.0, 3.0);
  EXPECT_EQ(get_component_slack_longest(nand, 0), 0.0);
  slacks(t, pin("s27/inst_7/A2"), 0, DBL_MAX, -4.0);
  EXPECT_EQ(get_component_slack_longest(nand, 0), 0.0);
  slacks(t, pin("s27/inst_7/ZN"), 0, -0.25, -0.5);
  EXPECT_EQ(get_component_slack_longest(nand, 0), -0.5);
  // A pin without gatepin is reported and skipped.
  ASSERT_EQ(delete_gatepin(0, "s27/inst_7/A1"), 0);
  const std::string out = captured([&] { EXPECT_EQ(get_component_slack_longest(nand, 0), -0.5); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin s27/inst_7/A1 does not exist.\n")) << out;
  EXPECT_EQ(get_component_slack_longest(hashref{}, 0), 0.0);
}

TEST_F(SlackQueries, TotalNegativeSlack) {
  TimingTable& t = delaylongestgatepinhash;
  t.TNS = -0.123456789;
  EXPECT_DOUBLE_EQ(get_total_negative_slack_longest(0), -0.1234568);
  t.state = TABLE_ARRIVALS;
  std::string out = captured([] { EXPECT_EQ(get_total_negative_slack_longest(0), DBL_MAX); });
  EXPECT_TRUE(contains(out, "ERROR: Setup Slack Info NOT Present for TNS Computation!")) << out;
  // Not accumulated by a required-time pass: the sum over the constrained edges, with a warning.
  t.state = TABLE_REQUIRED;
  t.TNS = DBL_MAX;
  const hashref a = pin("s27/inst_15/D"), b = pin("s27/G17"), c = pin("s27/inst_14/D");
  t[a].constraint_flag = 3;
  t[a].rise_RAT = 1.0, t[a].rise_arrival = 1.5;  // -0.5
  t[a].fall_RAT = 1.0, t[a].fall_arrival = 1.25;  // -0.25
  t[b].constraint_flag = 2;
  t[b].rise_RAT = 0.0, t[b].rise_arrival = 9.0;  // rise not constrained
  t[b].fall_RAT = 2.0, t[b].fall_arrival = 3.0;  // -1
  t[c].constraint_flag = 0;
  t[c].rise_RAT = 0.0, t[c].rise_arrival = 9.0;
  out = captured([] { EXPECT_DOUBLE_EQ(get_total_negative_slack_longest(0), -1.75); });
  EXPECT_TRUE(contains(out, "WARNING: TNS computed only for Sequential elements, as RAT backannotation has not been "
                            "performed!"))
      << out;
  // The hold table counts arrival minus required time.
  TimingTable& h = delayshortestgatepinhash;
  h.TNS = DBL_MAX;
  h[a].constraint_flag = 1;
  h[a].rise_arrival = 1.0, h[a].rise_RAT = 1.2;
  captured([] { EXPECT_DOUBLE_EQ(get_total_negative_slack_shortest(0), -0.2); });
}

TEST_F(SlackQueries, WorstEndpointAmongFlipFlopInputsAndOutputs) {
  // Without a library no cell is a flip-flop, and unconstrained outputs are no endpoint.
  TimingTable& t = delaylongestgatepinhash;
  t.worstslack = pin("s27/G0");
  EXPECT_EQ(update_worstslack_gatepin(t, 0, 0), 0);
  EXPECT_TRUE(t.worstslack.none());

  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  const hashref d15 = pin("s27/inst_15/D"), d16 = pin("s27/inst_16/D"), out = pin("s27/G17");
  // A flip-flop input counts only when constrained; earlier endpoints win ties.
  slacks(t, d15, 0, -5.0, -5.0);
  slacks(t, d16, 1, -2.0, 1.0);
  captured([&] { EXPECT_EQ(update_worstslack_gatepin(t, 0, 0), 0); });
  EXPECT_EQ(t.worstslack, d16);
  slacks(t, out, 0, 4.0, -2.0);
  captured([&] { update_worstslack_gatepin(t, 0, 0); });
  EXPECT_EQ(t.worstslack, d16);
  // An output port takes part without a flag test.
  slacks(t, out, 0, 4.0, -3.0);
  captured([&] { update_worstslack_gatepin(t, 0, 0); });
  EXPECT_EQ(t.worstslack, out);
  // In the hold table a missing slack (the lowest double) is no endpoint either.
  TimingTable& h = delayshortestgatepinhash;
  slacks(h, d16, 1, 0.5, 0.25);
  captured([&] { update_worstslack_gatepin(h, 0, 0); });
  EXPECT_EQ(h.worstslack, d16);
}

}  // namespace
