// Timestamp-based SET annotation: the edge list of a SET case, edge clusters, the odometer over
// the inputs' cases, the fold of pulse lists, and modes 1 and 2 on the flat-table cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../timing/graph/timing_session.h"
#include "analysis/set/set_propagation.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "analysis/set/set_timestamps.h"

namespace {

setscenarios_pulse_record make_case(const std::vector<double>& rises, const std::vector<double>& falls,
                                    const std::vector<char>& directions) {
  setscenarios_pulse_record c;
  c.risearrivals = rises, c.fallarrivals = falls, c.directions = directions;
  c.riseslews.assign(rises.size(), 0.05);
  c.fallslews.assign(falls.size(), 0.05);
  return c;
}

TEST(SetTimestamps, EdgeListOfACase) {
  struct list_case {
    setscenarios_pulse_record c;
    std::vector<std::pair<double, int>> expected;  // (time, edge index)
    std::vector<char> rising;
  };
  const list_case cases[] = {
      // Pulse 0 rises first, pulse 1 falls first: rise0, fall0, fall1, rise1.
      {make_case({1.0, 4.0}, {2.0, 3.0}, {1, 0}), {{1.0, 0}, {2.0, 0}, {3.0, 1}, {4.0, 1}}, {1, 0, 0, 1}},
      // One rise edge and three fall edges: the pair, then two single fall edges; nothing read
      // beyond the rise arrays.
      {make_case({1.0}, {2.0, 5.0, 7.0}, {1, 0, 0}), {{1.0, 0}, {2.0, 0}, {5.0, 1}, {7.0, 2}}, {1, 0, 0, 0}},
      // No rise edge, three fall edges.
      {make_case({}, {2.0, 5.0, 7.0}, {0, 0, 0}), {{2.0, 0}, {5.0, 1}, {7.0, 2}}, {0, 0, 0}},
  };
  for (const list_case& lc : cases) {
    std::vector<timestamp_record> list;
    insert_timinginfo_to_timestamp(list, lc.c, 3, 1, 2);
    ASSERT_EQ(list.size(), lc.expected.size());
    for (size_t k = 0; k < list.size(); ++k) {
      EXPECT_DOUBLE_EQ(list[k].time, lc.expected[k].first) << k;
      EXPECT_EQ(list[k].edge, lc.expected[k].second) << k;
      EXPECT_EQ(list[k].rising, lc.rising[k]) << k;
      EXPECT_EQ(list[k].libpin, 3);
      EXPECT_EQ(list[k].input, 1);
      EXPECT_EQ(list[k].setcase, 2);
    }
  }
  std::vector<timestamp_record> list = {{3, 0, 0, 0, 0, 1}, {1, 0, 1, 0, 0, 1}, {2, 0, 2, 0, 0, 1}, {1, 0, 3, 0, 0, 0}};
  sort_timestamp_arrivals(list);
  EXPECT_EQ(list[0].input, 1);  // equal times keep their order
  EXPECT_EQ(list[1].input, 3);
  EXPECT_DOUBLE_EQ(list[2].time, 2);
  EXPECT_DOUBLE_EQ(list[3].time, 3);
}

TEST(SetTimestamps, ClustersJoinEdgesAtMostEApart) {
  const double E = 0.005;
  std::vector<timestamp_record> joined = {{1.0, 0, 0, 0, 0, 1}, {1.0 + E, 0, 1, 0, 0, 1}};
  std::vector<timestamp_record> apart = {{1.0, 0, 0, 0, 0, 1}, {1.0 + 1.01 * E, 0, 1, 0, 0, 1}};
  EXPECT_EQ(timestamp_clusters(joined, E).size(), 1u);
  EXPECT_EQ(timestamp_clusters(apart, E).size(), 2u);
  // A chain of close edges is one cluster although its ends lie further apart.
  std::vector<timestamp_record> chain = {{1.0, 0, 0, 0, 0, 1}, {1.004, 0, 1, 0, 0, 1}, {1.008, 0, 2, 0, 0, 1}};
  EXPECT_EQ(timestamp_clusters(chain, E).size(), 1u);
  EXPECT_TRUE(timestamp_clusters({}, E).empty());
}

TEST(SetTimestamps, CombinationsRunLikeAnOdometer) {
  std::vector<int> chosen = {0, 0};
  std::vector<std::vector<int>> seen = {chosen};
  while (next_SET_case_combination(chosen, {2, 2})) seen.push_back(chosen);
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  chosen = {0};
  EXPECT_FALSE(next_SET_case_combination(chosen, {1}));
}

TEST(SetTimestamps, FoldAtFivePicoseconds) {
  const double E = 0.005;  // ns
  auto pulses = [](const std::vector<std::pair<double, double>>& ps) {
    std::vector<set_fold_pulse> out;
    for (const auto& [a, b] : ps) out.push_back(set_fold_pulse{{a / 1000, 0, 0}, {b / 1000, 0, 0}, 0.1});
    return out;
  };
  struct fold_case {
    std::vector<std::pair<double, double>> added, accumulated, expected;  // ps
  };
  const fold_case cases[] = {
      {{{30, 40}}, {{10, 20}}, {{10, 20}, {30, 40}}},
      {{{20, 40}}, {{10, 30}}, {{10, 40}}},
      {{{24, 40}}, {{10, 20}}, {{10, 40}}},
      {{{20, 30}, {40, 50}}, {{10, 100}}, {{10, 100}}},
      {{{20, 30}}, {{10, 12}, {60, 70}}, {{10, 12}, {20, 30}, {60, 70}}},
      // A covered pulse that ends early does not cut the one covering it.
      {{{20, 30}}, {{10, 50}, {55, 58}}, {{10, 58}}},
  };
  for (const fold_case& c : cases) {
    const std::vector<set_fold_pulse> out = fold_SET_pulses(pulses(c.added), pulses(c.accumulated), E);
    ASSERT_EQ(out.size(), c.expected.size());
    for (size_t k = 0; k < out.size(); ++k) {
      EXPECT_NEAR(out[k].start.arrival * 1000, c.expected[k].first, 1e-9);
      EXPECT_NEAR(out[k].end.arrival * 1000, c.expected[k].second, 1e-9);
    }
  }
  // The joined pulse carries the largest probability of those it covers.
  std::vector<set_fold_pulse> a = pulses({{10, 30}}), n = pulses({{20, 40}});
  n[0].probability = 0.7;
  EXPECT_DOUBLE_EQ(fold_SET_pulses(n, a, E)[0].probability, 0.7);
}

const std::string kFlatLib = TALVO_SOURCE_DIR "/tests/data/set/flat_cells.lib";

class SetTimestampModes : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    clear_design_and_library();
    saved_ = {setanalysismode, setpropagationmode};
    ASSERT_EQ(run("load_lib {{" + kFlatLib + "}}").status, TCL_OK);
    ASSERT_EQ(load_text("module andy (a, b, y);\n  input a, b;\n  output y;\n  wire n1;\n  BUF u1 (.A(a), .Y(n1));\n"
                        "  AND2 u2 (.A(n1), .B(b), .Y(y));\nendmodule\n")
                  .status,
              TCL_OK);
    ASSERT_EQ(run("set_input_delay 0 a; set_input_delay 0 b; report_timing -corner 0 -longest -backannotate; "
                  "set_static_probability -value 0.5 -startpoints; list_static_probabilities -significant_digits 3")
                  .status,
              TCL_OK);
    setanalysismode = 1;
  }
  void TearDown() override {
    clear_settimingpointsgatepinslookup();
    setanalysismode = saved_[0];
    setpropagationmode = saved_[1];
    currentSETscenarioindex = -1;
    TimingSession::TearDown();
  }
  // Two pulses on the BUF input (ns): [1.0, 1.5] and [3.0, 3.5].
  timingpoint_list propagate(int mode) {
    setpropagationmode = mode;
    currentSETscenarioindex = -1;
    set_seed seed;
    seed.gatepin = gatepin("u1/A");
    seed.pulses = {set_seed_pulse{1.0, 0.05, 1.5, 0.05}, set_seed_pulse{3.0, 0.05, 3.5, 0.05}};
    timingpoint_list points;
    propagate_SET_glitch_from_gatepins(-1, {seed}, 0.8, 0, points, 0);
    return points;
  }
  const setscenarios_timingpoint_record& at(const timingpoint_list& points, const char* name) {
    const long k = get_SETgatepinhash_gatepin_timing_point_index(gatepin(name), nullptr, -1);
    EXPECT_GE(k, 0) << name;
    return points.at(size_t(k));
  }
  std::vector<int> saved_;
};

