// The event graph as the asynchronous timing run uses it: the cycle period with its offsets
// and critical edges, the reset of analysis results, the binding of events to the pins on the
// nets of top-level ports, and the arrivals the offsets give those pins.
#include <gtest/gtest.h>

#include <string>

#include "../../timing/graph/timing_session.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_period.h"
#include "timing/eventgraph/event_graph_timing.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"

namespace {

class EventGraphTiming : public TimingSession {
 protected:
  void TearDown() override {
    eventgraph.reset();
    gatepineventlookup.reset();
    eventgraphstate = 0;
    asyncmodules.clear();
    clear_clocks();
    TimingSession::TearDown();
  }
  static eventgraph_record& graph() {
    eventgraph = std::make_unique<eventgraph_record>();
    return *eventgraph;
  }
  // Every edge meets x(destination) >= x(source) + delay - tokens * period.
  static void expect_schedule_holds(const eventgraph_record& g) {
    for (const eventgraph_edge_record& e : g.edges)
      EXPECT_GE(g.nodes[e.destination].x - g.nodes[e.source].x - e.delay + double(e.tokens) * g.period, -1e-9)
          << g.nodes[e.source].name << " -> " << g.nodes[e.destination].name;
  }
};

TEST_F(EventGraphTiming, PeriodIsTheWorstCycleRatio) {
  struct Edge {
    const char *from, *to;
    int64_t tokens;
    double delay;
  };
  struct Case {
    const char* what;
    std::vector<Edge> edges;
    double period;
    std::vector<int> critical;  // 1 critical, 0 not, -1 either
  } cases[] = {
      {"one ring", {{"a+", "b+", 0, 2}, {"b+", "a+", 1, 3}}, 5.0, {1, 1}},
      // The ring through c has ratio 8/2 = 4: one of its two edges has slack at the period of 5.
      {"two rings", {{"a+", "b+", 0, 2}, {"b+", "a+", 1, 3}, {"a+", "c+", 0, 4}, {"c+", "a+", 2, 4}},
       5.0, {1, 1, -1, -1}},
      {"two tokens halve the period", {{"a+", "b-", 0, 3}, {"b-", "a+", 2, 3}}, 3.0, {1, 1}},
  };
  for (const Case& c : cases) {
    eventgraph_record& g = graph();
    for (const Edge& e : c.edges) insert_eventgraph_edge(g, e.from, e.to, e.tokens, e.delay);
    captured([&] { EXPECT_GE(eventgraph_period_computation(g), 0) << c.what; });
    EXPECT_NEAR(g.period, c.period, 1e-9) << c.what;
    expect_schedule_holds(g);
    for (size_t i = 0; c.period > 0 && i < c.critical.size(); ++i) {
      if (c.critical[i] >= 0) {
        EXPECT_EQ(g.edges[i].critical, c.critical[i]) << c.what << " edge " << i;
      }
      EXPECT_EQ(g.edges[i].enabled, g.edges[i].critical) << c.what << " edge " << i;  // only critical stay enabled
    }
    EXPECT_EQ(g.periodstate, 0);
    EXPECT_EQ(eventgraph_period_computation(g), -1) << c.what;  // once per load or reset
  }
  // Without a cycle there is no period: a failure, not a period of 0.
  eventgraph_record& g = graph();
  insert_eventgraph_edge(g, "a+", "b+", 0, 2.0);
  const std::string out = captured([&] { EXPECT_EQ(eventgraph_period_computation(g), EVENTGRAPH_PERIOD_FAILED); });
  EXPECT_NE(out.find("ERROR: No Cycles found in Event Graph!!!"), std::string::npos) << out;
  EXPECT_EQ(g.periodstate, -1);
}

TEST_F(EventGraphTiming, CycleWithoutTokensGetsMarked) {
  eventgraph_record& g = graph();
  insert_eventgraph_edge(g, "a+", "b+", 0, 1.0);
  insert_eventgraph_edge(g, "b+", "a+", 0, 1.5);
  const std::string out = captured([&] { EXPECT_EQ(eventgraph_period_computation(g), 0); });
  EXPECT_TRUE(contains(out, "WARNING: Provided Event Graph, post marked edges removal, is NOT Acyclic!")) << out;
  EXPECT_TRUE(contains(out, "INFO: Additional Event Graph Marking Succeeded!")) << out;
  EXPECT_EQ(g.edges[0].tokens + g.edges[1].tokens, 1);  // the back edge of the search only
  EXPECT_EQ(g.edges[1].tokens, 1);
  EXPECT_DOUBLE_EQ(g.period, 2.5);
  EXPECT_EQ(g.periodstate, 0);
}

TEST_F(EventGraphTiming, AcyclicMarkedGraphHasNoPeriod) {
  // The token on a -> b lets the offsets move without end: no cycle bounds the period.
  eventgraph_record& g = graph();
  insert_eventgraph_edge(g, "a+", "b+", 1, 2.0);
  const std::string out = captured([&] { EXPECT_EQ(eventgraph_period_computation(g), EVENTGRAPH_PERIOD_FAILED); });
  EXPECT_TRUE(contains(out, "ERROR: theta Computation error.")) << out;
  EXPECT_EQ(g.periodstate, -1);
  EXPECT_EQ(run("compute_eventgraph_period").status, TCL_ERROR);
}

TEST_F(EventGraphTiming, PeriodCommandComputesOnce) {
  eventgraph_record& g = graph();
  insert_eventgraph_edge(g, "a+", "b+", 0, 2.0);
  insert_eventgraph_edge(g, "b+", "a+", 1, 3.0);
  Result r = run("compute_eventgraph_period");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Computing Event Graph Period.")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Computed Event Graph Period: p = 5.00000")) << r.out;
  r = run("compute_eventgraph_period");
  EXPECT_TRUE(contains(r.out, "OPT-INFO: Eventgraph period: p = 5.00")) << r.out;
  clear_eventgraph_state(0);
  r = run("compute_eventgraph_period");
  // The reset drops delays and tokens: the ring is marked again and its period is 0.
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Computed Event Graph Period: p = 0.00000")) << r.out;
}

