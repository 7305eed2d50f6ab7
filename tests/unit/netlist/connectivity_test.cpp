// Reachability walks, gatepin and component successors and predecessors, their twins,
// the flat-connection cache and the listings, on small hand-built netlists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "netlist/tables/design_checks.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "shell/shell_state.h"
#include "cached_lists.h"
#include "netlist_builder.h"
#include "netlist_test_util.h"

namespace {

// Walk entries as "component (/pin)" or the top-level port's gatepin name.
std::vector<std::string> names(const hashref_list& entries, const std::vector<int>* pins, int step = 0) {
  std::vector<std::string> out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int pin = pins ? (*pins)[i] : 0;
    if (pins && pin == -1) {
      out.push_back(design[step].gatepins.name(entries[i]));
      continue;
    }
    std::string n = design[step].components.name(entries[i]);
    if (pins) {
      const hashref lc = design[step].components[entries[i]].libcell;
      n += " (/" + library.libhash[lc].pins[size_t(pin)].name + ")";
    }
    out.push_back(n);
  }
  return out;
}

using Names = std::vector<std::string>;

// A cached list's entries, as names() gives them for a walk's.
Names names(const gatepinflatconns_record& r, int step = 0) {
  const std::vector<int> pins(r.libpins.begin(), r.libpins.end());
  return names(hashref_list{std::vector<hashref>(r.gatepins.begin(), r.gatepins.end())}, &pins, step);
}

// top: in -> u1 INV -> u2 AND2 (both inputs) -> sub.a -> b1 BUF -> sub.y -> u3 BUF -> out
//      sub.undriven -> b2 BUF -> sub.dangling (nothing outside)
//      u4, u5 INV tied to top/1'b0; u6 INV drives nothing; ff DFF with scan input SE from u1.
// A wire inside a module is named like the port it carries, so that the same netlist can be
// held as nets (see ConnectivityOnNets).
class Connectivity : public NetlistDb {
 protected:
  // Wires as nets instead of connections between every pair of their gatepins.
  virtual bool nets() const { return false; }
  void SetUp() override {
    NetlistDb::SetUp();
    reachablecomponentsusespecialnets = 1;
    nb = std::make_unique<NetlistBuilder>();
    NetlistBuilder& b = *nb;
    if (nets()) b.use_nets();
    b.cell("INV", {{"A", LIBPIN_INPUT}, {"ZN", LIBPIN_OUTPUT}});
    b.cell("AND2", {{"A1", LIBPIN_INPUT}, {"A2", LIBPIN_INPUT}, {"ZN", LIBPIN_OUTPUT}});
    b.cell("BUF", {{"A", LIBPIN_INPUT}, {"Z", LIBPIN_OUTPUT}});
    b.cell("DFF", {{"D", LIBPIN_INPUT}, {"SE", LIBPIN_INPUT}, {"Q", LIBPIN_OUTPUT}, {"IO", LIBPIN_INOUT}});
    b.module("top");
    b.module("sub", "top");
    b.port("top", "in", PORT_INPUT);
    b.port("top", "out", PORT_OUTPUT);
    b.port("top", "io", PORT_INOUT);
    b.port("sub", "a", PORT_INPUT);
    b.port("sub", "y", PORT_OUTPUT);
    b.port("sub", "undriven", PORT_INPUT);
    b.port("sub", "dangling", PORT_OUTPUT);
    hashref k;
    insert_gatepin(0, "top/1'b0", k, 1);
    design[0].gatepins[k].owner = design[0].topmodule.none() ? hashref(design[0].gatepins[b.g("top/in")].owner) : hashref{};
    b.component("top", "u1", "INV");
    b.component("top", "u2", "AND2");
    b.component("top", "u3", "BUF");
    b.component("top", "u4", "INV");
    b.component("top", "u5", "INV");
    b.component("top", "u6", "INV");
    b.component("top", "ff", "DFF");
    b.component("sub", "b1", "BUF");
    b.component("sub", "b2", "BUF");
    b.wire("top", "in", {"top/in", "top/u1/A"});
    b.wire("top", "n1", {"top/u1/ZN", "top/u2/A1", "top/u2/A2", "top/ff/SE", "top/ff/IO"});
    b.wire("top", "n2", {"top/u2/ZN", "sub/a", "top/ff/D"});
    b.wire("sub", "a", {"sub/a", "sub/b1/A"});
    b.wire("sub", "y", {"sub/b1/Z", "sub/y"});
    b.wire("top", "n3", {"sub/y", "top/u3/A"});
    b.wire("top", "n4", {"top/u3/Z", "top/out", "top/io"});
    b.wire("sub", "undriven", {"sub/undriven", "sub/b2/A"});
    b.wire("sub", "dangling", {"sub/b2/Z", "sub/dangling"});
    b.tie("top/1'b0", {"top/u4/A", "top/u5/A"});
    b.wire("top", "io", {"top/ff/Q", "top/io"});
    b.finish();
    scanpinnames = {"SE"};
  }
  void TearDown() override {
    scanpinnames.clear();
    clear_librarydata();
    NetlistDb::TearDown();
  }