TEST_F(SetTimestampModes, DetailedModeKeepsPulsesBoundedModeSpansThem) {
  timingpoint_list points = propagate(1);
  const setscenarios_timingpoint_record& buf = at(points, "u1/Y");
  ASSERT_EQ(buf.casecount(), 1);
  const setscenarios_pulse_record& c = buf.cases[0];
  ASSERT_EQ(c.risecount(), 2);
  // BUF: rise 0.10, fall 0.20 later.
  EXPECT_NEAR(c.risearrivals[0], 1.1, 1e-9);
  EXPECT_NEAR(c.fallarrivals[0], 1.7, 1e-9);
  EXPECT_NEAR(c.risearrivals[1], 3.1, 1e-9);
  EXPECT_NEAR(c.fallarrivals[1], 3.7, 1e-9);
  EXPECT_DOUBLE_EQ(buf.caseprobabilities[0], 0.8);
  // The AND2 passes them with B at 1: half the probability.
  const setscenarios_timingpoint_record& y = at(points, "u2/Y");
  ASSERT_EQ(y.casecount(), 1);
  EXPECT_EQ(y.cases[0].risecount(), 2);
  EXPECT_DOUBLE_EQ(y.caseprobabilities[0], 0.4);

  points = propagate(2);
  const setscenarios_timingpoint_record& bounded = at(points, "u1/Y");
  ASSERT_EQ(bounded.casecount(), 1);
  ASSERT_EQ(bounded.cases[0].risecount(), 1);
  EXPECT_NEAR(bounded.cases[0].risearrivals[0], 1.1, 1e-9);
  EXPECT_NEAR(bounded.cases[0].fallarrivals[0], 3.7, 1e-9);
  EXPECT_DOUBLE_EQ(bounded.cases[0].probabilities[0], 0.8);
}

}  // namespace
