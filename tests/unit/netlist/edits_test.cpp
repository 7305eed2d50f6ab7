// Netlist edits on hand-built netlists: exact connection lists after each form of buffer
// insertion and removal, special-net conversions, connect and disconnect, new components,
// pin swaps, refusals that leave the netlist as it was, cross references and module lists
// of new and deleted records, and the drop of cached successor lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "netlist/edits/buffer_edits.h"
#include "placement/edits/cell_resizing.h"
#include "netlist/edits/component_edits.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/side_table.h"
#include "netlist/connectivity/successors.h"
#include "cached_lists.h"
#include "netlist_builder.h"
#include "netlist_test_util.h"
#include "netlist/design/placeable_modules.h"

namespace {

DesignStep& d0() { return design[0]; }

std::string nm(hashref g) { return d0().gatepins.name(g); }

// A gatepin's list as sorted names (a net's all-pairs form is order-free).
std::set<std::string> list_of(hashref g) {
  std::set<std::string> out;
  for (hashref h : d0().gatepins[g].cons) out.insert(nm(h));
  return out;
}

// Everything an edit can change, as text: every gatepin with its list and special net,
// every component with its cell, every special net with its members, module lists.
// With `sorted`, lists compare as sets (an edit and its inverse may reorder them).
std::string snapshot(bool sorted = false) {
  std::ostringstream o;
  d0().gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& s) {
    o << "G " << s.name << " [";
    std::vector<std::string> names;
    for (hashref h : s.rec.cons) names.push_back(nm(h));
    if (sorted) std::sort(names.begin(), names.end());
    for (const auto& n : names) o << n << ",";
    o << "] sn=" << (s.rec.specialnet.none() ? "" : d0().specialnets.name(s.rec.specialnet).str()) << "\n";
  });
  d0().components.for_each([&](hashref, const KeyedSlot<ComponentRec>& s) {
    o << "C " << s.name << " " << s.rec.libcell.bucket << "\n";
  });
  d0().specialnets.for_each([&](hashref, const KeyedSlot<NetRec>& s) {
    o << "S " << s.name << " " << s.rec.gatepins.size() << "\n";
  });
  d0().modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& s) {
    o << "M " << s.name << " " << s.rec.components.size() << " " << s.rec.gatepins.size() << "\n";
  });
  o << "counts " << d0().allcomponentnum << " " << d0().allgatepinnum << " " << d0().specialnets.count();
  return o.str();
}

// Every net in all-pairs form: symmetric, no self entries, no repeats.
void expect_all_pairs() {
  d0().gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& s) {
    std::set<hashref> seen;
    for (hashref h : s.rec.cons) {
      EXPECT_NE(h, g) << s.name << " lists itself";
      EXPECT_TRUE(seen.insert(h).second) << s.name << " lists " << nm(h) << " twice";
      EXPECT_TRUE(d0().gatepins.valid(h)) << s.name << " lists a deleted gatepin";
      const auto& back = d0().gatepins[h].cons;
      EXPECT_NE(std::find(back.begin(), back.end(), g), back.end()) << nm(h) << " does not list " << s.name;
    }
    if (!s.rec.specialnet.none()) {
      EXPECT_TRUE(s.rec.cons.empty()) << s.name;
      EXPECT_TRUE(d0().specialnets.valid(s.rec.specialnet)) << s.name;
    }
  });
  d0().specialnets.for_each([&](hashref n, const KeyedSlot<NetRec>& s) {
    for (hashref m : s.rec.gatepins) {
      EXPECT_TRUE(d0().gatepins.valid(m)) << s.name;
      if (d0().gatepins.valid(m)) {
        EXPECT_EQ(d0().gatepins[m].specialnet, n) << nm(m);
      }
    }
  });
}

