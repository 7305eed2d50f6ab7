// The event graph files on small hand-made graphs: what the .g and dot readers make of
// signals, places, markings and labels, which files they refuse (keeping the graph loaded
// before), the period and critical cycle of small rings, and the .g and LPN writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "../../io/design_session.h"
#include "analysis/eventgraph/event_graph_files.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/eventgraph/event_graph_period.h"

namespace {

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

const std::string kEventGraphData = TALVO_SOURCE_DIR "/tests/data/eventgraph/";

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
      // A marking that cannot be read whole refuses the file: no graph with tokens made up.
      {"= without a place", "eq.g", ".outputs a\n.graph\na+ p1\np1 a-\na- a+\n.marking {=3}\n.end\n", TCL_ERROR,
       {"ERROR: Invalid position of '='", "ERROR: .g file ERROR(s)"}, "", nullptr},
      {"a count that is no number", "nan.g", ".outputs a\n.graph\na+ p1\np1 a-\na- a+\n.marking {p1=x}\n.end\n",
       TCL_ERROR, {"ERROR: Was expecting a number. Got p1=x. Bypassing markings parsing"}, "", nullptr},
      {"an edge marked twice", "twice.g", ".outputs a b\n.graph\na+ b+\nb+ a+\n.marking {<a+,b+> <a+,b+>}\n.end\n",
       TCL_ERROR, {"ERROR: Edge (a+)->(b+) was not found. Bypassing .markings parsing"}, "", nullptr},
      {"an edge that does not exist", "noedge.g", ".outputs a b\n.graph\na+ b+\nb+ a+\n.marking {<b+,b+>}\n.end\n",
       TCL_ERROR, {"ERROR: Edge (b+)->(b+) was not found. Bypassing .markings parsing"}, "", nullptr},
      {"a negative count", "neg.g", ".outputs a b\n.graph\na+ b+\nb+ a+\n.marking {<b+,a+>=-2}\n.end\n", TCL_ERROR,
       {"ERROR: Was expecting a number. Got -2. Bypassing markings parsing"}, "", nullptr},
      {"a count beyond the token range", "huge.g",
       ".outputs a b\n.graph\na+ b+\nb+ a+\n.marking {<b+,a+>=2147483648}\n.end\n", TCL_ERROR,
       {"ERROR: Was expecting a number. Got 2147483648. Bypassing markings parsing"}, "", nullptr},
      {"the largest count", "most.g", ".outputs a b\n.graph\na+ b+\nb+ a+\n.marking {<b+,a+>=2147483647}\n.end\n",
       TCL_OK, {}, "a+ -> b+ (0) b+ -> a+ (2147483647) ", nullptr},
      {"a marked transition", "trans.g", ".outputs a b\n.graph\na+ b+\nb+ a+\n.marking {a+}\n.end\n", TCL_ERROR,
       {"ERROR: Node \"a+\" is a TRANSITION. Cannot mark node. Bypassing markings parsing"}, "", nullptr},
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
      // Labels that cannot be read, negative delays and token counts outside 0..2^31-1 refuse the
      // file: an edge must not enter the period with made-up or overflowing numbers.
      {"an unreadable label", "bad.dot", "digraph g {\n  a -> b [label=\"(x - 1p)\"];\n}\n", TCL_ERROR,
       {"ERROR: Invalid Edge Label.", "line 2: edge label refused"}, "", nullptr},
      {"an empty label", "empty.dot", "digraph g {\n  a -> b [label=\"\"];\n}\n", TCL_ERROR,
       {"ERROR: Invalid Edge Label.", "line 2: edge label refused"}, "", nullptr},
      {"a negative delay", "negd.dot", "digraph g {\n  a -> b [label=\"(-1 - 1p)\"];\n}\n", TCL_ERROR,
       {"ERROR: Invalid Edge Label. Negative delay -1."}, "", nullptr},
      {"a negative token count", "negt.dot", "digraph g {\n  a -> b;\n  b -> a [label=\"(2 + 3p)\"];\n}\n",
       TCL_ERROR, {"ERROR: Invalid Edge Label. Token count must be a whole number from 0 to 2147483647."}, "", nullptr},
      {"a token count near 2^63", "bigt.dot", "digraph g {\n  a -> b [label=\"(2 - 9223372036854775807p)\"];\n}\n",
       TCL_ERROR, {"ERROR: Invalid Edge Label. Token count must be a whole number from 0 to 2147483647."}, "", nullptr},
      {"a token count that is no number", "nant.dot", "digraph g {\n  a -> b [label=\"(2 - xp)\"];\n}\n",
       TCL_ERROR, {"ERROR: Invalid Edge Label. Token count must be a whole number from 0 to 2147483647."}, "", nullptr},
      {"a label with more in it", "more.dot", "digraph g {\n  a -> b [label=\"(2 - 1p 3)\"];\n}\n", TCL_ERROR,
       {"ERROR: Invalid Edge Label. Label contains more info than needed"}, "", nullptr},
      {"label forms that are read", "forms.dot",
       "digraph g {\n  a -> b [label=\"(2 -3p)\"];\n  b -> c [label=\"(0 + 0p)\"];\n  c -> a [label=\"(1.5)\"];\n}\n",
       TCL_OK, {}, "a -> b (3) b -> c (0) c -> a (0) ", [](const eventgraph_record& g) {
         EXPECT_EQ(g.edges[2].delay, 1.5);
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

  // Without a cycle there is no period: the no-cycle line and a Tcl error, no made-up period.
  for (const char* text : {"digraph g {\n  a;\n}\n", "digraph g {\n  a -> b [label=\"(3)\"];\n  b -> c;\n}\n"}) {
    ASSERT_EQ(run("load_eventgraph_dot " + write("acyclic.dot", text)).status, TCL_OK);
    r = run("compute_eventgraph_period");
    EXPECT_EQ(r.status, TCL_ERROR) << text << r.out;
    EXPECT_TRUE(contains(r.out, "ERROR: No Cycles found in Event Graph!!! Please Check Circuit Structure!")) << r.out;
    EXPECT_FALSE(contains(r.out, "Computed Event Graph Period")) << r.out;
    EXPECT_EQ(run("report_critical_cycle").status, TCL_ERROR);
  }
}

// Rings a+ b+ (delays 2 and 3, one token: ratio 5) and c+ d+ (1 and 1, one token: ratio 2)
// share no event: the period is the larger ratio, 5, whichever ring comes first.
TEST_F(EventGraphFiles, PeriodOverSeveralStronglyConnectedComponents) {
  const std::string big = "  \"a+\" -> \"b+\" [label=\"(2 - 0p)\"];\n  \"b+\" -> \"a+\" [label=\"(3 - 1p)\"];\n";
  const std::string small = "  \"c+\" -> \"d+\" [label=\"(1 - 0p)\"];\n  \"d+\" -> \"c+\" [label=\"(1 - 1p)\"];\n";
  for (const std::string& body : {big + small, small + big}) {
    ASSERT_EQ(run("load_eventgraph_dot " + write("rings.dot", "digraph g {\n" + body + "}\n")).status, TCL_OK);
    const Result r = run("compute_eventgraph_period");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_EQ(result(), "5.0") << body;
    EXPECT_TRUE(contains(r.out, "INFO: Computed Event Graph Period: p = 5.00000")) << r.out;
  }
  ASSERT_EQ(run("load_eventgraph_dot " + kEventGraphData + "two_rings.dot").status, TCL_OK);
  EXPECT_EQ(result_of("compute_eventgraph_period"), "5.0");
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
  // x#1 (written x_1) names no signal: load_g would read it as a place, not as this graph.
  const std::string kept = read_text(out);
  r = run("save_eventgraph_g " + out);
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: Event Graph cannot be saved as a .g file")) << r.out;
  EXPECT_EQ(read_text(out), kept);
}

// Every graph fixture, saved as .g and read back by load_g, is the same graph (names, edges,
// tokens), or the save is refused and writes nothing; a .g fixture always comes back.
TEST_F(EventGraphFiles, SavedGFilesReadBackToTheSameGraph) {
  // Edges as "a -> b (tokens)", sorted: the reader may number them otherwise.
  auto edges = [](const eventgraph_record& g) {
    std::vector<std::string> e;
    for (const eventgraph_edge_record& r : g.edges)
      e.push_back(g.nodes[r.source].name + " -> " + g.nodes[r.destination].name + " (" + std::to_string(r.tokens) + ")");
    std::sort(e.begin(), e.end());
    return e;
  };
  auto nodes = [](const eventgraph_record& g) {
    std::vector<std::string> n;
    for (const eventgraph_node_record& r : g.nodes) n.push_back(r.name);
    std::sort(n.begin(), n.end());
    return n;
  };
  int fixtures = 0, written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kEventGraphData)) {
    const std::string path = entry.path().string(), ext = entry.path().extension().string();
    if (ext != ".g" && ext != ".dot") continue;
    ++fixtures;
    Result r = run((ext == ".g" ? "load_g " : "load_eventgraph_dot ") + path);
    ASSERT_EQ(r.status, TCL_OK) << path << "\n" << r.out;
    const std::vector<std::string> wantedges = edges(*eventgraph), wantnodes = nodes(*eventgraph);
    const std::string out = scratch_.file("back.g");
    std::remove(out.c_str());
    r = run("save_eventgraph_g " + out);
    if (r.status != TCL_OK) {
      EXPECT_NE(ext, ".g") << path << "\n" << r.out;
      EXPECT_TRUE(contains(r.out, "ERROR: Event Graph cannot be saved as a .g file")) << path << "\n" << r.out;
      EXPECT_FALSE(std::filesystem::exists(out)) << path;
      continue;
    }
    ++written;
    r = run("load_g " + out);
    ASSERT_EQ(r.status, TCL_OK) << path << "\n" << r.out << read_text(out);
    EXPECT_EQ(edges(*eventgraph), wantedges) << path << "\n" << read_text(out);
    EXPECT_EQ(nodes(*eventgraph), wantnodes) << path << "\n" << read_text(out);
  }
  EXPECT_GE(fixtures, 5);
  EXPECT_GE(written, 3);
}

