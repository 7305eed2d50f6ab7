// Clock domains of gatepins on the s27 netlist: launch and capture lists, the partial reset
// by the timing tables, look-ups and the two reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "timing/graph/clock_domains.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing_session.h"

namespace {

class ClockDomains : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/s27.v"));
  }
  static void add_clock(const std::string& port, double period) {
    ASSERT_GE(insert_clock(port, port, {0.0}, {period / 2}, CLOCK_USER_DEFINED, period, 0), 0);
  }
  static void capture(hashref g, int clock) {
    gatepinclockdomainhash_record* r = get_gatepin_clockdomains(g);
    ASSERT_TRUE(r);
    r->setupcapture.captureclocks.push_back(clock);
    r->setupcapture.RATreferencerise.push_back(1.5);
    r->setupcapture.RATreferencefall.push_back(2.5);
    r->worsecdcslackarrivalrise = 3.0;
  }
};

TEST_F(ClockDomains, LaunchClocksAreASetAndANewOneDropsTheCaptureSide) {
  const hashref g = gatepin("s27/inst_7/ZN");
  EXPECT_EQ(check_clock_domain_exists_in_gatepin(g, 0), -1);
  insert_clock_domain_to_gatepin(g, 0, 0);
  ASSERT_TRUE(gatepinclockdomainhash.exists());
  capture(g, 1);
  insert_clock_domain_to_gatepin(g, 0, 0);
  const gatepinclockdomainhash_record* r = get_gatepin_clockdomains(g);
  EXPECT_EQ(r->launchcount(), 1);
  EXPECT_EQ(r->shown_capture().capturecount(), 1);
  EXPECT_EQ(get_clock_index_from_gatepin_clockdomainhash(g, 1, 1), 0);
  insert_clock_domain_to_gatepin(g, 2, 0);
  EXPECT_EQ(r->launchcount(), 2);
  EXPECT_EQ(r->delayrise, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(r->shown_capture().capturecount(), 0);
  EXPECT_TRUE(r->shown_capture().RATreferencerise.empty());
  EXPECT_EQ(r->worsecdcslackarrivalrise, 0.0);
  EXPECT_EQ(check_clock_domain_exists_in_gatepin(g, 2), 1);
  EXPECT_EQ(get_clock_index_from_gatepin_clockdomainhash(g, 2, 0), 1);
  EXPECT_EQ(get_clock_index_from_gatepin_clockdomainhash(g, 2, 2), -1);
  EXPECT_EQ(get_clock_index_from_gatepin_clockdomainhash(gatepin("s27/G1"), 2, 0), -1);

  const hashref to = gatepin("s27/inst_9/A");
  extend_clock_domains_from_gatepin_to_gatepin(gatepin("s27/G1"), to, 0);
  EXPECT_FALSE(get_gatepin_clockdomains(to));
  insert_clock_domain_to_gatepin(to, 2, 0);
  extend_clock_domains_from_gatepin_to_gatepin(g, to, 0);
  EXPECT_EQ(get_gatepin_clockdomains(to)->launchclocks, (std::vector<int32_t>{2, 0}));
}

// The arrivals of one annotation per launch clock and edge: an entry per clock and edge where one
// clock's transition is reached from both its edges, or several clocks with data of a falling
// edge; else one entry per clock, its edge found back along the arrival (no bits kept).
TEST(LaunchArrivals, EntriesPerClockAndEdgeOnlyWhereNeeded) {
  auto join = [](double stored, double v) { return std::max(stored, v); };
  struct arrival {
    int clock, edge;
    bool rise;
    double delay;
  };
  struct entries {
    std::vector<int32_t> clocks;
    std::vector<uint8_t> edges;
    std::vector<double> rise, fall;
  };
  const uint8_t R = LAUNCH_RISE_KNOWN, F = LAUNCH_FALL_KNOWN, FE = LAUNCH_FALLING_EDGE;
  const struct {
    const char* what;
    std::vector<int32_t> clocks;
    std::vector<arrival> arrivals;
    entries want;
  } cases[] = {
      {"one clock, its rise from both edges", {0},
       {{0, 0, true, 0.4}, {0, 1, true, 0.2}, {0, 0, false, 0.5}, {0, 0, true, 0.3}},
       {{0, 0}, {uint8_t(R | F), uint8_t(R | FE)}, {0.4, 0.2}, {0.5, 0.0}}},
      {"one clock, its rise from one edge, its fall from the other", {0},
       {{0, 0, true, 0.4}, {0, 1, false, 0.2}},
       {{0}, {}, {0.4}, {0.2}}},
      {"two clocks, one launching on its falling edge", {0, 1},
       {{0, 1, true, 0.4}, {0, 1, false, 0.6}, {1, 0, true, 0.1}},
       {{0, 1}, {uint8_t(R | F | FE), R}, {0.4, 0.1}, {0.6, 0.0}}},
      {"two clocks on their rising edges", {0, 1},
       {{0, 0, true, 0.4}, {1, 0, false, 0.1}},
       {{0, 1}, {}, {0.4, 0.0}, {0.0, 0.1}}},
      {"a clock no arrival names", {0, 1},
       {{0, 0, true, 0.4}, {0, 1, true, 0.7}},
       {{0, 0, 1}, {R, uint8_t(R | FE), uint8_t(R | F)}, {0.4, 0.7, 0.0}, {0.0, 0.0, 0.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gatepinclockdomainhash_record r;
    r.launchclocks = c.clocks;
    r.delayrise.assign(c.clocks.size(), 0.0);
    r.delayfall.assign(c.clocks.size(), 0.0);
    launch_arrivals a;
    for (const arrival& x : c.arrivals) a.add(x.clock, x.edge, x.rise, x.delay);
    a.store(r, join);
    EXPECT_EQ(r.launchclocks, c.want.clocks);
    EXPECT_EQ(r.launchedges(), c.want.edges);
    EXPECT_EQ(r.delayrise, c.want.rise);
    EXPECT_EQ(r.delayfall, c.want.fall);
    // Timed again with rising edges alone, the record is one entry per clock once more.
    launch_arrivals again;
    again.add(0, 0, true, 0.9);
    again.store(r, join);
    EXPECT_TRUE(r.launchedges().empty());
    EXPECT_EQ(r.launchcount(), int(c.clocks.size()));
    EXPECT_EQ(r.delayrise[0], 0.9);
  }
}

TEST_F(ClockDomains, TimingTableResetKeepsInputLaunchClocksAndTheClockTree) {
  init_delaylongestgatepinhash(0);
  const hashref input = gatepin("s27/G1"), inner = gatepin("s27/inst_7/ZN"), clocktree = gatepin("s27/inst_18/Z");
  for (hashref g : {input, inner, clocktree}) {
    insert_clock_domain_to_gatepin(g, 0, 0);
    capture(g, 0);
  }
  delaylongestgatepinhash[clocktree].constraint_flag = CONSTRAINT_CLOCK_TREE;
  reset_delaylongestgatepinhash(0);
  ASSERT_TRUE(get_gatepin_clockdomains(input));
  EXPECT_EQ(get_gatepin_clockdomains(input)->launchclocks, (std::vector<int32_t>{0}));
  EXPECT_EQ(get_gatepin_clockdomains(input)->shown_capture().capturecount(), 0);
  EXPECT_FALSE(get_gatepin_clockdomains(inner));
  ASSERT_TRUE(get_gatepin_clockdomains(clocktree));
  EXPECT_EQ(get_gatepin_clockdomains(clocktree)->shown_capture().capturecount(), 1);
  // A clear of either table releases the whole table.
  clear_delayshortestgatepinhash(0);
  EXPECT_FALSE(gatepinclockdomainhash.exists());
}

TEST_F(ClockDomains, ComponentPinReports) {
  std::string out = captured([] { dump_component_pins_clock_domains(0); });
  EXPECT_TRUE(contains(out, "ERROR: Clock Domains Info does NOT Exist!")) << out;
  insert_clock_domain_to_gatepin(gatepin("s27/inst_7/ZN"), 0, 0);
  out = captured([] { dump_component_pins_clock_domains(0); });
  EXPECT_TRUE(contains(out, "ERROR: NO Clocks Exist!")) << out;
  // One clock without a table: every input and output pin of every component, under that clock.
  clear_gatepinclockdomainhash(0);
  add_clock("clk_net", 10);
  out = captured([] { dump_component_pins_clock_domains(0); });
  EXPECT_TRUE(contains(out, "Component s27/inst_7, Pin A1, Clock Domains:\n\tClock Name: clk_net, Clock Source "
                            "s27/clk_net\n"))
      << out;
  EXPECT_TRUE(contains(out, "Component s27/inst_14, Pin QN, Clock Domains:\n"));
  EXPECT_FALSE(contains(out, "Pin VDD"));
  // Two clocks: only pins with clock domains, each with its launch clocks.
  add_clock("G0", 8);
  clocksarray[1].name.clear();
  insert_clock_domain_to_gatepin(gatepin("s27/inst_7/ZN"), 1, 0);
  out = captured([] { dump_component_pins_clock_domains(0); });
  EXPECT_EQ(out, "Component s27/inst_7, Pin ZN, Clock Domains:\n\tClock Source s27/G0\n");
}

TEST_F(ClockDomains, GatepinReport) {
  add_clock("clk_net", 10);
  add_clock("G0", 8);
  captured([] { init_clocksrelativearrivaltimesarray(0); });
  const hashref g = gatepin("s27/inst_7/ZN");
  insert_clock_domain_to_gatepin(g, 1, 0);
  capture(g, 0);
  get_gatepin_clockdomains(g)->delayrise[0] = 0.25;
  const std::string divider(38, '-');
  EXPECT_EQ(captured([] { dump_gatepinclockdomainhash(0); }),
            divider + "\nGatepin: s27/inst_7/ZN\nNumber of Launch Clocks: 1\n"
                      "1: Clock: G0, Clock domain delay (r/f): (0.2500000000000000000/0.0000000000000000000)\n"
                      "Number of Capture Clocks: 1\n"
                      "1: Clock: clk_net, Clock domain RAT Reference (r/f): (1.5000000000000000000/"
                      "2.5000000000000000000)\n" +
                divider +
                "\n1, 0: Launch AT, Capture AT = (8.0000000000000000000, 10.0000000000000000000)\n"
                "Worse CDC Slack AT (cellrise, cellfall): (3.0000000000000000000, 0.0000000000000000000)\n" +
                divider + "\n");
}

}  // namespace
