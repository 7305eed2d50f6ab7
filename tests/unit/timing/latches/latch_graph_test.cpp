// The latch graph: connections found by the forward propagation (each latch once per gatepin,
// a connection per reached latch input), the successor query, the initialisation from the
// enabling clock edges, the value setters and the guards of the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "latch_session.h"

namespace {

// l1 reaches n1/Y along two paths; l2 reaches both the data and the enable pin of l3.
const char* kGraph = R"(module top (d, phi1, phi2, q);
input d, phi1, phi2;
output q;
wire a, b, c, e, f;
HLATCH l1 (.D(d), .CLK(phi1), .Q(a));
HINV i1 (.A(a), .Y(b));
HNAND2 n1 (.A(a), .B(b), .Y(c));
HLATCH l2 (.D(c), .CLK(phi2), .Q(e));
HBUF b1 (.A(e), .Y(f));
HLATCH l3 (.D(f), .CLK(f), .Q(q));
endmodule
)";

class LatchGraph : public LatchSession {
 protected:
  void SetUp() override {
    LatchSession::SetUp();
    use_hand_library();
    ASSERT_EQ(load_text(kGraph).status, TCL_OK);
  }
};

TEST_F(LatchGraph, ForwardPropagationFindsEveryLatchToLatchConnection) {
  two_phase_clocks();
  propagate();
  ASSERT_TRUE(latchgraph_exists());
  EXPECT_EQ(latchhashsize, 3u);
  EXPECT_EQ(names(latch("top/l1").successor_connections), "top/l2/D");
  std::vector<std::string> l2;
  for (const hashref g : latch("top/l2").successor_connections) l2.push_back(design[0].gatepins.name(g));
  std::sort(l2.begin(), l2.end());
  EXPECT_EQ(l2, (std::vector<std::string>{"top/l3/CLK", "top/l3/D"}));
  EXPECT_TRUE(latch("top/l3").successor_connections.empty());

  // Reached along two paths, l1 is listed once; a latch output lists its own latch.
  const std::string out = ok("report_latchgraph");
  EXPECT_TRUE(contains(out, "top/n1/Y: top/l1 \n")) << out;
  EXPECT_TRUE(contains(out, "top/l1/Q: top/l1 \n")) << out;
  EXPECT_TRUE(contains(out, "top/d: \n")) << out;
  EXPECT_TRUE(contains(out, "top/l1 :\n\n\ttop/l2/D\n\t\t----------------------\n\t\tLongest Path Analysis:\n")) << out;

  EXPECT_EQ(result_of("get_latch_successor_latches top/l2"), "top/l3 top/l3");
  const Result none = run("get_latch_successor_latches top/l3");
  EXPECT_EQ(none.status, TCL_OK);
  EXPECT_TRUE(contains(none.out, "INFO: No Latch Connections Found.")) << none.out;
  EXPECT_EQ(result(), "");
  const Result notalatch = run("get_latch_successor_latches top/i1");
  EXPECT_EQ(notalatch.status, TCL_ERROR);
  EXPECT_TRUE(contains(notalatch.out, "ERROR: Cannot find Latch top/i1.")) << notalatch.out;

  ok("clear_latchgraph");
  EXPECT_FALSE(latchgraph_exists());
  EXPECT_FALSE(latchlookup.exists());
}

TEST_F(LatchGraph, InitialisationTakesTheEnablingEdgeOfEachLatchClock) {
  two_phase_clocks();
  propagate();
  const std::string out = ok("init_latchgraph -corner 0");
  EXPECT_TRUE(contains(out, "DEBUG: Gatepin top/l1/CLK, Clock Index = 0")) << out;
  struct Case {
    const char* latch;
    double edge;
  };
  for (const Case& c : {Case{"top/l1", 0.0}, Case{"top/l2", 5.0}}) {
    const latch_record& l = latch(c.latch);
    EXPECT_EQ(l.enabling_clock_edge, c.edge) << c.latch;
    EXPECT_EQ(l.latest_departure_rise_time, c.edge) << c.latch;
    EXPECT_EQ(l.latest_departure_fall_time, c.edge) << c.latch;
    EXPECT_EQ(l.latest_arrival_rise_time, -1.0) << c.latch;
    EXPECT_EQ(l.latest_arrival_fall_time, -1.0) << c.latch;
    EXPECT_EQ(l.data_error_flag, '0') << c.latch;
  }
  // l3's enable is driven by data that phi2 launched: phi2 is its clock.
  EXPECT_EQ(latch("top/l3").enabling_clock_edge, 5.0);
}