// After a .g graph, a dot graph replaces its signals too: the listing is empty, and the dot
// graph (whose names are no signal transitions) is not written as a .g file beside the old lists.
TEST_F(EventGraphFiles, ADotGraphClearsTheSignalsOfTheGraphBefore) {
  ASSERT_EQ(run("load_g " + write("hs.g", kHandshake)).status, TCL_OK);
  ASSERT_EQ(run("load_eventgraph_dot " + write("ring.dot", "digraph g {\n  a -> b;\n  b -> a [label=\"(1 - p)\"];\n}\n"))
                .status,
            TCL_OK);
  const Result r = run("list_signals");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "Input Signals (0):\nOutput Signals (0):")) << r.out;
  EXPECT_FALSE(contains(r.out, "ack")) << r.out;
  EXPECT_EQ(run("save_eventgraph_g " + scratch_.file("ring.g")).status, TCL_ERROR);
}

// One rule for the listings: before anything was loaded a listing is an error (its ERROR line
// and a Tcl error); a loaded graph without entries lists empty, without an ERROR line.
TEST_F(EventGraphFiles, ListingsBeforeAndAfterALoad) {
  const char* const listings[] = {"list_signals", "list_eventgraph_nodes", "list_eventgraph_edges",
                                  "list_eventgraph_marked_edges"};
  for (const char* c : listings) {
    const Result r = run(c);
    EXPECT_EQ(r.status, TCL_ERROR) << c << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "ERROR: ")) << c << "\n" << r.out;
  }
  ASSERT_EQ(run("load_eventgraph_dot " + write("none.dot", "digraph g {\n}\n")).status, TCL_OK);
  for (const char* c : listings) {
    const Result r = run(c);
    EXPECT_EQ(r.status, TCL_OK) << c << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << c << "\n" << r.out;
  }
}