// top: driver u0 (BUF), loads u1..uN (BUF inputs) on one wire "w", an output port "top/z"
// driven by u9, a NAND2 "nd" fed by u0 and u9.
class Edits : public ::testing::Test {
 protected:
  void build(size_t loads, bool withnand = true) {
    specialnetid = 0;
    replicacellscount = 0;
    d0().bufferatcomponentinputormoduleIOcomponentnum = 0;
    d0().bufferatgatepincomponentnum = 0;
    d0().bufferatmultiplecomponentinputsormoduleIOgatepinscomponentnum = 0;
    b_.cell("BUF", {{"A", LIBPIN_INPUT}, {"Y", LIBPIN_OUTPUT}});
    b_.cell("NAND2", {{"A", LIBPIN_INPUT}, {"B", LIBPIN_INPUT}, {"Y", LIBPIN_OUTPUT}});
    b_.cell("TIE", {{"Y", LIBPIN_OUTPUT}});
    b_.module("top");
    b_.port("top", "a", PORT_INPUT);
    b_.port("top", "z", PORT_OUTPUT);
    b_.component("top", "u0", "BUF");
    std::vector<std::string> members{"top/u0/Y"};
    for (size_t i = 1; i <= loads; ++i) {
      b_.component("top", "u" + std::to_string(i), "BUF");
      members.push_back("top/u" + std::to_string(i) + "/A");
    }
    b_.wire("top", "w", members);
    b_.wire("top", "a", {"top/a", "top/u0/A"});
    b_.component("top", "drv", "BUF");
    b_.wire("top", "zw", {"top/drv/Y", "top/z"});
    if (withnand) {
      b_.component("top", "nd", "NAND2");
      b_.component("top", "p", "BUF");
      b_.component("top", "q", "BUF");
      b_.component("top", "nu", "NAND2");
      b_.wire("top", "pw", {"top/p/Y", "top/nd/A", "top/nu/A"});
      b_.wire("top", "qw", {"top/q/Y", "top/nd/B"});
    }
    b_.component("top", "t", "TIE");
    b_.component("top", "fl", "BUF");
    b_.component("top", "fl2", "BUF");
    b_.wire("top", "floating", {"top/fl/A", "top/fl2/A"});
    b_.finish();
    init_plmodules(0, modulenum(0));
    create_plmodules(0);
  }
  void TearDown() override { clear_plmodules(0); }
  hashref g(const std::string& n) { return b_.g(n); }
  int insert_multiple(hashref drv, const std::vector<hashref>& loads, hashref_out& in, hashref_out& out) {
    return insert_buffer_at_multiple_component_inputs_or_module_IO_gatepins(drv.bucket, drv.slot, "BUF", loads,
                                                                            in.bucket, in.slot, out.bucket, out.slot, 0);
  }
  hashref c(const std::string& n) { return b_.c(n); }

  NetlistBuilder b_;
};

TEST(UniqueIndicesList, KeepsEachEntryOnceInFirstOrder) {
  uniquehashindiceslist l;
  for (int k = 0; k < 3; ++k) append_indices_to_uniquehashindiceslist(&l, 5, 1);
  EXPECT_EQ(l.count, 1);
  append_indices_to_uniquehashindiceslist(&l, 5, 2);
  append_indices_to_uniquehashindiceslist(&l, 6, 1);
  append_indices_to_uniquehashindiceslist(&l, 5, 1);
  ASSERT_EQ(l.count, 3);
  EXPECT_EQ(l.slots[1], 2);
  EXPECT_EQ(l.buckets[2], 6u);
  clear_uniquehashindiceslist(&l);
  clear_uniquehashindiceslist(&l);
  EXPECT_EQ(l.count, 0);
  append_indices_to_uniquehashindiceslist(&l, 7, 0);
  EXPECT_EQ(l.count, 1);
  const std::string out = captured([] { append_indices_to_uniquehashindiceslist(nullptr, 1, 1); });
  EXPECT_TRUE(contains(out, "ERROR: indiceslist is NULL"));
}

TEST_F(Edits, LiveInsertsGrowEverySideTable) {
  build(2);
  SideTable<int> side(SideTableKind::Gatepin, -7, 0);
  side.build_like(d0().gatepins);
  const uint64_t n = gatepinnum(0);
  // Fill one bucket past its depth.
  const auto names = same_bucket_names("top/extra", n, 5);
  const uint64_t bucket = hashstring(names[0], n);
  for (const auto& name : names) {
    uint64_t b = 0;
    int s = 0;
    ASSERT_EQ(insert_gatepin_and_resize_hashdepth_for_all_gatepinhash_related_hash_tables(0, name, n, b, s, 0), 0);
    EXPECT_EQ(b, bucket);
  }
  EXPECT_EQ(side.depth(bucket), d0().gatepins.depth(bucket));
  EXPECT_EQ(side[(hashref{bucket, d0().gatepins.depth(bucket) - 1})], -7);
  uint64_t b = 0;
  int s = 0;
  const std::string out = captured([&] {
    EXPECT_EQ(insert_component_and_resize_all_componenthash_related_hash_tables(0, "top/u1", componentnum(0), 1, 0, b, s),
              -1);
  });
  EXPECT_TRUE(contains(out, "Identical Component (top/u1) Already Exists"));
  EXPECT_EQ(hashref({b, s}), c("top/u1"));
}

