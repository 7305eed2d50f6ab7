// Levelisation: the longest and shortest stage counts of a small netlist worked by hand, loops
// and empty designs, and the levels of aes_core and of the shared "big" netlist against a
// reference computed from an independent breadth-first search.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "../../netlist/reference_reach.h"
#include "graph_session.h"
#include "netlist/library_tables.h"
#include "timing/graph/gatepin_heap.h"
#include "timing/graph/levelisation.h"
#include "timing/graph/levels.h"

namespace {

// a -> u1 -> u2 -> u3 -> top/f1/D, with b a second input of u2; the flip-flop's Q starts u4, whose
// output is the top-level output y; u5 drives z from u2. QN is left unconnected.
const char* kChain = R"(module top (a, b, c, clk, y, z);
input a, b, c, clk;
output y, z;
wire n1, n2, n3, q;
INV_X1 u1 (.A(a), .ZN(n1));
AND2_X1 u2 (.A1(n1), .A2(b), .ZN(n2));
INV_X1 u3 (.A(n2), .ZN(n3));
DFF_X1 f1 (.D(n3), .CK(clk), .Q(q));
AND2_X1 u4 (.A1(q), .A2(c), .ZN(y));
INV_X1 u5 (.A(n2), .ZN(z));
endmodule
)";

class Levelisation : public GraphSession {
 protected:
  void TearDown() override {
    clear_levelisation_data();
    GraphSession::TearDown();
  }
  uint64_t level(level_table* t, const std::string& name) { return level_entry(t, gatepin(name))->level; }
  std::string previous(level_table* t, const std::string& name) {
    const hashref p = level_entry(t, gatepin(name))->previous_gatepin;
    return p.none() ? "none" : design[0].gatepins.name(p);
  }
};