// Sorts that fail are errors: a cycle without tokens cannot be ordered.
TEST_F(EventGraphFiles, FailedSortsAreErrors) {
  ASSERT_EQ(run("load_eventgraph_dot " + write("dead.dot", "digraph g {\n  a -> b;\n  b -> a;\n}\n")).status, TCL_OK);
  struct Case {
    const char* command;
    int status;
    const char* out;
  } cases[] = {
      {"topological_sort_eventgraph", TCL_ERROR, "ERROR: Event Graph Topological Sorting Failed."},
      {"list_eventgraph_sorted_nodes", TCL_ERROR, "ERROR: Graph is not Sorted."},
      {"topological_sort_eventgraph -persist", TCL_OK, "INFO: Total Event Graph Nodes : 2"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.out)) << c.command << "\n" << r.out;
  }
  ASSERT_EQ(run("load_g " + write("hs.g", kHandshake)).status, TCL_OK);
  EXPECT_EQ(run("list_eventgraph_sorted_nodes").status, TCL_OK);
}

// Token counts stay within 0..2^31-1, also when added.
TEST_F(EventGraphFiles, TokenCountsStayInRange) {
  ASSERT_EQ(run("load_g " + write("hs.g", kHandshake)).status, TCL_OK);
  ASSERT_TRUE(load("tau2015/s27.v").status == TCL_OK);
  struct Case {
    const char* command;
    int status;
    int64_t tokens;  // of req+ -> ack+ afterwards
  } cases[] = {
      {"set_eventgraph_edge_tokens -1 -from req+ -to ack+", TCL_ERROR, 0},
      {"set_eventgraph_edge_tokens 2147483648 -from req+ -to ack+", TCL_ERROR, 0},
      {"set_eventgraph_edge_tokens 2147483647 -from req+ -to ack+", TCL_OK, 2147483647},
      {"set_eventgraph_edge_tokens 1 -from req+ -to ack+ -add", TCL_ERROR, 2147483647},
      {"set_eventgraph_edge_tokens 0 -from req+ -to ack+", TCL_OK, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.command).status, c.status) << c.command;
    EXPECT_EQ(eventgraph->edges[size_t(find_eventgraph_edge_from_to(*eventgraph, "req+", "ack+"))].tokens, c.tokens)
        << c.command;
  }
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
      {"list_signals", TCL_ERROR, "ERROR: Signals are empty!"},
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
