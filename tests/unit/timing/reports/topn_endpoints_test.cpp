// The top-N endpoint families on s27 (one output port, three flip-flops) with values set by the
// test: the order of equal values, who enters which family, unfilled entries, refusals; the
// components on the worst setup path; the path display list of a delay path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "netlist/design/design_state.h"
#include "netlist/design/pin_layers.h"
#include "netlist/tables/crossreferencing.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/path_display_list.h"
#include "timing/reports/topn_endpoints.h"

namespace {

const char* const kEndpoints[] = {"s27/G17", "s27/inst_14/D", "s27/inst_15/D", "s27/inst_16/D"};

class TopNEndpoints : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_TRUE(load_design("tau2015/s27.v"));
    for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
      init_delaygatepinhash(*t, 0);
      t->state = TABLE_REQUIRED;
    }
  }
  void TearDown() override {
    clear_all_topn();
    clear_pathdrawbuffer();
    TimingSession::TearDown();
  }
  // Every endpoint constrained with the same arrival and required time in both tables.
  void equal_values() {
    for (const char* e : kEndpoints) {
      for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
        delaygatepinhash_record& r = (*t)[gatepin(e)];
        r.constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
        r.rise_arrival = r.fall_arrival = 1.0;
        r.rise_RAT = r.fall_RAT = 2.0;
      }
    }
  }
  std::vector<std::string> names(topn_family_kind kind) {
    std::vector<std::string> out;
    for (const topn_family::entry& e : topn(kind).entries) out.push_back(design[0].gatepins.name(e.gatepin));
    return out;
  }
  // The component pin on the port's net (its driver in s27).
  static hashref driver_of(hashref port) {
    hashref component;
    for (hashref c : design[0].gatepins[port].cons)
      if (get_component_from_gatepin(c, component, 0) == 1) return c;
    return hashref{};
  }
  std::string fill(topn_family_kind kind, uint64_t n) {
    return captured([&] { get_top_paths(kind, n, 0); });
  }
};

TEST_F(TopNEndpoints, EqualValuesKeepTheDocumentedOrder) {
  equal_values();
  for (topn_family_kind k : {TOPN_LONGEST_SLACK, TOPN_SHORTEST_SLACK, TOPN_LONGEST_DELAY, TOPN_SHORTEST_DELAY})
    fill(k, 4);
  const std::vector<std::string> setup = names(TOPN_LONGEST_SLACK), hold = names(TOPN_SHORTEST_SLACK);
  ASSERT_EQ(setup.size(), 4u);
  // The scan meets the output port first: of equal setup slacks it comes last, of equal hold
  // slacks first, and the two orders are each other's reverse.
  EXPECT_EQ(setup.back(), "s27/G17");
  EXPECT_EQ(hold.front(), "s27/G17");
  EXPECT_TRUE(std::equal(setup.begin(), setup.end(), hold.rbegin()));
  // Equal delays put the endpoint met later first, in both delay families.
  EXPECT_EQ(names(TOPN_LONGEST_DELAY), setup);
  EXPECT_EQ(names(TOPN_SHORTEST_DELAY), setup);
  // A full family keeps the endpoint met later when the last place is shared.
  fill(TOPN_LONGEST_SLACK, 3);
  EXPECT_EQ(names(TOPN_LONGEST_SLACK), std::vector<std::string>(setup.begin(), setup.begin() + 3));
  fill(TOPN_SHORTEST_SLACK, 3);
  EXPECT_EQ(names(TOPN_SHORTEST_SLACK), std::vector<std::string>(hold.begin(), hold.begin() + 3));
}

