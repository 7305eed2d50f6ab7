// Clocks on the s27 netlist: creation, overwriting, look-ups, uncertainties, the report and
// the removal of asynchronously generated clocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timing/graph/clocks.h"
#include "timing_session.h"

namespace {

class Clocks : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/s27.v"));
  }
  static long add(const std::string& source, const std::string& name, double period,
                  int type = CLOCK_USER_DEFINED, std::vector<double> rising = {0.0}, std::vector<double> falling = {}) {
    if (falling.empty()) falling = {period / 2};
    return insert_clock(source, name, std::move(rising), std::move(falling), type, period, 0);
  }
};

TEST_F(Clocks, ASecondClockOnTheSameSourceOverwritesTheFirst) {
  ASSERT_EQ(add("clk_net", "clkA", 10.0), 0);
  ASSERT_EQ(add("G0", "other", 4.0), 1);
  insert_clock_uncertainty(0, "setup", 0.3);
  clocksarray[0].asyncoffset = 0.5;
  long index = -1;
  const std::string out =
      captured([&] { index = add("clk_net", "clkB", 8.0, CLOCK_USER_DEFINED, {1.0, 5.0}, {3.0, 7.0}); });
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(contains(out, "WARNING: Gatepin s27/clk_net has already been set as clock source; Overwriting clock "
                            "entry\n"))
      << out;
  ASSERT_EQ(clocksnum(), 2u);
  const clocksarray_record& c = clocksarray[0];
  EXPECT_EQ(c.name, "clkB");
  EXPECT_EQ(c.period, 8.0);
  EXPECT_EQ(c.waveform.rising, (std::vector<double>{1.0, 5.0}));
  EXPECT_EQ(c.waveform.falling, (std::vector<double>{3.0, 7.0}));
  EXPECT_EQ(c.waveform.uncertainty.setup, 0.0);
  EXPECT_EQ(c.sourcename, "s27/clk_net");
  EXPECT_EQ(c.asyncoffset, 0.5);
  EXPECT_EQ(find_clock_by_indices(pin("s27/clk_net")), 0);
  EXPECT_EQ(find_clock_by_indices(pin("s27/G1")), -1);
}