TEST_F(EventGraphTiming, ResetKeepsEventsAndEdges) {
  eventgraph_record& g = graph();
  insert_eventgraph_edge(g, "a+", "b+", 0, 2.0);
  insert_eventgraph_edge(g, "b+", "a+", 1, 3.0);
  insert_eventgraph_edge(g, "b+", "a+", 1, 3.0);  // a parallel edge is kept
  captured([&] { ASSERT_GE(eventgraph_period_computation(g), 0); });
  clear_eventgraph_state(0);
  ASSERT_EQ(g.nodes.size(), 2u);
  ASSERT_EQ(g.edges.size(), 3u);
  EXPECT_EQ(g.nodes[1].predecessoredges.size(), 1u);
  EXPECT_EQ(g.nodes[0].predecessoredges.size(), 2u);
  for (const eventgraph_edge_record& e : g.edges) {
    EXPECT_EQ(e.tokens, 0);
    EXPECT_EQ(e.delay, 0.0);
    EXPECT_EQ(e.enabled, 1);
    EXPECT_EQ(e.critical, 0);
  }
  EXPECT_EQ(g.nodes[1].x, 0.0);
  EXPECT_EQ(g.periodstate, -1);
  EXPECT_EQ(eventgraphstate, 1);
}

TEST_F(EventGraphTiming, EventsBindToThePinsOfTheirPortNets) {
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  ASSERT_TRUE(load_design("tau2015/s27.v"));
  eventgraph_record& g = graph();
  insert_eventgraph_edge(g, "G0+", "G0-", 0, 1.0);
  insert_eventgraph_edge(g, "G0-", "G2~", 0, 1.0);
  insert_eventgraph_edge(g, "G2~", "nosuch+", 1, 1.0);
  std::string out = captured([&] { match_eventgraph_nodes_to_gatepins(eventgraph.get(), 0); });
  EXPECT_TRUE(contains(out, "DEBUG: Skipping Non Existent Port nosuch!")) << out;
  EXPECT_EQ(eventgraphstate, 2);
  // G0 drives inst_3/A2, inst_4/A2 and inst_11/A: the rise event binds their rises, the fall
  // event their falls; both events are in each pin's lookup.
  ASSERT_EQ(g.nodes[0].gatepins.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g.nodes[0].gatepintransitions[i], 1);
    EXPECT_EQ(g.nodes[1].gatepintransitions[i], 0);
    EXPECT_EQ(g.nodes[0].gatepins[i], g.nodes[1].gatepins[i]);
    EXPECT_EQ((*gatepineventlookup)[g.nodes[0].gatepins[i]], (std::vector<uint64_t>{0, 1}));
  }
  // G2~ (inst_5/A1) binds both transitions of its one pin.
  ASSERT_EQ(g.nodes[2].gatepins.size(), 2u);
  EXPECT_EQ(g.nodes[2].gatepins[0], gatepin("s27/inst_5/A1"));
  EXPECT_EQ(g.nodes[2].gatepins[0], g.nodes[2].gatepins[1]);
  EXPECT_TRUE(g.nodes[3].gatepins.empty());
  // Matching again adds no second binding.
  out = captured([&] { match_eventgraph_nodes_to_gatepins(eventgraph.get(), 0); });
  EXPECT_EQ(g.nodes[0].gatepins.size(), 3u);
}

TEST_F(EventGraphTiming, OffsetsBecomeArrivalsOfBoundPins) {
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  ASSERT_TRUE(load_design("tau2015/s27.v"));
  EXPECT_EQ(annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(0), -1);  // no graph
  eventgraph_record& g = graph();
  insert_eventgraph_edge(g, "G2+", "G2-", 0, 1.5);
  match_eventgraph_nodes_to_gatepins(eventgraph.get(), 0);
  g.nodes[1].x = 1.5;
  std::string out;
  out = captured([&] { EXPECT_EQ(annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(0), 0); });
  EXPECT_TRUE(contains(out, "WARNING: No Cycles found in Event Graph!!!")) << out;
  ASSERT_TRUE(delaylongestgatepinhash.exists());
  const delaygatepinhash_record& r = delaylongestgatepinhash[gatepin("s27/inst_5/A1")];
  EXPECT_EQ(r.rise_arrival, 0.0);
  EXPECT_EQ(r.fall_arrival, 1.5);
  EXPECT_EQ(g.edges[0].critical, 1);
}