TEST_F(TopNEndpoints, WhoEntersWhichFamily) {
  equal_values();
  delaygatepinhash_record& clocked = delaylongestgatepinhash[gatepin("s27/inst_14/D")];
  clocked.constraint_flag = CONSTRAINT_CLOCK_TREE;
  delaygatepinhash_record& worst = delaylongestgatepinhash[gatepin("s27/inst_15/D")];
  worst.rise_arrival = 3.0;                                           // slack -1 on rise
  delaylongestgatepinhash[gatepin("s27/inst_16/D")].fall_RAT = 1.5;  // slack 0.5 on fall
  fill(TOPN_LONGEST_SLACK, 10);
  fill(TOPN_LONGEST_DELAY, 10);
  // A clock-tree pin is a delay endpoint but no slack endpoint; the slack is the worse edge.
  EXPECT_EQ(names(TOPN_LONGEST_SLACK),
            (std::vector<std::string>{"s27/inst_15/D", "s27/inst_16/D", "s27/G17"}));
  EXPECT_EQ(topn(TOPN_LONGEST_SLACK).entries[0].value, -1.0);
  EXPECT_EQ(topn(TOPN_LONGEST_SLACK).entries[1].value, 0.5);
  EXPECT_EQ(topn(TOPN_LONGEST_DELAY).filled(), 4u);
  EXPECT_EQ(names(TOPN_LONGEST_DELAY).front(), "s27/inst_15/D");
  // Ten asked for: the size is ten, the unfilled tail has bucket 0 and the initial value.
  const topn_family& slack = topn(TOPN_LONGEST_SLACK);
  EXPECT_EQ(slack.size, 10u);
  EXPECT_EQ(slack.at(9).gatepin.bucket, 0u);
  EXPECT_EQ(slack.at(9).value, DBL_MAX);
  // A setup arrival below 0 never enters the longest-delay family; N = 0 fills nothing.
  worst.rise_arrival = worst.fall_arrival = -1.0;
  fill(TOPN_LONGEST_DELAY, 10);
  EXPECT_EQ(topn(TOPN_LONGEST_DELAY).filled(), 3u);
  fill(TOPN_LONGEST_DELAY, 0);
  EXPECT_TRUE(topn(TOPN_LONGEST_DELAY).empty());
}

TEST_F(TopNEndpoints, MissingSourcesLeaveTheFamilyAsItWas) {
  equal_values();
  fill(TOPN_LONGEST_SLACK, 2);
  delaylongestgatepinhash.state = TABLE_ARRIVALS;
  EXPECT_NE(fill(TOPN_LONGEST_SLACK, 5).find("ERROR: Longest Slack Gate Pins are Empty - Cannot obtain Top 5 Paths!"),
            std::string::npos);
  EXPECT_EQ(topn(TOPN_LONGEST_SLACK).size, 2u);
  EXPECT_NE(fill(TOPN_LONGEST_LEVELS, 5).find("ERROR: Longest Level Gate Pins are Empty"), std::string::npos);
  EXPECT_TRUE(topn(TOPN_LONGEST_LEVELS).empty());
  // Clearing a timing table empties every family: their hashrefs name its gatepins.
  clear_delaylongestgatepinhash(0);
  EXPECT_TRUE(topn(TOPN_LONGEST_SLACK).empty());
}

TEST_F(TopNEndpoints, LevelFamiliesListEveryRequestedEntry) {
  ASSERT_EQ(run("extract_levels -ffname DFF -longest").status, TCL_OK);
  // Fifteen asked for, ten endpoints (the output and every input of the three flip-flops): the
  // lines are numbered from 0 and the five unfilled ones show the initial level.
  const Result r = run("report_top_longest_levels_paths 15");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out.find("INFO: Longest Level Path 9, Level 0."), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Longest Level Path 10, Level 0."), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Longest Level Path 14, Level 0."), std::string::npos);
  EXPECT_EQ(r.out.find("INFO: Longest Level Path 15,"), std::string::npos);
  EXPECT_EQ(run("report_top_longest_levels_paths 5").status, TCL_ERROR);
  EXPECT_EQ(run("report_top_longest_levels_paths ten").status, TCL_ERROR);
  ASSERT_EQ(run("extract_levels -ffname DFF -shortest").status, TCL_OK);
  const Result s = run("report_top_shortest_levels_paths 15");
  EXPECT_EQ(s.out.find("INFO: Shortest Level Path 9, Level 9223372036854775807."), std::string::npos);
  EXPECT_NE(s.out.find("INFO: Shortest Level Path 10, Level 9223372036854775807."), std::string::npos);
}

