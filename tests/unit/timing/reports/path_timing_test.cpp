// Path timing on s27 after a setup analysis through the console: the worst path into each
// flip-flop data pin and into the output, re-timed stage by stage from its start, arrives where
// the analysis says, and its endpoint check gives the analysis's slack. Start and end points
// follow the flags of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "timing/graph/clocks.h"
#include "timing/reports/path_dumps.h"
#include "timing/reports/path_timing.h"
#include "timing/reports/timing_endpoints.h"

namespace {

class PathTiming : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_TRUE(load_design("tau2015/s27.v"));
    const Result r = run(
        "create_clock clk_net -period 1000 -name clk\n"
        "set_input_delay 100 -clock clk [get_ports {G0 G1 G2 G3}]\n"
        "set_output_delay 50 -clock clk [get_ports G17]\n"
        "report_timing -corner 0 -longest -backannotate");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  void TearDown() override {
    clear_clocks();
    TimingSession::TearDown();
  }
  // The analysis's worst path into g on its worse edge, start first, with the table's values at
  // the start point only.
  timing_path worst_path(hashref g) {
    const TimingTable& t = delaylongestgatepinhash;
    const delaygatepinhash_record& r = t[g];
    std::vector<path_point> walked;
    walk_path_backward(t, g, r.rise_slack <= r.fall_slack ? 1 : 0, 0, false, walked);
    timing_path path;
    for (auto it = walked.rbegin(); it != walked.rend(); ++it) {
      timingpath_point_record p;
      p.gatepin = it->gatepin;
      p.direction = it->rise ? 'r' : 'f';
      path.push_back(p);
    }
    const delaygatepinhash_record& start = t[path[0].gatepin];
    path[0].arrival = path[0].direction == 'r' ? start.rise_arrival : start.fall_arrival;
    path[0].transition = path[0].direction == 'r' ? start.rise_transition : start.fall_transition;
    return path;
  }
};

TEST_F(PathTiming, RetimedPathsMatchTheAnalysis) {
  const TimingTable& t = delaylongestgatepinhash;
  std::vector<hashref> ends;
  get_timing_endpoints(&t, ends, 0);
  ASSERT_EQ(ends.size(), 4u);
  for (hashref end : ends) {
    timing_path path = worst_path(end);
    ASSERT_GE(path.size(), 2u);
    for (size_t i = 1; i < path.size(); ++i) {
      const char walked = path[i].direction;
      int nonunate = 0;
      ASSERT_EQ(timing_annotate_from_gatepin_to_gatepin(t, path[i], nonunate, 0, 0, 0, path[i - 1]), 1);
      const delaygatepinhash_record& r = t[path[i].gatepin];
      const std::string name = design[0].gatepins.name(path[i].gatepin);
      // Through the flip-flop the stage keeps the clock edge; elsewhere it takes the walked one.
      if (path[i].direction != walked) continue;
      EXPECT_NEAR(path[i].arrival, walked == 'r' ? r.rise_arrival : r.fall_arrival, 1e-6) << name;
    }
    const delaygatepinhash_record& r = t[end];
    ASSERT_EQ(check_timing_path_setup_hold(t, path, 0, 0), 1) << design[0].gatepins.name(end);
    // The analysis looks the setup constraint up at the data pin's slew of its own worst arrival;
    // the path, at the slew it arrived with: a few femtoseconds apart.
    EXPECT_NEAR(path.back().slack, path.back().direction == 'r' ? r.rise_slack : r.fall_slack, 5e-5)
        << design[0].gatepins.name(end);
    EXPECT_EQ(path.front().slack, path.back().slack);
  }
}

TEST_F(PathTiming, StartAndEndPoints) {
  const TimingTable& t = delaylongestgatepinhash;
  struct Case {
    const char* pin;
    int start, end;
  } cases[] = {
      {"s27/G0", 1, -1},          {"s27/G17", -1, 1},         {"s27/inst_14/CK", 1, 1},
      {"s27/inst_14/D", -1, 1},   {"s27/inst_14/RN", -1, 1},  {"s27/inst_12/A", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_gatepin_is_timingpath_startpoint(&t, gatepin(c.pin), 0), c.start) << c.pin;
    EXPECT_EQ(check_gatepin_is_timingpath_endpoint(gatepin(c.pin), 0), c.end) << c.pin;
  }
  EXPECT_EQ(check_gatepin_is_timingpath_startpoint(nullptr, gatepin("s27/G0"), 0), -1);
}

TEST(TimingPathsList, SortsByTheLastSlackKeepingTies) {
  timing_paths_list list;
  const double slacks[] = {0.5, -1.0, 0.5, -2.0};
  for (int i = 0; i < 4; ++i) {
    timingpath_point_record p;
    p.gatepin = hashref{uint64_t(i + 1), 0};
    p.slack = slacks[i];
    list.append({timingpath_point_record{}, p});
  }
  sort_timing_paths_list_by_slack(list);
  std::vector<uint64_t> order;
  for (const timing_path& p : list.paths) order.push_back(p.back().gatepin.bucket);
  EXPECT_EQ(order, (std::vector<uint64_t>{4, 2, 1, 3}));
  list.clear();
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
