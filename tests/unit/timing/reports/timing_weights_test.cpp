// Placement timing weights: the slack-to-weight mappings at their anchor points, and the four
// listing commands on s27 with setup slacks set by the test, so that the thresholds and every
// weight are known.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "../graph/timing_session.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/timing_weights.h"

namespace {

std::string weight_line(double w) {
  char line[64];
  snprintf(line, sizeof line, "Timing Weight: %.19lf\n", double(float(w)));
  return line;
}

struct MapType {
  explicit MapType(int type) { tdplaceslacktoweightmaptype = type; }
  ~MapType() { tdplaceslacktoweightmaptype = 1; }
};

TEST(TimingWeightMapping, AnchorPoints) {
  const slack_thresholds t{4.0, -2.0, 1.0};  // maximum, minimum, mean
  // Defaults: weight 10 at the worst slack, 0.4 at the best, p = 0.3.
  const double g = 1.0 + 9.0 * 0.7;  // the type-3 base
  struct Case {
    int type;
    double slack, weight;
  } cases[] = {
      {1, -2.0, 10.0}, {1, 1.0, 1.0}, {1, 4.0, 0.4}, {1, -0.5, 5.5}, {1, 2.5, 0.7},
      {2, -2.0, 10.0}, {2, 1.0, 1.0}, {2, -0.5, std::sqrt(10.0)}, {2, 4.0, 0.4},
      // Type 3 meets the linear map 30% of the way from the worst slack to the mean and
      // rises above the maximum weight below it.
      {3, -1.1, 7.3}, {3, -2.0, std::pow(g, 1.0 / 0.7)}, {3, 1.0, 1.0},
      // Any other type is one straight line through the mean and the best slack.
      {0, -2.0, 1.6}, {0, 4.0, 0.4}, {7, -2.0, 1.6},
  };
  for (const Case& c : cases) {
    const MapType type(c.type);
    EXPECT_NEAR(map_slack_to_timing_weight(c.slack, t), c.weight, 1e-9) << "type " << c.type << " slack " << c.slack;
  }
}

// One timed output, all outputs at one slack, or none at all: the scale of a side is zero (or
// the mean NaN). Every type then answers 1, the weight of the mean, never inf or NaN.
TEST(TimingWeightMapping, DegenerateThresholdsGiveFiniteWeights) {
  const double nan = std::nan("");
  const slack_thresholds single{0.5, 0.5, 0.5}, flatbelow{3.0, 1.0, 1.0}, flatabove{1.0, -1.0, 1.0},
      empty{-DBL_MAX, DBL_MAX, nan};
  struct Case {
    slack_thresholds t;
    double slack;
  } cases[] = {{single, 0.5}, {single, 0.2}, {single, 0.9}, {flatbelow, 0.5}, {flatabove, 2.0}, {empty, 0.0}};
  for (int type : {0, 1, 2, 3}) {
    const MapType m(type);
    for (const Case& c : cases) {
      // Type 0 maps slacks below the mean by the upper side, which has a width here.
      if (type == 0 && &c == &cases[3]) continue;
      const double w = map_slack_to_timing_weight(c.slack, c.t);
      EXPECT_TRUE(std::isfinite(w)) << "type " << type << " slack " << c.slack;
      EXPECT_EQ(w, 1.0) << "type " << type << " slack " << c.slack;
    }
  }
}

class TimingWeights : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_TRUE(load_design("tau2015/s27.v"));
  }
  // Average setup slacks 2 (inst_12/ZN), -2 (inst_0/ZN) and 1 (inst_9/ZN): thresholds 2, -2
  // and 1/3. Every other pin has no slack.
  void slacks() {
    init_delaylongestgatepinhash(0);
    delaylongestgatepinhash.state = TABLE_REQUIRED;
    set("s27/inst_12/ZN", 1.0, 3.0);
    set("s27/inst_0/ZN", -2.0, -2.0);
    set("s27/inst_9/ZN", 0.5, 1.5);
    set("s27/inst_12/A", -9.0, -9.0);  // an input pin takes no part
  }
  void set(const std::string& pin, double rise, double fall) {
    delaygatepinhash_record& r = delaylongestgatepinhash[gatepin(pin)];
    r.rise_slack = rise;
    r.fall_slack = fall;
  }
};

