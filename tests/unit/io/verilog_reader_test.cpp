#include "io/verilog_reader.h"

#include <algorithm>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/parse_tables.h"
#include "verilog_test_util.h"

TEST_F(VerilogReaderTest, SmallHierarchicalDesign) {
  std::string out;
  const int rc = load(R"(// a small design
module sub (D, Y);
  input [1:0] D;
  output Y;
  AND2 a1 (.A(D[1]), .B(D[0]), .Y(Y));
endmodule
module top (in1, in2, out);
  input in1, in2;
  output out;
  wire [1:0] d;
  wire n1;
  assign d[0] = in2;
  INV u1 (.A(in1), .Y(n1));
  sub s1 (.D({n1, in2}), .Y(out));
endmodule
)", &out);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_TRUE(contains(out, "INFO: Top-level Verilog Module Detected as top")) << out;
  EXPECT_EQ(verilogloaded[0], 1);
  hashref c;
  EXPECT_TRUE(design[0].components.find("top/u1", c));
  EXPECT_TRUE(design[0].components.find("sub/a1", c));
  EXPECT_FALSE(design[0].components.find("top/s1", c));
  hashref sub;
  ASSERT_TRUE(design[0].modules.find("sub", sub));
  EXPECT_EQ(design[0].modules[sub].instancename, "s1");
  EXPECT_EQ(design[0].modules[sub].hierarchyname, "top/s1");
  // The inverter's output drives the first bit of the concatenation, D|1 of sub.
  const auto n1 = cons("top/u1/Y");
  EXPECT_NE(std::find(n1.begin(), n1.end(), "top/s1/D|1"), n1.end()) << out;
  const auto d1 = cons("sub/D|1");
  EXPECT_NE(std::find(d1.begin(), d1.end(), "sub/a1/A"), d1.end()) << out;
  // Cross references.
  const hashref y = gatepin("sub/a1/Y");
  ASSERT_FALSE(y.none());
  EXPECT_EQ(design[0].gatepins[y].kind, 3);
  EXPECT_EQ(gatepin_is_TopLevelIO(gatepin("top/in1"), 0), GATEPIN_TOPLEVEL);
  hashref g;
  EXPECT_EQ(get_gatepinhash_indices("s1/a1/Y", g, 0), 1);
  EXPECT_EQ(g, y);
  EXPECT_EQ(get_gatepinhash_indices("in1", g, 0), 1);
  EXPECT_EQ(g, gatepin("top/in1"));
  std::string hname;
  EXPECT_EQ(get_gatepin_hierarchy_name(hname, y, 0), 1);
  EXPECT_EQ(hname, "s1/a1/Y");
}
