// The whole-table listings on small hand-built netlists.
#include "netlist/tables/netlist_listings.h"

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/module_table.h"
#include "netlist_test_util.h"

namespace {

class NetlistListings : public NetlistDb {
 protected:
  void SetUp() override {
    NetlistDb::SetUp();
    library.clear();
    library.init_libhash(2);
    insert_libhash_component("INV", &inv_.bucket, &inv_.slot);
    insert_libhash_pin("A", inv_.bucket, inv_.slot);
    insert_libhash_pin("ZN", inv_.bucket, inv_.slot);
    libcell_record* c = get_libcell(inv_.bucket, inv_.slot);
    c->width = 0.5;
    c->height = 2.0;
  }
  void TearDown() override {
    library.clear();
    NetlistDb::TearDown();
  }
  hashref gatepin(const std::string& name) {
    hashref g;
    insert_gatepin(0, name, g, 1);
    return g;
  }
  hashref_out inv_;
};

TEST_F(NetlistListings, ComponentOrientationsAndIoStandIns) {
  init_componenthash(0, 3);
  hashref a, b, io;
  insert_component(0, "top/a", inv_, a);
  insert_component(0, "top/b", inv_, b);
  insert_component(0, "top/io", hashref{}, io);
  design[0].components[a].orientation = 4;
  design[0].components[a].x = 1.5;
  design[0].components[b].orientation = 9;  // no such orientation: no line
  globalcrossreferencing = 0;
  const std::string out = captured([] { dump_componenthash(0); });
  EXPECT_TRUE(contains(out, "Component: top/a\nLibrary Cell Type: INV\nComponent Orientation: W\n"
                            "Width = 0.500um, Height = 2.000um, Area = 1.000um^2, Layout Location: (1.500, 0.000)\n"));
  EXPECT_TRUE(contains(out, "Component: top/b\nLibrary Cell Type: INV\nWidth = 0.500um"));
  EXPECT_TRUE(contains(out, "Component: top/io\nComponent is IO Pin\nComponent Orientation: N\n"));
  EXPECT_EQ(out.rfind("Dumping DEF Rows:", 0), std::string::npos);  // a divider comes first
  EXPECT_TRUE(contains(out, "Dumping DEF Rows:\n--------------------------------------\nDumping Components:\n"));
}

TEST_F(NetlistListings, GatepinConnectionsDelaysAndNets) {
  init_modules(0, 2);
  hashref top, sub;
  insert_module(0, "top", top);
  insert_module(0, "sub", sub);
  init_gatepinhash(0, 4);
  const hashref lonely = gatepin("top/lonely");
  const hashref p = gatepin("top/u1/ZN");
  const hashref q = gatepin("sub/x");
  const hashref r = gatepin("top/u2/A");
  insert_gatepin_con(0, p, r);
  insert_gatepin_con(0, r, p);
  auto& extras = design[0].gatepins[r].extra();
  extras.delays = {{0.25, 0.5}};
  init_nets(0, 1);
  hashref net;
  design[0].nets.insert("top/n1", net);
  for (hashref g : {p, q}) {
    design[0].nets[net].gatepins.push_back(g);
    design[0].gatepins[g].net = net;
  }
  globalcrossreferencing = 0;
  const std::string out = captured([] { dump_gatepinhash(0); });
  EXPECT_TRUE(contains(out, "Gate Pin: top/lonely\nConnections: (0)\nNONE.\n"));
  EXPECT_TRUE(contains(out, "Gate Pin: top/u1/ZN\nConnections: (1)\ntop/u2/A (no delay info)\nNet Connection: top/n1\n"
                            "(Net) Connections (2):\ntop/u1/ZN\nsub/x\nComplete Net Gatepin Connections (2):\n"
                            "top/u1/ZN\nsub/x *\n"));
  EXPECT_TRUE(contains(out, "Gate Pin: top/u2/A\nConnections: (1)\ntop/u1/ZN (0.250, 0.500)\n"));
  // The single-gatepin report names each member's module and marks the other module's.
  const std::string one = captured([&] { print_gatepin_info(0, p, "typed", "shown"); });
  EXPECT_TRUE(contains(one, "Gate Pin: shown ("));
  EXPECT_TRUE(contains(one, "(Module top)\ntop/u2/A (no delay info)\nNet Connection: top/n1\n"));
  EXPECT_TRUE(contains(one, "Complete Net Gatepin Connections (2):\ntop/u1/ZN\n(Module top)\nsub/x\n(Module sub) *\n"));
  EXPECT_TRUE(contains(captured([&] { print_gatepin_info(0, lonely, "t", "s"); }), "Connections: (0)\n(Module top)\nNONE.\n"));
  // With the placeable modules built, a key "module/name" reads as a port of that module.
  init_plmodules(0, 2);
  create_plmodules(0);
  EXPECT_TRUE(contains(captured([&] { print_gatepin_info(0, lonely, "t", "s"); }),
                       "(Module top)\n(Module top, Gatepin Validated as a Moduleport)\nNONE.\n"));
  clear_plmodules(0);
}

TEST_F(NetlistListings, ModulesWithoutPortsAndTopLevelPins) {
  init_modules(0, 2);
  hashref top, empty;
  insert_module(0, "top", top);
  insert_module(0, "empty", empty);
  int position = 0;
  captured([&] {
    insert_module_moduleport("d", top, 1, 1, 0, 1, position, 0);
    insert_module_moduleport("q", top, 0, 0, 0, 2, position, 0);
  });
  auto& ports = design[0].modules[top].ports;
  ports[0].direction = ports[1].direction = PORT_INPUT;
  ports[2].direction = PORT_OUTPUT;
  for (size_t i = 0; i < ports.size(); ++i) ports[i].order = int64_t(i);
  design[0].topmodule = top;
  globalcrossreferencing = 0;
  std::string out = captured([] { dump_modulehash(0); });
  EXPECT_TRUE(contains(out, "Module: top\nModule Pins (3):\nd|1 (#0, INPUT), d|0 (#1, INPUT), q (#2, OUTPUT).\n"));
  EXPECT_TRUE(contains(out, "Module: empty\nModule Component Size: 0\nModule Connections Size: 0\n"));
  ASSERT_EQ(create_topmodulemoduleportshash(ports.size(), 0), 0);
  out = captured([] { dump_topmodulemoduleportshash(0); });
  EXPECT_TRUE(contains(out, "Top-Level Pin: top/q, Module Port Index: 2\nModule Port: q (#2), Type: OUTPUT\n"));
  EXPECT_TRUE(contains(out, "Top-Level Pin: top/d|0, Module Port Index: 1\nModule Port: d|0 (#1), Type: INPUT\n"));
}

TEST_F(NetlistListings, HashDepthStatistics) {
  // N buckets at depth 2, one record in slot 0 of every bucket 1..N.
  const uint64_t n = 3;
  init_gatepinhash(0, n);
  for (uint64_t b = 1; b <= n; ++b) {
    for (int i = 0;; ++i) {
      const std::string name = "g" + std::to_string(i);
      if (hashstring(name, n) != b) continue;
      hashref g;
      insert_gatepin(0, name, g, 1);
      break;
    }
  }
  const std::string out = captured([] { dump_dynamic_hashdepth_stats(0); });
  EXPECT_TRUE(contains(out, "INFO: Gatepin Hash Table: size = 3, maximum depth = 0, minimum depth = 0, average depth "
                            "= 1.33, # of empty entries: 5 of 8 total (62.50%)\n"));
  // A table that was never built, or holds no record, has no deepest or shallowest slot.
  EXPECT_TRUE(contains(out, "INFO: Nethash: size = 0, maximum depth = n/a, minimum depth = n/a, average depth = "
                            "0.00, # of empty entries: 0 of 0 total (0.00%)\n"));
  init_specialnets(0, 2);
  EXPECT_TRUE(contains(captured([] { dump_dynamic_hashdepth_stats(0); }),
                       "INFO: Specialnethash: size = 2, maximum depth = n/a, minimum depth = n/a, average depth = "
                       "1.50, empty entries: 6 of 6 total (100.00%)\n"));
}

}  // namespace
