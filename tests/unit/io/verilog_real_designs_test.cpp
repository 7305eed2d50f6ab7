// Real netlists: a TAU 2015 contest circuit and an EPFL benchmark with escaped port bits.
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/module_hierarchy.h"
#include "timing/library/timing_library.h"
#include "verilog_test_util.h"

namespace {
// Library cells with the pins the netlists use (the OSU 0.18 and Nangate pin names).
void make_cells(const std::vector<std::pair<const char*, std::vector<const char*>>>& cells) {
  library.clear();
  library.init_libhash(cells.size());
  for (const auto& c : cells) {
    uint64_t b = 0;
    int s = 0;
    insert_libhash_component(c.first, &b, &s);
    for (const char* p : c.second) {
      const bool out = !std::strcmp(p, "Y") || !std::strcmp(p, "ZN");
      insert_libhash_pin_type(out ? 1 : 0, b, s, insert_libhash_pin(p, b, s));
    }
  }
}
}  // namespace

TEST_F(VerilogReaderTest, TauContestCircuit) {
  make_cells({{"NAND2_X1", {"A1", "A2", "ZN"}}});
  std::string out;
  int rc = 0;
  out = captured([&] { rc = load_verilog_netlist(std::string(TALVO_SOURCE_DIR) + "/tests/data/tau2015/c17.v", 0); });
  ASSERT_EQ(rc, 0) << out;
  EXPECT_TRUE(contains(out, "INFO: Top-level Verilog Module Detected as c17 (6 Components)."));
  EXPECT_TRUE(contains(out, "INFO: HIERARCHICAL GATEPIN/COMPONENT SIZES VALIDATED OK"));
  EXPECT_EQ(design[0].components.count(), 6u);
  // net_3 joins inst_3's output with inst_5 and inst_4.
  EXPECT_EQ(cons("c17/inst_3/ZN"), (std::vector<std::string>{"c17/inst_5/A2", "c17/inst_4/A1"}));
  EXPECT_EQ(design[0].gatepins[gatepin("c17/nx22")].kind, 13);
  hashref g;
  EXPECT_EQ(get_gatepinhash_indices("inst_4/ZN", g, 0), 1);
  EXPECT_EQ(g, gatepin("c17/inst_4/ZN"));
}

