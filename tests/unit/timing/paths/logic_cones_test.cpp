// Logic cones on a small OSU 0.18 um netlist: where the walks stop (ports, flip-flops), each
// gatepin once on reconvergent logic and loops, the level-and-name order, the levelised walk,
// the flip-flop name substring without a library, a missing neighbour, and the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "netlist/tables/crossreferencing.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/levelisation.h"
#include "timing/graph/levels.h"
#include "timing/paths/logic_cones.h"
#include "timing/propagation/forward_propagation.h"

namespace {

// n1 reaches u4 directly and through u2 and u3 (reconvergence); f1 closes a loop through u3.
const char* kCones = R"(module top (a, b, c, clk, y, z);
input a, b, c, clk;
output y, z;
wire n1, n2, n3, q, w;
NAND2X1 u1 (.A(a), .B(b), .Y(n1));
INVX1 u2 (.A(n1), .Y(n2));
NAND2X1 u3 (.A(n2), .B(q), .Y(n3));
DFFPOSX1 f1 (.D(n3), .CLK(clk), .Q(q));
NAND2X1 u4 (.A(n3), .B(n1), .Y(y));
BUFX2 u5 (.A(c), .Y(z));
endmodule
)";

class LogicCones : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    use_osu(true);
    ASSERT_EQ(load_text(kCones).status, TCL_OK);
    init_delaylongestgatepinhash(0);
  }

  // Names without the "top/" prefix.
  static std::vector<std::string> names(const hashref_list& list) {
    std::vector<std::string> out;
    for (hashref g : list) out.push_back(design[0].gatepins.name(g).substr(4));
    return out;
  }
  std::vector<std::string> cone(bool backward, const std::string& pin, bool sorted = false) {
    hashref_list list;
    captured([&] {
      if (backward)
        get_backward_logic_cone_to_gatepin(delaylongestgatepinhash, gatepin("top/" + pin), list, sorted, 0);
      else
        get_forward_logic_cone_from_gatepin(delaylongestgatepinhash, gatepin("top/" + pin), list, sorted, 0);
    });
    return names(list);
  }
  static std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }
};

TEST_F(LogicCones, BackwardConeInDiscoveryOrderStopsAtFlipFlopsAndPorts) {
  const std::vector<std::string> expected = {"y",    "u4/Y", "u4/A", "u3/Y", "u4/B", "u1/Y", "u3/A", "u2/Y",
                                             "u3/B", "f1/Q", "u1/A", "a",    "u1/B", "b",    "u2/A"};
  EXPECT_EQ(cone(true, "y"), expected);
}

TEST_F(LogicCones, ConeMembershipAndStops) {
  struct Case {
    bool backward;
    const char* start;
    std::set<std::string> members;
  };
  const Case cases[] = {
      {true, "a", {"a"}},            // an input port alone
      {false, "y", {"y"}},           // an output port alone
      {true, "f1/Q", {"f1/Q"}},      // a flip-flop output is not crossed backwards
      {false, "f1/D", {"f1/D"}},     // nor its inputs forwards
      {false, "f1/CLK", {"f1/CLK"}},
      {false, "clk", {"clk", "f1/CLK"}},
      {true, "f1/D", {"f1/D", "u3/Y", "u3/A", "u3/B", "u2/Y", "u2/A", "f1/Q", "u1/Y", "u1/A", "u1/B", "a", "b"}},
      {false, "a", {"a", "u1/A", "u1/Y", "u2/A", "u2/Y", "u4/B", "u4/Y", "y", "u3/A", "u3/Y", "u4/A", "f1/D"}},
      {true, "u2/Y", {"u2/Y", "u2/A", "u1/Y", "u1/A", "u1/B", "a", "b"}},  // from a cell output
      {false, "u5/A", {"u5/A", "u5/Y", "z"}},                               // from a cell input
  };
  for (const Case& c : cases) {
    const std::vector<std::string> got = cone(c.backward, c.start);
    EXPECT_EQ(as_set(got), c.members) << c.start;
    EXPECT_EQ(got.size(), c.members.size()) << c.start << ": a gatepin listed twice";
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), c.start);
  }
}

TEST_F(LogicCones, SortedByLevelThenName) {
  // Without levels every gatepin has level 0: pure name order.
  const std::vector<std::string> flat = cone(true, "u2/Y", true);
  EXPECT_TRUE(std::is_sorted(flat.begin(), flat.end()));
  // Levels 2, 1, 0 given by hand: level first, name within a level.
  init_llgatepinhash(0);
  level_entry(llgatepinhash.get(), gatepin("top/u2/Y"))->level = 2;
  level_entry(llgatepinhash.get(), gatepin("top/u2/A"))->level = 1;
  level_entry(llgatepinhash.get(), gatepin("top/u1/Y"))->level = 1;
  EXPECT_EQ(cone(true, "u2/Y", true), (std::vector<std::string>{"a", "b", "u1/A", "u1/B", "u1/Y", "u2/A", "u2/Y"}));
  level_entry(llgatepinhash.get(), gatepin("top/a"))->level = 3;
  EXPECT_EQ(cone(true, "u2/Y", true), (std::vector<std::string>{"b", "u1/A", "u1/B", "u1/Y", "u2/A", "u2/Y", "a"}));
}