  // The top-level-port walk from a named gatepin on fresh marks.
  Names walk(const std::string& gatepin, int direction, int allios = 0) {
    hashref g = nb->g(gatepin);
    hashref_list e;
    std::vector<int> p;
    init_gatepinhashv(0);
    gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, direction, allios, e, p, 0);
    clear_gatepinhashv();
    return names(e, &p);
  }

  std::unique_ptr<NetlistBuilder> nb;
};

// The walks over the netlist's wires held as nets: each net crosses into a module through the
// port named like it, and out through the net named like a port. The walks, listings and
// checks find what they find over direct connections.
class ConnectivityOnNets : public Connectivity, public ::testing::WithParamInterface<bool> {
 protected:
  bool nets() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(WiresAndNets, ConnectivityOnNets, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Nets" : "Wires"; });

TEST_P(ConnectivityOnNets, GatepinWalksFollowWiresAndPortsAndStopAtComponents) {
  struct Case {
    const char* from;
    int direction;
    int allios;
    Names expected;
  };
  const Case cases[] = {
      // One driver reaching two inputs of one gate lists it once per pin; the scan input
      // and the inout pin of the flip-flop are never collected.
      {"top/u1/ZN", 1, 0, {"top/u2 (/A1)", "top/u2 (/A2)"}},
      // Through a lower module's port, and out to a top-level output (recorded) ...
      // (depth first: the port's side first, where the same wire reaches the flip-flop)
      {"top/u2/ZN", 1, 0, {"top/ff (/D)", "sub/b1 (/A)"}},
      {"sub/b1/Z", 1, 0, {"top/u3 (/A)"}},
      {"top/u3/Z", 1, 0, {"top/out"}},
      // ... the inout port only with allios.
      {"top/u3/Z", 1, 1, {"top/out", "top/io"}},
      {"top/u3/A", 0, 0, {"sub/b1 (/Z)"}},
      {"top/u1/A", 0, 0, {"top/in"}},
      // A top-level input is not a successor's end unless every port is asked for.
      {"sub/b1/A", 0, 0, {"top/u2 (/ZN)"}},
      // Constants connect nothing.
      {"top/u4/A", 1, 0, {}},
      {"top/u4/A", 0, 0, {}},
      // Any other direction collects no component, but allios still records ports.
      {"top/u3/Z", 2, 0, {}},
      {"top/u3/Z", 2, 1, {"top/out", "top/io"}},
      // A driver reaching nothing.
      {"top/u6/ZN", 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " direction " + std::to_string(c.direction));
    EXPECT_EQ(walk(c.from, c.direction, c.allios), c.expected);
  }
}

TEST_P(ConnectivityOnNets, WalksWithoutCrossReferencesFindTheSameByName) {
  const char* froms[] = {"top/u1/ZN", "top/u2/ZN", "sub/b1/Z", "top/u3/Z", "top/u3/A", "top/u1/A", "top/u4/A"};
  std::vector<Names> with;
  for (const char* f : froms) with.push_back(walk(f, f[std::string(f).size() - 1] == 'A' ? 0 : 1));
  globalcrossreferencing = 0;
  for (size_t i = 0; i < std::size(froms); ++i)
    EXPECT_EQ(walk(froms[i], froms[i][std::string(froms[i]).size() - 1] == 'A' ? 0 : 1), with[i]) << froms[i];
}

TEST_F(Connectivity, MarksLeftByOneWalkHideWhatItFound) {
  hashref g = nb->g("top/u1/ZN");
  hashref_list e;
  std::vector<int> p;
  init_gatepinhashv(0);
  gatepin_reachable_components_pins(g.bucket, g.slot, 1, e, p, 0);
  EXPECT_EQ(e.size(), 2u);
  hashref_list again;
  std::vector<int> againpins;
  gatepin_reachable_components_pins(g.bucket, g.slot, 1, again, againpins, 0);
  EXPECT_TRUE(again.empty());  // start already marked: nothing, no message
  reinit_gatepinhashv(0);
  gatepin_reachable_components_pins(g.bucket, g.slot, 1, again, againpins, 0);
  EXPECT_EQ(again.size(), 2u);
  clear_gatepinhashv();
}

TEST_P(ConnectivityOnNets, CachedListsRecordTheirDirection) {
  hashref g = nb->g("sub/y");  // an output port of a lower module: both sides are pins
  init_gatepinhashv(0);
  const gatepinflatconns_record* succ = nullptr;
  get_gatepin_successors(g.bucket, g.slot, succ, 0);
  ASSERT_NE(succ, nullptr);
  EXPECT_EQ(succ->direction, 1);
  EXPECT_EQ(names(*succ), (Names{"top/u3 (/A)"}));
  const gatepinflatconns_record* again = nullptr;
  get_gatepin_successors(g.bucket, g.slot, again, 0);
  EXPECT_EQ(again, succ);  // the same lists, no walk
  EXPECT_TRUE(gatepinhashv.touched().empty());

  // The other direction is walked, not answered from the successor lists.
  const gatepinflatconns_record* pred = nullptr;
  get_gatepin_predecessors(g.bucket, g.slot, pred, 0);
  ASSERT_NE(pred, nullptr);
  EXPECT_EQ(pred->direction, 0);
  EXPECT_EQ(names(*pred), (Names{"sub/b1 (/Z)"}));

  // A pointer that already holds lists is refused.
  const std::string out = captured([&] { get_gatepin_successors(g.bucket, g.slot, pred, 0); });
  EXPECT_TRUE(contains(out, "ERROR: Specified Successors List Pointer NOT Empty!"));

  // Dropped lists are walked again.
  clear_gatepin_flatconns(g.bucket, g.slot, 0);
  const gatepinflatconns_record* fresh = nullptr;
  get_gatepin_successors(g.bucket, g.slot, fresh, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(names(*fresh), (Names{"top/u3 (/A)"}));
  clear_gatepinhashv();
}

// A fill leaves to the walks what it cannot sweep (ports, nets, the scan pin, the
// undriven wire) and gives the same lists and warnings for every pin.
TEST_P(ConnectivityOnNets, FilledListsEqualTheWalks) {
  StepLists walked, filled;
  const size_t answered = compare_fill_with_walks(0, walked, filled);
  EXPECT_TRUE(filled == walked);
  EXPECT_EQ(answered > 0, !GetParam());  // over nets every walk is left to itself
}

TEST_P(ConnectivityOnNets, UnconnectedTestsAndDirectionWarnings) {
  init_gatepinhashv(0);
  hashref dangling = nb->g("top/u6/ZN"), fed = nb->g("top/u1/A");
  EXPECT_EQ(output_gatepin_is_unconnected(dangling.bucket, dangling.slot, 0), 1);
  EXPECT_EQ(output_gatepin_is_unconnected(dangling.bucket, dangling.slot, 0), 1);  // empty answers are not kept
  EXPECT_EQ(input_gatepin_is_unconnected(fed.bucket, fed.slot, 0), 0);  // driven by a top-level input
  const gatepinflatconns_record* r = nullptr;
  const std::string out = captured([&] { get_gatepin_successors(fed.bucket, fed.slot, r, 0); });
  EXPECT_TRUE(contains(out, "WARNING: Component Input Gatepin top/u1/A Successors Requested!"));
  clear_gatepinhashv();
}

TEST_P(ConnectivityOnNets, ComponentWalks) {
  struct Case {
    const char* component;
    ReachVariant v;
    int direction;
    int allios;
    Names expected;
  };
  const Case cases[] = {
      {"top/u1", ReachVariant::Components, 1, 0, {"top/u2", "top/u2"}},
      {"top/u1", ReachVariant::Pins, 1, 0, {"top/u1 (/ZN)", "top/u2 (/A1)", "top/u2 (/A2)"}},
      {"top/u2", ReachVariant::Pins, 0, 0, {"top/u2 (/A1)", "top/u1 (/ZN)", "top/u2 (/A2)", "top/u1 (/ZN)"}},
      {"top/u3", ReachVariant::TopPorts, 1, 0, {"top/u3 (/Z)", "top/out"}},
      {"top/u3", ReachVariant::TopPorts, 1, 1, {"top/u3 (/Z)", "top/out", "top/io"}},
      {"top/u2", ReachVariant::Components, 1, 0, {"top/ff", "sub/b1"}},
      {"top/u3", ReachVariant::Pins, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    hashref comp = nb->c(c.component);
    hashref_list e;
    std::vector<int> p;
    init_gatepinhashv(0);
    component_connected_walk(global_reach_context(), c.v, comp, c.direction, 0, 0, c.allios, e, &p, 0);
    clear_gatepinhashv();
    EXPECT_EQ(names(e, c.v == ReachVariant::Components ? nullptr : &p), c.expected);
  }
}

TEST_P(ConnectivityOnNets, SameModuleFlagStaysInside) {
  hashref comp = nb->c("top/u2");
  hashref_list e;
  init_gatepinhashv(0);
  get_component_connected_successors_or_predecessors(comp.bucket, comp.slot, 1, 0, 1, e, 0);
  clear_gatepinhashv();
  EXPECT_EQ(names(e, nullptr), (Names{"top/ff"}));
}

TEST_P(ConnectivityOnNets, FlipFlopFlagSkipsFlipFlops) {
  libffname = "DFF";
  hashref comp = nb->c("top/ff");
  hashref_list e;
  init_gatepinhashv(0);
  get_component_connected_successors_or_predecessors(comp.bucket, comp.slot, 0, 1, 0, e, 0);
  EXPECT_TRUE(e.empty());
  reinit_gatepinhashv(0);
  get_component_connected_successors_or_predecessors(comp.bucket, comp.slot, 0, 0, 0, e, 0);
  EXPECT_EQ(names(e, nullptr), (Names{"top/u2"}));
  clear_gatepinhashv();
}

// Every listing prints the same text from its twin, whatever the thread count.
TEST_P(ConnectivityOnNets, TwinListingsPrintTheSingleThreadedText) {
  struct Listing {
    const char* name;
    std::function<void()> single;
    std::function<void(VisitMarks&, int&)> twin;
  };
  for (int direction : {0, 1}) {
    const Listing listings[] = {
        {"gatepins", [&] { dump_gatepin_connected_successors_or_predecessors(direction, 0, 0); },
         [&](VisitMarks& m, int& f) { dump_gatepin_connected_successors_or_predecessors_MT(direction, 0, 0, m, f); }},
        {"components", [&] { dump_component_connected_successors_or_predecessors(direction, 0, 0, 0); },
         [&](VisitMarks& m, int& f) { dump_component_connected_successors_or_predecessors_MT(direction, 0, 0, 0, m, f); }},
        {"pins", [&] { dump_component_connected_successors_or_predecessors_pins(direction, 0, 0, 0); },
         [&](VisitMarks& m, int& f) {
           dump_component_connected_successors_or_predecessors_pins_MT(direction, 0, 0, 0, m, f);
         }},
        {"all", [&] { dump_component_connected_successors_or_predecessors_topmodulemoduleports_pins(direction, 0, 0, 1, 0); },
         [&](VisitMarks& m, int& f) {
           dump_component_connected_successors_or_predecessors_topmodulemoduleports_pins_MT(direction, 0, 0, 1, 0, m, f);
         }},
    };
    for (const Listing& l : listings) {
      const std::string single = captured(l.single);
      EXPECT_FALSE(gatepinhashv.exists());
      for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(std::string(l.name) + " threads " + std::to_string(threads));
        maxthreads = threads;
        VisitMarks marks;
        int flag = 0;
        EXPECT_EQ(captured([&] { l.twin(marks, flag); }), single);
        EXPECT_FALSE(marks.exists());
        EXPECT_TRUE(marks.touched().empty());
      }
    }
  }
}

TEST_P(ConnectivityOnNets, ListingTexts) {
  const std::string out = captured([] { dump_component_connected_successors_or_predecessors_pins(1, 0, 0, 0); });
  EXPECT_TRUE(contains(out, "Dumping Component Successors with pin information per Component:\n"));
  EXPECT_TRUE(contains(out, "Component: top/u1\nConnected Successor Components (pins): top/u1 (/ZN), top/u2 (/A1), "
                            "top/u2 (/A2).\n"));
  const std::string g = captured([] { dump_gatepin_connected_successors_or_predecessors(0, 0, 0); });
  EXPECT_TRUE(contains(g, "Gatepin: top/u6/A\nConnected Predecessor Gatepins: No Connected Gatepins stored.\n"));
  EXPECT_TRUE(contains(g, "Gatepin: top/u1/A\nConnected Predecessor Gatepins: top/in.\n"));
}

TEST_P(ConnectivityOnNets, DesignCheckReportsDanglingAndUndriven) {
  std::string out;
  int result = 2;
  out = captured([&] { result = check_design(0); });
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(contains(out, "Check Design Module Ports Report:"));
  EXPECT_TRUE(contains(out, "Undriven Input Module Port sub/undriven. (VER-03)\n"));
  EXPECT_TRUE(contains(out, "Dangling Output Module Port sub/dangling. (VER-04)\n"));
  EXPECT_TRUE(contains(out, "Dangling Component Output top/u6/ZN. (VER-02)\n"));
  EXPECT_TRUE(contains(out, "Undriven Component Input top/u4/A. (VER-01)\n"));
  EXPECT_FALSE(contains(out, "top/in"));  // the top module's ports are not checked
  // The same messages found by names.
  netlist_connectivity_changed(0);
  globalcrossreferencing = 0;
  EXPECT_EQ(captured([&] { check_design(0); }), out);
}

TEST_P(ConnectivityOnNets, UnconnectedModulePorts) {
  create_unconnectedmoduleports(3, 1, 0);
  EXPECT_EQ(unconnectedmoduleportsstate[0], 3);
  std::vector<std::string> listed;
  for (const auto& r : unconnectedmoduleports[0]) listed.push_back(design[0].gatepins.name(r.gatepin));
  EXPECT_EQ(listed, (std::vector<std::string>{"sub/undriven", "sub/b2/A"}));
  EXPECT_TRUE(contains(captured([] { dump_unconnectedmoduleports(0); }),
                       "Gate Pin: sub/undriven is an Unconnected Moduleport Input"));
  create_unconnectedmoduleports(2, 0, 0);
  EXPECT_TRUE(unconnectedmoduleports[0].empty());  // driven outputs; dangling ones are not undriven
  create_unconnectedmoduleports(3, 0, 0);
  // Any change of the netlist drops the analysis.
  netlist_connectivity_changed(0);
  EXPECT_EQ(unconnectedmoduleportsstate[0], 0);
  EXPECT_TRUE(unconnectedmoduleports[0].empty());
}

// A large special net: a clock driving many flip-flops.
class ClockNets : public NetlistDb {
 protected:
  void build(int sinks) {
    nb = std::make_unique<NetlistBuilder>(0, uint64_t(4 * sinks + 64));
    build_clock_net(*nb, sinks, false);
  }
  void TearDown() override {
    reachablecomponentsusespecialnets = 1;
    clear_librarydata();
    NetlistDb::TearDown();
  }
  std::unique_ptr<NetlistBuilder> nb;
};

TEST_F(ClockNets, SinksReachTheirDriverThroughTheSpecialNet) {
  build(200);
  init_gatepinhashv(0);
  hashref sink = nb->g("top/ff7/CK");
  const gatepinflatconns_record* pred = nullptr;
  get_gatepin_predecessors(sink.bucket, sink.slot, pred, 0);
  ASSERT_NE(pred, nullptr);
  EXPECT_EQ(names(*pred), (Names{"top/drv (/Z)"}));
  hashref drv = nb->g("top/drv/Z");
  const gatepinflatconns_record* succ = nullptr;
  get_gatepin_successors(drv.bucket, drv.slot, succ, 0);
  ASSERT_NE(succ, nullptr);
  EXPECT_EQ(succ->gatepins.size(), 200u);
  clear_gatepinhashv();

  reachablecomponentsusespecialnets = 0;
  netlist_connectivity_changed(0);
  init_gatepinhashv(0);
  const gatepinflatconns_record* none = nullptr;
  get_gatepin_predecessors(sink.bucket, sink.slot, none, 0);
  EXPECT_EQ(none, nullptr);
  clear_gatepinhashv();
}

// What a special net reaches is kept for the batch and gives the same answers as the full walks.
TEST_F(ClockNets, KeptSpecialNetResultsEqualFullWalks) {
  build(300);
  std::vector<Names> full;
  init_gatepinhashv(0);
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    for (int direction : {0, 1}) {
      hashref_list e;
      std::vector<int> p;
      gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, direction, 0, e, p, 0);
      reinit_gatepinhashv(0);
      full.push_back(names(e, &p));
    }
  });
  std::vector<Names> kept;
  {
    SpecialNetMemoScope memo(0);
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      for (int direction : {0, 1}) {
        hashref_list e;
        std::vector<int> p;
        gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, direction, 0, e, p, 0);
        reinit_gatepinhashv(0);
        kept.push_back(names(e, &p));
      }
    });
  }
  clear_gatepinhashv();
  EXPECT_EQ(kept, full);
}

