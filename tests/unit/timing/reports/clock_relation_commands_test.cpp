// report_relative_clocks_relationships and check_clocks_min_distance: the pair table of a timing
// run with two clocks, the pair of two typed waveforms, and their refusals.
#include <gtest/gtest.h>

#include <string>

#include "../graph/timing_session.h"
#include "timing/graph/clock_relations.h"

namespace {

class ClockRelationCommands : public TimingSession {
 protected:
  // s27 with its Late library (time unit ps).
  void load_s27() {
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_TRUE(load_design("tau2015/s27.v"));
  }
};

// Two clocks of periods 5 and 3 ns with first rising edges at 1 and 2 ns (the library counts in
// ps). Worked out by hand:
//   clk_net 5 @ 1: 1 6 11 16 21 26 ...   G0 3 @ 2: 2 5 8 11 14 17 20 23 26 29 ...
//   capture clk_net, launch G0: each capture edge back to the last launch edge strictly before
//     it: 6-5 = 1, 11-8 = 3, 16-14 = 2, 21-20 = 1, 26-23 = 3; closest 1 ns, taken in the common
//     period after the edges meet at 11: launch 20, capture 21.
//   capture G0, launch clk_net: each launch edge forward to the next capture edge: 16 -> 17 = 1,
//     21 -> 23 = 2, 26 -> 29 = 3; closest 1 ns: launch 16, capture 17.
//   a clock with itself: the next edge, one period on: 1 -> 6 and 2 -> 5.
TEST_F(ClockRelationCommands, PairTableOfATimingRunAgainstAHandComputation) {
  load_s27();
  ASSERT_EQ(run("create_clock clk_net -period 5000 -waveform {1000 3500}").status, TCL_OK);
  // Only after a timing run with two clocks is there a table.
  Result r = run("report_relative_clocks_relationships");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Relative Clock Relationship information NOT available!")) << r.out;
  ASSERT_EQ(run("create_clock G0 -period 3000 -waveform {2000 2500}").status, TCL_OK);
  ASSERT_EQ(run("compute_delay -corner 0 -longest").status, TCL_OK);

  r = run("report_relative_clocks_relationships");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::string divider(38, '-');
  EXPECT_TRUE(contains(r.out, divider + "\nDumping Multiple Clocks Minimum Distance capture, launch Pairs:\n" + divider +
                                  "\nCapture clock: clk_net\n"
                                  "\tLaunch clock: clk_net\n\t\tCapture clock AT: 6.000000\n\t\tLaunch clock AT: 1.000000\n\n"
                                  "\tLaunch clock: G0\n\t\tCapture clock AT: 21.000000\n\t\tLaunch clock AT: 20.000000\n\n" +
                                  divider +
                                  "\nCapture clock: G0\n"
                                  "\tLaunch clock: clk_net\n\t\tCapture clock AT: 17.000000\n\t\tLaunch clock AT: 16.000000\n\n"
                                  "\tLaunch clock: G0\n\t\tCapture clock AT: 5.000000\n\t\tLaunch clock AT: 2.000000\n\n" +
                                  divider + "\n"))
      << r.out;

  // A third clock makes the table stale: refused rather than reported for two of three clocks.
  ASSERT_EQ(run("create_clock G1 -period 4000").status, TCL_OK);
  r = run("report_relative_clocks_relationships");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Relative Clock Relationship information NOT available!")) << r.out;
}

// The same clocks typed in: the command needs no design and takes its numbers as they stand.
TEST_F(ClockRelationCommands, TypedWaveformsAgainstAHandComputation) {
  struct Case {
    const char* words;
    const char* pair;
  };
  const Case cases[] = {
      {"5 1 3 2", "ATs: 21.000, 20.000"},                  // setup, as above
      {"3 2 5 1", "ATs: 17.000, 16.000"},                  // the roles exchanged
      {"5 1 3 2 -allow_overlaps", "ATs: 26.000, 26.000"},  // the edges meet at 11 and 26
      {"10 0 4 0", "ATs: 10.000, 8.000"},
      {"10 0 10 2 -allow_overlaps", "ATs: 0.000, 2.000"},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("check_clocks_min_distance ") + c.words);
    EXPECT_EQ(r.status, TCL_OK) << c.words << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "INFO: Attempting to Run Clocks Minimum Distance Analysis.\n")) << r.out;
    EXPECT_TRUE(contains(r.out, std::string("INFO: Minimum Distance Capture, Launch Clock Edges ") + c.pair + "\n"))
        << c.words << "\n" << r.out;
  }
}

TEST_F(ClockRelationCommands, Refusals) {
  struct Case {
    const char* command;
    const char* text;  // in the output, or in the Tcl result for a usage answer
  };
  const Case cases[] = {
      {"check_clocks_min_distance 10 0 4", "wrong # args"},
      {"check_clocks_min_distance 10 0 4 0 1", "wrong # args"},
      {"check_clocks_min_distance -allow_overlaps 10 0 4 0", "wrong # args"},
      {"check_clocks_min_distance 10 0 4 0 -allow_overlap", "ERROR: Unknown switch -allow_overlap"},
      {"check_clocks_min_distance x 0 4 0", "ERROR: TCL Error reading captureclkperiod"},
      {"check_clocks_min_distance 10 x 4 0", "ERROR: TCL Error reading captureclkedge"},
      {"check_clocks_min_distance 10 0 x 0", "ERROR: TCL Error reading launchclkperiod"},
      {"check_clocks_min_distance 10 0 4 nan", "ERROR: TCL Error reading launchclkedge"},
      {"check_clocks_min_distance 0 0 4 0", "ERROR: TCL Error reading captureclkperiod"},
      {"check_clocks_min_distance 10 0 -4 0", "ERROR: TCL Error reading launchclkperiod"},
      // No common period on the femtosecond grid: no pair, and no line that claims one.
      {"check_clocks_min_distance 7.919 0 6.131 0", "ERROR: Clock periods "},
      {"report_relative_clocks_relationships x", "wrong # args"},
      {"report_relative_clocks_relationships", "ERROR: Relative Clock Relationship information NOT available!"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.text) || contains(result(), c.text)) << c.command << "\n" << r.out << result();
    EXPECT_FALSE(contains(r.out, "Minimum Distance Capture, Launch")) << c.command << "\n" << r.out;
  }
}

}  // namespace