TEST_F(LogicCones, LevelisedWalkGivesTheSameConeDeepestFirst) {
  int64_t deepest_found = -1;
  set_libffname("DFF");  // the stand-alone levelisation knows flip-flops by name
  const std::string log = captured([&] { deepest_found = levelise_longest_path(0); });
  ASSERT_GT(deepest_found, 0) << log;
  const uint64_t saved = maxlllevel;
  for (uint64_t deepest : {uint64_t(20), uint64_t(0)}) {
    // A deepest level below the real one (levels written by another walk) loses nothing.
    maxlllevel = deepest;
    hashref_list list;
    captured([&] { get_backward_logic_cone_to_gatepin_levelised(delaylongestgatepinhash, gatepin("top/f1/D"), list, 0); });
    const std::vector<std::string> got = names(list);
    EXPECT_EQ(as_set(got), as_set(cone(true, "f1/D"))) << deepest;
    EXPECT_EQ(got.size(), as_set(got).size()) << deepest;
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "f1/D");
    if (deepest == 20) {
      for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(gatepin_level(llgatepinhash.get(), list[i - 1]) + 1, gatepin_level(llgatepinhash.get(), list[i]))
            << got[i];
    }
  }
  maxlllevel = saved;
  // Without the level table nothing is walked.
  clear_llgatepinhash();
  hashref_list none;
  captured([&] { get_backward_logic_cone_to_gatepin_levelised(delaylongestgatepinhash, gatepin("top/f1/D"), none, 0); });
  EXPECT_TRUE(none.empty());
}

class LogicConesText : public TimingSession {
 protected:
  std::vector<std::string> backward(const std::string& pin) {
    hashref_list list;
    captured([&] { get_backward_logic_cone_to_gatepin(delaylongestgatepinhash, gatepin(pin), list, false, 0); });
    std::vector<std::string> out;
    for (hashref g : list) out.push_back(design[0].gatepins.name(g));
    return out;
  }
};

TEST_F(LogicConesText, CombinationalLoopTerminatesAndFloatingInputWarns) {
  use_osu(true);
  ASSERT_EQ(load_text("module top (a, y);\ninput a;\noutput y;\nwire l1, l2;\n"
                      "NAND2X1 i1 (.A(a), .B(l2), .Y(l1));\nINVX1 i2 (.A(l1), .Y(l2));\n"
                      "NAND2X1 i3 (.A(l1), .Y(y));\nendmodule\n")
                .status,
            TCL_OK);
  init_delaylongestgatepinhash(0);
  std::string out;
  hashref_list list;
  out = captured([&] { get_backward_logic_cone_to_gatepin(delaylongestgatepinhash, gatepin("top/y"), list, false, 0); });
  EXPECT_NE(out.find("WARNING: Cannot Find Input Gatepin top/i3/B, Floating Input?"), std::string::npos) << out;
  std::vector<std::string> got;
  for (hashref g : list) got.push_back(design[0].gatepins.name(g));
  const std::set<std::string> expected = {"top/y",    "top/i3/Y", "top/i3/A", "top/i1/Y", "top/i1/A",
                                          "top/i1/B", "top/a",    "top/i2/Y", "top/i2/A"};
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
  EXPECT_EQ(got.size(), expected.size());
}

TEST_F(LogicConesText, FlipFlopNameSubstringStopsTheWalkWithoutALibrary) {
  use_osu(false);
  ASSERT_EQ(load_text(kCones).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  set_libffname("DFF");
  const std::vector<std::string> stopped = backward("top/u3/B");
  EXPECT_EQ(stopped, (std::vector<std::string>{"top/u3/B", "top/f1/Q"}));
  set_libffname("NOSUCHCELL");
  const std::vector<std::string> crossed = backward("top/u3/B");
  EXPECT_NE(std::find(crossed.begin(), crossed.end(), "top/clk"), crossed.end());
}

TEST_F(LogicCones, MissingNeighbourEndsOnlyTheWalk) {
  // The predecessor lists are cached, then the driver's pin leaves the gatepin table.
  cone(true, "u2/A");
  init_llgatepinhash(0);
  delaylongestgatepinhash.state = TABLE_ARRIVALS;
  int deleted = -1;
  captured([&] { deleted = delete_gatepin(0, "top/u1/Y"); });
  ASSERT_EQ(deleted, 0);
  hashref_list list;
  const std::string out =
      captured([&] { get_backward_logic_cone_to_gatepin(delaylongestgatepinhash, gatepin("top/u2/A"), list, false, 0); });
  EXPECT_NE(out.find("ERROR: Cannot Find Predecessor Gatepin top/u1/Y."), std::string::npos) << out;
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(delaylongestgatepinhash.exists());
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_ARRIVALS);
  EXPECT_NE(llgatepinhash, nullptr);
}