// The cached lists of every pin, made with and without kept results: the same lists, and no
// pin left marked after any request (a sink's walk ends with its special net, whose marks
// are then not set at all).
// Sinks of a special net are left to the walks; the fill changes no list.
TEST_F(ClockNets, FilledListsEqualTheWalks) {
  build(150);
  for (const int specialnets : {1, 0}) {
    reachablecomponentsusespecialnets = specialnets;
    StepLists walked, filled;
    compare_fill_with_walks(0, walked, filled);
    EXPECT_TRUE(filled == walked) << specialnets;
  }
}

TEST_F(ClockNets, CachedListsWithKeptResultsEqualFullWalks) {
  build(300);
  std::vector<hashref> all;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) { all.push_back(g); });
  auto lists = [&] {
    std::vector<Names> out;
    netlist_connectivity_changed(0);
    init_gatepinhashv(0);
    captured([&] {
      for (const hashref g : all)
        for (int direction : {0, 1}) {
          const gatepinflatconns_record* r = nullptr;
          if (direction == 0)
            get_gatepin_predecessors(g.bucket, g.slot, r, 0);
          else
            get_gatepin_successors(g.bucket, g.slot, r, 0);
          out.push_back(r ? names(*r) : Names{});
          for (const hashref h : all) EXPECT_EQ(gatepinhashv.get(h), 0);
        }
    });
    clear_gatepinhashv();
    return out;
  };
  const std::vector<Names> full = lists();
  std::vector<Names> kept;
  {
    SpecialNetMemoScope memo(0);
    kept = lists();
  }
  EXPECT_EQ(kept, full);
  EXPECT_EQ(std::count(full.begin(), full.end(), Names{"top/drv (/Z)"}), 300);
}

}  // namespace