TEST_F(Edits, SingleLoadBufferTakesTheLoadsPlace) {
  build(2);
  hashref_out in, out;
  captured([&] {
    ASSERT_EQ(insert_buffer_at_component_input_or_module_IO_gatepin(g("top/u1/A").bucket, g("top/u1/A").slot, "BUF",
                                                                    in.bucket, in.slot, out.bucket, out.slot, 0),
              0);
  });
  EXPECT_EQ(nm(in), "top/Vuruzavuvudar_BUF_0/A");
  EXPECT_EQ(list_of(g("top/u0/Y")), (std::set<std::string>{"top/Vuruzavuvudar_BUF_0/A", "top/u2/A"}));
  EXPECT_EQ(list_of(in), (std::set<std::string>{"top/u0/Y", "top/u2/A"}));
  EXPECT_EQ(list_of(g("top/u1/A")), (std::set<std::string>{"top/Vuruzavuvudar_BUF_0/Y"}));
  EXPECT_EQ(list_of(out), (std::set<std::string>{"top/u1/A"}));
  expect_all_pairs();
  // Cross references and lists, as a loaded component has them.
  const hashref bc = c("top/Vuruzavuvudar_BUF_0");
  EXPECT_EQ(d0().gatepins[in].owner, bc);
  EXPECT_EQ(d0().gatepins[in].kind, GATEPIN_COMPONENT);
  EXPECT_EQ(d0().gatepins[out].kind, GATEPIN_COMPONENT | GATEPIN_OUTPUT);
  EXPECT_EQ(d0().gatepins[out].pinindex, 1);
  ASSERT_EQ(d0().components[bc].pingatepins.size(), 2u);
  EXPECT_EQ(d0().components[bc].pingatepins[0], hashref(in));
  const auto& mc = d0().modules[d0().topmodule].components;
  EXPECT_NE(std::find(mc.begin(), mc.end(), bc), mc.end());
  hashref drv;
  EXPECT_EQ(gatepin_driver(g("top/u1/A"), drv, 0), 0);
  EXPECT_EQ(drv, out);
  // The next one of the step is numbered on.
  captured([&] {
    insert_buffer_at_component_input_or_module_IO_gatepin(g("top/u2/A").bucket, g("top/u2/A").slot, "BUF", in.bucket,
                                                          in.slot, out.bucket, out.slot, 0);
  });
  EXPECT_EQ(nm(in), "top/Vuruzavuvudar_BUF_1/A");
}

TEST_F(Edits, TakenBufferNamesAreSkippedInStepsOfFour) {
  build(2);
  b_.component("top", "Vuruzavuvudar_BUF_3", "BUF");
  b_.component("top", "Vuruzavuvudar_BUF_3_0", "BUF");
  b_.component("top", "Vuruzavuvudar_BUF_3_4", "BUF");
  d0().bufferatcomponentinputormoduleIOcomponentnum = 3;
  hashref_out in, out;
  const std::string log = captured([&] {
    insert_buffer_at_component_input_or_module_IO_gatepin(g("top/u1/A").bucket, g("top/u1/A").slot, "BUF", in.bucket,
                                                          in.slot, out.bucket, out.slot, 0);
  });
  EXPECT_EQ(nm(in), "top/Vuruzavuvudar_BUF_3_8/A");
  EXPECT_TRUE(contains(log, "Identical Component (top/Vuruzavuvudar_BUF_3_4) Already Exists"));
}

TEST_F(Edits, CompleteFanoutAndSubsetForms) {
  build(4);
  hashref_out in, out;
  captured([&] {
    ASSERT_EQ(insert_multiple(g("top/u0/Y"), {g("top/u1/A"), g("top/u3/A")}, in, out), 0);
  });
  EXPECT_EQ(nm(out), "top/Vuruzavuvudar_BUF_MULTF_0/Y");
  EXPECT_EQ(list_of(out), (std::set<std::string>{"top/u1/A", "top/u3/A"}));
  EXPECT_EQ(list_of(g("top/u1/A")), (std::set<std::string>{"top/Vuruzavuvudar_BUF_MULTF_0/Y", "top/u3/A"}));
  EXPECT_EQ(list_of(g("top/u0/Y")), (std::set<std::string>{"top/u2/A", "top/u4/A", "top/Vuruzavuvudar_BUF_MULTF_0/A"}));
  expect_all_pairs();
  // All loads given: the complete-fanout form, with its name.
  captured([&] {
    ASSERT_EQ(insert_multiple(g("top/u0/Y"), d0().gatepins[g("top/u0/Y")].cons.items, in, out), 0);
  });
  EXPECT_EQ(nm(out), "top/Vuruzavuvudar_BUF_ALLF_0/Y");
  EXPECT_EQ(list_of(g("top/u0/Y")), (std::set<std::string>{"top/Vuruzavuvudar_BUF_ALLF_0/A"}));
  EXPECT_EQ(list_of(out).size(), 3u);
  expect_all_pairs();
}