TEST_F(LogicCones, DumpPrintsLevelsAndConstants) {
  delaylongestgatepinhash.boolconstantsstate = 0;
  std::string out = captured([] {
    dump_backward_logic_cone_constants_to_gatepin(delaylongestgatepinhash, TimingSession::gatepin("top/u2/Y"), true, 0);
  });
  EXPECT_NE(out.find("ERROR: Boolean Constants Information NOT Found!"), std::string::npos);
  delaylongestgatepinhash.boolconstantsstate = 2;
  delaylongestgatepinhash[gatepin("top/a")].constant_value = '1';
  init_llgatepinhash(0);
  level_entry(llgatepinhash.get(), gatepin("top/u2/Y"))->level = 1;
  out = captured([] {
    dump_backward_logic_cone_constants_to_gatepin(delaylongestgatepinhash, TimingSession::gatepin("top/u2/Y"), true, 0);
  });
  EXPECT_NE(out.find("INFO: Dumping Logic Cone to Gatepin top/u2/Y"), std::string::npos) << out;
  EXPECT_NE(out.find("Level: 0\nGatepin: top/a, Value 1'b1\nGatepin: top/b, Value 1'bx\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Level: 1\nGatepin: top/u2/Y, Value 1'bx\n"), std::string::npos) << out;
  out = captured([] {
    dump_forward_logic_cone_constants_from_gatepin(delaylongestgatepinhash, TimingSession::gatepin("top/c"), false, 0);
  });
  EXPECT_NE(out.find("Level: 0\nGatepin: top/c\nGatepin: top/u5/A\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Level: 1"), std::string::npos) << out;
}

TEST_F(LogicCones, Commands) {
  struct Case {
    const char* command;
    int status;
    const char* text;  // in the output, or the result when the command succeeds
  };
  delaylongestgatepinhash.state = TABLE_RESET;
  const Case cases[] = {
      {"get_backward_logic_cone top/u2/Y", TCL_ERROR, ""},
      {"get_backward_logic_cone top/u2/Y -longest -shortest", TCL_ERROR, ""},
      {"get_backward_logic_cone top/u2/Y -sortbylevel", TCL_ERROR, ""},
      {"get_backward_logic_cone top/u2/Y -longest -sortbylevel -ffname x", TCL_ERROR, ""},
      {"get_backward_logic_cone top/nosuch -longest", TCL_ERROR, "ERROR: Gatepin top/nosuch NOT Found!"},
      {"get_backward_logic_cone top/u2/Y -longest -ffname DFF", TCL_ERROR,
       "ERROR: Parameter -ffname is usable only when LIB design data does NOT Exist in Memory!"},
      {"get_backward_logic_cone top/u2/Y -shortest", TCL_ERROR, "ERROR: Slack Info NOT Present!"},
      {"get_backward_logic_cone top/u2/Y -longest -sortbylevel", TCL_OK,
       "top/a top/b top/u1/A top/u1/B top/u1/Y top/u2/A top/u2/Y"},
      {"get_forward_logic_cone top/a -longest -components", TCL_OK, "top/u1 top/u2 top/u4 top/u3 top/f1"},
      {"get_backward_logic_cone top/a -longest -components", TCL_OK, "top/a"},
      {"list_backward_logic_cone top/u2/Y -longest", TCL_ERROR, "ERROR: Slack Info NOT Present!"},
      {"list_backward_logic_cone top/u2/Y", TCL_ERROR, ""},
      {"get_backward_logic_cone_levelised top/u2/Y -longest", TCL_ERROR, ""},
      {"get_forward_logic_cone_levelised", TCL_ERROR, ""},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    if (c.status == TCL_OK)
      EXPECT_EQ(result(), c.text) << c.command;
    else
      EXPECT_NE(r.out.find(c.text), std::string::npos) << c.command << "\n" << r.out;
  }
  EXPECT_NE(run("get_backward_logic_cone top/u2/Y -longest").out.find("WARNING: Slack Info NOT Present!"),
            std::string::npos);
  run("get_backward_logic_cone_levelised x");
  EXPECT_NE(result().find("-longest | -shortest ?-ffname"), std::string::npos);
}

TEST_F(LogicConesText, LongChainConeSortsQuickly) {
  use_osu(true);
  // A 100k-inverter chain (200k gatepins): the cone, sorted by level, without deep recursion.
  std::string v = "module top (a, y);\ninput a;\noutput y;\n";
  const int n = 100000;
  for (int i = 0; i < n; ++i)
    v += "INVX1 i" + std::to_string(i) + " (.A(" + (i ? "w" + std::to_string(i - 1) : std::string("a")) + "), .Y(" +
         (i + 1 < n ? "w" + std::to_string(i) : std::string("y")) + "));\n";
  v += "endmodule\n";
  ASSERT_EQ(load_text(v).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  // Processor time of this thread, so that other jobs on the machine do not count.
  const double start = thread_cpu_seconds();
  const Result r = run("set c [get_backward_logic_cone top/y -longest -sortbylevel]; llength $c");
  const double seconds = thread_cpu_seconds() - start;
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(result(), std::to_string(2 * n + 2));
  EXPECT_LT(seconds, cpu_bound(2.0));
}

}  // namespace