TEST_F(Levelisation, ChainLevelsByHand) {
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  libffname = "DFF";
  int64_t largest = 0;
  std::string out = captured([&] { largest = levelise_longest_path(0); });
  ASSERT_EQ(largest, 4) << out;
  level_table* t = llgatepinhash.get();
  ASSERT_TRUE(t);
  struct Case {
    const char* pin;
    uint64_t longest, shortest;
    const char* previous;  // in the longest levelling; "" where two inputs tie
  };
  const Case cases[] = {
      {"top/a", 0, 0, "none"},        {"top/u1/A", 1, 1, "top/a"},       {"top/u1/ZN", 1, 1, "top/u1/A"},
      {"top/u2/A1", 2, 2, "top/u1/ZN"},       {"top/u2/A2", 1, 1, "top/b"},      {"top/u2/ZN", 2, 1, "top/u2/A1"},
      {"top/u3/A", 3, 2, "top/u2/ZN"},        {"top/u3/ZN", 3, 2, "top/u3/A"},       {"top/f1/D", 4, 3, "top/u3/ZN"},
      {"top/f1/CK", 1, 1, "top/clk"},     {"top/f1/Q", 0, 0, "none"},        {"top/u4/A1", 1, 1, "top/f1/Q"},
      {"top/u4/ZN", 1, 1, ""},       {"top/y", 1, 1, "top/u4/ZN"},      {"top/u5/ZN", 3, 2, "top/u5/A"},
      {"top/z", 3, 2, "top/u5/ZN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(level(t, c.pin), c.longest) << c.pin;
    if (*c.previous) {
      EXPECT_EQ(previous(t, c.pin), c.previous) << c.pin;
    }
  }
  // The flip-flop's outputs are start points, not levelled from its inputs; QN is floating.
  EXPECT_TRUE(contains(out, "WARNING: Cannot Find Output Gatepin top/f1/QN, Floating Output?"));
  EXPECT_TRUE(contains(out, "INFO: Top-Level Module is top."));
  EXPECT_TRUE(contains(out, "INFO: Longest Path Level = 4, Gatepin = top/f1/D\n"));
  EXPECT_TRUE(contains(out, "Dumping Longest Path (levelised) to Gatepin top/f1/D\n1: top/f1/D (Level = 4) (Inverse Level = 0)\n"
                            "2: top/u3/ZN (Level = 3) (Inverse Level = 0)\n3: top/u3/A (Level = 3) (Inverse Level = 0)\n"
                            "4: top/u2/ZN (Level = 2) (Inverse Level = 0)\n5: top/u2/A1 (Level = 2) (Inverse Level = 0)\n"
                            "6: top/u1/ZN (Level = 1) (Inverse Level = 0)\n7: top/u1/A (Level = 1) (Inverse Level = 0)\n"
                            "8: top/a (Level = 0) (Inverse Level = 0)\n"));
  // Heap and lookup live only during the levelisation.
  EXPECT_EQ(gatepinheapsize(), 0u);
  EXPECT_FALSE(gatepinheaplookup);

  // The level dump names a missing previous gatepin "none".
  out = captured([] { dump_llgatepinhashlongest(0); });
  const hashref a = gatepin("top/a");
  EXPECT_TRUE(contains(out, "Gatepin top/a, Level = 0 (Inverse Level = 0), Previous Gatepin: none (" +
                                std::to_string(a.bucket) + ", " + std::to_string(a.slot) + ")\n"));
  EXPECT_TRUE(contains(out, "Gatepin top/u3/A, Level = 3 (Inverse Level = 0), Previous Gatepin: top/u2/ZN ("));

  out = captured([&] { largest = levelise_shortest_path(0); });
  ASSERT_EQ(largest, 3) << out;
  EXPECT_TRUE(contains(out, "INFO: Shortest Path Level = 3, Gatepin = top/f1/D\n"));
  EXPECT_TRUE(contains(out, "Dumping Shortest Path (levelised) to Gatepin top/f1/D\n"));
  for (const Case& c : cases) EXPECT_EQ(level(lsgatepinhash.get(), c.pin), c.shortest) << c.pin;
  EXPECT_EQ(previous(lsgatepinhash.get(), "top/u2/ZN"), "top/u2/A2");
  // Both tables stay until released.
  EXPECT_TRUE(llgatepinhash);
  clear_levelisation_data();
  EXPECT_FALSE(llgatepinhash);
  EXPECT_FALSE(lsgatepinhash);
}

TEST_F(Levelisation, NoStartPointsAssignsNoLevel) {
  // No top-level input, and no cell name contains the default "sdf".
  ASSERT_EQ(load_text("module top (y);\noutput y;\nwire n;\nLOGIC1_X1 t (.Z(n));\nINV_X1 u (.A(n), .ZN(y));\n"
                      "endmodule\n")
                .status,
            TCL_OK);
  int64_t largest = -1;
  const std::string out = captured([&] { largest = levelise_longest_path(0); });
  EXPECT_EQ(largest, 0);
  EXPECT_TRUE(contains(out, "INFO: Longest Path Level = 0, Gatepin = none\n")) << out;
  EXPECT_FALSE(contains(out, "Dumping Longest Path"));
  EXPECT_EQ(level(llgatepinhash.get(), "top/u/ZN"), 0u);
}

TEST_F(Levelisation, CombinationalLoopFailsWithoutATable) {
  ASSERT_EQ(load_text("module top (a, y);\ninput a;\noutput y;\nwire n1, n2;\n"
                      "AND2_X1 u1 (.A1(a), .A2(n2), .ZN(n1));\nINV_X1 u2 (.A(n1), .ZN(n2));\n"
                      "BUF_X1 u3 (.A(n1), .Z(y));\nendmodule\n")
                .status,
            TCL_OK);
  int64_t largest = 0;
  std::string out = captured([&] { largest = levelise_longest_path(0); });
  EXPECT_EQ(largest, -1);
  EXPECT_TRUE(contains(out, "ERROR: Combinational Loop Through Gatepin ")) << out;
  EXPECT_FALSE(llgatepinhash);
  EXPECT_EQ(gatepinheapsize(), 0u);
  // Neither levelling exists on a loop.
  out = captured([&] { largest = levelise_shortest_path(0); });
  EXPECT_EQ(largest, -1);
  EXPECT_TRUE(contains(out, "ERROR: Combinational Loop Through Gatepin ")) << out;
  EXPECT_FALSE(lsgatepinhash);
}

TEST_F(Levelisation, FlipFlopNameSubstring) {
  EXPECT_TRUE(set_libffname("DFF"));
  EXPECT_EQ(libffname, "DFF");
  std::string out = captured([] { EXPECT_FALSE(set_libffname(std::string(MAXLIBFFNAMELENGTH + 1, 'x'))); });
  EXPECT_TRUE(contains(out, "ERROR: Flip-Flop Name Substring Exceeds 2047 Characters."));
  out = captured([] { EXPECT_FALSE(set_libffname("")); });
  EXPECT_TRUE(contains(out, "ERROR: Empty Flip-Flop Name Substring Specified."));
  EXPECT_EQ(libffname, "DFF");
  EXPECT_TRUE(set_libffname(std::string(MAXLIBFFNAMELENGTH, 'x')));
}

// Levels computed from the reference search: the timing graph (start points and cell outputs to
// the input pins their nets reach, input pins to the outputs of their non-flip-flop cell) cut to
// what the start points reach, levelled in topological order.
struct ReferenceLevels {
  std::map<hashref, uint64_t> longest, shortest;
};

ReferenceLevels reference_levels(int step) {
  const DesignStep& d = design[step];
  std::vector<hashref> starts;
  const ModuleRec& top = d.modules[d.topmodule];
  for (const ModulePortEntry& p : top.ports)
    if (p.direction == PORT_INPUT) starts.push_back(p.gatepin);
  d.components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
    if (!libcell_is_flipflop(sl.rec.libcell)) return;
    for (const hashref g : sl.rec.pingatepins)
      if (!g.none() && (d.gatepins[g].kind & GATEPIN_OUTPUT)) starts.push_back(g);
  });
  std::map<hashref, std::vector<std::pair<hashref, int>>> edges;  // successor, stage weight
  std::deque<hashref> queue(starts.begin(), starts.end());
  std::map<hashref, int> indegree;
  std::set<hashref> reached(starts.begin(), starts.end());
  while (!queue.empty()) {
    const hashref g = queue.front();
    queue.pop_front();
    auto& out = edges[g];
    const GatepinRec& gr = d.gatepins[g];
    if ((gr.kind & GATEPIN_COMPONENT) && !(gr.kind & GATEPIN_OUTPUT)) {
      const ComponentRec& c = d.components[gr.owner];
      if (!libcell_is_flipflop(c.libcell))
        for (const hashref o : c.pingatepins)
          if (!o.none() && (d.gatepins[o].kind & GATEPIN_OUTPUT)) out.push_back({o, 0});
    } else {
      std::set<hashref> once;
      for (const hashref q : reference_reached_gatepins(g, 1, step))
        if ((d.gatepins[q].kind & GATEPIN_COMPONENT) && once.insert(q).second) out.push_back({q, 1});
    }
    for (const auto& [s, w] : out) {
      ++indegree[s];
      if (reached.insert(s).second) queue.push_back(s);
    }
  }
  ReferenceLevels r;
  std::deque<hashref> ready;
  for (const hashref g : reached) {
    r.longest[g] = 0;
    r.shortest[g] = indegree[g] == 0 ? 0 : ~uint64_t(0);
    if (indegree[g] == 0) ready.push_back(g);
  }
  while (!ready.empty()) {
    const hashref g = ready.front();
    ready.pop_front();
    for (const auto& [s, w] : edges[g]) {
      r.longest[s] = std::max(r.longest[s], r.longest[g] + uint64_t(w));
      r.shortest[s] = std::min(r.shortest[s], r.shortest[g] + uint64_t(w));
      if (--indegree[s] == 0) ready.push_back(s);
    }
  }
  for (const auto& [g, n] : indegree) EXPECT_EQ(n, 0) << "a loop through " << d.gatepins.name(g);
  // Top-level outputs take the level of the cell output that drives them.
  for (const ModulePortEntry& p : top.ports) {
    if (p.direction != PORT_OUTPUT || p.gatepin.none()) continue;
    for (const hashref q : reference_reached_gatepins(p.gatepin, 0, step))
      if (d.gatepins[q].kind & GATEPIN_COMPONENT) {
        r.longest[p.gatepin] = r.longest.count(q) ? r.longest[q] : 0;
        r.shortest[p.gatepin] = r.shortest.count(q) ? r.shortest[q] : 0;
      }
  }
  return r;
}

