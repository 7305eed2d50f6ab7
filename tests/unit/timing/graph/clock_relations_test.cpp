// Launch and capture pairs of clocks: the pair computation on its own, the grid's limits,
// the pair table and its life with the clock list, and the integer helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/library/timing_library.h"
#include "timing_session.h"

namespace {

class ClockRelations : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    timeunit = -9;  // a nanosecond library: the femtosecond grid
  }
  void TearDown() override {
    timeunit = -9;
    TimingSession::TearDown();
  }
  void add_clock(const std::string& port, double period, double edge = 0.0) {
    ASSERT_GE(insert_clock(port, port, {edge}, {edge + period / 2}, CLOCK_USER_DEFINED, period, 0), 0);
  }
};

struct PairCase {
  double Pc, Ec, Pl, Ll;
  int flag;
  double capture, launch;
};

TEST_F(ClockRelations, ClosestLaunchAndCaptureEdges) {
  const PairCase cases[] = {
      {10, 0, 5, 0, 0, 10, 5},
      {5, 0, 10, 0, 0, 5, 0},
      {4, 0, 6, 0, 0, 8, 6},
      {4, 0, 6, 0, 1, 12, 12},
      {10, 0, 10, 2, 0, 10, 2},
      {10, 0, 10, 2, 1, 0, 2},
      {10, 3, 10, 2, 0, 3, 2},
      // Periods 10 and 8 (common period 40): capture at 10 from the launch at 8; the other
      // way the launch at 30 is captured at 32; the hold relation meets at 40.
      {10, 0, 8, 0, 0, 10, 8},
      {8, 0, 10, 0, 0, 32, 30},
      {10, 0, 8, 0, 1, 40, 40},
      {8, 0, 10, 0, 1, 40, 40},
      // Tenths of a ns are grid points, not one femtosecond below them.
      {0.3, 0, 0.2, 0, 0, 0.3, 0.2},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "capture " << c.Pc << "@" << c.Ec << ", launch " << c.Pl << "@" << c.Ll
                                    << ", flag " << c.flag);
    double launch = -1;
    const std::string out = captured([&] {
      EXPECT_DOUBLE_EQ(
          get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(launch, c.flag, c.Pc, c.Ec, c.Pl, c.Ll),
          c.capture);
    });
    EXPECT_DOUBLE_EQ(launch, c.launch);
    EXPECT_TRUE(contains(out, "INFO: Capture clock period, active edge: ")) << out;
    EXPECT_FALSE(contains(out, "ERROR")) << out;
  }
  // The launch clock's period is a multiple of the capture clock's: the pair at the first
  // launch edge, with its two lines.
  double launch = -1;
  const std::string out =
      captured([&] { get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(launch, 0, 5, 0, 10, 0); });
  EXPECT_TRUE(contains(out, "DEBUG: Clocks LCM is at first launch FF active edge (time: 0.000000)\n")) << out;
  EXPECT_TRUE(contains(out, "INFO: Calculated Clock Edges ATs (capture, launch): (5.000000, 0.000000)\n")) << out;
}