TEST_F(Edits, RemovalRestoresTheNetAndLeavesNoStaleRecords) {
  build(2);
  const std::string before = snapshot(true);
  hashref_out in, out;
  captured([&] {
    insert_buffer_at_component_input_or_module_IO_gatepin(g("top/u1/A").bucket, g("top/u1/A").slot, "BUF", in.bucket,
                                                          in.slot, out.bucket, out.slot, 0);
  });
  const hashref bc = c("top/Vuruzavuvudar_BUF_0");
  captured([&] { ASSERT_EQ(remove_buffer_component(bc.bucket, bc.slot, 0), 0); });
  EXPECT_EQ(list_of(g("top/u0/Y")), (std::set<std::string>{"top/u1/A", "top/u2/A"}));
  EXPECT_EQ(list_of(g("top/u1/A")), (std::set<std::string>{"top/u0/Y", "top/u2/A"}));
  EXPECT_FALSE(d0().components.valid(bc));
  EXPECT_FALSE(d0().gatepins.valid(in));
  const ModuleRec& m = d0().modules[d0().topmodule];
  for (hashref r : m.components) EXPECT_TRUE(d0().components.valid(r));
  for (hashref r : m.gatepins) EXPECT_TRUE(d0().gatepins.valid(r));
  expect_all_pairs();
  // Only the counters that never give numbers back differ.
  std::string after = snapshot(true);
  EXPECT_EQ(before.substr(0, before.rfind("counts")), after.substr(0, after.rfind("counts")));
}

TEST_F(Edits, RemovalOfABufferBetweenTwoSpecialNetsMergesThem) {
  build(0, false);
  std::vector<std::string> a{"top/u0/Y"}, z;
  for (int i = 0; i < 130; ++i) {
    b_.component("top", "a" + std::to_string(i), "BUF");
    b_.component("top", "b" + std::to_string(i), "BUF");
    a.push_back("top/a" + std::to_string(i) + "/A");
    z.push_back("top/b" + std::to_string(i) + "/A");
  }
  b_.component("top", "buf", "BUF");
  a.push_back("top/buf/A");
  z.push_back("top/buf/Y");
  b_.wire("top", "sa", a);
  b_.wire("top", "sz", z);
  ASSERT_EQ(d0().specialnets.count(), 2u);
  captured([&] { ASSERT_EQ(remove_buffer_component(c("top/buf").bucket, c("top/buf").slot, 0), 0); });
  ASSERT_EQ(d0().specialnets.count(), 1u);
  const hashref net = d0().gatepins[g("top/u0/Y")].specialnet;
  EXPECT_EQ(d0().specialnets[net].gatepins.size(), 261u);
  EXPECT_EQ(d0().gatepins[g("top/b7/A")].specialnet, net);
  expect_all_pairs();
}

TEST_F(Edits, SubsetOfASpecialNetSplitsOrDissolvesIt) {
  for (size_t members : {300u, 200u}) {
    SCOPED_TRACE(members);
    build(members - 1, false);
    hashref net = d0().gatepins[g("top/u0/Y")].specialnet;
    ASSERT_FALSE(net.none());
    std::vector<hashref> loads;
    for (size_t i = 1; i <= 130; ++i) loads.push_back(g("top/u" + std::to_string(i) + "/A"));
    hashref_out in, out;
    captured([&] { ASSERT_EQ(insert_multiple(g("top/u0/Y"), loads, in, out), 0); });
    const hashref split = d0().gatepins[out].specialnet;
    ASSERT_FALSE(split.none());
    EXPECT_EQ(d0().specialnets.name(split), "top/Vuruzavuvudar_SPNET_0");
    EXPECT_EQ(d0().specialnets[split].gatepins.size(), 131u);
    if (members == 300) {
      EXPECT_EQ(d0().specialnets[net].gatepins.size(), 171u);  // 170 members and In
      EXPECT_EQ(d0().gatepins[in].specialnet, net);
    } else {
      EXPECT_FALSE(d0().specialnets.valid(net));
      EXPECT_EQ(d0().gatepins[g("top/u0/Y")].cons.size(), 70u);  // 69 members and In
    }
    expect_all_pairs();
    b_ = NetlistBuilder();
  }
}