TEST_F(TopNEndpoints, ComponentsOfTheWorstSetupPathInOrderMet) {
  // A path G17 <- its driver: the port adds nothing, the driving cell is met once.
  equal_values();
  TimingTable& t = delaylongestgatepinhash;
  t[gatepin("s27/G17")].rise_arrival = 5.0;  // the worst endpoint, on rise
  const hashref driver = driver_of(gatepin("s27/G17"));
  ASSERT_NE(driver.bucket, 0u);
  t[gatepin("s27/G17")].previous_rise_gatepin = driver;
  hashref cell;
  ASSERT_EQ(get_component_from_gatepin(driver, cell, 0), 1);
  const std::vector<topn_path_component> list = create_top_longest_slack_paths_components_list(1, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].component, cell);
  EXPECT_EQ(list[0].gatepin, driver);
  EXPECT_EQ(list[0].count, 1u);
  EXPECT_EQ(topn(TOPN_LONGEST_SLACK).size, 1u);  // the family stays filled
}

TEST_F(TopNEndpoints, DisplayListOfADelayPath) {
  equal_values();
  TimingTable& t = delaylongestgatepinhash;
  const hashref port = gatepin("s27/G17");
  const hashref driver = driver_of(port);
  t[port].rise_arrival = 5.0;
  t[port].previous_rise_gatepin = driver;
  t[driver].rise_arrival = 4.0;
  fill(TOPN_LONGEST_DELAY, 4);
  // k equal to the size: refused, the list unchanged.
  EXPECT_NE(captured([] { append_longest_delay_path_to_pathdrawbuffer(4, 0, -1, 0); })
                .find("ERROR: Path 5 data does not exist in memory."),
            std::string::npos);
  EXPECT_TRUE(pathdrawbuffer.empty());
  captured([] { append_longest_delay_path_to_pathdrawbuffer(0, 0, -1, 0); });
  ASSERT_EQ(pathdrawbuffer.size(), 2u);
  EXPECT_EQ(*pathdrawbuffer[0].name, "s27/G17");
  EXPECT_EQ(pathdrawbuffer[0].isport, 1);
  EXPECT_EQ(pathdrawbuffer[0].isoutput, 1);
  EXPECT_EQ(pathdrawbuffer[0].arrival, 5.0);  // auto transition: rise arrives later
  EXPECT_EQ(pathdrawbuffer[1].isport, 0);
  EXPECT_EQ(pathdrawbuffer[1].isoutput, 1);
  EXPECT_EQ(pathdrawbuffer[1].arrival, 4.0);
  EXPECT_EQ(currentpathtype, 0);
  EXPECT_EQ(staloaded[0], 1);
  // A port without placed pins sits at the origin with the west/east pin size.
  EXPECT_EQ(pathdrawbuffer[0].x, 0.0);
  EXPECT_EQ(pathdrawbuffer[0].width, pinheight[1]);
  EXPECT_EQ(pathdrawbuffer[0].height, pinsize[1]);
  // A rotated component (orientation W) exchanges its cell's width and height.
  const double width = pathdrawbuffer[1].width, height = pathdrawbuffer[1].height;
  ASSERT_NE(width, height);
  hashref component;
  ASSERT_EQ(get_component_from_gatepin(driver, component, 0), 1);
  design[0].components[component].orientation = 4;
  captured([] { append_longest_delay_path_to_pathdrawbuffer(0, 0, -1, 0); });
  ASSERT_EQ(pathdrawbuffer.size(), 2u);
  EXPECT_EQ(pathdrawbuffer[1].width, height);
  EXPECT_EQ(pathdrawbuffer[1].height, width);
  // A user path empties the longest-delay family.
  append_path_to_pathdrawbuffer({driver, port}, 1, 0);
  EXPECT_EQ(currentpathtype, 4);
  EXPECT_TRUE(topn(TOPN_LONGEST_DELAY).empty());
  EXPECT_NE(captured([] { append_longest_delay_path_to_pathdrawbuffer(0, 0, -1, 0); })
                .find("ERROR: Longest Path Delay data do not exist in memory."),
            std::string::npos);
}

}  // namespace