TEST_F(LatchGraph, InitialisationWithOneClockChangesNoLatch) {
  ok("create_clock phi1 -period 10 -waveform {0 5}");
  propagate();
  const Result r = run("init_latchgraph -corner 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No Clocks Found!")) << r.out;
  EXPECT_EQ(latch("top/l1").latest_arrival_rise_time, -1.0);
  EXPECT_EQ(latch("top/l1").enabling_clock_edge, 0.0);
}

TEST_F(LatchGraph, SettersStoreTheirFieldAndRefuseBadWords) {
  two_phase_clocks();
  propagate();
  struct Case {
    const char* command;
    const char* sw;
    latch_value_field field;
  };
  const Case cases[] = {
      {"set_latch_latest_departure_rise_time", "-latestdeparturerisetime", LATCH_LATEST_DEPARTURE_RISE},
      {"set_latch_latest_departure_fall_time", "-latestdeparturefalltime", LATCH_LATEST_DEPARTURE_FALL},
      {"set_latch_latest_arrival_rise_time", "-latestarrivalrisetime", LATCH_LATEST_ARRIVAL_RISE},
      {"set_latch_latest_arrival_fall_time", "-latestarrivalfalltime", LATCH_LATEST_ARRIVAL_FALL},
      {"set_latch_earliest_departure_rise_time", "-earliestdeparturerisetime", LATCH_EARLIEST_DEPARTURE_RISE},
      {"set_latch_earliest_departure_fall_time", "-earliestdeparturefalltime", LATCH_EARLIEST_DEPARTURE_FALL},
      {"set_latch_earliest_arrival_rise_time", "-earliestarrivalrisetime", LATCH_EARLIEST_ARRIVAL_RISE},
      {"set_latch_earliest_arrival_fall_time", "-earliestarrivalfalltime", LATCH_EARLIEST_ARRIVAL_FALL},
      {"set_latch_enabling_clock_edge", "-enablingclockedge", LATCH_ENABLING_CLOCK_EDGE},
  };
  double value = 1.25;
  for (const Case& c : cases) {
    const std::string out = ok(std::string(c.command) + " top/l2 " + c.sw + " " + std::to_string(value));
    EXPECT_EQ(*latch_value(latch("top/l2"), c.field), value) << c.command;
    // Only the first setter confirms.
    EXPECT_EQ(contains(out, "INFO: Setting Latest Departure Rise time for Latch top/l2 to 1.2500000."),
              c.field == LATCH_LATEST_DEPARTURE_RISE)
        << out;
    const Result text = run(std::string(c.command) + " top/l2 " + c.sw + " early");
    EXPECT_EQ(text.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(text.out, "ERROR: TCL Error reading")) << text.out;
    EXPECT_EQ(*latch_value(latch("top/l2"), c.field), value) << c.command;
    const Result missing = run(std::string(c.command) + " top/i1 " + c.sw + " 1");
    EXPECT_EQ(missing.status, TCL_ERROR);
    EXPECT_TRUE(contains(missing.out, "ERROR: Cannot find Latch top/i1.")) << missing.out;
    value += 1.0;
  }
  // Connection delays: stored on the connection to the capturing latch's data pin; a latch
  // that the launching latch does not drive changes nothing.
  ok("set_latch_connection_maximum_rise_delay top/l1 top/l2 -maximumrisedelay 0.7");
  ok("set_latch_connection_maximum_fall_delay top/l1 top/l2 -maximumfalldelay 0.9");
  EXPECT_EQ(latch("top/l1").connection_maximum_rise_delay, std::vector<double>{0.7});
  EXPECT_EQ(latch("top/l1").connection_maximum_fall_delay, std::vector<double>{0.9});
  ok("set_latch_connection_maximum_rise_delay top/l1 top/l3 -maximumrisedelay 5");
  EXPECT_EQ(latch("top/l1").connection_maximum_rise_delay, std::vector<double>{0.7});
  const Result noconn = run("set_latch_connection_maximum_rise_delay top/l3 top/l1 -maximumrisedelay 5");
  EXPECT_TRUE(contains(noconn.out, "WARNING: No Latch Connections Found for Latch top/l3.")) << noconn.out;
  const Result badlaunch = run("set_latch_connection_maximum_rise_delay top/x top/l1 -maximumrisedelay 5");
  EXPECT_EQ(badlaunch.status, TCL_ERROR);
  EXPECT_TRUE(contains(badlaunch.out, "ERROR: Cannot find Launching Latch top/x!")) << badlaunch.out;

  const std::string values = ok("report_latch_delay_values top/l2");
  EXPECT_TRUE(contains(values, "Latch: top/l2\nLatch Graph Timing Info:\nLatest Departure Rise Time: 1.2500000\n"))
      << values;
  EXPECT_TRUE(contains(values, "Latch Enable Clock Edge: 9.2500000\n")) << values;
}