TEST_F(Edits, DisconnectAndConnect) {
  build(127, false);
  hashref net = d0().gatepins[g("top/u0/Y")].specialnet;
  ASSERT_FALSE(net.none());
  uniquehashindiceslist comps, pins;
  captured([&] {
    ASSERT_EQ(disconnect_gatepin_from_driver_gatepin(g("top/u5/A").bucket, g("top/u5/A").slot, &comps, &pins, 0), 0);
  });
  EXPECT_FALSE(d0().specialnets.valid(net)) << "127 members are an ordinary net";
  EXPECT_EQ(d0().gatepins[g("top/u0/Y")].cons.size(), 126u);
  EXPECT_TRUE(d0().gatepins[g("top/u5/A")].cons.empty());
  EXPECT_EQ(comps.count, 2);
  expect_all_pairs();

  // Three destinations (one of them u5, now free) to the driver of z: one ordinary net of five.
  for (int i = 0; i < 130; ++i) b_.component("top", "v" + std::to_string(i), "BUF");
  auto v = [&](int i) { return g("top/v" + std::to_string(i) + "/A"); };
  captured([&] {
    ASSERT_EQ(connect_gatepins(g("top/drv/Y").bucket, g("top/drv/Y").slot, {g("top/u5/A"), v(0), v(1)}, nullptr,
                               nullptr, 0),
              0);
  });
  EXPECT_EQ(list_of(v(0)), (std::set<std::string>{"top/drv/Y", "top/u5/A", "top/v1/A", "top/z"}));
  expect_all_pairs();
  std::vector<hashref> more, many;
  for (int i = 2; i < 28; ++i) more.push_back(v(i));
  for (int i = 28; i < 128; ++i) many.push_back(v(i));
  captured([&] { ASSERT_EQ(connect_gatepins(g("top/drv/Y").bucket, g("top/drv/Y").slot, more, nullptr, nullptr, 0), 0); });
  ASSERT_EQ(d0().gatepins[g("top/drv/Y")].cons.size(), 30u);
  // 100 more to a source of 30 connections: a special net named after the source.
  captured([&] { ASSERT_EQ(connect_gatepins(g("top/drv/Y").bucket, g("top/drv/Y").slot, many, nullptr, nullptr, 0), 0); });
  const hashref sn = d0().gatepins[g("top/drv/Y")].specialnet;
  ASSERT_FALSE(sn.none());
  EXPECT_EQ(d0().specialnets.name(sn), "Vuruzavuvudar_SPNET_/top/drv/Y");
  EXPECT_EQ(d0().specialnets[sn].gatepins.size(), 131u);
  hashref drv;
  EXPECT_EQ(gatepin_driver(v(100), drv, 0), 0);
  EXPECT_EQ(drv, g("top/drv/Y"));
  expect_all_pairs();
}

