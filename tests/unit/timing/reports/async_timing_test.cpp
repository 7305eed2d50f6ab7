// report_timing -async: its refusals, the commands it composes (recorded by stand-in commands
// that replace the real ones in the interpreter) for every design class, and its stop at the
// first composed command that fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_timing.h"
#include "timing/graph/clocks.h"
#include "timing/reports/async_timing.h"

namespace {

// Every call of a replaced command, its words joined by blanks.
std::vector<std::string> recorded;
// A replaced command whose words contain this one fails.
std::string failing_word;

int record_TCL(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
  std::string line;
  bool fail = false;
  for (int i = 0; i < objc; ++i) {
    const std::string w = Tcl_GetString(objv[i]);
    line += (i ? " " : "") + w;
    fail = fail || (!failing_word.empty() && w == failing_word);
  }
  recorded.push_back(line);
  return fail ? TCL_ERROR : TCL_OK;
}

int classifier_answer = 0;
int stub_classifier(int) { return classifier_answer; }

class AsyncTiming : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_TRUE(load_design("tau2015/s27.v"));
    recorded.clear();
    failing_word.clear();
  }
  void TearDown() override {
    eventgraph.reset();
    gatepineventlookup.reset();
    eventgraphstate = 0;
    eventgraphisRETG = 0;
    enableASTAwriteallcycles = 0;
    allcyclesPTfilename.clear();
    asyncmodules.clear();
    clear_clocks();
    TimingSession::TearDown();
  }
  // The commands report_timing -async may compose, replaced by the recorder.
  void record_composed_commands() {
    for (const char* name : {"compute_cyclic_slews", "async_calculate_all_eventgraph_edge_delays",
                             "compute_eventgraph_period", "compute_delay", "compute_slack", "init_latchgraph",
                             "compute_latch_delays_fast", "verify_latch_constraints", "report_latch_timing"})
      Tcl_CreateObjCommand(interp_, name, record_TCL, nullptr, nullptr);
  }
  // A two-event ring: G1 rises, then G2 rises.
  static void ring_graph() {
    eventgraph = std::make_unique<eventgraph_record>();
    insert_eventgraph_edge(*eventgraph, "G1+", "G2+", 0, 2.0);
    insert_eventgraph_edge(*eventgraph, "G2+", "G1+", 1, 3.0);
    eventgraphstate = 1;
  }
};

TEST_F(AsyncTiming, RefusalsPrintTheirLines) {
  const ScratchDir dir;
  const std::string file = dir.file("plain.txt");
  write_file(file, "x\n");
  struct Case {
    std::string command;
    const char* message;
  } cases[] = {
      {"report_timing -async -corner 0 -longest", "ERROR: No Event Graph Loaded or Generated!"},
      {"report_timing -async -corner 0 -longest -save_cycles_PT", "ERROR: Given Filepath is invalid!"},
      {"report_timing -async -save_cycles_PT " + dir.path + "/missing -corner 0 -longest",
       "ERROR: Given Filepath is invalid!"},
      {"report_timing -async -save_cycles_PT " + file + " -corner 0 -longest", "ERROR: Given Filepath is invalid!"},
      {"report_timing -save_cycles_PT " + dir.path + " -corner 0 -longest",
       "ERROR: -save_cycles_PT is valid only in conjunction with -async!"},
      {"async_calculate_all_eventgraph_edge_delays -longest -corner 0", "ERROR: No Event Graph Loaded or Generated!"},
      {"compute_eventgraph_period", "ERROR: No Event Graph Loaded or Generated!"},
      {"compute_eventgraph_period graph.txt", "ERROR: Given file has invalid file extension"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out, c.message)) << c.command << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "CPU Time")) << c.command;
  }
  EXPECT_EQ(run("compute_eventgraph_period a.g b.g").status, TCL_ERROR);  // one file at most
  EXPECT_EQ(run("async_calculate_all_eventgraph_edge_delays -longest -corner 0 -verbose").status, TCL_ERROR);
}

TEST_F(AsyncTiming, EdgeDelayCommandChecksItsWordsOnAGraph) {
  ring_graph();
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"async_calculate_all_eventgraph_edge_delays -shortest -corner 0",
       "ERROR: Event Graph Edge Delays for shortest delay is NOT supported!"},
      {"async_calculate_all_eventgraph_edge_delays -corner 0 x",
       "ERROR: -longest | -shortest Arguments NOT Specified!"},
      {"async_calculate_all_eventgraph_edge_delays -longest -shortest -corner 0 x",
       "ERROR: -longest and -shortest Arguments Mutually Exclusive!"},
      {"async_calculate_all_eventgraph_edge_delays -longest -corner x", "ERROR: Invalid Corner Number."},
      {"async_calculate_all_eventgraph_edge_delays -longest -corner 4", "ERROR: Invalid Corner Number."},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out, c.message)) << c.command << "\n" << r.out;
  }
  // After a full analysis the table holds more than cyclic slews.
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
  const Result r = run("async_calculate_all_eventgraph_edge_delays -longest -corner 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Invalid Longest Timing Analysis State 4 for this command.")) << r.out;
}