// Every gatepin's level against the reference (0 where the reference has none), the previous
// gatepin consistent with the levels, and the closing line naming a pin of the largest level.
void expect_levels(const std::map<hashref, uint64_t>& reference, level_table* t, int64_t largest,
                   const std::string& out, bool shortest, int step) {
  const DesignStep& d = design[step];
  ASSERT_TRUE(t);
  uint64_t mismatches = 0, levelled = 0, deepest = 0;
  d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    const auto it = reference.find(g);
    const uint64_t want = it == reference.end() ? 0 : it->second;
    const llgatepinhash_record& e = *level_entry(t, g);
    deepest = std::max(deepest, want);
    if (e.level != want && ++mismatches < 5) ADD_FAILURE() << sl.name << ": " << e.level << " instead of " << want;
    if (e.level > 0) ++levelled;
    if (!e.previous_gatepin.none()) {
      const uint64_t before = level_entry(t, e.previous_gatepin)->level;
      const bool input = (sl.rec.kind & GATEPIN_COMPONENT) && !(sl.rec.kind & GATEPIN_OUTPUT);
      if (before + (input ? 1 : 0) != e.level && ++mismatches < 5) ADD_FAILURE() << sl.name << ": previous gatepin";
    }
  });
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(uint64_t(largest), deepest);
  EXPECT_GT(levelled, d.gatepins.count() / 2);
  std::smatch m;
  const std::regex closing(shortest ? "INFO: Shortest Path Level = (\\d+), Gatepin = (\\S+)\n"
                                    : "INFO: Longest Path Level = (\\d+), Gatepin = (\\S+)\n");
  ASSERT_TRUE(std::regex_search(out, m, closing));
  EXPECT_EQ(std::stoull(m[1].str()), deepest);
  hashref named;
  ASSERT_TRUE(d.gatepins.find(m[2].str(), named));
  EXPECT_EQ(level_entry(t, named)->level, deepest);
}