TEST_F(TimingWeights, ThresholdsAreOverCellOutputsWithSlacks) {
  slacks();
  const slack_thresholds t = identify_slack_to_weight_max_min_threshold(0);
  EXPECT_EQ(t.maximum, 2.0);
  EXPECT_EQ(t.minimum, -2.0);
  EXPECT_NEAR(t.mean, 1.0 / 3.0, 1e-15);
}

TEST_F(TimingWeights, OneGatepinOrComponent) {
  slacks();
  struct Case {
    const char* command;
    std::string expected;
    bool averageslack;
  } cases[] = {
      {"list_gatepin_timing_weight s27/inst_0/ZN", "Average Slack: -2.0000000000000000000\n" + weight_line(10.0), true},
      {"list_gatepin_timing_weight s27/inst_12/ZN", weight_line(0.4), true},
      {"list_gatepin_timing_weight s27/inst_9/ZN", weight_line(0.76), true},
      {"list_gatepin_timing_weight s27/inst_12/A", "Gatepin s27/inst_12/A:\n" + weight_line(0.0), false},
      {"list_gatepin_timing_weight s27/inst_8/ZN", "Gatepin s27/inst_8/ZN:\nAverage Slack: inf\n", true},
      {"list_component_timing_weight s27/inst_0", "Component s27/inst_0:\n" + weight_line(10.0), false},
      {"list_component_timing_weight s27/inst_8", "Component s27/inst_8:\n" + weight_line(1.0), false},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    ASSERT_EQ(r.status, TCL_OK) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.expected)) << c.command << "\n" << r.out;
    EXPECT_EQ(contains(r.out, "Average Slack"), c.averageslack) << c.command << "\n" << r.out;
  }
}

TEST_F(TimingWeights, AllGatepinsAndComponents) {
  slacks();
  Result r = run("list_components_timing_weights");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "Dumping Components Timing Weights:")) << r.out;
  size_t components = 0;
  for (size_t at = r.out.find("Component "); at != std::string::npos; at = r.out.find("Component ", at + 1)) ++components;
  EXPECT_EQ(components, design[0].components.count());
  r = run("list_gatepins_timing_weights");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  size_t gatepins = 0;
  for (size_t at = r.out.find("Gatepin "); at != std::string::npos; at = r.out.find("Gatepin ", at + 1)) ++gatepins;
  EXPECT_EQ(gatepins, design[0].gatepins.count());
  EXPECT_TRUE(contains(r.out, "Gatepin s27/inst_0/ZN:\nAverage Slack: -2.0000000000000000000\n" + weight_line(10.0)));
}

TEST_F(TimingWeights, Refusals) {
  struct Case {
    const char* command;
    const char* message;  // empty: the usage answer
  } before[] = {
      {"list_gatepin_timing_weight s27/inst_0/ZN", "ERROR: Delay/Slack Information NOT Present!"},
      {"list_components_timing_weights", "ERROR: Delay/Slack Information NOT Present!"},
  };
  for (const Case& c : before) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out, c.message)) << c.command << "\n" << r.out;
  }
  slacks();
  const Case after[] = {
      {"list_gatepin_timing_weight s27/nosuch/ZN", "ERROR: Specified Gatepin s27/nosuch/ZN, does not exist!"},
      {"list_component_timing_weight nosuch", "ERROR: Specified Component nosuch, does not exist!"},
      {"list_gatepin_timing_weight -x", ""},
      {"list_gatepin_timing_weight a b", ""},
      {"list_gatepin_timing_weight", ""},
      {"list_component_timing_weight", ""},
      {"list_gatepins_timing_weights x", ""},
  };
  for (const Case& c : after) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out, c.message)) << c.command << "\n" << r.out;
  }
  clear_design_and_library();
  const Result r = run("list_gatepins_timing_weights");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step.")) << r.out;
}

}  // namespace