namespace {

TEST_F(Connectivity, MarkSetsOfTheTwins) {
  VisitMarks marks;
  clear_gatepinhashv_MT(marks);  // never made: nothing happens
  EXPECT_FALSE(marks.exists());
  init_gatepinhashv_MT(0, marks);
  reinit_gatepinhashv_MT(0, marks);  // nothing touched: nothing changes
  EXPECT_TRUE(marks.touched().empty());
  modified_gatepinhashv_MT(3, marks);
  modified_gatepinhashv_MT(7, marks);
  EXPECT_EQ(captured([&] { dump_gatepinhashvmod_MT(marks); }),
            "--------------------------------------\ngatepinhashvmod: 3, 7.\n--------------------------------------\n");
  // A twin walk leaves its marks in the caller's set and nowhere else.
  hashref g = nb->g("top/u1/ZN");
  hashref_list e;
  std::vector<int> p;
  int flag = 0;
  reinit_gatepinhashv_MT(0, marks);
  gatepin_reachable_components_pins_MT(g.bucket, g.slot, 1, e, p, 0, marks, flag);
  EXPECT_EQ(names(e, &p), (Names{"top/u2 (/A1)", "top/u2 (/A2)"}));
  EXPECT_EQ(marks.get(g), 1);
  EXPECT_FALSE(gatepinhashv.exists());
  reinit_gatepinhashv_MT(0, marks);
  EXPECT_EQ(marks.get(g), 0);
  EXPECT_TRUE(marks.touched().empty());
  clear_gatepinhashv_MT(marks);
  EXPECT_FALSE(marks.exists());
}

TEST_F(Connectivity, MissingSpecialNetIsReportedAndAddsNothing) {
  hashref_list e;
  std::vector<int> p;
  init_gatepinhashv(0);
  const std::string out = captured([&] { get_special_net_reachable_components_pins(5, 1, 1, e, p, 0); });
  clear_gatepinhashv();
  EXPECT_TRUE(contains(out, "ERROR: Special Net at location 5, hash depth 1 is not present! Cannot obtain reachable "
                            "Components and Pins!"));
  EXPECT_TRUE(e.empty());
}

}  // namespace
