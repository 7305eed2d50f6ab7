#include "netlist/tables/module_table.h"

#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/parse_tables.h"
#include "netlist_test_util.h"

using ModuleTable = NetlistDb;

// A module with the header ports given, declared in order as (name, bus, msb, lsb, type).
struct PortDecl {
  const char* name;
  int bus, msb, lsb, type;
};
static hashref module_with_ports(const char* name, std::vector<PortDecl> ports) {
  hashref m;
  insert_module(0, name, m);
  orderedmoduleports.clear();
  for (const auto& p : ports) orderedmoduleports.push_back(p.name);
  init_orderedmoduleportshash(orderedmoduleports.size());
  EXPECT_EQ(store_orderedmoduleports(), 0);
  for (const auto& p : ports) {
    int pos;
    insert_module_moduleport(p.name, m, p.bus, p.msb, p.lsb, p.type, pos, 0);
    store_orderedmoduleporthash_moduleportindex(p.name, uint64_t(pos));
  }
  auto table = std::make_unique<PortTable>();
  std::swap(*table, orderedmoduleportshash);
  design[0].modules[m].porttable = std::move(table);
  return m;
}

TEST_F(ModuleTable, BusPortsExpandIntoBitsInDeclarationOrder) {
  init_modules(0, 8);
  const hashref m = module_with_ports(
      "alu", {{"p", 1, 7, 0, 1}, {"q", 1, 0, 3, 2}, {"r", 1, 2, 5, 4}, {"a1", 0, 0, 0, 1}, {"n", 1, 1, -2, 1}});
  const auto& ports = design[0].modules[m].ports;
  std::vector<std::string> names;
  for (const auto& e : ports) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"p|7", "p|6", "p|5", "p|4", "p|3", "p|2", "p|1", "p|0", "q|0", "q|1",
                                             "q|2", "q|3", "r|2", "r|3", "r|4", "r|5", "a1", "n|1", "n|0", "n|-1",
                                             "n|-2"}));
  EXPECT_EQ(ports[8].direction, PORT_OUTPUT);
  EXPECT_EQ(ports[12].direction, PORT_INOUT);
  EXPECT_EQ(ports[9].order, 1);

  struct Case {
    const char* name;
    long result;
    uint64_t index;
    int first, last;
  } cases[] = {{"p", 8, 0, 7, 0}, {"q", 4, 8, 0, 3}, {"r", 4, 12, 2, 5}, {"a1", 1, 16, 0, 0}, {"n", 4, 17, 1, -2}};
  for (const auto& c : cases) {
    uint64_t index = 99;
    int first = 9, last = 9;
    EXPECT_EQ(moduleport_find(m, 0, c.name, index, first, last), c.result) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
  }
  uint64_t index;
  int first, last;
  std::string out = captured([&] { EXPECT_EQ(moduleport_find(m, 0, "a", index, first, last), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Unable to find Module Port a!"));
  out = captured([&] { EXPECT_EQ(moduleport_find(m, 0, "", index, first, last), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Searching for Empty Port"));
  EXPECT_EQ(find_module_moduleport(0, m, "q|2"), 0);
  EXPECT_EQ(find_module_moduleport(0, m, "q"), -1);
}

TEST_F(ModuleTable, PortByNumberAndTypeReplacement) {
  init_modules(0, 8);
  const hashref m = module_with_ports("m", {{"a1", 0, 0, 0, 1}, {"d", 1, 3, 0, 1}});
  uint64_t index;
  int first, last;
  std::string name;
  EXPECT_EQ(moduleport_bynumber(m, 0, 0, index, first, last, name), 1);
  EXPECT_EQ(name, "a1");
  EXPECT_EQ(moduleport_bynumber(m, 0, 1, index, first, last, name), 4);
  EXPECT_EQ(name, "d");
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(moduleport_bynumber(m, 0, 7, index, first, last, name), -1);

  std::string out = captured([&] { EXPECT_EQ(moduleport_replace_porttype(m, 0, "d", PORT_OUTPUT), 4); });
  EXPECT_EQ(out, "ERROR: Inconsistent Port Types for Port d, Module m!\n");
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(design[0].modules[m].ports[i].direction, PORT_OUTPUT);
  out = captured([&] { EXPECT_EQ(moduleport_replace_porttype(m, 0, "a1", PORT_OUTPUT), 1); });
  EXPECT_EQ(out, "");

  hashref none{1, 40};
  out = captured([&] { EXPECT_EQ(moduleport_bynumber(none, 0, 0, index, first, last, name), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Module 1(40) does not Exist!"));
}

TEST_F(ModuleTable, ListsSubmodulesAndTotals) {
  init_modules(0, 8);
  init_componenthash(0, 8);
  hashref top, mid, leaf1, leaf2;
  insert_module(0, "top", top);
  insert_module(0, "mid", mid);
  insert_module(0, "leaf1", leaf1);
  insert_module(0, "leaf2", leaf2);
  hashref dup;
  EXPECT_EQ(insert_module(0, "mid", dup), -1);
  EXPECT_EQ(dup, mid);
  insert_submodule_to_module(0, "top", mid);
  std::string out = captured([&] { insert_submodule_to_module(0, "top", mid); });
  EXPECT_TRUE(contains(out, "ERROR: Submodule mid already exists within Module top."));
  EXPECT_EQ(design[0].modules[top].submodules.size(), 1u);
  insert_submodule_to_module(0, "mid", leaf1);
  insert_submodule_to_module(0, "mid", leaf2);
  for (hashref l : {leaf1, leaf2}) {
    design[0].modules[l].owncomponents = design[0].modules[l].totalcomponents = 2;
    design[0].modules[l].owngatepins = design[0].modules[l].totalgatepins = 6;
  }
  design[0].modules[top].owncomponents = design[0].modules[top].totalcomponents = 1;
  extract_total_module_component_gatepin_counts(0);
  EXPECT_EQ(design[0].modules[top].totalcomponents, 5u);
  EXPECT_EQ(design[0].modules[top].totalgatepins, 12u);
  EXPECT_EQ(design[0].modules[leaf1].totalcomponents, 2u);

  hashref c;
  insert_component(0, "leaf1/u1", hashref{}, c);
  EXPECT_EQ(insert_component_to_module(0, "leaf1", c), 0);
  EXPECT_EQ(design[0].components[c].module, leaf1);
  out = captured([&] { EXPECT_EQ(insert_component_to_module(0, "nomod", c), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Unable to find Module nomod!"));
}

TEST_F(ModuleTable, CyclicInstantiationDoesNotHang) {
  init_modules(0, 4);
  hashref a, b;
  insert_module(0, "a", a);
  insert_module(0, "b", b);
  insert_submodule_to_module(0, "a", b);
  insert_submodule_to_module(0, "b", a);
  design[0].modules[a].owncomponents = 1;
  extract_total_module_component_gatepin_counts(0);
  SUCCEED();
}

using OrderedPorts = NetlistDb;

TEST_F(OrderedPorts, DuplicateAndFullBucketStopTheStore) {
  orderedmoduleports = {"a", "b", "a", "c"};
  init_orderedmoduleportshash(orderedmoduleports.size());
  std::string out = captured([] { EXPECT_EQ(store_orderedmoduleports(), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Module Port a already exists."));
  hashref r;
  EXPECT_FALSE(orderedmoduleportshash.find("c", r));
  EXPECT_EQ(get_orderedmoduleport_index("b"), 1);

  // 51 names in one bucket of a one-bucket table: the 51st fails the store.
  orderedmoduleports.clear();
  for (int i = 0; i < 51; ++i) orderedmoduleports.push_back("p" + std::to_string(i));
  init_orderedmoduleportshash(1);
  out = captured([] { EXPECT_EQ(store_orderedmoduleports(), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Unable to allocate hash memory space at depth 50."));
  EXPECT_FALSE(orderedmoduleportshash.find("p50", r));
  EXPECT_TRUE(orderedmoduleportshash.find("p49", r));
}

TEST_F(NetlistDb, ModuleParseDataHoldsACountForAnySlot) {
  init_modules(0, 1);  // one bucket: every module shares it
  init_moduleparsedata(1);
  std::vector<hashref> mods;
  for (int i = 0; i < 60; ++i) {
    hashref m;
    ASSERT_EQ(insert_module(0, "m" + std::to_string(i), m), 0);
    mods.push_back(m);
    moduleparsedata.set(m, uint64_t(i) * 10);
  }
  EXPECT_EQ(mods.back().slot, 59);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(moduleparsedata.get(mods[size_t(i)]), uint64_t(i) * 10);
  std::string out = captured([] { dump_moduleparsedata(0); });
  EXPECT_TRUE(contains(out, "Module: m55\nNumber of Wires: 550\n"));
}

TEST_F(NetlistDb, ScanPinNames) {
  std::string out = captured([] { dump_scanpinnames(); });
  EXPECT_TRUE(contains(out, "ERROR: Scan Pin Names are Empty!"));
  init_scanpinnames(2);
  scanpinnames[0] = "SE";
  scanpinnames[1] = "SI";
  out = captured([] { dump_scanpinnames(); });
  EXPECT_TRUE(contains(out, "Scan Pin Names: SE, SI.\n"));
  init_scanpinnames(0);
  out = captured([] { dump_scanpinnames(); });
  EXPECT_TRUE(contains(out, "Scan Pin Names: "));
}