TEST_F(VerilogReaderTest, EscapedBusBitsOfASynthesisedAdder) {
  make_cells({{"AND2X1", {"A", "B", "Y"}},
              {"AOI21X1", {"A", "B", "C", "Y"}},
              {"AOI22X1", {"A", "B", "C", "D", "Y"}},
              {"NAND2X1", {"A", "B", "Y"}},
              {"NOR2X1", {"A", "B", "Y"}},
              {"OAI21X1", {"A", "B", "C", "Y"}},
              {"OAI22X1", {"A", "B", "C", "D", "Y"}},
              {"OR2X1", {"A", "B", "Y"}},
              {"XNOR2X1", {"A", "B", "Y"}},
              {"XOR2X1", {"A", "B", "Y"}}});
  // The load also selects the placement site: give the library one.
  library.lefsites.push_back({"core", 1.6, 20.0});
  std::string out;
  int rc = 0;
  out = captured(
      [&] { rc = load_verilog_netlist(std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v", 0); });
  ASSERT_EQ(rc, 0) << out.substr(0, 3000);
  EXPECT_EQ(design[0].components.count(), 710u);
  EXPECT_TRUE(contains(out, "INFO: Top-level Verilog Module adder (385 Ports)."));
  EXPECT_FALSE(contains(out, "ERROR"));
  // An escaped port bit keeps its backslash and brackets, and it is a top-level pin.
  const hashref a1 = gatepin("adder/\\a[1]");
  ASSERT_FALSE(a1.none());
  EXPECT_EQ(design[0].gatepins[a1].kind, 12);
  EXPECT_FALSE(design[0].gatepins[a1].cons.empty());
}

TEST_F(VerilogReaderTest, LookupsOfALoadedHierarchy) {
  std::string out;
  ASSERT_EQ(load(R"(module leaf (a, y, io);
  input a; output y; inout io;
  INV i1 (.A(a), .Y(y));
endmodule
module top (d, q);
  input [1:0] d; output q;
  leaf u1 (.a(d[1]), .y(q));
endmodule
)",
                 &out),
            0)
      << out;
  hashref leaf, top;
  ASSERT_TRUE(design[0].modules.find("leaf", leaf));
  ASSERT_TRUE(design[0].modules.find("top", top));
  // Ports: an input of a lower module is kind 4, a top-level input bit 12.
  EXPECT_EQ(design[0].gatepins[gatepin("leaf/a")].kind, 4);
  EXPECT_EQ(design[0].gatepins[gatepin("top/d|1")].kind, 12);
  EXPECT_EQ(get_moduleport_index_from_gatepin(gatepin("leaf/y"), leaf, 0), 1);
  EXPECT_EQ(get_moduleport_index_from_gatepin(gatepin("leaf/y"), top, 0), -1);
  EXPECT_EQ(get_topmoduleport_index_from_gatepin(gatepin("top/q"), 0), 2);
  hashref c, g, cell;
  ASSERT_TRUE(design[0].components.find("leaf/i1", c));
  EXPECT_EQ(get_component_from_gatepin(gatepin("leaf/i1/Y"), c, 0), 1);
  EXPECT_EQ(get_component_from_gatepin(gatepin("top/q"), c, 0), -1);
  EXPECT_EQ(get_gatepin_libindices(gatepin("leaf/i1/Y"), cell, 0), 1);
  EXPECT_EQ(get_gatepin_from_component_pin(c, 0, g, 0), 1);
  EXPECT_EQ(g, gatepin("leaf/i1/A"));
  EXPECT_EQ(design[0].components[c].module, leaf);
  // The same answers from the names alone.
  disable_globalcrossreferencing(0);
  EXPECT_EQ(get_component_from_gatepin(gatepin("leaf/i1/Y"), c, 0), 1);
  EXPECT_EQ(get_gatepin_libindices(gatepin("leaf/i1/Y"), cell, 0), 1);
  EXPECT_EQ(get_gatepin_from_component_pin(c, 0, g, 0), 1);
  EXPECT_EQ(g, gatepin("leaf/i1/A"));
  enable_globalcrossreferencing(0);
  EXPECT_EQ(design[0].gatepins[gatepin("leaf/i1/A")].kind, 2);
  // User names.
  EXPECT_EQ(get_gatepinhash_indices("u1/i1/A", g, 0), 1);
  EXPECT_EQ(g, gatepin("leaf/i1/A"));
  EXPECT_EQ(get_gatepinhash_indices("d[1]", g, 0), 1);
  EXPECT_EQ(g, gatepin("top/d|1"));
  EXPECT_EQ(get_gatepinhash_indices_case_insensitive("LEAF/I1/a", g, 0), 1);
  EXPECT_EQ(g, gatepin("leaf/i1/A"));
  hashref owner;
  int index = 0;
  get_gatepin_parent_indices(gatepin("top/q"), owner, index, 0);
  EXPECT_EQ(owner, top);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(gatepin_is_connected_to_constant(gatepin("leaf/i1/A"), 0), 0);
}

TEST_F(VerilogReaderTest, ClockedPinOfAFlipFlop) {
  std::string out;
  ASSERT_EQ(load("module m (d, ck, q, a, y);\ninput d, ck, a; output q, y;\nDFF f1 (.D(d), .CK(ck), .Q(q));\n"
                 "INV i1 (.A(a), .Y(y));\nendmodule\n",
                 &out),
            0)
      << out;
  // Timing data for the flip-flop: Q is clocked by CK (pin 1) on the rising edge.
  init_timinghash(library.librarycompnum());
  allocate_corner("typical");
  uint64_t b = 0;
  int s = 0;
  ASSERT_EQ(get_libhash_indices("DFF", &b, &s), 1);
  allocate_timinghash_component_corner(b, s);
  timing_cell(b, s)->celltype = CELLTYPE_SEQUENTIAL;
  allocate_timinghash_pin(b, s, 2);
  allocate_tarccontainer_parse(b, s, 2);
  insert_relatedpin(b, s, 2, 1);
  insert_timingtype(b, s, 2, 100);
  const int corner = int(timing_cell(b, s)->corners.size()) - 1;
  int related = 7;
  EXPECT_EQ(get_gatepin_timingtype(gatepin("m/f1/Q"), related, corner, 0), 100);
  EXPECT_EQ(related, 1);
  EXPECT_EQ(get_gatepin_timingtype(gatepin("m/i1/Y"), related, 0, 0), 0);
  EXPECT_EQ(related, -1);
  EXPECT_EQ(get_gatepin_timingtype(gatepin("m/q"), related, 0, 0), 0);
  clear_timinglibrary();
}