// Periods 5 and 3 with non-zero first edges, worked out by hand (times in ns):
//   5 @ 1: 1 6 11 16 21 26 ...   3 @ 2: 2 5 8 11 14 17 20 23 26 ...   (they meet at 11 and 26)
//   - capture 5@1, launch 3@2, setup: each capture edge back to the last launch edge strictly
//     before it: 6-5 = 1, 11-8 = 3, 16-14 = 2, 21-20 = 1, 26-23 = 3: closest 1 ns. The pair is
//     taken in the common period after the meeting at 11 (capture 16, 21, 26): 20 -> 21.
//   - capture 3@2, launch 5@1, setup: each launch edge forward to the first capture edge strictly
//     after it: 16 -> 17 = 1, 21 -> 23 = 2, 26 -> 29 = 3: closest 1 ns, 16 -> 17.
//   - hold, either way: the edges meet (distance 0); the last meeting of that period, 26.
//   5 @ 0.5: 0.5 5.5 10.5 15.5 ...   3 @ 0: 0 3 6 9 12 15 18 ...   (they never meet)
//   - capture 5@0.5, launch 3@0: back 5.5-3 = 2.5, 10.5-9 = 1.5, 15.5-15 = 0.5: 15 -> 15.5, and
//     the same for hold since no edges meet.
//   - capture 3@0, launch 5@0.5: forward 5.5 -> 6 = 0.5, 10.5 -> 12 = 1.5, 15.5 -> 18 = 2.5:
//     5.5 -> 6.
//   Edges given a period or more late are the same waveforms: 5@11 and 3@8 give the same pair as
//   5@1 and 3@2.
TEST_F(ClockRelations, EdgesWithOffsetsAgainstAHandComputation) {
  const PairCase cases[] = {
      {5, 1, 3, 2, 0, 21, 20},     {3, 2, 5, 1, 0, 17, 16},     {5, 1, 3, 2, 1, 26, 26},
      {3, 2, 5, 1, 1, 26, 26},     {5, 0.5, 3, 0, 0, 15.5, 15}, {5, 0.5, 3, 0, 1, 15.5, 15},
      {3, 0, 5, 0.5, 0, 6, 5.5},   {5, 11, 3, 8, 0, 21, 20},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "capture " << c.Pc << "@" << c.Ec << ", launch " << c.Pl << "@" << c.Ll
                                    << ", flag " << c.flag);
    double launch = -1, capture = -1;
    captured([&] {
      capture = get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(launch, c.flag, c.Pc, c.Ec, c.Pl, c.Ll);
    });
    EXPECT_DOUBLE_EQ(capture, c.capture);
    EXPECT_DOUBLE_EQ(launch, c.launch);
  }
}

// Whatever the periods and edges, the answer is an edge of each clock, in the right order, and
// no closer pair exists: checked against every pair of edges over the common period, for both
// relations, with whole-ns periods and edges so that the brute force stays exact.
TEST_F(ClockRelations, PairIsTheClosestOfAllEdgePairs) {
  const struct {
    int period, edge;
  } clocks[] = {{3, 0}, {3, 2}, {4, 1}, {5, 0}, {5, 1}, {6, 5}, {7, 3}, {10, 4}};
  auto on_clock = [](double t, int period, int edge) {
    const double k = (t - edge) / period;
    return std::abs(k - std::round(k)) < 1e-9;
  };
  for (const auto& cap : clocks)
    for (const auto& lau : clocks) {
      if (cap.period == lau.period) continue;  // equal periods follow their own rule
      for (int flag : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "capture " << cap.period << "@" << cap.edge << ", launch " << lau.period
                                        << "@" << lau.edge << ", flag " << flag);
        double launch = -1, capture = -1;
        captured([&] {
          capture = get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(launch, flag, cap.period,
                                                                                       cap.edge, lau.period, lau.edge);
        });
        EXPECT_TRUE(on_clock(capture, cap.period, cap.edge)) << capture;
        EXPECT_TRUE(on_clock(launch, lau.period, lau.edge)) << launch;
        // The closest distance from any launch edge forward to a capture edge.
        int best = INT32_MAX;
        const int common = cap.period * lau.period;
        for (int l = lau.edge; l < lau.edge + common; l += lau.period)
          for (int c = l - cap.period; c < l + 2 * cap.period; ++c)
            if (on_clock(c, cap.period, cap.edge) && (c > l || (flag == 1 && c == l))) best = std::min(best, c - l);
        EXPECT_DOUBLE_EQ(capture - launch, best);
      }
    }
}