TEST_F(Clocks, NamesSourcesAndRefusals) {
  // Unnamed: found under the source name as typed, not under the prefixed key.
  ASSERT_EQ(add("clk_net", "", 10.0), 0);
  EXPECT_EQ(find_clock_by_name("clk_net"), 0);
  EXPECT_EQ(find_clock_by_name("s27/clk_net"), -1);
  // A generated clock names its source gatepin by key.
  ASSERT_EQ(add("s27/inst_18/Z", "gen", 20.0, CLOCK_GENERATED), 1);
  EXPECT_EQ(clocksarray[1].source, pin("s27/inst_18/Z"));
  const uint64_t version = clocksversion;
  std::string out = captured([&] { EXPECT_EQ(add("nosuchport", "x", 10.0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Clock gatepin s27/nosuchport not found.\n")) << out;
  out = captured([&] { EXPECT_EQ(add("G0", "x", 10.0, CLOCK_USER_DEFINED, {0.0, 1.0}, {2.0}), -1); });
  EXPECT_TRUE(contains(out, "ERROR: ")) << out;
  EXPECT_EQ(clocksnum(), 2u);
  EXPECT_EQ(clocksversion, version);
  clear_clocks();
  EXPECT_EQ(find_clock_by_name("clk_net"), -1);
  EXPECT_EQ(clocksnum(), 0u);
}

// A source gatepin behind a deleted one in its bucket is still found.
TEST_F(Clocks, SourcesBehindAHoleInTheirBucket) {
  const std::vector<std::string> names = same_bucket_names("s27/inst_18/X", gatepinnum(0), 4);
  for (const std::string& n : names) {
    hashref g;
    ASSERT_EQ(insert_gatepin(0, n, g, 1), 0);
  }
  ASSERT_EQ(delete_gatepin(0, names[0]), 0);
  EXPECT_EQ(add(names.back(), "behind", 5.0, CLOCK_GENERATED), 0);
  EXPECT_EQ(clocksarray[0].source, pin(names.back()));
}

TEST_F(Clocks, UncertaintiesByExactKind) {
  ASSERT_EQ(add("clk_net", "c", 10.0), 0);
  insert_clock_uncertainty(0, "setup", 0.1);
  insert_clock_uncertainty(0, "hold", 0.2);
  insert_clock_uncertainty(0, "rise", 0.3);
  insert_clock_uncertainty(0, "fall", 0.4);
  insert_clock_uncertainty(0, "Setup", 9.0);
  insert_clock_uncertainty(5, "setup", 9.0);
  const clock_uncertainty_record& u = clocksarray[0].waveform.uncertainty;
  EXPECT_EQ(u.setup, 0.1);
  EXPECT_EQ(u.hold, 0.2);
  EXPECT_EQ(u.rise, 0.3);
  EXPECT_EQ(u.fall, 0.4);
}

TEST_F(Clocks, RemovingAsynchronouslyGeneratedClocksKeepsTheOthersInOrder) {
  ASSERT_EQ(add("clk_net", "A", 10.0), 0);
  ASSERT_EQ(add("s27/inst_18/Z", "B", 6.0, CLOCK_ASYNC_GENERATED), 1);
  ASSERT_EQ(add("G0", "C", 7.0, CLOCK_USER_DEFINED, {1.0}, {2.0}), 2);
  clocksarray[2].asyncoffset = 0.25;
  clear_async_clocks();
  ASSERT_EQ(clocksnum(), 2u);
  const clocksarray_record& c = clocksarray[1];
  EXPECT_EQ(c.name, "C");
  EXPECT_EQ(c.period, 7.0);
  EXPECT_EQ(c.waveform.rising[0], 1.0);
  EXPECT_EQ(c.type, CLOCK_USER_DEFINED);
  EXPECT_EQ(c.asyncoffset, 0.25);
  clear_clocks();
  ASSERT_EQ(add("s27/inst_18/Z", "B", 6.0, CLOCK_ASYNC_GENERATED), 0);
  ASSERT_EQ(add("s27/inst_19/Z", "D", 6.0, CLOCK_ASYNC_GENERATED), 1);
  clear_async_clocks();
  EXPECT_EQ(clocksnum(), 0u);
  EXPECT_EQ(clocksarray.capacity(), 0u);
}

TEST_F(Clocks, ClearingTheStepsDesignRemovesItsClocks) {
  ASSERT_EQ(add("clk_net", "A", 10.0), 0);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  EXPECT_EQ(clocksnum(), 0u);
}

TEST_F(Clocks, Report) {
  ASSERT_EQ(add("clk_net", "clk", 10.0, CLOCK_USER_DEFINED, {0.0, 6.0}, {5.0, 8.0}), 0);
  ASSERT_EQ(add("G0", "odd", 3.0, 7), 1);
  insert_clock_uncertainty(0, "hold", 0.05);
  const std::string out = captured([] { dump_clocks(); });
  EXPECT_EQ(out,
            "Clock (0):\n\tName: clk\n\tSource: s27/clk_net\n\tPeriod: 10.0000000\n\tAsync. Offset: 0.0000000\n"
            "\tDuty cycle:\n\t\tUncertainty:\n\t\t\tSetup: 0.0000000\n\t\t\tHold: 0.0500000\n"
            "\t\t\tRise: 0.0000000\n\t\t\tFall: 0.0000000\n\t\tEdges:\n"
            "\t\t\tRising: 0.0000000, Falling: 5.0000000\n\t\t\tRising: 6.0000000, Falling: 8.0000000\n"
            "\tType: User-Defined Clock.\n"
            "Clock (1):\n\tName: odd\n\tSource: G0\n\tPeriod: 3.0000000\n\tAsync. Offset: 0.0000000\n"
            "\tDuty cycle:\n\t\tUncertainty:\n\t\t\tSetup: 0.0000000\n\t\t\tHold: 0.0000000\n"
            "\t\t\tRise: 0.0000000\n\t\t\tFall: 0.0000000\n\t\tEdges:\n"
            "\t\t\tRising: 0.0000000, Falling: 1.5000000\n\tType: \n");
}

}  // namespace