TEST_F(Edits, RefusedEditsChangeNothing) {
  build(3);
  const std::string before = snapshot();
  struct Case {
    const char* what;
    std::function<int()> edit;
    const char* message;
  };
  hashref_out in, out, x;
  const std::vector<Case> cases = {
      {"connect to an output", [&] { return connect_gatepins(g("top/drv/Y").bucket, g("top/drv/Y").slot, {g("top/u1/A"), g("top/u2/Y")}, nullptr, nullptr, 0); },
       "ERROR: destination gatepin top/u2/Y, is not an input gatepin nor an output module port, aborting connect_gatepins"},
      {"connect from an input", [&] { return connect_gatepins(g("top/u1/A").bucket, g("top/u1/A").slot, {g("top/u2/A")}, nullptr, nullptr, 0); },
       "ERROR: source gatepin top/u1/A, is not an output pin"},
      {"buffer an undriven load", [&] { return insert_buffer_at_component_input_or_module_IO_gatepin(g("top/drv/A").bucket, g("top/drv/A").slot, "BUF", in.bucket, in.slot, out.bucket, out.slot, 0); },
       "ERROR: Cannot obtain hierarchical gatepin predecessor for gatepin top/drv/A!"},
      {"subset with a stranger", [&] { return insert_multiple(g("top/u0/Y"), {g("top/u1/A"), g("top/nd/A")}, in, out); },
       "ERROR: Connection between gatepins top/u0/Y and top/nd/A does not exist!"},
      {"unknown buffer cell", [&] { return insert_buffer_at_gatepin(g("top/u0/Y").bucket, g("top/u0/Y").slot, "NOPE", in.bucket, in.slot, out.bucket, out.slot, 0); },
       "ERROR: Cell type specified does not exist!"},
      {"new component beside an existing name", [&] { return insert_new_component("u1", c("top/u1").bucket == 0 ? 0 : d0().components[c("top/u1")].libcell.bucket, d0().components[c("top/u1")].libcell.slot, {g("top/u0/Y")}, {}, x.bucket, x.slot, 0); },
       "ERROR: Failed to insert new component top/u1"},
      {"new component with a bad load", [&] { return insert_new_component("n1", d0().components[c("top/u1")].libcell.bucket, d0().components[c("top/u1")].libcell.slot, {g("top/u0/Y")}, {{g("top/u2/A"), g("top/u3/Y")}}, x.bucket, x.slot, 0); },
       "ERROR: destination gatepin top/u3/Y"},
      {"new component without drivers", [&] { return insert_new_component("n2", d0().components[c("top/u1")].libcell.bucket, d0().components[c("top/u1")].libcell.slot, {}, {}, x.bucket, x.slot, 0); },
       "ERROR: predecessors list is NULL"},
      {"replicate an undriven component", [&] { return replicate_component(c("top/drv").bucket, c("top/drv").slot, {}, "", x.bucket, x.slot, 0); },
       "ERROR: Predecessor not found for pin top/drv/A"},
      {"swap with an undriven input", [&] { return swap_component_pins_predecessors(g("top/nu/A").bucket, g("top/nu/A").slot, g("top/nu/B").bucket, g("top/nu/B").slot, 0); },
       "ERROR: Cannot obtain hierarchical gatepin predecessor for gatepin top/nu/B!"},
      {"swap across components", [&] { return swap_component_pins_predecessors(g("top/nd/A").bucket, g("top/nd/A").slot, g("top/u1/A").bucket, g("top/u1/A").slot, 0); },
       "ERROR: Gatepins top/nd/A and top/u1/A do not belong to the same component, gatepin1 belongs to component top/nd and gatepin2 to component top/u1"},
      {"remove a buffer fed by no driver", [&] { return remove_buffer_component(c("top/fl").bucket, c("top/fl").slot, 0); },
       "ERROR: Could Gatepin top/fl/A Predecessor."},
      {"resize to another function", [&] { return set_component_libcell_type(c("top/u1").bucket, c("top/u1").slot, d0().components[c("top/nd")].libcell.bucket, d0().components[c("top/nd")].libcell.slot, 0, 0); },
       "ERROR: new cell is not identical with the component"},
      {"resize with method 4", [&] { return set_component_libcell_type(c("top/u1").bucket, c("top/u1").slot, d0().components[c("top/u1")].libcell.bucket, d0().components[c("top/u1")].libcell.slot, 4, 0); },
       "ERROR: Invalid overlaps handle mode"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int r = 0;
    const std::string log = captured([&] { r = k.edit(); });
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(contains(log, k.message)) << log;
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(Edits, SwapExchangesDriversAndSameDriverIsKept) {
  build(2);
  captured([&] {
    ASSERT_EQ(swap_component_pins_predecessors(g("top/nd/A").bucket, g("top/nd/A").slot, g("top/nd/B").bucket,
                                               g("top/nd/B").slot, 0),
              0);
  });
  EXPECT_EQ(list_of(g("top/nd/A")), (std::set<std::string>{"top/q/Y"}));
  EXPECT_EQ(list_of(g("top/nd/B")), (std::set<std::string>{"top/p/Y", "top/nu/A"}));
  expect_all_pairs();
  // Both inputs on one net: they stay there.
  captured([&] {
    connect_gatepins(g("top/p/Y").bucket, g("top/p/Y").slot, {g("top/nd/A")}, nullptr, nullptr, 0);
    ASSERT_EQ(swap_component_pins_predecessors(g("top/nd/A").bucket, g("top/nd/A").slot, g("top/nd/B").bucket,
                                               g("top/nd/B").slot, 0),
              0);
  });
  EXPECT_EQ(list_of(g("top/nd/A")), (std::set<std::string>{"top/p/Y", "top/nd/B", "top/nu/A"}));
  EXPECT_EQ(list_of(g("top/nd/B")), (std::set<std::string>{"top/p/Y", "top/nd/A", "top/nu/A"}));
  expect_all_pairs();
}

TEST_F(Edits, NewComponentIsWiredAndReplicasAreNumbered) {
  build(3);
  const hashref nand = d0().components[c("top/nd")].libcell;
  hashref_out x;
  captured([&] {
    ASSERT_EQ(insert_new_component("n1", nand.bucket, nand.slot, {g("top/p/Y"), g("top/q/Y")}, {{g("top/u1/A")}},
                                   x.bucket, x.slot, 0),
              0);
  });
  EXPECT_EQ(d0().components.name(x), "top/n1");
  EXPECT_EQ(list_of(g("top/n1/Y")), (std::set<std::string>{"top/u1/A"}));
  EXPECT_EQ(list_of(g("top/n1/A")), (std::set<std::string>{"top/p/Y", "top/nd/A", "top/nu/A"}));
  EXPECT_EQ(list_of(g("top/u0/Y")), (std::set<std::string>{"top/u2/A", "top/u3/A"}));
  EXPECT_EQ(d0().gatepins[g("top/n1/B")].kind, GATEPIN_COMPONENT);
  expect_all_pairs();
  for (const char* expected : {"top/Vuruzavuvudar_REPLICA_0", "top/Vuruzavuvudar_REPLICA_1"}) {
    captured([&] { ASSERT_EQ(replicate_component(c("top/nd").bucket, c("top/nd").slot, {}, "", x.bucket, x.slot, 0), 0); });
    EXPECT_EQ(d0().components.name(x), expected);
  }
}

TEST_F(Edits, EditsDropTheCachedSuccessorsOfTheirNets) {
  build(2);
  const gatepinflatconns_record* succ = nullptr;
  get_gatepin_successors(g("top/u0/Y").bucket, g("top/u0/Y").slot, succ, 0);
  ASSERT_NE(succ, nullptr);
  ASSERT_EQ(succ->gatepins.size(), 2u);
  const gatepinflatconns_record* pred = nullptr;
  get_gatepin_predecessors(g("top/u2/A").bucket, g("top/u2/A").slot, pred, 0);
  ASSERT_NE(pred, nullptr);
  hashref_out in, out;
  captured([&] {
    insert_buffer_at_gatepin(g("top/u0/Y").bucket, g("top/u0/Y").slot, "BUF", in.bucket, in.slot, out.bucket,
                             out.slot, 0);
  });
  // Fresh answers: u0 feeds the buffer only; u2 is fed by the buffer.
  succ = nullptr;
  get_gatepin_successors(g("top/u0/Y").bucket, g("top/u0/Y").slot, succ, 0);
  ASSERT_NE(succ, nullptr);
  ASSERT_EQ(succ->gatepins.size(), 1u);
  EXPECT_EQ(d0().components.name(succ->gatepins[0]), "top/Vuruzavuvudar_BUF_ALLF_0");
  pred = nullptr;
  get_gatepin_predecessors(g("top/u2/A").bucket, g("top/u2/A").slot, pred, 0);
  ASSERT_NE(pred, nullptr);
  EXPECT_EQ(d0().components.name(pred->gatepins[0]), "top/Vuruzavuvudar_BUF_ALLF_0");
}

// Each edit drops the kept lists that it makes stale, their resolved gatepins included: with
// every list kept before it, each list kept after it is what a fresh walk gives, and so is
// every list of a fill made afresh after it.
TEST_F(Edits, KeptListsStayFreshAcrossEdits) {
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"buffer at a driver",
       [&] {
         hashref_out in, out;
         insert_buffer_at_gatepin(g("top/u0/Y").bucket, g("top/u0/Y").slot, "BUF", in.bucket, in.slot, out.bucket,
                                  out.slot, 0);
       }},
      {"buffer at a load",
       [&] {
         hashref_out in, out;
         insert_buffer_at_component_input_or_module_IO_gatepin(g("top/u1/A").bucket, g("top/u1/A").slot, "BUF",
                                                               in.bucket, in.slot, out.bucket, out.slot, 0);
       }},
      {"buffer inserted and removed",
       [&] {
         hashref_out in, out;
         insert_buffer_at_component_input_or_module_IO_gatepin(g("top/u1/A").bucket, g("top/u1/A").slot, "BUF",
                                                               in.bucket, in.slot, out.bucket, out.slot, 0);
         const hashref bc = c("top/Vuruzavuvudar_BUF_0");
         remove_buffer_component(bc.bucket, bc.slot, 0);
       }},
      {"swapped drivers",
       [&] {
         swap_component_pins_predecessors(g("top/nd/A").bucket, g("top/nd/A").slot, g("top/nd/B").bucket,
                                          g("top/nd/B").slot, 0);
       }},
      {"disconnected and connected",
       [&] {
         uniquehashindiceslist comps, pins;
         disconnect_gatepin_from_driver_gatepin(g("top/u2/A").bucket, g("top/u2/A").slot, &comps, &pins, 0);
         connect_gatepins(g("top/p/Y").bucket, g("top/p/Y").slot, {g("top/u2/A")}, nullptr, nullptr, 0);
       }},
  };
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    build(3);
    fill_gatepin_flatconns(0);
    step_lists(0);
    ASSERT_GT(expect_kept_lists_fresh(0), 10u);
    captured(edit);
    EXPECT_GT(expect_kept_lists_fresh(0), 0u);
    // A fill after the edit reads records that the edit erased or added: it still gives the walks' lists.
    StepLists walked, filled;
    EXPECT_GT(compare_fill_with_walks(0, walked, filled), 0u);
    EXPECT_TRUE(filled == walked);
    b_ = NetlistBuilder();
  }
}