TEST_F(LatchGraph, LatchTypeIsReadFromTheLibraryCell) {
  struct Case {
    const char* cell;
    const char* line;
    int status;
  };
  for (const Case& c : {Case{"HLATCH", "INFO: Latch HLATCH is Active High.", TCL_OK},
                        Case{"HINV", "INFO: Latch HINV is of Unknown Type.", TCL_OK},
                        Case{"NOCELL", "ERROR: Specified Library Cell NOCELL, does not exist!", TCL_ERROR}}) {
    const Result r = run(std::string("report_latch_type ") + c.cell + " -corner 0");
    EXPECT_EQ(r.status, c.status) << c.cell;
    EXPECT_TRUE(contains(r.out, c.line)) << r.out;
  }
}

using NoLatches = LatchSession;

TEST_F(NoLatches, DesignWithoutLatchesHasNoGraph) {
  use_hand_library();
  ASSERT_EQ(load_text("module top (a, y);\ninput a;\noutput y;\nHINV i1 (.A(a), .Y(y));\nendmodule\n").status, TCL_OK);
  const Result before = run("report_latchgraph");
  EXPECT_EQ(before.status, TCL_ERROR);
  EXPECT_TRUE(contains(before.out, "ERROR: No Latch Graph Available.")) << before.out;
  propagate();
  EXPECT_FALSE(latchgraph_exists());
  for (const char* command : {"report_latchgraph", "compute_latch_delays -corner 0", "report_latch_timing -corner 0",
                              "report_latch_worst_path_analysis -corner 0"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_TRUE(contains(r.out, "ERROR: No Latch Graph Available.")) << command << r.out;
  }
  // Setters and queries tolerate the missing graph.
  insert_latch_value(1, 0, LATCH_LATEST_ARRIVAL_RISE, 3.0);
  uint64_t b = 7;
  int s = 7;
  EXPECT_EQ(get_latchhash_indices("top/i1", b, s, 0), -1);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(s, -1);
}

TEST_F(LatchGraph, ReinitialisingTheSetupTableDropsTheGraph) {
  two_phase_clocks();
  propagate();
  ASSERT_TRUE(latchgraph_exists());
  init_delaylongestgatepinhash(0);
  EXPECT_FALSE(latchgraph_exists());
}

}  // namespace

namespace {

// More latches than a bucket used to hold, all hashed to one bucket: none is left out.
TEST_F(NoLatches, LatchesSharingOneBucketAreAllKept) {
  use_hand_library();
  const uint64_t n = 60;
  std::vector<std::string> instances;
  const uint64_t target = hashstring("top/x0", n);
  for (int k = 0; instances.size() < n; ++k) {
    const std::string name = "x" + std::to_string(k);
    if (hashstring("top/" + name, n) == target) instances.push_back(name);
  }
  std::string v = "module top (d, phi1, phi2);\ninput d, phi1, phi2;\n";
  for (const std::string& i : instances) v += "HLATCH " + i + " (.D(d), .CLK(phi1), .Q());\n";
  v += "endmodule\n";
  ASSERT_EQ(load_text(v).status, TCL_OK);
  two_phase_clocks();
  propagate();
  ASSERT_EQ(latchhashsize, n);
  EXPECT_EQ(latchhash[target].size(), n);
  for (const std::string& i : instances) {
    hashref l;
    EXPECT_EQ(get_latchhash_indices("top/" + i, l, 0), 1) << i;
  }
}

TEST_F(LatchGraph, EdgeDelayIsMeasuredFromTheLaunchingOutputs) {
  two_phase_clocks();
  propagate();
  hashref d2;
  ASSERT_EQ(get_gatepinhash_indices("top/l2/D", d2, 0), 1);
  const double before = delaylongestgatepinhash[d2].rise_arrival;
  const Result r = run("report_latchgraph_edge_delay -from top/l1 -to top/l2 -corner 0");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  // The re-timing is rolled back: the analysis before the command stays.
  EXPECT_EQ(delaylongestgatepinhash[d2].rise_arrival, before);
  EXPECT_TRUE(contains(r.out, "INFO: Latch Graph Edge: top/l1 to top/l2:\nMaximum Rise Delay: ")) << r.out;
  EXPECT_EQ(incrementaltimingoverwritemode, 2);
  const Result missing = run("report_latchgraph_edge_delay -from top/l1 -to top/i1 -corner 0");
  EXPECT_EQ(missing.status, TCL_ERROR);
  EXPECT_TRUE(contains(missing.out, "ERROR: Cannot find Capturing Latch top/i1!")) << missing.out;
  incrementaltimingoverwritemode = 3;
}

}  // namespace
