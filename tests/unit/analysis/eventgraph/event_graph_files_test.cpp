// The event graph files on small hand-made graphs: what the .g and dot readers make of
// signals, places, markings and labels, which files they refuse (keeping the graph loaded
// before), the period and critical cycle of small rings, and the .g and LPN writers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "../../io/design_session.h"
#include "analysis/eventgraph/event_graph_files.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_period.h"

namespace {

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

std::string read_text(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// "a -> b (tokens)" for every edge, in index order.
std::string edges_of(const eventgraph_record& g) {
  std::string out;
  for (const eventgraph_edge_record& e : g.edges)
    out += g.nodes[e.source].name + " -> " + g.nodes[e.destination].name + " (" + std::to_string(e.tokens) + ") ";
  return out;
}

const char* const kHandshake =
    ".model hs\n.inputs ack\n.outputs req\n.graph\nreq+ ack+\nack+ req-\nreq- ack-\nack- req+\n"
    ".marking {<ack-,req+>}\n.end\n";

class EventGraphFiles : public DesignSession {
 protected:
  void TearDown() override {
    clear_eventgraph();
    clear_signal_lists();
    eventgraphisRETG = 0;
    DesignSession::TearDown();
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = scratch_.file(name);
    std::ofstream(path) << text;
    return path;
  }
  const ScratchDir scratch_;
};

TEST_F(EventGraphFiles, ReadersOnHandMadeFiles) {
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    int status;
    std::vector<std::string> out;  // each printed
    std::string edges;             // edges_of after the load ("" when refused: the graph before stays)
    std::function<void(const eventgraph_record&)> check;
  };
  const Case cases[] = {
      {"handshake", "hs.g", kHandshake, TCL_OK, {"Input Signals (1):", "ack (type: 1)", "req (type: 2)"},
       "req+ -> ack+ (0) ack+ -> req- (0) req- -> ack- (0) ack- -> req+ (1) ", nullptr},
      {"places become marked edges", "net.g",
       ".outputs a b\n.graph\na+ p1\np1 b+\nb+ p2\np2 a+\n.marking {p2}\n.end\n", TCL_OK, {},
       "a+ -> b+ (0) b+ -> a+ (1) ", [](const eventgraph_record& g) { EXPECT_EQ(g.hasplaces, 0); }},
      {"a place with two inputs and two outputs", "fork.g",
       ".outputs a b c d\n.graph\na+ p1\nb+ p1\np1 c+ d+\nc+ a+\nd+ b+\n.marking {p1 =3}\n.end\n", TCL_OK, {},
       "a+ -> c+ (3) b+ -> c+ (3) a+ -> d+ (3) b+ -> d+ (3) c+ -> a+ (0) d+ -> b+ (0) ", nullptr},
      {"= without a place", "eq.g", ".outputs a\n.graph\na+ p1\np1 a-\na- a+\n.marking {=3}\n.end\n", TCL_OK,
       {"ERROR: Invalid position of '='"}, "a+ -> a- (0) a- -> a+ (0) ", nullptr},
      {"a count that is no number", "nan.g", ".outputs a\n.graph\na+ p1\np1 a-\na- a+\n.marking {p1=x}\n.end\n",
       TCL_OK, {"ERROR: Was expecting a number. Got p1=x. Bypassing markings parsing"},
       "a+ -> a- (0) a- -> a+ (0) ", nullptr},
      {"an edge marked twice", "twice.g", ".outputs a b\n.graph\na+ b+\nb+ a+\n.marking {<a+,b+> <a+,b+>}\n.end\n",
       TCL_OK, {"ERROR: Edge (a+)->(b+) was not found. Bypassing .markings parsing"}, "a+ -> b+ (1) b+ -> a+ (0) ",
       nullptr},
      {"toggles and instance suffixes", "toggle.g",
       ".inputs x\n.outputs a\n.graph\nx~ a+/1\na+/1 y~\ny~ a-\na- x~\n.marking {y~}\n.end\n", TCL_OK, {},
       // y~ names no signal: a place between a+/1 and a-, marked.
       "x~ -> a+/1 (0) a+/1 -> a- (1) a- -> x~ (0) ",
       [](const eventgraph_record& g) { EXPECT_GE(find_eventgraph_node(g, "a+/1"), 0); }},
      {"a path that is no .g file", "g.g.txt", kHandshake, TCL_ERROR, {"ERROR: Given file extension is not \".g\""},
       "", nullptr},
      {"an undeclared signal", "z.g", ".outputs a\n.graph\na+ z+\nz+ a+\n.end\n", TCL_ERROR,
       {"ERROR: There is no signal with name z in the parsed lists.",
        "Given node \"z+\" refers to transition of noexistent signal", "ERROR: .g file ERROR(s)"},
       "", nullptr},
      {"two places joined", "pp.g", ".outputs a\n.graph\na+ p1\np1 p2\np2 a+\n.end\n", TCL_ERROR,
       {"ERROR: We cannot have two places connected with each other: (p1)->(p2)"}, "", nullptr},
      {"dot labels", "labels.dot",
       "digraph g {\n  a -> b [label=\"(4)\"];\n  b -> a [label=\"(4 - p)\"];\n  c -> a;\n  d;\n}\n", TCL_OK, {},
       "a -> b (0) b -> a (1) c -> a (0) ",
       [](const eventgraph_record& g) {
         EXPECT_EQ(g.edges[0].delay, 4.0);
         EXPECT_EQ(g.edges[1].delay, 4.0);
         EXPECT_EQ(g.edges[2].delay, 1.0);  // unlabelled: delay 1, no token
         EXPECT_GE(find_eventgraph_node(g, "d"), 0);
       }},
      {"a path that is no dot file", "x.dot.g", "digraph g {\n}\n", TCL_ERROR,
       {"Error. Given file extension is not \".dot\""}, "", nullptr},
  };
  for (const Case& c : cases) {
    // A ring loaded before each case: a refused file must leave it.
    ASSERT_EQ(run("load_eventgraph_dot " + write("before.dot", "digraph g {\n  u -> v;\n}\n")).status, TCL_OK);
    const std::string path = write(c.file, c.text);
    const bool dot = contains(c.file, ".dot");
    const Result r = run(std::string(dot ? "load_eventgraph_dot " : "load_g ") + path);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    for (const std::string& line : c.out) EXPECT_TRUE(contains(r.out, line)) << c.what << ": " << line << "\n" << r.out;
    ASSERT_TRUE(eventgraph) << c.what;
    EXPECT_EQ(edges_of(*eventgraph), c.edges.empty() ? "u -> v (0) " : c.edges) << c.what;
    if (c.check) c.check(*eventgraph);
    EXPECT_EQ(eventgraphstate, 1) << c.what;
  }
}

TEST_F(EventGraphFiles, PeriodAndCriticalCycleOfSmallRings) {
  Result r = run("load_eventgraph_dot " +
                 write("ring.dot", "digraph g {\n  a -> b [label=\"(2 - 0p)\"];\n  b -> a [label=\"(3 - 1p)\"];\n}\n"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  r = run("compute_eventgraph_period");
  EXPECT_TRUE(contains(r.out, "INFO: Computed Event Graph Period: p = 5.00000")) << r.out;
  EXPECT_TRUE(contains(r.out, "OPT-INFO: End of Period Minimisation Process (0 reduce iterations).")) << r.out;
  EXPECT_EQ(eventgraph->nodes[1].x, 2.0);
  r = run("compute_eventgraph_period");
  EXPECT_TRUE(contains(r.out, "OPT-INFO: Eventgraph period: p = 5.00")) << r.out;

  // Cycles through a of ratios 8/2 = 4 and 12/2 = 6: the second is critical.
  r = run("load_eventgraph_dot " + write("two.dot",
                                         "digraph g {\n  a -> b [label=\"(4)\"];\n  b -> a [label=\"(4 - 2p)\"];\n"
                                         "  a -> c [label=\"(5)\"];\n  c -> a [label=\"(7 - 2p)\"];\n}\n"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  r = run("report_critical_cycle");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Computed Event Graph Period: p = 6.00000")) << r.out;
  EXPECT_TRUE(contains(r.out, "Startpoint: a\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "1: Node: c\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Total Cycle Delay: 12.0000000")) << r.out;
  EXPECT_FALSE(contains(r.out, "1: Node: b\n")) << r.out;
  EXPECT_EQ(criticalcyclenodeindices, (std::vector<uint64_t>{0, 2}));
  EXPECT_EQ(result_of("report_critical_cycle_period"), "6.0");

  // Without any edge there is no cycle: period 0 and the no-cycle line.
  ASSERT_EQ(run("load_eventgraph_dot " + write("lone.dot", "digraph g {\n  a;\n}\n")).status, TCL_OK);
  r = run("compute_eventgraph_period");
  EXPECT_TRUE(contains(r.out, "ERROR: No Cycles found in Event Graph!!! Please Check Circuit Structure!")) << r.out;
  EXPECT_TRUE(contains(r.out, "p = 0.00000")) << r.out;
}

TEST_F(EventGraphFiles, SavedGraphsReadBack) {
  ASSERT_EQ(run("load_g " + write("hs.g", kHandshake)).status, TCL_OK);
  ASSERT_EQ(run("set_eventgraph_edge_tokens 2 -from req+ -to ack+").status, TCL_ERROR);  // no netlist yet
  ASSERT_TRUE(load("tau2015/s27.v").status == TCL_OK);
  Result r = run("set_eventgraph_edge_tokens 2 -from req+ -to ack+ -add");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Edge req+ -> ack+ Tokens Number: 2.")) << r.out;
  const std::string before = edges_of(*eventgraph);
  const std::string out = scratch_.file("out.g");
  r = run("save_eventgraph_g " + out);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Save Event Graph .g Complete.")) << r.out;
  EXPECT_TRUE(contains(read_text(out), ".marking {<req+,ack+>=2 <ack-,req+>  }\n.end\n")) << read_text(out);
  ASSERT_EQ(run("load_g " + out).status, TCL_OK);
  EXPECT_EQ(edges_of(*eventgraph), before);
  EXPECT_EQ(run("save_eventgraph_g -stronglyconnected " + out).status, TCL_ERROR);

  // Names for the outside tools: '#' becomes '_', and in the net '+' PLUS and '-' MINUS.
  eventgraph_record& g = *eventgraph;
  for (int i = 0; i < 7; ++i) insert_eventgraph_edge(g, "x#1", "a+", 0, 0.0);
  eventgraphisRETG = 1;
  ASSERT_EQ(run("save_eventgraph_lpn " + scratch_.file("net.lpn")).status, TCL_OK);
  const std::string lpn = read_text(scratch_.file("net.lpn"));
  EXPECT_TRUE(contains(lpn, "p7 aPLUS\n")) << lpn;
  EXPECT_TRUE(contains(lpn, "x_1 p4 p5 p6 p7 p8 p9 p10\n")) << lpn;
  EXPECT_TRUE(contains(read_text(scratch_.file("net.lpn.property-Place_redundancy.re")), "let PNAMES = { \"p0=2\","));
  ASSERT_EQ(run("save_eventgraph_g " + out).status, TCL_OK);
  EXPECT_TRUE(contains(read_text(out), "x_1 a+")) << read_text(out);
}

TEST_F(EventGraphFiles, DirectionOfTheNearestPrecedingEvent) {
  ASSERT_EQ(run("load_g " + write("hs.g", kHandshake)).status, TCL_OK);
  struct Case {
    const char* command;
    const char* result;
  } cases[] = {
      {"get_eventgraph_predecessor_event_direction -event ack+ -predecessor req", "1"},
      {"get_eventgraph_predecessor_event_direction -event req+ -predecessor req", "0"},  // req- before it
      {"get_eventgraph_predecessor_event_direction -event req+ -predecessor req -stopatself", "1"},
      {"get_eventgraph_predecessor_event_direction -predecessor ack -event req-", "1"},
      {"get_eventgraph_predecessor_event_direction -event req- -predecessor nosuch", "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(result_of(c.command), c.result) << c.command;
  const Result r = run("get_eventgraph_predecessor_event_direction -event zz+ -predecessor req");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Specified Event Graph Node zz+, does not exist!")) << r.out;
}

TEST_F(EventGraphFiles, FlagsAndRefusals) {
  struct Case {
    const char* command;
    int status;
    const char* out;
  } cases[] = {
      {"list_eventgraph_node a", TCL_ERROR, "ERROR: No Event Graph Loaded or Generated!"},
      {"set_verify_eventgraph 2", TCL_ERROR, "ERROR: Verify Event Graph Flag be 0 or 1."},
      {"set_verify_eventgraph -1", TCL_ERROR, "ERROR: Verify Event Graph Flag be 0 or 1."},
      {"report_verify_eventgraph", TCL_OK, "INFO: Verify Event Graph Flag is 1."},
      {"set_force_verify_eventgraph 1", TCL_OK, "INFO: Setting the Force Verify Event Graph Flag to 1."},
      {"report_force_verify_eventgraph", TCL_OK, "INFO: Force Verify Event Graph Flag is 1."},
      {"set_force_verify_eventgraph 0", TCL_OK, "INFO: Setting the Force Verify Event Graph Flag to 0."},
      {"compute_eventgraph_period x.txt", TCL_ERROR, "ERROR: Given file has invalid file extension"},
      {"list_signals", TCL_OK, "ERROR: Signals are empty!"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.out)) << c.command << "\n" << r.out;
  }
  EXPECT_EQ(verifyeventgraphmarking, 1);
}

}  // namespace

namespace {

TEST_F(EventGraphFiles, TokenGameStepsAndRestarts) {
  ASSERT_EQ(run("load_g " + write("hs.g", kHandshake)).status, TCL_OK);
  // The one token passes round the ring: one event per step, never two in one step.
  Result r = run("run_step_simulation_eventgraph -steps 5");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  std::string fired;
  for (size_t at = r.out.find("DEBUG: Firing Event "); at != std::string::npos;
       at = r.out.find("DEBUG: Firing Event ", at + 1))
    fired += r.out.substr(at + 20, r.out.find('\n', at) - at - 20) + " ";
  EXPECT_EQ(fired, "req+ ack+ req- ack- req+ ");
  EXPECT_TRUE(contains(r.out, "REPORT: Simulation Time Elapsed = ")) << r.out;
  // The next run goes on from there.
  r = run("run_step_simulation_eventgraph");
  EXPECT_TRUE(contains(r.out, "DEBUG: Firing Event ack+")) << r.out;
  // A new graph restarts the game; a ring without tokens is dead at once.
  ASSERT_EQ(run("load_eventgraph_dot " + write("dead.dot", "digraph g {\n  a -> b;\n  b -> a;\n}\n")).status, TCL_OK);
  r = run("run_step_simulation_eventgraph -steps 3");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_FALSE(contains(r.out, "DEBUG: Firing Event")) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: No Event Graph Event is enabled. The Simulation is deadlocked.")) << r.out;
  EXPECT_EQ(r.out.find("INFO: Simulation STEP 2"), std::string::npos) << r.out;
  clear_eventgraph();
  r = run("run_step_simulation_eventgraph");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No Event Graph Loaded or Generated!")) << r.out;
}

}  // namespace