// A batch of insertions drops the cached lists once, at its end: the netlist and every list
// kept or walked afterwards are those of the same insertions made one at a time, whether the
// driver's net is ordinary or special, and a batch opened inside it waits for the outer one.
TEST_F(Edits, BatchedInsertionsLeaveWhatSingleOnesLeave) {
  struct Case {
    const char* what;
    size_t loads, grouped;
  };
  const Case cases[] = {{"ordinary net", 40, 40}, {"special net that stays", 150, 20}, {"special net dissolved", 150, 60}};
  // Groups of ten loads of u0, then the buffers' inputs in pairs, as a repair's levels do.
  auto insert_levels = [&](size_t grouped) {
    std::vector<hashref> inputs;
    for (size_t first = 1; first + 9 <= grouped; first += 10) {
      std::vector<hashref> group;
      for (size_t i = first; i < first + 10; ++i) group.push_back(g("top/u" + std::to_string(i) + "/A"));
      hashref_out in, out;
      ASSERT_EQ(insert_multiple(g("top/u0/Y"), group, in, out), 0);
      inputs.push_back(in);
    }
    for (size_t i = 0; i + 1 < inputs.size(); i += 2) {
      hashref_out in, out;
      ASSERT_EQ(insert_multiple(g("top/u0/Y"), {inputs[i], inputs[i + 1]}, in, out), 0);
    }
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string netlist[2];
    StepLists lists[2];
    for (bool batched : {false, true}) {
      b_ = NetlistBuilder();
      build(k.loads);
      fill_gatepin_flatconns(0);
      step_lists(0);
      captured([&] {
        if (!batched) return insert_levels(k.grouped);
        BufferInsertBatch batch(0);
        {
          BufferInsertBatch inner(0);
          insert_levels(k.grouped);
        }
        // The inner batch's end refreshes nothing: the driver's kept list is still the old one.
        EXPECT_NE(d0().gatepins[g("top/u0/Y")].flatconns[1], nullptr);
      });
      EXPECT_GT(expect_kept_lists_fresh(0), 10u);
      expect_all_pairs();
      netlist[batched] = snapshot();
      lists[batched] = step_lists(0);
    }
    EXPECT_EQ(netlist[1], netlist[0]);
    EXPECT_TRUE(lists[1] == lists[0]);
  }
}