void check_real_design(int step, double* longestseconds = nullptr) {
  int64_t largest = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const std::string out = captured([&] { largest = levelise_longest_path(step); });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (longestseconds) *longestseconds = seconds;
  ASSERT_GT(largest, 0) << out;
  const ReferenceLevels ref = reference_levels(step);
  expect_levels(ref.longest, llgatepinhash.get(), largest, out, false, step);
  const std::string sout = captured([&] { largest = levelise_shortest_path(step); });
  expect_levels(ref.shortest, lsgatepinhash.get(), largest, sout, true, step);
}

TEST_F(Levelisation, AesCoreMatchesReference) {
  const std::string netlist = aes_core_netlist();
  if (netlist.empty()) GTEST_SKIP() << "aes_core netlist could not be unpacked";
  ASSERT_EQ(run("load_verilog " + netlist).status, TCL_OK);
  libffname = "DFF";
  check_real_design(0);
}

TEST_F(Levelisation, BigOsu018MatchesReference) {
  const std::string netlist = big_osu018_netlist();
  if (netlist.empty()) GTEST_SKIP() << "big_osu018.v not found in the shared data";
  use_osu();
  ASSERT_EQ(run("load_verilog " + netlist).status, TCL_OK);
  libffname = "DFF";
  double seconds = 0;
  check_real_design(0, &seconds);
  // The benchmark measures it properly; this only catches a walk gone quadratic.
  EXPECT_LT(seconds, 5.0);
  RecordProperty("longest_levelisation_seconds", std::to_string(seconds));
}

}  // namespace