TEST_F(AsyncTiming, ComposedSequenceWithoutBundledData) {
  ring_graph();
  record_composed_commands();
  const ScratchDir dir;
  // The stand-in period command leaves the period 0, and no asynchronous modules are listed,
  // so no event clocks a datapath: class 0.
  const Result r = run("report_timing -async -corner 0 -delay_type max -backannotate -to s27/G17 -save_cycles_PT " +
                       dir.path);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::vector<std::string> expected = {
      "compute_cyclic_slews -corner 0 -longest",
      "async_calculate_all_eventgraph_edge_delays -corner 0 -longest",
      "compute_eventgraph_period",
  };
  EXPECT_EQ(recorded, expected);
  EXPECT_TRUE(contains(r.out, "WARNING: No Cycles found in Event Graph!!!")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Design is not Bundled-Data.")) << r.out;
  EXPECT_TRUE(contains(r.out, "REPORT: CPU Time = ")) << r.out;
  EXPECT_EQ(enableASTAwriteallcycles, 1);
  EXPECT_EQ(allcyclesPTfilename, dir.path);
  // The events were bound to the pins on the nets of ports G1 and G2 before the commands ran.
  EXPECT_EQ(eventgraphstate, 2);
  EXPECT_FALSE(eventgraph->nodes[0].gatepins.empty());
}

TEST_F(AsyncTiming, DesignClassChoosesTheContinuation) {
  ring_graph();
  record_composed_commands();
  const std::vector<std::string> head = {"compute_cyclic_slews -corner 0 -longest",
                                         "async_calculate_all_eventgraph_edge_delays -corner 0 -longest",
                                         "compute_eventgraph_period"};
  struct Case {
    int designclass;
    std::vector<std::string> then;
    const char* line;
    int status;
  } cases[] = {
      {0, {}, "INFO: Design is not Bundled-Data.", TCL_OK},
      {2,
       {"compute_delay -corner 0 -longest -asynclatch", "compute_slack -corner 0 -longest -to s27/G17"},
       "INFO: Design is FF-Based, Bundled-Data.",
       TCL_OK},
      {3,
       {"compute_delay -corner 0 -longest -asynclatch", "init_latchgraph -corner 0",
        "compute_latch_delays_fast -corner 0 -asynclatch", "verify_latch_constraints -corner 0",
        "report_latch_timing -corner 0"},
       "INFO: Design is Latch-Based, Bundled-Data.",
       TCL_OK},
      {4, {}, "ERROR: Mixed FF, Latch Designs are currently NOT supported! Skipping post-ASTA Timing Analysis.", TCL_OK},
      {-1, {}, "", TCL_OK},
      // Constraining the flip-flop inputs that events reach is not built: refused, not skipped.
      {1, {}, "INFO: Design is Cyclic Circuit with connected FFs.", TCL_ERROR},
  };
  for (const Case& c : cases) {
    recorded.clear();
    classifier_answer = c.designclass;
    int status = TCL_OK;
    const std::string out = captured([&] {
      status = report_timing_async(interp_, {"-corner", "0", "-longest"}, "s27/G17", false, 0, stub_classifier);
    });
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), c.then.begin(), c.then.end());
    EXPECT_EQ(status, c.status) << "class " << c.designclass;
    EXPECT_EQ(recorded, expected) << "class " << c.designclass;
    EXPECT_TRUE(contains(out, c.line)) << "class " << c.designclass << "\n" << out;
  }
}

TEST_F(AsyncTiming, EverythingAsynchronousClocksNoDatapath) {
  ring_graph();
  record_composed_commands();
  eventgraph->period = 5.0;
  // Receivers inside the listed modules are the controller's own: no clock is generated.
  asyncmodules.push_back(design[0].topmodule);
  asyncmodulesstep = 0;
  const Result r = run("report_timing -async -corner 0 -longest");
  asyncmodules.clear();
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Design is not Bundled-Data.")) << r.out;
  EXPECT_EQ(clocksnum(), 0u);
}

TEST_F(AsyncTiming, StopsAtTheFirstFailingCommand) {
  ring_graph();
  record_composed_commands();
  failing_word = "async_calculate_all_eventgraph_edge_delays";
  const Result r = run("report_timing -async -corner 0 -longest");
  EXPECT_EQ(r.status, TCL_ERROR);
  const std::vector<std::string> expected = {"compute_cyclic_slews -corner 0 -longest",
                                             "async_calculate_all_eventgraph_edge_delays -corner 0 -longest"};
  EXPECT_EQ(recorded, expected);
  EXPECT_FALSE(contains(r.out, "CPU Time")) << r.out;
}

TEST_F(AsyncTiming, ShortestFailsAtTheCyclicSlews) {
  ring_graph();
  const Result r = run("report_timing -async -corner 0 -shortest");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Cyclic Slew computation for shortest delay is NOT supported!")) << r.out;
}

TEST_F(AsyncTiming, PostAsynchronousStateIsWarnedAndEdgeDelaysCleared) {
  ring_graph();
  ASSERT_EQ(run("create_clock clk_net -period 1").status, TCL_OK);
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
  eventgraph->edges[0].delay = 7.0;
  eventgraphstate = 3;
  record_composed_commands();
  const Result r = run("report_timing -corner 0 -longest -backannotate");
  EXPECT_TRUE(contains(r.out, "WARNING: Design is in Post ASTA Bundled-Data State!")) << r.out;
  EXPECT_EQ(eventgraphstate, 1);
  EXPECT_EQ(eventgraph->edges[0].delay, 0.0);
}

}  // namespace