TEST(CellPool, SortsByCostWithTolerance) {
  std::vector<cellpool_record> pool;
  const double costs[] = {5, 3, 9, 1, 3.000001, 7, 2, 8, 0, 6};
  for (double c : costs) pool.push_back({hashref{1, int(pool.size())}, c, 0});
  EXPECT_EQ(quicksort_cellpool_components_iterative(0, int(pool.size()) - 1, pool.size(), pool), 1);
  for (size_t i = 1; i < pool.size(); ++i) EXPECT_LE(pool[i - 1].cost, pool[i].cost + 1e-5);
}

}  // namespace

namespace {

// sub (ports a in, y out; s1 between them) inside top; top/d drives sub/a, sub/y feeds top/l.
class HierarchyEdits : public ::testing::Test {
 protected:
  void TearDown() override { clear_plmodules(0); }
  void SetUp() override {
    d0().bufferatcomponentinputormoduleIOcomponentnum = 0;
    b_.cell("BUF", {{"A", LIBPIN_INPUT}, {"Y", LIBPIN_OUTPUT}});
    b_.module("top");
    b_.module("sub", "top");
    b_.port("sub", "a", PORT_INPUT);
    b_.port("sub", "y", PORT_OUTPUT);
    b_.component("sub", "s1", "BUF");
    b_.component("top", "d", "BUF");
    b_.component("top", "l", "BUF");
    b_.component("top", "e", "BUF");
    b_.wire("sub", "wa", {"sub/a", "sub/s1/A"});
    b_.wire("sub", "wy", {"sub/s1/Y", "sub/y"});
    b_.wire("top", "n1", {"top/d/Y", "sub/a"});
    b_.wire("top", "n2", {"sub/y", "top/l/A"});
    b_.finish();
    init_plmodules(0, modulenum(0));
    create_plmodules(0);
  }
  NetlistBuilder b_;
};

TEST_F(HierarchyEdits, DriversAcrossModulePorts) {
  struct Case {
    const char* load;
    const char* driver;  // empty: none
  };
  for (const Case& k : {Case{"sub/s1/A", "sub/a"}, Case{"top/l/A", "sub/y"}, Case{"sub/y", "sub/s1/Y"},
                        Case{"top/e/A", ""}}) {
    SCOPED_TRACE(k.load);
    hashref drv;
    const int r = gatepin_driver(b_.g(k.load), drv, 0);
    if (*k.driver) {
      ASSERT_EQ(r, 0);
      EXPECT_EQ(nm(drv), k.driver);
    } else {
      EXPECT_EQ(r, -1);
    }
  }
  // A load fed through the child's output port is buffered in its own module.
  hashref_out in, out;
  captured([&] {
    ASSERT_EQ(insert_buffer_at_component_input_or_module_IO_gatepin(b_.g("top/l/A").bucket, b_.g("top/l/A").slot,
                                                                    "BUF", in.bucket, in.slot, out.bucket, out.slot,
                                                                    0),
              0);
  });
  EXPECT_EQ(nm(in), "top/Vuruzavuvudar_BUF_0/A");
  EXPECT_EQ(list_of(b_.g("sub/y")), (std::set<std::string>{"sub/s1/Y", "top/Vuruzavuvudar_BUF_0/A"}));
  hashref drv;
  ASSERT_EQ(gatepin_driver(b_.g("top/l/A"), drv, 0), 0);
  EXPECT_EQ(nm(drv), "top/Vuruzavuvudar_BUF_0/Y");
  expect_all_pairs();
  const hashref bc = b_.c("top/Vuruzavuvudar_BUF_0");
  captured([&] { ASSERT_EQ(remove_buffer_component(bc.bucket, bc.slot, 0), 0); });
  EXPECT_EQ(list_of(b_.g("sub/y")), (std::set<std::string>{"sub/s1/Y", "top/l/A"}));
  EXPECT_EQ(list_of(b_.g("top/l/A")), (std::set<std::string>{"sub/y"}));
  expect_all_pairs();
}

}  // namespace