// A controller module whose inverter output clocks two flip-flops of the datapath around it.
class GeneratedClocks : public EventGraphTiming {
 protected:
  void SetUp() override {
    EventGraphTiming::SetUp();
    use_osu(true);
    const Result r = load_text(
        "module ctrl (a, ck);\n  input a;\n  output ck;\n  INVX1 i (.A(a), .Y(ck));\nendmodule\n"
        "module top (a, d, q1, q2);\n  input a, d;\n  output q1, q2;\n  wire ck;\n  ctrl c (.a(a), .ck(ck));\n"
        "  DFFPOSX1 f1 (.D(d), .CLK(ck), .Q(q1));\n  DFFPOSX1 f2 (.D(d), .CLK(ck), .Q(q2));\nendmodule\n");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  // ck rises at 0.5 and falls 1.0 later; the cycle takes 4.0. Distances use the minimum
  // delays, which the netlist annotation would have set.
  static eventgraph_record& clock_graph() {
    eventgraph_record& g = graph();
    insert_eventgraph_edge(g, "ck+", "ck-", 0, 1.0);
    insert_eventgraph_edge(g, "ck-", "ck+", 1, 3.0);
    for (eventgraph_edge_record& e : g.edges) e.mindelay = e.delay;
    init_gatepineventlookup(0);
    const hashref out = gatepin("ctrl/i/Y");
    insert_gatepin_to_eventgraph_node(g, out, 0, 1);
    insert_gatepin_to_eventgraph_node(g, out, 1, 0);
    g.period = 4.0;
    g.periodstate = 0;
    g.nodes[0].x = 0.5;
    g.nodes[1].x = 1.5;
    return g;
  }
};

TEST_F(GeneratedClocks, OneClockForTwoFlipFlops) {
  eventgraph_record& g = clock_graph();
  // Without asynchronous modules no receiver is examined.
  std::string out = captured([&] { EXPECT_EQ(annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(0), 0); });
  EXPECT_EQ(clocksnum(), 0u) << out;
  ASSERT_EQ(run("set_async_modules ctrl").status, TCL_OK);
  out = captured([&] { EXPECT_EQ(annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(0), 2); });
  ASSERT_EQ(clocksnum(), 1u) << out;
  const clocksarray_record& c = clocksarray[0];
  EXPECT_EQ(c.type, CLOCK_ASYNC_GENERATED);
  EXPECT_EQ(c.name, design[0].gatepins.name(gatepin("ctrl/i/Y")));
  EXPECT_DOUBLE_EQ(c.period, 4.0);
  // Rising flip-flops: the rise event is the active edge, the fall follows 1.0 later; aligned
  // to the earliest edge, which becomes the offset.
  EXPECT_DOUBLE_EQ(c.asyncoffset, 0.5);
  EXPECT_DOUBLE_EQ(c.waveform.rising[0], 0.0);
  EXPECT_DOUBLE_EQ(c.waveform.falling[0], 1.0);
  const delaygatepinhash_record& src = delaylongestgatepinhash[gatepin("ctrl/i/Y")];
  EXPECT_EQ(src.constraint_flag, CONSTRAINT_ASYNC_GENERATED_CLOCK);
  EXPECT_EQ(src.rise_arrival, 0.0);
  EXPECT_EQ(src.fall_arrival, 0.0);
  // Run again: the clocks of the run before are replaced, not added to.
  captured([&] { annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(0); });
  EXPECT_EQ(clocksnum(), 1u);
  EXPECT_EQ(g.edges[0].critical, 1);
}

TEST_F(GeneratedClocks, EdgesAlignToTheEarliestWithinThePeriod) {
  const std::string source = design[0].gatepins.name(gatepin("ctrl/i/Y"));
  ASSERT_GE(insert_clock(source, "gen", {3.0}, {5.0}, CLOCK_ASYNC_GENERATED, 4.0, 0), 0);
  align_async_clocks(0);
  EXPECT_DOUBLE_EQ(clocksarray[0].asyncoffset, 3.0);
  EXPECT_DOUBLE_EQ(clocksarray[0].waveform.rising[0], 0.0);
  EXPECT_DOUBLE_EQ(clocksarray[0].waveform.falling[0], 2.0);
  // An edge beyond the period after alignment is wrapped into it.
  clear_clocks();
  ASSERT_GE(insert_clock(source, "gen", {1.0}, {10.0}, CLOCK_ASYNC_GENERATED, 4.0, 0), 0);
  align_async_clocks(0);
  EXPECT_DOUBLE_EQ(clocksarray[0].waveform.falling[0], 1.0);
}

}  // namespace