// Periods whose common period does not fit the grid, or that vanish on it: an ERROR line and
// no pair instead of an overflow.
TEST_F(ClockRelations, ClocksOutsideTheGridGetNoPair) {
  const struct {
    double Pc, Pl;
  } cases[] = {{7.919, 6.131}, {6.131, 7.919}, {1e-7, 1.0}, {3000.0, 7.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Pc << " / " << c.Pl);
    for (int flag : {0, 1}) {
      double launch = 0;
      double capture = 0;
      const std::string out = captured([&] {
        capture = get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(launch, flag, c.Pc, 0, c.Pl, 0);
      });
      EXPECT_EQ(capture, DBL_MAX);
      EXPECT_EQ(launch, DBL_MAX);
      EXPECT_TRUE(contains(out, "ERROR: Clock periods ")) << out;
    }
  }
  // On a picosecond grid the same clocks have a common period that fits.
  timeunit = -12;
  double launch = 0;
  captured([&] {
    EXPECT_NE(get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(launch, 0, 7.919, 0, 6.131, 0),
              DBL_MAX);
  });
}

TEST_F(ClockRelations, PairTableFollowsTheClockList) {
  ASSERT_TRUE(load_design("tau2015/s27.v"));
  EXPECT_TRUE(contains(captured([] { EXPECT_EQ(init_clocksrelativearrivaltimesarray(0), -1); }),
                       "ERROR: No clocks defined!"));
  add_clock("clk_net", 10);
  add_clock("G0", 8);
  captured([] { EXPECT_EQ(init_clocksrelativearrivaltimesarray(0), 0); });
  ASSERT_EQ(clocksrelativearrivaltimesarray.size(), 2u);
  double c = 0, l = 0;
  // Row: capture clock, column: launch clock.
  EXPECT_EQ(get_capture_launch_clocks_min_distance_arrival_times(0, 1, c, l), 1);
  EXPECT_EQ(c, 10.0);
  EXPECT_EQ(l, 8.0);
  EXPECT_EQ(get_capture_launch_clocks_min_distance_arrival_times(1, 0, c, l), 1);
  EXPECT_EQ(c, 32.0);
  EXPECT_EQ(l, 30.0);
  EXPECT_EQ(get_capture_launch_clocks_min_distance_arrival_times(1, 1, c, l), 1);
  EXPECT_EQ(c, 8.0);
  EXPECT_EQ(l, 0.0);
  // A build for the hold relation keeps the table of the setup relation.
  captured([] { EXPECT_EQ(init_clocksrelativearrivaltimesarray(1), 0); });
  get_capture_launch_clocks_min_distance_arrival_times(0, 1, c, l);
  EXPECT_EQ(c, 10.0);
  // Invalid indices.
  std::string out = captured([&] { EXPECT_EQ(get_capture_launch_clocks_min_distance_arrival_times(2, 0, c, l), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Invalid Capture Clock Index, cannot get Capture, Launch Clocks Minimum Distance "
                            "Edges/ATs!"));
  EXPECT_EQ(c, DBL_MAX);
  EXPECT_EQ(l, DBL_MAX);
  out = captured([&] { EXPECT_EQ(get_capture_launch_clocks_min_distance_arrival_times(0, -1, c, l), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Invalid Launch Clock Index"));
  out = captured([] { EXPECT_EQ(insert_clock_relative_arrival_times_to_clocksrelativearrivaltimesarray(0, 2, 1, 1), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Invalid launch clock index!\n")) << out;
  EXPECT_TRUE(contains(out, "ERROR: Cannot store Relative Clock Arrival Times!\n")) << out;

  // A third clock: the table of two clocks is gone, and nothing reads past it.
  add_clock("G1", 5);
  out = captured([&] { EXPECT_EQ(get_capture_launch_clocks_min_distance_arrival_times(2, 0, c, l), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Relative Clock Relationship information NOT available!")) << out;
  EXPECT_EQ(c, DBL_MAX);
  EXPECT_FALSE(clocksrelativearrivaltimesarray_built());
  // Rebuilt for three clocks, this time with the hold relation: each row keeps its own clock's edge.
  captured([] { EXPECT_EQ(init_clocksrelativearrivaltimesarray(1), 0); });
  ASSERT_EQ(clocksrelativearrivaltimesarray.size(), 3u);
  EXPECT_EQ(get_capture_launch_clocks_min_distance_arrival_times(2, 0, c, l), 1);
  EXPECT_EQ(get_capture_launch_clocks_min_distance_arrival_times(0, 1, c, l), 1);
  EXPECT_EQ(c, 40.0);
  EXPECT_EQ(l, 40.0);
  // Overwriting a clock changes the list too.
  add_clock("G1", 4);
  EXPECT_FALSE(clocksrelativearrivaltimesarray_built());
}

TEST_F(ClockRelations, ReportSkipsEntriesWithoutPair) {
  ASSERT_TRUE(load_design("tau2015/s27.v"));
  add_clock("clk_net", 10);
  add_clock("G0", 8);
  captured([] { init_clocksrelativearrivaltimesarray(0); });
  ASSERT_EQ(insert_clock_relative_arrival_times_to_clocksrelativearrivaltimesarray(0, 0, DBL_MAX, DBL_MAX), 1);
  const std::string divider(38, '-');
  EXPECT_EQ(captured([] { dump_clocksrelativearrivaltimesarray(); }),
            divider + "\nDumping Multiple Clocks Minimum Distance capture, launch Pairs:\n" + divider +
                "\nCapture clock: clk_net\n\tLaunch clock: G0\n\t\tCapture clock AT: 10.000000\n"
                "\t\tLaunch clock AT: 8.000000\n\n" +
                divider +
                "\nCapture clock: G0\n\tLaunch clock: clk_net\n\t\tCapture clock AT: 32.000000\n"
                "\t\tLaunch clock AT: 30.000000\n\n\tLaunch clock: G0\n\t\tCapture clock AT: 8.000000\n"
                "\t\tLaunch clock AT: 0.000000\n\n" +
                divider + "\n");
  clear_clocksrelativearrivaltimesarray();
  EXPECT_EQ(captured([] { dump_clocksrelativearrivaltimesarray(); }), "");
}

TEST_F(ClockRelations, IntegerHelpers) {
  EXPECT_EQ(gcd(7919000, 6131000), 1000);
  EXPECT_EQ(gcd(12, 0), 12);
  EXPECT_EQ(lcm(7919000, 6131000), 48551389000LL);
  EXPECT_EQ(lcm(4, 6), 12);
  EXPECT_EQ(lcm(int64_t(1) << 40, (int64_t(1) << 40) - 1), -1);
  EXPECT_EQ(lcm(0, 5), -1);
  double t = 0;
  EXPECT_EQ(identify_clocks_edges_alignment(t, 0, 10, 0, 8, 1000000), -1);
  EXPECT_EQ(t, 40.0);
  EXPECT_EQ(identify_clocks_edges_alignment(t, 0, 10, 2, 8, 1000000), 1);
  EXPECT_EQ(t, 10.0);
  EXPECT_EQ(identify_clocks_edges_alignment(t, 0, 7.919, 0, 6.131, 1000000), -1);
  EXPECT_EQ(t, DBL_MAX);

  ASSERT_TRUE(load_design("tau2015/s27.v"));
  add_clock("clk_net", 10);
  add_clock("G0", 8);
  EXPECT_EQ(calculate_minimum_edge_distance_between_clocks(0, 1, 1, 1), 2.0);
  EXPECT_EQ(calculate_minimum_edge_distance_between_clocks(0, 0, 1, 0), 1.0);
  EXPECT_EQ(calculate_minimum_edge_distance_between_clocks(1, 1, 1, 1), 8.0);
  const std::string out = captured([] { EXPECT_EQ(calculate_minimum_edge_distance_between_clocks(0, 1, 2, 1), 0.0); });
  EXPECT_TRUE(contains(out, "ERROR: Invalid Capturing Clock Index 2 Specified!")) << out;
}

}  // namespace
