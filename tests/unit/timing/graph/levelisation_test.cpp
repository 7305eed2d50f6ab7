// Levelisation: the longest and shortest stage counts of a small netlist worked by hand, loops
// and empty designs, and the levels of aes_core and of the shared "big" netlist against a
// reference computed from an independent breadth-first search.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "../../netlist/reference_reach.h"
#include "timing_session.h"
#include "netlist/tables/library_tables.h"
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

class Levelisation : public TimingSession {
 protected:
  void TearDown() override {
    clear_levelisation_data();
    TimingSession::TearDown();
  }
  uint64_t level(level_table* t, const std::string& name) { return level_entry(t, gatepin(name))->level; }
  std::string previous(level_table* t, const std::string& name) {
    const hashref p = level_entry(t, gatepin(name))->previous_gatepin;
    return p.none() ? "none" : design[0].gatepins.name(p).str();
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

// Levels computed from the reference search: the timing graph (start points and cell outputs to
// the input pins their nets reach, input pins to the outputs of their non-flip-flop cell) cut to
// what the start points reach, levelled in topological order. Gatepins are numbered in a side
// table of their own, in table order.
struct ReferenceLevels {
  static constexpr uint32_t NONE = ~uint32_t(0);
  explicit ReferenceLevels(int step) : number(SideTableKind::Gatepin, NONE, step) {}
  SideTable<uint32_t> number;      // NONE: not reached
  std::vector<uint64_t> longest, shortest;
  uint64_t at(const std::vector<uint64_t>& levels, hashref g) const {
    const uint32_t i = number[g];
    return i == NONE ? 0 : levels[i];
  }
};

void reference_levels(int step, ReferenceLevels& r) {
  const DesignStep& d = design[step];
  constexpr uint32_t NONE = ReferenceLevels::NONE;
  r.number.build_like(d.gatepins, step);
  std::vector<hashref> starts;
  const ModuleRec& top = d.modules[d.topmodule];
  for (const ModulePortEntry& p : top.ports)
    if (p.direction == PORT_INPUT) starts.push_back(p.gatepin);
  d.components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
    if (!libcell_is_flipflop(sl.rec.libcell)) return;
    for (const hashref g : sl.rec.pingatepins)
      if (!g.none() && (d.gatepins[g].kind & GATEPIN_OUTPUT)) starts.push_back(g);
  });
  // Dense numbers for the reached gatepins, in the order found; successors as one edge list.
  std::vector<hashref> pins;
  auto find = [&](hashref g) {
    uint32_t& i = r.number[g];
    if (i == NONE) {
      i = uint32_t(pins.size());
      pins.push_back(g);
    }
    return i;
  };
  for (const hashref g : starts) find(g);
  std::vector<uint32_t> first, to, stages;
  for (size_t i = 0; i < pins.size(); ++i) {
    first.push_back(uint32_t(to.size()));
    const hashref g = pins[i];
    const GatepinRec& gr = d.gatepins[g];
    if ((gr.kind & GATEPIN_COMPONENT) && !(gr.kind & GATEPIN_OUTPUT)) {
      const ComponentRec& c = d.components[gr.owner];
      if (!libcell_is_flipflop(c.libcell))
        for (const hashref o : c.pingatepins)
          if (!o.none() && (d.gatepins[o].kind & GATEPIN_OUTPUT)) {
            to.push_back(find(o));
            stages.push_back(0);
          }
    } else {
      for (const hashref q : reference_reached_gatepins(g, 1, step))
        if (d.gatepins[q].kind & GATEPIN_COMPONENT) {
          to.push_back(find(q));
          stages.push_back(1);
        }
    }
  }
  first.push_back(uint32_t(to.size()));
  const size_t n = pins.size();
  std::vector<uint32_t> indegree(n, 0);
  for (const uint32_t t : to) ++indegree[t];
  r.longest.assign(n, 0);
  r.shortest.assign(n, ~uint64_t(0));
  std::vector<uint32_t> ready;
  for (uint32_t i = 0; i < n; ++i)
    if (indegree[i] == 0) {
      ready.push_back(i);
      r.shortest[i] = 0;
    }
  for (size_t k = 0; k < ready.size(); ++k) {
    const uint32_t i = ready[k];
    for (uint32_t e = first[i]; e < first[i + 1]; ++e) {
      const uint32_t s = to[e];
      r.longest[s] = std::max(r.longest[s], r.longest[i] + stages[e]);
      r.shortest[s] = std::min(r.shortest[s], r.shortest[i] + stages[e]);
      if (--indegree[s] == 0) ready.push_back(s);
    }
  }
  EXPECT_EQ(ready.size(), n) << "a loop in the reference graph";
  // Top-level outputs take the level of the cell output that drives them.
  for (const ModulePortEntry& p : top.ports) {
    if (p.direction != PORT_OUTPUT || p.gatepin.none()) continue;
    for (const hashref q : reference_reached_gatepins(p.gatepin, 0, step))
      if (d.gatepins[q].kind & GATEPIN_COMPONENT) {
        const uint64_t longest = r.at(r.longest, q), shortest = r.at(r.shortest, q);
        const uint32_t i = find(p.gatepin);
        r.longest.resize(pins.size(), 0);
        r.shortest.resize(pins.size(), 0);
        r.longest[i] = longest;
        r.shortest[i] = shortest;
      }
  }
}

// Every gatepin's level against the reference (0 where the reference has none), the previous
// gatepin consistent with the levels, and the closing line naming a pin of the largest level.
void expect_levels(const ReferenceLevels& ref, bool shortest, level_table* t, int64_t largest, const std::string& out,
                   int step) {
  const DesignStep& d = design[step];
  ASSERT_TRUE(t);
  const std::vector<uint64_t>& reference = shortest ? ref.shortest : ref.longest;
  uint64_t mismatches = 0, levelled = 0, deepest = 0, cellpins = 0;
  d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    if (sl.rec.kind & GATEPIN_COMPONENT) ++cellpins;
    const uint64_t want = ref.at(reference, g);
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
  EXPECT_GT(levelled, cellpins / 2);
  std::smatch m;
  const std::regex closing(shortest ? "INFO: Shortest Path Level = (\\d+), Gatepin = (\\S+)\n"
                                    : "INFO: Longest Path Level = (\\d+), Gatepin = (\\S+)\n");
  ASSERT_TRUE(std::regex_search(out, m, closing));
  EXPECT_EQ(std::stoull(m[1].str()), deepest);
  hashref named;
  ASSERT_TRUE(d.gatepins.find(m[2].str(), named));
  EXPECT_EQ(level_entry(t, named)->level, deepest);
}

void check_real_design(int step) {
  int64_t largest = 0;
  const std::string out = captured([&] { largest = levelise_longest_path(step); });
  ASSERT_GT(largest, 0) << out;
  ReferenceLevels ref(step);
  reference_levels(step, ref);
  expect_levels(ref, false, llgatepinhash.get(), largest, out, step);
  const std::string sout = captured([&] { largest = levelise_shortest_path(step); });
  expect_levels(ref, true, lsgatepinhash.get(), largest, sout, step);
}

// Drivers whose nets cross module ports take the netlist's walk; their levels match too.
TEST_F(Levelisation, HierarchicalNetlistMatchesReference) {
  ASSERT_TRUE(load_design("verilog/hier.v"));
  check_real_design(0);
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
  check_real_design(0);
}

}  // namespace
