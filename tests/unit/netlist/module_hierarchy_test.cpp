#include "netlist/tables/module_hierarchy.h"

#include "netlist/tables/module_table.h"
#include "netlist_test_util.h"

// top (instance u1 of M1, which holds instance u2 of M2); components in each.
class Hierarchy : public NetlistDb {
 protected:
  void SetUp() override {
    NetlistDb::SetUp();
    init_modules(0, 8);
    init_componenthash(0, 16);
    init_gatepinhash(0, 32);
    insert_module(0, "T", top);
    insert_module(0, "M1", m1);
    insert_module(0, "M2", m2);
    insert_submodule_to_module(0, "T", m1);
    insert_submodule_to_module(0, "M1", m2);
    design[0].modules[m1].instancename = "u1";
    design[0].modules[m2].instancename = "u2";
    auto set = [](hashref m, uint64_t c) { design[0].modules[m].owncomponents = design[0].modules[m].totalcomponents = c; };
    set(top, 1);
    set(m1, 2);
    set(m2, 3);
    extract_total_module_component_gatepin_counts(0);
  }
  hashref top, m1, m2;
};

TEST_F(Hierarchy, OwnerOfKeys) {
  hashref g, m;
  insert_gatepin(0, "M1/u1/A", g, 1);
  EXPECT_EQ(get_gatepin_module(0, g, m), 1);
  EXPECT_EQ(m, m1);
  int flat = 9;
  uint64_t cut = 0;
  EXPECT_EQ(get_gatepin_module_and_module_index_flattened_flag(0, g, flat, cut, m), 1);
  EXPECT_EQ(cut, 2u);
  EXPECT_EQ(flat, 0);

  hashref c;
  insert_component(0, "M2/a/b", hashref{}, c);
  EXPECT_EQ(get_component_module(0, c, flat, cut, m), 1);
  EXPECT_EQ(m, m2);
  EXPECT_EQ(flat, 1);  // the instance name holds "/": a flattened instance

  hashref orphan;
  insert_gatepin(0, "X/u/A", orphan, 1);
  std::string out = captured([&] { EXPECT_EQ(get_gatepin_module(0, orphan, m), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Could not determine the Module name for Gatepin X/u/A"));
}

TEST_F(Hierarchy, TopModuleHierarchicalNamesAndTheIndex) {
  std::string out = captured([] { EXPECT_EQ(derive_topmodule(0), 0); });
  EXPECT_TRUE(contains(out, "INFO: Top-level Verilog Module Detected as T (6 Components).\n"));
  EXPECT_EQ(design[0].topmodule, top);
  set_module_hierarchynames(0);
  set_topmodule_hierarchyname(0);
  EXPECT_EQ(design[0].modules[m1].hierarchyname, "T/u1");
  EXPECT_EQ(design[0].modules[m2].hierarchyname, "T/u1/u2");
  EXPECT_EQ(design[0].modules[top].hierarchyname, "T");

  uint64_t cut = 0;
  hashref m;
  EXPECT_EQ(get_component_module_by_hierarchyname(0, "u1/u2/inst", cut, m), 1);
  EXPECT_EQ(m, m2);
  EXPECT_EQ(cut, 5u);
  out = captured([&] {
    EXPECT_EQ(get_component_module_by_hierarchyname_using_hierarchymodulehash(0, "u1/u2/inst", cut, m), 0);
  });
  EXPECT_TRUE(contains(out, "ERROR: Hierarchy Module Hash is NOT available."));
  currentflowstep = 0;
  EXPECT_EQ(get_gatepin_module_by_hierarchyname_using_hierarchymodulehash("T/u1/u2/i/A", cut, m), 1);
  EXPECT_EQ(m, m2);
  create_hierarchymodulehash(modulenum(0), 0);
  EXPECT_EQ(get_component_module_by_hierarchyname_using_hierarchymodulehash(0, "u1/u2/inst", cut, m), 1);
  EXPECT_EQ(m, m2);
  EXPECT_EQ(get_component_module_by_hierarchyname_using_hierarchymodulehash(0, "inst", cut, m), 0);
  // Building a module table discards the index.
  init_modules(1, 4);
  EXPECT_FALSE(hierarchymodulehash.built());

  hashref c;
  insert_component(0, "M2/i7", hashref{}, c);
  std::string name;
  EXPECT_EQ(get_component_flat_module_hierarchy_name(c, name, 0), 1);
  EXPECT_EQ(name, "u1/u2/i7");
}

TEST_F(Hierarchy, TopModuleCandidates) {
  // The largest module instantiated elsewhere: error without a line end, nothing changed.
  design[0].modules[m2].totalcomponents = 100;
  design[0].modules[m2].submodules.clear();
  std::string out = captured([] { EXPECT_EQ(derive_topmodule(0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Unable to determine Top-Level Module!"));
  EXPECT_FALSE(contains(out, "Module!\n"));
  EXPECT_TRUE(design[0].topmodule.none());

  // Equal positive totals: the first in table order.
  clearstructs();
  init_modules(0, 1);
  hashref a, b;
  insert_module(0, "a", a);
  insert_module(0, "b", b);
  design[0].modules[a].totalcomponents = design[0].modules[b].totalcomponents = 4;
  captured([] { derive_topmodule(0); });
  EXPECT_EQ(design[0].topmodule, a);
}

TEST_F(Hierarchy, TopLevelPinTableFullBucketFailsTheBuild) {
  // 60 ports of the top module in a one-bucket pin table: the build fails at the 51st.
  auto& ports = design[0].modules[top].ports;
  for (int i = 0; i < 60; ++i) ports.push_back({"p" + std::to_string(i), PORT_INPUT, i, {}});
  design[0].topmodule = top;
  std::string out = captured([] { EXPECT_EQ(create_topmodulemoduleportshash(1, 0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Unable to allocate hash memory space at depth 50."));
  EXPECT_EQ(get_topmoduleport_index_from_portname("T/p49", 0), 49);
  EXPECT_EQ(get_topmoduleport_index_from_portname("T/p50", 0), -1);
  EXPECT_EQ(create_topmodulemoduleportshash(60, 0), 0);
  EXPECT_EQ(get_topmoduleport_index_from_portname("T/p59", 0), 59);
  EXPECT_EQ(find_module_moduleport(0, top, "p3"), 0);
}

TEST_F(Hierarchy, MissingInstanceNameStopsThatLevel) {
  design[0].topmodule = top;
  design[0].modules[m1].instancename.clear();
  std::string out = captured([] { set_module_hierarchynames(0); });
  EXPECT_TRUE(contains(out, "ERROR: Submodule's M1 Instance Name is Empty."));
  EXPECT_TRUE(design[0].modules[m2].hierarchyname.empty());
}
